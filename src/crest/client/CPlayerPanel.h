#pragma once
// One seat's controls on the Crest table: avatar, name, wealth and honour
// labels, the ready mark and six call images (宣, 摊, 报, 摊报, 踹, 反踹).
// Display index 0 is the own seat (bottom), 1 the previous seat (left), 2 the
// next seat (right). Every control lives on the table dialog; the panels of
// the side seats offset their ids so each control keeps an id of its own.

#include <array>
#include <cstdint>
#include <string>

class CuDialog;
class CuPanel;
class CuStatic;

namespace crest {

class CPlayerPanel {
public:
    enum CallImage : uint32_t { Xuan = 0, Tan = 1, Bao = 2, TanBao = 3, Chuai = 4, ChuaiBack = 5 };

    void init(CuDialog* dialog, uint32_t index);
    void createLabels(int32_t nameId, int32_t wealthId, int32_t honourId);
    void createReadyMark();
    void setVisible(bool show);
    void showReadyMark(bool show);
    void showCallImage(uint32_t image);
    // A call value 1..4 shows its image.
    void showCall(uint32_t call);
    void hideCallImages();
    bool callImageShown(uint32_t image) const;
    void setName(const std::u16string& text);
    void setIcon(int32_t controlId, int32_t avatar, uint32_t textureIndex);
    void setWealthText(const std::u16string& text);
    void setHonour(int32_t honour);
    void layout(int32_t width, int32_t height);

    uint32_t index = 0;
    CuStatic* nameLabel = nullptr;
    CuStatic* wealthLabel = nullptr;
    CuStatic* honourLabel = nullptr;
    CuPanel* avatar = nullptr;
    CuPanel* readyMark = nullptr;
    std::array<CuPanel*, 6> callImages{};

private:
    int32_t idOf(int32_t id) const { return id + static_cast<int32_t>(index) * 1000; }

    CuDialog* m_dialog = nullptr;
    int32_t m_avatarId = 0;
    bool m_visible = false;
};

}
