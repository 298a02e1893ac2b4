/*
 * Carries bytes over TLS 1.3 with OpenSSL on a socket that the caller opens and closes, and can
 * also write a test CA with a server certificate. A TlsContext holds settings and certificates
 * that several streams can share; each TlsStream keeps its context and one SSL session. read() and
 * write() first finish the handshake, and a failed OpenSSL call in any of the three goes through
 * result(), which turns it into an IoResult and updates m_wantsWrite. After WouldBlock, wait for
 * the readiness that wantsWrite() names and repeat the same call.
 */
#include "platform/os/TlsStream.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace platform::net {

namespace {

// Reports the earliest queued error, then empties the queue. SSL_get_error() looks at this
// thread's queue, so a leftover entry could make a later call appear to have failed.
std::string openSslError(const char* what)
{
    unsigned long e = ERR_get_error();
    char text[256] = "";
    if (e)
        ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    return std::string(what) + (e ? ": " : "") + text;
}

bool isIPv4(const std::string& host)
{
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

}

struct TlsContext::Impl {
    SSL_CTX* ctx = nullptr;
    // SSL_CTX_free() accepts null, so a failed setup can just drop the context.
    ~Impl() { SSL_CTX_free(ctx); }
};

TlsContext::TlsContext() : m_impl(std::make_unique<Impl>()) {}
TlsContext::~TlsContext() = default;

std::shared_ptr<TlsContext> TlsContext::server(const std::string& certFile, const std::string& keyFile,
                                               std::string& error)
{
    std::shared_ptr<TlsContext> c(new TlsContext);
    c->m_impl->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX* ctx = c->m_impl->ctx;
    if (!ctx || !SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION)
        || SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(ctx) != 1) {
        error = openSslError("cannot set up the TLS server");
        return nullptr;
    }
    // A write may finish after one record, and its repeat after WouldBlock may pass the same bytes
    // from another address, as when the caller's buffer has been reallocated.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    // TLS 1.3 servers send session tickets after the handshake by default; with none sent and no
    // cache, every connection does a full handshake.
    SSL_CTX_set_num_tickets(ctx, 0);
    return c;
}

std::shared_ptr<TlsContext> TlsContext::client(const std::string& caFile, std::string& error)
{
    std::shared_ptr<TlsContext> c(new TlsContext);
    c->m_impl->ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX* ctx = c->m_impl->ctx;
    if (!ctx || !SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION)
        || SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
        error = openSslError("cannot set up the TLS client");
        return nullptr;
    }
    // Just caFile was loaded, not the system's default store, so the handshake fails for a server
    // whose chain does not lead to a certificate in that file.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return c;
}

struct TlsStream::Session {
    SSL* ssl = nullptr;
    ~Session() { SSL_free(ssl); }
};

TlsStream::TlsStream(std::shared_ptr<TlsContext> context, int fd, bool serverSide, const std::string& serverName)
    : m_context(std::move(context)), m_session(std::make_unique<Session>()), m_fd(fd)
{
    if (!m_context)
        return;
    SSL* ssl = SSL_new(m_context->impl().ctx);
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        SSL_free(ssl);
        return;
    }
    m_session->ssl = ssl;
    if (serverSide) {
        SSL_set_accept_state(ssl);
        return;
    }
    SSL_set_connect_state(ssl);
    // An address is matched against the certificate's IP entries and is not sent as the server
    // name, because SNI carries DNS names only. A DNS name is both sent and checked.
    if (isIPv4(serverName)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), serverName.c_str());
    } else if (!serverName.empty()) {
        SSL_set_tlsext_host_name(ssl, serverName.c_str());
        SSL_set1_host(ssl, serverName.c_str());
    }
}

TlsStream::~TlsStream() = default;

bool TlsStream::valid() const
{
    return m_session && m_session->ssl;
}

// Call this straight after the failed operation and on the same thread, since SSL_get_error()
// depends on that thread's error queue.
IoResult TlsStream::result(int ret)
{
    m_wantsWrite = false;
    int e = SSL_get_error(m_session->ssl, ret);
    switch (e) {
    case SSL_ERROR_WANT_READ:
        return {IoStatus::WouldBlock, 0, 0};
    case SSL_ERROR_WANT_WRITE:
        m_wantsWrite = true;
        return {IoStatus::WouldBlock, 0, 0};
    case SSL_ERROR_ZERO_RETURN:
        return {IoStatus::Closed, 0, 0};
    case SSL_ERROR_SYSCALL:
        // With nothing queued the socket itself ended or failed, for example by a reset, and that
        // counts as Closed.
        if (ERR_peek_error() == 0) {
            ERR_clear_error();
            return {IoStatus::Closed, 0, 0};
        }
        break;
    default:
        break;
    }
    long verify = SSL_get_verify_result(m_session->ssl);
    m_error = openSslError("TLS failed");
    if (verify != X509_V_OK)
        m_error += std::string(" (certificate: ") + X509_verify_cert_error_string(verify) + ")";
    return {IoStatus::Error, 0, e};
}

IoResult TlsStream::handshake()
{
    if (!valid())
        return {IoStatus::Error, 0, 0};
    if (m_done)
        return {IoStatus::Done, 0, 0};
    int r = SSL_do_handshake(m_session->ssl);
    if (r == 1) {
        m_done = true;
        m_wantsWrite = false;
        return {IoStatus::Done, 0, 0};
    }
    return result(r);
}

// The time limit holds only on a non-blocking socket; on a blocking one SSL_do_handshake() itself
// waits. The remaining time is cut to whole milliseconds: with 5000 allowed and 1200.4 gone, left
// is 3799.
bool TlsStream::handshakeWithin(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        IoResult r = handshake();
        if (r.status == IoStatus::Done)
            return true;
        if (r.status != IoStatus::WouldBlock) {
            if (m_error.empty())
                m_error = "the server closed the connection during the TLS handshake";
            return false;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            m_error = "TLS handshake timed out";
            return false;
        }
        if (m_wantsWrite ? waitConnected(m_fd, left) == -1 : !waitReadable(m_fd, left))
            continue;
    }
}

IoResult TlsStream::read(void* buffer, size_t length)
{
    // An invalid stream never gets past here, as m_done stays false and handshake() answers Error,
    // so the SSL pointer below is not null.
    if (!m_done) {
        IoResult h = handshake();
        if (h.status != IoStatus::Done)
            return h;
    }
    size_t got = 0;
    int r = SSL_read_ex(m_session->ssl, buffer, length, &got);
    if (r == 1) {
        m_wantsWrite = false;
        return {IoStatus::Done, got, 0};
    }
    return result(r);
}

// Done may cover only part of the data: of 40000 bytes the first call can take 16384, the most one
// TLS record holds, and the caller passes the rest again.
IoResult TlsStream::write(const void* data, size_t length)
{
    if (!m_done) {
        IoResult h = handshake();
        if (h.status != IoStatus::Done)
            return h;
    }
    size_t put = 0;
    int r = SSL_write_ex(m_session->ssl, data, length, &put);
    if (r == 1) {
        m_wantsWrite = false;
        return {IoStatus::Done, put, 0};
    }
    return result(r);
}

// Check this before waiting on the socket: a read into a small buffer leaves the rest of the
// record inside OpenSSL, where poll() cannot see it.
size_t TlsStream::pending() const
{
    return valid() ? static_cast<size_t>(SSL_pending(m_session->ssl)) : 0;
}

namespace {

struct Certificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~Certificate()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// Without an issuer this makes a self-signed CA, for which host is not used. On failure out keeps
// what was made so far, and its destructor frees it.
bool makeCertificate(Certificate& out, const char* commonName, const Certificate* issuer, const std::string& host,
                     long serial)
{
    out.key = EVP_EC_gen("P-256");
    out.cert = X509_new();
    if (!out.key || !out.cert)
        return false;
    X509* x = out.cert;
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Starting an hour back lets a peer whose clock runs somewhat behind accept the new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
    X509_set_pubkey(x, out.key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->cert : x;
    X509_set_issuer_name(x, X509_get_subject_name(issuerCert));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuerCert, x, nullptr, nullptr, 0);
    std::vector<std::pair<int, std::string>> extensions;
    if (!issuer) {
        extensions = {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"}};
    } else {
        std::string san = (isIPv4(host) ? "IP:" : "DNS:") + host;
        extensions = {{NID_basic_constraints, "critical,CA:FALSE"},
                      {NID_key_usage, "critical,digitalSignature"},
                      {NID_ext_key_usage, "serverAuth"},
                      {NID_subject_alt_name, san}};
    }
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (!ext)
            return false;
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    return X509_sign(x, issuer ? issuer->key : out.key, EVP_sha256()) > 0;
}

bool writePem(const std::string& path, X509* cert, EVP_PKEY* key)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    if (key)
        ::chmod(path.c_str(), 0600); // a private key is its owner's only
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Buffered data may fail to reach the file only at fclose(), so its result counts too. It
    // stands first in the condition so that the file is closed even when ok is false.
    return std::fclose(f) == 0 && ok;
}

}

// The CA's key is not written and goes when this returns, so no further certificate can be signed
// under that CA. A failed write leaves the files written before it in place.
bool writeTestCertificates(const std::string& caCertFile, const std::string& serverCertFile,
                           const std::string& serverKeyFile, const std::string& host, std::string& error)
{
    Certificate ca, server;
    if (!makeCertificate(ca, "Atrium test CA", nullptr, host, 1)
        || !makeCertificate(server, host.c_str(), &ca, host, 2)) {
        error = openSslError("cannot make the certificates");
        return false;
    }
    if (!writePem(caCertFile, ca.cert, nullptr) || !writePem(serverCertFile, server.cert, nullptr)
        || !writePem(serverKeyFile, nullptr, server.key)) {
        error = "cannot write the certificate files";
        return false;
    }
    return true;
}

}
