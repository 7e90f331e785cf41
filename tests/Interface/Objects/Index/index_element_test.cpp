// The parts of an index element as the General page's cells edit them: each part is read whole
// (quoted names, strings, expressions in parentheses) and a change rewrites only its own part.
#include <gtest/gtest.h>
#include "Interface/Objects/Index/index_element.hpp"

using namespace corvane::ui::index;

// Checks the element text helpers on strings alone, with no server: parse splits an element,
// with_part replaces one part, and column_ref and column_name turn a column name into its SQL form
// and back.
TEST(IndexElement, ReadsEveryPartWhole) {
    struct Case {
        const char* text;
        // Parts keep their quotes and letter case but lose their keyword: COLLATE "C" gives rule
        // "C", nulls first gives first.
        Element want;
    };
    const Case cases[] = {
        {"id", {"id", "", "", "", ""}},
        {"\"Odd Name\" DESC NULLS LAST", {"\"Odd Name\"", "", "", "DESC", "LAST"}},
        {"lower(\"Name\") COLLATE \"C\" text_pattern_ops", {"lower(\"Name\")", "\"C\"", "text_pattern_ops", "", ""}},
        {"(a || ' desc ') pg_catalog.text_ops asc nulls first", {"(a || ' desc ')", "", "pg_catalog.text_ops", "asc", "first"}},
        {"name asc", {"name", "", "", "asc", ""}},
        {"", {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Element e = parse(c.text);
        EXPECT_EQ(e.name, c.want.name);
        EXPECT_EQ(e.rule, c.want.rule);
        EXPECT_EQ(e.klass, c.want.klass);
        EXPECT_EQ(e.order, c.want.order);
        EXPECT_EQ(e.null, c.want.null);
    }
}

TEST(IndexElement, ACellChangeRewritesOnlyItsPart) {
    EXPECT_EQ(with_part("id", Part::Order, "DESC"), "id DESC");
    EXPECT_EQ(with_part("id DESC", Part::Null, "LAST"), "id DESC NULLS LAST");
    // An empty value removes the part together with the space before it.
    EXPECT_EQ(with_part("id DESC", Part::Order, ""), "id");
    EXPECT_EQ(with_part("lower(b) COLLATE \"C\" text_ops ASC", Part::Order, "DESC"), "lower(b) COLLATE \"C\" text_ops DESC");
    EXPECT_EQ(with_part("lower(b) COLLATE \"C\" text_ops ASC", Part::Name, "upper(b)"), "upper(b) COLLATE \"C\" text_ops ASC");
    EXPECT_EQ(with_part("", Part::Rule, "\"C\""), "COLLATE \"C\"");
    // COLLATE at the start must not be read as the name, or "b" would replace it.
    EXPECT_EQ(with_part("COLLATE \"C\"", Part::Name, "b"), "b COLLATE \"C\"");
}

TEST(IndexElement, PickedColumnsAreQuotedWhereNeeded) {
    EXPECT_EQ(column_ref("id"), "id");
    EXPECT_EQ(column_ref("Name"), "\"Name\"");
    // Lower case alone is not enough: user is a reserved word in PostgreSQL.
    EXPECT_EQ(column_ref("user"), "\"user\"");
    EXPECT_EQ(column_ref("a b\""), "\"a b\"\"\"");
    // Strips the outer quotes and halves each doubled one inside.
    EXPECT_EQ(column_name("\"a \"\"b\"\"\""), "a \"b\"");
}
