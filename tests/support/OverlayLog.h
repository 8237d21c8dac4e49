// What each game told its overlay, heard through the games' overlay listener. One log for the test
// program, listening from its first use; the game fixtures clear it in their set-up. A game is
// known by its layer and the layer's arrival in its scene, so a layer made later at the address of
// one that is gone starts from nothing.
#pragma once

#include "games/MiniGameLayer.h"

#include <cstdint>
#include <map>
#include <utility>

namespace testsupport {

struct OverlayCalls {
    int setGameStart = 0;
    int showScore = 0;
    int addStar = 0;
    int setGameOver = 0;
    int showResultView = 0;
};

class OverlayLog {
public:
    OverlayLog()
    {
        MiniGameLayer::setOverlayListener([this](const MiniGameLayer& game, MiniGameLayer::OverlayCall call) {
            OverlayCalls& calls = mCalls[keyOf(&game)];
            switch (call) {
            case MiniGameLayer::OverlayCall::SetGameStart:
                ++calls.setGameStart;
                break;
            case MiniGameLayer::OverlayCall::ShowScore:
                ++calls.showScore;
                break;
            case MiniGameLayer::OverlayCall::AddStar:
                ++calls.addStar;
                break;
            case MiniGameLayer::OverlayCall::SetGameOver:
                ++calls.setGameOver;
                break;
            case MiniGameLayer::OverlayCall::ShowResultView:
                ++calls.showResultView;
                break;
            }
        });
    }
    ~OverlayLog() { MiniGameLayer::setOverlayListener(nullptr); }
    OverlayLog(const OverlayLog&) = delete;
    OverlayLog& operator=(const OverlayLog&) = delete;

    void clear() { mCalls.clear(); }
    // What `game` told its overlay so far.
    OverlayCalls of(const MiniGameLayer* game) const
    {
        const auto it = mCalls.find(keyOf(game));
        return it == mCalls.end() ? OverlayCalls() : it->second;
    }

private:
    using Key = std::pair<const MiniGameLayer*, uint64_t>;
    static Key keyOf(const MiniGameLayer* game) { return {game, game->arrival()}; }

    std::map<Key, OverlayCalls> mCalls;
};

// The test program's one overlay log.
inline OverlayLog& overlayLog()
{
    static OverlayLog log;
    return log;
}

// What `game` told its overlay so far.
inline OverlayCalls overlayCallsOf(const MiniGameLayer* game)
{
    return overlayLog().of(game);
}

} // namespace testsupport
