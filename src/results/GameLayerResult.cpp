#include "results/GameLayerResult.h"

namespace {
int gCurrentGameId = 0;
}

bool GameLayerResult::init()
{
    return Screen::init();
}

int GameLayerResult::currentGameId()
{
    return gCurrentGameId;
}
void GameLayerResult::setGame(int gameId)
{
    gCurrentGameId = gameId;
}
void GameLayerResult::setGameStart() {}
void GameLayerResult::showScore(int score)
{
    mScore = score;
}
void GameLayerResult::addStar(int count)
{
    mGameStars += count;
}
void GameLayerResult::setGameOver() {}
void GameLayerResult::showResultView(bool) {}
int GameLayerResult::getGameBest() const
{
    return 0;
}
void GameLayerResult::saveGameBest() {}
void GameLayerResult::saveGameLast() {}
void GameLayerResult::saveGameScoreDB(int) {}
void GameLayerResult::setResultStatusDone()
{
    mResultStatus = kStatusDone;
}
std::string GameLayerResult::getPlayGameIcon(int)
{
    return "game_playall_red.png";
}
void GameLayerResult::setTutorialView() {}
void GameLayerResult::showTutorialView() {}
void GameLayerResult::hideTutorialView() {}
void GameLayerResult::showBestFires() {}
void GameLayerResult::playBestFire() {}
void GameLayerResult::showView(engine::Node*, int, float, float, float, float) {}
void GameLayerResult::pushMenuCloseCallback(engine::Ref*) {}
void GameLayerResult::pushMenuShareCallback(engine::Ref*) {}
void GameLayerResult::pushMenuRetryCallback(engine::Ref*) {}
void GameLayerResult::pushMenuRankCallback(engine::Ref*) {}
void GameLayerResult::pushMenuActionCallback(engine::Ref*) {}
