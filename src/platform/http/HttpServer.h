#pragma once
// An HTTP/1.1 server on a few worker threads: every GET or POST goes to one
// handler with its path, parameters (query and form body together) and
// headers. Bodies are capped and slow senders time out, so a page request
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
    std::map<std::string, std::string> headers; // names in lower case
    std::string remoteAddress;

    // The first value of a parameter, or "" when there is none.
    std::string param(const std::string& name) const;
    bool has(const std::string& name) const { return params.count(name) > 0; }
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
    int readTimeoutSeconds = 5;
    int workers = 4;
};

class HttpServer {
public:
    explicit HttpServer(Handler handler, HttpServerOptions options = {});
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
};

}
