#pragma once
// Fetches one page of the community web server with libcurl on a thread of
// its own, so the UI thread only polls. Addresses outside the community
// server (CommunitySite.h) are refused before anything is sent, and so is an
// https page while no CA file is configured; redirects are not followed and
// bodies over kMaxBytes fail.
//
// start, poll, cancel and the destructor: the owner's thread (the UI thread).

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform::web {

class PageFetch {
public:
    static constexpr size_t kMaxBytes = 2u << 20;
    enum class State { Idle, Running, Done, Failed };

    PageFetch() = default;
    ~PageFetch(); // cancels and joins
    PageFetch(const PageFetch&) = delete;
    PageFetch& operator=(const PageFetch&) = delete;

    // Cancels a running fetch and starts url; false (state Failed) for an
    // address outside the community server.
    bool start(const std::string& url);
    // The same for a form: form is posted as
    // application/x-www-form-urlencoded to url.
    bool startPost(const std::string& url, const std::string& form);
    void cancel();
    State poll();
    const std::string& url() const { return m_url; }
    // Valid once poll() said Done or Failed.
    const std::string& body() const { return m_body; }
    const std::string& error() const { return m_error; }

    // The blocking fetch the thread runs; also for tests. False with error set
    // on any failure, an HTTP status of 400 or more included. With postForm
    // the request is a form POST carrying it.
    static bool fetch(const std::string& url, std::string& body, std::string& error,
                      const std::atomic<bool>* cancelled = nullptr, const std::string* postForm = nullptr);

private:
    struct Shared;
    void join();
    bool begin(const std::string& url, std::optional<std::string> form);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    State m_state = State::Idle;
    std::string m_url, m_body, m_error;
};

}
