#pragma once
// The level-of-detail chains of one device, made once per file name (exact
// name) from the meshes the device's resource store loads, and never
// evicted; and the unit boxes of the mini map. Every operation takes the
// device lock.

#include "atrium/room/CuProgModel3D.h"
#include "foundation/core/CzString.h"

#include <map>
#include <string>

class CuResStore;

class CuProgModelCache {
public:
    explicit CuProgModelCache(const CuD3dDevice& device) : m_device(device) {}

    // A model at level 3 over the file's chain; empty when the file is
    // missing, does not parse or has no faces (the next call tries again).
    CuProgModel3D loadProgModel(const NzFoundation::CzString& fileName);
    // Kinds 0 and 1: a 1 x 1 x 1 box with the material as its one material
    // (none when null); other kinds leave the model empty.
    void createBox(CuModel3D& out, int kind, const platform::gfx::Material* material);

    const CuD3dDevice& device() const { return m_device; }
    size_t size() const { return m_chains.size(); }
    // Test hook: the store to load from (the device's own by default).
    void setStore(CuResStore* store) { m_store = store; }

private:
    CuD3dDevice m_device;
    CuResStore* m_store = nullptr;
    std::map<std::u16string, platform::gfx::ProgMeshPtr> m_chains;
};
