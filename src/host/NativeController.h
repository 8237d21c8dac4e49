// The one door from the game to its host, and the host's three ways back in.
//
// Every call goes to the installed Host (the desktop program installs DesktopHost, the Android
// library the JNI host). Calls are made from the main thread, except that
// setNotification, cancelNotification and detachCurrentThread also come from the reminder worker.
// The three callbacks run on the main thread; the JNI bridge posts them there.
#pragma once

#include "host/Host.h"

#include <memory>
#include <string>

// A screen that grants the rewarded video's gift when the video closes (the character screen).
class RewardVideoReceiver {
public:
    virtual ~RewardVideoReceiver() = default;
    virtual void showVideoFinished() = 0;
};

class NativeController {
public:
    NativeController() = delete;

    // --- the game asks the host ---
    static void openShareDialog(const char* text, const char* imagePath);
    static void openStoreRate();
    static void openStore(const char* appId);
    static void openStoreDeveloper();
    static void openUrl(const char* url);
    static void showAdmobBanner();
    static void hideAdmobBanner();
    static void showAdmobInterstitial();
    static void loadAdmobRewardVideo();
    static void showAdmobRewardVideo();
    static bool getAdmobRewardVideoRecived();
    // `action` (a caption) and `badge` are accepted for the callers' sake; the host takes neither.
    static void setNotification(const char* message, const char* key, int seconds, int id, const char* action,
                                int badge);
    static void cancelNotification(const char* key, int id);
    // Nothing to do on this host: notification permission needs no dialog.
    static void showNotificationDialog();
    static void sendLearderBoard(const char* boardId, int score);
    static void showLearderBoard(const char* boardId);
    static void androidExit();
    static void getAppVersionName();
    static void detachCurrentThread();
    static void saveWhatTheDiskRefused();

    // --- the host answers (main thread) ---
    // Stores the installed app's version name under UDKEY_THIS_VERSION.
    static void setAppVersionName(const std::string& version);
    // The rewarded video has closed: the running screen grants its gift if it is the one that
    // offers it, and the frame loop runs again whatever the screen.
    static void closeVideoShowCoin();
    // The host says whether an interstitial has loaded; the game does not use it.
    static void setLoadInterstial(bool loaded);

    // --- set-up ---
    // Installs the host every call goes to (the desktop program installs DesktopHost, the Android
    // library the JNI host); null leaves none, and calls then do nothing. Done at start-up, before
    // any call is made.
    static void setHost(std::unique_ptr<Host> host);
    static Host& host();
};
