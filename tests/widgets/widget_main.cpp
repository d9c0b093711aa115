// Entry point of the widget tests: the program's application object (offscreen platform
// under ctest). No escape handler is set, so an exception escaping a slot is not hidden.
#include "shell/ui/Guard.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    zud::ui::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
