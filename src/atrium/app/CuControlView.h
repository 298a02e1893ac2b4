#pragma once
// A lobby view whose face is its native controls: a paint presents the
// window (the controls layer draws them), a button's click goes to
// onButton() and a window timer to onTimer(). Also the cast every view's
// reply handling uses.
//
// UI thread only.

#include "foundation/messaging/CzCommand.h"
#include "platform/window/Window.h"

#include <cstdint>

class CuControlView : public platform::window::Window {
protected:
    virtual void onButton(uint32_t /*controlId*/) {}
    virtual void onTimer(uint32_t /*timerId*/) {}
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
};

// The command as T when it is of that very class, else null.
template <class T>
T* commandAs(NzMessaging::CzCommand* command)
{
    return command && command->getClassId() == T::runtimeClass().classId ? static_cast<T*>(command) : nullptr;
}
