/*
 * Writes the plain XML files that describe rooms, versions and servers into a given folder. The
 * table in gameRooms feeds both the location tree, nested as family, zone and room, and the room
 * files the tree points to, so their names agree. writeConfigFiles runs the writes in order and
 * stops at the first failure; the location files must be on disk before the manifest of their
 * folder is made. The XML is joined from strings without escaping, so the texts in the table must
 * not hold characters special to XML.
 */
#include "LocationFiles.h"

#include "foundation/core/SuiteVersion.h"
#include "updater/UpdateManifest.h"

#include <filesystem>
#include <fstream>

namespace assetgen {

namespace {
std::vector<uint32_t> matchRooms()
{
    std::vector<uint32_t> ids;
    // Both ends count, which gives twenty rooms.
    for (uint32_t id = 301; id <= 320; ++id)
        ids.push_back(id);
    return ids;
}

std::string roomFileName(const GameRooms& g)
{
    return std::string("room_") + (g.roomFile ? g.roomFile : g.game) + ".xml";
}
}

const std::vector<GameRooms>& gameRooms()
{
    // Built on first use, then shared by reference. The order of the rows decides the zone ids
    // within a family.
    static const std::vector<GameRooms> games = {
        {"lord", "lord", "POKER", "斗地主", 1, 3, {1001, 1002}},
        {"pig", "pig", "POKER", "拱猪", 2, 4, {1101}},
        {"crest", "crest", "POKER", "红十", 3, 3, {1201}},
        {"ladder", "ladder", "POKER", "接龙", 4, 4, {1301}},
        {"dice", "dice", "Dice", "骰子", 5, 2, {1401}},
        {"mahjong", "pavilion", "MJ", "麻将", 6, 4, {1501}},
        {"mahjong", "pavilion", "MJ", "麻将比赛", 6, 4, matchRooms(), "match", kMatchTables},
    };
    return games;
}

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& text, std::string* error)
{
    std::error_code ec;
    // The error code is not looked at, since a folder that is still missing makes the open below
    // fail.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Binary mode keeps the line ends as written, so the sizes and hashes in the manifest are the
    // same on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer before the test, so a write that fails late, as on a full disk,
    // is reported too.
    out.close();
    if (!out) {
        if (error)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

std::string roomFile(const GameRooms& g)
{
    // The outer count is the tables per room, the inner one the chairs per table: 斗地主 gets 96 and
    // 3, the match rooms 16 and 4.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><locations>\n  <version>1</version>\n"
           "  <location attribute=\"table\" name=\"桌\" count=\""
        + std::to_string(g.tables)
        + "\" tableModel=\"1\" chairModel=\"1\" floorModel=\"1\">\n"
          "    <location attribute=\"chair\" capacity=\"1\" count=\""
        + std::to_string(g.chairs) + "\"/>\n  </location>\n</locations></config>\n";
}

std::string mainFile()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><locations>\n";
    const char* families[][2] = {{"POKER", "扑克"}, {"MJ", "麻将"}, {"Dice", "骰子"}};
    uint32_t familyId = 1;
    // Runs on across the families, in their order and not that of gameRooms: the card games get 10
    // to 13, mahjong 14, its match rooms 15 and dice 16, though dice stands before mahjong in the
    // table.
    uint32_t zoneId = 10;
    for (const auto& family : families) {
        xml += std::string("  <location attribute=\"") + family[0] + "\" name=\"" + family[1] + "\" ids=\""
            + std::to_string(familyId) + "\" count=\"1\">\n";
        for (const GameRooms& g : gameRooms()) {
            // Compared as strings, because equal literals need not share an address. A game whose
            // family is not listed above would be left out of the tree.
            if (std::string(g.family) != family[0])
                continue;
            xml += std::string("    <location attribute=\"zone\" name=\"") + g.name + "\" ids=\"" + std::to_string(zoneId++)
                + "\" count=\"1\" serviceType=\"" + std::to_string(g.serviceType) + "\" cltPath=\"" + g.client
                + ".exe\">\n";
            // Starts again for each game, so rooms 1001 and 1002 are shown as 斗地主1区 and 斗地主2区.
            int n = 1;
            for (uint32_t room : g.rooms) {
                std::string id = std::to_string(room);
                xml += std::string("      <location attribute=\"room\" name=\"") + g.name + std::to_string(n++)
                    + "区\" ids=\"" + id + "\" count=\"1\" limit=\"" + std::to_string(kRoomLimit) + "\">\n"
                    + "        <location url=\"LocationCfg\\" + roomFileName(g) + "\" ids=\"" + id
                    + "\" count=\"1\"/>\n      </location>\n";
            }
            xml += "    </location>\n";
        }
        xml += "  </location>\n";
        ++familyId;
    }
    return xml + "</locations></config>\n";
}


}

bool writeConfigFiles(const std::string& folder, std::string* error)
{
    std::filesystem::path root(folder);
    // Once ok is false, the && in the steps below skips each later write, so error keeps the
    // message of the first failure.
    bool ok = writeFile(root / "LocationCfg" / "locations.xml", mainFile(), error);
    for (const GameRooms& g : gameRooms())
        ok = ok && writeFile(root / "LocationCfg" / roomFileName(g), roomFile(g), error);
    // The version files, the location files' with their list of files (size
    // and SHA-256), so a folder of this version can be handed out as a release.
    for (const char* sub : {"", "updater"})
        ok = ok && writeFile(root / sub / "update.xml", updater::writeUpdateManifest({NzFoundation::kSuiteVersion, {}}), error);
    // The manifest is read from the folder, so this step has to follow the room files; after a
    // failure it is not made at all.
    ok = ok
        && writeFile(root / "LocationCfg" / "update.xml",
                     updater::writeUpdateManifest(
                         updater::manifestOfFolder((root / "LocationCfg").string(), NzFoundation::kSuiteVersion)),
                     error);
    // The updater's server file: the update service is the community web
    // service's release (lobbyd --release), beside AtriumConfig.xml's <web>.
    ok = ok
        && writeFile(root / "updater" / "srvconfig.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<srvconfig>\n"
                     "  <updateSrv><ip>127.0.0.1</ip><path>/update</path><port>8080</port></updateSrv>\n</srvconfig>\n",
                     error);
    // The web port 8080 is also written to srvconfig.xml above, so the two have to change
    // together.
    ok = ok
        && writeFile(root / "AtriumConfig.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
                     "  <server><ip>127.0.0.1</ip><Port>1717</Port><tls>0</tls><caFile></caFile></server>\n"
                     "  <chatSrv><ip>127.0.0.1</ip></chatSrv>\n"
                     "  <web><ip>127.0.0.1</ip><Port>8080</Port></web>\n</config>\n",
                     error);
    return ok;
}

}
