/*
 * Paints the title band and feeds mouse messages to a WindowDrag, which moves the top-level window
 * rather than the band.
 */
#include "platform/controls/CaptionBand.h"

#include "platform/controls/ControlCanvas.h"

namespace platform::controls {

using namespace window;

CaptionBand::~CaptionBand() { destroy(); }

void CaptionBand::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    canvas.fillRect(r, colors::kBorderDefault);
    canvas.drawText(kIndent, (r.height() - canvas.lineHeight()) / 2, text(), colors::kWindow);
}

intptr_t CaptionBand::controlMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    if (msg == MsgLButtonDown || msg == MsgLButtonDblClk) {
        m_drag.begin(*this, lParam);
        handled = true;
        return 0;
    }
    // Every message but a press goes to the drag, which decides whether it is handled.
    handled = m_drag.handle(*this, *topLevel(), msg, lParam);
    return 0;
}

}
