/*
 * Adds a message entrance to the record popup, so an owner can deliver the records through the
 * window alone.
 */
#include "toolkit/flash/CuHistoryRecordsView.h"

using NzFoundation::CzString;
using namespace platform::window;

CuHistoryRecordsView::CuHistoryRecordsView() : CuRecordPopup("战绩", "/flex/common/HistoryRecords.swf", 656, 400) {}

intptr_t CuHistoryRecordsView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // Only the low 16 bits, the control id, are compared.
    if (msg == kMsgCommand && (wParam & 0xFFFF) == kSetDataId) {
        handled = true;
        // The string has to live until the message returns; a null pointer counts as empty text.
        const auto* xml = reinterpret_cast<const CzString*>(lParam);
        return setData(xml ? *xml : CzString()) ? 1 : 0;
    }
    return CuRecordPopup::handleMessage(msg, wParam, lParam, handled);
}

void CuHistoryRecordsView::onOk(IuFlashView*, const CuArgumentList&) { showWindow(ShowState::Hidden); }
