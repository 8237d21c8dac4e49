/*
 * Checks that each log call yields one whole line, both on stderr and in the sink, including under
 * several threads and from inside a sink. The sink and the stderr switch are global, so each test
 * undoes what it sets.
 */
#include "PlatformTestSupport.h"

#include <thread>

using platform_test::LogCapture;

namespace {

TEST(Log, FormatsOneLinePerCallAndPrefixesTags)
{
    LogCapture capture;
    // Long enough to show that a message is not cut at a small fixed buffer size.
    const std::string longText(3000, 'x');
    testing::internal::CaptureStderr();
    engine::log("score %d of %s", 12, "bridge");
    engine::logTagged("quorvale", "level %.1f", 2.5);
    engine::log("%s", longText.c_str());
    const std::string err = testing::internal::GetCapturedStderr();

    const std::vector<std::string> expected = {"score 12 of bridge", "[quorvale] level 2.5", longText};
    EXPECT_EQ(capture.lines(), expected);
    EXPECT_EQ(err, "score 12 of bridge\n[quorvale] level 2.5\n" + longText + "\n");
}

TEST(Log, QuietModeStillFeedsTheSink)
{
    LogCapture capture;
    // Switched back on before the checks, as the setting applies to the whole process.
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
    ASSERT_EQ(lines.size(), 800u);
    // Threads may interleave freely, so only the order within each thread is checked: the entry
    // for thread t holds the number its next line must carry.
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
        // The nested line reaches stderr but not the sink again, otherwise this would recurse
        // without end. The word outer has five letters, hence sink saw 5.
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

} // namespace
