#include "ui/controls/CuKeptLayer.h"

#include <algorithm>

using namespace platform::gfx;

bool CuKeptLayer::Render(IGfxDevice* device, const std::vector<CuDialog*>& dialogs, float elapsedSeconds,
                         const Color* clear)
{
    auto clearFrame = [&] {
        if (clear && device)
            device->clear(kClearTarget, *clear, 1.0f, 0);
    };
    std::vector<CuRenderItem> items;
    std::vector<size_t> first; // each dialog's first draw in items
    for (CuDialog* d : dialogs) {
        first.push_back(items.size());
        d->CollectRenderItems(items);
    }
    first.push_back(items.size());
    const size_t n = items.size();
    auto touches = [](const CuRenderItem& item, const CuRect* cull) {
        const CuRect& b = item.box;
        return !cull || !item.boxed
               || (b.left < cull->right && cull->left < b.right && b.top < cull->bottom && cull->top < b.bottom);
    };
    auto draw = [&](size_t from, size_t to, const CuRect* cull) {
        for (size_t i = 0; i < dialogs.size(); ++i) {
            const size_t a = std::max(from, first[i]), b = std::min(to, first[i + 1]);
            // A dialog with nothing to draw in the area is not entered: its
            // states and sprite batch cost more than the culled draws.
            if (a < b && std::any_of(items.begin() + std::ptrdiff_t(a), items.begin() + std::ptrdiff_t(b),
                                     [&](const CuRenderItem& item) { return touches(item, cull); }))
                dialogs[i]->RenderItems(elapsedSeconds, a - first[i], b - first[i], cull);
        }
    };
    if (!device || !device->canKeepLayer()) {
        clearFrame();
        draw(0, n, nullptr);
        m_valid = false;
        return false;
    }
    auto prefix = [&](const std::vector<CuRenderItem>& a) {
        return size_t(std::mismatch(a.begin(), a.end(), items.begin(), items.end()).first - a.begin());
    };
    // Draws that changed in this frame or lately stay out of the layer.
    const size_t changed = prefix(m_last);
    m_recentChanges.push_back(changed);
    if (m_recentChanges.size() > kSettleFrames)
        m_recentChanges.pop_front();
    const size_t settled = *std::min_element(m_recentChanges.begin(), m_recentChanges.end());
    m_last = items;
    ++m_sinceFullRequest;

    const size_t kept = m_kept.size();
    const size_t same = prefix(m_kept);
    const bool usable = m_valid && kept > 0 && same == kept && device->hasKeptLayer();
    auto keep = [&](size_t count) {
        m_valid = count > 0 && device->keepLayer();
        m_kept.assign(items.begin(), items.begin() + std::ptrdiff_t(m_valid ? count : 0));
    };
    Rect area;
    if (!device->drawsOnlyArea(area)) {
        size_t from = 0;
        if (usable && settled >= kept && device->drawKeptLayer())
            from = kept;
        else
            clearFrame();
        if (settled > from || (from == 0 && settled == 0)) {
            draw(from, settled, nullptr);
            keep(settled);
        }
        draw(std::max(from, settled), n, nullptr);
        return false;
    }
    const CuRect cull{area.left, area.top, area.right, area.bottom};
    if (usable && device->drawKeptLayer()) {
        draw(kept, n, &cull);
        return false;
    }
    clearFrame();
    // Draws that left the layer lie wholly in the area: the area drawn again
    // up to them makes the layer hold the draws before them.
    const bool inArea = m_valid && same > 0 && device->hasKeptLayer()
                        && std::all_of(m_kept.begin() + std::ptrdiff_t(same), m_kept.end(), [&](const CuRenderItem& k) {
                               return k.boxed && k.box.left >= cull.left && k.box.top >= cull.top
                                      && k.box.right <= cull.right && k.box.bottom <= cull.bottom;
                           });
    if (inArea) {
        draw(0, same, &cull);
        keep(same);
        draw(same, n, &cull);
        return false;
    }
    m_valid = false;
    draw(0, n, &cull);
    // Once in a while a whole frame makes the layer again, without the
    // draws that change in areas.
    if (m_sinceFullRequest <= kSettleFrames)
        return false;
    m_sinceFullRequest = 0;
    return true;
}
