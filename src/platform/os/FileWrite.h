#pragma once
// Writing a whole file so that a failed write loses nothing: the bytes go to
// a file beside it, which then replaces it.

#include <string>
#include <string_view>

namespace platform::os {

// mode: the new file's permission bits (0600 for what only the user may read).
bool replaceFile(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}
