#pragma once
// The sink of a dialog's control events, called on the UI thread while the
// dialog handles the input that caused them.

#include <cstdint>

class CuControl;

class IuGUIControlsEvent {
public:
    virtual ~IuGUIControlsEvent() = default;
    // event: CU_EVENT_BUTTON_CLICKED; userContext: what the dialog's owner gave SetCallback.
    virtual void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) = 0;
};
