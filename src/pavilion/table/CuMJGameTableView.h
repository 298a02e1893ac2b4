#pragma once
// The mahjong table in 3D: the own hand, the three rival hands and the wall
// of the game picture, seen from the player's seat. The wheel moves the eye
// between its height limits, the tile under the mouse rises, and a left click
// on a tile of the own hand asks the owner to play it. It draws only when the
// picture, the hover or the camera changed (the owner invalidates it after
// every command it ran).

#include "pavilion/game/CuMJTablePicture.h"
#include "pavilion/table/IuMJTableOverlay.h"
#include "pavilion/table/CuMJCardModel3D.h"

#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"

#include <functional>

class CuMJGameTableView : public CuD3dView {
public:
    static constexpr platform::gfx::Color kClearColour = 0xFF304F6F;

    explicit CuMJGameTableView(CuMJTablePicture& picture);

    // The eye and look-at point the table starts from, and from where it
    // looks after the player turned the wheel (to keep for the next start).
    static constexpr platform::gfx::Vec3 kDefaultEye{0, 73, -98.5f};
    static constexpr platform::gfx::Vec3 kDefaultLookAt{0, 0, -4.4000053f};
    void placeCamera(const platform::gfx::Vec3& eye, const platform::gfx::Vec3& at);
    void setCameraMovedHandler(std::function<void(const CuCamera&)> handler) { m_onCameraMoved = std::move(handler); }
    // Asked with the hand slot the player clicked.
    void setTileClickHandler(std::function<void(uint8_t slot)> handler) { m_onTileClick = std::move(handler); }
    // The dialogs and panels drawn over the tiles; set before create().
    void setOverlay(IuMJTableOverlay* overlay) { m_overlay = overlay; }
    // The hand slot whose tile the ray through client point (x, y) hits
    // nearest; CuMJTableLayout::kNoSlot for none.
    uint8_t pickSlot(int32_t x, int32_t y);
    uint8_t hoverSlot() const { return m_hover; }
    CuCamera& camera() { return m_camera; }
    uint32_t tilesDrawn() const { return m_tilesDrawn; }
    // Tells the overlay where the own discards and the own hand lie as the camera shows them.
    void placeOwnRows();

    platform::gfx::Color getClearColor() override { return kClearColour; }
    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;
    void setRenderStates() override;
    void OnDeviceCreated() override;
    void OnDeviceReset() override;
    void OnDeviceLost() override;
    bool drawScene() override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void updateHover(int32_t x, int32_t y);

    CuMJTablePicture& m_picture;
    CuMJCardModel3D m_tiles;
    CuCamera m_camera;
    uint8_t m_hover = CuMJTableLayout::kNoSlot;
    uint8_t m_backStyle = 255;
    uint32_t m_tilesDrawn = 0;
    // The frame's placements, kept to spare an allocation a frame.
    std::vector<MjTilePlacement> m_placements;
    std::function<void(uint8_t)> m_onTileClick;
    std::function<void(const CuCamera&)> m_onCameraMoved;
    IuMJTableOverlay* m_overlay = nullptr;
};
