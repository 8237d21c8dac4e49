// The result card's buttons: a row of four along the bottom, on top of the banner (home, share,
// retry, ranking, spanning the whole width), and the wide extra button above it with one icon for
// each of its offers. They wait hidden and transparent until the card slides them in.
//
// Building them is spread over frames: one button (with its icons) a call, in the order they are
// drawn among equals, so no single frame pays for all five while the game fades in. It is one node
// in the overlay's veil, at the veil's origin, so its row stands in the veil's coordinates. What a
// button does is the overlay's, handed in as answers.
#pragma once

#include "engine/Math.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <functional>

class CardButtons : public engine::Node {
public:
    using Answer = std::function<void(engine::RefCounted* sender)>;
    struct Answers {
        Answer home, share, retry, rank, action;
    };

    // The buttons of a card whose row stands `bannerHeight` above the bottom edge; none is built yet.
    static engine::Ptr<CardButtons> create(float bannerHeight, Answers answers);

    // Builds the next button; does nothing once all five are built.
    void buildNextButton();
    void buildAll();
    bool isBuilt() const { return mBuilt; }

    // Row by row, each button and its icon rise into place and fade in; the extra button comes
    // last with `extraIcon` (one of its three), or stays away when that is null. Builds what is
    // missing first.
    void slideIn(engine::Sprite* extraIcon);

    // The centre height of the lower row, and of the highest row (the extra button's when it is
    // shown); the centre of the share button.
    float rowY() const;
    float highestRowY(bool extraButton) const;
    engine::Vec2 shareButtonCentre() const;

    // Makes `node` visible at opacity 0, moved by (dx, dy); after `delay` it fades to `opacity`
    // while it moves back, both over `duration`, eased out.
    static void showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy);

    engine::Menu* homeMenu() const { return mHomeMenu.get(); }
    engine::Menu* shareMenu() const { return mShareMenu.get(); }
    engine::Menu* retryMenu() const { return mRetryMenu.get(); }
    engine::Menu* rankMenu() const { return mRankMenu.get(); }
    engine::Menu* actionMenu() const { return mActionMenu.get(); }
    engine::Sprite* homeIcon() const { return mHomeIcon.get(); }
    engine::Sprite* shareIcon() const { return mShareIcon.get(); }
    engine::Sprite* retryIcon() const { return mRetryIcon.get(); }
    engine::Sprite* rankIcon() const { return mRankIcon.get(); }
    engine::Sprite* heroIcon() const { return mHeroIcon.get(); }
    engine::Sprite* videoIcon() const { return mVideoIcon.get(); }
    engine::Sprite* rateIcon() const { return mRateIcon.get(); }

private:
    engine::Ptr<engine::Menu> addButton(engine::Rgb color, float width, engine::Vec2 centre, int z,
                                        const Answer& answer);
    engine::Ptr<engine::Sprite> addButtonIcon(const char* file, engine::Vec2 centre, int z);

    float mBannerHeight = 0;
    Answers mAnswers;
    int mButtonsMade = 0;
    bool mBuilt = false;
    engine::Ptr<engine::Menu> mHomeMenu, mShareMenu, mRetryMenu, mRankMenu, mActionMenu;
    engine::Ptr<engine::Sprite> mHomeIcon, mShareIcon, mRetryIcon, mRankIcon;
    engine::Ptr<engine::Sprite> mHeroIcon, mVideoIcon, mRateIcon;
};
