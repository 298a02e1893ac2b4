/*
 * Maps chair ids to table and seat and back, by the location tree once load() has succeeded and by
 * plain arithmetic on the id until then.
 */
#include "servers/common/ChairLayout.h"

#include "atrium/locations/CgLocationMgr.h"

#include <filesystem>

namespace servers {

ChairLayout::ChairLayout() = default;
ChairLayout::~ChairLayout() = default;

bool ChairLayout::load(const std::string& locationsPath)
{
    auto tree = std::make_unique<CgLocationMgr>();
    std::filesystem::path path(locationsPath);
    // Room files are named relative to the folder that holds "LocationCfg".
    std::string base = path.has_parent_path() ? path.parent_path().parent_path().string() : std::string();
    if (!tree->load(locationsPath.c_str(), base))
        return false;
    // Replaced only after a successful load, so a failed one keeps the layout in use.
    m_tree = std::move(tree);
    return true;
}

std::optional<ChairLayout::Place> ChairLayout::placeOf(uint32_t chairId) const
{
    // Chair 50003 is table 5, seat 3.
    if (!m_tree)
        return Place{chairId / 10000, chairId % 10000};
    CgLocationInfo chair;
    uint32_t table = 0;
    if (!m_tree->getInfo(chairId, chair) || !chair.isKind(u"chair") || !m_tree->getParentId(chairId, table))
        return std::nullopt;
    int n = m_tree->getChildCount(table);
    // The seat is the chair's position among the table's children, counted from 0.
    for (int i = 0; i < n; ++i)
        if (m_tree->getChildIdAt(table, static_cast<size_t>(i)) == static_cast<int64_t>(chairId))
            return Place{table, static_cast<uint32_t>(i)};
    return std::nullopt;
}

uint32_t ChairLayout::chairOf(uint32_t table, uint32_t seat) const
{
    if (!m_tree)
        return table * 10000 + seat;
    int64_t chair = m_tree->getChildIdAt(table, seat);
    // 0 is the answer when the tree has no such chair.
    return chair < 0 ? 0 : static_cast<uint32_t>(chair);
}

}
