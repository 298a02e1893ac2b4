#pragma once
// An HTTP/1.1 server in plain TCP or TLS 1.3 (libmicrohttpd): its event loop
// reads every request, and a pool of worker threads runs the one handler on
// each complete GET or POST with its path, parameters (query and form body
// together, and the form body alone) and headers. No worker waits on a
// client: an idle or half-sent request costs a connection, and connections
// are capped in all and per address, and one waiting for its head gives way
// to a newcomer when all are taken. Bodies are capped whatever their
// framing, and every request must arrive whole within its deadline.
//
// A handler that must wait for work done elsewhere (a password hash) takes
// the answer's Respond instead of returning it, and calls it when the work is
// done, from any thread: its worker serves other requests meanwhile.

#include "platform/http/FormData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::http {

struct Request {
    std::string method; // "GET" or "POST"
    std::string path;   // decoded, without the query
    Params params;
    Params form; // the form body's alone: what must not come from an address
    std::map<std::string, std::string> headers; // names in lower case
    std::string remoteAddress;

    // The first value of a parameter, or "" when there is none.
    std::string param(const std::string& name) const;
    bool has(const std::string& name) const { return params.count(name) > 0; }
    // The first value of a form-body field, or "".
    std::string formParam(const std::string& name) const;
    bool hasForm(const std::string& name) const { return form.count(name) > 0; }
    std::string header(const std::string& lowerName) const;
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using Handler = std::function<Response(const Request&)>;
// Gives the request its answer; call it once, from any thread. Once the
// server has stopped it does nothing.
using Respond = std::function<void(Response)>;
using AsyncHandler = std::function<void(const Request&, Respond)>;

struct HttpServerOptions {
    // Whatever the framing: an announced length over it is answered 413 at
    // once, a chunked body that passes it has its connection closed at once
    // (the library answers nothing while a body still arrives), and a post
    // with neither length nor chunks is answered 411.
    size_t maxBodyBytes = 64 * 1024;
    // Threads that run the handler on complete requests.
    int workers = 16;
    // A request's head and body must arrive whole within this, however the
    // bytes trickle in; so must the answer be taken.
    int requestDeadlineMs = 10000;
    // How long a connection may stay silent (rounded up to whole seconds),
    // and a kept-alive one wait for its next request.
    int idleMs = 5000;
    // Connections open at once, in all and from one address. One address's
    // share shrinks as the service fills (never under two), and when all are
    // taken a newcomer gets the place of a connection that has not sent a
    // whole request head for headGraceMs, from the address holding the most.
    int maxConnections = 512;
    int maxConnectionsPerAddress = 32;
    int headGraceMs = 3000;
    // PEM files of the certificate and key: with both, the server speaks TLS 1.3.
    std::string tlsCertFile;
    std::string tlsKeyFile;
};

class HttpServer {
public:
    explicit HttpServer(Handler handler, HttpServerOptions options = {});
    explicit HttpServer(AsyncHandler handler, HttpServerOptions options = {});
    // False when the TLS certificate or key cannot be used (error says why).
    bool valid(std::string* error = nullptr) const;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds address:port (0 picks one); false when it cannot.
    bool listen(const std::string& address, uint16_t port);
    uint16_t port() const { return m_port; }
    // Serves on threads of its own until stop() or destruction; false when
    // the server cannot start (nothing bound, or the TLS pair refused).
    bool start();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    uint16_t m_port = 0;
    std::string m_error;
};

}
