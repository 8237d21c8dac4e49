// HTTP GET in the background (libcurl in HttpClient.cpp; in the browser its own XMLHttpRequest
// through emscripten's fetch, HttpClientWeb.cpp); the response is handed to its callback on the
// main thread (through the scheduler's queue), once, whatever happened.
//
// Only http and https are spoken, redirects included, so a document cannot send us to file: or
// anything else. Every transfer has a connect timeout, a total timeout and a body size limit,
// checked as bytes arrive (a Content-Length is not needed to stop an endless body). Each refusal
// or failure is a response with succeeded == false and a log line naming the address.
//
// A response with a status outside 200..299 (a 404) is a failure that keeps its status and body.
//
// Ownership: the request keeps `keepAlive` (the node that asked) until its callback has run, so
// a callback may use its node even if the screen was left meanwhile. Callbacks and keep-alive
// references are only ever touched on the main thread; the worker threads see the address and
// the limits, nothing else.
#pragma once

#include "engine/RefCounted.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct HttpResponse {
    std::string url;
    bool succeeded = false;
    long status = 0; // the HTTP status; 0 when no answer came
    std::vector<unsigned char> body;
    std::string error; // why it failed, for logs; "" on success

    std::string bodyAsString() const { return {body.begin(), body.end()}; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient* instance();

    // Starts a GET; `callback` runs on the main thread with the response. `maxBodySize` (when not
    // 0) is this request's own body limit, never above the client's.
    void get(const std::string& url, Callback callback, Ptr<RefCounted> keepAlive = nullptr, size_t maxBodySize = 0);

    void setConnectTimeout(float seconds) { mConnectTimeout = seconds; }
    float connectTimeout() const { return mConnectTimeout; }
    void setTotalTimeout(float seconds) { mTotalTimeout = seconds; }
    float totalTimeout() const { return mTotalTimeout; }
    void setMaxBodySize(size_t bytes) { mMaxBodySize = bytes; }
    size_t maxBodySize() const { return mMaxBodySize; }

    // Requests whose callback has not run yet.
    size_t pendingCount() const { return mPending.size(); }

private:
    HttpClient();
    struct Pending {
        Callback callback;
        Ptr<RefCounted> keepAlive;
    };
    void finish(uint64_t id, HttpResponse response);

    std::unordered_map<uint64_t, Pending> mPending; // main thread only
    uint64_t mNextId = 1;
    float mConnectTimeout = 10;
    float mTotalTimeout = 30;
    size_t mMaxBodySize = 8u << 20;
};

} // namespace engine
