/*
 * Turns chat events into small UTF-8 HTML spans and hands them to the attached page view. The
 * static builders make the markup, and the append methods pass the result to add, the one place
 * here that calls the view. Without a view nothing is added and the append methods return false.
 */
#include "toolkit/web/CuChatLineLog.h"

#include "platform/web/WebText.h"
#include "toolkit/web/IuHtmlContentView.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr char kSpanHead[] = "<span STYLE=\"color: blue; font-family: '宋体', serif; font-style: ; font-size: 12px;\"> ";
constexpr char kSpanText[] = "<span STYLE=\"color: black; font-family: '宋体', serif; font-style: ; font-size: 12px;\"> ";
constexpr char kSpanError[] = "<span STYLE=\"color: red; font-family: '宋体', serif; font-style: ; font-size: 12px;\"> ";
constexpr char kBlocked[] = "您的发言已经被屏蔽";

std::string escaped(const NzFoundation::CzString& s) { return platform::web::escapeHtml(s.utf8()); }

}

CuChatLineLog::Time CuChatLineLog::Time::now()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so no static buffer is shared with other threads.
    localtime_r(&t, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::string CuChatLineLog::headHtml(const NzFoundation::CzString& sender, const Time& time)
{
    char clock[16];
    // The remainders keep each part to two digits, so the clock fits its 16 bytes; 9, 5 and 7 give
    // 09:05:07.
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", time.hour % 100, time.minute % 100, time.second % 100);
    return std::string(kSpanHead) + escaped(sender) + "（" + clock + "）</span>：";
}

std::string CuChatLineLog::textHtml(const NzFoundation::CzString& text)
{
    return std::string(kSpanText) + escaped(text) + " </span>";
}

std::string CuChatLineLog::roomEnteredHtml(const NzFoundation::CzString& roomName)
{
    // A smiley in place of the symbol font's "J", which no font here has.
    return "<span style='font-size: 20px; color: green;'>☺</span>        "
           "<span STYLE=\"color: blue; font-family: 'New Century Schoolbook', serif; font-style: italic; "
           "font-size: 16px;\"> 进入"
           + escaped(roomName) + " </span>";
}

std::string CuChatLineLog::blockedHtml() { return std::string(kSpanError) + kBlocked + " </span>"; }

bool CuChatLineLog::add(const std::string& utf8, bool isHtml)
{
    if (!m_view)
        return false;
    // The view answers with a number, and zero means it did not take the text, for instance while
    // a page is loading.
    return m_view->addContent(NzFoundation::CzString(utf8.c_str()), isHtml) != 0;
}

bool CuChatLineLog::appendLine(const NzFoundation::CzString& sender, const NzFoundation::CzString& text,
                               const Time& time)
{
    // Both pieces are tried before the results are combined; joining the two calls with && would
    // skip the text whenever the head failed.
    bool head = add(headHtml(sender, time), true);
    bool body = add(textHtml(text), true);
    return head && body;
}

bool CuChatLineLog::appendRoomEntered(const NzFoundation::CzString& roomName)
{
    return add(roomEnteredHtml(roomName), true);
}

bool CuChatLineLog::appendBlocked() { return add(blockedHtml(), true); }

bool CuChatLineLog::appendSpacer() { return add(" ", false); }
