// The engine's log lines while the object lives (from any thread), to assert on what was logged.
#pragma once

#include "engine/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture()
    {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mMutex);
            mLines.push_back(line);
        });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines that contain `text`.
    int count(const std::string& text) const
    {
        std::lock_guard lock(mMutex);
        return static_cast<int>(std::count_if(mLines.begin(), mLines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mMutex);
        return mLines;
    }
    // Walking the lines directly: only while no other thread logs.
    std::vector<std::string>::const_iterator begin() const { return mLines.begin(); }
    std::vector<std::string>::const_iterator end() const { return mLines.end(); }
    size_t size() const
    {
        std::lock_guard lock(mMutex);
        return mLines.size();
    }
    void clear()
    {
        std::lock_guard lock(mMutex);
        mLines.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace testsupport
