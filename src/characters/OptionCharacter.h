// The character screen: the star wallet, a gift box at the top of a scrolling grid of the 24
// heroes, and the rewarded-video gift paid out with a flight of stars into the wallet.
//
// The gift box offers one of three things, decided from the stored wallet, the unlocked heroes,
// the last gift's time and whether the host has a video ready: a new hero (it leads to the reveal
// screen), a video that gives stars, or a note of how many stars are missing. Unlocked heroes are
// menu items that make the hero current; locked ones are touch buttons under a lock that only
// point at the wallet.
//
// A gift is stored the moment the host reports the video closed; the flight that follows only
// shows it, so leaving the screen mid-flight keeps exactly what was stored.
#pragma once

#include "base/Screen.h"
#include "heroes/HeroCatalogue.h"
#include "host/NativeController.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"

#include <array>
#include <string>

class OptionCharacter : public Screen<OptionCharacter>, public RewardVideoReceiver {
public:
    using Screen::sharedScene;

    // What a tap on the gift box does.
    enum class GiftState {
        Busy = 0,     // a gift is being paid out: the tap only sounds
        Nothing = 10, // nothing to offer: the wallet icon pops
        Video = 20,   // the rewarded video
        NewHero = 30, // the reveal of a new hero
    };

    static constexpr int kHeroColumns = 3;

    bool init() override;
    void onShown() override;

    // Decides the gift box's state, colour, text and picture from the stored values.
    void setGiftContents();

    // --- buttons; each is given the tapped item ---
    void menuGiftHeroCallback(engine::RefCounted* sender);
    void menuCharacterCallback(engine::RefCounted* sender);
    void menuHomeCallback(engine::RefCounted* sender);
    void menuShareCallback(engine::RefCounted* sender);
    void touchLockEvent(engine::RefCounted* sender, engine::TouchPhase phase);

    // The host reports the rewarded video closed while this screen runs: store the gift, then
    // show it.
    void showVideoFinished() override;

    // --- read by tests and the driver ---
    GiftState giftState() const { return mGiftState; }
    const std::string& giftText() const { return mGiftText; }
    const std::string& giftBmp() const { return mGiftBmp; }
    engine::Rgb giftColor() const { return mGiftColor; }
    int gameStars() const { return mGameStars; }
    engine::Label* starCountLabel() const { return mStarCount; }
    engine::Sprite* starIcon() const { return mStarIcon; }
    engine::ScrollView* heroView() const { return mScrollView; }
    engine::PictureItem* giftButton() const { return mGiftButton; }
    engine::Label* giftLabel() const { return mGiftLabel; }
    engine::Sprite* giftLeftPicture() const { return mGiftLeft; }
    engine::Sprite* giftRightPicture() const { return mGiftRight; }
    // The cell of a catalogue index 0..23: the hero's menu item or touch button.
    engine::Node* heroCell(int index) const;
    engine::Sprite* heroShadow(int index) const;
    // The lock over a locked hero; null for an unlocked one.
    engine::Sprite* heroLock(int index) const;

private:
    void addHeader();
    void addHeroView();
    void addGiftBox(float innerHeight);
    void addHeroCell(int index, engine::Vec2 at);

    void showGiftAnime(engine::Menu* menu, engine::Label* label, engine::Sprite* left, engine::Sprite* right, float dx,
                       float dy);
    void popStarIcon();
    // The three stages of the gift's star flight and the refresh of the box after it.
    void showStars01(int count);
    void showStars03();
    void showGetHero();

    // --- nodes (children of this layer or of its scroll view; they go with it) ---
    engine::Sprite* mStarIcon = nullptr;
    engine::Label* mStarCount = nullptr;
    engine::ScrollView* mScrollView = nullptr;
    engine::Menu* mGiftMenu = nullptr;
    engine::PictureItem* mGiftButton = nullptr;
    engine::Label* mGiftLabel = nullptr;
    engine::Sprite* mGiftLeft = nullptr;
    engine::Sprite* mGiftRight = nullptr;
    std::array<engine::Node*, HeroCatalogue::kHeroCount> mHeroCells{};
    std::array<engine::Sprite*, HeroCatalogue::kHeroCount> mHeroShadows{};
    std::array<engine::Sprite*, HeroCatalogue::kHeroCount> mHeroLocks{};

    engine::Size mVisibleSize;
    engine::Vec2 mVisibleOrigin;

    engine::Rgb mHeaderColor;
    engine::Rgb mGiftColor;
    std::string mGiftText;
    std::string mGiftBmp;
    GiftState mGiftState = GiftState::Nothing;
    int mGameStars = 0;
    // Gift stars launched and not yet arrived: the count shows the stored wallet less these.
    int mStarsInFlight = 0;
    std::string mCurrentHero;
    std::string mUnlockedHero;
    float mStarsTime = 2.0f;
    std::string mShareText;
    bool mPlaySe = false;
    bool mShowBanner = true;
};
