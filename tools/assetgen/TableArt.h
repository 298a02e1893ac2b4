#pragma once
// The card tables' art: the landlord table's background, panels, buttons,
// marks and badges, the shared buttons and bars of the card clients, the
// players' icons, and the cards (faces, jokers, back). Buttons are skins of two
// frames side by side, the left drawn normally and the right laid over it when
// the button is pressed or under the pointer.

#include "ImageCanvas.h"
#include "platform/storage/CompoundFile.h"

#include <span>
#include <string>

namespace assetgen {

// How many player icons ("commonres/icon/player_%d_s.dds") are made, from 0.
inline constexpr int32_t kPlayerIcons = 16;
inline constexpr int32_t kIconWidth = 87;
inline constexpr int32_t kIconHeight = 91;

// A button skin of two frames, each width x height, the label in both.
ImageCanvas buttonSkin(int32_t width, int32_t height, const std::string& label, Color face);
// A translucent rounded tag with a word on it (marks, badges, call images).
ImageCanvas tag(int32_t w, int32_t h, const std::string& label, Color face, Color ink, int32_t textHeight);
// A dark translucent panel with a light edge, for the backs of button rows.
ImageCanvas panel(int32_t w, int32_t h);
// A player's portrait: a figure on a background of the icon's own colour.
ImageCanvas playerIcon(int32_t number);
// A 1024 x 768 table of the felt colour: darker toward the edges, with a faint
// weave of that strength.
ImageCanvas feltBackground(Color felt, uint32_t weave);

// One picture of the package, as DDS.
void putImage(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image);

struct ButtonArt {
    const char* path;
    int32_t w, h;
    const char* label;
    Color face;
};
// Each button's skin at its path.
void putButtons(platform::storage::CompoundWriter& package, std::span<const ButtonArt> buttons);

struct EffectArt {
    const char* path;
    uint32_t durationMs;
};
// The stand-in descriptor of a timed transparent effect at each path.
void putEffects(platform::storage::CompoundWriter& package, std::span<const EffectArt> effects);

void addCardTableArt(platform::storage::CompoundWriter& package);

}
