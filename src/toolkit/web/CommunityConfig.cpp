/*
 * Hands the configuration's community host and port to the web layer and its CA file to the
 * network layer.
 */
#include "toolkit/web/CommunityConfig.h"

#include "platform/os/TrustedCa.h"
#include "platform/web/CommunitySite.h"

namespace toolkit {

void useConfiguredCommunityServer(const NzFoundation::AtriumConfig& config)
{
    platform::web::setCommunityServer(config.communityHost(), config.communityPort());
    platform::net::setTrustedCaFile(config.caFile);
}

}
