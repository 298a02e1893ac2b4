#pragma once
// Polled keyboard and mouse as the 3D room reads them once per frame.
// UI thread only.

#include <cstdint>

class IuDxInput {
public:
    virtual ~IuDxInput() = default;
    // Reads both devices; false when the keyboard could not be read.
    virtual bool update() = 0;
    // Bit 7 of the key's byte (classic key codes 0 to 255).
    virtual bool isKeyDown(uint8_t code) const = 0;
    // Bit 7 of the button's byte (0 left, 1 right, 2 middle, 3).
    virtual bool isMouseButtonDown(int button) const = 0;
    // A press of the button began since the update before (a new press even
    // while the button has read as down throughout).
    virtual bool mousePressBegan(int button) const = 0;
    // The motion of the last update.
    virtual float mouseDX() const = 0;
    virtual float mouseDY() const = 0;
    virtual float mouseDZ() const = 0;
};
