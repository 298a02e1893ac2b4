#pragma once
// Hands a page to the user's browser with xdg-open (found on PATH). Only
// http and https addresses are opened (parseWebUrl), passed as one argument,
// never through a shell; nothing else is ever started. Where no browser can
// be opened, openInBrowserOrTell shows the address in a box for the player
// to open himself. UI thread.

#include <functional>
#include <string>

namespace platform::window {
class Window;
}

namespace platform::web {

// False for an address that is not a plain http(s) address, when xdg-open
// could not be started, or when it reported that it could not open the page
// (it is given a few seconds to; one still running then has the page open).
bool openInBrowser(const std::string& url);
// As openInBrowser; where it fails, a box (owned by owner's window, which may
// be null) gives the address.
bool openInBrowserOrTell(window::Window* owner, const std::string& url);

// Test hook: receives the checked addresses in place of xdg-open (empty: the real one).
using BrowserLauncher = std::function<bool(const std::string& url)>;
void setBrowserLauncher(BrowserLauncher launcher);

}
