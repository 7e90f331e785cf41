#include <gtest/gtest.h>
#include <glib.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Criticals are faults in the code under test, not noise.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    return RUN_ALL_TESTS();
}
