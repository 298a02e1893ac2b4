/*
 * Sets up the shared record popup for the set-result movie, whose OK hides the window without
 * ending its view.
 */
#include "toolkit/flash/CuSetRecordListView.h"

using namespace platform::window;

CuSetRecordListView::CuSetRecordListView() : CuRecordPopup("金榜", "/flex/common/ZRSetResult.swf", 650, 380) {}

void CuSetRecordListView::onOk(IuFlashView*, const CuArgumentList&) { showWindow(ShowState::Hidden); }
