/*
 * Builds the address of a match page, shows the page through a replaceable runner and then sends
 * the lobby a notice. open() is the way in: it takes the login name and room from the game
 * context, lets pageUrl() join the query, and passes the result to the runner.
 */
#include "pavilion/side/CuMJMatchDialog.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJRequest.h"

#include "foundation/core/Utf8.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "toolkit/web/CuShortMsgDlg.h"

#include <cctype>
#include <cstdio>

namespace {

std::string encoded(const std::u16string& text) { return platform::web::urlEncode(NzFoundation::utf16ToUtf8(text)); }

// Query text such as "matchEquip_level=0": its separators stay, every byte
// that could end the query or start another part of the address is encoded.
std::string queryText(const std::u16string& text)
{
    std::string out;
    for (unsigned char c : NzFoundation::utf16ToUtf8(text)) {
        // The byte is unsigned because isalnum must not get a negative value and %02X must give
        // just two digits, which fills hex with its closing zero. A percent sign passes through,
        // so text that is already encoded is not encoded twice: # becomes %23, while %23 stays as
        // it is.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '=' || c == '&' || c == '%' ||
            c == '+') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

void showPage(platform::window::Window* owner, const std::string& url)
{
    CuShortMsgDlg dialog(NzFoundation::CzString(), NzFoundation::CzString(), CuMJMatchDialog::kDialogId, 0);
    dialog.setTitle(NzFoundation::CzString(u"比赛服务器提示"));
    dialog.setPage(NzFoundation::CzString(url.c_str()), {0, 0, CuMJMatchDialog::kWidth, CuMJMatchDialog::kHeight});
    dialog.DoModal(owner);
}

}

// An empty runner selects showPage. The context and the request are held by reference, so both
// must outlive this object.
CuMJMatchDialog::CuMJMatchDialog(CuMJGameContext& context, CuMJRequest& request, Runner runner)
    : m_context(context), m_request(request), m_runner(runner ? std::move(runner) : Runner(showPage))
{
}

std::string CuMJMatchDialog::pageUrl(const std::u16string& loginName, uint32_t dialogBoxId,
                                     const std::u16string& matchOrder, const std::u16string& extra1,
                                     uint32_t matchRoomId, const std::u16string& extra2,
                                     const std::u16string& matchUsers)
{
    std::string query;
    if (!loginName.empty())
        query += "loginName=" + encoded(loginName);
    if (dialogBoxId != 0)
        query += "&dialogBoxId=" + std::to_string(dialogBoxId);
    if (!matchOrder.empty())
        query += "&match_order=" + encoded(matchOrder);
    if (!extra1.empty())
        query += "&" + queryText(extra1);
    if (matchRoomId != 0)
        query += "&matchRoom_id=" + std::to_string(matchRoomId);
    // Added even when empty: login abc, box 7, room 12 and no other text give
    // loginName=abc&dialogBoxId=7&matchRoom_id=12& with the bare separator at the end.
    query += "&" + queryText(extra2);
    if (!matchUsers.empty())
        query += "&matchUsers=" + encoded(matchUsers);
    return platform::web::communityUrl(kPagePath + query);
}

void CuMJMatchDialog::open(platform::window::Window* owner, uint32_t dialogBoxId, const std::u16string& matchOrder,
                           const std::u16string& extra2, const std::u16string& matchUsers)
{
    m_runner(owner, pageUrl(m_context.loginName.text(), dialogBoxId, matchOrder, u"", m_context.roomLocationId, extra2,
                            matchUsers));
    // Sent after the runner returns, so a runner has to block until its window is closed, or the
    // lobby hears of it too early.
    m_request.toAtrium_thrownMsg(kClosedNotice, NzFoundation::CzString(), NzFoundation::CzString());
}
