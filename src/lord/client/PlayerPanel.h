#pragma once
// The controls of one seat on the landlord table, all created on the table
// dialog: portrait, name, wealth with its coin, honour, role badge, the bid
// mark of the bidding and the ready mark. Side 0 is the own seat at the
// bottom, 1 the previous seat on the left, 2 the next seat on the right.

#include <cstdint>
#include <string>

class CuDialog;
class CuPanel;
class CuStatic;

namespace lord {

class PlayerPanel {
public:
    void attach(CuDialog* dialog);
    void createRoleImage(int32_t id);
    void createNameLabel(int32_t id);
    void createWealthLabel(int32_t id);
    void createHonourLabel(int32_t id);
    void createBidMark();
    void createReadyMark();

    void setIcon(int32_t portraitId, uint32_t iconNumber, uint32_t textureIndex);
    bool setPortrait(int32_t id, const std::u16string& file, uint32_t textureIndex);
    void setText(const std::u16string& text);
    void setWealthText(const std::u16string& text);
    void setHonour(int32_t honour);
    void showBid(uint32_t bid);
    void setRole(uint32_t role);
    void hideRole();
    void hideBid() { showBid(5); }
    void setReadyMark(bool show);
    void setVisible(bool show);
    void layout(int32_t width, int32_t height);

    uint32_t side = 0;
    CuStatic* nameLabel = nullptr;
    CuStatic* wealthLabel = nullptr;
    CuStatic* honourLabel = nullptr;
    CuPanel* portrait = nullptr;
    CuPanel* roleImage = nullptr;
    CuPanel* moneyIcon = nullptr;
    CuPanel* bidMark = nullptr;
    CuPanel* readyMark = nullptr;

private:
    CuDialog* m_dialog = nullptr;
    int32_t m_portraitId = 0;
    bool m_visible = false;
};

}
