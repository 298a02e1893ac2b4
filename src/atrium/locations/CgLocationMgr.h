#pragma once
// The location tree: game families, zones, rooms, tables and chairs, each a
// node with a numeric id (root 0; rooms below 10000; the tables and chairs of
// room r numbered r * 10000 + n). Built once from the location files, then
// only its user sets change. Callers get copies of node fields, never nodes.
//
// Thread use: load() runs before any other thread reads the tree; afterwards
// every operation may be called from any thread (nodes lock themselves).

#include "atrium/locations/CgLiveLocation.h"
#include "atrium/locations/CgLocationInfo.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CgLocationMgr {
public:
    // Room files of one room may not number more locations than this.
    static constexpr uint32_t kIdsPerRoom = 10000;
    // A tree never holds more nodes than this, whatever the files say.
    static constexpr size_t kMaxNodes = 1000000;
    // The mahjong match rooms: a page of their own instead of the 3D room.
    static constexpr uint32_t kFirstMatchRoom = 301, kLastMatchRoom = 320;
    static bool isMatchRoom(uint32_t id) { return id >= kFirstMatchRoom && id <= kLastMatchRoom; }

    CgLocationMgr();
    ~CgLocationMgr();
    CgLocationMgr(const CgLocationMgr&) = delete;
    CgLocationMgr& operator=(const CgLocationMgr&) = delete;

    // Reads the main location file and the room files it names. Relative room
    // file paths (backslashes are folder separators) are taken from
    // baseFolder, or from the current folder when it is empty. False when the
    // main file does not load.
    bool load(const char* path, const std::string& baseFolder = std::string());
    bool isLoaded() const { return m_loaded; }

    bool getInfo(uint32_t id, CgLocationInfo& out) const;
    // False for the root and for an absent id.
    bool getParentInfo(uint32_t id, CgLocationInfo& out) const;
    bool getParentId(uint32_t id, uint32_t& out) const;
    // -1 for an absent id.
    int getChildCount(uint32_t id) const;
    // -1 for an absent id or an index not below the count.
    int64_t getChildIdAt(uint32_t id, size_t index) const;
    int getChildIds(uint32_t id, uint32_t* out, size_t max) const;
    // Ids in increasing order; 0 when nobody was ever seen there, -1 for an absent id.
    int getUserIds(uint32_t id, uint32_t* out, size_t max) const;
    bool addUser(uint32_t id, uint32_t userId);
    bool removeUser(uint32_t id, uint32_t userId);
    // The nearest proper ancestor that a game service runs.
    bool getServiceAncestorId(uint32_t id, uint32_t& out) const;
    // True when ancestorId names a proper ancestor of the location.
    bool isDescendant(uint32_t id, uint32_t ancestorId) const;

    // Lowers the node limit (for tests); the root counts.
    void setNodeLimit(size_t limit) { m_nodeLimit = limit; }

    const NzFoundation::CzString& version() const { return m_version; }
    size_t nodeCount() const { return m_nodes.size(); }

private:
    friend class LocationFileLoader;

    CgLiveLocation* find(uint32_t id) const;
    // Null once the node limit is reached.
    CgLiveLocation* createNode(const CgLocationInfo& info, CgLiveLocation* parent);

    bool m_loaded = false;
    uint32_t m_idCounter = 0;
    size_t m_nodeLimit = kMaxNodes;
    CgLiveLocation* m_root = nullptr;
    std::map<uint32_t, CgLiveLocation*> m_index;
    std::vector<std::unique_ptr<CgLiveLocation>> m_nodes; // every node once, the root first
    NzFoundation::CzString m_version;
};
