#pragma once
// TLS 1.3 over a connected TCP socket (OpenSSL), for the lobby connection when
// the lobby server is not on loopback. The same stream serves a server's
// accepted socket and a client's connection; the socket may be non-blocking,
// in which case each call reports WouldBlock and is repeated when the socket
// is ready (wantsWrite() tells which readiness). Bytes in and out are the
// plain frames: TLS only wraps them.

#include "platform/os/Net.h"

#include <memory>
#include <string>

namespace platform::net {

class TlsContext {
public:
    ~TlsContext();
    // A server's certificate chain and key (PEM files); null with a reason.
    static std::shared_ptr<TlsContext> server(const std::string& certFile, const std::string& keyFile,
                                              std::string& error);
    // A client that trusts only the CA certificates of caFile (PEM).
    static std::shared_ptr<TlsContext> client(const std::string& caFile, std::string& error);

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    TlsContext();
    std::unique_ptr<Impl> m_impl;
};

class TlsStream {
public:
    // serverName: the host the client expects the certificate to name (a DNS
    // name or an IPv4 address); ignored on the server side.
    TlsStream(std::shared_ptr<TlsContext> context, int fd, bool serverSide, const std::string& serverName = {});
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    bool valid() const;
    // Done once the handshake is over; WouldBlock: call again when the socket is ready.
    IoResult handshake();
    bool handshakeDone() const { return m_done; }
    IoResult read(void* buffer, size_t length);
    IoResult write(const void* data, size_t length);
    // The last call stopped because the socket must become writable (not readable).
    bool wantsWrite() const { return m_wantsWrite; }
    // Plain bytes already decrypted and waiting.
    size_t pending() const;
    // Why the handshake or the peer's certificate failed, for the log.
    std::string lastError() const { return m_error; }

    // Blocking handshake within a time-out (the client side); false with lastError().
    bool handshakeWithin(int timeoutMs);

private:
    IoResult result(int ret);

    std::shared_ptr<TlsContext> m_context;
    struct Session;
    std::unique_ptr<Session> m_session;
    int m_fd;
    bool m_done = false;
    bool m_wantsWrite = false;
    std::string m_error;
};

// Writes a new certificate authority and a server certificate it signs for
// host (a DNS name or an IPv4 address), with their keys, as PEM files.
bool writeTestCertificates(const std::string& caCertFile, const std::string& serverCertFile,
                           const std::string& serverKeyFile, const std::string& host, std::string& error);

}
