#pragma once
// The room from above in the 3D room's lower-left corner: the map picture,
// the numbers of the six blocks (faint, 黑体 60) over it, one flat box per table coloured by its occupancy (yellow empty, green some
// seated, red full, blue the player's own), and the outline of the floor the
// room's camera sees. A click sends the room the floor point under it
// (MsgMiniMapClick, wParam = x * 100, lParam = z * 100).
//
// Draws only when a table's colour or the outline changed. UI thread only.

#include "atrium/room/CuRoomLayout.h"
#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuModel3D.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"

#include <array>
#include <string>

class CuRoomMiniMapView : public CuD3dView {
public:
    static constexpr uint32_t MsgMiniMapClick = platform::window::MsgUser + 260;
    static constexpr int32_t kWidth = 214;
    static constexpr int32_t kHeight = 145;
    static constexpr platform::gfx::Color kClearColour = 0xFF323232;
    static constexpr platform::gfx::Color kFrameColour = 0xFF1E1E5A;
    static constexpr uint32_t kNumberColour = 0x45939191;
    enum TableState : int { Empty = 0, SomeSeated = 1, Full = 2, Own = 3 };

    CuRoomMiniMapView();

    // World x from left to right and z from top to bottom across the window.
    void setViewBounds(float left, float top, float right, float bottom);
    // The room camera's ground corners: top-left, top-right, bottom-left, bottom-right (x, z).
    void setFrame(const float (&points)[8]);
    // State 0, 1 or 2 (others change nothing); a full table counts in fullTableCount().
    void setTableState(size_t k, int state);
    void setOwnTable(size_t k);
    // -1 before the table was first coloured.
    int tableState(size_t k) const { return k < m_states.size() ? m_states[k] : -1; }
    uint32_t fullTableCount() const { return m_fullTables; }
    void resetFullTableCount() { m_fullTables = 0; }
    // The floor point under a client point (the click's target).
    bool floorPointAt(int32_t x, int32_t y, float& worldX, float& worldZ);
    // The block numbers' dialog (static i shows i + 1).
    CuDialog& numbers() { return m_numbers; }
    // Pixel of a frame point, as the outline is drawn.
    void frameToPixel(float x, float z, float& px, float& py) const;

    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;
    platform::gfx::Color getClearColor() override { return kClearColour; }
    void setRenderStates() override;
    void OnDeviceCreated() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    bool drawScene() override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void setupCamera();
    void colourBox(size_t k, const platform::gfx::Material& material);
    void drawBackground();
    void drawFrame();

    CuCamera m_camera;
    float m_left = -23.6f, m_top = 15.6f, m_right = 23.6f, m_bottom = -15.6f;
    float m_frame[8] = {};
    std::array<CuModel3D, roomlayout::kTables> m_boxes;
    std::array<int, roomlayout::kTables> m_states;
    platform::gfx::Material m_materials[4];
    platform::gfx::TexturePtr m_background;
    CuDlgResourceManager m_resources;
    CuDialog m_numbers;
    uint32_t m_fullTables = 0;
};
