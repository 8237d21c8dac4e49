// Typed access to the settings store (the key names are in StoredKeys.h).
//
// SaveData is the only door to the engine's key-value store: each save writes one value and makes
// it durable before returning, each load returns the type's zero value for a key never written.
// The stored key text equals the key constant's name. The values a fresh install starts with are
// written by SaveData::writeFirstLaunchValues, declared beside the hero catalogue they name
// (heroes/HeroCatalogue.h).
#pragma once

#include "base/Constants.h"
#include "base/StoredKeys.h"

#include <functional>
#include <string>

namespace SaveData {

void saveInt(const char* key, int value);
void saveFloat(const char* key, float value);
void saveDouble(const char* key, double value);
void saveString(const char* key, const std::string& value);
void saveBool(const char* key, bool value);

int loadInt(const char* key);
float loadFloat(const char* key);
double loadDouble(const char* key);
std::string loadString(const char* key);
bool loadBool(const char* key);

// Adds `delta` to the stored int `key` and returns the value now stored. The sum never leaves
// the int range: it stops at INT_MAX or INT_MIN, or, with a `period` above 0, a sum past
// INT_MAX becomes its remainder by `period`, so a counter read for "every n-th" keeps its
// rhythm for ever.
int addInt(const char* key, int delta, int period = 0);
// a + b stopped at the ends of the int range.
int saturatingAdd(int a, int b);

// Hears the key of every save after it has been written, on the thread that wrote it. For
// tests and the driver; set it while no other thread saves. nullptr removes it.
void setWriteListener(std::function<void(const char* key)> listener);

} // namespace SaveData
