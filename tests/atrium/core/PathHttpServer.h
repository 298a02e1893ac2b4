/*
 * One background thread takes connections one after another, reads a request, finds the response
 * stored for its path and writes those bytes as they stand before it closes the socket. The table
 * and the split offset are set before the thread starts and only read after that, so they need no
 * lock. The list of requests is shared with the test's thread and guarded by the mutex. A table
 * value is a whole response with its status line, which httpOk can build.
 */
#pragma once
// A loopback HTTP server for tests that answers every connection by the path
// of its request line, from a table the test fills; unknown paths get a 404
// page. Responses may be sent in two pieces with a pause between them.

#include "platform/os/Net.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobbytest {

class PathHttpServer {
public:
    explicit PathHttpServer(std::map<std::string, std::string> responses, int splitAt = 0)
        : m_responses(std::move(responses)), m_splitAt(splitAt)
    {
        namespace net = platform::net;
        // Port 0 lets the system pick a free port, so the number can only be asked for once the
        // socket listens.
        m_fd = net::listenTcp(net::loopbackAddress(), 0);
        net::setNonBlocking(m_fd, true);
        m_port = net::localPort(m_fd);
        m_thread = std::thread([this] { run(); });
    }
    ~PathHttpServer()
    {
        // The thread sees the flag within about 20 ms when idle. The join comes before the close
        // because the thread still uses the listener.
        m_stop = true;
        m_thread.join();
        platform::net::closeSocket(m_fd);
    }
    uint16_t port() const { return m_port; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void run()
    {
        namespace net = platform::net;
        while (!m_stop) {
            if (!net::waitReadable(m_fd, 20))
                continue;
            int c = net::acceptTcp(m_fd);
            if (c < 0)
                continue;
            std::string request;
            char buf[4096];
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The header, then as many body bytes as it announces.
            while (std::chrono::steady_clock::now() < deadline) {
                size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos) {
                    size_t at = request.find("Content-Length: ");
                    // 16 is the length of "Content-Length: ". The name is matched with exactly
                    // this case, and a request without it counts as having no body.
                    size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
                    if (request.size() >= end + 4 + length)
                        break;
                }
                if (!net::waitReadable(c, 20))
                    continue;
                net::IoResult r = net::recvSome(c, buf, sizeof buf);
                if (r.status != net::IoStatus::Done || r.bytes == 0)
                    break;
                request.append(buf, r.bytes);
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Stored before the response goes out, so a client that has its answer finds its
                // request in requests().
                m_requests.push_back(request);
            }
            // A client that went before it asked (a fetch cancelled) gets nothing.
            const std::string path = request.size() > 5 ? request.substr(5, request.find(' ', 5) - 5) : std::string();
            // The offset 5 skips "POST ": in "POST /split HTTP/1.1" the next space is at 11, which
            // gives "/split", so keys start with the slash.
            auto it = m_responses.find(path);
            const std::string response = it != m_responses.end()
                                             ? it->second
                                             : "HTTP/1.1 404 Not Found\r\nContent-Length: 22\r\n\r\n<h1>404 Not Found</h1>";
            // An offset of 0, or one at or past the end, sends the response whole.
            size_t split = m_splitAt > 0 && size_t(m_splitAt) < response.size() ? size_t(m_splitAt) : response.size();
            send(c, response.substr(0, split));
            if (split < response.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                send(c, response.substr(split));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            net::closeSocket(c);
        }
    }
    static void send(int c, const std::string& bytes)
    {
        // One call may take fewer bytes than offered, so the loop goes on from where it stopped.
        for (size_t sent = 0; sent < bytes.size();) {
            auto w = platform::net::sendSome(c, bytes.data() + sent, bytes.size() - sent);
            if (w.status != platform::net::IoStatus::Done)
                return;
            sent += w.bytes;
        }
    }

    std::map<std::string, std::string> m_responses;
    int m_splitAt;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

inline std::string httpOk(const std::string& body, bool withLength = true)
{
    return "HTTP/1.1 200 OK\r\n" + (withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") +
           "\r\n" + body;
}

}
