#include "atrium/app/CuCommunityPage.h"

#include "atrium/app/CuPageToken.h"
#include "atrium/core/CuHallContext.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"

std::string CuCommunityPage::address(CuHallContext& hall)
{
    // Players who came through the partner site (login area 4) go to its front page.
    if (hall.domainParam().text() == u"4")
        return platform::web::communityUrl(kPartnerPath);
    CgUser own;
    hall.users.getUser(hall.ownUserId, own); // absent: no name, and so no token
    const std::string token =
        own.data.str0.empty() ? std::string()
                              : CuPageToken::fetch(platform::web::communityHost(), platform::web::communityPort(),
                                                   own.data.str0, hall.loginPassword);
    return CuPageToken::pageUrl(kPath, token);
}

bool CuCommunityPage::open(CuHallContext& hall, platform::window::Window* owner)
{
    return platform::web::openInBrowserOrTell(owner, address(hall));
}
