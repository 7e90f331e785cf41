// The option texts of the assistants: names holding a separator survive every level of splitting.
#include <gtest/gtest.h>
#include <string>

#include "Interface/Assistants/page_lists.hpp"

namespace pl = corvane::ui::assistant;

TEST(AssistantOptionLists, NamesWithSeparatorsSurviveEveryLevel) {
    EXPECT_EQ(pl::escape("t"), "t");
    EXPECT_EQ(pl::escape("a,b=c#d;e\\f"), "a\\,b\\=c\\#d\\;e\\\\f");
    // The closing backslash is the hard case: escaped it becomes two, so the # put after it still
    // separates.
    std::string odd = "x,y=z#w;v\\";
    std::string columns = pl::escape(odd) + "#" + pl::escape("a,b") + "=" + pl::escape("T=1") + ",c=c;u#a=a";
    // Splitting goes from the outer separator to the inner one, and unescape comes last, on the
    // pieces. split has to leave the backslashes in, or the next level would cut inside a name.
    auto tables = pl::split(columns, ';');
    ASSERT_EQ(tables.size(), 2u);
    auto first = pl::split(tables[0], '#');
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(pl::unescape(first[0]), odd);
    auto items = pl::split(first[1], ',');
    ASSERT_EQ(items.size(), 2u);
    auto pair = pl::split(items[0], '=');
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pl::unescape(pair[0]), "a,b");
    EXPECT_EQ(pl::unescape(pair[1]), "T=1");
    EXPECT_EQ(tables[1], "u#a=a");
    EXPECT_TRUE(pl::split("", ',').empty());
}
