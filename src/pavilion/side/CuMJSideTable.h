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
#include "pavilion/side/CuSittingDlg.h"
#include "pavilion/side/CuUserListView.h"
#include "pavilion/sound/CuMJSoundMgr.h"
#include "pavilion/sound/CuMJSpeakers.h"

#include "toolkit/CuMessageLoop.h"
#include "toolkit/chat/CuChatView.h"

#include <memory>

class CuMJRequest;

class CuMJSideTable : public CuMJTablePicture, public IuMessageFilter {
public:
    // The chat pane at the table's top left corner, the player list at its
    // top right; each ends above the side players' panels, which stand
    // (height - 180) / 2 - 150 from the top, so no pane covers a player.
    static constexpr int32_t kChatWidth = 240, kChatHeight = 233, kListWidth = 245, kListHeight = 490;
    static platform::window::WindowRect chatRect(int32_t tableWidth, int32_t tableHeight);
    static platform::window::WindowRect listRect(int32_t tableWidth, int32_t tableHeight);
    static constexpr uint32_t kMinimiseHotKey = 1000;

    CuMJSideTable();
    ~CuMJSideTable() override;

    // Binds the table to the program and starts the music paused, so nothing
    // sounds before the frame's first check of the foreground.
    void attachSide(platform::window::Window& frame, CuMJGameContext& context, CuMJRequest& request);
    // The chat pane and the player list, hidden children of the table view;
    // keys typed on the table go to the chat from then on.
    void createSideViews(platform::window::Window& view);
    // Places the two panes for the table view's size.
    void placeSideViews(int32_t tableWidth, int32_t tableHeight);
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
    platform::window::Window* m_frame = nullptr;
    CuMJGameContext* m_context = nullptr;
    CuMJRequest* m_request = nullptr;
    CuMJSoundMgr m_sound;
    CuMJSettings m_settings;
    std::unique_ptr<CuMJSpeakers> m_speakers;
    std::unique_ptr<CuMJMatchDialog> m_matchDialog;
    CuSittingDlg m_settingsDialog{m_settings, [this] { reloadSettings(); }};
    CuChatView m_chat;
    CuUserListView m_userList;
    CuMessageLoop* m_filterLoop = nullptr;
    bool m_musicOn = true;
    bool m_speechOn = true;
};
