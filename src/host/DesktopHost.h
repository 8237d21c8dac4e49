// The host on desktop: it does what the phone's host activity does, in the way a player at a
// computer expects, and keeps what it is given in the data directory where it can be looked at.
//
// - The banner is an opaque, quiet panel with an "Ad" tag over the bottom 200 design units;
//   interstitials and rewarded videos are short full-screen overlays with a caption that says what
//   they stand for, closed with a tap (a video once its bar turns green, its caption counting down
//   until then). They are drawn by the director's overlay node, above every scene, so screen changes
//   do not take them away.
// - Leaderboard scores are kept in "leaderboards.json", scheduled reminders in
//   "notifications.json", shared text and pictures in the folder "shared/". Leaderboards and
//   reminders the disk refuses are kept in memory and written again, as the settings are.
// - Store and web links are logged, and only http, https and market links are taken.
// - Whatever stands in for the phone's own screens (a share, a leaderboard, a store or web page)
//   says so in a short toast in the player's language, the same one over every screen.
#pragma once

#include "host/Host.h"

#include "engine/Label.h"
#include "engine/Node.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>

class DesktopHost : public Host {
public:
    static constexpr const char* kLeaderboardFile = "leaderboards.json";
    static constexpr const char* kScheduleFile = "notifications.json";
    static constexpr const char* kShareFolder = "shared";
    // Height of the banner in design units (a 1280-wide screen).
    static constexpr float kBannerDesignHeight = 200;
    // How long a rewarded video plays before a tap may close it.
    static constexpr float kVideoSeconds = 3;
    // Scores kept per leaderboard.
    static constexpr size_t kScoresKept = 10;
    // How long a toast shows before it fades, and its fade.
    static constexpr float kToastSeconds = 2.5f;
    static constexpr float kToastFadeSeconds = 0.3f;

    DesktopHost() = default;
    ~DesktopHost() override;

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
    void detachCurrentThread() override {}
    void saveWhatTheDiskRefused() override;

    // What is on screen now.
    bool isBannerShown() const;
    bool isFullScreenAdShown() const;
    // The toast's text while one shows, else empty.
    std::string toastText() const;
    // The full-screen ad's caption while one shows, else empty.
    std::string fullScreenText() const;

    // Whether a link may be opened: http, https or market, with something after "://", no spaces
    // or control characters, at most 2048 bytes.
    static bool isOpenableLink(const std::string& url);

private:
    enum class FullScreen { Interstitial, Video };

    void openLink(const std::string& what, const std::string& url);
    engine::Node* overlay();
    void showFullScreen(FullScreen kind);
    void closeFullScreen();
    // Shows `text` in the toast above everything, in place of any toast still showing.
    void showToast(const std::string& text);

    engine::Ptr<engine::Node> mOverlay;
    engine::Ptr<engine::Node> mBanner;
    engine::Ptr<engine::Node> mFullScreen;
    engine::Label* mFullScreenCaption = nullptr;
    engine::Ptr<engine::Node> mToast;
    engine::Label* mToastLabel = nullptr;
    FullScreen mFullScreenKind = FullScreen::Interstitial;
    bool mFullScreenClosable = false;
    bool mRewardVideoReady = false;
    // The schedule as it is, when the disk refused it: what the next change starts from and what is
    // written again (under mScheduleMutex).
    nlohmann::json scheduleLocked() const;
    void storeScheduleLocked(nlohmann::json schedule);

    // Reminders are scheduled from a worker thread as well as the main thread.
    std::mutex mScheduleMutex;
    std::optional<nlohmann::json> mUnsavedSchedule;

    // The leaderboards as they are, when the disk refused them: what the next score is added to,
    // what a board shows and what is written again (under mBoardsMutex, as a finished Play-All run
    // sends its score from a worker thread).
    nlohmann::json boardsLocked() const;
    // True when the disk took them.
    bool storeBoardsLocked(nlohmann::json boards);
    mutable std::mutex mBoardsMutex;
    std::optional<nlohmann::json> mUnsavedBoards;
};
