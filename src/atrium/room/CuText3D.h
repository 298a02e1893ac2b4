#pragma once
// A floating label: a text extruded into a mesh with the label font (shared
// by the labels showing the same text). Drawn with its first material,
// leaving the device's material as it was: as the mesh's flat stand-in
// (CuLabelShape) with as many layers as its depth spans on screen, and as
// the mesh only so near that the stand-in's layers would leave gaps.

#include "toolkit/CuModel3D.h"

#include <memory>

// The label font as the lobby's configuration describes it.
struct CuLabelFont {
    int32_t height = 6;
    int32_t width = 3;
    std::u16string faceName;
    uint32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

class CuLabelShape;

class CuText3D : public CuModel3D {
public:
    static constexpr float kDeviation = 0.01f;
    static constexpr float kExtrusion = 0.12f;

    int getModelType() const override { return 3; }
    void release() override;
    void draw() override;
    std::unique_ptr<CuModel3D> clone() const override { return std::make_unique<CuText3D>(*this); }

    // Builds the text's mesh; the model stays empty when no outline came out.
    bool create(const CuD3dDevice& device, const CuLabelFont& font, const std::u16string& text);
    // The label's colour: this material alone.
    void setSingleMaterial(const platform::gfx::Material& material);
    const CuLabelFont& font() const { return m_font; }
    const std::u16string& text() const { return m_text; }
    // How far apart on screen, in pixels, the front and back of the text's
    // box stand at its corners, the most of the four (0 without a shape).
    float depthPixels(const platform::gfx::IGfxDevice& device) const;
    // Whether the last draw used the flat stand-in, and its layers.
    bool drewFlat() const { return m_drewLayers != 0; }
    uint32_t drewLayers() const { return m_drewLayers; }
    // The layers of the flat stand-in a draw now would use, 0 for the mesh
    // (for drawing the label elsewhere, which then says how with markDrawn()).
    uint32_t flatLayers(const platform::gfx::IGfxDevice& device) const;
    void markDrawn(uint32_t layers) { m_drewLayers = layers; }
    const std::shared_ptr<const CuLabelShape>& shape() const { return m_shape; }
    // The box in world space the label's text lies in, as its world matrix
    // places it; false when it has no shape.
    bool worldBox(platform::gfx::Vec3& lo, platform::gfx::Vec3& hi) const;
    // The states a flat stand-in is drawn with (alpha test, the texture's
    // coverage over the lit colour); the texture and cull mode are the caller's.
    static void setFlatStates(platform::gfx::IGfxDevice& device);
    // The cull mode the mesh is drawn with: the text is a closed solid wound
    // outwards, so the faces turned away lie behind others and need no filling.
    static constexpr uint32_t kMeshCull = platform::gfx::kCullCcw;

private:
    void drawFlat(platform::gfx::IGfxDevice& device, uint32_t layers);

    std::shared_ptr<const CuLabelShape> m_shape;
    uint32_t m_drewLayers = 0;
    CuLabelFont m_font;
    std::u16string m_text;
};
