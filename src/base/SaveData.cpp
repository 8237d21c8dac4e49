/*
 * Each save passes through one helper, which flushes the store and then gives the key to the
 * listener, if one is set, so a listener that loads the key finds the new value. Loads read the
 * store directly. Counters are summed in 64 bits, brought back into int range and stored through
 * the ordinary int save, so they flush and notify like any other value.
 */
#include "base/SaveData.h"

#include "engine/SettingsStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

// A function-local static is built on first use, so a listener can be set or tested whatever the
// order in which the program's other statics are built.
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

int SaveData::saturatingAdd(int a, int b)
{
    const int64_t sum = int64_t(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

int SaveData::addInt(const char* key, int delta, int period)
{
    // With INT_MAX stored, a delta of 1 and a period of 10, the sum 2147483648 is stored as 8;
    // without a period it stays at 2147483647. A sum below INT_MIN is clamped with or without a
    // period.
    const int64_t sum = int64_t(loadInt(key)) + delta;
    const int value = period > 0 && sum > INT_MAX ? static_cast<int>(sum % period)
                                                  : static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
    saveInt(key, value);
    return value;
}

void SaveData::setWriteListener(std::function<void(const char* key)> listener)
{
    writeListener() = std::move(listener);
}
