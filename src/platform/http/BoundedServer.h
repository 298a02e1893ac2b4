#pragma once
// cpp-httplib's server with every connection served under deadlines of our
// own, in plain TCP or TLS 1.3. cpp-httplib times each read alone, so a client
// that sends a byte now and then holds a worker for ever; here a request's
// head and body must arrive whole within one deadline, and its answer be
// taken within another, counted from its first byte written.

#include "platform/os/TlsStream.h"

#include <httplib.h>

#include <chrono>
#include <memory>

namespace platform::http {

struct ConnectionDeadlines {
    std::chrono::milliseconds request{10000}; // one request read whole; one answer written whole
    std::chrono::milliseconds idle{5000};     // between two requests on one connection
    size_t maxRequests = 20;                  // on one connection
};

class BoundedServer final : public httplib::Server {
public:
    // tls: the server's certificate and key; null for plain TCP.
    BoundedServer(ConnectionDeadlines deadlines, std::shared_ptr<net::TlsContext> tls)
        : m_deadlines(deadlines), m_tls(std::move(tls))
    {
    }

private:
    bool process_and_close_socket(socket_t sock) override;
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    ConnectionDeadlines m_deadlines;
    std::shared_ptr<net::TlsContext> m_tls;
};

}
