/*
 * Obtains a page token through the community forms and builds the page address that carries it.
 */
#include "atrium/app/CuPageToken.h"

#include "atrium/core/CuCommunityForms.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"

std::string CuPageToken::fetch(const std::string& host, uint16_t port, const NzFoundation::CzString& loginName,
                               const NzFoundation::CzString& password, int timeoutMs)
{
    return CuCommunityForms({host, port, timeoutMs}).pageToken(loginName, password);
}

std::string CuPageToken::pageUrl(const std::string& pathAndQuery, const std::string& token)
{
    std::string url = platform::web::communityUrl(pathAndQuery);
    if (token.empty())
        return url;
    // A path that already has a query goes on with "&": "/a?b=1" becomes "/a?b=1&token=...", while
    // "/a" becomes "/a?token=...".
    url += pathAndQuery.find('?') == std::string::npos ? "?" : "&";
    return url + "token=" + platform::web::urlEncode(token);
}
