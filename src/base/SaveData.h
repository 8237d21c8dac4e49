// Typed access to the settings store (the key names are in StoredKeys.h).
//
// SaveData is the only door to the engine's key-value store: each save writes one value and makes
// it durable before returning, each load returns the type's zero value for a key never written.
// The key constants are declared in the order the game has always declared them; the stored key
// text equals the constant's name.
#pragma once

#include "base/Constants.h"
#include "base/StoredKeys.h"

#include <functional>
#include <string>

class SaveData {
public:
    SaveData() = delete;

    static void saveInt(const char* key, int value);
    static void saveFloat(const char* key, float value);
    static void saveDouble(const char* key, double value);
    static void saveString(const char* key, const std::string& value);
    static void saveBool(const char* key, bool value);

    static int loadInt(const char* key);
    static float loadFloat(const char* key);
    static double loadDouble(const char* key);
    static std::string loadString(const char* key);
    static bool loadBool(const char* key);

    // Adds `delta` to the stored int `key` and returns the value now stored. The sum never leaves
    // the int range: it stops at INT_MAX or INT_MIN, or, with a `period` above 0, a sum past
    // INT_MAX becomes its remainder by `period`, so a counter read for "every n-th" keeps its
    // rhythm for ever.
    static int addInt(const char* key, int delta, int period = 0);
    // a + b stopped at the ends of the int range.
    static int saturatingAdd(int a, int b);

    // Writes the values a fresh install starts with: both sound switches on, weekday reminders at
    // 21:30, the first three heroes unlocked and the first one chosen. Does nothing once
    // UDKEY_APP_LAUNCHED reads true, even if some of those keys are missing.
    static void writeFirstLaunchValues();

    // Hears the key of every save after it has been written, on the thread that wrote it. For
    // tests and the driver; set it while no other thread saves. nullptr removes it.
    static void setWriteListener(std::function<void(const char* key)> listener);
};
