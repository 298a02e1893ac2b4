/*
 * Shows one table as models built around the origin and keeps the figures and labels on its chairs
 * in step with who the location tree says sits there. init() comes first: it sizes and places the
 * chairs, figures and labels, and setPosition() then shifts them into the room. show() dresses or
 * clears the table's chairs from the tree, while setSeatUser() changes one chair and writes to the
 * tree as well; both work through dressSeat() and clearSeat(). Questions about who sits where are
 * answered from the tree, not from what is drawn. Changes made here to figures or labels raise
 * m_revision, so merged copies can tell they are stale.
 */
#include "atrium/room/CuTableSet.h"

#include "atrium/core/CuHallUser.h"
#include "atrium/core/CuRequest.h"
#include "atrium/locations/CgLocationMgr.h"
#include "atrium/room/CuModelBatch.h"
#include "atrium/room/CuProgModelCache.h"
#include "atrium/room/RoomLog.h"
#include "foundation/core/Utf8.h"
#include "foundation/xml/AtriumConfig.h"
#include "foundation/xml/CzXmlTree.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

using namespace platform::gfx;
using NzFoundation::CzString;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kLabelHeight = 1.5f;
constexpr float kLabelShift = 0.15f;
constexpr float kLabelScale = 0.15f;

CuLabelFont& sharedLabelFont()
{
    // The configuration is read once, at the first use of the font, even if that use is
    // setLabelFont() replacing it; later changes to the file have no effect while the program
    // runs.
    static CuLabelFont font = CuTableSet::labelFontFromConfig(NzFoundation::AtriumConfig::kFileName);
    return font;
}

}

CuLabelFont CuTableSet::labelFontFromConfig(const char* path)
{
    // Height and width are not read from the file: they stay at the struct's 6 and 3 on both
    // paths.
    CuLabelFont font;
    NzFoundation::CzXmlTree tree;
    if (!tree.load(path)) {
        font.faceName = u"幼圆";
        font.weight = 800;
        font.underline = font.strikeOut = true;
        return font;
    }
    font.faceName = tree.textAt("config/Font/FaceName").text().substr(0, 31);
    // atoi gives 0 for text that is not a number, so such a weight becomes 0, not the struct's
    // 400. The max() below keeps a negative weight from wrapping to a huge unsigned one.
    auto number = [&](const char* p) { return std::atoi(tree.textAt(p).toUtf8()); };
    font.weight = static_cast<uint32_t>(std::max(0, number("config/Font/Weight")));
    font.italic = number("config/Font/Italic") != 0;
    font.underline = number("config/Font/Underline") != 0;
    font.strikeOut = number("config/Font/StrikeOut") != 0;
    return font;
}

void CuTableSet::setLabelFont(const CuLabelFont& font) { sharedLabelFont() = font; }
const CuLabelFont& CuTableSet::labelFont() { return sharedLabelFont(); }

Material CuTableSet::labelMaterial(bool male)
{
    const float other = 16.0f / 255.0f;
    const ColorValue c = male ? ColorValue{other, other, 1.0f, 1.0f} : ColorValue{1.0f, other, other, 1.0f};
    Material m;
    // The emissive part carries the colour too, so a label shows its colour even where no light
    // reaches it.
    m.diffuse = m.ambient = m.specular = m.emissive = c;
    m.power = 1.0f;
    return m;
}

CzString CuTableSet::figurePath(uint32_t modelId, uint32_t clothesId)
{
    // The longest path, with two ten-digit ids, takes 48 characters and the terminator, so 64 is
    // enough. Model 3 with clothes 0 gives "/Hall3D/characters/M_sit_3_1.x".
    char path[64];
    std::snprintf(path, sizeof path, "/Hall3D/characters/M_sit_%u_%u.x", modelId, clothesId ? clothesId : 1u);
    return CzString(path);
}

float CuTableSet::chairAngle(uint32_t i, uint32_t n)
{
    // Even counts start on the +x axis: four chairs stand at 0, 90, 180 and 270 degrees.
    if (n % 2 == 0)
        return 2.0f * float(i) * kPi / float(n);
    // Odd counts are turned so that chair 1 stands at 90 degrees, on the +z axis: three chairs
    // stand at -30, 90 and 210 degrees.
    return (2.0f * float(i) - 2.0f) * kPi / float(n) + kPi / 2;
}

void CuTableSet::init(CuProgModelCache* cache, CgLocationMgr* locations, CuHallUserMgr* users, int64_t tableId,
                      uint32_t tableKind, uint32_t chairKind, uint32_t n)
{
    m_cache = cache;
    m_locations = locations;
    m_users = users;
    m_tableId = tableId;
    // Capped before the comparison below, so asking for 300 chairs twice compares 255 with 255 and
    // does not rebuild them.
    n = std::min(n, 255u);
    // With the same kinds and count the models, and whatever the seats show, are kept; only their
    // places are reset. A caller that binds the set to another table needs show() to refresh the
    // seats.
    if (tableKind != m_tableKind || chairKind != m_chairKind || n != m_n) {
        m_tableKind = tableKind;
        m_chairKind = chairKind;
        m_n = n;
        m_chairs.assign(n, CuProgModel3D());
        m_figures.assign(n, CuProgModel3D());
        m_labels.assign(n, CuText3D());
        loadModels();
    }
    m_position = {0, 0, 0};
    ++m_revision;
    m_table.setPosition(0, 0, 0);
    for (uint32_t i = 0; i < m_n; ++i) {
        const float a = chairAngle(i, m_n);
        const float x = kChairRadius * std::cos(a), z = kChairRadius * std::sin(a);
        for (CuProgModel3D* m : {&m_chairs[i], &m_figures[i]}) {
            m->setPosition(x, 0, z);
            // The turn follows the chair's angle, so each chair and figure faces the table the
            // same way: 90 degrees of turn at angle 0, none at angle 90.
            m->setRotationY(kPi / 2 - a);
        }
        m_labels[i].setPosition(x - kLabelShift, kLabelHeight, z);
    }
    m_modelsLoaded = true;
}

void CuTableSet::loadModels()
{
    if (!m_cache)
        return;
    // Kind 1 is the round set; any other value gets the rectangular one. Table and chair kinds are
    // chosen separately.
    m_table.assign(m_cache->loadProgModel(CzString(m_tableKind == 1 ? "/Hall3D/RoundTable/table3D.X"
                                                                     : "/Hall3D/RectTable/table3D.X")));
    m_table.setLevel(kModelLevel);
    const CzString chairPath(m_chairKind == 1 ? "/Hall3D/RoundTable/chair3D.x" : "/Hall3D/RectTable/chair3D.x");
    for (CuProgModel3D& chair : m_chairs) {
        chair.assign(m_cache->loadProgModel(chairPath));
        chair.setLevel(kModelLevel);
    }
}

void CuTableSet::setPosition(const Vec3& v)
{
    m_position = v;
    ++m_revision;
    // v is added to where each part stands, which keeps the ring of chairs intact. Calls therefore
    // add up until init() puts the parts back around the origin, although m_position holds only
    // the last v.
    auto move = [&](CuModel3D& m) {
        const Vec3 p = m.getPosition();
        m.setPosition(p.x + v.x, p.y + v.y, p.z + v.z);
    };
    move(m_table);
    for (uint32_t i = 0; i < m_n; ++i) {
        move(m_chairs[i]);
        move(m_figures[i]);
        move(m_labels[i]);
    }
}

void CuTableSet::render()
{
    for (Part part : {Part::Table, Part::Chairs, Part::Figures, Part::Labels})
        render(part);
}

void CuTableSet::render(Part part)
{
    if (!m_modelsLoaded || !m_visible)
        return;
    switch (part) {
    case Part::Table: m_table.draw(); break;
    case Part::Chairs:
        for (CuProgModel3D& chair : m_chairs)
            chair.draw();
        break;
    case Part::Figures:
        for (uint32_t i = 0; i < m_n; ++i)
            m_figures[i].draw();
        break;
    case Part::Labels:
        for (uint32_t i = 0; i < m_n; ++i)
            m_labels[i].draw();
        break;
    }
}

void CuTableSet::renderInPasses(CuTableSet* sets, const std::vector<int>& order, std::initializer_list<Part> parts)
{
    // The indices in order are used unchecked and must lie within sets. Hidden or uninitialised
    // sets may be listed, as render(part) skips them.
    for (Part part : parts)
        for (int k : order)
            sets[k].render(part);
}

void CuTableSet::addFixedModels(CuModelBatch& batch, uint32_t chunk) const
{
    if (!m_modelsLoaded || !m_visible)
        return;
    batch.add(m_table, chunk);
    for (const CuProgModel3D& chair : m_chairs)
        batch.add(chair, chunk);
}

void CuTableSet::addFigures(CuModelBatch& batch, uint32_t chunk) const
{
    if (!m_modelsLoaded || !m_visible)
        return;
    for (const CuProgModel3D& figure : m_figures)
        batch.add(figure, chunk);
}

int CuTableSet::hitTest(const CuPickRay& ray)
{
    float best = FLT_MAX;
    int found = -1;
    for (uint32_t i = 0; i < m_n; ++i) {
        float dist = 0;
        // The strict comparison keeps the lower chair index when two chairs are equally far away.
        if (m_chairs[i].isLoaded() && m_chairs[i].intersect(ray, dist, true) && dist < best) {
            best = dist;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int64_t CuTableSet::chairLocationId(uint32_t i) const
{
    if (!m_locations || m_tableId < 0)
        return -1;
    return m_locations->getChildIdAt(static_cast<uint32_t>(m_tableId), i);
}

int CuTableSet::chairIndexOf(uint32_t chairId) const
{
    if (!m_locations || m_tableId < 0)
        return -1;
    // The tree may hold more places than the table has chairs; the smaller count keeps the result
    // a valid index into m_chairs. With six places and four chairs only 0 to 3 are searched.
    const int c = std::min<int>(m_locations->getChildCount(static_cast<uint32_t>(m_tableId)), static_cast<int>(m_n));
    for (int i = 0; i < c; ++i) {
        const int64_t id = m_locations->getChildIdAt(static_cast<uint32_t>(m_tableId), static_cast<size_t>(i));
        // The sign is tested before the cast, since -1 would turn into 0xFFFFFFFF and could match
        // a chairId of that value.
        if (id >= 0 && static_cast<uint32_t>(id) == chairId)
            return i;
    }
    return -1;
}

bool CuTableSet::sit(IuRequest& request, uint32_t i, NzMessaging::IzCmdCallBack* replies)
{
    // Nothing checks that the chair is free: the server decides.
    const int64_t chair = chairLocationId(i);
    // Without a location for the chair no request is sent and the result is false. Nothing on the
    // table changes here; the figure appears through setSeatUser() or show().
    return chair >= 0 && request.locationChange(static_cast<uint32_t>(chair), replies, kSitTimeoutSeconds);
}

bool CuTableSet::chairUser(uint32_t i, uint32_t* userId) const
{
    const int64_t chair = chairLocationId(i);
    uint32_t user = 0;
    // A chair id below 0 also covers a null m_locations, so this test has to come first. User id 0
    // counts as nobody, and *userId is left untouched when the result is false.
    if (chair < 0 || m_locations->getUserIds(static_cast<uint32_t>(chair), &user, 1) < 1 || user == 0)
        return false;
    if (userId)
        *userId = user;
    return true;
}

uint32_t CuTableSet::seatedCount() const
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_n; ++i)
        n += chairUser(i, nullptr) ? 1 : 0;
    return n;
}

uint32_t CuTableSet::freeChairCount(int64_t& lastFree) const
{
    lastFree = -1;
    uint32_t taken = 0;
    for (uint32_t i = 0; i < m_n; ++i) {
        // A chair without a location counts as free too, so the count can be above 0 while
        // lastFree is -1. With chairs 1 and 3 of four taken, the result is 2 and lastFree is chair
        // 2's id.
        if (chairUser(i, nullptr))
            ++taken;
        else
            lastFree = chairLocationId(i);
    }
    return m_n - taken;
}

bool CuTableSet::hasUser(uint32_t userId) const
{
    uint32_t u = 0;
    for (uint32_t i = 0; i < m_n; ++i)
        if (chairUser(i, &u) && u == userId)
            return true;
    return false;
}

void CuTableSet::clearSeat(uint32_t i)
{
    // The models are only hidden, not released, so dressSeat() can reuse the label if the same
    // nickname sits down here again.
    ++m_revision;
    m_figures[i].setVisible(false);
    m_labels[i].setVisible(false);
}

void CuTableSet::dressSeat(uint32_t i, uint32_t userId, bool utf8Offset)
{
    ++m_revision;
    CgUser user;
    auto* hallUser = m_users ? dynamic_cast<CuHallUser*>(m_users->findUser(userId)) : nullptr;
    // A user whose details have not arrived yet is not drawn: the seat stays empty until it is
    // dressed again.
    if (!hallUser || !hallUser->infoReceived || !m_users->getUser(userId, user)) {
        clearSeat(i);
        return;
    }
    const std::u16string nickname = user.data.nickname.text();
    CuText3D& label = m_labels[i];
    // Both places are read before the label and figure are replaced and written back afterwards,
    // so the seat keeps its position in the room.
    const Vec3 labelAt = label.getPosition();
    const Vec3 figureAt = m_figures[i].getPosition();
    // Building the mesh is skipped when the text is unchanged. The font is not compared, so a new
    // label font reaches this label only when it is next built.
    if (label.text() != nickname || !label.isLoaded())
        label.create(m_cache ? m_cache->device() : CuD3dDevice(), labelFont(), nickname);
    label.setVisible(true);
    label.setScale(kLabelScale);
    label.setPosition(labelAt.x, labelAt.y, labelAt.z);
    label.setSingleMaterial(labelMaterial(user.data.isMale()));
    // Moves the label left by about half its width, estimated from the nickname's length. Six
    // ASCII letters give 6 * 0.0265 = 0.159 in the UTF-8 form and 3 * 0.075 = 0.225 in the other,
    // where an odd last unit is dropped.
    const float offset = utf8Offset ? float(NzFoundation::utf16ToUtf8(nickname).size()) * 0.0265f
                                    : float(nickname.size() / 2) * 0.075f;
    // x is counted from the figure, not from the label's old place, so dressing a seat repeatedly
    // does not push the label further left.
    label.setPosition(figureAt.x - offset, labelAt.y, figureAt.z);

    CuProgModel3D& figure = m_figures[i];
    const float angle = kPi / 2 - chairAngle(i, m_n);
    if (m_cache) {
        CuProgModel3D loaded = m_cache->loadProgModel(figurePath(user.data.modelId, user.data.clothesId));
        // When the file for this model and clothes does not load, the figure of model 1 in clothes
        // 1 takes its place.
        if (!loaded.isLoaded())
            loaded = m_cache->loadProgModel(figurePath(1, 1));
        figure.assign(loaded);
        figure.setRotationY(angle);
        figure.setPosition(figureAt.x, figureAt.y, figureAt.z);
    }
    figure.setVisible(true);
}

void CuTableSet::show(int64_t tableId)
{
    if (!m_locations) {
        if (tableId == -1)
            NZ_ERROR(roomlog::kTableSet, "[Error] CuMJTableSet::show(); invalid parameters; location Mgr obj:[%x]; location id: [%u]\n",
                     0u, static_cast<unsigned>(tableId));
        return;
    }
    m_tableId = tableId;
    for (uint32_t i = 0; i < m_n; ++i) {
        uint32_t user = 0;
        // A chair without a location is neither dressed nor cleared.
        if (chairLocationId(i) < 0)
            continue;
        if (chairUser(i, &user))
            dressSeat(i, user, false);
        else
            clearSeat(i);
    }
    setVisible(true);
}

void CuTableSet::setSeatUser(uint32_t userId, int i, bool seated)
{
    if (i < 0 || static_cast<uint32_t>(i) >= m_n || !m_locations)
        return;
    const int64_t chair = chairLocationId(static_cast<uint32_t>(i));
    if (chair < 0)
        return;
    const uint32_t chairId = static_cast<uint32_t>(chair);
    uint32_t there = 0;
    chairUser(static_cast<uint32_t>(i), &there);
    if (seated && userId != 0) {
        // Already shown as asked: returning here leaves m_revision alone and so avoids a needless
        // merge of the figures.
        if (m_figures[i].isVisible() && m_figures[i].isLoaded() && there == userId)
            return;
        // The previous sitter leaves the tree before the new one enters, because chairUser() reads
        // just one user per chair and could otherwise still report the old one.
        if (there != 0 && there != userId) {
            m_locations->removeUser(chairId, there);
            clearSeat(static_cast<uint32_t>(i));
        }
        m_locations->addUser(chairId, userId);
        dressSeat(static_cast<uint32_t>(i), userId, true);
        return;
    }
    // Also reached with seated set and userId 0. If nobody is known to sit there, the tree is left
    // alone but the seat is still hidden.
    if (userId == 0)
        userId = there;
    if (userId)
        m_locations->removeUser(chairId, userId);
    clearSeat(static_cast<uint32_t>(i));
}
