#pragma once
// The short-message window: a top-level window holding one page view. In its
// first use it opens the community server's message list for the logged-in
// user (optionally addressed to one other player) and titles itself
// "<owner>的短消息"; in its second use it shows any page at a given size under
// a given title. The window is made anew at every opening, so a changed
// recipient or page takes effect the next time it opens.
//
// Closing (close(), the window's close box, Enter or Escape): a modeless
// window is destroyed, a modal one ends its run with 0; the recipient is
// forgotten either way. UI thread.
//
// FIXME: derive from the bitmap-shaped dialog base once the dialog toolkit
// has it; until then the frame is a plain window placed over its owner.

#include "foundation/core/CzString.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <string>

class IuHtmlContentView;

class CuShortMsgDlg : public platform::window::Window {
public:
    static constexpr int32_t kWidth = 628, kHeight = 491;
    static constexpr int32_t kBrowserWidth = 621, kBrowserHeight = 459;
    static constexpr char kMessageListPath[] = "/ZURuvuRudore/servlet/messageList.zr";

    CuShortMsgDlg(const NzFoundation::CzString& userName, const NzFoundation::CzString& ownerName, uint32_t dialogId,
                  uint32_t flag = 0);
    ~CuShortMsgDlg() override;

    void setOwnerName(const NzFoundation::CzString& name) { m_ownerName = name; }
    void setToName(const NzFoundation::CzString& name) { m_toName = name; }
    void setTitle(const NzFoundation::CzString& title) { m_title = title; }
    void setPage(const NzFoundation::CzString& url, const platform::window::WindowRect& rect);
    uint32_t getDialogId() const { return m_dialogId; }
    uint32_t flag() const { return m_flag; }
    const NzFoundation::CzString& toName() const { return m_toName; }

    // Opens the window modeless, centred over owner (or at the screen's
    // top-left area without one). style: extra window styles (StyleHeadless
    // in tests). False when the window could not be made.
    bool create(platform::window::Window* owner, uint32_t style = 0);
    // Opens the window and runs its messages until it closes; the end code.
    intptr_t doModal(platform::window::Window* owner, uint32_t style = 0);
    void close();

    // The message list of userName, addressed to toName when it is not empty;
    // both names are URL-encoded.
    static std::string buildMessageListUrl(const NzFoundation::CzString& userName,
                                           const NzFoundation::CzString& toName);
    // What the window shows: its address and title after the last opening.
    const std::string& shownUrl() const { return m_shownUrl; }
    const std::string& shownTitle() const { return m_shownTitle; }
    IuHtmlContentView* browser() const { return m_browser; }

    // Offers keyboard and mouse messages for the window's page to the page view.
    bool preTranslateMessage(platform::window::Message& message);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void onInit(platform::window::Window* owner);
    void releaseBrowser();

    NzFoundation::CzString m_userName, m_ownerName, m_toName, m_pageUrl, m_title;
    platform::window::WindowRect m_pageRect;
    uint32_t m_dialogId;
    uint32_t m_flag;
    IuHtmlContentView* m_browser = nullptr;
    std::string m_shownUrl, m_shownTitle;
    bool m_modal = false, m_modalDone = false;
    intptr_t m_endCode = 0;
};
