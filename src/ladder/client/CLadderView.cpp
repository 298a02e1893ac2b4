#include "ladder/client/CLadderView.h"

#include "ladder/client/LadderParams.h"
#include "ladder/movies/LadderFinishMovie.h"

#include "foundation/core/CzString.h"
#include "toolkit/flash/IuFlashView.h"

#include <cstdlib>

using namespace platform::window;

namespace ladder {

namespace {
// The domain the side bar reads; kept process-wide because the view that
// shows the side bar is made by the framework's start-up.
std::u16string g_domainToken;
}

CLadderView::CLadderView() : CardTableView(kLadderParams)
{
    setDomain(g_domainToken);
    registerLadderMovies();
}

std::vector<std::pair<int32_t, int32_t>> CLadderView::effectSizes() const
{
    // The finish movies: a clean hand, then a hand finished on a seven.
    return {{130, 220}, {150, 180}};
}

void CLadderView::CreateMainDialog()
{
    m_mainDialog = std::make_unique<CMainDialog>();
    CBaseView::CreateMainDialog();
}

void CLadderView::setDomain(const std::u16string& token)
{
    std::string digits = NzFoundation::CzString(token).utf8();
    m_domain = digits.empty() ? 1 : static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
}

void CLadderView::onCreationComplete(IuFlashView* view, const CuArgumentList& args)
{
    CBaseView::onCreationComplete(view, args);
    if (view && view == m_sideBar) {
        CuArgumentList domainArgs;
        appendArgument(domainArgs, CuPrimitiveArg::makeInt(m_domain));
        view->callFunction(NzFoundation::CzString(u"setDomain"), domainArgs);
    }
}

std::unique_ptr<cardgame::CBaseView> makeLadderView() { return std::make_unique<CLadderView>(); }

LadderCommandLine parseLadderCommandLine(const std::u16string& line)
{
    LadderCommandLine out;
    size_t blank = line.find(u' ');
    out.loginName = line.substr(0, blank);
    if (blank == std::u16string::npos)
        return out;
    std::u16string rest = line.substr(blank + 1);
    size_t second = rest.find(u' ');
    out.domain = rest.substr(0, second);
    out.rest = second == std::u16string::npos ? std::u16string() : rest.substr(second + 1);
    // A token that is a pipe switch belongs to the switches: no domain was given.
    if (out.domain.size() >= 2 && out.domain[0] == u'-' && (out.domain[1] == u'r' || out.domain[1] == u'w')) {
        out.rest = rest;
        out.domain.clear();
    }
    return out;
}

void setDomainToken(const std::u16string& token) { g_domainToken = token; }

}
