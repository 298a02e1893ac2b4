#pragma once
// What the table view draws and asks over the 3D tiles: the panels, the
// control bar and the dialogs. The view forwards its device events, its
// input and its window timers, draws the overlay after the tiles, and leaves
// a click to the tiles only when the overlay did not take it.

#include <cstdint>

class CuD3dView;

class IuMJTableOverlay {
public:
    virtual ~IuMJTableOverlay() = default;

    virtual void onDeviceCreated(CuD3dView& view) = 0;
    virtual void onDeviceLost() = 0;
    virtual void onDeviceReset(int32_t width, int32_t height) = 0;
    // Drawn after the tiles, inside the scene.
    virtual void render() = 0;
    // A message of the view's window; true when a dialog used it.
    virtual bool msgProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // True when a left click at (x, y) belongs to the overlay, not to the tiles.
    virtual bool takesClick(int32_t x, int32_t y) = 0;
    // True when the tiles take no input at all (the player is taken over).
    virtual bool inputBlocked() = 0;
    // The view's window timer id; true when it was the overlay's.
    virtual bool onViewTimer(uint32_t id) = 0;
    // Where the own discards end and the own hand begins and ends on the
    // screen, as the camera shows them now (view y): the felt around the hand.
    virtual void setOwnRows(int32_t /*discardsBottom*/, int32_t /*handTop*/, int32_t /*handBottom*/) {}
};
