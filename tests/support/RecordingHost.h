// A host that records every call the game makes of it, for asserting on advertising, leaderboards,
// sharing, reminders and links without a phone.
#pragma once

#include "host/Host.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// A host that does nothing but remember what it was asked, one line per call:
// "showAdmobBanner", "sendLearderBoard quorvale_leaderboard_stickbridge 12", ...
class RecordingHost : public Host {
public:
    // In call order, so a test can also check what came before what. There is no lock: calls must
    // come from one thread at a time.
    std::vector<std::string> calls;
    // What getAdmobRewardVideoRecived answers.
    bool rewardVideoReady = false;

    // Compares whole lines, arguments included: "openStore" does not match "openStore abc", so
    // pass the full text of the call.
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    bool called(const std::string& call) const { return count(call) > 0; }

    void openShareDialog(const std::string& text, const std::string& imagePath) override
    {
        // An empty imagePath still leaves the space before it at the end of the line.
        calls.push_back("openShareDialog " + text + " " + imagePath);
    }
    void openStoreRate() override { calls.push_back("openStoreRate"); }
    void openStore(const std::string& appId) override { calls.push_back("openStore " + appId); }
    void openStoreDeveloper() override { calls.push_back("openStoreDeveloper"); }
    void openUrl(const std::string& url) override { calls.push_back("openUrl " + url); }
    void showAdmobBanner() override { calls.push_back("showAdmobBanner"); }
    void hideAdmobBanner() override { calls.push_back("hideAdmobBanner"); }
    void showAdmobInterstitial() override { calls.push_back("showAdmobInterstitial"); }
    void loadAdmobRewardVideo() override { calls.push_back("loadAdmobRewardVideo"); }
    void showAdmobRewardVideo() override { calls.push_back("showAdmobRewardVideo"); }
    // Answers from rewardVideoReady and leaves no line in calls, so polling it does not disturb
    // counts or order.
    bool getAdmobRewardVideoRecived() override { return rewardVideoReady; }
    void setNotification(const std::string& message, const std::string& key, int seconds, int id) override
    {
        // The order differs from the parameters: setNotification("Come back", "daily", 3600, 7) is
        // recorded as "setNotification daily 7 3600 Come back". The message comes last because it
        // may contain spaces itself.
        calls.push_back("setNotification " + key + " " + std::to_string(id) + " " + std::to_string(seconds) + " " +
                        message);
    }
    void cancelNotification(const std::string& key, int id) override
    {
        calls.push_back("cancelNotification " + key + " " + std::to_string(id));
    }
    void sendLearderBoard(const std::string& boardId, int score) override
    {
        // The score is written as a plain decimal number, so a test can spell out the expected
        // line by hand.
        calls.push_back("sendLearderBoard " + boardId + " " + std::to_string(score));
    }
    void showLearderBoard(const std::string& boardId) override { calls.push_back("showLearderBoard " + boardId); }
    void androidExit() override { calls.push_back("androidExit"); }
    void getAppVersionName() override { calls.push_back("getAppVersionName"); }
    // Leaves no line, so a test that compares the whole list need not allow for it.
    void detachCurrentThread() override {}
};

} // namespace testsupport
