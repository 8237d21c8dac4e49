/*
 * Forwards the game's C-string calls to whichever Host is installed, turning each pointer into a
 * std::string on the way. The forwarders ask host() afresh on every call, so a newly installed
 * host takes over from the next one. The shared pointer is read without a lock, which is why the
 * host has to be in place before other threads start calling.
 */
#include "host/NativeController.h"

#include "engine/Log.h"

namespace {

// Until the platform installs its host, every call is answered by nobody: it does nothing, and a
// question (is a rewarded video ready?) gets "no".
class NoHost final : public Host {
public:
    // Host's pure virtuals must all be overridden or this class could not be instantiated;
    // saveWhatTheDiskRefused has an empty default there and is simply inherited.
    void openShareDialog(const std::string&, const std::string&) override {}
    void openStoreRate() override {}
    void openStore(const std::string&) override {}
    void openStoreDeveloper() override {}
    void openUrl(const std::string&) override {}
    void showAdmobBanner() override {}
    void hideAdmobBanner() override {}
    void showAdmobInterstitial() override {}
    void loadAdmobRewardVideo() override {}
    void showAdmobRewardVideo() override {}
    bool getAdmobRewardVideoRecived() override { return false; }
    void setNotification(const std::string&, const std::string&, int, int) override {}
    void cancelNotification(const std::string&, int) override {}
    void sendLearderBoard(const std::string&, int) override {}
    void showLearderBoard(const std::string&) override {}
    void androidExit() override {}
    void getAppVersionName() override {}
    void detachCurrentThread() override {}
};

// A function-local static is built on first use, so the order in which source files initialise
// their globals does not matter.
std::unique_ptr<Host>& installedHost()
{
    static std::unique_ptr<Host> host;
    return host;
}

// Building a std::string from null is undefined, so null becomes "" and a host cannot tell the two
// apart.
std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

} // namespace

void NativeController::setHost(std::unique_ptr<Host> host)
{
    // The assignment destroys the previous host, so a reference obtained earlier from host() must
    // not be kept across it.
    installedHost() = std::move(host);
}

Host& NativeController::host()
{
    static NoHost nobody;
    std::unique_ptr<Host>& h = installedHost();
    return h ? *h : nobody;
}

void NativeController::openShareDialog(const char* text_, const char* imagePath)
{
    // The parameter's trailing underscore keeps it from hiding the helper text().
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
    // Both strings are temporaries that die when this call returns.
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
void NativeController::saveWhatTheDiskRefused()
{
    host().saveWhatTheDiskRefused();
}

void NativeController::detachCurrentThread()
{
    // Runs on the calling thread, so a worker must call it itself, after its last host call.
    host().detachCurrentThread();
}
