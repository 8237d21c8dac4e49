/*
 * Turns Host calls into calls of static Java methods, looked up by name and signature every time.
 * onLoad has to come first, because it stores the VM from which currentEnv gets the JNIEnv of
 * whichever thread is calling. callVoid and callBool then find the class, find the method, make
 * the call and clear a Java exception before they return. The VM and the class loader are shared
 * by the whole process, while the class name belongs to each JniHost.
 */
#include "host/jni/JniHost.h"

#include "host/jni/JniStrings.h"

#include "engine/Log.h"

#include <vector>

namespace {

JavaVM* gVM = nullptr;
// Global because it is used later and from other threads, where a local reference would no longer
// be valid. While it is null, findHostClass falls back to FindClass.
jobject gClassLoader = nullptr; // global reference

// Deletes a local reference when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) : mEnv(env), mRef(ref) {}
    ~LocalRef()
    {
        // A thread attached from native code has no Java frame that would free its local
        // references on return, so without this they would pile up until the thread detaches.
        if (mRef) mEnv->DeleteLocalRef(mRef);
    }
    // A copy would delete the same reference twice.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return mRef; }

private:
    JNIEnv* mEnv;
    jobject mRef;
};

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env)
{
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// ClassLoader.loadClass wants dots where FindClass wants slashes: "a/b/C" becomes "a.b.C".
std::string dotted(std::string name)
{
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// The host class as a new local reference, or null (logged).
jclass findHostClass(JNIEnv* env, const std::string& hostClass)
{
    jclass found = nullptr;
    if (gClassLoader) {
        // ClassLoader is a system class, so FindClass can see it from any attached thread.
        LocalRef loaderClass(env, env->FindClass("java/lang/ClassLoader"));
        jmethodID loadClass = loaderClass.get() ? env->GetMethodID(static_cast<jclass>(loaderClass.get()), "loadClass",
                                                                   "(Ljava/lang/String;)Ljava/lang/Class;")
                                                : nullptr;
        LocalRef name(env, newJavaString(env, dotted(hostClass)));
        if (loadClass && name.get())
            found = static_cast<jclass>(env->CallObjectMethod(gClassLoader, loadClass, name.get()));
    } else {
        found = env->FindClass(hostClass.c_str());
    }
    // The exception is cleared even when the lookup is given up, because most JNI calls are not
    // allowed while one is pending.
    if (clearException(env) || !found) {
        engine::log("JniHost: host class %s not found", hostClass.c_str());
        return nullptr;
    }
    return found;
}

} // namespace

JniHost::JniHost(std::string hostClass) : mHostClass(std::move(hostClass)) {}

void JniHost::onLoad(JavaVM* vm, const char* hostClass)
{
    // Stored before any step that can fail: currentEnv needs it on the next line, and later calls
    // can still try FindClass if no loader is kept.
    gVM = vm;
    JNIEnv* env = currentEnv();
    if (!env) return;
    LocalRef cls(env, env->FindClass(hostClass));
    if (clearException(env) || !cls.get()) {
        engine::log("JniHost: %s is not visible while loading; looking it up from each calling thread", hostClass);
        return;
    }
    LocalRef classClass(env, env->FindClass("java/lang/Class"));
    jmethodID getLoader =
        env->GetMethodID(static_cast<jclass>(classClass.get()), "getClassLoader", "()Ljava/lang/ClassLoader;");
    LocalRef loader(env, getLoader ? env->CallObjectMethod(cls.get(), getLoader) : nullptr);
    // getClassLoader may answer null, which is how Java denotes the bootstrap loader; the loader
    // kept so far then stays in place.
    if (clearException(env) || !loader.get()) return;
    // Frees the reference of an earlier onLoad, which would otherwise leak.
    if (gClassLoader) env->DeleteGlobalRef(gClassLoader);
    gClassLoader = env->NewGlobalRef(loader.get());
}

JavaVM* JniHost::javaVM()
{
    return gVM;
}

JNIEnv* JniHost::currentEnv()
{
    if (!gVM) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = gVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    // A thread attached here stays attached after the call, so a native thread has to go through
    // detachCurrentThread before it ends.
    if (got == JNI_EDETACHED && gVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) return env;
    engine::log("JniHost: this thread cannot reach the Java VM");
    return nullptr;
}

bool JniHost::callVoid(const char* name, const char* signature, std::initializer_list<Arg> args)
{
    JNIEnv* env = currentEnv();
    if (!env) return false;
    LocalRef cls(env, findHostClass(env, mHostClass));
    if (!cls.get()) return false;
    const auto hostClass = static_cast<jclass>(cls.get());
    jmethodID method = env->GetStaticMethodID(hostClass, name, signature);
    if (clearException(env) || !method) {
        engine::log("JniHost: %s has no static method %s%s", mHostClass.c_str(), name, signature);
        return false;
    }
    std::vector<jvalue> values;
    std::vector<jobject> strings;
    bool made = true;
    for (const Arg& a : args) {
        jvalue v{};
        // A non-null text pointer marks a string, otherwise the number counts. JNI does not check
        // the values against the signature, so the order and kinds in `args` must match it. Arg
        // only points at the caller's string, which has to live until the call is over.
        if (a.text) {
            v.l = newJavaString(env, *a.text);
            // One failed string cancels the Java call, but the loop goes on, and the strings that
            // were made are deleted below.
            made = made && v.l;
            strings.push_back(v.l);
        } else {
            v.i = a.number;
        }
        values.push_back(v);
    }
    // The "A" form takes its arguments as an array, which lets one function serve every signature
    // used here, including the empty one.
    if (made) env->CallStaticVoidMethodA(hostClass, method, values.data());
    if (clearException(env)) engine::log("JniHost: %s.%s threw", mHostClass.c_str(), name);
    for (jobject s : strings)
        if (s) env->DeleteLocalRef(s);
    // A Java method that threw still counts as called, so this stays true; callBool returns false
    // in that case.
    return made;
}

bool JniHost::callBool(const char* name, const char* signature, bool& result)
{
    // Set first, so that each early return leaves the answer at false.
    result = false;
    JNIEnv* env = currentEnv();
    if (!env) return false;
    LocalRef cls(env, findHostClass(env, mHostClass));
    if (!cls.get()) return false;
    const auto hostClass = static_cast<jclass>(cls.get());
    jmethodID method = env->GetStaticMethodID(hostClass, name, signature);
    if (clearException(env) || !method) {
        engine::log("JniHost: %s has no static method %s%s", mHostClass.c_str(), name, signature);
        return false;
    }
    const jboolean answer = env->CallStaticBooleanMethod(hostClass, method);
    // Checked before the answer is used, since the value returned by a call that threw means
    // nothing.
    if (clearException(env)) {
        engine::log("JniHost: %s.%s threw", mHostClass.c_str(), name);
        return false;
    }
    result = answer == JNI_TRUE;
    return true;
}

void JniHost::openShareDialog(const std::string& text, const std::string& imagePath)
{
    callVoid("openShareDialog", "(Ljava/lang/String;Ljava/lang/String;)V", {text, imagePath});
}
void JniHost::openStoreRate()
{
    // The Java name can differ from the Host name, as here. These strings are matched only at run
    // time, so a rename on the Java side must be repeated here.
    callVoid("showOnGooglePlay", "()V");
}
void JniHost::openStore(const std::string& appId)
{
    callVoid("openGooglePlay", "(Ljava/lang/String;)V", {appId});
}
void JniHost::openStoreDeveloper()
{
    callVoid("showGooglePlayDeveloper", "()V");
}
void JniHost::openUrl(const std::string& url)
{
    callVoid("openUrl", "(Ljava/lang/String;)V", {url});
}
void JniHost::showAdmobBanner()
{
    callVoid("displayAdmobBanner", "()V");
}
void JniHost::hideAdmobBanner()
{
    callVoid("invisibleAdmobBanner", "()V");
}
void JniHost::showAdmobInterstitial()
{
    callVoid("displayInterstitial", "()V");
}
void JniHost::loadAdmobRewardVideo()
{
    callVoid("loadAdmobRewardAd", "()V");
}
void JniHost::showAdmobRewardVideo()
{
    callVoid("displayRewardVideo", "()V");
}

bool JniHost::getAdmobRewardVideoRecived()
{
    bool ready = false;
    callBool("getAdmobRewardVideoRecived", "()Z", ready);
    return ready;
}

void JniHost::setNotification(const std::string& message, const std::string& key, int seconds, int id)
{
    // The signature reads two strings, then two ints (II), returning void (V), in the same order
    // as the list.
    callVoid("showLocalNotification", "(Ljava/lang/String;Ljava/lang/String;II)V", {message, key, seconds, id});
}

void JniHost::cancelNotification(const std::string& key, int id)
{
    callVoid("cancelLocalNotification", "(Ljava/lang/String;I)V", {key, id});
}

void JniHost::sendLearderBoard(const std::string& boardId, int score)
{
    callVoid("sendLearderBoard", "(Ljava/lang/String;I)V", {boardId, score});
}

void JniHost::showLearderBoard(const std::string& boardId)
{
    callVoid("showLearderBoard", "(Ljava/lang/String;)V", {boardId});
}

void JniHost::androidExit()
{
    callVoid("androidExitApp", "()V");
}
void JniHost::getAppVersionName()
{
    // Nothing is returned here; a version name comes in through the separate setAppVersionName
    // callback.
    callVoid("getAppVersionName", "()V");
}

void JniHost::detachCurrentThread()
{
    // Uses the VM directly, because currentEnv would attach an unknown thread just to let it go. A
    // later host call attaches the thread again.
    if (gVM) gVM->DetachCurrentThread();
}
