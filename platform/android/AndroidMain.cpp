// The library's entry point: the host activity loads the library, the VM calls JNI_OnLoad. From
// here on every host call goes through JNI, and the application object exists for the engine to
// start when the host's surface is ready.
#include "app/GameApp.h"
#include "host/NativeController.h"
#include "host/jni/JniHost.h"

#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <jni.h>

#include <memory>

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    engine::logTagged("main", "native library loaded, host class %s", QV_HOST_CLASS);
    JniHost::onLoad(vm, QV_HOST_CLASS);
    NativeController::setHost(std::make_unique<JniHost>(QV_HOST_CLASS));
    static GameApp app;
    return JNI_VERSION_1_6;
}

// The library is unloaded: what is on its way (results, settings, reminders) is written and the
// work queue's threads end before the code they run goes.
extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*)
{
    engine::WorkQueue::instance()->shutdown();
}
