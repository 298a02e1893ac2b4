/*
 * Draws the room's tables, seated figures and labels from merged batches. Each table has its own
 * chunk, and chunk kAlways holds the pieces that belong to no table. buildFixed has to run before
 * render draws anything; render then calls refreshSeats, which rebuilds the figures and labels
 * only when the tables' revisions have changed.
 */
#include "atrium/room/CuRoomBatches.h"

#include "atrium/room/CuTableSet.h"
#include "atrium/room/CuViewVolume.h"

#include <algorithm>

using namespace platform::gfx;

namespace {

// Starting from the count makes a change in the number of tables show as well: two tables at
// revisions 3 and 4 give 9.
uint64_t revisionOf(const CuTableSet* sets, size_t count)
{
    uint64_t sum = count;
    for (size_t k = 0; k < count; ++k)
        sum += sets[k].revision();
    return sum;
}

}

void CuRoomBatches::clear()
{
    m_fixed.clear(kAlways + 1);
    m_figures.clear(kAlways + 1);
    // A value the sum of revisions does not reach in practice, so the next refresh rebuilds.
    m_figuresRevision = UINT64_MAX;
    m_built = false;
}

void CuRoomBatches::buildFixed(const CuTableSet* sets, size_t count, const std::vector<const CuProgModel3D*>& always)
{
    m_fixed.clear(kAlways + 1);
    // Tables from kAlways on are left out, as their chunk would collide with the one kept for the
    // pieces always drawn.
    for (size_t k = 0; k < count && k < kAlways; ++k)
        sets[k].addFixedModels(m_fixed, chunkOf(k));
    for (const CuProgModel3D* piece : always)
        if (piece)
            m_fixed.add(*piece, kAlways);
    m_fixed.build();
    // Makes the next render rebuild figures and labels too, even if no revision has changed.
    m_figuresRevision = UINT64_MAX;
    m_built = true;
}

void CuRoomBatches::refreshSeats(IGfxDevice& device, const CuTableSet* sets, size_t count)
{
    // The sum of counters that only grow changes whenever any of them does.
    const uint64_t revision = revisionOf(sets, count);
    if (revision == m_figuresRevision)
        return;
    m_figures.clear(kAlways + 1);
    for (size_t k = 0; k < count && k < kAlways; ++k)
        sets[k].addFigures(m_figures, chunkOf(k));
    m_figures.build();
    std::vector<const CuText3D*> labels;
    // Takes the labels of every visible table, in view or not, because the camera can move without
    // a rebuild; render picks those in view.
    for (size_t k = 0; k < count; ++k)
        if (sets[k].isVisible())
            for (uint32_t i = 0; i < sets[k].chairCount(); ++i)
                labels.push_back(&sets[k].label(i));
    m_labels.rebuild(device, labels);
    m_figuresRevision = revision;
}

void CuRoomBatches::render(IGfxDevice& device, CuTableSet* sets, size_t count, const std::vector<int>& order)
{
    if (!m_built)
        return;
    refreshSeats(device, sets, count);
    const CuViewVolume volume = CuViewVolume::of(device);
    std::vector<uint32_t> tables, chunks;
    for (int k : order)
        if (k >= 0 && size_t(k) < count && size_t(k) < kAlways) {
            tables.push_back(static_cast<uint32_t>(k));
            chunks.push_back(chunkOf(size_t(k)));
        }
    // The figures first: plain colours, cheap to fill, they hide much of the
    // textured chairs and tables behind them, which the depth test then
    // passes over; the floor, under everything, last.
    m_figures.draw(device, chunks, &volume);
    // Read at once, since each draw resets its batch's counts and m_fixed draws twice below. The
    // totals cover the two batches, not the labels.
    m_lastDraws = m_figures.lastDraws(), m_lastFaces = m_figures.lastFaces();
    m_fixed.draw(device, chunks, &volume);
    m_lastDraws += m_fixed.lastDraws(), m_lastFaces += m_fixed.lastFaces();
    m_fixed.draw(device, {kAlways}, &volume);
    m_lastDraws += m_fixed.lastDraws(), m_lastFaces += m_fixed.lastFaces();
    std::vector<CuText3D*> labels;
    for (uint32_t k : tables)
        if (sets[k].isVisible())
            for (uint32_t i = 0; i < sets[k].chairCount(); ++i) {
                CuText3D& label = sets[k].label(i);
                Vec3 lo, hi;
                // A label that has no box to test is passed on rather than left out.
                if (!label.worldBox(lo, hi) || !volume.outside(lo, hi))
                    labels.push_back(&label);
            }
    m_labels.draw(device, labels);
}
