/*
 * Takes a result card from a cached or fetched document to one finished button in its corner.
 * httpRequestApp2App finds the text, parseJson draws an app from it and requests the icon, a
 * worker decodes the bytes, and iconDecoded returns to the main thread to build the button. When
 * the document, the draw or the icon request yields nothing usable, addApp2DevloperMenu ends the
 * chain instead. The chosen app's details are kept in members because the icon's answer and the
 * player's press come after parseJson has returned. mMenu marks the card as done, so a second
 * answer builds nothing.
 */
#include "results/App2AppButton.h"

#include "base/BuildSettings.h"
#include "base/RandomSource.h"
#include "base/SaveData.h"
#include "host/NativeController.h"
#include "results/App2AppDocumentFile.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/WorkQueue.h"

#include <functional>
#include <memory>
#include <utility>

using engine::Ptr;
using engine::Vec2;

namespace {

// The button, its icon and its badge; the badge sits up and right by this share of the button's
// overhang over it.
constexpr float kButtonSize = 144;
constexpr float kIconSize = 120;
constexpr float kBadgeSize = 64;
constexpr float kBadgeShift = 0.72f;
// Icons handed to the work queue whose answer has not run yet; touched on the main thread only.
int gIconDecodesPending = 0;

// Decodes a downloaded icon on the work queue's shared workers and hands the picture (null when it
// is none) to `done` on the main thread.
void decodeInBackground(std::vector<unsigned char> bytes, std::string name,
                        std::function<void(engine::Ptr<engine::Image>)> done)
{
    // Looked up here, before the task is posted, so the worker only uses the captured pointer and
    // does not go through the Director itself.
    engine::Scheduler* scheduler = engine::Director::instance()->scheduler();
    ++gIconDecodesPending;
    // Wraps the caller's answer so that the count drops on the main thread, also for a null
    // picture. It drops before the answer runs, so code inside the answer no longer sees its own
    // icon as pending.
    done = [done = std::move(done)](engine::Ptr<engine::Image> image) {
        --gIconDecodesPending;
        done(std::move(image));
    };
    // The task owns the bytes and the name, since the HTTP response may be gone when a worker gets
    // to them. The lambdas are mutable so that the captures can be moved onward instead of copied.
    engine::WorkQueue::instance()->postShared(
        [bytes = std::move(bytes), name = std::move(name), done = std::move(done), scheduler]() mutable {
            engine::Ptr<engine::Image> image = App2App::decodeIcon(bytes.data(), bytes.size(), name);
            scheduler->runOnMainThread(
                [done = std::move(done), image = std::move(image)]() mutable { done(std::move(image)); });
        });
}

} // namespace

Ptr<App2AppButton> App2AppButton::create(Vec2 corner)
{
    Ptr<App2AppButton> button = engine::make<App2AppButton>();
    button->mCorner = corner;
    return button;
}

int App2AppButton::iconDecodesPending()
{
    return gIconDecodesPending;
}

void App2AppButton::httpRequestApp2App()
{
    // Loaded even when the cache turns out to be stale, because load also moves a document out of
    // an older settings file.
    const std::string cached = App2AppDocumentFile::load();
    if (App2App::isCacheFresh(UtilitiesFunc::getNowSecond(), SaveData::loadFloat(UDKEY_APP2APP_TIME))) {
        // A fresh but empty cache means the last fetch gave no document. The maker's button is
        // shown without another request until the 14400 seconds, four hours, have passed.
        if (cached.empty())
            addApp2DevloperMenu();
        else
            parseJson(cached);
        return;
    }
    httpRequestUrl();
}

void App2AppButton::httpRequestUrl()
{
    // A build (or a desktop run) with no document address shows the maker's button.
    if (App2App::documentUrl().empty()) {
        addApp2DevloperMenu();
        return;
    }
    // The callback captures this counted reference, so the node still exists when the answer
    // arrives, even if its card has been removed.
    Ptr<App2AppButton> self(this);
    engine::HttpClient::instance()->get(
        App2App::documentUrl(), [self](const engine::HttpResponse& r) { self->httpApp2AppCallback(r); }, self,
        App2AppDocumentFile::kMaxBytes);
}

void App2AppButton::httpApp2AppCallback(const engine::HttpResponse& response)
{
    // A failed fetch counts too (a body past the document's size among them, stopped as it came):
    // its empty body is cached with the time, so the next try waits.
    const std::string body = App2AppDocumentFile::store(response.succeeded ? response.bodyAsString() : std::string());
    SaveData::saveFloat(UDKEY_APP2APP_TIME, static_cast<float>(UtilitiesFunc::getNowSecond()));
    engine::log("result = %s", App2App::forLog(body).c_str());
    // Tests what store returned, not the response: an oversized text has become empty there, so
    // this card behaves just as a later one reading the cache will.
    if (body.empty())
        addApp2DevloperMenu();
    else
        parseJson(body);
}

void App2AppButton::parseJson(const std::string& text)
{
    engine::log("jsonString = %s", App2App::forLog(text).c_str());
    const App2App::Document document = App2App::parse(text);
    if (!document.enable) {
        engine::log("%s", "app2app same app");
        addApp2DevloperMenu();
        return;
    }
    // A copy, because items are removed from it below; items() therefore returns the list left
    // after the removal, while the log lines show the whole document.
    mApp2AppItems = document.items;
    for (const App2AppItems& item : mApp2AppItems)
        engine::log("%s, %s, %s, %s, %s, %s, %d", App2App::forLog(item.iconImage).c_str(),
                    App2App::forLog(item.appStore).c_str(), App2App::forLog(item.googlePlay).c_str(),
                    App2App::forLog(item.appTitle).c_str(), App2App::forLog(item.appDesc).c_str(),
                    App2App::forLog(item.badgeTitle).c_str(), item.percent);
    App2App::removeOwnAndShownLast(mApp2AppItems, BuildSettings::kAppPackageId,
                                   SaveData::loadString(UDKEY_APP2APP_LAST));
    const uint32_t r = UtilitiesFunc::random32();
    // Taken after the removal, from the same list that draw uses, so the logged numbers describe
    // the actual draw.
    const int64_t total = App2App::totalWeight(mApp2AppItems);
    const std::optional<size_t> pick = App2App::draw(mApp2AppItems, r);
    if (!pick) {
        addApp2DevloperMenu();
        return;
    }
    // Must stay behind the test of pick: a total of 0 gives no pick, and the modulo here would
    // then divide by zero.
    engine::log("currentPercent = %lld", static_cast<long long>(static_cast<int64_t>(r) % total));
    engine::log("totalPercent = %lld", static_cast<long long>(total));
    const App2AppItems& chosen = mApp2AppItems[*pick];
    // The icon name is only held here. It is saved as the app shown last when addApp2AppMenu
    // really builds the button.
    mApp2AppIcon = chosen.iconImage;
    mApp2AppBadge = chosen.badgeTitle;
    mApp2AppGooglePlay = chosen.googlePlay;
    mApp2AppStore = chosen.appStore;
    // Only an app the host can be sent to safely, and an icon fetched over the web, are shown.
    const std::string iconUrl = App2App::iconUrl(document, chosen);
    if (!App2App::isPackageName(mApp2AppGooglePlay) || iconUrl.empty()) {
        engine::log("app2app: %s is not an app this card can show; the maker's button instead",
                    App2App::forLog(mApp2AppGooglePlay).c_str());
        addApp2DevloperMenu();
        return;
    }
    Ptr<App2AppButton> self(this);
    engine::HttpClient::instance()->get(
        iconUrl, [self](const engine::HttpResponse& r) { self->httpAppIconCallback(r); }, self, App2App::kMaxIconBytes);
}

void App2AppButton::httpAppIconCallback(const engine::HttpResponse& response)
{
    // A failed download falls back to the maker's button, whereas a body that arrives but cannot
    // be decoded still gives the app's button, without an icon.
    if (!response.succeeded) {
        addApp2DevloperMenu();
        return;
    }
    // The decode holds the node until its answer, as a request does.
    Ptr<App2AppButton> self(this);
    decodeInBackground(response.body, response.url,
                       [self, url = response.url](Ptr<engine::Image> icon) { self->iconDecoded(icon.get(), url); });
}

void App2AppButton::iconDecoded(const engine::Image* icon, const std::string& url)
{
    // Returning before addApp2AppMenu also leaves the saved "shown last" icon alone, so an app the
    // player did not see is not skipped next time.
    if (!isInRunningScene()) {
        engine::log("app2app: the icon from %s came after its card was left", App2App::forLog(url).c_str());
        return;
    }
    addApp2AppMenu(icon, url);
}

void App2AppButton::addButton(void (App2AppButton::*callback)(engine::RefCounted*))
{
    // The lambda holds a plain this: the node owns the menu and the menu owns the item, so a
    // counted reference here would form a cycle and keep all of them alive.
    Ptr<engine::PictureItem> item =
        UtilitiesObject::createMenuItemSprite("btn_app2app.png", fit(kButtonSize), fit(kButtonSize),
                                              [this, callback](engine::RefCounted* s) { (this->*callback)(s); });
    item->setPosition(mCorner);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    // With the menu at the origin, the item's position is in this node's coordinates, the same
    // ones the icon and badge use.
    menu->setPosition(0, 0);
    mMenu = menu.get();
    addChild(menu);
}

void App2AppButton::addApp2AppMenu(const engine::Image* picture, const std::string& url)
{
    // Comes before the save, so a late second answer changes neither the button nor the remembered
    // icon.
    if (mMenu) return;
    SaveData::saveString(UDKEY_APP2APP_LAST, mApp2AppIcon);
    addButton(&App2AppButton::pushMenuApp2App);
    mIsDeveloper = false;

    // The icon, from the downloaded picture, has a texture of its own that goes with the card; a
    // body that is not a picture gives the button alone.
    if (Ptr<engine::Texture> texture = picture ? engine::Texture::fromImage(*picture) : nullptr) {
        Ptr<engine::Sprite> icon = engine::Sprite::createFromTexture(texture);
        // Only the width sets the scale: a picture 120 pixels wide gets 1, and one that is taller
        // than wide stands higher than the icon size.
        icon->setScale(fit(kIconSize) / fit(static_cast<float>(texture->pixelWidth())));
        icon->setPosition(mCorner);
        mIconSprite = icon.get();
        addChild(icon);
    } else {
        engine::log("app2app: the icon from %s is not a picture", App2App::forLog(url).c_str());
    }

    if (mApp2AppBadge.empty()) return;
    // (144 - 64) * 0.72 gives 57.6 units right and up from the centre. The badge reaches 32
    // further, to 89.6, which is 17.6 past the button's edge at 72.
    const float d = (kButtonSize - kBadgeSize) * kBadgeShift;
    const Vec2 badgeAt = mCorner + Vec2(fit(d), fit(d));
    Ptr<engine::Sprite> badge =
        UtilitiesObject::createResizeSprite("badge.png", fit(kBadgeSize), fit(kBadgeSize), badgeAt.x, badgeAt.y);
    // Added after the button and the icon, and before its label, so that each is drawn over the
    // earlier ones.
    addChild(badge);
    UtilitiesView::popupOnAnime(badge.get());
    Ptr<engine::Label> label = engine::Label::create(
        mApp2AppBadge, UtilitiesView::getNumberFont(), fit(App2App::badgeFontSize(mApp2AppBadge)),
        engine::Size(fit(kBadgeSize), fit(kBadgeSize)), engine::HAlign::Center, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setColor(engine::Rgb::kWhite);
    label->setPosition(badgeAt);
    mBadgeLabel = label.get();
    addChild(label);
    UtilitiesView::popupOnAnime(label.get());
}

void App2AppButton::addApp2DevloperMenu()
{
    if (mMenu) return;
    // Overwrites the remembered icon, so the app shown before this button can be drawn again on
    // the next card.
    SaveData::saveString(UDKEY_APP2APP_LAST, "");
    engine::log("btnSize = %f", kButtonSize);
    engine::log("btnX = %f", mCorner.x);
    engine::log("btnY = %f", mCorner.y);
    addButton(&App2AppButton::pushMenuApp2Devloper);
    mIsDeveloper = true;
    Ptr<engine::Sprite> icon = UtilitiesObject::createResizeSprite("btn_app2devloper.png", fit(kIconSize),
                                                                   fit(kIconSize), mCorner.x, mCorner.y);
    mIconSprite = icon.get();
    addChild(icon);
}

void App2AppButton::pushMenuApp2App(engine::RefCounted*)
{
    // Tested again at the press because addApp2AppMenu is public and can build the button without
    // parseJson's check; a name that fails makes the press do nothing.
    if (App2App::isPackageName(mApp2AppGooglePlay)) NativeController::openStore(mApp2AppGooglePlay.c_str());
}

void App2AppButton::pushMenuApp2Devloper(engine::RefCounted*)
{
    NativeController::openStoreDeveloper();
}
