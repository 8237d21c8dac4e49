// What the result-overlay tests share: a recorded host and sounds on, the app already rated (so the
// extra button offers nothing unless a test says so), a score table, plain game scenes that carry
// only an overlay, a result played straight through the overlay's calls, taps on a button's item,
// the history rows of a game, and waiting for the Play-All run's worker.
#pragma once

#include "support/GameTestSupport.h"

#include "base/SaveData.h"
#include "results/GameLayerResult.h"

#include "engine/Menu.h"
#include "engine/Scene.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

namespace gametest {

class ResultTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SaveData::saveBool(UDKEY_PLAY_SE, true);
        // Rated already, so the extra button offers nothing unless a test says otherwise.
        SaveData::saveString(UDKEY_THIS_VERSION, "1.0.0");
        SaveData::saveString(UDKEY_RATE_VERSION, "1.0.0");
        // The video gift was given just now.
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(kNow));
        createScoreTable();
    }

    void TearDown() override
    {
        // A run's worker must not outlive the scratch directory and database it writes to.
        waitForRunStored();
        GameTest::TearDown();
    }

    // A plain game scene: one layer carrying the overlay on top, as the games do.
    GameLayerResult* startGame(GameId id = kGameStickBridge)
    {
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        engine::Ptr<engine::Layer> layer = engine::Layer::create();
        engine::Ptr<GameLayerResult> overlay = GameLayerResult::create();
        overlay->setGame(id);
        layer->addChild(overlay, 100, 0);
        scene->addChild(layer);
        runScene(scene);
        return overlay.get();
    }

    // A game played to its result: first touch, the score, then the card.
    GameLayerResult* playToResult(int score, GameId id = kGameStickBridge)
    {
        GameLayerResult* overlay = startGame(id);
        overlay->showScore(0);
        overlay->setGameStart();
        overlay->showScore(score);
        overlay->showResultView(true);
        return overlay;
    }

    // Where a finger taps the one item of a button's menu.
    static engine::Vec2 centreOf(engine::Menu* menu)
    {
        engine::Node* item = menu->children().front().get();
        const engine::Size size = item->size();
        return item->toWorld(engine::Vec2(size.width / 2, size.height / 2));
    }

    static void storeHistoryRows(GameId id, std::initializer_list<int> scores)
    {
        SqlMgr::Session session;
        int rowId = 1000;
        for (int score : scores)
            session.manager().insertData(rowId++, "", id, score, "20261201120000");
    }

    static std::vector<int> historyScores(GameId id)
    {
        SqlMgr::Session session;
        std::vector<int> scores;
        for (const SqlMgr::Score& row : session.manager().selectDataByGameId(id))
            scores.push_back(row.score);
        return scores;
    }

    // Steps frames, giving other threads a moment between them, until `done` holds; false when it
    // does not within `seconds` of real time. Captures are written by a worker, and their answer
    // comes to the main thread only once the file is complete.
    static bool stepUntil(const std::function<bool()>& done, double seconds = 20)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return true;
    }

    // Steps frames until every Play-All worker started so far has posted its end to the main
    // thread; false when one has not within `seconds` of real time (a worker is a real thread and
    // may wait for the database). Each start is logged on the main thread before the worker exists,
    // so none is missed.
    bool waitForRunStored(double seconds = 20)
    {
        return stepUntil([this] { return loggedCount("on a worker thread") == loggedCount("別スレッド終了"); },
                         seconds);
    }
};

} // namespace gametest
