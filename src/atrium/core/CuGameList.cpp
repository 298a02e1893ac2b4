/*
 * Reads the location file into a list of games with their rooms and builds the menu XML for one
 * family of them. Loading walks the location tree recursively; each zone becomes a game, and each
 * of its children with an id becomes a room whose table settings come from a separate room file.
 * The menu is built from these records on each call, so it shows the states and user counts they
 * hold at that moment.
 */
#include "atrium/core/CuGameList.h"

#include "atrium/locations/LocationFileLoader.h"
#include "foundation/xml/CzXmlTree.h"
#include "foundation/xml/XmlEscape.h"

#include <cstdlib>

using NzFoundation::CzString;
using NzFoundation::CzXmlNodeList;
using NzFoundation::CzXmlTree;

namespace {

// Takes the first match below the given node; a missing element and an empty one both give an
// empty string.
std::string textOf(const CzXmlTree& tree, const CzXmlNodeList& list, size_t index, const char* name)
{
    CzXmlNodeList v = tree.getNodes(name, &list, index);
    return v.empty() ? std::string() : v.getTextUtf8(0);
}

// The escaping works on UTF-8, so the text is converted there and back. Names and paths need it
// because a quote or ampersand would break the attribute they are placed in.
std::u16string attr(const CzString& text)
{
    return CzString(NzFoundation::xmlEscaped(text.utf8()).c_str()).text();
}

std::u16string number(uint32_t v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Walks the location elements; the family text carries over from one visited
// family to everything visited after it.
class GameListReader {
public:
    GameListReader(const CzXmlTree& tree, std::vector<CuGameRecord>& games, const std::string& base)
        : m_tree(tree), m_games(games), m_base(base)
    {
    }

    // A location that is not a zone only leads further down. A zone ends the descent: its children
    // are read as rooms and are not visited themselves.
    void visit(const CzXmlNodeList& list, size_t index)
    {
        const std::string kind = textOf(m_tree, list, index, "attribute");
        CzXmlNodeList children = m_tree.getNodes("location", &list, index);
        if (kind != "zone") {
            // Other kinds leave the family as it was, so a plain folder inside an "MJ" location
            // still passes "MJ" to its zones.
            if (kind == "MJ" || kind == "POKER" || kind == "Dice")
                m_family = CzString(kind.c_str());
            for (size_t i = 0; i < children.count(); ++i)
                visit(children, i);
            return;
        }
        CuGameRecord game;
        game.clientPath = CzString(textOf(m_tree, list, index, "cltPath").c_str());
        game.name = CzString(textOf(m_tree, list, index, "name").c_str());
        for (size_t i = 0; i < children.count(); ++i) {
            const std::string ids = textOf(m_tree, children, i, "ids");
            // The room file's address stands in the first location nested inside the room, not in
            // the room element itself.
            CzXmlNodeList inner = m_tree.getNodes("location", &children, i);
            const std::string url = inner.empty() ? std::string() : textOf(m_tree, inner, 0, "url");
            const CzString name(textOf(m_tree, children, i, "name").c_str());
            // A child without an id makes no room. If an id occurs twice in a zone, the later
            // entry replaces the earlier one.
            if (!ids.empty()) {
                uint32_t roomId = static_cast<uint32_t>(std::strtoul(ids.c_str(), nullptr, 10));
                game.rooms[roomId] = CuGameList::readRoomConfig(
                    url.empty() ? std::string() : LocationFileLoader::resolvePath(m_base, url), name);
            }
        }
        game.family = m_family;
        m_games.push_back(std::move(game));
    }

private:
    const CzXmlTree& m_tree;
    std::vector<CuGameRecord>& m_games;
    std::string m_base;
    CzString m_family;
};

}

void CuGameList::load(const char* path, const std::string& baseFolder)
{
    CzXmlTree tree;
    if (!tree.load(path))
        return;
    // Games are appended to the list, so a second load adds to those already there. One reader
    // serves all top-level locations, which lets the family carry over between them.
    GameListReader reader(tree, m_games, baseFolder);
    CzXmlNodeList top = tree.getNodes("/config/locations/location");
    for (size_t i = 0; i < top.count(); ++i)
        reader.visit(top, i);
}

CuRoomConfig CuGameList::readRoomConfig(const std::string& path, const CzString& name)
{
    CuRoomConfig room;
    room.name = name;
    CzXmlTree tree;
    // Without a readable file the room keeps its name and the default settings, so it still
    // appears in the menu.
    if (path.empty() || !tree.load(path.c_str()))
        return room;
    // Writes to out only when the element exists, so each missing setting keeps its default on its
    // own: a file with just a chair count of 2 changes the 4 chairs and leaves the three models at
    // 1.
    auto read8 = [&](const CzXmlNodeList& list, const char* field, uint8_t& out) {
        if (list.empty())
            return;
        CzXmlNodeList v = tree.getNodes(field, &list, 0);
        if (!v.empty())
            out = static_cast<uint8_t>(std::atoi(v.getTextUtf8(0).c_str()));
    };
    CzXmlNodeList tables = tree.getNodes("/config/locations/location");
    read8(tables, "tableModel", room.tableModel);
    read8(tables, "chairModel", room.chairModel);
    read8(tables, "floorModel", room.floorModel);
    // The chair count sits one level deeper than the models, in the first location nested inside a
    // top-level one.
    read8(tree.getNodes("/config/locations/location/location"), "count", room.chairCount);
    return room;
}

CuGameRecord* CuGameList::findGameByRoom(uint32_t roomId)
{
    // The result points into the vector, so it must not be kept across a load or any other change
    // to the number of games.
    for (CuGameRecord& game : m_games)
        if (game.rooms.count(roomId))
            return &game;
    return nullptr;
}

const CuRoomConfig* CuGameList::roomConfig(const CuGameRecord& game, uint32_t roomId)
{
    auto it = game.rooms.find(roomId);
    return it == game.rooms.end() ? nullptr : &it->second;
}

std::u16string CuGameList::buildGameMenuXml(const std::u16string& family, const std::u16string& currentFolder) const
{
    std::u16string xml = u"<root>\n\t";
    for (const CuGameRecord& game : m_games) {
        if (game.family.text() != family)
            continue;
        const std::u16string& path = game.clientPath.text();
        // A game that is not installed gets an entry without rooms or icon, its label marked as
        // such.
        if (game.state == CuGameRecord::NotInstalled) {
            xml += u"<menuitem label=\"" + attr(CzString(game.name.text() + u"(未装)")) +
                   u"\" state=\"needInstall\" ischild=\"-1\" path=\"" + attr(game.clientPath) +
                   u"\" ico_path=\"null\">\n\t</menuitem>";
        } else {
            // The name is cut at ".exe": "mj\a.exe" in folder "C:\x" gives "C:\x\mj\aSmall.png".
            // Without ".exe" the whole path is kept and the ending is added to it.
            const std::u16string icon = currentFolder + u"\\" + path.substr(0, path.find(u".exe")) + u"Small.png";
            // Only UpToDate gives "new"; a game not yet checked is shown as "needUpdate".
            xml += u"<menuitem label=\"" + attr(game.name) + u"\" state=\"" +
                   (game.state == CuGameRecord::UpToDate ? u"new" : u"needUpdate") + u"\" path=\"" +
                   attr(game.clientPath) + u"\" ico_path=\"" + attr(CzString(icon)) + u"\">\n\t";
            for (const auto& [id, room] : game.rooms)
                xml += u"<menuitem label=\"" + attr(room.name) + u"\" id=\"" + number(id) +
                       u"\" ischild=\"1\" curNum=\"" + number(room.curNum) + u"\" fullNum=\"" +
                       number(room.fullNum) + u"\"/>\n\t";
            xml += u"</menuitem>";
        }
        xml += u"\n\t";
    }
    return xml + u"</root>";
}
