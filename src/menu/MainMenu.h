// The first screen and the hub every other screen returns to: the logo, five game cards, the
// Play-All card and the option buttons.
//
// Creating the menu also does the app's one-time work on every visit: the first-launch values,
// the score table, a rewarded-video request and the version-name request to the host. Every
// element is laid out at its final place when the layer is created; the entrance (cards rising
// from below, the options row sliding in from the right, the logo settling) starts once the
// entering transition has finished.
#pragma once

#include "base/Constants.h"
#include "base/Screen.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <array>
#include <string>
#include <vector>

class MainMenu : public Screen<MainMenu> {
public:
    using Screen::sharedScene;

    // Tags of the option buttons, in the order they stand in the row.
    static constexpr int kOptionShare = 0;
    static constexpr int kOptionRank = 1;
    static constexpr int kOptionCharacter = 2;
    static constexpr int kOptionSetting = 3;
    static constexpr int kOptionCount = 4;

    // Below this many finished Play-All runs the start hint pulses over the Play-All card.
    static constexpr int kHintPlayAllRuns = 3;

    // Every picture the menu is built with, by file name (the logo in the device's language), so
    // that they can be decoded in the background while the app is still starting.
    static std::vector<std::string> pictures();

    bool init() override;
    void onShown() override;
    // Present for the engine's sake; the menu never schedules it.
    void update(float dt) override;

    // --- card and button callbacks ---
    void menuStickBridgeCallback(engine::RefCounted* sender);
    void menuColorWheelCallback(engine::RefCounted* sender);
    void menuMoveFloorCallback(engine::RefCounted* sender);
    void menuPingPongCallback(engine::RefCounted* sender);
    void menuJumpWallCallback(engine::RefCounted* sender);
    void menuPlayAllCallback(engine::RefCounted* sender);
    void menuOptionCallback(engine::RefCounted* sender);
    // "1" to "5" open that game through the fade; any other text does nothing.
    void gotoPlayAllGame(const std::string& digit);

    // --- the host's answers ---
    // Stores the installed app's version name under UDKEY_THIS_VERSION.
    static void setRateAppVersion(const char* version);
    // The menu has no use for the interstitial's state.
    static void setLoadInterstial(bool loaded);

    // --- what the menu shows, for tests and the driver ---
    // The card of a game id 1..5, or the Play-All card for kGamePlayAll; null for other ids.
    engine::ColorLayer* getCard(GameId id) const;
    engine::ColorLayer* getOptionsRow() const { return mMenuOptions; }
    engine::PictureItem* getOptionButton(int tag) const;
    engine::Sprite* getOptionIcon(int tag) const;
    // The reminder badge on the settings button; null once the reminder screen has been opened.
    engine::Sprite* getBadge() const { return mBadge; }
    engine::Sprite* getLogo(bool white) const { return white ? mLogoWhite : mLogoGrey; }
    engine::Sprite* getPlayAllHero() const { return mPlayAllHero; }
    engine::Label* getStartHint() const { return mStartHint; }
    int getPlayAllCount() const { return mPlayAllCount; }

private:
    using MenuItemCallbackFn = void (MainMenu::*)(engine::RefCounted*);
    struct CardLook {
        GameId id;
        engine::Rgb color;
        const char* hero;
        engine::Rgb plate;
        engine::MenuItem::Callback callback;
    };

    void readPlayAllCount();
    void layOut();
    engine::ColorLayer* addCard(const CardLook& look, float width, engine::Vec2 centre);
    void addGreyPanels();
    void addOptionsRow();
    void addLogo();
    void addStartHint();

    // Plays the card sound and opens the game with this id through the fade.
    void startGame(GameId id);

    void showMenuAnime(engine::ColorLayer* card, int index, engine::Vec2 offset);
    void showLogoAnime();
    void showStartTextAnime();

    // --- nodes (children of this layer; they go with it) ---
    engine::Sprite* mMenuAllBase = nullptr;
    engine::Sprite* mMenuGamesBase = nullptr;
    engine::ColorLayer* mMenuStickBridge = nullptr;
    engine::ColorLayer* mMenuColorWheel = nullptr;
    engine::ColorLayer* mMenuMoveFloor = nullptr;
    engine::ColorLayer* mMenuPingPong = nullptr;
    engine::ColorLayer* mMenuJumpWall = nullptr;
    engine::ColorLayer* mMenuPlayAll = nullptr;
    engine::ColorLayer* mMenuOptions = nullptr;
    // Five games, then Play-All.
    std::array<engine::Label*, 6> mCardTitles{};
    engine::Sprite* mLogoGrey = nullptr;
    engine::Sprite* mLogoWhite = nullptr;
    engine::Sprite* mPlayAllHero = nullptr;
    engine::Label* mStartHint = nullptr;
    std::array<engine::PictureItem*, kOptionCount> mOptionButtons{};
    std::array<engine::Sprite*, kOptionCount> mOptionIcons{};
    engine::Sprite* mBadge = nullptr;

    // --- layout, computed once when the layer is created ---
    engine::Size mVisibleSize;
    engine::Vec2 mVisibleOrigin;
    float mCardSize = 0;      // a game card's side
    float mCardPitch = 0;     // from one game card's centre to the next
    float mCardRowY = 0;      // centre height of the game cards
    float mPlayAllY = 0;      // centre height of the Play-All card
    float mPlayAllWidth = 0;  // five cards and the four gaps between them
    float mLogoY = 0;         // centre height of the grey logo
    float mLogoLift = 0;      // the white logo's offset above the grey one before the entrance
    float mOptionsRowY = 0;   // centre height of the options row
    float mOptionSize = 0;    // an option button's side
    float mOptionButtonY = 0; // centre height of the option buttons
    float mOptionsSlide = 0;  // how far right of its place the options row starts

    std::string mShareText;
    bool mPlayBgm = false;
    bool mPlaySe = false;
    engine::Rgb mLogoGreyColor;
    engine::Rgb mLogoWhiteColor;
    int mPlayAllCount = 0;
};
