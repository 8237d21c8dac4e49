// The host's three ways back in: native methods of the host activity class, exported under the
// JNI naming rule for that class (the generated header spells the names out). The host may call
// them on any thread, so each one only posts its work to the main thread's queue.
#include "host/NativeController.h"
#include "host/jni/JniStrings.h"

#include "engine/Director.h"

#include "qv_jni_names.h"

#include <jni.h>

namespace {

void onMainThread(std::function<void()> work)
{
    engine::Director::instance()->scheduler()->runOnMainThread(std::move(work));
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL QV_JNI_HOST_METHOD(setAppVersionName)(JNIEnv* env, jclass, jstring version)
{
    onMainThread([text = stringFromJava(env, version)] { NativeController::setAppVersionName(text); });
}

JNIEXPORT void JNICALL QV_JNI_HOST_METHOD(closeVideoShowCoin)(JNIEnv*, jclass)
{
    onMainThread([] { NativeController::closeVideoShowCoin(); });
}

JNIEXPORT void JNICALL QV_JNI_HOST_METHOD(setLoadInterstial)(JNIEnv*, jclass, jboolean loaded)
{
    onMainThread([loaded = loaded == JNI_TRUE] { NativeController::setLoadInterstial(loaded); });
}

} // extern "C"
