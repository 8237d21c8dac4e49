#include "host/NativeController.h"

#include "app/SaveData.h"
#include "app/Screen.h"
#include "host/DesktopHost.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace {

// A version name longer than this is not one; it is refused rather than stored.
constexpr size_t kMaxVersionName = 64;

std::unique_ptr<Host>& installedHost()
{
    static std::unique_ptr<Host> host;
    return host;
}

std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

} // namespace

void NativeController::setHost(std::unique_ptr<Host> host)
{
    installedHost() = std::move(host);
}

Host& NativeController::host()
{
    std::unique_ptr<Host>& h = installedHost();
    if (!h) h = std::make_unique<DesktopHost>();
    return *h;
}

void NativeController::openShareDialog(const char* text_, const char* imagePath)
{
    host().openShareDialog(text(text_), text(imagePath));
}
void NativeController::openStoreRate()
{
    host().openStoreRate();
}
void NativeController::openStore(const char* appId)
{
    host().openStore(text(appId));
}
void NativeController::openStoreDeveloper()
{
    host().openStoreDeveloper();
}
void NativeController::openUrl(const char* url)
{
    host().openUrl(text(url));
}
void NativeController::showAdmobBanner()
{
    host().showAdmobBanner();
}
void NativeController::hideAdmobBanner()
{
    host().hideAdmobBanner();
}
void NativeController::showAdmobInterstitial()
{
    host().showAdmobInterstitial();
}
void NativeController::loadAdmobRewardVideo()
{
    host().loadAdmobRewardVideo();
}
void NativeController::showAdmobRewardVideo()
{
    host().showAdmobRewardVideo();
}
bool NativeController::getAdmobRewardVideoRecived()
{
    return host().getAdmobRewardVideoRecived();
}

void NativeController::setNotification(const char* message, const char* key, int seconds, int id, const char*, int)
{
    host().setNotification(text(message), text(key), seconds, id);
}

void NativeController::cancelNotification(const char* key, int id)
{
    host().cancelNotification(text(key), id);
}
void NativeController::showNotificationDialog() {}
void NativeController::sendLearderBoard(const char* boardId, int score)
{
    host().sendLearderBoard(text(boardId), score);
}
void NativeController::showLearderBoard(const char* boardId)
{
    host().showLearderBoard(text(boardId));
}
void NativeController::androidExit()
{
    host().androidExit();
}
void NativeController::getAppVersionName()
{
    host().getAppVersionName();
}
void NativeController::detachCurrentThread()
{
    host().detachCurrentThread();
}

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
