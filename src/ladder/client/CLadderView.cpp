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

CLadderView::CLadderView() : CBaseView(kLadderParams)
{
    setDomain(g_domainToken);
    registerLadderMovies();
}

CLadderView::~CLadderView()
{
    for (IuFlashView*& v : m_finishWindows)
        if (v) {
            v->destroy();
            v = nullptr;
        }
}

void CLadderView::OnFirstLayout()
{
    static const int32_t kSizes[2][2] = {{130, 220}, {150, 180}};
    for (size_t i = 0; i < m_finishWindows.size(); ++i)
        if (!m_finishWindows[i])
            m_finishWindows[i] = createHiddenEffect(kSizes[i][0], kSizes[i][1]);
    if (table())
        table()->setFinishWindows(m_finishWindows);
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

cardgame::CUiDialog* CLadderView::inputDialog() const
{
    cardgame::CUiDialog* root = mainDialog();
    if (!root)
        return nullptr;
    cardgame::CUiDialog* modal = root->modalDialog();
    return modal ? modal : root;
}

intptr_t CLadderView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    int32_t x = static_cast<int32_t>(lParam & 0xFFFF), y = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
    if (msg == MsgLButtonDown || msg == MsgRButtonDown) {
        if (cardgame::CUiDialog* d = inputDialog()) {
            if (msg == MsgLButtonDown)
                d->OnClick(x, y);
            else
                d->OnRightClick(x, y);
        }
        handled = true;
        return 0;
    }
    return CBaseView::handleMessage(msg, wParam, lParam, handled);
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
