#pragma once
// An HTTP/1.1 server on a pool of worker threads, in plain TCP or TLS 1.3:
// every GET or POST goes to one handler with its path, parameters (query and
// form body together, and the form body alone) and headers. Bodies are capped
// and every request must arrive whole within its deadline, so a page request
// cannot hold memory or a worker for long.

#include "platform/http/FormData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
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

struct HttpServerOptions {
    size_t maxBodyBytes = 64 * 1024;
    int workers = 16;
    // A request's head and body must arrive whole within this, however the
    // bytes trickle in; so must the answer be taken.
    int requestDeadlineMs = 10000;
    // How long a kept-alive connection may wait for its next request.
    int idleMs = 5000;
    // PEM files of the certificate and key: with both, the server speaks TLS 1.3.
    std::string tlsCertFile;
    std::string tlsKeyFile;
};

class HttpServer {
public:
    explicit HttpServer(Handler handler, HttpServerOptions options = {});
    // False when the TLS certificate or key cannot be used (error says why).
    bool valid(std::string* error = nullptr) const;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds address:port (0 picks one); false when it cannot.
    bool listen(const std::string& address, uint16_t port);
    uint16_t port() const { return m_port; }
    // Serves on a thread of its own until stop() or destruction.
    void start();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_error;
};

}
