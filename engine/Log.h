// The platform log. printf-style; one line per call. Tests can capture lines with a sink.
#pragma once

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes under a tag (the Android host's log tag; on desktop a prefix).
void logTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A line a player does not need (an expected fallback, say): the sink always gets it, stderr only
// when details are switched on (the desktop program's --verbose).
void logDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setLogDetailsToStderr(bool on);

// At most the first `maxBytes` bytes of `text`, cut before the first byte of a character of
// several bytes rather than inside it, so that a cut UTF-8 text stays whole characters. For the
// texts from outside (share texts, addresses, names) that a log line shows only the start of.
std::string clipForLog(const std::string& text, size_t maxBytes);

// Receives every line as well as stderr; pass nullptr to remove. For tests and the driver.
void setLogSink(std::function<void(const std::string& line)> sink);
// Stops lines from reaching stderr (the driver's quiet mode); the sink still gets them.
void setLogToStderr(bool on);

} // namespace engine
