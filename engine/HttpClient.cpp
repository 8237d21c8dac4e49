// libcurl is opened when the first transfer starts, on that transfer's thread, not linked into the
// program: it brings the TLS, Kerberos and LDAP libraries with it, and binding their symbols as the
// program loads would lengthen every start, for a client that the first screens never use.
// The header still gives the types and constants; the few calls made go through `Curl`.
#include "engine/HttpClient.h"

#include "engine/Director.h"
#include "engine/HttpAddress.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <mutex>

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;
// The library's name with its ABI version: the functions below have had these signatures since 7.x.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The libcurl calls the client makes, looked up once in the library opened at the first transfer.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setOption = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getInfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) describe = nullptr;
    bool ready = false;
};

template <class Function> bool lookUp(void* library, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (!out) log("HttpClient: %s has no %s", kCurlLibrary, name);
    return out != nullptr;
}

// Opens libcurl on the first call and sets it up; transfers that start meanwhile wait here for it.
// The library stays loaded for the rest of the process. Not ready (and logged once) when it is
// missing, so every transfer then fails with that reason.
const Curl& curl()
{
    static Curl library;
    static std::once_flag opened;
    std::call_once(opened, [] {
        void* handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            log("HttpClient: %s could not be loaded (%s); nothing will be fetched", kCurlLibrary, dlerror());
            return;
        }
        Curl c;
        const bool found =
            lookUp(handle, "curl_global_init", c.globalInit) && lookUp(handle, "curl_easy_init", c.easyInit) &&
            lookUp(handle, "curl_easy_setopt", c.setOption) && lookUp(handle, "curl_easy_perform", c.perform) &&
            lookUp(handle, "curl_easy_getinfo", c.getInfo) && lookUp(handle, "curl_easy_cleanup", c.cleanup) &&
            lookUp(handle, "curl_easy_strerror", c.describe);
        // Inside the once: no other transfer runs while the library sets itself up.
        if (!found || c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            if (found) log("HttpClient: %s could not be set up; nothing will be fetched", kCurlLibrary);
            return;
        }
        c.ready = true;
        library = c;
    });
    return library;
}

struct Transfer {
    std::vector<unsigned char> body;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0; // curl stops the transfer with a write error
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

struct Limits {
    long connectMs;
    long totalMs;
    size_t maxBody;
};

// curl asks this during a transfer (about once a second while nothing arrives): leaving the program
// ends a download rather than wait for its timeout.
int stopWhenLeaving(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return WorkQueue::instance()->stopping() ? 1 : 0;
}

// Runs on a shared worker of the work queue: everything it needs comes by value.
HttpResponse fetch(const std::string& url, const Limits& limits)
{
    HttpResponse response;
    response.url = url;
    const Curl& lib = curl();
    if (!lib.ready) {
        response.error = std::string(kCurlLibrary) + " is not available";
        return response;
    }
    CURL* handle = lib.easyInit();
    if (!handle) {
        response.error = "libcurl could not start a transfer";
        return response;
    }
    Transfer transfer;
    transfer.limit = limits.maxBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    lib.setOption(handle, CURLOPT_URL, url.c_str());
    lib.setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.setOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
    lib.setOption(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib.setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    lib.setOption(handle, CURLOPT_TIMEOUT_MS, limits.totalMs);
    lib.setOption(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    lib.setOption(handle, CURLOPT_NOSIGNAL, 1L); // timeouts without SIGALRM: we are multi-threaded
    lib.setOption(handle, CURLOPT_WRITEFUNCTION, writeBody);
    lib.setOption(handle, CURLOPT_WRITEDATA, &transfer);
    lib.setOption(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    lib.setOption(handle, CURLOPT_USERAGENT, "Quorvale/1.0");
    lib.setOption(handle, CURLOPT_XFERINFOFUNCTION, stopWhenLeaving);
    lib.setOption(handle, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = lib.perform(handle);
    lib.getInfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    lib.cleanup(handle);

    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error = "body larger than " + std::to_string(limits.maxBody) + " bytes";
    } else if (rc != CURLE_OK) {
        response.error = errorBuffer[0] ? errorBuffer : lib.describe(rc);
    } else if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
        response.body = std::move(transfer.body);
    } else {
        response.succeeded = true;
        response.body = std::move(transfer.body);
    }
    return response;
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

    const Limits limits{static_cast<long>(mConnectTimeout * 1000), static_cast<long>(mTotalTimeout * 1000),
                        maxBodySize == 0 ? mMaxBodySize : std::min(maxBodySize, mMaxBodySize)};
    WorkQueue::instance()->postShared([this, id, url, limits, scheduler] {
        HttpResponse response = fetch(url, limits);
        scheduler->runOnMainThread(
            [this, id, response = std::move(response)]() mutable { finish(id, std::move(response)); });
    });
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
