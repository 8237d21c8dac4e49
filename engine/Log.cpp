// The platform log: each call formats one line, hands it to the sink (if any) and writes it to
// stderr. One mutex keeps lines from different threads whole and in one order for both outputs.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
    bool toStderr = true;
    bool detailsToStderr = false;
};

LogState& state()
{
    static LogState s;
    return s;
}

std::string formatLine(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string line(static_cast<size_t>(length), '\0');
    std::vsnprintf(line.data(), line.size() + 1, format, args);
    return line;
}

void writeToStderr(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Set while this thread runs the sink, so that a sink which logs writes to stderr only instead of
// waiting on the lock its own thread holds.
thread_local bool tInSink = false;

void emit(const std::string& line, bool detail = false)
{
    LogState& s = state();
    if (tInSink) {
        // This thread already holds the lock, so reading the flags is safe.
        if (s.toStderr && (!detail || s.detailsToStderr)) writeToStderr(line);
        return;
    }
    std::lock_guard lock(s.mutex);
    if (s.toStderr && (!detail || s.detailsToStderr)) writeToStderr(line);
    if (s.sink) {
        tInSink = true;
        s.sink(line);
        tInSink = false;
    }
}

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    emit(line);
}

void logDetail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    emit(line, true);
}

void logTagged(const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string body = formatLine(format, args);
    va_end(args);
    // Built with append: GCC 12 at -O3 warns falsely (restrict) on a chain of string additions.
    std::string line = "[";
    line.append(tag ? tag : "").append("] ").append(body);
    emit(line);
}

std::string clipForLog(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    const auto continues = [&text](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    // A character is at most four bytes: past three continuation bytes the text is not UTF-8
    // there, and the byte limit is kept.
    size_t end = maxBytes;
    for (int back = 0; back < 3 && end > 0 && continues(end); ++back)
        --end;
    if (continues(end)) end = maxBytes;
    return text.substr(0, end);
}

void setLogSink(std::function<void(const std::string& line)> sink)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

void setLogToStderr(bool on)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void setLogDetailsToStderr(bool on)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.detailsToStderr = on;
}

} // namespace engine
