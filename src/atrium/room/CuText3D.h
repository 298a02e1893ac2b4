#pragma once
// A floating label: a text extruded into a mesh of its own with the label
// font. Drawn with its first material and texture, leaving the device's
// material as it was.

#include "platform/ui/GfxTextMesh.h"
#include "toolkit/CuModel3D.h"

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

private:
    CuLabelFont m_font;
    std::u16string m_text;
};
