// The settings store: typed key-value pairs that survive the process.
//
// A write changes the value in memory at once and is then written to disk on the work queue's
// settings lane, in the order of the writes: the whole store goes to a temporary file beside the
// store, is synced, and is renamed over the old one, so a reader sees either the old or the new
// file, never half of one, also if the process is killed midway. The disk's wait (milliseconds on
// a phone) never falls on the thread that writes. `waitUntilWritten` returns once everything
// written before it is on disk; going to the background (where the system may end the app unasked)
// and leaving drain the lane through the work queue. Within a batch (the director runs each frame
// as one) the writes of that thread are kept and handed to the lane together when the batch ends,
// so a frame that saves several values writes the file once. A write the disk refuses (a full
// disk) leaves the change in memory: the next write carries it (each is the whole store), and so
// does `waitUntilWritten`, which tries again by itself. Absent keys read as the type's zero
// value. All calls are thread-safe (the queue's tasks write too).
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
    // Whether `key` holds a value, and taking it out of the store (written as any other change).
    bool has(const char* key);
    void remove(const char* key);

    // Hands what has changed to the writer now, unless this thread is inside a batch (its end does).
    void flush();
    // A batch of writes on this thread: they are written together when the outermost batch ends.
    void beginBatch();
    void endBatch();
    // Returns once every write made before the call is on disk (or has failed, with a log line).
    // When the disk refused the last write, the whole store is tried once more first; whether it
    // is still refused is reported to UnsavedWork.
    void waitUntilWritten();
};

// A batch of the settings store that lasts as long as this object: a frame's input, steps and
// drawing share one.
class SettingsBatch {
public:
    SettingsBatch() { SettingsStore::instance()->beginBatch(); }
    ~SettingsBatch() { SettingsStore::instance()->endBatch(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
};

} // namespace engine
