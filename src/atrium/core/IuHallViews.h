#pragma once
// What the hall's command handlers ask of the lobby's windows. The atrium
// program's views implement these; the handlers run on the UI thread and
// skip a step whose view does not exist.

#include "foundation/core/CzString.h"

#include <cstdint>

// The 3D room (in both room modes).
class IuRoomView {
public:
    virtual ~IuRoomView() = default;
    virtual bool isQuickJoinEnabled() const = 0;
    virtual void enableQuickJoin() = 0;
    // Moves the camera to the table of the chair.
    virtual void focusTable(uint32_t chairId) = 0;
    // The player now sits on the chair (0: no longer sits).
    virtual void onUserLocationChanged(uint32_t chairId) = 0;
};

class IuMatchRoomView {
public:
    virtual ~IuMatchRoomView() = default;
    virtual void updateMatchInfo() = 0;
    virtual void reset() = 0;
};

class IuCityView {
public:
    virtual ~IuCityView() = default;
    virtual void refreshPlayedRooms() = 0;
};

class IuMainFrm {
public:
    enum ViewId : uint32_t { LoginView = 1, CityView = 3, RoomView = 5, MatchRoomView = 6, TeardownView = 7 };

    virtual ~IuMainFrm() = default;
    virtual uint32_t currentViewId() const = 0;
    virtual void showSystemMessage(const NzFoundation::CzString& text) = 0;
    // The player refused to quit a running game: the close is cancelled.
    virtual void setCloseCancelled() = 0;
    // A message box; owned by the main window when owned is true.
    virtual void showMessage(const NzFoundation::CzString& text, const NzFoundation::CzString& title, bool owned) = 0;
};

// The views that exist at the moment; set and cleared by the frame on the UI thread.
struct CuHallViews {
    IuMainFrm* mainFrame = nullptr;
    IuRoomView* roomView = nullptr;
    IuMatchRoomView* matchRoomView = nullptr;
    IuCityView* cityView = nullptr;
};
