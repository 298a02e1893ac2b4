#include "platform/http/HttpServer.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>

namespace platform::http {

std::string Request::param(const std::string& name) const
{
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

std::string Request::header(const std::string& lowerName) const
{
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

struct HttpServer::Impl {
    httplib::Server server;
    Handler handler;

    void serve(const httplib::Request& in, httplib::Response& out)
    {
        Request request;
        request.method = in.method;
        request.path = in.path;
        request.remoteAddress = in.remote_addr;
        for (const auto& [name, value] : in.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            request.headers.emplace(std::move(lower), value);
        }
        // Parameters come from our own parser, for the query and a form body alike.
        size_t query = in.target.find('?');
        if (query != std::string::npos)
            parseForm(std::string_view(in.target).substr(query + 1), request.params);
        std::string type = in.get_header_value("Content-Type");
        if (in.method == "POST" && type.rfind("application/x-www-form-urlencoded", 0) == 0)
            parseForm(in.body, request.params);

        Response response = handler(request);
        out.status = response.status;
        for (const auto& [name, value] : response.headers)
            out.set_header(name, value);
        out.set_header("X-Content-Type-Options", "nosniff");
        out.set_content(response.body, response.contentType.c_str());
    }
};

HttpServer::HttpServer(Handler handler, HttpServerOptions options) : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    httplib::Server& s = m_impl->server;
    s.set_payload_max_length(options.maxBodyBytes);
    s.set_read_timeout(options.readTimeoutSeconds, 0);
    s.set_write_timeout(options.readTimeoutSeconds, 0);
    s.set_keep_alive_max_count(20);
    int workers = std::max(1, options.workers);
    s.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    Impl* impl = m_impl.get();
    auto serve = [impl](const httplib::Request& in, httplib::Response& out) { impl->serve(in, out); };
    s.Get(".*", serve);
    s.Post(".*", serve);
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::listen(const std::string& address, uint16_t port)
{
    if (port == 0) {
        int bound = m_impl->server.bind_to_any_port(address);
        if (bound <= 0)
            return false;
        m_port = static_cast<uint16_t>(bound);
        return true;
    }
    if (!m_impl->server.bind_to_port(address, port))
        return false;
    m_port = port;
    return true;
}

void HttpServer::start()
{
    m_thread = std::thread([this] { m_impl->server.listen_after_bind(); });
}

void HttpServer::stop()
{
    m_impl->server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

}
