/*
 * Posts forms to the community web service and trades a login name and password for a page token.
 * The token request goes through the same posting method as the other forms, so it follows the
 * same transport rule and yields an empty string on failure. Each post uses a client of its own,
 * so the configured server is the only state shared between calls.
 */
#include "atrium/core/CuCommunityForms.h"

#include "atrium/core/CzHttpCli.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Net.h"
#include "platform/os/TrustedCa.h"
#include "foundation/core/LogModules.h"


namespace {

constexpr NzFoundation::CzLogCategory kFormsLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::HttpForms);

// A token is a short run of URL-safe characters; anything else is no token.
bool plausibleToken(const std::string& text)
{
    if (text.empty() || text.size() > 128)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            return false;
    return true;
}

}

std::string CuCommunityForms::post(const std::string& path, const CzParamMap& form, int* status)
{
    // Cleared first so that the early return without a CA file reports 0, not a value left over
    // from the caller.
    if (status)
        *status = 0;
    CzHttpCli http;
    if (m_server.tls || !platform::net::isLoopbackHost(m_server.host)) {
        const std::string ca = m_server.caFile.empty() ? platform::net::trustedCaFile() : m_server.caFile;
        if (ca.empty()) {
            NZ_WARN(kFormsLog, "[Warning] CuCommunityForms::post(); no CA file for the TLS of %s: nothing sent\n",
                    m_server.host.c_str());
            return {};
        }
        http.useTls(ca);
    }
    NzFoundation::CzByteStream response = http.post(path, m_server.host, m_server.port, &form, m_server.timeoutMs);
    // Reported before the body is judged, so the caller can see a status such as 404 although the
    // result is empty.
    if (status)
        *status = http.status();
    if (http.status() != 200 || response.remaining() == 0)
        return {};
    // The stream ends with the zero byte the client appends.
    std::string body(reinterpret_cast<const char*>(response.data()) + response.readPos(), response.remaining());
    // Without this the zero byte would stay in the string and plausibleToken() would refuse every
    // token.
    while (!body.empty() && body.back() == '\0')
        body.pop_back();
    return body;
}

std::string CuCommunityForms::pageToken(const NzFoundation::CzString& loginName, const NzFoundation::CzString& password)
{
    CzParamMap form;
    form.set(u"username", loginName);
    form.set(u"password", password);
    std::string token = post(kTokenPath, form);
    // Line ends and spaces go before the check, because plausibleToken() accepts none of them:
    // "abc1\r\n" becomes "abc1".
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' '))
        token.pop_back();
    return plausibleToken(token) ? token : std::string();
}
