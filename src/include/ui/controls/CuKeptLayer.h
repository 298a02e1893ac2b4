#pragma once
// A kept layer for a tree of dialogs drawn into one view: the picture of
// their first draws (backgrounds, then controls in drawing order) that did
// not change lately, kept by the device (IGfxDevice::keepLayer). A frame
// starts from that copy and draws only the draws after it; a frame drawn
// only in an area (a blinking mark) copies the layer's part there and draws
// only the later draws that touch the area. A draw's picture counts as
// changed when its change stamp, its rectangle or its place in the order
// differs (CuRenderItem); a draw that changed in one of the last frames
// stays out of the layer, so a mark that blinks is drawn over the layer,
// never into it. Without a device that keeps layers, every draw is made.
//
// UI thread, inside the view's frame (between beginScene and endScene).

#include "platform/gfx/IGfxDevice.h"
#include "ui/controls/CuDialog.h"

#include <cstddef>
#include <deque>
#include <vector>

class CuKeptLayer {
public:
    // Draws the dialogs, in order, into the device's open frame. True when
    // a whole frame drawn soon would make the layer again (an area found it
    // unusable); asked for at most once in a while.
    // With clear, the frame was not cleared: it is cleared to that colour
    // where the layer does not cover it.
    bool Render(platform::gfx::IGfxDevice* device, const std::vector<CuDialog*>& dialogs, float elapsedSeconds,
                const platform::gfx::Color* clear = nullptr);
    // How many draws the layer holds (0: none).
    size_t KeptCount() const { return m_valid ? m_kept.size() : 0; }

private:
    // Frames a change keeps a draw out of the layer.
    static constexpr size_t kSettleFrames = 8;

    std::vector<CuRenderItem> m_kept, m_last;
    bool m_valid = false;
    // The first changed draw of each of the last frames.
    std::deque<size_t> m_recentChanges;
    // Frames since the layer was last found unusable in an area.
    size_t m_sinceFullRequest = kSettleFrames;
};
