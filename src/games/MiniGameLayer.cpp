/*
 * Carries what the mini games share: touch input, recording and playback, the result overlay and
 * the stages of a run. init() first starts the recorder, then attaches listeners, overlay and
 * background, and only then lets the game build its own objects through buildGame(). Touches reach
 * the game's handlers only through takesTouch(). During play a game calls startRun(), showScore(),
 * earnStar(), loseRun() and finishRun(), which change mScore or mGameStatus where needed and tell
 * both the overlay and an optional listener.
 */
#include "games/MiniGameLayer.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/SaveData.h"
#include "history/RunRecorder.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

namespace {

// While a recorded run plays back: the "Replay" tag at the top, and a ring where each touch
// lands that grows a little and fades out, both in the game's colour.
constexpr int kZReplayMarks = MiniGameLayer::kZResult + 1;
constexpr float kReplayTagFont = 56;
constexpr float kReplayTagTop = 150;
constexpr float kRingRadius = 48;
constexpr float kRingWidth = 14;
constexpr float kRingSeconds = 0.5f;
constexpr float kRingGrowth = 1.5f;
constexpr int kRingCorners = 32;
constexpr float kRingAlpha = 0.9f;

} // namespace

// Moves in a straight line from start at score 0 to cap at kSpeedCapScore, then stays there. The
// cap may lie above or below start: halfway there, GameStickBridge's growth from 2560 to 5120
// gives 3840, and its fall time from 0.618 to 0.382 gives 0.5.
float MiniGameLayer::speedUp(float start, float cap, int score)
{
    const float step = (cap - start) / kSpeedCapScore;
    const float value = start + step * static_cast<float>(score);
    return start <= cap ? std::min(value, cap) : std::max(value, cap);
}

// A null layer still yields a scene with its world set up, so a non-null result doesn't prove that
// the layer was made.
engine::Ptr<engine::Scene> MiniGameLayer::physicsSceneWith(engine::Ptr<engine::Node> layer, engine::Vec2 gravity,
                                                           float speed)
{
    engine::Ptr<engine::Scene> scene = engine::Scene::createWithWorld();
    if (layer) scene->addChild(layer);
    scene->world()->setGravity(gravity);
    scene->world()->setSpeed(speed);
    return scene;
}

// Puts the tagged node first whichever side of the contact it was on. If both carry the tag, the
// contact's first node wins; if neither does, both results are null. The other node can be null
// even when the tagged one is found.
std::pair<engine::Node*, engine::Node*> MiniGameLayer::taggedAndOther(const engine::Contact& contact, int tag)
{
    engine::Node* a = contact.firstNode();
    engine::Node* b = contact.secondNode();
    if (a && a->tag() == tag) return {a, b};
    if (b && b->tag() == tag) return {b, a};
    return {nullptr, nullptr};
}

bool MiniGameLayer::init()
{
    if (!engine::Layer::init()) return false;
    engine::InputDispatcher* dispatcher = engine::Director::instance()->events();
    // First of all: the seed every later draw of the scene follows.
    RunRecorder::startGame(gameId(), engine::Director::instance()->visibleSize());
    mReplay = RunRecorder::isPlayingBack();

    auto touches = engine::TouchListener::create();
    touches->onBegan = [this](engine::Touch* touch, engine::Event*) {
        if (takesTouch()) {
            RunRecorder::touch(Recording::Phase::Began, touch->location());
            if (mReplay) showTouchRing(touch->location());
            touchBegan(touch);
        }
        // True is returned even for a refused touch, and the later phases ask takesTouch() again.
        // A game should therefore bear a touchEnded() without a touchBegan(), as GameStickBridge
        // does by checking for kStateGrowing.
        return true;
    };
    touches->onMoved = [this](engine::Touch* touch, engine::Event*) {
        if (!takesTouch()) return;
        RunRecorder::touch(Recording::Phase::Moved, touch->location());
        touchMoved(touch);
    };
    touches->onEnded = [this](engine::Touch* touch, engine::Event*) {
        if (!takesTouch()) return;
        RunRecorder::touch(Recording::Phase::Ended, touch->location());
        touchEnded(touch);
    };
    dispatcher->addListener(touches, this);

    if (listensForContacts()) {
        auto contacts = engine::ContactListener::create();
        contacts->onBegin = [this](engine::Contact& contact) {
            contactBegan(contact);
            return true;
        };
        dispatcher->addListener(contacts, this);
    }

    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);

    // If the overlay can't be created the game still runs, which is why resultLayer() is tested at
    // each use.
    engine::Ptr<GameLayerResult> result = GameLayerResult::create();
    if (result) {
        result->setGame(gameId());
        addChild(result, kZResult, kTagResult);
    }

    // Must be set before buildGame(), where a game derives its sizes from them.
    mVisibleSize = engine::Director::instance()->visibleSize();
    mVisibleOrigin = engine::Director::instance()->visibleOrigin();
    addChild(UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height), kZBackground);

    buildGame();
    if (mReplay) {
        engine::Ptr<engine::Node> marks = engine::Node::create();
        // A plain pointer, with the node kept alive by being this layer's child. It must be set
        // before addReplayTag(), which adds to it.
        mReplayMarks = marks.get();
        addChild(marks, kZReplayMarks);
        addReplayTag();
    }
    return true;
}

bool MiniGameLayer::takesTouch() const
{
    // A played-back run takes only its recorded touches, never the player's.
    return acceptsTouches() && (!mReplay || RunRecorder::isFeeding());
}

void MiniGameLayer::addReplayTag()
{
    engine::Ptr<engine::Label> tag = engine::Label::create(LocalizedString("ReplayTag", "Replay"),
                                                           UtilitiesView::getCustomFont(), fit(kReplayTagFont));
    tag->setColor(gameOrPlayAll(gameId()).color());
    tag->setPosition(mVisibleOrigin.x + mVisibleSize.width / 2,
                     mVisibleOrigin.y + mVisibleSize.height - fit(kReplayTagTop));
    mReplayMarks->addChild(tag);
}

// Draws the circle as a polygon of 32 corners, 11.25 degrees apart. Scaling by 1.5 takes its
// design radius from 48 to 72 while it fades.
void MiniGameLayer::showTouchRing(engine::Vec2 at)
{
    std::vector<engine::Vec2> corners;
    const float radius = fit(kRingRadius);
    for (int i = 0; i < kRingCorners; ++i) {
        const float angle = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / kRingCorners;
        corners.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    engine::Ptr<engine::DrawNode> ring = engine::DrawNode::create();
    const engine::Rgb colour = gameOrPlayAll(gameId()).color();
    // The fill has zero alpha, so only the border shows.
    ring->addPolygon(corners, engine::RgbaF(1, 1, 1, 0), fit(kRingWidth),
                     engine::RgbaF(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, kRingAlpha));
    ring->setPosition(at);
    engine::DrawNode* shown = ring.get();
    mReplayMarks->addChild(ring);
    shown->run(engine::Together::create(engine::Fade::out(kRingSeconds), engine::Scale::to(kRingSeconds, kRingGrowth)));
    // Runs beside the fade and lasts as long, so the ring leaves the tree once invisible;
    // otherwise one node per touch would pile up.
    shown->run(engine::Sequence::create(engine::Delay::create(kRingSeconds), engine::Remove::create()));
}

void MiniGameLayer::onShown()
{
    engine::Layer::onShown();
    NativeController::hideAdmobBanner();
    showScore();
    entered();
}

// Null when no overlay was added in init().
GameLayerResult* MiniGameLayer::resultLayer() const
{
    return dynamic_cast<GameLayerResult*>(child(kTagResult));
}

// The nodes finishRun() bursts and may remove; without a hero the list is empty and the run still
// ends.
std::vector<engine::Node*> MiniGameLayer::heroes() const
{
    if (!mHero) return {};
    return {mHero.get()};
}

namespace {

// One listener serves all layers. Setting another replaces it, and setting an empty one turns the
// calls off.
MiniGameLayer::OverlayListener& overlayListener()
{
    static MiniGameLayer::OverlayListener listener;
    return listener;
}

} // namespace

void MiniGameLayer::setOverlayListener(OverlayListener listener)
{
    overlayListener() = std::move(listener);
}

void MiniGameLayer::tellOverlayListener(OverlayCall call) const
{
    if (const OverlayListener& listener = overlayListener()) listener(*this, call);
}

// Can come several times in one run: GameStickBridge calls it for each new stick.
void MiniGameLayer::startRun()
{
    tellOverlayListener(OverlayCall::SetGameStart);
    if (GameLayerResult* result = resultLayer()) result->setGameStart();
}

void MiniGameLayer::showScore()
{
    tellOverlayListener(OverlayCall::ShowScore);
    if (GameLayerResult* result = resultLayer()) result->showScore(mScore);
}

void MiniGameLayer::scorePoint()
{
    ++mScore;
    showScore();
}

// Leaves mScore alone; the star is counted by the overlay.
void MiniGameLayer::earnStar(engine::Vec2 at)
{
    UtilitiesFunc::playSe(SOUND_SE_STAR, mPlaySe);
    addChild(UtilitiesView::particleGetCoin(at), kZParticle);
    tellOverlayListener(OverlayCall::AddStar);
    if (GameLayerResult* result = resultLayer()) result->addStar(1);
}

// Only marks the run as lost and leaves the heroes in place, so a game can still play out a fall
// or struggle before it calls finishRun().
void MiniGameLayer::loseRun()
{
    mGameStatus = kStateLost;
    tellOverlayListener(OverlayCall::SetGameOver);
    if (GameLayerResult* result = resultLayer()) result->setGameOver();
}

void MiniGameLayer::finishRun(bool removeHeroes)
{
    // Two endings can race (a fall and a timer); the first one ends the run.
    if (mGameStatus == kStateOver) return;
    // Taken before anything is removed, because the bursts need the heroes' positions.
    const std::vector<engine::Node*> gone = heroes();
    for (engine::Node* hero : gone)
        addChild(UtilitiesView::particleHeroOver(hero->position()), kZParticle);
    UtilitiesFunc::playSe(SOUND_SE_OVER, mPlaySe);
    if (removeHeroes)
        for (engine::Node* hero : gone)
            UtilitiesObject::removeSelf(hero);
    // Set before the listener and overlay are told, so a call back into finishRun() from there
    // returns at once.
    mGameStatus = kStateOver;
    tellOverlayListener(OverlayCall::ShowResultView);
    if (GameLayerResult* result = resultLayer()) result->showResultView(true);
}
