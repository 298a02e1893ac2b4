// The leak check of a windowed test runs before any exit handler: those of
// the GL driver end its worker threads, and LeakSanitizer's tracer, which
// stops and reads every thread, must not meet one that is ending.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
namespace {
bool g_leakCheckRan = false;
}

// Called by LeakSanitizer as its check begins; 0 lets the check go on.
extern "C" int __lsan_is_turned_off()
{
    g_leakCheckRan = true;
    return 0;
}

TEST(LeakCheckOrder, TheLeakCheckHasRunWhenTheExitHandlersBegin)
{
    // Registered last, so run first of the exit handlers.
    ASSERT_EQ(std::atexit([] {
        if (!g_leakCheckRan) {
            std::fputs("the leak check had not run when the exit handlers began\n", stderr);
            ::_exit(3);
        }
    }), 0);
}
#else
TEST(LeakCheckOrder, TheLeakCheckHasRunWhenTheExitHandlersBegin) { GTEST_SKIP() << "no leak checker in this build"; }
#endif
