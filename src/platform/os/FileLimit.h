#pragma once
// The process's limit on open descriptors: a server holds one per connection.

#include <cstdint>

namespace platform::os {

// Raises the soft limit to the hard one (as far as the kernel lets a process
// go); returns the soft limit in force afterwards, 0 when it cannot be read.
uint64_t raiseOpenFileLimit();
// The soft limit in force; 0 when it cannot be read.
uint64_t openFileLimit();

}
