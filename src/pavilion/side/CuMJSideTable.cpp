/*
 * Joins what surrounds the mahjong table: the chat and player list panes, sound and speech, the
 * settings dialog, the match page and the minimise hot key. attachSide() comes first, as it stores
 * the frame, context and request that many other methods test before acting; createSideViews()
 * then makes the panes over the view. Showing and hiding goes through m_windows, which asks
 * placeOf() where a pane belongs. Speech requests pass to m_speakers, and key messages reach the
 * chat through the message filter.
 */
#include "pavilion/side/CuMJSideTable.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJRequest.h"

#include "foundation/xml/AtriumConfig.h"
#include "platform/window/HotKeys.h"
#include "platform/window/WindowAttention.h"
#include "toolkit/CuAppModule.h"

using platform::window::Message;
using platform::window::Window;
using platform::window::WindowRect;

CuMJSideTable::CuMJSideTable() = default;

CuMJSideTable::~CuMJSideTable()
{
    // The loop holds a plain pointer to this object, so the filter has to come off before anything
    // it uses is destroyed.
    if (m_filterLoop)
        m_filterLoop->removeMessageFilter(this);
    // The chat pane, the list and the dialog go before the windows that hold them.
    m_settingsDialog.destroy();
    m_chat.destroy();
    m_userList.destroy();
    m_chatPane.window.destroy();
    m_listPane.window.destroy();
}

void CuMJSideTable::attachWindows(Window& frame)
{
    m_windows.attach(frame, m_chatPane.window, m_listPane.window,
                     [this](CuMJTableWindows::Pane pane) { return placeOf(pane); });
}

void CuMJSideTable::showFrame(bool show)
{
    // Only true has an effect; false leaves the windows as they are.
    if (show)
        m_windows.show();
}

void CuMJSideTable::attachSide(Window& frame, CuMJGameContext& context, CuMJRequest& request)
{
    m_frame = &frame;
    attachWindows(frame);
    // The settings go with the table, unsaved, as Cancel leaves them.
    m_windows.addPopup(m_settingsDialog, [this] { m_settingsDialog.onCancel(); });
    m_context = &context;
    m_request = &request;
    m_speakers = std::make_unique<CuMJSpeakers>(context, m_sound);
    // The hand and the rivals get pointers into m_speakers, so the speakers must exist before this
    // step and stay alive while events can arrive.
    hand().setEvents(&m_speakers->own());
    for (MjRival r : {MjRival::Right, MjRival::Front, MjRival::Left})
        rival(r).setEvents(&m_speakers->rival(r));
    m_matchDialog = std::make_unique<CuMJMatchDialog>(context, request);
    // The chat server the lobby's configuration names.
    context.chatServerIp = NzFoundation::AtriumConfig::load().gameChatServerIp();
    reloadSettings();
    m_sound.init();
    m_sound.playBgMusic();
    // Speech and music are both left off here. followFocus() later hands the sound the choices
    // that reloadSettings() has just cached.
    m_sound.setSpeakEnabled(false);
    m_sound.setBgMusicPlaying(false);
}

void CuMJSideTable::createSideViews(Window& view)
{
    using namespace platform::window;
    using Pane = CuMJTableWindows::Pane;
    m_view = &view;
    // A pane is made only when its window is not alive, so a repeated call replaces a lost one and
    // leaves the other alone. The view is attached only after both the window and its content were
    // created.
    if (!m_chatPane.window.isAlive() && m_chatPane.window.create(view, placeOf(Pane::Chat), u"澄川麻将聊天")
        && m_chat.create(m_chatPane.window, m_chatPane.window.paneRect())) {
        m_chat.setOwner(nullptr);
        m_chatPane.window.setPane(&m_chat);
    }
    if (!m_listPane.window.isAlive() && m_listPane.window.create(view, placeOf(Pane::List), u"玩家列表")
        && m_userList.create(m_listPane.window, m_listPane.window.paneRect(), StyleChild | StyleVisible))
        m_listPane.window.setPane(&m_userList);
    // Closed from the window manager, the chat is hidden by the player as
    // with the bar's button, and comes back with it. The list has no button
    // to bring it back: its close changes nothing (as a close that minimises
    // it and a restore would leave it), so it stays for the whole seat, and
    // shows again at once when its window went (destroyed from outside).
    m_chatPane.window.setCloseHandler([this] { m_windows.wantPane(Pane::Chat, false); });
    m_listPane.window.setCloseHandler([this] { m_windows.reconcile(); });
    // The loop is remembered so that the filter is added once, however often this runs, and so
    // that the destructor can remove it from the same loop.
    if (!m_filterLoop && (m_filterLoop = CuAppModule::instance().getMessageLoop()))
        m_filterLoop->addMessageFilter(this);
}

WindowRect CuMJSideTable::placeOf(CuMJTableWindows::Pane pane) const
{
    // Before createSideViews() has set the view, or once the view is gone, the answer is an empty
    // rectangle.
    if (!m_view || !m_view->isAlive())
        return {};
    const WindowRect frame = m_view->topLevel()->windowRect(), at = m_view->rectInTopLevel();
    const WindowRect r = pane == CuMJTableWindows::Pane::Chat ? chatRect(at.width()) : listRect(at.width());
    // The pane's rectangle is relative to the view, so the frame's position and the view's offset
    // in it are added: frame left 100, view left 8 and pane left 10 give 118.
    const int32_t x = frame.left + at.left, y = frame.top + at.top;
    return {x + r.left, y + r.top, x + r.right, y + r.bottom};
}

void CuMJSideTable::followFrame() { m_windows.reconcile(); }

bool CuMJSideTable::registerHotKey()
{
    return m_frame && platform::window::registerHotKey(*m_frame, kMinimiseHotKey, platform::window::HotKeyAlt, 'Q');
}

void CuMJSideTable::unregisterHotKey()
{
    if (m_frame)
        platform::window::unregisterHotKey(*m_frame, kMinimiseHotKey);
}

void CuMJSideTable::onHotKey(uintptr_t id)
{
    if (id == kMinimiseHotKey)
        m_windows.minimise();
}

void CuMJSideTable::reloadSettings()
{
    // Cached because each settings getter reads the store anew. A changed setting reaches
    // followFocus() only after this has run again.
    m_musicOn = m_settings.enableBgMusic();
    m_speechOn = m_settings.enableSpeakCard();
}

bool CuMJSideTable::openSettingsDialog() { return m_frame && m_settingsDialog.create(*m_frame); }

void CuMJSideTable::followFocus(bool foreground) { m_sound.followFocus(foreground, m_musicOn, m_speechOn); }

bool CuMJSideTable::preTranslateMessage(Message& message)
{
    if (!m_chat.isAlive())
        return false;
    if (m_chat.preTranslateMessage(message))
        return true;
    // The chat may act on the key here, but false is still returned, so the message goes on to its
    // normal target.
    m_chat.takeTableKeys(message);
    return false;
}

void CuMJSideTable::setMatchPageRunner(CuMJMatchDialog::Runner runner)
{
    // Works only after attachSide(), and replaces the dialog made there. An empty runner brings
    // back the built-in page window.
    if (m_context && m_request)
        m_matchDialog = std::make_unique<CuMJMatchDialog>(*m_context, *m_request, std::move(runner));
}

void CuMJSideTable::showChatWindow(bool show) { m_windows.wantPane(CuMJTableWindows::Pane::Chat, show); }

void CuMJSideTable::showUserList(bool show) { m_windows.wantPane(CuMJTableWindows::Pane::List, show); }

bool CuMJSideTable::sideViewsFilled()
{
    if (!m_context || !m_chat.isAlive() || !m_chat.isVisible() || !m_userList.isVisible())
        return false;
    // A seat with user id 0 is free: ids 5, 0, 7 and 9 count as three seated, so the list must
    // hold three rows. An empty table never counts as filled.
    int32_t seated = 0;
    for (uint32_t id : m_context->seatUserIds)
        seated += id != 0;
    return seated > 0 && m_userList.list().itemCount() == seated;
}

void CuMJSideTable::flashTaskbar()
{
    if (m_frame)
        platform::window::flashWindow(*m_frame, platform::window::FlashMode::UntilFocused);
}

void CuMJSideTable::openMatchDialog(uint32_t boxId, const std::u16string& order, const std::u16string& query,
                                    const std::u16string& users)
{
    if (m_matchDialog)
        m_matchDialog->open(m_frame, boxId, order, query, users);
}

void CuMJSideTable::setChatEnabled(bool enabled)
{
    // Only switching off acts here; the chat comes back through connectChat().
    if (!enabled) {
        m_chat.exitTable();
        showChatWindow(false);
    }
}

void CuMJSideTable::connectChat(uint32_t room)
{
    if (!m_context || room == 0)
        return;
    // The user id and ticket are set before the table is entered, since they identify the player
    // there.
    m_chat.setUserId(m_context->ownUserId);
    // The seat ticket admits the player to this table's chat.
    m_chat.setTicket(m_context->joinCheckString);
    // A connection is started only when the chat is down and its address is not already the
    // configured server's.
    if (!m_chat.isConnected() && m_chat.address() != m_context->chatServerIp)
        m_chat.connectChatSrv(m_context->chatServerIp, CuChatView::kDefaultPort);
    m_chat.enterTable(room);
    showChatWindow(true);
}

void CuMJSideTable::setChatNickname(const std::u16string& name) { m_chat.setNickName(NzFoundation::CzString(name)); }

void CuMJSideTable::setChatRoom(uint32_t room)
{
    if (room == 0) {
        m_chat.exitTable();
        showChatWindow(false);
    } else {
        connectChat(room);
    }
}

void CuMJSideTable::startPlayerList()
{
    if (!m_context)
        return;
    // The list gets its context before it is refreshed and shown.
    m_userList.start(*m_context);
    m_userList.refresh();
    showUserList(true);
}

void CuMJSideTable::clearPlayerList()
{
    m_userList.clear();
    showUserList(false);
}

bool CuMJSideTable::speakOwnVoice(uint8_t code)
{
    return m_speakers && m_context && m_speakers->speakAs(m_context->ownUserId, code);
}

void CuMJSideTable::handSpeakWin(uint32_t winner, uint16_t rule, uint8_t flags)
{
    if (m_speakers)
        m_speakers->speakWin(winner, rule, flags);
}

void CuMJSideTable::rivalSlang(MjRival rival, const std::u16string&, uint8_t index)
{
    if (!m_context)
        return;
    // Any rival other than Right or Front is taken as Left. The text is ignored; the index alone
    // selects the phrase.
    const uint32_t user = rival == MjRival::Right ? m_context->rightUserId()
                          : rival == MjRival::Front ? m_context->frontUserId()
                                                    : m_context->leftUserId();
    if (m_speakers)
        m_speakers->slangAs(user, index);
}
