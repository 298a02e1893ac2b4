#pragma once
// The CA file (PEM) a program trusts for TLS to the community's services off
// loopback, as its configuration names it: the lobby's forms and every page
// view check the server's certificate against it. Any thread.

#include <string>

namespace platform::net {

void setTrustedCaFile(const std::string& caFile);
// Empty when none is configured: then nothing goes to a host off loopback.
std::string trustedCaFile();

}
