/*
 * Owns the nodes of the location tree and answers queries by id. Each query looks the id up in an
 * index, then reads the node or follows its parent links, and hands out copies or ids. The node
 * list holds ownership, while the index and the tree links are plain pointers into it. Lookups
 * take no lock of their own, so the index must stay unchanged once other threads use the tree.
 */
#include "atrium/locations/CgLocationMgr.h"

#include "atrium/locations/LocationFileLoader.h"

CgLocationMgr::CgLocationMgr()
{
    // The default fields give the root id 0 and an empty name, and it has no parent, which is what
    // ends the upward walks.
    m_root = createNode(CgLocationInfo(), nullptr);
}

CgLocationMgr::~CgLocationMgr() = default;

bool CgLocationMgr::load(const char* path, const std::string& baseFolder)
{
    LocationFileLoader loader(*this, baseFolder);
    if (loader.loadMainFile(path))
        m_loaded = true;
    return m_loaded;
}

CgLiveLocation* CgLocationMgr::find(uint32_t id) const
{
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : it->second;
}

CgLiveLocation* CgLocationMgr::createNode(const CgLocationInfo& info, CgLiveLocation* parent)
{
    // Checked before anything is stored, so a refused node leaves list, tree and index untouched.
    if (m_nodes.size() >= m_nodeLimit)
        return nullptr;
    // Nodes are allocated one by one, so their addresses stay valid when the vector grows.
    m_nodes.push_back(std::make_unique<CgLiveLocation>(info));
    CgLiveLocation* node = m_nodes.back().get();
    if (parent)
        parent->addChild(node);
    m_index[node->id] = node; // a later node with the same id takes the entry
    return node;
}

bool CgLocationMgr::getInfo(uint32_t id, CgLocationInfo& out) const
{
    const CgLiveLocation* node = find(id);
    if (!node)
        return false;
    // The cast limits the copy to the descriptive fields; links, users, counters and lock stay in
    // the node.
    out = static_cast<const CgLocationInfo&>(*node);
    return true;
}

bool CgLocationMgr::getParentInfo(uint32_t id, CgLocationInfo& out) const
{
    const CgLiveLocation* node = find(id);
    if (!node || !node->parent())
        return false;
    out = static_cast<const CgLocationInfo&>(*node->parent());
    return true;
}

bool CgLocationMgr::getParentId(uint32_t id, uint32_t& out) const
{
    const CgLiveLocation* node = find(id);
    if (!node || !node->parent())
        return false;
    out = node->parent()->id;
    return true;
}

int CgLocationMgr::getChildCount(uint32_t id) const
{
    CgLiveLocation* node = find(id);
    return node ? node->childCount() : -1;
}

int64_t CgLocationMgr::getChildIdAt(uint32_t id, size_t index) const
{
    CgLiveLocation* node = find(id);
    return node ? node->childIdAt(index) : -1;
}

int CgLocationMgr::getChildIds(uint32_t id, uint32_t* out, size_t max) const
{
    CgLiveLocation* node = find(id);
    if (!node)
        return -1;
    // With a null out the maximum becomes 0, so nothing is copied and the result is 0, not the
    // number of children.
    std::vector<uint32_t> ids = node->childIds(out ? max : 0);
    std::copy(ids.begin(), ids.end(), out);
    return static_cast<int>(ids.size());
}

int CgLocationMgr::getUserIds(uint32_t id, uint32_t* out, size_t max) const
{
    CgLiveLocation* node = find(id);
    if (!node)
        return -1;
    int n = node->userIds(out, out ? max : 0);
    // The node reports -1 when it has no user set yet; here that becomes 0, because -1 is kept for
    // an unknown id.
    return n < 0 ? 0 : n;
}

bool CgLocationMgr::addUser(uint32_t id, uint32_t userId)
{
    CgLiveLocation* node = find(id);
    // An unknown id and a full node both give false, so the caller cannot tell them apart from the
    // result.
    return node && node->addUser(userId);
}

bool CgLocationMgr::removeUser(uint32_t id, uint32_t userId)
{
    CgLiveLocation* node = find(id);
    return node && node->removeUser(userId);
}

bool CgLocationMgr::getServiceAncestorId(uint32_t id, uint32_t& out) const
{
    const CgLiveLocation* node = find(id);
    if (!node)
        return false;
    // The search starts at the parent, so a location that runs a service itself is not its own
    // answer. On failure out keeps its old value.
    for (const CgLiveLocation* p = node->parent(); p; p = p->parent())
        if (p->serviceType > 0) {
            out = p->id;
            return true;
        }
    return false;
}

bool CgLocationMgr::isDescendant(uint32_t id, uint32_t ancestorId) const
{
    const CgLiveLocation* node = find(id);
    if (!node)
        return false;
    // Ids are compared, not nodes, so an ancestorId that is absent from the tree simply matches
    // nothing. A location does not count as its own descendant.
    for (const CgLiveLocation* p = node->parent(); p; p = p->parent())
        if (p->id == ancestorId)
            return true;
    return false;
}
