/*
 * Turns the main location XML and the room files it points to into nodes of the manager's tree.
 * loadMainFile() hands each top element to mainElement(), which makes one node per listed id and
 * recurses into nested elements, or passes an element with a url on to loadRoomFile(). There
 * roomElement() does the same walk, but draws its ids from the manager's m_idCounter, which is set
 * anew for each room. Elements that do not meet the rules are skipped together with their subtree,
 * without failing the load.
 */
#include "atrium/locations/LocationFileLoader.h"

#include "atrium/locations/CgLocationMgr.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <cctype>
#include <climits>
#include <cstdlib>

using NzFoundation::CzXmlNodeList;
using NzFoundation::CzXmlTree;

namespace {

constexpr NzFoundation::CzLogCategory kLocationLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::Locations);

const CzXmlNodeList::Record* present(const CzXmlNodeList& list)
{
    return list.empty() ? nullptr : list.at(0);
}

// The standard decimal conversion, saturated to 32 bits (a count of -1 stays -1).
int32_t intOf(const std::string& text)
{
    // Text without a leading number gives 0, and one too long for 64 bits stops at the long long
    // limits, so the clamps below still catch it: "3000000000" ends as 2147483647.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int32_t>(v);
}

CzXmlNodeList field(const CzXmlTree& tree, const CzXmlNodeList& list, size_t index, const char* name)
{
    return tree.getNodes(name, &list, index);
}

}

std::vector<uint32_t> LocationFileLoader::parseIds(const std::string& text)
{
    std::vector<uint32_t> ids;
    size_t start = 0;
    // The bound includes text.size(), so a piece that is empty or ends the text is still handled;
    // the step past the last end then leaves the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        size_t i = start;
        while (i < end && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        uint64_t value = 0;
        // Reading stops at the first non-digit, so "12x" gives 12 and "x3" gives 0. Clamping after
        // each digit keeps value * 10 + 9 far inside 64 bits.
        for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            value = std::min<uint64_t>(value * 10 + uint64_t(text[i] - '0'), UINT32_MAX);
        // Dropped pieces make the result shorter, which mainElement() notices when it compares the
        // size with the count.
        if (value != 0)
            ids.push_back(static_cast<uint32_t>(value));
        start = end + 1;
    }
    return ids;
}

std::string LocationFileLoader::resolvePath(const std::string& baseFolder, const std::string& path)
{
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // Tested after the slashes are turned, so a path that began with a backslash counts as rooted
    // too.
    if (p.empty() || p[0] == '/' || baseFolder.empty())
        return p;
    return baseFolder.back() == '/' ? baseFolder + p : baseFolder + "/" + p;
}

void LocationFileLoader::readFields(const CzXmlTree& tree, const CzXmlNodeList& list, size_t index,
                                    CgLocationInfo& out)
{
    // A field the element lacks leaves out as it was. Negative numbers wrap in the unsigned
    // fields: a limit of -1 becomes 4294967295. The id read here is replaced by both element
    // walkers before they create a node.
    auto text = [&](const char* name) { return field(tree, list, index, name); };
    if (CzXmlNodeList v = text("name"); !v.empty())
        out.name = v.getText(0);
    if (CzXmlNodeList v = text("attribute"); !v.empty())
        out.kind = v.getText(0);
    if (CzXmlNodeList v = text("comments"); !v.empty())
        out.comments = v.getText(0);
    if (CzXmlNodeList v = text("id"); !v.empty())
        out.id = static_cast<uint32_t>(intOf(v.getTextUtf8(0)));
    if (CzXmlNodeList v = text("limit"); !v.empty())
        out.limit = static_cast<uint32_t>(intOf(v.getTextUtf8(0)));
    if (CzXmlNodeList v = text("serviceType"); !v.empty())
        out.serviceType = intOf(v.getTextUtf8(0));
    if (CzXmlNodeList v = text("capacity"); !v.empty())
        out.capacity = static_cast<uint32_t>(intOf(v.getTextUtf8(0)));
}

bool LocationFileLoader::loadMainFile(const char* path)
{
    CzXmlTree tree;
    // False means only that the main file did not load; skipped elements and room files that fail
    // to load still end in true.
    if (!tree.load(path))
        return false;
    CzXmlNodeList top = tree.getNodes("/config/locations/location");
    for (size_t i = 0; i < top.count(); ++i)
        mainElement(tree, top, i, m_mgr.m_root);
    return true;
}

void LocationFileLoader::mainElement(const CzXmlTree& tree, const CzXmlNodeList& list, size_t index,
                                     CgLiveLocation* parent)
{
    CzXmlNodeList count = field(tree, list, index, "count");
    CzXmlNodeList url = field(tree, list, index, "url");
    CzXmlNodeList idsText = field(tree, list, index, "ids");
    std::vector<uint32_t> ids;
    if (present(idsText))
        ids = parseIds(idsText.getTextUtf8(0));

    // Tested before the count, so an element with a url needs none, and its own fields and
    // children are not read.
    if (present(url)) {
        loadRoomFile(resolvePath(m_baseFolder, url.getTextUtf8(0)), parent, ids);
        return;
    }
    // A missing count reads as 0, so ids without a count are refused as well. Count 3 with ids
    // "4,5,6" makes three nodes; with "4,0,6" only two ids are left and none is made.
    const int32_t n = present(count) ? intOf(count.getTextUtf8(0)) : 0;
    if (n < 0 || static_cast<size_t>(n) != ids.size())
        return; // copies without ids to give them: the element and its subtree are skipped

    CgLocationInfo info;
    readFields(tree, list, index, info);
    CzXmlNodeList children = field(tree, list, index, "location");
    // The fields are read once and only the id differs between copies. Each copy gets the whole
    // subtree again, with the same child ids from the file.
    for (uint32_t id : ids) {
        info.id = id;
        CgLiveLocation* node = m_mgr.createNode(info, parent);
        if (!node)
            return;
        for (size_t c = 0; c < children.count(); ++c)
            mainElement(tree, children, c, node);
    }
}

void LocationFileLoader::loadRoomFile(const std::string& path, CgLiveLocation* parent,
                                      const std::vector<uint32_t>& roomIds)
{
    if (!parent || roomIds.empty())
        return;
    CzXmlTree tree;
    if (!tree.load(path.c_str()))
        return;
    // The first room file that has a version sets it; later ones do not replace it.
    if (m_mgr.m_version.empty())
        m_mgr.m_version = tree.textAt("/config/locations/version");
    CzXmlNodeList top = tree.getNodes("/config/locations/location");
    // The file is parsed once and its elements are walked again for each room.
    for (uint32_t room : roomIds) {
        // Room r numbers its locations from r * 10000; a room whose block
        // would leave the 32-bit ids is not loaded.
        if (room > (UINT32_MAX - (CgLocationMgr::kIdsPerRoom - 1)) / CgLocationMgr::kIdsPerRoom)
            continue;
        // Room 12 numbers from 120000 and stops before idEnd, 130000. The test above lets through
        // rooms up to 429495, whose idEnd of 4294960000 still fits in 32 bits.
        m_mgr.m_idCounter = room * CgLocationMgr::kIdsPerRoom;
        const uint32_t idEnd = m_mgr.m_idCounter + CgLocationMgr::kIdsPerRoom;
        for (size_t i = 0; i < top.count(); ++i)
            roomElement(tree, top, i, parent, idEnd);
    }
}

void LocationFileLoader::roomElement(const CzXmlTree& tree, const CzXmlNodeList& list, size_t index,
                                     CgLiveLocation* parent, uint32_t idEnd)
{
    // A url inside a room file is not followed, so room files cannot load one another in a circle.
    if (present(field(tree, list, index, "url")))
        return;
    CzXmlNodeList count = field(tree, list, index, "count");
    const int32_t n = present(count) ? intOf(count.getTextUtf8(0)) : 0;
    if (n <= 0)
        return;
    CgLocationInfo info;
    readFields(tree, list, index, info);
    CzXmlNodeList children = field(tree, list, index, "location");
    // Ids run depth-first: in room 3, an element with count 2 and one child of count 1 gives
    // 30000, its child 30001, then 30002 and its child 30003.
    for (int32_t i = 0; i < n; ++i) {
        // Checked for each copy at each depth, because the children advance the same counter.
        // Enclosing loops meet the limit too, so the warning can appear more than once.
        if (m_mgr.m_idCounter >= idEnd) {
            // More locations than one room's ids: the next room's would be taken.
            NZ_WARN(kLocationLog, "[Warning] room file numbers more than %u locations; the rest is left out\n",
                    CgLocationMgr::kIdsPerRoom);
            return;
        }
        info.id = m_mgr.m_idCounter++;
        CgLiveLocation* node = m_mgr.createNode(info, parent);
        if (!node)
            return;
        for (size_t c = 0; c < children.count(); ++c)
            roomElement(tree, children, c, node, idEnd);
    }
}
