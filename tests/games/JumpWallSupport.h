// Running Jump Wall in tests: what every game's runs need (GameRunTest), contacts overheard, and a scripted player that
// steers the hero through every gap.
//
// The player looks ahead. It knows how a jump moves the hero (a quick rise by the jump height, then
// a drop that takes longer from higher up) and how fast the newest pair slides, so before each frame
// it tries the taps it could make over the time the pair overlaps the hero - none, one or two - and
// taps now only when that leaves the hero farther from both walls than waiting would.
#pragma once

#include "GameRunSupport.h"

#include "base/SaveData.h"
#include "games/GameJumpWall.h"
#include "history/SqlMgr.h"

#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace gametest {

class JumpWallTest : public GameRunTest<GameJumpWall> {
protected:
    // Steps until the run is over; false when it is not within `maxFrames`.
    static bool stepUntilOver(const GameJumpWall* game, int maxFrames = 1200)
    {
        return stepUntilState(game, MiniGameLayer::kStateOver, maxFrames);
    }

    static engine::Vec2 touchPoint() { return {kWidth / 2, kHeight / 2}; }
    static void tapScreen() { tap(touchPoint()); }

    // Every contact the hero begins, with the other node's tag and the game's state at that moment.
    struct HeroContact {
        int otherTag;
        int state;
        uint64_t frame;
    };
    // Listens beside the game (it lets every contact proceed, as the game does).
    void overhearContacts(GameJumpWall* game)
    {
        auto listener = engine::ContactListener::create();
        listener->onBegin = [this, game](engine::Contact& contact) {
            engine::Node* a = contact.firstNode();
            engine::Node* b = contact.secondNode();
            if (a && b && (a->tag() == GameJumpWall::kTagHero || b->tag() == GameJumpWall::kTagHero)) {
                engine::Node* other = a->tag() == GameJumpWall::kTagHero ? b : a;
                heroContacts.push_back({other->tag(), game->gameStatus(), director()->frameCount()});
            }
            return true;
        };
        events()->addListener(listener, game);
    }
    int contactsWith(int tag) const
    {
        return static_cast<int>(std::count_if(heroContacts.begin(), heroContacts.end(),
                                              [tag](const HeroContact& c) { return c.otherTag == tag; }));
    }

    // One frame of the scripted player: a tap if it wants one, then the step.
    template <class Player> static void playFrame(Player& player, const GameJumpWall* game)
    {
        if (player.wantsTap()) {
            player.tapped(game->hero() ? game->hero()->y() : 0);
            tapScreen();
        }
        step();
    }

    std::vector<HeroContact> heroContacts;
};

// How one jump moves the hero, frame by frame, as the player expects it to.
class HeroModel {
public:
    enum class Phase { Rest, Rise, Fall };

    HeroModel(const GameJumpWall* game)
        : mJump(game->jumpHeight()), mRest(game->heroRestY()), mDropSpeed(game->heroSize() * 10)
    {
    }

    // The model of the hero the game shows now; `lastTapY` is where the latest jump began.
    void observe(const GameJumpWall* game, float lastTapY)
    {
        y = game->hero()->y();
        if (game->gameStatus() == GameJumpWall::kStateRising) {
            phase = Phase::Rise;
            anchor = lastTapY;
            const float share = std::clamp((y - anchor) / mJump, 0.0f, 1.0f);
            elapsed = kRiseTime * share * share;
        } else if (game->gameStatus() == GameJumpWall::kStateFalling && y > mRest + 1e-3f) {
            phase = Phase::Fall;
            anchor = std::max(lastTapY + mJump, y);
            const float d = anchor - mRest;
            elapsed = dropTime(d) * std::sqrt(std::clamp((anchor - y) / d, 0.0f, 1.0f));
        } else {
            phase = Phase::Rest;
        }
    }

    void tap()
    {
        phase = Phase::Rise;
        anchor = y;
        elapsed = 0;
    }

    void step(float dt)
    {
        elapsed += dt;
        if (phase == Phase::Rise) {
            if (elapsed >= kRiseTime - 1e-6f) {
                y = anchor + mJump;
                phase = Phase::Fall;
                anchor = y;
                elapsed = 0;
            } else {
                y = anchor + mJump * std::sqrt(elapsed / kRiseTime);
            }
        } else if (phase == Phase::Fall) {
            const float d = anchor - mRest;
            const float t = dropTime(d);
            if (elapsed >= t - 1e-6f) {
                y = mRest;
                phase = Phase::Rest;
            } else {
                y = anchor - d * (elapsed / t) * (elapsed / t);
            }
        }
    }

    Phase phase = Phase::Rest;
    float y = 0;

private:
    static constexpr float kRiseTime = 0.25f;
    float dropTime(float d) const { return d / mDropSpeed + 0.125f; }

    float mJump, mRest, mDropSpeed;
    float anchor = 0, elapsed = 0;
};

class JumpWallPlayer {
public:
    // One pair as the player saw it: the score when it was made and how fast it slid.
    struct Pair {
        int scoreAtCreation;
        float speed;
    };

    explicit JumpWallPlayer(const GameJumpWall* game) : mGame(game), mModel(game) {}

    // Whether to tap before the next frame; call once per frame.
    bool wantsTap()
    {
        const GameJumpWall* g = mGame;
        if (g->gameStatus() == MiniGameLayer::kStateReady) return true;
        const engine::Sprite* lower = g->lowerWall();
        const engine::Sprite* upper = g->upperWall();
        if (!lower || !upper || !g->hero()) return false;
        trackPair(lower);

        const float radius = g->heroSize() / 2;
        mLow = lower->y() + lower->size().height / 2 + radius;
        mHigh = upper->y() - upper->size().height / 2 - radius;
        const float zone = radius + g->wallWidth() / 2 + mSpeed * kFrame;
        const float x = lower->x(), heroX = g->hero()->x();
        const float perFrame = mSpeed * kFrame;
        const bool passed = x < heroX - zone;
        const int framesToZone = perFrame > 0 ? static_cast<int>((x - heroX - zone) / perFrame) : 0;

        mModel.observe(g, mLastTapY);
        if (passed || framesToZone > kLookAheadFrames || perFrame <= 0) {
            // Waiting for the pair: hover just under its gap.
            return mModel.phase != HeroModel::Phase::Rise && mModel.y < mLow - kHoverBelowGap;
        }
        const int horizon = std::min(kMaxHorizon, static_cast<int>((x - (heroX - zone)) / perFrame) + 2);
        const auto clearance = [&](std::initializer_list<int> taps) {
            return planClearance(taps, horizon, x, heroX, zone, perFrame);
        };

        float waitBest = clearance({});
        for (int k = 1; k < horizon; ++k)
            waitBest = std::max(waitBest, clearance({k}));
        if (waitBest < kEnoughClearance)
            for (int k1 = 1; k1 < horizon; ++k1)
                for (int k2 = k1 + 1; k2 < horizon; ++k2)
                    waitBest = std::max(waitBest, clearance({k1, k2}));
        float nowBest = clearance({0});
        for (int k = 1; k < horizon; ++k)
            nowBest = std::max(nowBest, clearance({0, k}));
        return nowBest > waitBest;
    }

    // The hero's height when the tap the player asked for was made.
    void tapped(float heroY)
    {
        mLastTapY = heroY;
        ++taps;
    }

    const std::vector<Pair>& pairs() const { return mPairs; }
    int taps = 0;

private:
    static constexpr float kFrame = 1.0f / 60;
    // Enough look-ahead to line a jump up before the pair arrives.
    static constexpr int kLookAheadFrames = 50;
    static constexpr int kMaxHorizon = 90;
    static constexpr float kHoverBelowGap = 10;
    // With this much room on both sides, no second tap is looked for.
    static constexpr float kEnoughClearance = 12;

    // The least room between the hero and the walls while the pair overlaps it, with taps at
    // the given frames from now; negative when the hero would touch a wall.
    float planClearance(std::initializer_list<int> taps, int horizon, float x, float heroX, float zone,
                        float perFrame) const
    {
        HeroModel model = mModel;
        float least = std::numeric_limits<float>::max();
        for (int f = 0; f < horizon; ++f) {
            if (std::find(taps.begin(), taps.end(), f) != taps.end()) model.tap();
            model.step(kFrame);
            const float wallX = x - perFrame * static_cast<float>(f + 1);
            if (std::fabs(wallX - heroX) < zone) least = std::min({least, model.y - mLow, mHigh - model.y});
        }
        return least;
    }

    void trackPair(const engine::Sprite* lower)
    {
        if (lower != mPairWall) {
            mPairWall = lower;
            mPairs.push_back({mPairs.empty() ? 0 : mGame->score() - 1, 0});
            mPreviousX = lower->x();
            // Until it has moved a frame, the pair is taken to slide as fast as the last one did.
            if (mSpeed <= 0) mSpeed = mGame->wallSpeed();
            return;
        }
        const float moved = mPreviousX - lower->x();
        mPreviousX = lower->x();
        if (moved > 0) {
            mSpeed = moved / kFrame;
            mPairs.back().speed = mSpeed;
        }
    }

    const GameJumpWall* mGame;
    HeroModel mModel;
    const engine::Sprite* mPairWall = nullptr;
    float mPreviousX = 0, mSpeed = 0;
    float mLow = 0, mHigh = 0;
    float mLastTapY = 0;
    std::vector<Pair> mPairs;
};

} // namespace gametest
