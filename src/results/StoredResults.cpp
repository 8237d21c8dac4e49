// Checks on the stored results that several screens make (the main menu's banner, the result
// overlay's interstitial and rate offers). They read the game table, so they live here with the
// stored results rather than among the toolkit's general helpers.
#include "app/Games.h"
#include "app/SaveData.h"
#include "toolkit/UtilitiesFunc.h"

bool UtilitiesFunc::isAllScoreNotZero()
{
    for (const GameInfo& game : kGames)
        if (SaveData::loadInt(game.bestKey) == 0) return false;
    return true;
}

bool UtilitiesFunc::checkSaveRate()
{
    return SaveData::loadString(UDKEY_RATE_VERSION) == SaveData::loadString(UDKEY_THIS_VERSION);
}
