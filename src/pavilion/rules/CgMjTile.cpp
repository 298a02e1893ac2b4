/*
 * Looks up a tile's display name in a table indexed by code; empty entries at 9, 19 and 29 keep
 * the later codes on their own index.
 */
#include "pavilion/rules/CgMjTile.h"

namespace pavilion {

namespace {

constexpr const char16_t* kNames[CgMjTile::kCodeLimit] = {
    u"一筒", u"二筒", u"三筒", u"四筒", u"五筒", u"六筒", u"七筒", u"八筒", u"九筒", u"",
    u"一万", u"二万", u"三万", u"四万", u"五万", u"六万", u"七万", u"八万", u"九万", u"",
    u"幺鸡", u"二条", u"三条", u"四条", u"五条", u"六条", u"七条", u"八条", u"九条", u"",
    u"东", u"南", u"西", u"北", u"中", u"发", u"白",
};

}

const char16_t* CgMjTile::displayName(uint8_t code)
{
    return code < kCodeLimit ? kNames[code] : u"";
}

}
