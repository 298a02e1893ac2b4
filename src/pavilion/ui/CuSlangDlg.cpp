/*
 * Keeps a phrase-picking movie at a fixed offset from the table's lower right corner and turns its
 * one callback into a request. The parent window must be set before OnInit, because the movie is
 * made as its child. The shown flag and table size are kept here, so place() can apply them again
 * after a new movie, a resize or a toggle.
 */
#include "pavilion/ui/CuSlangDlg.h"

#include "pavilion/game/CuMJRequest.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjDialogLook.h"

#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"

CuSlangDlg::~CuSlangDlg()
{
    if (m_movie)
        m_movie->destroy();
}

bool CuSlangDlg::OnInit()
{
    if (m_movie)
        m_movie->destroy();
    m_movie = mjlook::movieWindow(m_parent, kWidth, kHeight, this, u"/flex/common/Slang.swf");
    place();
    return true;
}

void CuSlangDlg::place()
{
    // On a 1024 x 768 table the picker lands at (598, 425), leaving 216 pixels to its right and 53
    // below.
    mjlook::placeMovie(m_movie, m_tableWidth - 426, m_tableHeight - 343, kWidth, kHeight, m_shown != 0);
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
    // The callback's own arguments are ignored: the pick is read back from the movie in three
    // calls, each passing the last value kept here. Type and index are cut to 8 bits.
    CuArgumentList type, index, text;
    appendArgument(type, CuPrimitiveArg::makeInt(m_phraseType));
    m_phraseType = static_cast<uint8_t>(m_movie->callFunction(NzFoundation::CzString(u"getSlangType"), type).getInt());
    appendArgument(index, CuPrimitiveArg::makeInt(m_contentIndex));
    m_contentIndex = static_cast<uint8_t>(
        m_movie->callFunction(NzFoundation::CzString(u"getSlangContentIndex"), index).getInt());
    appendArgument(text, CuPrimitiveArg::makeString(m_content));
    m_content = m_movie->callFunction(NzFoundation::CzString(u"getSlangContent"), text).getString();
    // Without a request sender nothing goes out, but the picker still closes.
    if (CuMJRequest* request = m_owner.request())
        request->slangMsgInfo(m_phraseType, m_contentIndex, m_content);
    show(false);
}
