/*
 * Loads the meshes and pictures, then draws each tile by swapping a face into the model its
 * placement names and moving that model into place. Nothing is drawn until load has succeeded. A
 * back style set earlier is kept and applied at the end of load.
 */
#include "pavilion/table/CuMJTileModels.h"

#include "foundation/core/CzString.h"
#include "platform/gfx/GfxMath.h"
#include "toolkit/CuResStore.h"

#include <cstdio>

using namespace platform::gfx;

namespace {

const char* const kMeshPaths[] = {"/cards/MJ_01.X", "/cards/MJ_02.X", "/cards/MJFaceDown.X", "/cards/MJ_04.X"};
// The names the meshes give their textures: the face, then the back's parts.
const char* const kFaceName = "/cards/LN_MJ_0.jpg";
const char* const kBackStems[] = {"LN_MJ_BEIMIAN", "LN_MJ_CEMIAN", "LN_MJ_SHANG", "LN_MJ_XIA"};

NzFoundation::CzString name(const std::string& text) { return NzFoundation::CzString(text.c_str()); }

// Style 0 has no suffix; style 2 of the first stem gives "/cards/LN_MJ_BEIMIAN_2.jpg".
std::string backPath(const char* stem, int style)
{
    return "/cards/" + std::string(stem) + (style ? "_" + std::to_string(style) : std::string()) + ".jpg";
}

}

bool CuMJTileModels::load(CuResStore& store)
{
    release();
    for (int m = 0; m < kMeshes; ++m) {
        m_models[m] = store.loadModel(name(kMeshPaths[m]));
        if (!m_models[m].getMesh())
            return false;
        // 255 is no face code, so the first face drawn on a fresh model is set and not taken as
        // already shown.
        m_shownCode[m] = 255;
    }
    for (int code = 0; code < kFaces; ++code) {
        // Codes 9, 19 and 29 are skipped and stay null; draw then leaves the model's face as it
        // was.
        if (code < 30 && code % 10 == 9)
            continue;
        char path[32];
        std::snprintf(path, sizeof path, "/cards/LN_MJ_%d.jpg", code);
        m_faces[code] = store.loadTexture(name(path));
    }
    for (int style = 0; style < kStyles; ++style)
        for (int part = 0; part < kBackParts; ++part)
            m_backs[style][part] = store.loadTexture(name(backPath(kBackStems[part], style)));
    // Must come before setBackStyle, which only stores the style while this flag is false.
    m_loaded = true;
    setBackStyle(m_style);
    return true;
}

// The back style is kept, so a later load brings the same backs up again.
void CuMJTileModels::release()
{
    for (CuModel3D& model : m_models)
        model.release();
    m_faces.fill(nullptr);
    for (auto& style : m_backs)
        style.fill(nullptr);
    m_loaded = false;
}

void CuMJTileModels::setBackStyle(uint8_t style)
{
    m_style = style < kStyles ? style : 0;
    if (!m_loaded)
        return;
    // The texture is replaced under its style 0 path, the name the mesh knows it by, whichever
    // style is shown.
    for (CuModel3D& model : m_models)
        for (int part = 0; part < kBackParts; ++part)
            if (m_backs[m_style][part])
                model.setTexture(name(backPath(kBackStems[part], 0)), m_backs[m_style][part]);
}

void CuMJTileModels::draw(const MjTilePlacement& p)
{
    if (!m_loaded)
        return;
    const int m = static_cast<int>(p.mesh);
    CuModel3D& model = m_models[m];
    // A tile seen from behind keeps whatever face it had.
    if (p.code < kFaces && p.code != m_shownCode[m] && m_faces[p.code]) {
        model.setTexture(name(kFaceName), m_faces[p.code]);
        m_shownCode[m] = p.code;
    }
    // Rotation comes before translation so that the tile turns about its own origin, not the
    // table's.
    Matrix world = matrixMultiply(matrixRotationX(p.rotationX), matrixRotationY(p.rotationY));
    world = matrixMultiply(world, matrixTranslation(p.x, p.y, p.z));
    model.setWorldMatrix(world);
    model.draw();
}
