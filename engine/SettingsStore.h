// The settings store: typed key-value pairs that survive the process.
//
// Every write is durable when the call returns, also if the process is killed right after it:
// the whole store is written to a temporary file beside the store, synced, and renamed over the
// old one, so a reader sees either the old or the new file, never half of one. Within a batch (the
// director runs each frame as one) the writes of that thread are kept and reach the disk together
// when the batch ends, so a frame that saves several values pays for one write. Absent keys read as
// the type's zero value. All calls are thread-safe (worker threads write too).
#pragma once

#include <string>

namespace engine {

class SettingsStore {
public:
    static SettingsStore* instance();

    // Points the store at a file (the director's writable directory chooses the default) and loads
    // it. A file that cannot be parsed is logged, kept aside as "<file>.corrupt", and the store
    // starts empty.
    void useFile(const std::string& path);
    const std::string& filePath() const;

    bool getBool(const char* key);
    int getInt(const char* key);
    float getFloat(const char* key);
    double getDouble(const char* key);
    std::string getString(const char* key);

    void setBool(const char* key, bool value);
    void setInt(const char* key, int value);
    void setFloat(const char* key, float value);
    void setDouble(const char* key, double value);
    void setString(const char* key, const std::string& value);

    // Writes what has changed now, unless this thread is inside a batch (its end writes).
    void flush();
    // A batch of writes on this thread: they are written together when the outermost batch ends.
    void beginBatch();
    void endBatch();
};

} // namespace engine
