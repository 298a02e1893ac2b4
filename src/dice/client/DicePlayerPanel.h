#pragma once
// One seat's panel at the dice table: avatar, name, chips and honour labels
// and the ready mark. Position 0 is the own seat at the bottom, 1 the other
// player's at the top. Operations on controls not created do nothing.

#include <cstdint>
#include <string>

class CuDialog;
class CuPanel;
class CuStatic;

namespace dice {

class DicePlayerPanel {
public:
    static constexpr int32_t kAvatarWidth = 87, kAvatarHeight = 91;

    // Registers the ready mark's texture and the panel font with the dialog.
    void setDialog(CuDialog* dialog);
    void setSeatPosition(uint32_t position) { m_position = position; }
    void createNameLabel(int32_t id);
    void createChipsLabel(int32_t id);
    void createHonourLabel(int32_t id);
    void createReadyMark(int32_t id);

    void setText(const std::u16string& name);
    void setChipsText(const std::u16string& text);
    void setHonour(int32_t honour);
    // The avatar "commonres/icon/player_<number>_s.dds" as image control id
    // with the texture slot; a number above 1000 shows avatar 1.
    void setIcon(int32_t controlId, uint32_t number, uint32_t textureId);
    void setVisible(bool show);
    void showReadyMark(bool show);
    void layout(int32_t w, int32_t h);

    CuStatic* nameLabel() const { return m_name; }
    CuStatic* chipsLabel() const { return m_chips; }
    CuStatic* honourLabel() const { return m_honour; }
    CuPanel* avatar() const { return m_avatar; }
    CuPanel* readyMark() const { return m_readyMark; }
    // The avatar file last set ("" for none).
    const std::u16string& avatarFile() const { return m_avatarFile; }

private:
    CuStatic* addLabel(int32_t id, const char16_t* text);

    CuDialog* m_dialog = nullptr;
    CuStatic* m_name = nullptr;
    CuStatic* m_chips = nullptr;
    CuStatic* m_honour = nullptr;
    CuPanel* m_avatar = nullptr;
    CuPanel* m_readyMark = nullptr;
    int32_t m_avatarId = 0;
    uint32_t m_avatarTexture = 0;
    uint32_t m_position = 0;
    std::u16string m_avatarFile;
};

}
