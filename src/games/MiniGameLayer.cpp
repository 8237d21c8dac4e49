#include "games/MiniGameLayer.h"

#include "app/SaveData.h"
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
    engine::Ptr<engine::Scene> scene = engine::Scene::createWithPhysics();
    if (layer) scene->addChild(layer);
    scene->getPhysicsWorld()->setGravity(gravity);
    scene->getPhysicsWorld()->setSpeed(speed);
    return scene;
}

bool MiniGameLayer::init()
{
    if (!engine::Layer::init()) return false;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();

    auto touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        if (acceptsTouches()) touchBegan(touch);
        return true;
    };
    touches->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        if (acceptsTouches()) touchMoved(touch);
    };
    touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        if (acceptsTouches()) touchEnded(touch);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

    if (listensForContacts()) {
        auto contacts = engine::EventListenerPhysicsContact::create();
        contacts->onContactBegin = [this](engine::PhysicsContact& contact) {
            contactBegan(contact);
            return true;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(contacts, this);
    }

    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);

    engine::Ptr<GameLayerResult> result = GameLayerResult::create();
    if (result) {
        result->setGame(gameId());
        addChild(result, kZResult, kTagResult);
    }

    mVisibleSize = engine::Director::getInstance()->getVisibleSize();
    mVisibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    addChild(UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height), kZBackground);

    buildGame();
    return true;
}

void MiniGameLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    NativeController::hideAdmobBanner();
    showScore();
    entered();
}

GameLayerResult* MiniGameLayer::resultLayer() const
{
    return dynamic_cast<GameLayerResult*>(getChildByTag(kTagResult));
}

std::vector<engine::Node*> MiniGameLayer::heroes() const
{
    if (!mHero) return {};
    return {mHero.get()};
}

void MiniGameLayer::startRun()
{
    ++mOverlayCalls.setGameStart;
    if (GameLayerResult* result = resultLayer()) result->setGameStart();
}

void MiniGameLayer::showScore()
{
    ++mOverlayCalls.showScore;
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
    ++mOverlayCalls.addStar;
    if (GameLayerResult* result = resultLayer()) result->addStar(1);
}

void MiniGameLayer::loseRun()
{
    mGameStatus = kStateLost;
    ++mOverlayCalls.setGameOver;
    if (GameLayerResult* result = resultLayer()) result->setGameOver();
}

void MiniGameLayer::finishRun(bool removeHeroes)
{
    // Two endings can race (a fall and a timer); the first one ends the run.
    if (mGameStatus == kStateOver) return;
    const std::vector<engine::Node*> gone = heroes();
    for (engine::Node* hero : gone)
        addChild(UtilitiesView::particleHeroOver(hero->getPosition()), kZParticle);
    UtilitiesFunc::playSe(SOUND_SE_OVER, mPlaySe);
    if (removeHeroes)
        for (engine::Node* hero : gone)
            UtilitiesObject::removeSelf(hero);
    mGameStatus = kStateOver;
    ++mOverlayCalls.showResultView;
    if (GameLayerResult* result = resultLayer()) result->showResultView(true);
}
