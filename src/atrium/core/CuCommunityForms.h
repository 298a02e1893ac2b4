#pragma once
// Forms the lobby posts to the community web service on the player's behalf.
// Whatever proves the player travels in a form body, never in an address: a
// page token is bought with the login name and password ("/login/token"),
// and a token, or the page session it opened, goes with each form.
//
// On loopback the forms go over plain HTTP. The web service on any other host
// speaks TLS 1.3, and the forms go there only through TLS, the certificate
// checked against the configured CA file: without one nothing is posted, so
// no password ever crosses the network in the clear.
//
// Each call blocks its thread for up to the time-out (call it off the UI thread
// where that matters).

#include "atrium/core/CzParamMap.h"

#include <cstdint>
#include <string>

struct CuCommunityServer {
    std::string host;
    uint16_t port = 0;
    int timeoutMs = 5000;
    std::string caFile; // empty: the configured one (platform/os/TrustedCa.h)
    bool tls = false;   // TLS even on loopback (a service bound there with TLS)
};

class CuCommunityForms {
public:
    static constexpr const char* kTokenPath = "/login/token";

    explicit CuCommunityForms(CuCommunityServer server) : m_server(std::move(server)) {}

    // A single-use page token; empty when the name or password is refused or
    // the service cannot be reached.
    std::string pageToken(const NzFoundation::CzString& loginName, const NzFoundation::CzString& password);
    // Posts the form; the response body (empty unless the status is 200).
    std::string post(const std::string& path, const CzParamMap& form, int* status = nullptr);

private:
    CuCommunityServer m_server;
};
