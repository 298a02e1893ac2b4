/*
 * Gives the XML to a 650 by 380 Flash popup before showing it; OK only hides the window, so it can
 * be shown again.
 */
#include "cardgame/client/CuCurGameRecordDlg.h"

#include "foundation/core/CzString.h"

using platform::window::ShowState;

namespace cardgame {

CuCurGameRecordDlg::CuCurGameRecordDlg() : CuRecordPopup("金榜", "/flex/common/ZRSetResult.swf", 650, 380) {}

void CuCurGameRecordDlg::show(const std::u16string& xml)
{
    setData(NzFoundation::CzString(xml));
    showWindow(ShowState::Normal);
}

void CuCurGameRecordDlg::onOk(IuFlashView*, const CuArgumentList&) { showWindow(ShowState::Hidden); }

}
