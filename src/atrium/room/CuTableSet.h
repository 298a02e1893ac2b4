#pragma once
// One table of the 3D room: the table, its chairs, the figure of whoever sits
// on each chair and a floating nickname over it. It draws itself, says which
// chair a pick ray meets, maps chairs to their location ids, asks the server
// for a chair, and shows the seated users the location tree and the user
// table know of.
//
// UI thread only (the lobby core runs every reply there).

#include "atrium/room/CuProgModel3D.h"
#include "atrium/room/CuText3D.h"
#include "atrium/room/IuTableSet.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class CgLocationMgr;
class CuHallUserMgr;
class CuModelBatch;
class CuProgModelCache;
class IuRequest;
namespace NzMessaging {
class IzCmdCallBack;
}

class CuTableSet : public IuTableSet {
public:
    static constexpr float kChairRadius = 0.88f;
    static constexpr uint32_t kModelLevel = 4;
    static constexpr uint32_t kSitTimeoutSeconds = 10;

    // The label font: the configuration file's "config/Font" values, or
    // "幼圆", weight 800, underlined and struck out without the file.
    static CuLabelFont labelFontFromConfig(const char* path);
    static void setLabelFont(const CuLabelFont& font);
    static const CuLabelFont& labelFont();
    // Label colour: blue for a man, red for anyone else.
    static platform::gfx::Material labelMaterial(bool male);
    // The figure file of a user's model and clothes (clothes 0 count as 1).
    static NzFoundation::CzString figurePath(uint32_t modelId, uint32_t clothesId);
    // Angle of chair i of n around the table.
    static float chairAngle(uint32_t i, uint32_t n);

    // cache may be null (no models: headless bookkeeping only). Chairs,
    // figures and labels are made again only when a kind or n changed; then
    // everything is put back around the origin (setPosition moves it).
    void init(CuProgModelCache* cache, CgLocationMgr* locations, CuHallUserMgr* users, int64_t tableId,
              uint32_t tableKind, uint32_t chairKind, uint32_t n) override;
    // Binds the set to a table location and shows the users known to sit there.
    void show(int64_t tableId) override;
    void render() override;
    // What render() draws, one kind of model at a time.
    enum class Part { Table, Chairs, Figures, Labels };
    void render(Part part);
    // Draws the sets at order (indices into sets) kind by kind, each kind in
    // that order: the same picture as rendering them one after another, with
    // the device switching its states a few times a frame instead of at every model.
    static void renderInPasses(CuTableSet* sets, const std::vector<int>& order,
                               std::initializer_list<Part> parts = {Part::Table, Part::Chairs, Part::Figures,
                                                                    Part::Labels});
    // What a batch of the room draws in one go: the table and its chairs
    // (fixed once the room is loaded), or the figures seated now. Nothing
    // while the set is hidden.
    void addFixedModels(CuModelBatch& batch, uint32_t chunk) const;
    void addFigures(CuModelBatch& batch, uint32_t chunk) const;
    // Changes whenever a figure or label is dressed, cleared or moved.
    uint64_t revision() const { return m_revision; }
    // The nearest chair whose bounding box the ray meets, -1 for none.
    int hitTest(const CuPickRay& ray) override;
    int64_t chairLocationId(uint32_t i) const override;
    int chairIndexOf(uint32_t chairId) const override;
    // Asks the server to move the player onto chair i; the answer goes to replies.
    bool sit(IuRequest& request, uint32_t i, NzMessaging::IzCmdCallBack* replies) override;
    // The user sits on chair i (seated) or leaves it (userId 0: whoever sits there).
    void setSeatUser(uint32_t userId, int i, bool seated) override;
    bool chairUser(uint32_t i, uint32_t* userId) const override;
    uint32_t seatedCount() const override;
    bool isFull() const override { return m_n > 0 && seatedCount() == m_n; }
    // Free chairs; lastFree: the last free chair's location id (-1 none).
    uint32_t freeChairCount(int64_t& lastFree) const override;
    bool hasUser(uint32_t userId) const override;

    // Moves the table, chairs, figures and labels by v, and keeps v as the position.
    void setPosition(const platform::gfx::Vec3& v) override;
    void setVisible(bool visible) override
    {
        m_revision += visible != m_visible ? 1 : 0;
        m_visible = visible;
    }
    uint32_t chairCount() const { return m_n; }

    const CuProgModel3D& table() const { return m_table; }
    const CuProgModel3D& chair(uint32_t i) const { return m_chairs[i]; }
    const CuProgModel3D& figure(uint32_t i) const { return m_figures[i]; }
    const CuText3D& label(uint32_t i) const { return m_labels[i]; }
    CuText3D& label(uint32_t i) { return m_labels[i]; }

private:
    void loadModels();
    // Label and figure of the user on chair i; utf8Offset: the add-one-user form.
    void dressSeat(uint32_t i, uint32_t userId, bool utf8Offset);
    void clearSeat(uint32_t i);

    CuProgModelCache* m_cache = nullptr;
    CgLocationMgr* m_locations = nullptr;
    CuHallUserMgr* m_users = nullptr;
    bool m_modelsLoaded = false;
    CuProgModel3D m_table;
    std::vector<CuProgModel3D> m_chairs;
    std::vector<CuProgModel3D> m_figures;
    std::vector<CuText3D> m_labels;
    uint32_t m_n = 0;
    uint64_t m_revision = 0;
    uint32_t m_tableKind = 0xFFFFFFFF;
    uint32_t m_chairKind = 0xFFFFFFFF;
};
