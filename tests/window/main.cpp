// The window tests run headless unless told otherwise, with one application object for all.

#include "desktop/TApplication.h"
#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's dialogs keep what they learn (folders visited, widths of columns) in the user's
    // settings. The tests keep theirs in a folder of their own, so each run meets the dialogs as
    // a new user does, and leaves the user's settings alone.
    const quorvin::test::TTempDir Settings;
    setenv("XDG_CONFIG_HOME", Settings.Path().c_str(), 1);
    quorvin::TApplication App(argc, argv);
    App.SetTitle("Quorvin");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
