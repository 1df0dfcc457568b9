/*
 * Runs HTTP requests without blocking: Send sets up a curl easy handle and queues it on one shared
 * multi handle, and Poll moves the queue on, collects what has ended and calls back. Each request
 * lives in a heap-allocated Transfer keyed by its easy handle; its address must stay fixed because
 * curl writes the answer and the error text straight into it. Nothing progresses until Poll runs,
 * through an attached engine's pump, Wait or a direct call.
 */
#include "platform/http/CurlClient.h"

#include <curl/curl.h>

#include <vector>

#include "platform/engine/Engine.h"

namespace http {

namespace {

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// curl may deliver a body in several pieces, so each one is appended. Returning a count other than
// the one received would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: a space (0x20)
// gives %20, and the bytes C3 A9 give %C3%A9. The unsigned type keeps c >> 4 within the 16 digits.
std::string EncodeQueryValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct CurlClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Request request;
    std::string answer;
    char error[CURL_ERROR_SIZE] = {0};
    CURLcode result = CURLE_OK;
    long status = 0;
    Callback done;
    ~Transfer() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }
};

CurlClient::CurlClient() {
    static GlobalInit init;
    multi_ = curl_multi_init();
}

// Detaching comes first because the engine's pump captures this object. Unfinished transfers leave
// the multi handle before their easy handles are freed, and their callbacks are not run.
CurlClient::~CurlClient() {
    Detach();
    for (auto& [easy, t] : transfers_) {
        curl_multi_remove_handle(multi_, t->easy);
    }
    transfers_.clear();
    curl_multi_cleanup(multi_);
}

void CurlClient::Send(Request request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->request = std::move(request);
    t->done = std::move(done);
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->request.timeoutMs);
    // Connecting gets at most five seconds of the whole allowance: 10000 ms gives 5000, while 3000
    // ms stays 3000.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     t->request.timeoutMs < 5000 ? t->request.timeoutMs : 5000L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t->answer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (t->request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->request.method.c_str());
        // curl keeps this pointer instead of copying the body, so it has to point into the request
        // that the transfer owns. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(t->request.body.size()));
    }
    // No "Expect: 100-continue" pause before a body.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (const auto& [name, value] : t->request.headers) {
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, e);
    transfers_.emplace(e, std::move(t));
}

void CurlClient::Poll() {
    int running = 0;
    curl_multi_perform(multi_, &running);
    std::vector<std::unique_ptr<Transfer>> finished;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) {
            continue;
        }
        auto it = transfers_.find(m->easy_handle);
        if (it == transfers_.end()) {
            continue;
        }
        Transfer& t = *it->second;
        curl_multi_remove_handle(multi_, t.easy);
        t.result = m->data.result;
        // A 404 or 500 is still CURLE_OK here, so the response counts as ok and the caller has to
        // look at its status.
        if (t.result == CURLE_OK) {
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
        } else if (!t.error[0]) {
            snprintf(t.error, sizeof t.error, "%s", curl_easy_strerror(t.result));
        }
        finished.push_back(std::move(it->second));
        transfers_.erase(it);
    }
    // Callbacks run after the bookkeeping, so one may send the next request.
    for (auto& t : finished) {
        Response r;
        r.ok = t->result == CURLE_OK;
        if (r.ok) {
            r.status = t->status;
            r.body = std::move(t->answer);
        } else {
            r.error = t->error;
        }
        if (t->done) {
            t->done(r);
        }
    }
}

void CurlClient::Wait(int ms) {
    int events = 0;
    curl_multi_poll(multi_, nullptr, 0, ms, &events);
    Poll();
}

void CurlClient::Attach(engine::Engine& engine) {
    // Attaching again first removes the earlier pump, so the client keeps a single one.
    Detach();
    engine_ = &engine;
    pump_ = engine.AddPump([this] { Poll(); });
}

void CurlClient::Detach() {
    if (engine_ && pump_ >= 0) {
        engine_->RemovePump(pump_);
    }
    engine_ = nullptr;
    pump_ = -1;
}

CurlClient& Client() {
    static CurlClient client;
    return client;
}

}  // namespace http
