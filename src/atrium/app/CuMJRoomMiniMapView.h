#pragma once
// The 3D room from above in the room's lower-left corner: the map picture,
// the numbers of the six blocks (faint, 黑体 60) over it, one flat box per
// table coloured by its occupancy (yellow empty, green some seated, red
// full, blue the player's own), and the outline of the floor the room's
// camera sees. A click sends the room the floor point under it
// (MsgMiniMapClick, wParam = x * 100, lParam = z * 100).
//
// Draws only when a table's colour or the outline changed. UI thread only.

#include "atrium/room/CuD3dMinMapView.h"
#include "atrium/room/CuRoomLayout.h"
#include "toolkit/CuModel3D.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"

#include <array>

class CuMJRoomMiniMapView : public CuD3dMinMapView {
public:
    static constexpr uint32_t MsgMiniMapClick = platform::window::MsgUser + 260;
    static constexpr int32_t kWidth = 214;
    static constexpr int32_t kHeight = 145;
    static constexpr platform::gfx::Color kClearColour = 0xFF323232;
    static constexpr platform::gfx::Color kFrameColour = 0xFF1E1E5A;
    static constexpr uint32_t kNumberColour = 0x45939191;
    enum TableState : int { Empty = 0, SomeSeated = 1, Full = 2, Own = 3 };

    CuMJRoomMiniMapView();

    // State 0, 1 or 2 (others change nothing); a full table counts in fullTableCount().
    void setTableState(size_t k, int state);
    void setOwnTable(size_t k);
    // -1 before the table was first coloured.
    int tableState(size_t k) const { return k < m_states.size() ? m_states[k] : -1; }
    uint32_t fullTableCount() const { return m_fullTables; }
    void resetFullTableCount() { m_fullTables = 0; }
    // The block numbers' dialog (static i shows i + 1).
    CuDialog& numbers() { return m_numbers; }

    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;
    platform::gfx::Color getClearColor() override { return kClearColour; }
    void OnDeviceCreated() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    bool drawScene() override;

protected:
    void setupCamera() override;
    platform::gfx::Color frameColour() const override { return kFrameColour; }
    float frameWidth() const override { return 3.0f; }
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void colourBox(size_t k, const platform::gfx::Material& material);
    void drawBackground();

    std::array<CuModel3D, roomlayout::kTables> m_boxes;
    std::array<int, roomlayout::kTables> m_states;
    platform::gfx::Material m_materials[4];
    platform::gfx::TexturePtr m_background;
    CuDlgResourceManager m_resources;
    CuDialog m_numbers;
    uint32_t m_fullTables = 0;
};
