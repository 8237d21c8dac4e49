/*
 * Passes typed reads and writes to the engine's settings store. A save sets its value and then
 * calls wrote, which flushes the store and tells the listener the key; a load goes straight to the
 * store and the listener hears nothing.
 */
#include "app/SaveData.h"

#include "engine/SettingsStore.h"

#include <utility>

namespace {

std::function<void(const char*)>& writeListener()
{
    // Built on first use, so a save made during static initialisation still finds a constructed,
    // empty listener.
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
    // The flush comes first, so the listener runs after the write was pushed out. Calling an empty
    // std::function would throw, hence the test.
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

void SaveData::setWriteListener(std::function<void(const char* key)> listener)
{
    writeListener() = std::move(listener);
}
