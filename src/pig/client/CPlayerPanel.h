#pragma once
// One seat's panel on the pig table, by display position (0 own, 1
// previous, 2 next, 3 opposite): seat background, avatar, name, wealth,
// honour and the ready mark.

#include <cstdint>
#include <string>

class CuDialog;
class CuPanel;
class CuStatic;

namespace pig {

class CPlayerPanel {
public:
    void setDialog(CuDialog* dialog);
    void createBackground(uint32_t position);
    void createLabels(int32_t nameId, int32_t wealthId, int32_t honourId);
    void createReadyMark(int32_t id);
    // The avatar "SmallImage/player_%d_s.dds"; a number outside 0..1000 is 1.
    void setAvatar(int32_t controlId, int32_t number, uint32_t textureId);
    void setName(const std::u16string& name);
    void setWealthText(const std::u16string& text);
    void setHonour(int32_t honour);
    void setVisible(bool show);
    void showReadyMark(bool show);
    void layout(int32_t w, int32_t h);

    uint32_t position = 0;
    bool visible = false;
    CuStatic* nameLabel = nullptr;
    CuStatic* wealthLabel = nullptr;
    CuStatic* honourLabel = nullptr;
    CuPanel* avatar = nullptr;
    CuPanel* background = nullptr;
    CuPanel* readyMark = nullptr;
    int32_t avatarControlId = 0;

    static std::u16string avatarPath(int32_t number);

private:
    CuDialog* m_dialog = nullptr;
};

}
