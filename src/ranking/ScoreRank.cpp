// The ranking screen, laid out in 1280-wide design units: the header at the top, the row of six
// game buttons standing on the strip kept for the banner, the selection bar on top of the buttons,
// and the five bands filling the space between the header and the bar.
//
// Every node is built hidden or transparent when the layer is created; once the entering
// transition has finished the buttons slide in and the chosen game's ranks fade in band by band.
#include "ranking/ScoreRank.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "history/RunRecorder.h"
#include "results/Sharing.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Log.h"

#include <cstdio>

using engine::Ptr;
using engine::Size;
using engine::Vec2;

namespace {

// Drawing order.
constexpr int kZBackground = 0;
constexpr int kZHeader = 1;
constexpr int kZTitle = 2;
constexpr int kZHeaderButtons = 3;
constexpr int kZGameButtons = 4; // and the selection bar
constexpr int kZButtonIcons = 5;
constexpr int kZBarTitle = 6;
constexpr int kZBands = 7; // the bands, and their labels inside them

// Design lengths (1280-wide units).
constexpr float kHeaderHeight = 200;
constexpr float kTitleFont = 72;
constexpr float kHeaderButtonSide = 200;
constexpr float kIconWidth = 440;
constexpr float kIconHeight = 320;
constexpr float kBarHeight = 32;
constexpr float kBarTitleFont = 28;
constexpr float kBarTitleHeight = 64;
constexpr float kBandMargin = 16;
constexpr float kRankFont = 80;
constexpr float kRankBoxWidth = 160;
constexpr float kScoreFont = 160;
constexpr float kScoreBoxWidth = 512;
constexpr float kDateFont = 80 * 0.618f;
constexpr float kDateBoxWidth = 320;
constexpr float kNoScoreFont = kDateFont;
constexpr float kSlideDistance = 200; // the buttons rise from this far below their places
// The play mark of a band with a recording, in the gap between the date and the score.
constexpr float kPlayMarkSide = 112;
// Worked out from the label boxes in addBands at a width of 1280: the date's box ends at 384 + 160
// = 544 and the score's begins at 960 - 256 = 704, so 624 is the middle of the gap. A mark 112
// wide covers 568 to 680 and touches neither. Changing a box width or the margin means working
// this out again.
constexpr float kPlayMarkX = 624;
constexpr float kPlayMarkAlpha = 0.85f;
constexpr float kPlayMarkPressedAlpha = 0.5f;
constexpr float kPlayTriangleShare = 0.42f; // of the mark's side

// A round mark with a play triangle in it, in the score's colour; `side` across.
Ptr<engine::DrawNode> playMarkFace(float side, float alpha)
{
    const engine::Rgb colour = UtilitiesColor::textScore();
    const float r = side / 2;
    // For a side of 112, r is 56 and t is 47.04, which puts the corners at x = 40.32, 40.32 and
    // 87.36; their mean is 56, the disc's centre.
    const float t = side * kPlayTriangleShare;
    Ptr<engine::DrawNode> face = engine::DrawNode::create();
    face->setSize(Size(side, side)); // the item's box, and so where a tap counts
    face->addDot(Vec2(r, r), r, engine::RgbaF(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, alpha));
    // The triangle's centre of area sits on the disc's centre.
    face->addPolygon({Vec2(r - t / 3, r - t / 2), Vec2(r + 2 * t / 3, r), Vec2(r - t / 3, r + t / 2)},
                     engine::RgbaF(1, 1, 1, alpha), 0, engine::RgbaF(1, 1, 1, 0));
    return face;
}

// Opacities.
constexpr int kSelected = 255;
// The buttons and icons that are not chosen rest at this opacity; the bar also passes through it
// while it first appears.
constexpr int kUnselected = 128;
constexpr int kBandOpacity = 32;

// Motion.
constexpr float kSwitchSeconds = 0.25f;
// As long as kSwitchSeconds, so the first fade of the chosen button to full opacity starts when
// showButtonsView's fade to kUnselected is due to end. A shorter delay would have two fades
// setting the same node's opacity at once.
constexpr float kFirstRanksDelay = 0.25f;
constexpr float kBandSeconds = 0.05f;
// Equal to kBandSeconds, so each band starts to change as the one above it finishes. Without a
// delay the last band starts at 4 * 0.05 = 0.2 s and is done at 0.25 s, together with the bar and
// the buttons.
constexpr float kBandStagger = 0.05f;
constexpr float kShowEaseRate = 1;
constexpr float kTitleEaseRate = 2;

// Where each game stands in the row of buttons; the Play-All run is the last one.
int buttonIndex(int game)
{
    // Play-All is tested first because its place does not follow from its id. The other ids count
    // from 1, so game 1 has button 0; this relies on kGames listing the games in id order. An
    // unknown id gives -1, which callers must check before using it as an index.
    if (game == kGamePlayAll) return kGameCount;
    return findGame(game) ? game - 1 : -1;
}

// The game of a button, the reverse of buttonIndex.
GameId buttonGame(int k)
{
    // There is no range check: k must lie in 0..kGameCount, as it does in the loop of
    // addGameButtons.
    return k == kGameCount ? kGamePlayAll : kGames[k].id;
}

// "20160305..." -> "2016/03/05"; a stamp too short to hold a date is shown as it is.
std::string dateText(const std::string& stamp)
{
    // The check also guards the calls below: substr throws std::out_of_range when its start lies
    // past the end, as 6 does in a string of five characters. Characters after the eighth are
    // dropped.
    if (stamp.size() < 8) return stamp;
    return stamp.substr(0, 4) + "/" + stamp.substr(4, 2) + "/" + stamp.substr(6, 2);
}

// Makes an empty, fully transparent label. setRankScore later gives it its text and showView fades
// it in, so nothing shows before the first ranks have been read.
Ptr<engine::Label> numberLabel(float fontSize, Size box, engine::HAlign align)
{
    Ptr<engine::Label> label =
        engine::Label::create("", UtilitiesView::getNumberFont(), fontSize, box, align, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setTextColor(engine::Rgba(UtilitiesColor::textScore()));
    label->setOpacity(0);
    return label;
}

} // namespace

bool ScoreRank::init()
{
    if (!Screen::init()) return false;

    // The values read here must be in place before the add... calls below: the header takes
    // mHeaderColor, the bar and bands take their first colour from mRankGame, and the play marks
    // and buttons use mPlaySe once they are tapped.
    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    mShowBanner = true;
    mRankGame = SaveData::loadInt(UDKEY_LAST_GAMES_NUMBER);
    mHeaderColor = UtilitiesColor::rainbowRandom();

    mVisibleSize = engine::Director::instance()->visibleSize();
    // A width of 1280 gives a side of 213.33. The row's centre line lies half a side above the
    // banner strip, so the buttons' lower edge rests on the strip.
    mButtonSide = mVisibleSize.width / kButtonCount;
    mButtonRowY = UtilitiesView::bannerAdHeight(mShowBanner) + mButtonSide / 2;

    addChild(UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height), kZBackground);
    // The order of these calls matters from the selection bar on: addBands reads the bar's
    // position to learn where its space ends, so addSelectionBar has to run first.
    addHeader();
    addGameButtons();
    addSelectionBar();
    addBands();

    // The back key takes the same way out as the home button, sound included. Passing nullptr is
    // fine because the handler does not look at its argument.
    AppScreens::addBackKeyListener(this, [this] { menuHomeCallback(nullptr); });
    return true;
}

void ScoreRank::onShown()
{
    Screen::onShown();
    showButtonsView(true);
}

void ScoreRank::addHeader()
{
    const float w = mVisibleSize.width;
    const float y = mVisibleSize.height - fit(kHeaderHeight) / 2;
    addChild(UtilitiesObject::createColorRectSprite(mHeaderColor, w, fit(kHeaderHeight), w / 2, y, false), kZHeader);

    Ptr<engine::Label> title = engine::Label::create(
        LocalizedString("ScoreRankTitle", "ScoreRankTitle"), UtilitiesView::getCustomFont(), fit(kTitleFont),
        Size(w, fit(kHeaderHeight)), engine::HAlign::Center, engine::VAlign::Center);
    title->setShrinkToFit(1);
    title->setColor(engine::Rgb::kWhite);
    title->setPosition(w / 2, y);
    addChild(title, kZTitle);

    const float side = fit(kHeaderButtonSide);
    Ptr<engine::PictureItem> home = UtilitiesObject::createMenuItemSprite(
        "option_home.png", side, side, [this](engine::RefCounted* s) { menuHomeCallback(s); });
    // Half a side from the edge, so the button sits flush in the corner; the share button mirrors
    // it on the right. The side equals the header's height, so both fill it from top to bottom.
    home->setPosition(side / 2, y);
    Ptr<engine::PictureItem> share = UtilitiesObject::createMenuItemSprite(
        "option_camera.png", side, side, [this](engine::RefCounted* s) { menuShareCallback(s); });
    share->setPosition(w - side / 2, y);
    mHomeButton = home.get();
    mShareButton = share.get();
    for (const Ptr<engine::PictureItem>& item : {home, share}) {
        Ptr<engine::Menu> menu = engine::Menu::create({item});
        // With the menu at the origin, the item's position can be given in the layer's own
        // coordinates. The other menus on this screen do the same, relative to their parent.
        menu->setPosition(0, 0);
        addChild(menu, kZHeaderButtons);
    }
}

void ScoreRank::addGameButtons()
{
    using Handler = void (ScoreRank::*)(engine::RefCounted*);
    // The order must match buttonGame: entry k is the handler of the game whose colour and icon
    // button k wears. If the two drift apart, a button shows one game and opens the ranks of
    // another.
    const Handler handlers[kButtonCount] = {&ScoreRank::menuStickBridgeCallback, &ScoreRank::menuColorWheelCallback,
                                            &ScoreRank::menuMoveFloorCallback,   &ScoreRank::menuPingPongCallback,
                                            &ScoreRank::menuJumpWallCallback,    &ScoreRank::menuPlayAllCallback};
    // The icon keeps the proportions it was drawn in and shrinks to sit inside the button.
    const float iconScale = mButtonSide / fit(kIconWidth) * (kIconHeight / kIconWidth);
    for (int k = 0; k < kButtonCount; ++k) {
        const GameId game = buttonGame(k);
        const Vec2 at(mButtonSide * (k + 0.5f), mButtonRowY);
        // The handler is captured by value because the array is local to this method and is gone
        // by the time a button is tapped.
        Ptr<engine::PictureItem> item = UtilitiesObject::createMenuItemSprite(
            getPlayGameColor(game), mButtonSide, mButtonSide,
            [this, handler = handlers[k]](engine::RefCounted* s) { (this->*handler)(s); });
        item->setPosition(at);
        Ptr<engine::Menu> menu = engine::Menu::create({item});
        menu->setPosition(0, 0);
        // The menu already stands at its final place. showButtonsView makes it visible and uses
        // that place as the end of the slide.
        menu->setVisible(false);
        addChild(menu, kZGameButtons);

        Ptr<engine::Sprite> icon = UtilitiesObject::createResizeSprite(gameOrPlayAll(game).cardHero, fit(kIconWidth),
                                                                       fit(kIconHeight), at.x, at.y);
        // On top of the resize, so the picture's pixel count does not change its size.
        icon->setScale(icon->scaleX() * iconScale, icon->scaleY() * iconScale);
        icon->setVisible(false);
        addChild(icon, kZButtonIcons);

        mButtonMenus[k] = menu.get();
        mButtons[k] = item.get();
        mButtonIcons[k] = icon.get();
    }
}

void ScoreRank::addSelectionBar()
{
    const float w = mVisibleSize.width;
    // Half a button plus half a bar above the row's centre line, which rests the bar's lower edge
    // exactly on the buttons' upper edge.
    const float barY = mButtonRowY + (mButtonSide + fit(kBarHeight)) / 2;
    Ptr<engine::Sprite> bar =
        UtilitiesObject::createColorRectSprite(getPlayGameColor(mRankGame), w, fit(kBarHeight), w / 2, barY, false);
    bar->setVisible(false);
    mBar = bar.get();
    addChild(bar, kZGameButtons);

    Ptr<engine::Label> title =
        engine::Label::create("", UtilitiesView::getCustomFont(), fit(kBarTitleFont),
                              Size(mButtonSide, fit(kBarTitleHeight)), engine::HAlign::Center, engine::VAlign::Center);
    // A game's title stays on the one line above its button: a long one (in Japanese) is drawn smaller.
    title->setShrinkToFit(1);
    title->setColor(engine::Rgb::kWhite);
    // Centred on the line where the bar meets the buttons. Only x changes later: setRankScore
    // moves the title sideways and keeps this y.
    title->setPosition(getPlayGameTitleX(mRankGame), barY - fit(kBarHeight) / 2);
    title->setVisible(false);
    mBarTitle = title.get();
    addChild(title, kZBarTitle);
}

void ScoreRank::addBands()
{
    const float w = mVisibleSize.width;
    const float m = fit(kBandMargin);
    const float top = mVisibleSize.height - fit(kHeaderHeight);
    // From the header's lower edge down to the bar's upper edge.
    const float space = top - (mBar->y() + fit(kBarHeight) / 2);
    const float bandWidth = w - 2 * m;
    // Five bands leave six gaps: one above, four between and one below. With a space of 1096 and a
    // margin of 16, each band is (1096 - 96) / 5 = 200 high; the first is centred 116 below the
    // header, and the last ends 1080 below it, 16 short of the bar.
    const float bandHeight = (space - 6 * m) / kBandCount;
    const float rankX = 2 * m + fit(kRankBoxWidth) / 2;
    for (int a = 0; a < kBandCount; ++a) {
        Ptr<engine::Sprite> band =
            UtilitiesObject::createColorRectSprite(getPlayGameColor(mRankGame), bandWidth, bandHeight, w / 2,
                                                   top - (a + 0.5f) * bandHeight - (a + 1) * m, false);
        band->setOpacity(kBandOpacity);

        // "No.1" at this size is a little wider than its box and would wrap after "No."; the rank
        // keeps the box's left edge but takes the width its text needs.
        Ptr<engine::Label> rank = numberLabel(fit(kRankFont), Size(0, bandHeight), engine::HAlign::Left);
        // Anchored at its left edge, so the position below is where the text begins. At a width of
        // 1280 that is 112 - 80 = 32 from the band's left side, however wide the text turns out.
        rank->setAnchor({0, 0.5f});
        rank->setPosition(rankX - fit(kRankBoxWidth) / 2, bandHeight / 2);
        Ptr<engine::Label> score =
            numberLabel(fit(kScoreFont), Size(fit(kScoreBoxWidth), bandHeight), engine::HAlign::Right);
        score->setPosition(bandWidth - fit(kScoreBoxWidth) / 2 - 2 * m, bandHeight / 2);
        Ptr<engine::Label> date =
            numberLabel(fit(kDateFont), Size(fit(kDateBoxWidth), bandHeight), engine::HAlign::Center);
        date->setPosition(fit(kRankBoxWidth + kDateBoxWidth) / 2 + rankX + 2 * m, bandHeight / 2);

        // What a band without a row says, across the whole band.
        Ptr<engine::Label> empty =
            engine::Label::create("", UtilitiesView::getCustomFont(), fit(kNoScoreFont),
                                  Size(bandWidth - 4 * m, bandHeight), engine::HAlign::Center, engine::VAlign::Center);
        empty->setShrinkToFit(1);
        empty->setTextColor(engine::Rgba(UtilitiesColor::textScore()));
        empty->setOpacity(0);
        empty->setPosition(bandWidth / 2, bandHeight / 2);

        // The two faces are the normal and the pressed look. The callback keeps only the band's
        // number, so a tap plays whatever recording the latest readRanks left for that band.
        Ptr<engine::PictureItem> play = engine::PictureItem::create(
            playMarkFace(fit(kPlayMarkSide), kPlayMarkAlpha), playMarkFace(fit(kPlayMarkSide), kPlayMarkPressedAlpha),
            [this, a](engine::RefCounted*) { playRecording(a); });
        play->setPosition(fit(kPlayMarkX), bandHeight / 2);
        Ptr<engine::Menu> playMenu = engine::Menu::create({play});
        playMenu->setPosition(0, 0);
        playMenu->setVisible(false);
        mPlayMarks[a] = playMenu.get();
        band->addChild(playMenu, kZBands);

        mBands[a] = band.get();
        mRankLabels[a] = rank.get();
        mScoreLabels[a] = score.get();
        mDateLabels[a] = date.get();
        mEmptyLabels[a] = empty.get();
        band->addChild(rank, kZBands);
        band->addChild(score, kZBands);
        band->addChild(date, kZBands);
        band->addChild(empty, kZBands);
        addChild(band, kZBands);
    }
}

// --- showing and switching ---

void ScoreRank::showButtonsView(bool show)
{
    // Passing false does nothing; it does not hide the buttons again.
    if (!show) return;
    for (int k = 0; k < kButtonCount; ++k) {
        showView(mButtonMenus[k], kUnselected, kSwitchSeconds, 0, 0, -fit(kSlideDistance));
        showView(mButtonIcons[k], kUnselected, kSwitchSeconds, 0, 0, -fit(kSlideDistance));
    }
    showView(mBar, kUnselected, kSwitchSeconds, 0, 0, 0);
    showView(mBarTitle, kSelected, kSwitchSeconds, 0, 0, 0);
    // -1 is no game at all, so the shown game's button is brought up to full opacity.
    setRankScore(mRankGame, -1, kFirstRanksDelay);
}

void ScoreRank::setRankScore(int newGame, int oldGame, float delay)
{
    // Choosing the game already shown ends here: no database read and no animation, although
    // chooseGame has already played its sound.
    if (newGame == oldGame) return;
    switchRankScore(newGame, delay, kSelected);
    // For the first display oldGame is -1; buttonIndex finds no button for it, so nothing is
    // dimmed.
    switchRankScore(oldGame, delay, kUnselected);

    setRankBar(mBar, getPlayGameColor(newGame), kSelected, kSwitchSeconds, delay);
    mBarTitle->setText(getPlayGameTitle(newGame));
    // The new title text appears at once under the old position and then slides to its button;
    // only the movement waits for the delay.
    mBarTitle->run(engine::Sequence::create(
        engine::Delay::create(delay),
        engine::Ease::out(engine::Move::to(kSwitchSeconds, Vec2(getPlayGameTitleX(newGame), mBarTitle->y())),
                          kTitleEaseRate)));

    // Must come before the loop, which takes its texts from mSqlGameScores and decides on the play
    // marks from the recordings that readRanks leaves behind.
    readRanks(newGame);

    char line[32];
    for (int a = 0; a < kBandCount; ++a) {
        // On the first display, with a delay of 0.25 s, band 0 starts at 0.25 s and band 4 at 0.45
        // s.
        const float t = a * kBandStagger + delay;
        setRankBar(mBands[a], getPlayGameColor(newGame), kBandOpacity, kBandSeconds, t);
        if (a < static_cast<int>(mSqlGameScores.size())) {
            const SqlMgr::Score& row = mSqlGameScores[a];
            std::snprintf(line, sizeof line, "No.%d", a + 1);
            mRankLabels[a]->setText(line);
            mScoreLabels[a]->setText(std::to_string(row.score));
            mDateLabels[a]->setText(dateText(row.update));
            mEmptyLabels[a]->setText("");
        } else {
            mRankLabels[a]->setText("");
            mScoreLabels[a]->setText("");
            mDateLabels[a]->setText("");
            mEmptyLabels[a]->setText(LocalizedString("ScoreRankNoScore", "ScoreRankNoScore"));
        }
        // All four labels are faded in on either branch. The ones that do not apply hold an empty
        // text, so no label keeps a row of the previous game.
        for (engine::Label* label : {mRankLabels[a], mScoreLabels[a], mDateLabels[a], mEmptyLabels[a]})
            showView(label, kSelected, kBandSeconds, t, 0, 0);
        // A fade from the previous switch may still be waiting or running. It is stopped and the
        // mark hidden before this band's new recording decides whether the mark appears.
        mPlayMarks[a]->stopActions();
        mPlayMarks[a]->setVisible(false);
        if (mRecordings[a] || mPlayAllRecordings[a]) showView(mPlayMarks[a], kSelected, kBandSeconds, t, 0, 0);
    }
    // Stored last; chooseGame passes it as oldGame at the next switch, so the button lit now is
    // the one dimmed then.
    mRankGame = newGame;
}

// Opens and closes the database within the one call. Recordings are fetched for at most the first
// five rows, and this has to happen before closeSql because the playable... methods query the open
// database.
void ScoreRank::readRanks(int game)
{
    SqlMgr* db = SqlMgr::instance();
    const bool opened = db->openSql();
    engine::log("SqlMgr open = %d", opened ? 1 : 0);
    // A database that cannot be opened or read lists nothing; the bands stay, empty.
    mSqlGameScores = opened ? db->selectDataByGameId(game) : std::vector<SqlMgr::Score>();
    engine::log("mScoreRankSize = %d", static_cast<int>(mSqlGameScores.size()));
    for (int a = 0; a < kBandCount; ++a) {
        // Both slots are cleared before the row check, so a band that has lost its row cannot keep
        // a recording of the game shown before. Afterwards at most one of the two is filled, which
        // playRecording relies on to choose the kind of playback.
        mRecordings[a].reset();
        mPlayAllRecordings[a].reset();
        if (!opened || a >= static_cast<int>(mSqlGameScores.size())) continue;
        if (game == kGamePlayAll)
            mPlayAllRecordings[a] = playablePlayAll(*db, mSqlGameScores[a]);
        else
            mRecordings[a] = playableRecording(*db, mSqlGameScores[a]);
    }
    const bool closed = db->closeSql();
    engine::log("SqlMgr close = %d", closed ? 1 : 0);
}

std::optional<Recording::Run> ScoreRank::playableRecording(SqlMgr& db, const SqlMgr::Score& row) const
{
    const std::optional<std::vector<uint8_t>> blob = db.selectRecording(row.id, Recording::kMaxBytes);
    // A row without a recording to return gets no play mark and no log line; only a recording that
    // is present but refused is logged.
    if (!blob) return std::nullopt;
    std::string why;
    std::optional<Recording::Run> run = Recording::read(*blob, &why);
    if (!run) {
        engine::log("ScoreRank: the recording of row %d is refused: %s", row.id, why.c_str());
        return std::nullopt;
    }
    // The recording must agree with the row it is stored under. Otherwise a tap on a band showing
    // one score would replay a run of another game or with another result.
    if (run->game != row.scene || run->score != row.score) {
        engine::log("ScoreRank: the recording of row %d is of another run", row.id);
        return std::nullopt;
    }
    // A run recorded at another visible size plays back laid out at its own, scaled into this view.
    return run;
}

std::optional<Recording::PlayAll> ScoreRank::playablePlayAll(SqlMgr& db, const SqlMgr::Score& row) const
{
    const std::optional<std::vector<uint8_t>> blob = db.selectRecording(row.id, Recording::kMaxBytes);
    if (!blob) return std::nullopt;
    std::string why;
    std::optional<Recording::PlayAll> run = Recording::readPlayAll(*blob, &why);
    if (!run) {
        engine::log("ScoreRank: the recording of row %d is refused: %s", row.id, why.c_str());
        return std::nullopt;
    }
    // Only the score is compared here; the row's scene is not looked at, since readRanks calls
    // this for Play-All rows alone.
    if (run->score != row.score) {
        engine::log("ScoreRank: the recording of row %d is of another run", row.id);
        return std::nullopt;
    }
    return run;
}

void ScoreRank::playRecording(int band)
{
    // The method is public and can be called with any band, so the range is tested before the
    // arrays are indexed and a recording must be present before it is dereferenced below.
    if (band < 0 || band >= kBandCount || (!mRecordings[band] && !mPlayAllRecordings[band])) return;
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    GameId game = kGamePlayAll;
    if (mRecordings[band]) {
        game = mRecordings[band]->game;
        RunRecorder::play(*mRecordings[band], nullptr);
    } else {
        // A Play-All playback opens with the game of its first run.
        game = mPlayAllRecordings[band]->games.front().game;
        RunRecorder::playAll(*mPlayAllRecordings[band], nullptr);
    }
    // The run is handed to RunRecorder before the game is started. If the start is refused,
    // playback is called off again, so it is not left set up with no game to play it.
    if (!Navigation::startGame(game)) RunRecorder::stopPlayback();
}

void ScoreRank::switchRankScore(int game, float delay, int opacity)
{
    const int k = buttonIndex(game);
    // Ids without a button, such as the -1 of the first display, are passed over here.
    if (k < 0) return;
    setRankView(mButtonMenus[k], opacity, kSwitchSeconds, delay);
    setRankView(mButtonIcons[k], opacity, kSwitchSeconds, delay);
}

// Changes opacity only and does not make the node visible, so a node built hidden must have gone
// through showView first. Opacity is narrowed to eight bits: keep it within 0..255, as 256 would
// become 0.
void ScoreRank::setRankView(engine::Node* node, int opacity, float duration, float delay)
{
    node->run(engine::Sequence::create(
        engine::Delay::create(delay),
        engine::Ease::out(engine::Fade::to(duration, static_cast<uint8_t>(opacity)), kShowEaseRate)));
}

// Fades and recolours over the same time after the delay. It serves the selection bar at full
// opacity and the bands at kBandOpacity.
void ScoreRank::setRankBar(engine::Sprite* sprite, engine::Rgb color, int opacity, float duration, float delay)
{
    sprite->run(engine::Sequence::create(
        engine::Delay::create(delay),
        engine::Ease::out(engine::Together::create(engine::Fade::to(duration, static_cast<uint8_t>(opacity)),
                                                   engine::Tint::to(duration, color)),
                          kShowEaseRate)));
}

void ScoreRank::showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy)
{
    // Where the node stands now is where it will end, so a call with an offset needs a node at
    // rest in its proper place. The buttons, for example, are dropped 200 design units at once and
    // rise back to this point.
    const Vec2 home = node->position();
    node->setVisible(true);
    // Transparency and offset are applied before the delay begins, so the node is already visible
    // but cannot be seen while it waits.
    node->setOpacity(0);
    node->setPosition(home + Vec2(dx, dy));
    node->run(engine::Sequence::create(
        engine::Delay::create(delay),
        engine::Ease::out(engine::Together::create(engine::Fade::to(duration, static_cast<uint8_t>(opacity)),
                                                   engine::Move::to(duration, home)),
                          kShowEaseRate)));
}

// --- the per-game look ---

engine::Rgb ScoreRank::getPlayGameColor(int game) const
{
    return gameOrPlayAll(game).color();
}

std::string ScoreRank::getPlayGameTitle(int game) const
{
    // The Play-All button is titled with the game's own name; an unknown id with "Play All".
    const char* key = game == kGamePlayAll ? "GameTitle" : gameOrPlayAll(game).titleKey;
    return LocalizedString(key, key);
}

float ScoreRank::getPlayGameTitleX(int game) const
{
    const int k = buttonIndex(game);
    // At a width of 1280 the first button gives 106.67 and Play-All, with k = 5, gives 1173.33. An
    // id without a button puts the title in the middle of the screen.
    return k < 0 ? mVisibleSize.width / 2 : mButtonSide * (k + 0.5f);
}

// --- handlers ---

void ScoreRank::chooseGame(int game)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    // The shown game goes in as the old one, and without a delay, since the buttons are already in
    // place.
    setRankScore(game, mRankGame, 0);
}

void ScoreRank::menuHomeCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    Navigation::goHome();
}

void ScoreRank::menuShareCallback(engine::RefCounted*)
{
    mShareText = LocalizedString("ScoreRankShare", "ScoreRankShare");
    Sharing::captureThenShare(mShareText, mPlaySe);
}

// This handler and the five below differ only in the game they name; addGameButtons ties each to
// its button.
void ScoreRank::menuPlayAllCallback(engine::RefCounted*)
{
    chooseGame(kGamePlayAll);
}
void ScoreRank::menuStickBridgeCallback(engine::RefCounted*)
{
    chooseGame(kGameStickBridge);
}
void ScoreRank::menuColorWheelCallback(engine::RefCounted*)
{
    chooseGame(kGameColorWheel);
}
void ScoreRank::menuMoveFloorCallback(engine::RefCounted*)
{
    chooseGame(kGameMoveFloor);
}
void ScoreRank::menuPingPongCallback(engine::RefCounted*)
{
    chooseGame(kGamePingPong);
}
void ScoreRank::menuJumpWallCallback(engine::RefCounted*)
{
    chooseGame(kGameJumpWall);
}

engine::Ptr<engine::Scene> makeScoreRankScene()
{
    return ScoreRank::createScene();
}
