/*
 * Sends one form by HTTP POST over a new connection, plain or through TLS when a CA file is set,
 * and collects the response until its length is reached, the server closes, an error occurs or the
 * time runs out. The returned stream keeps the header but is positioned at the body, with a zero
 * byte appended. Failures before reading starts return an empty stream instead. The status is kept
 * beside it and stays 0 when no status line was understood.
 */
#include "atrium/core/CzHttpCli.h"

#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"
#include "foundation/core/LogModules.h"
#include "platform/os/TlsStream.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using NzFoundation::CzByteStream;

namespace {

constexpr NzFoundation::CzLogCategory kHttpLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::HttpForms);

// The number behind the first occurrence of key (letters compared without case), or -1.
long numberAfter(const std::string& header, const std::string& key)
{
    auto it = std::search(header.begin(), header.end(), key.begin(), key.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (it == header.end())
        return -1;
    // Only spaces are skipped, and a digit must follow, so a negative or missing number gives -1.
    // The string's closing zero ends the loop at the latest.
    const char* p = header.c_str() + (it - header.begin()) + key.size();
    while (*p == ' ')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return -1;
    return std::strtol(p, nullptr, 10);
}

}

// Returns the offset just behind the blank line, accepting both bare line feeds and carriage
// return pairs. In "A\r\n\r\nB" the line feed at 2 is followed by a pair, giving 5, the offset of
// "B". 0 can mean "not found yet" because a real result is at least 2.
uint32_t CzHttpCli::findHeaderEnd(CzByteStream& stream)
{
    const uint8_t* bytes = stream.data();
    const uint32_t size = stream.size();
    for (uint32_t i = stream.readPos(); i + 1 < size; ++i) {
        if (bytes[i] != '\n')
            continue;
        if (bytes[i + 1] == '\n')
            return i + 2;
        if (bytes[i + 1] == '\r' && i + 2 < size && bytes[i + 2] == '\n')
            return i + 3;
    }
    return 0;
}

CzByteStream CzHttpCli::post(const std::string& path, const std::string& host, uint16_t port, const CzParamMap* params,
                             int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    CzByteStream response(10240);
    // Set before the name lookup and the connection, so the time these take is lost to sending and
    // reading.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    m_status = 0;

    // Without parameters the request is still a POST, with a content length of 0.
    const std::string body = params ? params->toFormBody() : std::string();
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // The limit covers the head and the form together. The status is already 0 here, so the caller
    // does not see that of an earlier request.
    if (request.size() > kMaxRequestBytes) {
        NZ_ERROR(kHttpLog, "[Error] CzHttpCli::post(); request too long:[%d], host:[%s:%d]\n",
                 static_cast<int>(request.size()), host.c_str(), port);
        return response;
    }

    NzMessaging::CzCliSocket socket;
    uint32_t address = NzMessaging::CzSocket::getInetAddr(host);
    // Stays -1 when the lookup or the start of the connection fails, so these share the error path
    // below with a connection that never completes.
    int r = -1;
    if (address != 0xFFFFFFFFu && socket.nonBlockConnect(address, port))
        r = socket.isConnected(timeoutMs);
    if (r != 0) {
        NZ_ERROR(kHttpLog, "[Error] CzHttpCli::post(); isConnected failed:[%d], host:[%s:%d]\n", r, host.c_str(), port);
        return response;
    }
    // m_fd names the socket only while this call has it open; each return below sets it back to -1
    // first.
    m_fd = socket.fd();
    auto msLeft = [&deadline] {
        // Cut off at 0, so a passed deadline never becomes a negative wait.
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    std::unique_ptr<platform::net::TlsStream> tls;
    if (!m_caFile.empty()) {
        std::string why;
        auto context = platform::net::TlsContext::client(m_caFile, why);
        if (context)
            tls = std::make_unique<platform::net::TlsStream>(context, socket.fd(), false, host);
        // A missing context leaves tls null, and then the reason is in why; a failed handshake has
        // it in the stream. Either way nothing of the request has been sent, and there is no
        // falling back to a plain connection.
        if (!tls || !tls->handshakeWithin(msLeft())) {
            NZ_ERROR(kHttpLog, "[Error] CzHttpCli::post(); TLS failed:[%s], host:[%s:%d]\n",
                     tls ? tls->lastError().c_str() : why.c_str(), host.c_str(), port);
            m_fd = -1;
            return response;
        }
    }
    // The head only: the body may hold a password or a token, which no log keeps.
    NZ_TRACE(kHttpLog, "Sending%s:\n%s(a form of %d bytes)\n", tls ? " through TLS" : "",
             request.substr(0, request.size() - body.size()).c_str(), static_cast<int>(body.size()));
    size_t sent = 0;
    if (tls) {
        r = 0;
        // A write may take only part of the request, so the next one goes on from sent. TLS may
        // need to read before it can write, hence the choice of what to wait for. Waits last at
        // most 100 ms, after which the write is tried again.
        while (sent < request.size() && r == 0) {
            platform::net::IoResult w = tls->write(request.data() + sent, request.size() - sent);
            if (w.status == platform::net::IoStatus::Done)
                sent += w.bytes;
            else if (w.status != platform::net::IoStatus::WouldBlock || msLeft() == 0)
                r = -1;
            else if (tls->wantsWrite())
                platform::net::waitConnected(socket.fd(), std::min(msLeft(), 100));
            else
                platform::net::waitReadable(socket.fd(), std::min(msLeft(), 100));
        }
    } else {
        r = socket.send(request.data(), request.size(), sent, 100);
    }
    if (r != 0) {
        NZ_ERROR(kHttpLog, "[Error] CzHttpCli::post(); send failed:[%d], host:[%s:%d]\n", r, host.c_str(), port);
        m_fd = -1;
        return response;
    }

    uint32_t headerEnd = 0;
    long contentLength = -1;
    std::vector<uint8_t> buffer(20480);
    // When the deadline ends this loop, what has arrived so far is still returned, and the status
    // may already be 200.
    while (Clock::now() < deadline) {
        size_t got = 0;
        if (tls) {
            platform::net::IoResult in = tls->read(buffer.data(), buffer.size());
            if (in.status == platform::net::IoStatus::WouldBlock) {
                platform::net::waitReadable(socket.fd(), std::min(msLeft(), 10));
                continue;
            }
            if (in.status != platform::net::IoStatus::Done) {
                // An orderly close becomes -5 and is not logged, since it is the normal end of a
                // response without a length; other failures become -1 and are.
                r = in.status == platform::net::IoStatus::Closed ? -5 : -1;
                if (r == -1)
                    NZ_WARN(kHttpLog, "[Waring] CzHttpCli::post(); recv ret:[%d]; readLen:[0]; uri:[%s][%s][%d]\n", r,
                            host.c_str(), path.c_str(), port);
                break; // a response without a length ends when the server closes
            }
            got = in.bytes;
        } else {
            size_t waiting = socket.getUnreadDataLength();
            // No waiting bytes can mean either that none have come yet or that the server has
            // closed, so the socket is asked which before sleeping.
            if (waiting == 0) {
                if (platform::net::peerClosed(socket.fd()))
                    break; // a response without a length ends when the server closes
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            r = socket.recv(buffer.data(), std::min(waiting, buffer.size()), got, 80);
            if (r == -5 || r == -1) {
                NZ_WARN(kHttpLog, "[Waring] CzHttpCli::post(); recv ret:[%d]; readLen:[%d]; uri:[%s][%s][%d]\n", r,
                        static_cast<int>(got), host.c_str(), path.c_str(), port);
                break;
            }
        }
        response.writeBytes(buffer.data(), got);
        // Looked for again after each piece until found, because the blank line may be split
        // between two reads. The read position is still 0, so the result is also the header's
        // length.
        if (headerEnd == 0 && (headerEnd = findHeaderEnd(response)) != 0) {
            const std::string header(reinterpret_cast<const char*>(response.data()), headerEnd);
            // "HTTP/1.1 200 OK" gives 200. A missing number comes back as -1 and is raised to 0,
            // which leads to the second try with HTTP/1.0.
            m_status = static_cast<int>(std::max(0L, numberAfter(header, "HTTP/1.1 ")));
            if (m_status == 0)
                m_status = static_cast<int>(std::max(0L, numberAfter(header, "HTTP/1.0 ")));
            // The leading line feed ties the name to the start of a line, so "X-Content-Length:"
            // does not match.
            contentLength = numberAfter(header, "\nContent-Length:");
            if (contentLength < 0)
                NZ_WARN(kHttpLog, "[Waring] CzHttpCli::post(); No content length [%s][%s][%d]\n", host.c_str(),
                        path.c_str(), port);
        }
        // With a header of 120 bytes and a length of 30, reading stops at 150 bytes. The 64-bit
        // sum keeps a huge length from wrapping round to a small one. Without a length, only a
        // close, an error or the deadline ends the loop.
        if (headerEnd != 0 && contentLength >= 0 && response.size() >= headerEnd + uint64_t(contentLength))
            break;
    }
    // The TLS stream works on the socket's descriptor, so it goes first, while that is still open.
    tls.reset();
    socket.close();
    m_fd = -1;
    // Lets callers read the body as a C string. Those that need the exact size must take one off,
    // as CuUpdateCheck::fetchFile() does.
    response.writeU8(0);
    if (m_status != 200)
        NZ_WARN(kHttpLog, "[Warning] HttpCli.post() http://%s:%d%s, Http return code: %d\n", host.c_str(), port,
                path.c_str(), m_status);
    // If no blank line was found this is 0, and the caller gets whatever arrived from its first
    // byte.
    response.setReadPos(headerEnd);
    return response;
}
