#pragma once
// One form POST over a connection of its own (plain TCP, or TLS when asked),
// collecting the whole response within a time-out. Lines end with CR LF, so standard servers accept it; the
// connection is closed after the response ("Connection: close").

#include "atrium/core/CzParamMap.h"
#include "foundation/core/CzByteStream.h"

#include <cstdint>
#include <string>

class CzHttpCli {
public:
    static constexpr size_t kMaxRequestBytes = 20479;

    // The response as received (status line, header, body, then one zero
    // byte), its read position behind the header; empty on a failed connect,
    // send or an oversized request. The status code stays in status().
    NzFoundation::CzByteStream post(const std::string& path, const std::string& host, uint16_t port,
                                    const CzParamMap* params, int timeoutMs);
    int status() const { return m_status; }
    // From now on posts go through TLS 1.3, the server's certificate checked
    // against the CA certificates of caFile (PEM) and the host name.
    void useTls(const std::string& caFile) { m_caFile = caFile; }

    // The position behind the blank line that ends the header, looked for from
    // the stream's read position; 0 while it has not arrived.
    static uint32_t findHeaderEnd(NzFoundation::CzByteStream& stream);

private:
    int m_fd = -1;
    int m_status = 0;
    std::string m_caFile; // empty: plain TCP
};
