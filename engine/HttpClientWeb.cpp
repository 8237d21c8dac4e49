// The browser's HTTP client: emscripten's fetch, which is the page's XMLHttpRequest, on the main
// thread (there are no others), its answer handed on through the scheduler's queue as on the
// desktop.
//
// The same rules as the libcurl client: the address is checked first (HttpAddress.h), the total
// timeout is the request's own, and the body is capped as it arrives: a transfer whose announced
// or received size passes the cap is aborted there. The browser follows redirects itself, and an
// XMLHttpRequest speaks only http and https; it has no timeout of its own for connecting, so the
// total timeout bounds that too.
#include "engine/HttpClient.h"

#include "engine/Director.h"
#include "engine/HttpAddress.h"
#include "engine/Log.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// What a transfer in flight knows; it is the fetch's user data and is deleted with the fetch.
struct Transfer {
    std::string url;
    size_t limit = 0;
    bool tooLarge = false;
    std::function<void(HttpResponse)> done;
};

// HttpClientWeb.js: ends the browser's request under a fetch without waiting for its body (the
// fetch itself is closed by the caller).
extern "C" void qvAbortFetch(unsigned id);

void deliver(emscripten_fetch_t* fetch, bool loaded)
{
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    HttpResponse response;
    response.url = transfer->url;
    response.status = fetch->status == static_cast<unsigned short>(-1) ? 0 : fetch->status;
    const size_t size = static_cast<size_t>(fetch->numBytes);
    if (transfer->tooLarge || size > transfer->limit) {
        response.error = "body larger than " + std::to_string(transfer->limit) + " bytes";
    } else if (!loaded && response.status != 0) {
        // A 404 and the like: a failure that keeps its status and body, as on the desktop.
        response.error = "HTTP status " + std::to_string(response.status);
        if (fetch->data) response.body.assign(fetch->data, fetch->data + size);
    } else if (!loaded) {
        response.error = fetch->statusText[0] ? fetch->statusText : "no answer (refused, unreachable or timed out)";
    } else {
        response.succeeded = true;
        if (fetch->data) response.body.assign(fetch->data, fetch->data + size);
    }
    std::function<void(HttpResponse)> done = std::move(transfer->done);
    delete transfer;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
    done(std::move(response));
}

void onLoaded(emscripten_fetch_t* fetch)
{
    if (fetch->userData) deliver(fetch, true);
}

void onFailed(emscripten_fetch_t* fetch)
{
    if (fetch->userData) deliver(fetch, false);
}

void onProgress(emscripten_fetch_t* fetch)
{
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    if (!transfer || transfer->tooLarge) return;
    const uint64_t received = fetch->dataOffset + fetch->numBytes;
    if (fetch->totalBytes <= transfer->limit && received <= transfer->limit) return;
    transfer->tooLarge = true;
    qvAbortFetch(fetch->id);
    deliver(fetch, false);
}

} // namespace

HttpClient* HttpClient::instance()
{
    static HttpClient* instance = new HttpClient(); // lives for the process, like the director
    return instance;
}

HttpClient::HttpClient() = default;

void HttpClient::get(const std::string& url, Callback callback, Ptr<RefCounted> keepAlive, size_t maxBodySize)
{
    const uint64_t id = mNextId++;
    mPending[id] = {std::move(callback), std::move(keepAlive)};
    Scheduler* scheduler = Director::instance()->scheduler();

    const std::string refusal = refusalOfAddress(url);
    if (!refusal.empty()) {
        HttpResponse response;
        response.url = url.substr(0, 200);
        response.error = refusal;
        // Still through the queue: a callback never runs inside the call that asked for it.
        scheduler->runOnMainThread([this, id, response] { finish(id, response); });
        return;
    }

    const size_t limit = maxBodySize == 0 ? mMaxBodySize : std::min(maxBodySize, mMaxBodySize);
    auto* transfer = new Transfer{url, limit, false, [this, id, scheduler](HttpResponse response) {
                                      scheduler->runOnMainThread([this, id, response = std::move(response)]() mutable {
                                          finish(id, std::move(response));
                                      });
                                  }};
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned>(mTotalTimeout * 1000);
    attributes.userData = transfer;
    attributes.onsuccess = onLoaded;
    attributes.onerror = onFailed;
    attributes.onprogress = onProgress;
    if (!emscripten_fetch(&attributes, url.c_str())) {
        HttpResponse response;
        response.url = url;
        response.error = "the browser could not start the request";
        std::function<void(HttpResponse)> done = std::move(transfer->done);
        delete transfer;
        done(std::move(response));
    }
}

void HttpClient::finish(uint64_t id, HttpResponse response)
{
    auto it = mPending.find(id);
    if (it == mPending.end()) return;
    Pending pending = std::move(it->second);
    mPending.erase(it);
    if (!response.succeeded) log("HttpClient: GET %s failed: %s", response.url.c_str(), response.error.c_str());
    if (pending.callback) pending.callback(response);
    // pending.keepAlive goes here, on the main thread, after the callback.
}

} // namespace engine
