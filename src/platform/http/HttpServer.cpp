/*
 * Joins libmicrohttpd's loop thread, which does all socket work, to a worker pool that runs the
 * handlers. The loop gathers a request over several callbacks, refuses what the head already rules
 * out, then suspends the connection and posts a job. An answer from any thread is stored in the
 * exchange and resumes the connection, and the loop's next callback sends it. Stopping relies on
 * the gate, the count of open requests and the waiting list to get each one answered before the
 * loop ends. listen() must succeed before start(), which passes the socket on to the loop.
 */
#include "platform/http/HttpServer.h"

#include "platform/http/RequestDeadlines.h"
#include "platform/http/WorkerPool.h"
#include "platform/os/Net.h"
#include "platform/os/TlsStream.h"

#include <microhttpd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace platform::http {

std::string Request::param(const std::string& name) const
{
    // When a name occurs more than once, find() may return any of its values; read params itself
    // to see them all.
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// Looks only at the body's pairs, which serve() fills in for a url-encoded POST; otherwise the
// result is empty.
std::string Request::formParam(const std::string& name) const
{
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Names are stored in lower case, so a lookup for "Content-Type" finds nothing while
// "content-type" does.
std::string Request::header(const std::string& lowerName) const
{
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

namespace {

// Only TLS 1.3, as on the lobby port.
constexpr const char* kTlsPriorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3";
// Request heads and the loop's buffers of one connection live in this.
constexpr size_t kConnectionMemory = 32 * 1024;

std::string lower(std::string text)
{
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string addressText(const sockaddr* a)
{
    // A null address or another family leaves this empty.
    char text[INET6_ADDRSTRLEN] = "";
    if (a && a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a && a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text;
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    // Copying through rdbuf() does not touch the flags of in, so an empty file still counts as
    // read, while one that could not be opened gives false.
    return in.good() || in.eof();
}

Response plain(int status, const char* text)
{
    Response r;
    r.status = status;
    r.contentType = "text/plain";
    r.body = text;
    return r;
}

// One connection's own state beside the loop's.
struct Link {
    // Stays null when the library could not name the connection's descriptor.
    RequestDeadlines::Entry* timing = nullptr;
    std::string uri; // of its request under way, as sent (query and all)
};

// One request from its head to its answer.
struct Exchange {
    Request request;
    std::string body;
    // Set once the request is counted in handedOpen, so that onCompleted() takes off only what was
    // added.
    bool handed = false;
    std::optional<Response> answer; // set by a worker before it resumes the connection
};

// The requests handed to the handler and not answered yet. An answer comes
// once, from whichever thread; stop() answers those still waiting, and one
// that comes after that goes nowhere.
class Waiting {
public:
    // Borrows both pointers. They hold while the connection is suspended, so nothing may follow
    // them once the entry is answered.
    struct Entry {
        MHD_Connection* connection;
        Exchange* exchange;
        bool answered = false;
    };
    void add(Entry* entry)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_entries.insert(entry);
    }
    void deliver(Entry& entry, Response response)
    {
        // Held until the connection is resumed, so deliver() and close() can never both answer one
        // entry.
        std::lock_guard<std::mutex> guard(m_lock);
        // Returns before touching the exchange or the connection, which may be gone by the time a
        // second or late answer comes.
        if (entry.answered || m_closed)
            return;
        entry.answered = true;
        m_entries.erase(&entry);
        // The answer must be in place before the resume: the loop may call onRequest() at once,
        // send it and delete the exchange.
        entry.exchange->answer = std::move(response);
        MHD_resume_connection(entry.connection);
    }
    void close()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the same lock as the answers below, so each delivery comes either wholly
        // before this or not at all.
        m_closed = true;
        for (Entry* entry : m_entries) {
            entry->answered = true;
            entry->exchange->answer = plain(503, "503 Service Unavailable\n");
            MHD_resume_connection(entry->connection);
        }
        // Cleared only after the loop, since erasing inside it would invalidate the iterator in
        // use.
        m_entries.clear();
    }

private:
    std::mutex m_lock;
    bool m_closed = false;
    std::unordered_set<Entry*> m_entries;
};

}

// The library hands this object back as cls to the static callbacks, which run on the loop;
// workers enter through serve().
struct HttpServer::Impl {
    AsyncHandler handler;
    HttpServerOptions options;
    std::string certPem, keyPem;
    int listenFd = -1;
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<RequestDeadlines> deadlines;
    std::unique_ptr<WorkerPool> workers;
    // Shared because a handler may keep its respond callback longer than the server lives; the
    // callback holds the list by its own reference.
    std::shared_ptr<Waiting> waiting;
    std::mutex gate; // orders handing requests over against stopping
    bool stopping = false;
    // Requests handed over whose answers are not sent yet: stop() lets the
    // loop send those it answers itself before the loop ends.
    std::condition_variable handedDone;
    size_t handedOpen = 0; // under gate

    // Gives back what onConnection() stored for the connection, or null when there is nothing, so
    // callers test it.
    static Link* linkOf(MHD_Connection* connection)
    {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Link*>(info->socket_context) : nullptr;
    }

    static void onConnection(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code)
    {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            auto* link = new Link;
            link->timing =
                fd ? self->deadlines->opened(fd->connect_fd, client ? addressText(client->client_addr) : std::string())
                   : nullptr;
            *context = link;
        } else if (auto* link = static_cast<Link*>(*context)) {
            // The timing entry is closed while the link that points to it still exists.
            self->deadlines->closed(link->timing);
            delete link;
            *context = nullptr;
        }
    }

    static void* onUri(void* cls, const char* uri, MHD_Connection* connection)
    {
        if (Link* link = linkOf(connection)) {
            // Copied, because begin() needs the query later and the library's text is not ours to
            // keep.
            link->uri = uri;
            static_cast<Impl*>(cls)->deadlines->requestBegins(link->timing);
        }
        // The library uses this result as the request's first state pointer; null is how
        // onRequest() recognises its first call.
        return nullptr;
    }

    static void onCompleted(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode)
    {
        auto* self = static_cast<Impl*>(cls);
        // Runs at the end of each request, sent or broken off. The count changes under the gate so
        // that stop() cannot miss the wake-up between its test and its wait.
        if (auto* exchange = static_cast<Exchange*>(*state); exchange && exchange->handed) {
            std::lock_guard<std::mutex> guard(self->gate);
            if (--self->handedOpen == 0)
                self->handedDone.notify_all();
        }
        delete static_cast<Exchange*>(*state);
        *state = nullptr;
        if (Link* link = linkOf(connection))
            static_cast<Impl*>(cls)->deadlines->answered(link->timing);
    }

    // Called several times for one request. A POST whose body comes in two pieces takes five
    // calls: the head, each piece, the end of the body (which hands it over), and one after the
    // resume to send the answer.
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadSize, void** state)
    {
        auto* self = static_cast<Impl*>(cls);
        auto* exchange = static_cast<Exchange*>(*state);
        if (!exchange) {
            exchange = new Exchange;
            *state = exchange;
            if (Link* link = linkOf(connection))
                self->deadlines->headIn(link->timing);
            // A refusal is queued on this first call, before any body is taken in.
            if (auto refusal = self->begin(connection, url, method, exchange->request))
                return self->answer(connection, *refusal);
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // Tested before appending, so the stored body never exceeds the limit. This also
            // covers chunked bodies, whose length nobody announced.
            if (exchange->body.size() + *uploadSize > self->options.maxBodyBytes) {
                // The loop cannot answer while a body still arrives: the
                // connection is closed before another byte is read.
                return MHD_NO;
            }
            // Setting the size to zero afterwards tells the library that the whole piece was used;
            // what is left over would be offered again.
            exchange->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (exchange->answer)
            return self->answer(connection, *exchange->answer);
        // Already with a worker but not answered: another call must not hand it over twice.
        if (exchange->handed)
            return MHD_YES;
        return self->handOver(connection, exchange);
    }

    // The head is in: refuses at once what no body could mend.
    std::optional<Response> begin(MHD_Connection* connection, const char* url, const char* method, Request& request)
    {
        request.method = method;
        request.path = url;
        const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        request.remoteAddress = client ? addressText(client->client_addr) : std::string();
        // Lower-cased names make lookups independent of the client's spelling. emplace keeps the
        // first of a repeated header and ignores the later ones.
        MHD_get_connection_values(
            connection, MHD_HEADER_KIND,
            [](void* headers, MHD_ValueKind, const char* name, const char* value) {
                static_cast<std::map<std::string, std::string>*>(headers)->emplace(lower(name), value ? value : "");
                return MHD_YES;
            },
            &request.headers);
        if (Link* link = linkOf(connection)) {
            // Parameters come from our own parser, for the query and a form body alike.
            size_t query = link->uri.find('?');
            if (query != std::string::npos)
                parseForm(std::string_view(link->uri).substr(query + 1), request.params);
        }
        if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
            return plain(405, "405 Method Not Allowed\n");
        // Empty stands for a missing header too, which is what the 411 test below relies on.
        const std::string length = request.header("content-length");
        const bool chunked = lower(request.header("transfer-encoding")).find("chunked") != std::string::npos;
        if (request.method == "POST" && length.empty() && !chunked)
            return plain(411, "411 Length Required\n");
        if (!length.empty() && !chunked) {
            // The loop has refused a malformed length already.
            unsigned long long announced = std::strtoull(length.c_str(), nullptr, 10);
            if (announced > options.maxBodyBytes)
                return plain(413, "413 Payload Too Large\n");
        }
        return std::nullopt;
    }

    MHD_Result handOver(MHD_Connection* connection, Exchange* exchange)
    {
        // Held from the test to the post: a request either sees that the server is stopping, or is
        // counted and queued before stop() can go on.
        std::lock_guard<std::mutex> guard(gate);
        if (stopping)
            return answer(connection, plain(503, "503 Service Unavailable\n"));
        exchange->handed = true;
        ++handedOpen;
        if (Link* link = linkOf(connection))
            deadlines->handedOver(link->timing);
        // Must come before the post; a quick worker could otherwise resume a connection that is
        // not suspended yet.
        MHD_suspend_connection(connection);
        // Shared by the job and each copy of the respond callback, so a late or second answer
        // still finds the answered flag.
        auto entry = std::make_shared<Waiting::Entry>(Waiting::Entry{connection, exchange});
        waiting->add(entry.get());
        workers->post([this, entry, waiting = waiting] {
            serve(*entry->exchange, [waiting, entry](Response r) { waiting->deliver(*entry, std::move(r)); });
        });
        return MHD_YES;
    }

    void serve(Exchange& exchange, const Respond& respond)
    {
        {
            // Jobs still queued when a stop begins are refused here instead of run. The gate is
            // released before the handler, which would otherwise block the loop for as long as it
            // works.
            std::lock_guard<std::mutex> guard(gate);
            if (stopping)
                return respond(plain(503, "503 Service Unavailable\n"));
        }
        Request& request = exchange.request;
        // rfind from position 0 tests for a prefix, so a type followed by "; charset=utf-8"
        // matches too.
        if (request.method == "POST"
            && request.header("content-type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            parseForm(exchange.body, request.form);
            // Adds to the query's pairs without replacing them: with "id=1" in the address and
            // "id=2" in the body, params holds both, the query's first.
            request.params.insert(request.form.begin(), request.form.end());
        }
        try {
            handler(request, respond);
        } catch (const std::exception&) {
            respond(plain(500, "500 Internal Server Error\n")); // nothing when it answered before it threw
        }
    }

    MHD_Result answer(MHD_Connection* connection, const Response& response)
    {
        // The library copies the body, since the Response may be a temporary or go away with the
        // exchange before the last byte is sent. The const_cast only suits the C signature.
        MHD_Response* out = MHD_create_response_from_buffer(response.body.size(), const_cast<char*>(response.body.data()),
                                                            MHD_RESPMEM_MUST_COPY);
        // MHD_NO makes the library close the connection without an answer.
        if (!out)
            return MHD_NO;
        for (const auto& [name, value] : response.headers)
            MHD_add_response_header(out, name.c_str(), value.c_str());
        MHD_add_response_header(out, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
        MHD_add_response_header(out, "X-Content-Type-Options", "nosniff");
        if (Link* link = linkOf(connection))
            deadlines->answering(link->timing);
        MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), out);
        // Drops only our reference; a queued response is kept by the library until it is sent.
        MHD_destroy_response(out);
        return queued;
    }
};

// Wraps a plain handler as one that responds before it returns, so both kinds take the same path.
HttpServer::HttpServer(Handler handler, HttpServerOptions options)
    : HttpServer(AsyncHandler([handler = std::move(handler)](const Request& r, Respond respond) { respond(handler(r)); }),
                 std::move(options))
{
}

HttpServer::HttpServer(AsyncHandler handler, HttpServerOptions options) : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    m_impl->options = options;
    // Naming just one of the two files already asks for TLS. A failure is kept in m_error, where
    // valid() reports it and listen() refuses to go on; each later check runs only while it is
    // empty, so the first reason stays.
    if (!options.tlsCertFile.empty() || !options.tlsKeyFile.empty()) {
        // Checked here so a bad pair is told before anything is bound.
        if (!net::TlsContext::server(options.tlsCertFile, options.tlsKeyFile, m_error) && m_error.empty())
            m_error = "cannot use the TLS certificate and key";
        else if (m_error.empty() && !MHD_is_feature_supported(MHD_FEATURE_TLS))
            m_error = "this libmicrohttpd has no TLS";
        else if (m_error.empty()
                 && (!readFile(options.tlsCertFile, m_impl->certPem) || !readFile(options.tlsKeyFile, m_impl->keyPem)))
            m_error = "cannot read the TLS certificate and key";
    }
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
    // Still open only when no start succeeded, because start() gives the socket away and sets this
    // to -1.
    if (m_impl->listenFd >= 0)
        net::closeSocket(m_impl->listenFd);
}

bool HttpServer::listen(const std::string& address, uint16_t port)
{
    if (!m_error.empty() || m_impl->listenFd >= 0)
        return false;
    const uint32_t host = net::resolveIPv4(address);
    if (host == 0xFFFFFFFFu && address != "255.255.255.255")
        return false;
    m_impl->listenFd = net::listenTcp(host, port);
    if (m_impl->listenFd < 0)
        return false;
    // Read back from the socket, as port 0 leaves the choice to the system.
    m_port = net::localPort(m_impl->listenFd);
    return true;
}

bool HttpServer::start()
{
    Impl& d = *m_impl;
    if (d.listenFd < 0 || d.daemon)
        return false;
    const HttpServerOptions& o = d.options;
    d.stopping = false;
    // Values too small to work with are raised: at least one connection in all and one per
    // address, and no deadline under 100 ms.
    ConnectionRoom room;
    room.maxConnections = std::max(1, o.maxConnections);
    room.maxPerAddress = std::max(1, o.maxConnectionsPerAddress);
    room.headGrace = std::chrono::milliseconds(std::max(0, o.headGraceMs));
    d.deadlines = std::make_unique<RequestDeadlines>(std::chrono::milliseconds(std::max(100, o.requestDeadlineMs)),
                                                     std::chrono::milliseconds(std::max(100, o.idleMs)), room);
    d.workers = std::make_unique<WorkerPool>(std::max(1, o.workers));
    d.waiting = std::make_shared<Waiting>();
    // With 100 connections the loop's limit is 100 + 25 = 125, with 20 it is 20 + 16 = 36. The
    // library's timeout takes whole seconds, so idleMs is rounded up: 1500 becomes 2, and 200
    // becomes 1 and not 0, which would mean no timeout.
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_LISTEN_SOCKET, d.listenFd, nullptr},
        // The places are shared out by the deadlines' watcher; the loop takes
        // a few more, for newcomers it turns away and connections cut but not yet closed.
        {MHD_OPTION_CONNECTION_LIMIT, room.maxConnections + std::max(16, room.maxConnections / 4), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, (o.idleMs + 999) / 1000), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(kConnectionMemory), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::onConnection), &d},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Impl::onUri), &d},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::onCompleted), &d},
    };
    // Without the suspend flag, handOver() could not park a connection while a worker has its
    // request.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (!d.certPem.empty()) {
        flags |= MHD_USE_TLS;
        // The library gets pointers, not copies made here; the texts are members of Impl and so
        // outlive the daemon.
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(d.certPem.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(d.keyPem.c_str())});
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)});
    }
    // Ends the array; the MHD_OPTION_END in the call below ends the argument list.
    items.push_back({MHD_OPTION_END, 0, nullptr});
    // The port argument is 0 because the listening socket is passed in ready made.
    d.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::onRequest, &d, MHD_OPTION_ARRAY, items.data(),
                                MHD_OPTION_END);
    if (!d.daemon) {
        // With no daemon stop() returns at once, so the pool and the deadlines have to be dropped
        // here.
        d.workers.reset();
        d.deadlines.reset();
        return false;
    }
    // The loop owns the socket now and closes it when it stops.
    d.listenFd = -1;
    return true;
}

void HttpServer::stop()
{
    Impl& d = *m_impl;
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!d.daemon)
        return;
    {
        std::lock_guard<std::mutex> guard(d.gate);
        // From here on handOver() and serve() both refuse with 503, so handedOpen can only fall.
        d.stopping = true;
    }
    // Every request handed over is answered and its connection resumed
    // before the loop stops: the loop must not stop with one suspended.
    d.workers->finish();
    // Gives 503 to requests whose handler kept the callback for later; an answer that still comes
    // finds the list closed.
    d.waiting->close();
    {
        // The refusals just given are sent by the loop; a client that reads
        // none of them is not waited for long.
        std::unique_lock<std::mutex> guard(d.gate);
        // Waiting releases the gate, which onCompleted() needs to count down.
        d.handedDone.wait_for(guard, std::chrono::seconds(2), [&] { return d.handedOpen == 0; });
    }
    // Ending the loop still runs callbacks for open connections, and these use the deadlines, so
    // those are dropped only afterwards.
    MHD_stop_daemon(d.daemon);
    d.daemon = nullptr;
    d.workers.reset();
    d.waiting.reset();
    d.deadlines.reset();
}

}
