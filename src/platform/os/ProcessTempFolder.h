#pragma once

#include <string>

namespace platform::os {

// The running process's own folder for temporary files (extracted movies and
// the like): $TMPDIR/atrium-<uid>/<pid>, mode 0700. The process holds a lock
// on a file inside it for as long as it runs, and removes the folder when it
// exits normally. The first call also removes the folders of processes that
// died without removing theirs (their locks are free), so a killed program
// leaves nothing behind for longer than its next start. Empty when the folder
// cannot be made.
std::string processTempFolder();

// Removes every process folder below root whose owner no longer runs; folders
// of running processes stay. Answers how many were removed.
int removeDeadProcessFolders(const std::string& root);

}
