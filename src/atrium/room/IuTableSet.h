#pragma once
// One table of a room as the room views use it: its place and visibility,
// its chairs, who sits on them, and the request for a seat. The room views
// (the 3D room, the match room) hold their tables through it.
//
// UI thread only.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class CgLocationMgr;
class CuHallUserMgr;
class CuProgModelCache;
class IuRequest;
struct CuPickRay;
namespace NzMessaging {
class IzCmdCallBack;
}

class IuTableSet {
public:
    virtual ~IuTableSet() = default;

    virtual void init(CuProgModelCache* cache, CgLocationMgr* locations, CuHallUserMgr* users, int64_t tableId,
                      uint32_t tableKind, uint32_t chairKind, uint32_t n) = 0;
    virtual void show(int64_t tableId) = 0;
    virtual void render() = 0;
    virtual int hitTest(const CuPickRay& ray) = 0;
    virtual int64_t chairLocationId(uint32_t i) const = 0;
    virtual int chairIndexOf(uint32_t chairId) const = 0;
    virtual bool sit(IuRequest& request, uint32_t i, NzMessaging::IzCmdCallBack* replies) = 0;
    virtual void setSeatUser(uint32_t userId, int i, bool seated) = 0;
    virtual bool chairUser(uint32_t i, uint32_t* userId) const = 0;
    virtual uint32_t seatedCount() const = 0;
    virtual bool isFull() const = 0;
    virtual uint32_t freeChairCount(int64_t& lastFree) const = 0;
    virtual bool hasUser(uint32_t userId) const = 0;

    platform::gfx::Vec3 getPosition() const { return m_position; }
    // Keeps v as the position.
    virtual void setPosition(const platform::gfx::Vec3& v) { m_position = v; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    int64_t getLocationId() const { return m_tableId; }

protected:
    platform::gfx::Vec3 m_position{0, 0, 0};
    bool m_visible = false;
    int64_t m_tableId = -1;
};
