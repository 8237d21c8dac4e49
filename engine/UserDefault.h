// The settings store: typed key-value pairs that survive the process.
//
// Every write is durable when the call returns, also if the process is killed right after it:
// the whole store is written to a temporary file beside the store, synced, and renamed over the
// old one, so a reader sees either the old or the new file, never half of one. Absent keys read as
// the type's zero value. All calls are thread-safe (worker threads write too).
#pragma once

#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();

    // Points the store at a file (the director's writable directory chooses the default) and loads
    // it. A file that cannot be parsed is logged, kept aside as "<file>.corrupt", and the store
    // starts empty.
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const;

    bool getBoolForKey(const char* key);
    int getIntegerForKey(const char* key);
    float getFloatForKey(const char* key);
    double getDoubleForKey(const char* key);
    std::string getStringForKey(const char* key);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes are already durable; kept so that callers can say what they mean.
    void flush();
};

} // namespace engine
