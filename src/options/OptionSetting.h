// The settings screen: five square tiles (music, sound effects, reminders, rate the app, more
// apps) and a credit link. The two sound tiles switch and store their setting at the tap; the
// reminder tile shows whether any weekday reminder is set and leads to the screen that sets them.
//
// The screen is built anew every time it is opened, so coming back from the reminder screen
// shows what that screen stored; it keeps the tile icons only to swap their pictures.
#pragma once

#include "base/Screen.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <array>

class OptionSetting : public Screen<OptionSetting> {
public:
    // The tiles in the order they stand: first row music, effects, reminders; second row rate, more.
    enum class Tile { Bgm, Se, Reminder, Rate, More };
    static constexpr int kTileCount = 5;

    bool init() override;

    // --- handlers; the tapped item is ignored ---
    void menuHomeCallback(engine::RefCounted* sender);
    void menuBgmCallback(engine::RefCounted* sender);
    void menuSeCallback(engine::RefCounted* sender);
    void menuReminderCallback(engine::RefCounted* sender);
    void menuRateCallback(engine::RefCounted* sender);
    void menuMoreCallback(engine::RefCounted* sender);
    void menuSoundLinkCallback(engine::RefCounted* sender);

    // Show the on or off picture of their tile; setSoundBgm also starts or stops the music.
    void setSoundBgm(bool on);
    void setSoundSe(bool on);
    void setNotiReminder(bool on);

    // --- what the screen shows, for tests and the driver ---
    bool playBgm() const { return mPlayBgm; }
    bool playSe() const { return mPlaySe; }
    bool notiReminder() const { return mNotiReminder; }
    engine::PictureItem* tileButton(Tile tile) const { return mTileButtons[index(tile)]; }
    engine::Sprite* tileIcon(Tile tile) const { return mTileIcons[index(tile)]; }
    engine::Label* tileCaption(Tile tile) const { return mTileCaptions[index(tile)]; }
    engine::MenuItem* homeButton() const { return mHomeButton; }
    engine::MenuItem* creditLink() const { return mCreditLink; }
    // The badge on the reminder tile; null once the reminder screen has been opened.
    engine::Sprite* badge() const { return mBadge; }

private:
    static constexpr int index(Tile tile) { return static_cast<int>(tile); }

    void addHeader();
    void addTile(Tile tile, engine::Vec2 centre, engine::Rgb color,
                 void (OptionSetting::*handler)(engine::RefCounted*));
    void addCreditLink();
    void showTileIcon(Tile tile, const char* file);

    bool mPlayBgm = false;
    bool mPlaySe = false;
    bool mNotiReminder = false;
    engine::Rgb mTitleColor;
    engine::Rgb mFirstRowColor;
    engine::Rgb mSecondRowColor;

    // Layout, from the visible size when the screen is built.
    engine::Size mVisibleSize;
    float mTile = 0; // a tile's side

    // Children of this layer; they go with it.
    std::array<engine::PictureItem*, kTileCount> mTileButtons{};
    std::array<engine::Sprite*, kTileCount> mTileIcons{};
    std::array<engine::Label*, kTileCount> mTileCaptions{};
    engine::MenuItem* mHomeButton = nullptr;
    engine::MenuItem* mCreditLink = nullptr;
    engine::Sprite* mBadge = nullptr;
};
