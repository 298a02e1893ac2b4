/*
 * Runs one blocking libcurl transfer on a worker thread and hands the outcome back through a block
 * both threads hold. Starting a fetch first ends the previous one, then checks the address and
 * spawns the thread, which works on its own copies and publishes its result under the lock.
 * Polling moves that result into the members and joins the thread. The members themselves belong
 * to the owner's thread; the worker touches nothing but the shared block.
 */
#include "platform/web/PageFetch.h"

#include "platform/os/TrustedCa.h"
#include "platform/web/CommunitySite.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace platform::web {

// The worker writes the plain fields and poll reads them, both under lock. The cancel flag is
// atomic because the transfer's progress callback reads it without taking the lock.
struct PageFetch::Shared {
    std::mutex lock;
    std::atomic<bool> cancelled{false};
    bool finished = false;
    bool ok = false;
    std::string body, error;
};

namespace {

void initCurl()
{
    // Several fetch threads can arrive here together, and curl's global setup must run once before
    // any handle is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string* body;
    bool overflow = false;
};

// Returning fewer bytes than offered makes libcurl abort the transfer. A body of exactly 2097152
// bytes (2 << 20) still passes; a chunk that would cross that is dropped whole, and the flag tells
// fetch why the transfer stopped.
size_t onData(char* data, size_t size, size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink.body->size() + n > PageFetch::kMaxBytes) {
        sink.overflow = true;
        return 0;
    }
    sink.body->append(data, n);
    return n;
}

// A non-zero return aborts the transfer; this is how cancel reaches a running request. The flag is
// null when the caller gave none.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancelled = static_cast<const std::atomic<bool>*>(user);
    return cancelled && cancelled->load() ? 1 : 0;
}

}

bool PageFetch::fetch(const std::string& url, std::string& body, std::string& error,
                      const std::atomic<bool>* cancelled, const std::string* postForm)
{
    body.clear();
    error.clear();
    if (!isCommunityUrl(url)) {
        error = "not a page of the community server";
        return false;
    }
    // Off loopback the page is https (isCommunityUrl holds the scheme to the
    // host's): the certificate is checked against the configured CA, and
    // without one nothing is sent.
    const bool tls = url.rfind("https:", 0) == 0;
    const std::string caFile = tls ? net::trustedCaFile() : std::string();
    if (tls && caFile.empty()) {
        error = "no CA file to check the community server's certificate";
        return false;
    }
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "curl_easy_init failed";
        return false;
    }
    Sink sink{&body, false};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, tls ? "https" : "http");
    if (tls) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        // Clears any CA directory built into libcurl, so that caFile alone decides which issuers
        // count.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_3));
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which does not work reliably with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    // Covers the whole transfer, connecting included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // libcurl calls the progress function only while NOPROGRESS is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelled));
    curl_slist* headers = nullptr;
    if (postForm) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // The size is given explicitly, and libcurl does not copy the form, so postForm must stay
        // alive until the transfer returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postForm->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postForm->c_str());
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Tested before rc: the refused write also fails the transfer, and curl's generic write error
    // would hide the real cause.
    if (sink.overflow) {
        error = "page larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        return false;
    }
    if (status >= 400 || status < 200) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

PageFetch::~PageFetch() { cancel(); }

void PageFetch::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// The flag must be set before joining, or the join would wait for the transfer to end by itself.
// Done and Failed are kept, as are body and error; only Running falls back to Idle.
void PageFetch::cancel()
{
    if (m_shared)
        m_shared->cancelled = true;
    join();
    m_shared.reset();
    if (m_state == State::Running)
        m_state = State::Idle;
}

bool PageFetch::start(const std::string& url) { return begin(url, std::nullopt); }

bool PageFetch::startPost(const std::string& url, const std::string& form) { return begin(url, form); }

bool PageFetch::begin(const std::string& url, std::optional<std::string> form)
{
    // Has to come first: assigning to a std::thread that is still joinable terminates the program.
    cancel();
    m_url = url;
    m_body.clear();
    m_error.clear();
    if (!isCommunityUrl(url)) {
        m_error = "not a page of the community server";
        m_state = State::Failed;
        return false;
    }
    m_shared = std::make_shared<Shared>();
    m_state = State::Running;
    m_thread = std::thread([shared = m_shared, url, form = std::move(form)] {
        // Filled without the lock, which is then held just for the moves, so poll never waits on
        // the network.
        std::string body, error;
        bool ok = fetch(url, body, error, &shared->cancelled, form ? &*form : nullptr);
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->ok = ok;
        shared->body = std::move(body);
        shared->error = std::move(error);
        shared->finished = true;
    });
    return true;
}

PageFetch::State PageFetch::poll()
{
    if (m_state != State::Running || !m_shared)
        return m_state;
    {
        // The inner scope releases the mutex before m_shared is reset, which may destroy it. The
        // join that follows is short, as setting finished is the worker's last step.
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (!m_shared->finished)
            return m_state;
        m_body = std::move(m_shared->body);
        m_error = std::move(m_shared->error);
        m_state = m_shared->ok ? State::Done : State::Failed;
    }
    join();
    m_shared.reset();
    return m_state;
}

}
