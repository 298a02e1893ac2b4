#pragma once
// The room's models drawn in batches: the tables and chairs with the floor
// and walls merged once when the room is loaded, the seated figures merged
// again only when someone sits down, leaves or is dressed, each by table so
// the tables outside the camera's view are left out; the labels over the
// figures last, those in view only, the near ones merged as meshes, the far
// ones from one atlas. A frame costs a few draws per run of neighbouring
// tables instead of several per model. UI thread only.

#include "atrium/room/CuLabelBatch.h"
#include "atrium/room/CuModelBatch.h"
#include "atrium/room/CuRoomLayout.h"

#include <cstdint>
#include <vector>

class CuProgModel3D;
class CuTableSet;

class CuRoomBatches {
public:
    // Merges the visible sets' tables and chairs (sets[0..count)), and the
    // pieces drawn whatever the view (floor, walls).
    void buildFixed(const CuTableSet* sets, size_t count, const std::vector<const CuProgModel3D*>& always);
    // Draws the tables of order (nearest first) that the device's camera
    // sees: the figures, then the fixed models, then the pieces always
    // drawn, then the labels of those tables that lie in view.
    void render(platform::gfx::IGfxDevice& device, CuTableSet* sets, size_t count, const std::vector<int>& order);
    void clear();

    const CuModelBatch& fixedModels() const { return m_fixed; }
    const CuModelBatch& figures() const { return m_figures; }
    const CuLabelBatch& labels() const { return m_labels; }
    // The draw calls and faces of the models in the last frame (labels aside).
    size_t lastModelDraws() const { return m_lastDraws; }
    size_t lastModelFaces() const { return m_lastFaces; }
    // The figures and labels are merged again at the next frame (for a change
    // the sets' revisions do not show, a label hidden from outside).
    void seatsChanged() { m_figuresRevision = UINT64_MAX; }

private:
    void refreshSeats(platform::gfx::IGfxDevice& device, const CuTableSet* sets, size_t count);

    // Chunks: one per table, then the pieces always drawn. The camera looks
    // towards +z, where the lower tables stand: the tables go into the mesh
    // from the last to the first, so the faces of a run are drawn nearest
    // first and the depth test spares the pixels behind them.
    static constexpr uint32_t kAlways = roomlayout::kTables;
    static uint32_t chunkOf(size_t table) { return static_cast<uint32_t>(kAlways - 1 - table); }
    CuModelBatch m_fixed;
    CuModelBatch m_figures;
    CuLabelBatch m_labels;
    uint64_t m_figuresRevision = UINT64_MAX;
    bool m_built = false;
    size_t m_lastDraws = 0, m_lastFaces = 0;
};
