#include "atrium/core/CuCommunityForms.h"

#include "atrium/core/CzHttpCli.h"

std::string CuCommunityForms::post(const std::string& path, const CzParamMap& form, int* status)
{
    CzHttpCli http;
    NzFoundation::CzByteStream response = http.post(path, m_server.host, m_server.port, &form, m_server.timeoutMs);
    if (status)
        *status = http.status();
    if (http.status() != 200 || response.remaining() == 0)
        return {};
    // The stream ends with the zero byte the client appends.
    std::string body(reinterpret_cast<const char*>(response.data()) + response.readPos(), response.remaining());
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
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    return token;
}
