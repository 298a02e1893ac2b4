#pragma once
// The 2D panel of one rival beside the table: avatar, nickname, wealth and
// honour, seat-wind label and dealer mark, the marks for waiting for the
// turn, a failed win claim and verified for the start, a frame while it is
// that player's turn, and the speech bubble of a quick phrase that fades
// out. The marks follow the rival's tiles (sync); the labels are set by the
// user-information handlers.

#include "ui/controls/CuDialog.h"

#include <cstdint>
#include <string>

class CuMJCardsInRival;
class CuDlgResourceManager;
class CuPanel;
class CuStatic;

class CuMJRivalPanel {
public:
    static constexpr uint32_t kBubbleMs = 3000, kFadeMs = 100;
    static constexpr uint8_t kFadeStep = 4;

    // position: 1 right, 2 opposite, 3 left.
    void init(CuDlgResourceManager* manager, uint8_t position);
    void layoutPanel(int32_t width, int32_t height);
    // Where claim and win effects of this player are anchored.
    void panelAnchor(int32_t& x, int32_t& y) const;
    void render();

    void setAvatar(int32_t n);
    void setNickname(const std::u16string& name);
    void setWealth(const std::u16string& text);
    void setHonour(int32_t honour);
    void resetLabels();
    void setPanelVisible(bool visible);
    bool setPosText(uint32_t p);
    void hidePosText();
    // The marks as the rival's tiles say.
    void sync(const CuMJCardsInRival& rival);

    void setSlangText(const std::u16string& text);
    void showSlang(bool show);
    // One fade step of the bubble; false once it is fully faded.
    bool fadeBubble();

    uint8_t position() const { return m_position; }
    int32_t avatarId() const { return m_avatarId; }
    uint8_t rightMargin() const { return m_rightMargin; }
    uint8_t bubbleAlpha() const { return m_bubbleAlpha; }
    bool bubbleShown() const { return m_bubbleShown; }
    CuDialog& panel() { return m_panel; }
    CuDialog& bubbleDialog() { return m_bubbleDialog; }
    CuStatic* nameLabel() const { return m_name; }

private:
    void createBubble();

    CuDialog m_panel;
    CuDialog m_bubbleDialog;
    uint8_t m_position = 4;
    int32_t m_avatarId = 0;
    CuPanel* m_posText = nullptr;
    CuPanel* m_dealer = nullptr;
    CuPanel* m_avatar = nullptr;
    CuPanel* m_waiting = nullptr;
    CuPanel* m_failed = nullptr;
    CuPanel* m_verified = nullptr;
    CuPanel* m_turnFrame = nullptr;
    CuStatic* m_name = nullptr;
    CuStatic* m_wealth = nullptr;
    CuStatic* m_honour = nullptr;
    CuPanel* m_bubble = nullptr;
    CuStatic* m_bubbleText = nullptr;
    int32_t m_width = 0, m_height = 0;
    uint8_t m_rightMargin = 5;
    uint8_t m_bubbleAlpha = 0;
    bool m_bubbleShown = false;
    bool m_bubbleMade = false;
};
