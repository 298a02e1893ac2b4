#pragma once
// One small card of the face-down strip: a suit image with the card's value
// printed above it, red for hearts and diamonds, black otherwise; a ten is
// printed as "1" and "0" side by side.

#include <cstdint>
#include <string>

class CuDialog;
class CuPanel;
class CuStatic;

namespace ladder {

class CSmallCardSurface {
public:
    static constexpr int32_t kWidth = 13, kHeight = 22;
    // Suit images: spades 77, clubs 78, diamonds 79, hearts 80.
    static constexpr uint32_t kSpadeImage = 77, kClubImage = 78, kDiamondImage = 79, kHeartImage = 80;
    static constexpr uint32_t kRed = 0xFFFF0000, kBlack = 0xFF000000;
    static constexpr int32_t kFont = 10;

    // What the card shows.
    struct Face {
        uint32_t image = 0;
        std::u16string value;
        std::u16string second; // "0" of a ten, else empty
        uint32_t colour = 0;
        bool visible = false;
    };

    // Adds the image and the two labels to the dialog, each with a control id
    // of its own; the image starts as spades.
    void create(CuDialog& dialog);
    // The image and labels for the card; shown.
    void setCard(uint32_t value, uint32_t suit);
    void hide();
    // The card's top-left corner; the labels stand above it.
    void setLocation(int32_t x, int32_t y);
    Face face() const;
    static uint32_t imageOf(uint32_t suit);

private:
    CuPanel* m_image = nullptr;
    CuStatic* m_value = nullptr;
    CuStatic* m_second = nullptr;
};

}
