#include "pavilion/ui/CuSlangDlg.h"

#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"

#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"

using platform::window::ShowState;

CuSlangDlg::~CuSlangDlg()
{
    if (m_movie)
        m_movie->destroy();
}

bool CuSlangDlg::OnInit()
{
    if (m_movie)
        m_movie->destroy();
    m_movie = nullptr;
    if (!m_parent)
        return true;
    m_movie = createFlexView();
    if (!m_movie->create(m_parent, {0, 0, kWidth, kHeight}, this)) {
        m_movie->destroy();
        m_movie = nullptr;
        return true;
    }
    m_movie->loadMovie(NzFoundation::CzString(u"/flex/common/Slang.swf"));
    place();
    return true;
}

void CuSlangDlg::place()
{
    if (!m_movie)
        return;
    if (platform::window::Window* w = m_movie->getWindow()) {
        const int32_t x = m_tableWidth - 426, y = m_tableHeight - 343;
        w->setWindowPos({x, y, x + kWidth, y + kHeight});
        w->showWindow(m_shown ? ShowState::Normal : ShowState::Hidden);
    }
}

void CuSlangDlg::show(bool shown)
{
    SetVisible(shown);
    m_shown = shown ? 1 : 0;
    place();
}

void CuSlangDlg::layout(int32_t width, int32_t height)
{
    m_tableWidth = width;
    m_tableHeight = height;
    place();
}

void CuSlangDlg::onCall(IuFlashView*, const NzFoundation::CzString& name, const CuArgumentList&)
{
    if (name.text() != u"sendSlangMsg" || !m_movie)
        return;
    CuArgumentList type, index, text;
    appendArgument(type, CuPrimitiveArg::makeInt(m_phraseType));
    m_phraseType = static_cast<uint8_t>(m_movie->callFunction(NzFoundation::CzString(u"getSlangType"), type).getInt());
    appendArgument(index, CuPrimitiveArg::makeInt(m_contentIndex));
    m_contentIndex = static_cast<uint8_t>(
        m_movie->callFunction(NzFoundation::CzString(u"getSlangContentIndex"), index).getInt());
    appendArgument(text, CuPrimitiveArg::makeString(m_content));
    m_content = m_movie->callFunction(NzFoundation::CzString(u"getSlangContent"), text).getString();
    if (CuMJRequest* request = m_owner.request())
        request->slangMsgInfo(m_phraseType, m_contentIndex, m_content);
    show(false);
}
