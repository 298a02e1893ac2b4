/*
 * Tries the browser first and, if that fails, shows the player the address in a message box.
 */
#include "platform/web/BrowserLauncher.h"

#include "foundation/core/Utf8.h"
#include "platform/controls/MessageBox.h"
#include "platform/web/WebText.h"

namespace platform::web {

bool openInBrowserOrTell(window::Window* owner, const std::string& url)
{
    if (openInBrowser(url))
        return true;
    // openInBrowser also fails for addresses it refuses; parsing again keeps those out of the box.
    WebUrl parsed;
    if (!parseWebUrl(url, parsed))
        return false; // nothing to give the player
    controls::MessageBox::show(owner, u"无法打开浏览器，请在浏览器中打开以下地址：\n" + NzFoundation::utf8ToUtf16(url), u"",
                               controls::BoxOk | controls::BoxIconInformation);
    return false;
}

}
