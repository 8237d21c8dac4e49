// What the host of the app does for the game: advertising, leaderboards, the share sheet, local
// notifications, store and web links, the version name and closing the app.
//
// NativeController is the one door to it. On a phone the host is the Java activity behind the JNI
// bridge; on desktop it is DesktopHost, which does each thing the way a player at a computer would
// expect. Strings are UTF-8.
#pragma once

#include <string>

class Host {
public:
    virtual ~Host() = default;

    virtual void openShareDialog(const std::string& text, const std::string& imagePath) = 0;
    virtual void openStoreRate() = 0;
    virtual void openStore(const std::string& appId) = 0;
    virtual void openStoreDeveloper() = 0;
    virtual void openUrl(const std::string& url) = 0;

    virtual void showAdmobBanner() = 0;
    virtual void hideAdmobBanner() = 0;
    virtual void showAdmobInterstitial() = 0;
    virtual void loadAdmobRewardVideo() = 0;
    virtual void showAdmobRewardVideo() = 0;
    virtual bool getAdmobRewardVideoRecived() = 0;

    // Schedules `message` under `key` and `id`, `seconds` from now.
    virtual void setNotification(const std::string& message, const std::string& key, int seconds, int id) = 0;
    virtual void cancelNotification(const std::string& key, int id) = 0;

    virtual void sendLearderBoard(const std::string& boardId, int score) = 0;
    virtual void showLearderBoard(const std::string& boardId) = 0;

    virtual void androidExit() = 0;
    // The answer arrives later through NativeController::setAppVersionName, on the main thread.
    virtual void getAppVersionName() = 0;
    // A worker thread that made host calls says it is done with the host.
    virtual void detachCurrentThread() = 0;
    // Writes again what the disk refused of the host's own files (the desktop's reminders); a host
    // that keeps nothing on this disk has nothing to do.
    virtual void saveWhatTheDiskRefused() {}
};
