#pragma once
// The room's models drawn in batches: the tables and chairs with the floor
// and walls merged once when the room is loaded, the seated figures merged
// again only when someone sits down, leaves or is dressed, each by block of
// the room so blocks off screen are left out; the labels over the figures
// last, the near ones merged as meshes, the far ones from one atlas. A frame costs a few draws per block
// instead of several per model. UI thread only.

#include "atrium/room/CuLabelBatch.h"
#include "atrium/room/CuModelBatch.h"
#include "atrium/room/CuRoomLayout.h"

#include <cstdint>
#include <vector>

class CuProgModel3D;
class CuTableSet;

class CuRoomBatches {
public:
    // The block a table of the room stands in.
    static uint32_t blockOf(size_t table) { return static_cast<uint32_t>((table / 16) % roomlayout::kBlocks); }

    // Merges the visible sets' tables and chairs (sets[0..count)), and the
    // pieces drawn whatever the view (floor, walls).
    void buildFixed(const CuTableSet* sets, size_t count, const std::vector<const CuProgModel3D*>& always);
    // Draws the tables of order (nearest first): the blocks holding them,
    // fixed models, then the figures, then the pieces always drawn, then
    // the labels of those tables.
    void render(platform::gfx::IGfxDevice& device, CuTableSet* sets, size_t count, const std::vector<int>& order);
    void clear();

    const CuModelBatch& fixedModels() const { return m_fixed; }
    const CuModelBatch& figures() const { return m_figures; }
    const CuLabelBatch& labels() const { return m_labels; }
    // The figures and labels are merged again at the next frame (for a change
    // the sets' revisions do not show, a label hidden from outside).
    void seatsChanged() { m_figuresRevision = UINT64_MAX; }

private:
    void refreshSeats(platform::gfx::IGfxDevice& device, const CuTableSet* sets, size_t count);

    static constexpr uint32_t kAlways = roomlayout::kBlocks;
    CuModelBatch m_fixed;
    CuModelBatch m_figures;
    CuLabelBatch m_labels;
    uint64_t m_figuresRevision = UINT64_MAX;
    bool m_built = false;
};
