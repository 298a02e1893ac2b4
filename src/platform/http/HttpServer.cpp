#include "platform/http/HttpServer.h"

#include "platform/http/BoundedServer.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>

namespace platform::http {

std::string Request::param(const std::string& name) const
{
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

std::string Request::formParam(const std::string& name) const
{
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

std::string Request::header(const std::string& lowerName) const
{
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

struct HttpServer::Impl {
    std::unique_ptr<BoundedServer> server;
    Handler handler;

    void serve(const httplib::Request& in, const std::string& body, httplib::Response& out)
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
        if (in.method == "POST" && type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            parseForm(body, request.form);
            request.params.insert(request.form.begin(), request.form.end());
        }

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
    std::shared_ptr<net::TlsContext> tls;
    if (!options.tlsCertFile.empty() || !options.tlsKeyFile.empty()) {
        tls = net::TlsContext::server(options.tlsCertFile, options.tlsKeyFile, m_error);
        if (!tls && m_error.empty())
            m_error = "cannot use the TLS certificate and key";
    }
    ConnectionDeadlines deadlines;
    deadlines.request = std::chrono::milliseconds(std::max(100, options.requestDeadlineMs));
    deadlines.idle = std::chrono::milliseconds(std::max(100, options.idleMs));
    m_impl->server = std::make_unique<BoundedServer>(deadlines, std::move(tls));
    httplib::Server& s = *m_impl->server;
    s.set_payload_max_length(options.maxBodyBytes);
    int workers = std::max(1, options.workers);
    s.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    Impl* impl = m_impl.get();
    s.Get(".*", [impl](const httplib::Request& in, httplib::Response& out) { impl->serve(in, in.body, out); });
    // A post's body is read here, not by cpp-httplib's form reader, which
    // refuses form bodies over 8 KiB whatever the server's own cap: the cap is
    // maxBodyBytes alone.
    s.Post(".*", [impl](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
        std::string body;
        const bool whole = reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        if (!whole) {
            // Over maxBodyBytes (cpp-httplib said 413) or cut short.
            out.status = out.status == 413 ? 413 : 400;
            out.set_content(out.status == 413 ? "413 Payload Too Large\n" : "400 Bad Request\n", "text/plain");
            return;
        }
        impl->serve(in, body, out);
    });
}

bool HttpServer::valid(std::string* error) const
{
    if (error)
        *error = m_error;
    return m_error.empty();
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::listen(const std::string& address, uint16_t port)
{
    if (!m_error.empty())
        return false;
    if (port == 0) {
        int bound = m_impl->server->bind_to_any_port(address);
        if (bound <= 0)
            return false;
        m_port = static_cast<uint16_t>(bound);
        return true;
    }
    if (!m_impl->server->bind_to_port(address, port))
        return false;
    m_port = port;
    return true;
}

void HttpServer::start()
{
    m_thread = std::thread([this] { m_impl->server->listen_after_bind(); });
}

void HttpServer::stop()
{
    m_impl->server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

}
