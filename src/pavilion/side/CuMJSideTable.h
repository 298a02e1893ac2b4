#pragma once
// The table's sound and side views on top of the game picture: the voices of
// tiles, claims, wins and quick phrases, the music that plays while the
// window owns the foreground, the chat pane and the player list beside the
// 3D table, the taskbar flash, the match server's dialog, and Alt+Q, which
// minimises the table at once. The program's table derives from it;
// attachSide() binds it to the frame before the first command.

#include "pavilion/game/CuMJTablePicture.h"
#include "pavilion/side/CuMJMatchDialog.h"
#include "pavilion/side/CuMJSettings.h"
#include "pavilion/side/CuMJTableWindows.h"
#include "pavilion/side/CuSittingDlg.h"
#include "pavilion/side/CuUserListView.h"
#include "pavilion/sound/CuMJSoundMgr.h"
#include "pavilion/sound/CuMJSpeakers.h"

#include "toolkit/CuMessageLoop.h"
#include "toolkit/CuToolWindow.h"
#include "toolkit/chat/CuChatView.h"

#include <memory>

class CuMJRequest;

class CuMJSideTable : public CuMJTablePicture, public IuMessageFilter {
public:
    // Where the chat pane and the player list first show, beside the table
    // view's top corners (view coordinates; w is the view's width).
    static constexpr int32_t kChatWidth = 240, kChatHeight = 233, kListWidth = 245, kListHeight = 490;
    static platform::window::WindowRect chatRect(int32_t) { return {2, 0, 2 + kChatWidth, kChatHeight}; }
    static platform::window::WindowRect listRect(int32_t w) { return {w - 243, 0, w - 243 + kListWidth, kListHeight}; }
    static constexpr uint32_t kMinimiseHotKey = 1000;

    CuMJSideTable();
    ~CuMJSideTable() override;

    // Binds the table to the program and starts the music paused, so nothing
    // sounds before the frame's first check of the foreground.
    void attachSide(platform::window::Window& frame, CuMJGameContext& context, CuMJRequest& request);
    // The chat pane ("澄川麻将聊天") and the player list ("玩家列表"), hidden
    // tool windows owned by the table view's frame; keys typed on the table
    // go to the chat from then on. Each takes its place beside the view when
    // first shown; after that it stays where the player puts it. The chat's
    // close from the window manager hides it as the control bar's button
    // does (which brings it back); the list's close changes nothing.
    void createSideViews(platform::window::Window& view);
    // The frame or a pane changed on the screen, or a frame runs: the
    // windows' owner checks them against what the table wants.
    void followFrame();
    // The one owner of the frame's and the panes' state on the screen.
    CuMJTableWindows& windows() { return m_windows; }
    // Gives the owner the frame (and the panes, made later).
    void attachWindows(platform::window::Window& frame);

    // The table's wishes for its frame, all through the owner: shown
    // (brought back from the taskbar; in front when it was away or a seat
    // waits), in front, minimised, hidden until the next seat.
    void showFrame(bool show) override;
    void showFrameNormal() override { m_windows.bringInFront(); }
    void minimiseFrame() override { m_windows.minimise(); }
    void hideFrame() override { m_windows.hideAndWait(); }
    void tableSeated() override { m_windows.seatTaken(); }
    // Alt+Q for the frame; released with unregisterHotKey or the frame's end.
    bool registerHotKey();
    void unregisterHotKey();
    // The frame's MsgHotKey: Alt+Q minimises it.
    void onHotKey(uintptr_t id);
    // Every frame: music and speech follow the foreground and the settings.
    void followFocus(bool foreground);
    // The settings changed (the settings dialog): read them again.
    void reloadSettings();
    // The side panel's settings button: the dialog over the frame.
    bool openSettingsDialog();
    CuSittingDlg& settingsDialog() { return m_settingsDialog; }
    bool preTranslateMessage(platform::window::Message& message) override;

    // How the match server's page is shown (tests script it).
    void setMatchPageRunner(CuMJMatchDialog::Runner runner);

    void showChatWindow(bool show);
    void showUserList(bool show);
    // The chat pane shows and the player list has a row for every seated player.
    bool sideViewsFilled();

    CuMJSoundMgr& sound() { return m_sound; }
    CuMJSettings& settings() { return m_settings; }
    CuChatView& chatPane() { return m_chat; }
    CuUserListView& userList() { return m_userList; }
    CuToolWindow& chatWindow() { return m_chatPane.window; }
    CuToolWindow& listWindow() { return m_listPane.window; }

    void flashTaskbar() override;
    void openMatchDialog(uint32_t boxId, const std::u16string& order, const std::u16string& query,
                         const std::u16string& users) override;
    void setChatEnabled(bool enabled) override;
    void connectChat(uint32_t room) override;
    void setChatNickname(const std::u16string& name) override;
    void setChatRoom(uint32_t room) override;
    void startPlayerList() override;
    void clearPlayerList() override;
    // A speech code in the player's own voice (the doubling dialog's buttons).
    bool speakOwnVoice(uint8_t code);
    void speakCard(uint8_t code, bool male, uint8_t seat) override { m_sound.speakCard(code, male, seat); }
    void playSlang(bool male, uint8_t seat, uint8_t index) override { m_sound.playSlang(male, seat, index); }
    void handSpeakWin(uint32_t winner, uint16_t rule, uint8_t flags) override;
    void rivalSlang(MjRival rival, const std::u16string& text, uint8_t index) override;

private:
    struct SidePane {
        CuToolWindow window;
    };
    // Where the pane first shows, on the screen.
    platform::window::WindowRect placeOf(CuMJTableWindows::Pane pane) const;

    platform::window::Window* m_frame = nullptr;
    platform::window::Window* m_view = nullptr;
    CuMJGameContext* m_context = nullptr;
    CuMJRequest* m_request = nullptr;
    CuMJSoundMgr m_sound;
    CuMJSettings m_settings;
    std::unique_ptr<CuMJSpeakers> m_speakers;
    std::unique_ptr<CuMJMatchDialog> m_matchDialog;
    CuSittingDlg m_settingsDialog{m_settings, [this] { reloadSettings(); }};
    SidePane m_chatPane, m_listPane;
    CuMJTableWindows m_windows;
    CuChatView m_chat;
    CuUserListView m_userList;
    CuMessageLoop* m_filterLoop = nullptr;
    bool m_musicOn = true;
    bool m_speechOn = true;
};
