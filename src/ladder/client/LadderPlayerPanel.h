#pragma once
// One seat's panel at the sevens table: background, avatar, name, wealth and
// level labels, the ready mark and the blinking turn marker. Positions: 0
// own (bottom), 1 previous (left), 2 next (right), 3 opposite (top).

#include <cstdint>
#include <string>

class CuDialog;
class CuPanel;
class CuStatic;

namespace ladder {

class LadderPlayerPanel {
public:
    // The avatar pictures are 71 pixels square; a larger box would cover the name below.
    static constexpr int32_t kAvatarSize = 71;
    // The background first, so the cards lie over it; then the rest.
    void createBackground(CuDialog* dialog, uint32_t position);
    void create();
    void setAvatar(uint32_t number);
    void setName(const std::u16string& name);
    void setWealthText(const std::u16string& text);
    void setLevel(uint32_t level);
    void setVisible(bool visible);
    void setReadyMark(bool visible);
    void setTurnMarker(bool visible, bool lit = false);
    void layout(int32_t w, int32_t h);
    bool visible() const { return m_visible; }
    const std::u16string& name() const { return m_name; }

private:
    CuDialog* m_dialog = nullptr;
    uint32_t m_position = 0;
    CuPanel* m_background = nullptr;
    CuPanel* m_avatar = nullptr;
    CuPanel* m_readyMark = nullptr;
    CuPanel* m_turnMarker = nullptr;
    CuStatic* m_nameLabel = nullptr;
    CuStatic* m_wealthLabel = nullptr;
    CuStatic* m_levelLabel = nullptr;
    std::u16string m_name;
    bool m_visible = false;
};

}
