#pragma once
// The card clients' result window "金榜": the result of the hand just played,
// shown by the movie "/flex/common/ZRSetResult.swf". The table dialog builds
// the document (GameRecords) and shows it; the movie's OK hides the window.

#include "toolkit/flash/CuRecordPopup.h"

#include <string>

namespace cardgame {

class CuCurGameRecordDlg : public CuRecordPopup {
public:
    CuCurGameRecordDlg();
    // Hands the result document to the movie and shows the window.
    void show(const std::u16string& xml);

protected:
    void onOk(IuFlashView* view, const CuArgumentList& args) override;
};

}
