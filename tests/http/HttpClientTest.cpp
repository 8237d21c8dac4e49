// The HTTP client against a loopback server that the test runs itself: answers, a 404, a server
// that never answers, bodies over the limit (with and without a Content-Length), refused schemes
// and redirects to them. Every callback must run exactly once, on the main thread, while the test
// pumps the director's frames.
#include "engine/HttpClient.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include "support/LoopbackServer.h"
#include "support/QueueShutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// The server's answers, by path.
void giveAnswers(testsupport::LoopbackServer& server)
{
    using Answer = testsupport::LoopbackServer::Answer;
    server.answer("/hello", {200, "hello, world"});
    server.answer("/missing", {404, "no such page"});
    server.answer("/slow", {0, "", true}); // never answers; waits until the client gives up
    server.answer("/big", {200, std::string(64 * 1024, 'x')});
    Answer endless{200, std::string(64 * 4096, 'y')};
    endless.noLength = true; // the body only ends when the connection does
    server.answer("/endless", endless);
    std::vector<unsigned char> png;
    Files::instance()->readBytes(std::string(QV_ASSET_DIR) + "/images/particle_star.png", png);
    server.answer("/picture.png", {200, std::string(png.begin(), png.end())});
    // A PNG header announcing 100000 x 100000 pixels, and nothing behind it.
    const unsigned char header[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                    1,    0x86, 0xa0, 0,   1,    0x86, 0xa0, 8,    6, 0, 0, 0,  0,   0,   0,   0};
    server.answer("/huge.png", {200, std::string(std::begin(header), std::end(header))});
    for (const auto& [path, target] : {std::pair{"/to-file", "file:///etc/passwd"}, std::pair{"/to-hello", "/hello"}}) {
        Answer redirect{302};
        redirect.headers = "Location: " + std::string(target) + "\r\n";
        server.answer(path, redirect);
    }
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        giveAnswers(server);
        director()->reset();
        client()->setConnectTimeout(2);
        client()->setTotalTimeout(0.5f);
        client()->setMaxBodySize(16 * 1024);
        setLogSink([this](const std::string& line) {
            std::lock_guard lock(mLogMutex);
            mLog.push_back(line);
        });
    }
    void TearDown() override
    {
        setLogSink(nullptr);
        director()->reset();
    }
    static Director* director() { return Director::instance(); }
    static HttpClient* client() { return HttpClient::instance(); }

    // Steps frames until every request has been answered (bounded: about 10 s).
    static void pumpUntilAnswered()
    {
        for (int i = 0; i < 10000 && client()->pendingCount() > 0; ++i) {
            director()->advance(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool logMentions(const std::string& text)
    {
        std::lock_guard lock(mLogMutex);
        for (const std::string& line : mLog)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::LoopbackServer server;
    std::mutex mLogMutex;
    std::vector<std::string> mLog;
};

TEST_F(HttpClientTest, EachRequestGetsOneResponseOnTheMainThread)
{
    struct Case {
        std::string path;
        bool succeeded;
        long status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/hello", true, 200, "hello, world"},
        {"/missing", false, 404, "no such page"}, // an answer, but not a success; status and body kept
        {"/slow", false, 0, ""},                  // the total timeout
        {"/big", false, 200, ""},                 // Content-Length over the limit: refused unread
        {"/endless", false, 200, ""},             // no Content-Length: stopped as the bytes arrive, dropped
        {"/to-hello", true, 200, "hello, world"}, // redirects within http are followed
        {"/to-file", false, 302, ""},             // but never to another scheme
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<std::string, int> calls;
    std::map<std::string, HttpResponse> responses;
    bool allOnMainThread = true;
    for (const Case& c : cases) {
        client()->get(server.url(c.path), [&, path = c.path](const HttpResponse& r) {
            ++calls[path];
            responses[path] = r;
            allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
        });
    }
    pumpUntilAnswered();
    ASSERT_EQ(client()->pendingCount(), 0u);
    for (int i = 0; i < 30; ++i)
        director()->advance(1.0f / 60); // nothing comes twice
    EXPECT_TRUE(allOnMainThread);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(calls[c.path], 1);
        const HttpResponse& r = responses[c.path];
        EXPECT_EQ(r.succeeded, c.succeeded) << r.error;
        EXPECT_EQ(r.status == c.status, true) << r.status;
        EXPECT_EQ(r.bodyAsString(), c.body);
        if (!c.succeeded) {
            EXPECT_TRUE(logMentions(c.path)) << "a failure logs a line naming the address";
        }
    }
}

TEST_F(HttpClientTest, AddressesOtherThanHttpAreRefusedWithoutATransfer)
{
    const std::vector<std::string> refused = {"file:///etc/passwd",  "ftp://127.0.0.1/",
                                              "gopher://x/",         "",
                                              "javascript:alert(1)", "http:/" + std::string(9000, 'a')};
    int answered = 0;
    for (const std::string& url : refused) {
        client()->get(url, [&](const HttpResponse& r) {
            ++answered;
            EXPECT_FALSE(r.succeeded);
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(r.body.empty());
        });
    }
    EXPECT_EQ(answered, 0) << "never inside the call that asked";
    pumpUntilAnswered();
    EXPECT_EQ(answered, static_cast<int>(refused.size()));
    EXPECT_TRUE(logMentions("file:///etc/passwd"));
}

TEST_F(HttpClientTest, AnAnswerQueuedWhenTheDirectorIsResetStillReachesItsCallbackOnce)
{
    Ptr<Node> owner = Node::create();
    int answered = 0;
    client()->get(
        "ftp://127.0.0.1/", [&](const HttpResponse& r) { ++answered; }, owner);
    client()->get(
        server.url("/hello"), [&](const HttpResponse& r) { ++answered; }, owner);
    // The second answer is queued from the worker (without threads, by the queue's task run here);
    // the reset comes before any frame ran.
    for (int i = 0; i < 2000 && director()->scheduler()->queuedCount() < 2; ++i) {
        engine::WorkQueue::instance()->runBetweenFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    director()->reset();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(client()->pendingCount(), 0u);
    EXPECT_EQ(owner->refCount(), 1) << "the requests no longer keep their node";
    director()->reset();
    director()->advance(1.0f / 60);
    EXPECT_EQ(answered, 2) << "once, never twice";
}

TEST_F(HttpClientTest, DownloadedPicturesDecodeAndOversizedOnesAreRefused)
{
    std::map<std::string, Ptr<Image>> decoded;
    for (const std::string path : {"/picture.png", "/huge.png"}) {
        client()->get(server.url(path), [&decoded, path](const HttpResponse& r) {
            ASSERT_TRUE(r.succeeded) << r.error;
            decoded[path] = Image::decode(r.body.data(), r.body.size(), path);
        });
    }
    pumpUntilAnswered();
    ASSERT_TRUE(decoded["/picture.png"]) << "the bytes arrive unchanged";
    EXPECT_GT(decoded["/picture.png"]->width(), 0);
    EXPECT_FALSE(decoded["/huge.png"]);
    EXPECT_TRUE(logMentions("/huge.png"));
}

class Watched : public RefCounted {
public:
    explicit Watched(std::atomic<bool>& alive) : mAlive(alive) { mAlive = true; }
    ~Watched() override { mAlive = false; }

private:
    std::atomic<bool>& mAlive;
};

TEST_F(HttpClientTest, PendingRequestKeepsItsOwnerAliveUntilTheCallbackHasRun)
{
    std::atomic<bool> alive{false};
    bool ownerAliveInCallback = false;
    {
        Ptr<Watched> owner = make<Watched>(alive);
        client()->get(
            server.url("/hello"), [&](const HttpResponse&) { ownerAliveInCallback = alive; }, owner);
    } // the asker lets go at once, as a screen that is left does
    EXPECT_TRUE(alive);
    pumpUntilAnswered();
    EXPECT_TRUE(ownerAliveInCallback);
    EXPECT_FALSE(alive) << "released once the callback has run";
}

} // namespace
