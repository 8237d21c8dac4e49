#include "app/SaveData.h"

#include "characters/HeroCatalogue.h"

#include "engine/SettingsStore.h"

#include <utility>

namespace {

std::function<void(const char*)>& writeListener()
{
    static std::function<void(const char*)> listener;
    return listener;
}

engine::SettingsStore& store()
{
    return *engine::SettingsStore::instance();
}

void wrote(const char* key)
{
    store().flush();
    if (writeListener()) writeListener()(key);
}

} // namespace

const char* lastScoreKey(GameId id)
{
    switch (id) {
    case kGameStickBridge:
        return UDKEY_LAST_STICKBRIDGE;
    case kGameColorWheel:
        return UDKEY_LAST_COLORWHEEL;
    case kGameMoveFloor:
        return UDKEY_LAST_MOVEFLOOR;
    case kGamePingPong:
        return UDKEY_LAST_PINGPONG;
    case kGameJumpWall:
        return UDKEY_LAST_JUMPWALL;
    default:
        return UDKEY_LAST_PLAYALL;
    }
}

const char* bestScoreKey(GameId id)
{
    switch (id) {
    case kGameStickBridge:
        return UDKEY_BEST_STICKBRIDGE;
    case kGameColorWheel:
        return UDKEY_BEST_COLORWHEEL;
    case kGameMoveFloor:
        return UDKEY_BEST_MOVEFLOOR;
    case kGamePingPong:
        return UDKEY_BEST_PINGPONG;
    case kGameJumpWall:
        return UDKEY_BEST_JUMPWALL;
    default:
        return UDKEY_BEST_PLAYALL;
    }
}

void SaveData::saveInt(const char* key, int value)
{
    store().setInt(key, value);
    wrote(key);
}

void SaveData::saveFloat(const char* key, float value)
{
    store().setFloat(key, value);
    wrote(key);
}

void SaveData::saveDouble(const char* key, double value)
{
    store().setDouble(key, value);
    wrote(key);
}

void SaveData::saveString(const char* key, const std::string& value)
{
    store().setString(key, value);
    wrote(key);
}

void SaveData::saveBool(const char* key, bool value)
{
    store().setBool(key, value);
    wrote(key);
}

int SaveData::loadInt(const char* key)
{
    return store().getInt(key);
}
float SaveData::loadFloat(const char* key)
{
    return store().getFloat(key);
}
double SaveData::loadDouble(const char* key)
{
    return store().getDouble(key);
}
std::string SaveData::loadString(const char* key)
{
    return store().getString(key);
}
bool SaveData::loadBool(const char* key)
{
    return store().getBool(key);
}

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
    saveString(UDKEY_UNLOCK_HERO, HeroCatalogue::getHeroBmpByIndex(0) + HeroCatalogue::getHeroBmpByIndex(1) +
                                      HeroCatalogue::getHeroBmpByIndex(2));
    saveString(UDKEY_CURRENT_HERO, HeroCatalogue::getHeroBmpByIndex(0));
}

void SaveData::setWriteListener(std::function<void(const char* key)> listener)
{
    writeListener() = std::move(listener);
}
