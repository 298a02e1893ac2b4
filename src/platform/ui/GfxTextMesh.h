#pragma once
// Extruded 3D text: the glyph outlines of a font (FreeType, the face found
// through fontconfig; characters the face lacks come from WenQuanYi Zen Hei),
// curves flattened to within the deviation, the faces filled by the GLU
// tessellator and the outlines pulled back to the extrusion depth. One font
// height is one unit; the text starts at the origin on its baseline, runs
// along +x with +y up, its front at z = 0 and its back at z = extrusion.
// Every triangle is wound clockwise seen from outside the solid and its
// normal points out, so the faces turned away can be culled.
// One subset (attribute 0).

#include "platform/gfx/GfxMesh.h"

#include <string>

namespace platform::gfx {

struct TextMeshFont {
    std::string family;   // "" for the default sans face
    uint32_t weight = 400;
    bool italic = false;
};

// Null when no face could be opened or the text has no outlines (blanks only).
MeshPtr createTextMesh(const TextMeshFont& font, const std::u16string& text, float deviation, float extrusion);

}
