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
#include "pavilion/side/CuUserListView.h"
#include "pavilion/sound/CuMJSoundMgr.h"
#include "pavilion/sound/CuMJSpeakers.h"

#include "toolkit/CuMessageLoop.h"
#include "toolkit/chat/CuChatView.h"

#include <memory>

class CuMJRequest;

class CuMJSideTable : public CuMJTablePicture, public IuMessageFilter {
public:
    // Where the side views sit in the table view at first (the player may move them).
    static constexpr platform::window::WindowRect kChatRect{2, 0, 2 + 240, 233};
    static constexpr platform::window::WindowRect kListRect{2, 235, 2 + 240, 235 + 116};
    static constexpr uint32_t kMinimiseHotKey = 1000;

    CuMJSideTable();
    ~CuMJSideTable() override;

    // Binds the table to the program and starts the music paused, so nothing
    // sounds before the frame's first check of the foreground.
    void attachSide(platform::window::Window& frame, CuMJGameContext& context, CuMJRequest& request);
    // The chat pane and the player list, hidden children of the table view;
    // keys typed on the table go to the chat from then on.
    void createSideViews(platform::window::Window& view);
    // Alt+Q for the frame; released with unregisterHotKey or the frame's end.
    bool registerHotKey();
    void unregisterHotKey();
    // The frame's MsgHotKey: Alt+Q minimises it.
    void onHotKey(uintptr_t id);
    // Every frame: music and speech follow the foreground and the settings.
    void followFocus(bool foreground);
    // The settings changed (the settings dialog): read them again.
    void reloadSettings();
    bool preTranslateMessage(platform::window::Message& message) override;

    // How the match server's page is shown (tests script it).
    void setMatchPageRunner(CuMJMatchDialog::Runner runner);

    void showChatWindow(bool show);
    void showUserList(bool show);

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
    CuChatView m_chat;
    CuUserListView m_userList;
    CuMessageLoop* m_filterLoop = nullptr;
    bool m_musicOn = true;
    bool m_speechOn = true;
};
