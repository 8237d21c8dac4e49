// A small HTTP/1.0 server on 127.0.0.1 for tests that fetch something: each path answers with the
// status, headers and body the test gives it (with or without a Content-Length), or never answers
// at all; a path it was not given answers 404. It counts the requests each path got, and
// stops (closing every connection) when it goes.
#pragma once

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
#include <utility>
#include <vector>

namespace testsupport {

// One thread accepts connections and hands each to a thread of its own, which reads a request,
// looks up its answer, sends it and closes the connection. The test's calls and these threads
// share the two maps and the stop flag, which mMutex guards. An answer counts from the next lookup
// on, so set it before the fetch that needs it.
class LoopbackServer {
public:
    struct Answer {
        // Not explicit, so a test can pass a bare status or {200, "text"}; headers and noLength
        // are set on the object afterwards.
        Answer(int status_ = 200, std::string body_ = "", bool never_ = false)
            : status(status_), body(std::move(body_)), never(never_)
        {
        }
        int status = 200;
        std::string body;
        bool never = false;    // hold the connection without answering until the server stops
        std::string headers;   // extra header lines, each ending in "\r\n"
        bool noLength = false; // no Content-Length: the body ends when the connection does
    };

    LoopbackServer()
    {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still 0, so the system picks a free one; getsockname() then reads it
        // back for url().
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
        // Wakes the acceptor from its blocking accept(), which then fails and ends the loop.
        shutdown(mListen, SHUT_RDWR);
        close(mListen);
        // The acceptor goes first: once it has ended nothing adds to mConnections, so the loop
        // below can walk it without the lock.
        mAcceptor.join();
        for (std::thread& t : mConnections)
            t.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    void answer(const std::string& path, Answer a)
    {
        std::lock_guard lock(mMutex);
        mAnswers[path] = std::move(a);
    }
    int requests(const std::string& path) const
    {
        std::lock_guard lock(mMutex);
        const auto it = mRequests.find(path);
        return it == mRequests.end() ? 0 : it->second;
    }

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
            // send() may take just a part, hence the loop. MSG_NOSIGNAL turns a client that hung
            // up into an error return; a SIGPIPE would end the test program.
            const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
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
        // For "GET /a.png HTTP/1.0" start is 4 and the path "/a.png". With no space at all, npos +
        // 1 wraps to 0 and the whole text is taken as the path.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        Answer a{404, "not here"};
        {
            std::lock_guard lock(mMutex);
            // Counted before anything is sent, so a client that has its reply finds its request in
            // requests().
            ++mRequests[path];
            if (const auto it = mAnswers.find(path); it != mAnswers.end()) a = it->second;
        }
        if (a.never) {
            std::unique_lock lock(mMutex);
            // Ends when the destructor sets mStopping and notifies, or after 20 s at the latest;
            // the connection then closes without a byte sent.
            mWake.wait_for(lock, std::chrono::seconds(20), [this] { return mStopping; });
        } else {
            std::string head = "HTTP/1.0 " + std::to_string(a.status) + " X\r\n";
            if (!a.noLength) head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
            sendAll(fd, head + a.headers + "\r\n" + a.body);
        }
        close(fd);
    }

    int mListen = -1;
    int mPort = 0;
    std::thread mAcceptor;
    std::vector<std::thread> mConnections;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopping = false;
    std::map<std::string, Answer> mAnswers;
    std::map<std::string, int> mRequests;
};

} // namespace testsupport
