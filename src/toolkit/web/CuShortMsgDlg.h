#pragma once
// The short-message window: a bitmap-shaped dialog (without bitmaps of its own,
// so a plain rectangle that drags from any point) holding one page view. In
// its first use it opens the community server's message list for the
// logged-in user (optionally addressed to one other player) and titles itself
// "<owner>的短消息"; in its second use it shows any page at a given size under
// a given title. Either way it is centred on the desktop. The window is made
// anew at every opening, so a changed recipient or page takes effect the next
// time it opens.
//
// Closing (close(), the close box, a command with code 0, Enter outside the
// page's form fields, or Escape): a modeless window, whose keys the thread's
// message loop offers it while it is open, is destroyed, a modal one ends its run with 0; the
// recipient is forgotten either way. UI thread.

#include "foundation/core/CzString.h"
#include "toolkit/CuMessageLoop.h"
#include "ui/controls/CuBitmapDlg.h"

#include <cstdint>
#include <string>

class IuHtmlContentView;

class CuShortMsgDlg : public CuBitmapDlg {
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
    uint32_t GetDialogId() const override { return m_dialogId; }
    uint32_t flag() const { return m_flag; }
    const NzFoundation::CzString& toName() const { return m_toName; }

    // Opened with the base's Create (modeless) or DoModal (pages).
    bool OnInitDialog() override;
    void close();

    // The message list of userName, addressed to toName when it is not empty;
    // both names are URL-encoded.
    static std::string buildMessageListUrl(const NzFoundation::CzString& userName,
                                           const NzFoundation::CzString& toName);
    // What the window shows: its address and title after the last opening.
    const std::string& shownUrl() const { return m_shownUrl; }
    const std::string& shownTitle() const { return m_shownTitle; }
    IuHtmlContentView* browser() const { return m_browser; }

    // Offers keyboard and mouse messages for the window's page to the page
    // view first (Tab and Enter in its forms); else Enter and Escape inside
    // the window close it. The owner's loop
    // calls it for the modeless window; the modal run calls it itself.
    bool PreTranslateMessage(platform::window::Message& message) override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    // The modeless window's Enter and Escape, from the thread's message loop
    // (a modal run offers every message itself).
    struct DialogKeys : IuMessageFilter {
        CuShortMsgDlg* dialog = nullptr;
        CuMessageLoop* loop = nullptr;
        bool preTranslateMessage(platform::window::Message& message) override;
    };

    void releaseBrowser();
    void stopDialogKeys();

    NzFoundation::CzString m_userName, m_ownerName, m_toName, m_pageUrl, m_title;
    platform::window::WindowRect m_pageRect;
    uint32_t m_dialogId;
    uint32_t m_flag;
    IuHtmlContentView* m_browser = nullptr;
    std::string m_shownUrl, m_shownTitle;
    DialogKeys m_keys;
};
