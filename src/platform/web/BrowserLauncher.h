#pragma once
// Hands a page to the user's browser with xdg-open. Only http and https
// addresses are opened (parseWebUrl), passed as one argument, never through a
// shell; nothing else is ever started. UI thread.

#include <functional>
#include <string>

namespace platform::web {

// False for an address that is not a plain http(s) address, or when xdg-open
// could not be started.
bool openInBrowser(const std::string& url);

// Test hook: receives the checked addresses in place of xdg-open (empty: the real one).
using BrowserLauncher = std::function<bool(const std::string& url)>;
void setBrowserLauncher(BrowserLauncher launcher);

}
