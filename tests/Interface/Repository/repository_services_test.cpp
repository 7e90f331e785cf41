// File names made from object names for the dump.
#include <gtest/gtest.h>
#include "Interface/Repository/repository_services.hpp"

// Runs safe_file_name over a table of names: quotes and non-ASCII letters pass unchanged, while
// separators, tabs and a leading dot become underscores, so "../up" gives "_._up" and an empty
// name gives "_".
TEST(RepositoryServices, SafeFileNamesStayInTheirFolder) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"orders", "orders"},   {"Mixed \"Case\"", "Mixed \"Case\""}, {"a/b\\c", "a_b_c"}, {"../up", "_._up"},
        {"..", "_"},            {".", "_"},                           {"", "_"},           {".hidden", "_hidden"},
        {"tab\there", "tab_here"}, {"ünï", "ünï"},
    };
    for (const auto& c : cases) EXPECT_EQ(corvane::repository::safe_file_name(c.name), c.expected) << c.name;
}
