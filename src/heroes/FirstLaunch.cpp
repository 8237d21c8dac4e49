// The values a fresh install starts with. They name heroes of the catalogue, so they are written
// here, beside the catalogue, which declares SaveData::writeFirstLaunchValues.
#include "heroes/HeroCatalogue.h"

#include "base/SaveData.h"

void SaveData::writeFirstLaunchValues()
{
    if (loadBool(UDKEY_APP_LAUNCHED)) return;

    // The launched flag goes first, as it always has: a run killed half-way through keeps the
    // flag and the values written so far, and later reads of a missing key give its zero value.
    saveBool(UDKEY_APP_LAUNCHED, true);
    saveBool(UDKEY_PLAY_BGM, true);
    saveBool(UDKEY_PLAY_SE, true);
    saveString(UDKEY_RATE_VERSION, "0");
    saveString(UDKEY_NOTIFICATION_WEEK, "0111110");
    saveInt(UDKEY_NOTIFICATION_HOUR, 21);
    saveInt(UDKEY_NOTIFICATION_MINUTE, 30);
    saveString(UDKEY_UNLOCK_HERO, UtilitiesObject::getHeroBmpByIndex(0) + UtilitiesObject::getHeroBmpByIndex(1) +
                                      UtilitiesObject::getHeroBmpByIndex(2));
    saveString(UDKEY_CURRENT_HERO, UtilitiesObject::getHeroBmpByIndex(0));
}
