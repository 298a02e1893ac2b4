#pragma once
// The leak check of a sanitized build, run at a moment the caller chooses
// instead of among the exit handlers. By then the libraries' own finalizers
// (the GL driver's among them) may have run and its worker threads may be
// ending, and LeakSanitizer's tracer, which stops and reads every thread,
// can crash on such a thread. Run here, at the end of main, every thread is
// still whole; the check at exit then does nothing (it runs once).
// Without a sanitizer it does nothing.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ATRIUM_LEAK_CHECK_NOW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ATRIUM_LEAK_CHECK_NOW 1
#endif

#ifdef ATRIUM_LEAK_CHECK_NOW
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

// Reports leaks and ends the program as the check at exit would.
inline void checkLeaksNow()
{
#ifdef ATRIUM_LEAK_CHECK_NOW
    __lsan_do_leak_check();
#endif
}

}
