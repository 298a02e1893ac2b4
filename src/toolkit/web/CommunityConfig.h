#pragma once
// The programs' start: the page views fetch from, and link to, the community
// web service the configuration file names, through TLS off loopback with the
// configuration's CA file.

#include "foundation/xml/AtriumConfig.h"

namespace toolkit {

void useConfiguredCommunityServer(const NzFoundation::AtriumConfig& config);

}
