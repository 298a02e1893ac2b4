#include "atrium/app/CuPageToken.h"

#include "atrium/core/CzHttpCli.h"
#include "atrium/core/CzParamMap.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"

namespace {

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

std::string CuPageToken::fetch(const std::string& host, uint16_t port, const NzFoundation::CzString& loginName,
                               const NzFoundation::CzString& password, int timeoutMs)
{
    CzParamMap form;
    form.set(u"username", loginName);
    form.set(u"password", password);
    CzHttpCli http;
    NzFoundation::CzByteStream response = http.post(kTokenPath, host, port, &form, timeoutMs);
    if (http.status() != 200 || response.remaining() == 0)
        return std::string();
    std::string body(reinterpret_cast<const char*>(response.data() + response.readPos()));
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' '))
        body.pop_back();
    return plausibleToken(body) ? body : std::string();
}

std::string CuPageToken::pageUrl(const std::string& pathAndQuery, const std::string& token)
{
    std::string url = platform::web::communityUrl(pathAndQuery);
    if (token.empty())
        return url;
    url += pathAndQuery.find('?') == std::string::npos ? "?" : "&";
    return url + "token=" + platform::web::urlEncode(token);
}
