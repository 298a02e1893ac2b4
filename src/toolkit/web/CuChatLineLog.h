#pragma once
// The chat pane's line log: the lines of the conversation as they go into a
// page view. Every piece of text from the network (nicknames, chat lines,
// room names) is escaped before it reaches the page, so no markup another
// player types is ever interpreted. A chat line takes two elements (the
// coloured head "sender（hh:mm:ss）：" and the text), so a view that keeps 100
// elements shows about the last 50 lines. UI thread.

#include "foundation/core/CzString.h"

#include <string>

class IuHtmlContentView;

class CuChatLineLog {
public:
    struct Time {
        int hour = 0, minute = 0, second = 0;
        static Time now(); // local time
    };

    explicit CuChatLineLog(IuHtmlContentView* view = nullptr) : m_view(view) {}
    void setView(IuHtmlContentView* view) { m_view = view; }
    IuHtmlContentView* view() const { return m_view; }

    // Each returns true when everything was added to the view.
    bool appendLine(const NzFoundation::CzString& sender, const NzFoundation::CzString& text, const Time& time);
    bool appendLine(const NzFoundation::CzString& sender, const NzFoundation::CzString& text)
    {
        return appendLine(sender, text, Time::now());
    }
    // "进入<room>" with the smiley, when the pane entered a room.
    bool appendRoomEntered(const NzFoundation::CzString& roomName);
    // The server's notice that the player's lines are blocked.
    bool appendBlocked();
    // The blank line added when the connection is made.
    bool appendSpacer();

    // The markup of the pieces (UTF-8), each with its text escaped.
    static std::string headHtml(const NzFoundation::CzString& sender, const Time& time);
    static std::string textHtml(const NzFoundation::CzString& text);
    static std::string roomEnteredHtml(const NzFoundation::CzString& roomName);
    static std::string blockedHtml();

private:
    bool add(const std::string& utf8, bool isHtml);
    IuHtmlContentView* m_view;
};
