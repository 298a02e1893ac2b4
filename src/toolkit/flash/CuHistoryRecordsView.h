#pragma once
// The history popup "战绩": the hands played at this table, shown by the
// movie "/flex/common/HistoryRecords.swf". The owner hands the records over
// with MsgCommand (control id 10, lParam a CzString* with the XML text; the
// result is 1 when the movie got them) or setData(). The movie's OK hides the
// popup; clients that need more override onOk.

#include "platform/window/WindowMessages.h"
#include "toolkit/flash/CuRecordPopup.h"

class CuHistoryRecordsView : public CuRecordPopup {
public:
    static constexpr uint32_t kMsgCommand = platform::window::MsgCommand;
    static constexpr uint32_t kSetDataId = 10;

    CuHistoryRecordsView();

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void onOk(IuFlashView* view, const CuArgumentList& args) override;
};
