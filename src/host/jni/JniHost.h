// The host on a phone: static methods of the Java host activity, reached through JNI.
//
// Each call looks its method up by name and signature when it is made, so a host that lacks a
// method costs one log line and nothing else: the call does nothing (a question answers false).
// A calling thread that the VM does not know is attached; detachCurrentThread lets it go again.
// The class is found through the class loader that loaded the library's host class, because a
// thread attached from native code only sees the system's classes through FindClass.
#pragma once

#include "host/Host.h"

#include <jni.h>

#include <initializer_list>
#include <string>

class JniHost : public Host {
public:
    // `hostClass` in JNI form ("com/zemplar/quorvale/HostActivity").
    explicit JniHost(std::string hostClass);

    // Called once from JNI_OnLoad: keeps the VM, and the class loader of `hostClass` when the
    // class can be found from the loading thread.
    static void onLoad(JavaVM* vm, const char* hostClass);
    static JavaVM* javaVM();
    // The calling thread's JNIEnv, attaching the thread when needed; null without a VM.
    static JNIEnv* currentEnv();

    void openShareDialog(const std::string& text, const std::string& imagePath) override;
    void openStoreRate() override;
    void openStore(const std::string& appId) override;
    void openStoreDeveloper() override;
    void openUrl(const std::string& url) override;
    void showAdmobBanner() override;
    void hideAdmobBanner() override;
    void showAdmobInterstitial() override;
    void loadAdmobRewardVideo() override;
    void showAdmobRewardVideo() override;
    bool getAdmobRewardVideoRecived() override;
    void setNotification(const std::string& message, const std::string& key, int seconds, int id) override;
    void cancelNotification(const std::string& key, int id) override;
    void sendLearderBoard(const std::string& boardId, int score) override;
    void showLearderBoard(const std::string& boardId) override;
    void androidExit() override;
    void getAppVersionName() override;
    void detachCurrentThread() override;

private:
    // One argument of a host call: a string (converted from UTF-8) or an int.
    struct Arg {
        Arg(const std::string& s) : text(&s) {}
        Arg(int i) : number(i) {}
        const std::string* text = nullptr;
        int number = 0;
    };
    // Calls a static void method; false when it could not be made.
    bool callVoid(const char* name, const char* signature, std::initializer_list<Arg> args = {});
    bool callBool(const char* name, const char* signature, bool& result);

    std::string mHostClass;
};
