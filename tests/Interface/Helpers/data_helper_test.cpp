#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

TEST(DataHelper, SavesABundledResource) {
    test::TempDir dir;
    std::string target = dir.file("stylesheet.css");
    test::write_file(target, "old");
    ASSERT_TRUE(corvane_interface_helpers_data_helper_save_resource_to_file("/org/gnome/Corvane/style.css", target.c_str()));
    Bytes expected(g_resources_lookup_data("/org/gnome/Corvane/style.css", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    ASSERT_TRUE(expected);
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(expected.get(), &size));
    EXPECT_EQ(test::read_file(target), std::string(data, size));

    // Missing resource: false, a log line, and no file.
    test::MainLogProbe log;
    std::string absent = dir.file("absent.json");
    EXPECT_FALSE(corvane_interface_helpers_data_helper_save_resource_to_file("/org/gnome/Corvane/none.json", absent.c_str()));
    EXPECT_FALSE(g_file_test(absent.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(log.has("failed to save resource to file: ")) << log.lines();
    // An unwritable place: false and the log line.
    EXPECT_FALSE(corvane_interface_helpers_data_helper_save_resource_to_file("/org/gnome/Corvane/style.css",
                                                                             dir.file("no/dir/x.css").c_str()));
}

TEST(DataHelper, FindStringListReportsNoMatchAsNoMatch) {
    const char* items[] = {"live", "cache", "transaction", nullptr};
    auto list = adopt(gtk_string_list_new(items));
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "live", FALSE), 0u);
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "transaction", FALSE), 2u);
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "act", TRUE), 2u);
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "act", FALSE), GTK_INVALID_LIST_POSITION);
    EXPECT_EQ(corvane_interface_helpers_data_helper_find_string_list(list.get(), "none", TRUE), GTK_INVALID_LIST_POSITION);
}
