/*
 * Checks that a log call becomes one whole line, sent both to stderr and to a replaceable sink,
 * and that long text is clipped between characters. The sink and the stderr switch are settings
 * shared by all callers, so tests that change them put them back before checking results.
 * LogCapture gathers the lines for comparison, even while stderr output is off.
 */
#include "PlatformTestSupport.h"
#include "support/Utf8.h"

#include <thread>

using platform_test::LogCapture;

namespace {

TEST(Log, FormatsOneLinePerCallAndPrefixesTags)
{
    LogCapture capture;
    // Long enough to reveal a formatter that cuts its output at a modest fixed buffer size.
    const std::string longText(3000, 'x');
    testing::internal::CaptureStderr();
    engine::log("score %d of %s", 12, "bridge");
    engine::logTagged("quorvale", "level %.1f", 2.5);
    engine::log("%s", longText.c_str());
    const std::string err = testing::internal::GetCapturedStderr();

    const std::vector<std::string> expected = {"score 12 of bridge", "[quorvale] level 2.5", longText};
    EXPECT_EQ(capture.lines(), expected);
    // The newline is added for stderr only; the captured lines come without it.
    EXPECT_EQ(err, "score 12 of bridge\n[quorvale] level 2.5\n" + longText + "\n");
}

TEST(Log, QuietModeStillFeedsTheSink)
{
    LogCapture capture;
    engine::setLogToStderr(false);
    testing::internal::CaptureStderr();
    engine::log("hidden %d", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    engine::setLogToStderr(true);
    EXPECT_EQ(err, "");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"hidden 1"});
}

TEST(Log, LinesFromManyThreadsStayWhole)
{
    LogCapture capture;
    engine::setLogToStderr(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                engine::logTagged("t", "thread %d line %d end", t, i);
        });
    for (std::thread& th : threads)
        th.join();
    engine::setLogToStderr(true);

    const std::vector<std::string> lines = capture.lines();
    // Four threads with 200 lines each.
    ASSERT_EQ(lines.size(), 800u);
    // Holds the next line number expected from each thread. Threads may interleave freely, but a
    // lost, repeated or reordered line breaks that thread's count.
    std::vector<int> nextLine(4, 0);
    for (const std::string& line : lines) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "[t] thread %d line %d end", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < 4);
        EXPECT_EQ(i, nextLine[static_cast<size_t>(t)]++) << "each thread's lines arrive in order";
    }
}

TEST(Log, ASinkThatLogsDoesNotDeadlock)
{
    std::vector<std::string> seen;
    engine::setLogSink([&](const std::string& line) {
        seen.push_back(line);
        // Logging from inside the sink would block if a lock were held during the call. The inner
        // line goes to stderr but not back into the sink, so seen holds just "outer" and the
        // recursion ends.
        engine::log("sink saw %zu", line.size());
    });
    testing::internal::CaptureStderr();
    engine::log("outer");
    const std::string err = testing::internal::GetCapturedStderr();
    // The sink refers to the local vector, so it must be removed before the test returns.
    engine::setLogSink(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"outer"});
    EXPECT_EQ(err, "outer\nsink saw 5\n");
}

// A log line shows the start of a long text cut before a character of several bytes, never
// inside it: a limit that falls inside "日" (three bytes), "é" (two) or "🎉" (four) leaves the
// whole character out.
TEST(Log, ATextCutForALogLineKeepsWholeCharacters)
{
    // For "日本語" at 5 bytes, the second character would end at byte 6, so the cut falls back to
    // byte 3 and leaves "日".
    const struct {
        std::string text;
        size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"bridge", 10, "bridge"},
        {"bridge", 3, "bri"},
        {"", 4, ""},
        {"aé", 2, "a"},
        {"aé", 3, "aé"},
        {"日本語", 3, "日"},
        {"日本語", 4, "日"},
        {"日本語", 5, "日"},
        {"日本語", 6, "日本"},
        {"x🎉", 4, "x"},
        {"x🎉", 5, "x🎉"},
        {"日本", 1, ""},
        // Stray continuation bytes are not a character: the byte limit stands.
        {std::string("ab\x80\x80\x80\x80\x80"), 5, std::string("ab\x80\x80\x80")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::clipForLog(c.text, c.maxBytes), c.expected) << c.text << " at " << c.maxBytes;
        // The stray-byte case is not valid UTF-8 to begin with, so only whole inputs must give
        // whole results.
        if (testsupport::isWholeUtf8(c.text)) {
            EXPECT_TRUE(testsupport::isWholeUtf8(engine::clipForLog(c.text, c.maxBytes)));
        }
    }
}

} // namespace
