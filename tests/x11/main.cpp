// Test entry: one application instance on a private Xvfb for every test in this program.
#include <gtest/gtest.h>

#include "x11/app_fixture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new mavo::testing::ApplicationEnvironment());
    return RUN_ALL_TESTS();
}
