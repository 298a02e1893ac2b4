// The main of every windowed test: the tests, then the leak check while the
// GL driver's threads are still whole (see LeakCheckNow.h).
#include "LeakCheckNow.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    testsupport::checkLeaksNow();
    return result;
}
