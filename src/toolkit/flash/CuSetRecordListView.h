#pragma once
// The set-result popup "金榜": the result of the last hand, shown by the
// movie "/flex/common/ZRSetResult.swf". The owner passes the records with
// setData(); the movie's OK hides the popup.

#include "toolkit/flash/CuRecordPopup.h"

class CuSetRecordListView : public CuRecordPopup {
public:
    CuSetRecordListView();

protected:
    void onOk(IuFlashView* view, const CuArgumentList& args) override;
};
