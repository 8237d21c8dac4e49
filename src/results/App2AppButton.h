// The cross-promotion button in the corner of a result card: another app of the maker, with its
// downloaded icon and a badge, or the maker's own button when there is nothing to show. Which app
// it is comes from App2App's rules; this node fetches the document and the icon, and builds and
// answers the button.
//
// It is one node in the overlay's veil, at the veil's origin, so the corner it is given is in the
// veil's coordinates. A request in flight, and the icon's decode, hold the node, so an answer that
// comes after the player has left the card lands in a node nobody draws. The icon is decoded off
// the main thread, its texture is the card's own and goes with it.
#pragma once

#include "results/App2App.h"

#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

class App2AppButton : public engine::Node {
public:
    // A node that will show its button centred on `corner`; nothing is built before an answer.
    static engine::Ptr<App2AppButton> create(engine::Vec2 corner);

    // Uses the cached document while it is fresh, else fetches it.
    void httpRequestApp2App();
    void httpRequestUrl();
    void httpApp2AppCallback(const engine::HttpResponse& response);
    // Reads the document, draws an app and asks for its icon (or shows the maker's button).
    void parseJson(const std::string& text);
    // Decodes the icon's bytes off the main thread; the answer builds the button, unless the card
    // has been left meanwhile: a late icon is not shown.
    void httpAppIconCallback(const engine::HttpResponse& response);
    void iconDecoded(const engine::Image* icon, const std::string& url);
    // One button a card: whichever of these comes first builds it. `icon` null: the button alone.
    void addApp2AppMenu(const engine::Image* icon, const std::string& url);
    void addApp2DevloperMenu();
    void pushMenuApp2App(engine::RefCounted* sender);
    void pushMenuApp2Devloper(engine::RefCounted* sender);

    // The button shown (null until an answer built it) and whether it is the maker's own.
    engine::Menu* menu() const { return mMenu; }
    bool isDeveloper() const { return mIsDeveloper; }
    engine::Sprite* icon() const { return mIconSprite; }
    engine::Label* badgeLabel() const { return mBadgeLabel; }
    const std::vector<App2AppItems>& items() const { return mApp2AppItems; }
    // Icons being decoded whose answer has not come back to the main thread yet, over all cards.
    static int iconDecodesPending();

private:
    // The menu of one item on the corner, answering `callback`.
    void addButton(void (App2AppButton::*callback)(engine::RefCounted*));

    engine::Vec2 mCorner;
    // The apps read from the document, and the one chosen.
    std::vector<App2AppItems> mApp2AppItems;
    std::string mApp2AppIcon;
    std::string mApp2AppBadge;
    std::string mApp2AppGooglePlay;
    std::string mApp2AppStore;
    engine::Menu* mMenu = nullptr;
    engine::Sprite* mIconSprite = nullptr;
    engine::Label* mBadgeLabel = nullptr;
    bool mIsDeveloper = false;
};
