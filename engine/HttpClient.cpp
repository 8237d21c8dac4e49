#include "engine/HttpClient.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace engine {

namespace {

constexpr size_t kMaxUrlLength = 8192;
constexpr long kMaxRedirects = 5;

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

bool hasAllowedScheme(const std::string& url)
{
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

struct Limits {
    long connectMs;
    long totalMs;
    size_t maxBody;
};

// Runs on a worker thread: everything it needs comes by value.
HttpResponse fetch(const std::string& url, const Limits& limits)
{
    HttpResponse response;
    response.url = url;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "libcurl could not start a transfer";
        return response;
    }
    Transfer transfer;
    transfer.limit = limits.maxBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // timeouts without SIGALRM: we are multi-threaded
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quorvale/1.0");

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_cleanup(curl);

    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error = "body larger than " + std::to_string(limits.maxBody) + " bytes";
    } else if (rc != CURLE_OK) {
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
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

HttpClient::HttpClient()
{
    // Not thread-safe itself, so it is done once before any worker starts.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

void HttpClient::get(const std::string& url, Callback callback, Ptr<RefCounted> keepAlive)
{
    const uint64_t id = mNextId++;
    mPending[id] = {std::move(callback), std::move(keepAlive)};
    Scheduler* scheduler = Director::instance()->scheduler();

    std::string refusal;
    if (url.size() > kMaxUrlLength)
        refusal = "address longer than " + std::to_string(kMaxUrlLength) + " characters";
    else if (!hasAllowedScheme(url))
        refusal = "only http and https addresses are fetched";
    if (!refusal.empty()) {
        HttpResponse response;
        response.url = url.substr(0, 200);
        response.error = refusal;
        // Still through the queue: a callback never runs inside the call that asked for it.
        scheduler->runOnMainThread([this, id, response] { finish(id, response); });
        return;
    }

    const Limits limits{static_cast<long>(mConnectTimeout * 1000), static_cast<long>(mTotalTimeout * 1000),
                        mMaxBodySize};
    std::thread([this, id, url, limits, scheduler] {
        HttpResponse response = fetch(url, limits);
        scheduler->runOnMainThread(
            [this, id, response = std::move(response)]() mutable { finish(id, std::move(response)); });
    }).detach();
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
