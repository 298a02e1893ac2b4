/*
 * Turns the recent room list into XML and back. One element writer serves both the saved file and
 * the text for the movie, which differ in the icon path and in the XML declaration that only the
 * file carries. Loading keeps the order of the file, which is the order of the list, so newest
 * first survives a restart.
 */
#include "atrium/core/CuRecentRooms.h"

#include "foundation/xml/CzXmlTree.h"
#include "foundation/xml/XmlEscape.h"
#include "platform/os/FileWrite.h"

#include <algorithm>
#include <cstdlib>

using NzFoundation::CzString;
using NzFoundation::CzXmlNodeList;

namespace {

std::string esc(const CzString& text)
{
    return NzFoundation::xmlEscaped(text.utf8());
}

std::string roomLine(const CuRecentRoom& room, const std::string& icon)
{
    return "\t<room game_type=\"" + esc(room.gameType) + "\" room_name=\"" + esc(room.roomName) + "\" room_id=\"" +
           std::to_string(room.roomId) + "\" ico_path=\"" + NzFoundation::xmlEscaped(icon) + "\"/>\n";
}

}

void CuRecentRooms::load(const std::string& path)
{
    m_rooms.clear();
    NzFoundation::CzXmlTree tree;
    if (!tree.load(path.c_str()))
        return;
    CzXmlNodeList rooms = tree.getNodes("/root/room");
    // The limit counts accepted rooms, not elements read: with two incomplete elements ahead of
    // six complete ones the loop reads seven and keeps five.
    for (size_t i = 0; i < rooms.count() && m_rooms.size() < kMaxRooms; ++i) {
        CzXmlNodeList game = tree.getNodes("game_type", &rooms, i);
        CzXmlNodeList name = tree.getNodes("room_name", &rooms, i);
        CzXmlNodeList icon = tree.getNodes("ico_path", &rooms, i);
        CzXmlNodeList id = tree.getNodes("room_id", &rooms, i);
        if (game.empty() || name.empty() || icon.empty() || id.empty())
            continue;
        CuRecentRoom room;
        room.gameType = game.getText(0);
        room.roomName = name.getText(0);
        room.icoPath = icon.getText(0);
        room.roomId = static_cast<uint32_t>(std::strtoul(id.getTextUtf8(0).c_str(), nullptr, 10));
        m_rooms.push_back(room);
    }
}

bool CuRecentRooms::save(const std::string& path) const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    for (const CuRecentRoom& room : m_rooms)
        text += roomLine(room, room.icoPath.utf8());
    text += "</root>";
    // Written beside and renamed, so a failed write leaves the old list whole.
    return platform::os::replaceFile(path, text);
}

void CuRecentRooms::add(const CuRecentRoom& room)
{
    // A room already listed keeps its place and its stored texts: with 7, 4, 9 listed, adding 9
    // again changes nothing.
    for (const CuRecentRoom& r : m_rooms)
        if (r.roomId == room.roomId)
            return;
    m_rooms.push_front(room);
    // One room goes in per call, so dropping one is enough: five become six, and the oldest at the
    // back goes.
    if (m_rooms.size() > kMaxRooms)
        m_rooms.pop_back();
}

void CuRecentRooms::remove(uint32_t roomId)
{
    auto it = std::find_if(m_rooms.begin(), m_rooms.end(), [&](const CuRecentRoom& r) { return r.roomId == roomId; });
    if (it != m_rooms.end())
        m_rooms.erase(it);
}

std::u16string CuRecentRooms::buildXml(const std::u16string& currentFolder) const
{
    std::string xml = "<root>\n";
    const std::string folder = CzString(currentFolder).utf8();
    // The folder is joined before roomLine() escapes the path, so an ampersand in the folder name
    // is escaped too.
    for (const CuRecentRoom& room : m_rooms)
        xml += roomLine(room, folder + "\\" + room.icoPath.utf8());
    xml += "</root>";
    return CzString(xml.c_str()).text();
}
