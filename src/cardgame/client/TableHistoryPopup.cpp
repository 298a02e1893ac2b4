#include "cardgame/client/TableHistoryPopup.h"

namespace cardgame {

void TableHistoryPopup::onOk(IuFlashView* view, const CuArgumentList& args)
{
    CuHistoryRecordsView::onOk(view, args);
    if (m_onClosed)
        m_onClosed();
}

}
