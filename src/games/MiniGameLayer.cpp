#include "games/MiniGameLayer.h"

#include "base/SaveData.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Director.h"

#include <algorithm>

float MiniGameLayer::speedUp(float start, float cap, int score)
{
    const float step = (cap - start) / kSpeedCapScore;
    const float value = start + step * static_cast<float>(score);
    return start <= cap ? std::min(value, cap) : std::max(value, cap);
}

engine::Ptr<engine::Scene> MiniGameLayer::physicsSceneWith(engine::Ptr<engine::Node> layer, engine::Vec2 gravity,
                                                           float speed)
{
    engine::Ptr<engine::Scene> scene = engine::Scene::createWithWorld();
    if (layer) scene->addChild(layer);
    scene->world()->setGravity(gravity);
    scene->world()->setSpeed(speed);
    return scene;
}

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

    auto touches = engine::TouchListener::create();
    touches->onBegan = [this](engine::Touch* touch, engine::Event*) {
        if (acceptsTouches()) touchBegan(touch);
        return true;
    };
    touches->onMoved = [this](engine::Touch* touch, engine::Event*) {
        if (acceptsTouches()) touchMoved(touch);
    };
    touches->onEnded = [this](engine::Touch* touch, engine::Event*) {
        if (acceptsTouches()) touchEnded(touch);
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

    engine::Ptr<GameLayerResult> result = GameLayerResult::create();
    if (result) {
        result->setGame(gameId());
        addChild(result, kZResult, kTagResult);
    }

    mVisibleSize = engine::Director::instance()->visibleSize();
    mVisibleOrigin = engine::Director::instance()->visibleOrigin();
    addChild(UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height), kZBackground);

    buildGame();
    return true;
}

void MiniGameLayer::onShown()
{
    engine::Layer::onShown();
    NativeController::hideAdmobBanner();
    showScore();
    entered();
}

GameLayerResult* MiniGameLayer::resultLayer() const
{
    return dynamic_cast<GameLayerResult*>(child(kTagResult));
}

std::vector<engine::Node*> MiniGameLayer::heroes() const
{
    if (!mHero) return {};
    return {mHero.get()};
}

namespace {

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

void MiniGameLayer::earnStar(engine::Vec2 at)
{
    UtilitiesFunc::playSe(SOUND_SE_STAR, mPlaySe);
    addChild(UtilitiesView::particleGetCoin(at), kZParticle);
    tellOverlayListener(OverlayCall::AddStar);
    if (GameLayerResult* result = resultLayer()) result->addStar(1);
}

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
    const std::vector<engine::Node*> gone = heroes();
    for (engine::Node* hero : gone)
        addChild(UtilitiesView::particleHeroOver(hero->position()), kZParticle);
    UtilitiesFunc::playSe(SOUND_SE_OVER, mPlaySe);
    if (removeHeroes)
        for (engine::Node* hero : gone)
            UtilitiesObject::removeSelf(hero);
    mGameStatus = kStateOver;
    tellOverlayListener(OverlayCall::ShowResultView);
    if (GameLayerResult* result = resultLayer()) result->showResultView(true);
}
