// The window tests run headless unless told otherwise, with one application object for all.

#include "desktop/TApplication.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    quorvin::TApplication App(argc, argv);
    App.SetTitle("Quorvin");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
