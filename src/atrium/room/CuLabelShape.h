#pragma once
// What a floating label is drawn from, made once per text, font and device
// and shared by every label showing that text: the extruded text mesh, and
// a flat stand-in: layers of quads from the front face of the text to its
// back (drawn unculled) carrying a texture of the front face's coverage.
// Drawn with an alpha test, the stand-in covers the pixels the mesh would,
// in the mesh's colour, for a few triangles instead of the text's thousands:
// the front layer the letters, the layers behind it their depth where it
// peeks out, as many as keep neighbouring layers within a pixel on screen.
// The mesh leaves out the back of the text: the room's camera moves but
// never turns, so it sees every label from the front, and the back lies
// behind the rest.

#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/IGfxDevice.h"

#include <memory>
#include <string>

struct CuLabelFont;

class CuLabelShape {
public:
    // Texture texels per unit of font height.
    static constexpr float kTexelsPerUnit = 40.0f;
    // The most quads a stand-in draws, evenly spaced from the front (0) to
    // the back. Subset k of the quad mesh draws k + 2 of them, front and back
    // among them, so a label fills no more layers than its depth needs.
    static constexpr uint32_t kLayers = 9;

    // The layers a stand-in needs for the letters' depth spanning that many
    // pixels on screen, no two neighbours more than kLayerPixels apart; 0
    // when even all of them would leave gaps (the mesh is drawn instead).
    static constexpr float kLayerPixels = 0.8f;
    static uint32_t layersFor(float depthPixels);
    // The subset of the quad mesh drawing that many layers.
    static uint32_t subsetOf(uint32_t layers);

    // The shared shape of the text; null when the text has no outlines. The
    // flat stand-in is left out (quad and texture null) when the device
    // cannot make its texture.
    static std::shared_ptr<const CuLabelShape> get(const platform::gfx::DevicePtr& device, const CuLabelFont& font,
                                                   const std::u16string& text, float deviation, float extrusion);

    // The front face's coverage of a text mesh as 0xAARRGGBB (white, alpha
    // the share of each texel the front triangles cover, 4 x 4 samples), rows
    // top to bottom, over [minX, minX + width / kTexelsPerUnit] by
    // [maxY - height / kTexelsPerUnit, maxY]. Front triangles are those whose
    // corners all lie at z = 0 facing -z.
    static std::vector<uint32_t> coverage(const platform::gfx::GfxMesh& mesh, float minX, float maxY, uint32_t width,
                                          uint32_t height);

    platform::gfx::MeshPtr mesh;
    // The quads of every set of layers (a depth several sets share is one
    // quad), one subset per set.
    platform::gfx::MeshPtr quad;
    platform::gfx::TexturePtr texture;
    // Height of the text's box in mesh units (the stand-in's quads span it).
    float height = 0;
    // The box the mesh and the stand-in lie in, in mesh units.
    platform::gfx::Vec3 boxLo, boxHi;
    // The texture's pixels, kept for labels drawn together from one atlas.
    std::vector<uint32_t> pixels;
    uint32_t pixelWidth = 0, pixelHeight = 0;
};
