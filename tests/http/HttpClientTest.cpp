// The HTTP client against a loopback server that the test runs itself: answers, a 404, a server
// that never answers, bodies over the limit (with and without a Content-Length), refused schemes
// and redirects to them. Every callback must run exactly once, on the main thread, while the test
// pumps the director's frames.
#include "engine/HttpClient.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A tiny HTTP/1.0 server on 127.0.0.1 and an ephemeral port; one thread per connection.
class LoopbackServer {
public:
    LoopbackServer()
    {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(mListen, 16);
        socklen_t len = sizeof addr;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        mAcceptor = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackServer()
    {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        shutdown(mListen, SHUT_RDWR);
        close(mListen);
        mAcceptor.join();
        for (std::thread& t : mConnections)
            t.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

private:
    void acceptLoop()
    {
        for (;;) {
            const int fd = accept(mListen, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard lock(mMutex);
            if (mStopping) {
                close(fd);
                return;
            }
            mConnections.emplace_back([this, fd] { serve(fd); });
        }
    }
    static void sendAll(int fd, const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    static std::string reply(int status, const std::string& reason, const std::string& body,
                             const std::string& extraHeaders = "")
    {
        return "HTTP/1.0 " + std::to_string(status) + " " + reason +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
    }
    void serve(int fd)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        if (path == "/hello") {
            sendAll(fd, reply(200, "OK", "hello, world"));
        } else if (path == "/missing") {
            sendAll(fd, reply(404, "Not Found", "no such page"));
        } else if (path == "/slow") {
            // Never answers; waits until the client gives up or the server stops.
            std::unique_lock lock(mMutex);
            mWake.wait_for(lock, std::chrono::seconds(10), [this] { return mStopping; });
        } else if (path == "/big") {
            sendAll(fd, reply(200, "OK", std::string(64 * 1024, 'x')));
        } else if (path == "/endless") {
            // No Content-Length: the body only ends when the connection does.
            sendAll(fd, "HTTP/1.0 200 OK\r\n\r\n");
            const std::string chunk(4096, 'y');
            for (int i = 0; i < 64; ++i)
                sendAll(fd, chunk);
        } else if (path == "/picture.png") {
            std::vector<unsigned char> png;
            Files::instance()->readBytes(std::string(QV_ASSET_DIR) + "/images/particle_star.png", png);
            sendAll(fd, reply(200, "OK", std::string(png.begin(), png.end())));
        } else if (path == "/huge.png") {
            // A PNG header announcing 100000 x 100000 pixels, and nothing behind it.
            const unsigned char header[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                            13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xa0, 0, 1,
                                            0x86, 0xa0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
            sendAll(fd, reply(200, "OK", std::string(std::begin(header), std::end(header))));
        } else if (path == "/to-file") {
            sendAll(fd, reply(302, "Found", "", "Location: file:///etc/passwd\r\n"));
        } else if (path == "/to-hello") {
            sendAll(fd, reply(302, "Found", "", "Location: /hello\r\n"));
        } else {
            sendAll(fd, reply(500, "Server Error", ""));
        }
        close(fd);
    }

    int mListen = -1;
    int mPort = 0;
    std::thread mAcceptor;
    std::vector<std::thread> mConnections;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopping = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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

    LoopbackServer server;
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
    // The second answer is queued from the worker; the reset comes before any frame ran.
    for (int i = 0; i < 2000 && director()->scheduler()->queuedCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
