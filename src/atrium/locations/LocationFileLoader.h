#pragma once
// Builds a CgLocationMgr's tree from "LocationCfg/locations.xml" and its room
// files. Main-file elements carry their ids ("ids", comma-separated, "count"
// copies); an element with "url" attaches the room file's locations, once per
// room id, under its own parent, numbered room id * 10000 + n depth-first.

#include "foundation/xml/CzXmlTree.h"

#include <cstdint>
#include <string>
#include <vector>

class CgLocationMgr;
class CgLiveLocation;
class CgLocationInfo;

class LocationFileLoader {
public:
    LocationFileLoader(CgLocationMgr& mgr, std::string baseFolder) : m_mgr(mgr), m_baseFolder(std::move(baseFolder)) {}

    bool loadMainFile(const char* path);

    // "1, 2,x3,0" gives 1, 2 (0 and digitless pieces dropped).
    static std::vector<uint32_t> parseIds(const std::string& text);
    // The file a room-file path names: backslashes become slashes; a relative
    // path is taken from baseFolder.
    static std::string resolvePath(const std::string& baseFolder, const std::string& path);
    // The fields of the element at index of list (attributes or child elements).
    static void readFields(const NzFoundation::CzXmlTree& tree, const NzFoundation::CzXmlNodeList& list, size_t index,
                           CgLocationInfo& out);

private:
    void mainElement(const NzFoundation::CzXmlTree& tree, const NzFoundation::CzXmlNodeList& list, size_t index,
                     CgLiveLocation* parent);
    void loadRoomFile(const std::string& path, CgLiveLocation* parent, const std::vector<uint32_t>& roomIds);
    void roomElement(const NzFoundation::CzXmlTree& tree, const NzFoundation::CzXmlNodeList& list, size_t index,
                     CgLiveLocation* parent, uint32_t idEnd);

    CgLocationMgr& m_mgr;
    std::string m_baseFolder;
};
