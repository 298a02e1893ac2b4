#pragma once
// The match server's word to the player: its dialog page from the community
// web server, shown in a modal page window over the frame (a page that cannot
// be fetched shows why in the window). When the window closes the lobby is
// told (notice 3020) so it refreshes the player's own record.

#include <cstdint>
#include <functional>
#include <string>

class CuMJGameContext;
class CuMJRequest;

namespace platform::window {
class Window;
}

class CuMJMatchDialog {
public:
    static constexpr char kPagePath[] = "/ZURuvuRudore/match/client_dialog/matchDialog.jsp?";
    static constexpr uint32_t kDialogId = 216;
    static constexpr int32_t kWidth = 436, kHeight = 224;
    static constexpr uint32_t kClosedNotice = 3020;

    // Shows a page modally; the program's runs CuShortMsgDlg, tests their own.
    using Runner = std::function<void(platform::window::Window* owner, const std::string& url)>;

    CuMJMatchDialog(CuMJGameContext& context, CuMJRequest& request, Runner runner = {});

    // The dialog's page address: the query parts in their fixed order, each
    // only when it has a value, except extra2 which always comes. Names and
    // values are URL-encoded; the two extra query texts keep their "a=b&c=d"
    // form, with any other byte encoded.
    static std::string pageUrl(const std::u16string& loginName, uint32_t dialogBoxId, const std::u16string& matchOrder,
                               const std::u16string& extra1, uint32_t matchRoomId, const std::u16string& extra2,
                               const std::u16string& matchUsers);

    // Opens the page for the player at this table and tells the lobby after.
    void open(platform::window::Window* owner, uint32_t dialogBoxId, const std::u16string& matchOrder,
              const std::u16string& extra2, const std::u16string& matchUsers);

private:
    CuMJGameContext& m_context;
    CuMJRequest& m_request;
    Runner m_runner;
};
