#pragma once
// The control bar along the bottom of the table (88 pixels high, as wide as
// the view): the player's status icons, seat wind and dealer mark, name,
// wealth and honour, and the buttons for recharge, take-over, history, quit,
// chat and quick phrases.

#include "ui/controls/CuDialog.h"
#include "ui/controls/IuGUIControlsEvent.h"

#include <string>

class CuButton;
class CuPanel;
class CuStatic;
class IuMJDialogOwner;

class CuCtrlBarDlg : public CuDialog, public IuGUIControlsEvent {
public:
    static constexpr int32_t kHeight = 88;
    static constexpr int32_t kHideChat = 11, kShowChat = 12, kSlang = 20, kTakeOver = 51, kHistory = 52,
                             kRecharge = 53, kQuit = 55;
    static constexpr int32_t kName = 101, kWealth = 102, kHonour = 103, kFps = 104;
    static constexpr int32_t kWaiting = 105, kFailed = 106, kTakeOverIcon = 107, kWind = 108;

    explicit CuCtrlBarDlg(IuMJDialogOwner& owner) : m_owner(owner) {}
    static int32_t getHeight() { return kHeight; }

    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;

    void setTurn(uint8_t on);
    void setFailed(uint8_t on);
    void setTakeOver(uint8_t on, uint8_t forced);
    void resetIcons();
    bool setPosText(uint32_t wind);
    void hidePosText();
    void setInfoVisible(bool visible);
    void clearInfo();
    void setName(const std::u16string& name);
    void setWealth(const std::u16string& text);
    void setHonour(int32_t honour);
    void setChatButtons(bool chatVisible, bool listVisible);
    void enableHistoryButton(bool on);
    void setFpsText(uint32_t count);
    // The show-chat button's blink: the left or right half of its texture.
    void setShowChatHalf(bool right);

    CuButton* button(int32_t id) const { return GetButton(id); }
    CuPanel* dealerMark() const { return m_dealer; }
    CuPanel* windLabel() const { return m_wind; }
    CuPanel* icon(int32_t id) const;
    bool turnFlag() const { return m_turn != 0; }
    bool takeOverFlag() const { return m_takeOver != 0; }

private:
    IuMJDialogOwner& m_owner;
    CuPanel* m_waiting = nullptr;
    CuPanel* m_failedIcon = nullptr;
    CuPanel* m_takeOverIcon = nullptr;
    uint8_t m_turn = 0, m_failed = 0, m_third = 0, m_takeOver = 0;
    CuPanel* m_strip = nullptr;
    CuPanel* m_plate = nullptr;
    CuPanel* m_wind = nullptr;
    CuPanel* m_dealer = nullptr;
    CuStatic* m_name = nullptr;
    CuStatic* m_wealth = nullptr;
    CuStatic* m_honour = nullptr;
    CuStatic* m_fps = nullptr;
};
