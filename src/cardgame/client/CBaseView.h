#pragma once
// The device view of every card client: it owns the table dialog and its
// tree, the dialog resource manager, the chat pane, the side bar movie and
// the short-message window. It drives the dialog timers once per frame,
// draws the tree, routes keys typed anywhere on the table into the chat pane
// and sets how often the side bar checks for short messages.
//
// A game derives its view and creates its table dialog in CreateMainDialog().

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/TableChatWindow.h"
#include "toolkit/TableShots.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuFrameMoveHandler.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/flash/CuAsProcessor.h"
#include "ui/controls/CuDlgResourceManager.h"

#include <memory>
#include <utility>
#include <vector>

class CuChatView;
class CuShortMsgDlg;

namespace cardgame {

class CBaseView : public CuD3dView, public IuMessageFilter, public CuFrameMoveHandler, public CuAsProcessor {
public:
    static constexpr int32_t kSideBarWidth = 51;

    explicit CBaseView(const CardGameParams& params);
    ~CBaseView() override;

    // Creates the table dialog (the derived view), then links it to the view.
    virtual void CreateMainDialog();
    virtual void hideChatPane();
    virtual void setLoginName(const NzFoundation::CzString& name);

    void OnDeviceCreated() override;
    // Makes the table's effect windows, one of each size effectSizes() names.
    void OnFirstLayout() override;
    // The (width, height) of each effect window the table plays in; none by default.
    virtual std::vector<std::pair<int32_t, int32_t>> effectSizes() const { return {}; }
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    bool drawScene() override;
    platform::gfx::Color getClearColor() override { return 0xFF0E4A2A; }
    // Where the device keeps layers, the table's tree clears what its kept
    // layer does not cover (the table is flat: no depth, no stencil).
    uint32_t frameClearFlags() override;
    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;

    bool preTranslateMessage(platform::window::Message& message) override;
    void onFrameMove(uint32_t elapsedMs) override;
    // Nothing while the table waits: no change to draw, no dialog timer due,
    // nothing to read on its channels.
    uint32_t msUntilWork() override;
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

    void closeMainDialog();
    // The dialog that takes mouse input: the tree's modal dialog, else the table.
    CUiDialog* inputDialog() const;
    // Draws when due and the frame is on screen.
    bool tickShown();
    void showShortMsgWindow();
    void setFrame(platform::window::Window* frame) { m_frame = frame; }
    void setOwnerName(const NzFoundation::CzString& name) { m_ownerName = name; }

    CBaseDialog* mainDialog() const { return m_mainDialog.get(); }
    CuDlgResourceManager& resources() { return m_resources; }
    CuChatView* chatPane() const { return m_chatPane.get(); }
    // The window beside the table that holds the chat pane.
    TableChatWindow& chatWindow() { return m_chatWindow; }
    toolkit::TableShots& shots() { return m_shots; }
    const NzFoundation::CzString& loginName() const { return m_loginName; }
    uint32_t shortMsgPeriod() const { return m_shortMsgPeriod; }
    // Test hook: the active-window test the short-message period follows.
    void updateShortMsgPeriod(bool frameActive);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void fitMainDialog();

    CardGameParams m_params;
    std::unique_ptr<CBaseDialog> m_mainDialog;
    platform::window::Window* m_frame = nullptr;
    CuDlgResourceManager m_resources;
    std::unique_ptr<CuChatView> m_chatPane;
    TableChatWindow m_chatWindow;
    std::unique_ptr<CuShortMsgDlg> m_shortMsg;
    NzFoundation::CzString m_ownerName;
    NzFoundation::CzString m_loginName;
    uint32_t m_shortMsgPeriod = 30000;
    IuFlashView* m_sideBar = nullptr;
    bool m_treeReady = false;
    toolkit::TableShots m_shots;
};

}
