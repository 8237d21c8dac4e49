// The host's three calls back into the game. They are defined here, apart from the hosts that
// make them (DesktopHost and the JNI bridge), so that the hosts can call them without the bridge
// and the hosts including each other. They reach the running screen through the base's screen
// helpers (the rewarded-video receiver it may be) and never include a screen.
#include "host/NativeController.h"

#include "base/SaveData.h"
#include "base/Screen.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace {

// A version name longer than this is not one; it is refused rather than stored.
constexpr size_t kMaxVersionName = 64;

} // namespace

void NativeController::setAppVersionName(const std::string& version)
{
    if (version.size() > kMaxVersionName) {
        engine::log("NativeController: version name of %zu bytes refused", version.size());
        return;
    }
    SaveData::saveString(UDKEY_THIS_VERSION, version);
}

void NativeController::closeVideoShowCoin()
{
    if (auto* receiver = dynamic_cast<RewardVideoReceiver*>(AppScreens::runningScreenLayer()))
        receiver->showVideoFinished();
    engine::Director::instance()->startFrameLoop();
}

void NativeController::setLoadInterstial(bool loaded)
{
    engine::log("NativeController: interstitial %s", loaded ? "loaded" : "not loaded");
}
