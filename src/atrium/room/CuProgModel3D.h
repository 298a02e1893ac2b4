#pragma once
// A model whose detail can be lowered (tables, chairs, seated figures): the
// plain model's materials, textures and placement over a level-of-detail
// chain. The level (1 coarsest to 5 full) picks the face count drawn; copies
// share the chain and keep their own level, placement and visibility.

#include "platform/gfx/GfxProgMesh.h"
#include "toolkit/CuModel3D.h"

class CuProgModel3D : public CuModel3D {
public:
    static constexpr uint32_t kDefaultLevel = 3;

    int getModelType() const override { return 1; }
    void release() override;
    void draw() override;
    std::unique_ptr<CuModel3D> clone() const override { return std::make_unique<CuProgModel3D>(*this); }

    // Takes the chain (null empties the model); the placement goes back to
    // the origin and the current level applies.
    void setPMesh(const CuD3dDevice& device, platform::gfx::ProgMeshPtr mesh);
    // 1 fewest faces, 2 to 4 a quarter, half and three quarters of the way up,
    // 5 all; other values are stored and change nothing. Applies once a chain is set.
    void setLevel(uint32_t level);
    // Everything of other: the model, the level, the face count and the chain.
    void assign(const CuProgModel3D& other);

    uint32_t level() const { return m_level; }
    uint32_t faceCount() const { return m_faceCount; }
    const platform::gfx::ProgMeshPtr& progMesh() const { return m_pmesh; }

private:
    uint32_t m_level = kDefaultLevel;
    uint32_t m_faceCount = 0;
    platform::gfx::ProgMeshPtr m_pmesh;
};
