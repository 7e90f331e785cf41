// The text rules of the query builder's picker results.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Interface/Builder/builder_support.hpp"

using corvane::builder::is_hidden_schema;
using corvane::builder::is_system_schema;
using corvane::builder::parse_qualified;
using corvane::builder::parse_quoted_qualified;
using corvane::builder::split_list;

// A doubled quote does not end a quoted name, so in "x"",y",z the first comma is still inside the
// name and only the second one splits. Empty text gives no parts at all, yet empty stretches count
// once there is a comma: a,,b, gives four parts, the second and the last empty.
TEST(BuilderText, SplitsOnlyAtCommasOutsideNamesStringsAndParentheses) {
    struct Case {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"\"t\".\"a\",\"t\".\"b\"", {"\"t\".\"a\"", "\"t\".\"b\""}},
        {"\"a,b\".\"c\",d", {"\"a,b\".\"c\"", "d"}},
        {"\"x\"\",y\",z", {"\"x\"\",y\"", "z"}},
        {"COUNT(\"t\".\"a\"),SUM(\"t\".\"b\")", {"COUNT(\"t\".\"a\")", "SUM(\"t\".\"b\")"}},
        {"coalesce(a, b),'x,y'", {"coalesce(a, b)", "'x,y'"}},
        {"a,,b,", {"a", "", "b", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_list(c.text), c.parts) << c.text;
}

TEST(BuilderText, ReadsQualifiedNames) {
    struct Case {
        std::string text;
        // plain_ok is the answer expected of parse_qualified, quoted_ok that of
        // parse_quoted_qualified, which also wants each part in quotes: public."orders" passes the
        // first and fails the second.
        bool plain_ok, quoted_ok;
        // Expected with the outer quotes gone and doubled ones halved; a dot inside quotes
        // separates nothing, so "a.b" is one name.
        std::string schema, name;
    } cases[] = {
        {"public.orders", true, false, "public", "orders"},
        {"\"public\".\"Order Items\"", true, true, "public", "Order Items"},
        {"\"We\"\"ird\".\"a.b\"", true, true, "We\"ird", "a.b"},
        {"\"orders\"", true, true, "", "orders"},
        {"orders", true, false, "", "orders"},
        {"public.\"orders\"", true, false, "public", "orders"},
        {"(SELECT 1) s", true, false, "", "(SELECT 1) s"},
        {"a.b.c", false, false, "", ""},
        {"\"open", false, false, "", ""},
        {"\"a\" x", false, false, "", ""},
        {"", false, false, "", ""},
    };
    for (const auto& c : cases) {
        // No case expects "?", so a parser that accepts orders but leaves schema unwritten,
        // instead of emptying it, fails the comparison below.
        std::string schema = "?", name = "?";
        EXPECT_EQ(parse_qualified(c.text, schema, name), c.plain_ok) << c.text;
        if (c.plain_ok) {
            EXPECT_EQ(schema, c.schema) << c.text;
            EXPECT_EQ(name, c.name) << c.text;
        }
        EXPECT_EQ(parse_quoted_qualified(c.text, schema, name), c.quoted_ok) << c.text;
    }
}

TEST(BuilderText, HidesOnlyTheServersOwnToastAndTemporarySchemas) {
    for (const char* hidden : {"pg_toast", "pg_temp_3", "pg_toast_temp_3"}) EXPECT_TRUE(is_hidden_schema(hidden)) << hidden;
    // pg_catalog shows that the pg_ prefix alone must not hide a schema.
    for (const char* shown : {"public", "templates", "toaster", "my_temp", "pg_catalog", "information_schema"})
        EXPECT_FALSE(is_hidden_schema(shown)) << shown;
}

TEST(BuilderText, TellsTheServersOwnCatalogueSchemasFromTheUsers) {
    struct Case {
        const char* provider;
        const char* name;
        // Depends on the provider as well as the name, and on exact case: Information_Schema is a
        // user's schema on PostgreSQL.
        bool system;
    } cases[] = {
        {"PostgreSQL", "pg_catalog", true},   {"PostgreSQL", "information_schema", true}, {"PostgreSQL", "public", false},
        {"PostgreSQL", "sys", false},         {"PostgreSQL", "Information_Schema", false}, {"MySQL", "mysql", true},
        {"MariaDB", "performance_schema", true}, {"MySQL", "shop", false},               {"SQLite", "main", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_system_schema(c.provider, c.name), c.system) << c.provider << " " << c.name;
}
