#pragma once
// Views that record what the hall's handlers asked of them, one line per call.

#include "atrium/core/IuHallViews.h"

#include <string>
#include <vector>

namespace lobbytest {

struct CallLog {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

class FakeRoomView : public IuRoomView {
public:
    explicit FakeRoomView(CallLog& log) : m_log(log) {}
    // enableQuickJoin sets this too, so a later query answers true without the test's help.
    bool quickJoinEnabled = false;
    bool isQuickJoinEnabled() const override { return quickJoinEnabled; }
    void enableQuickJoin() override
    {
        quickJoinEnabled = true;
        m_log.add("enableQuickJoin");
    }
    void focusTable(uint32_t chairId) override { m_log.add("focusTable " + std::to_string(chairId)); }
    void onUserLocationChanged(uint32_t chairId) override { m_log.add("sits " + std::to_string(chairId)); }

private:
    CallLog& m_log;
};

class FakeMatchRoomView : public IuMatchRoomView {
public:
    explicit FakeMatchRoomView(CallLog& log) : m_log(log) {}
    void updateMatchInfo() override { m_log.add("updateMatchInfo"); }
    void reset() override { m_log.add("matchReset"); }

private:
    CallLog& m_log;
};

class FakeCityView : public IuCityView {
public:
    explicit FakeCityView(CallLog& log) : m_log(log) {}
    void refreshPlayedRooms() override { m_log.add("refreshPlayedRooms"); }

private:
    CallLog& m_log;
};

class FakeMainFrm : public IuMainFrm {
public:
    explicit FakeMainFrm(CallLog& log) : m_log(log) {}
    uint32_t viewId = RoomView;
    uint32_t currentViewId() const override { return viewId; }
    void showSystemMessage(const NzFoundation::CzString& text) override { m_log.add("sysmsg " + text.utf8()); }
    void setCloseCancelled() override { m_log.add("closeCancelled"); }
    void showMessage(const NzFoundation::CzString& text, const NzFoundation::CzString& title, bool owned) override
    {
        m_log.add("message [" + title.utf8() + "] " + text.utf8() + (owned ? " owned" : ""));
    }

private:
    CallLog& m_log;
};

// All four, wired into a CuHallViews.
struct FakeViews {
    // Must stay the first member: the views below bind a reference to it, and a copied FakeViews
    // would go on logging into the source's log.
    CallLog log;
    FakeRoomView room{log};
    FakeMatchRoomView match{log};
    FakeCityView city{log};
    FakeMainFrm frame{log};

    // The pointers lead into this object, so it must outlive the result.
    CuHallViews all() { return CuHallViews{&frame, &room, &match, &city}; }
};

}
