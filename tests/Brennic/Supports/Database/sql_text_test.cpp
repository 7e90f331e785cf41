// Names written as the server writes them and read back as the server reads them, and statements
// without the ";" that ends them.
#include <gtest/gtest.h>
#include "Brennic/Supports/Database/sql_text.hpp"

using namespace corvane::brennic;

TEST(SqlText, NamesAreQuotedWhereTheBareWordWouldReadAsAnotherName) {
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"a", "a"},
        {"p_id2", "p_id2"},
        {"_x$", "_x$"},
        {"MyArg", "\"MyArg\""},
        {"x \"1\"", "\"x \"\"1\"\"\""},
        {"2nd", "\"2nd\""},
        {"select", "\"select\""},
        {"out", "\"out\""},
        {"integer", "\"integer\""},
        {"a-b", "\"a-b\""},
        {"é", "\"é\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sql::quote_ident_if_needed(c.name), c.written);
        EXPECT_EQ(sql::ident_name(c.written), c.name);
    }
    // A bare word stands for its lower-case form, as the server folds it.
    EXPECT_EQ(sql::ident_name("MyArg"), "myarg");
}

TEST(SqlText, AStatementLosesOnlyTheSemicolonThatEndsIt) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {" SELECT a\n   FROM t\n  WHERE b <> 'x;y'::text;", " SELECT a\n   FROM t\n  WHERE b <> 'x;y'::text"},
        {"SELECT 1 ;  \n", "SELECT 1"},
        {"SELECT 1;;", "SELECT 1"},
        {"SELECT ';'", "SELECT ';'"},
        {"SELECT 1; -- done", "SELECT 1 -- done\n"},
        {"SELECT 1 /* end; */ ;", "SELECT 1 /* end; */"},
        {"SELECT \"a;\"", "SELECT \"a;\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sql::without_final_semicolon(c.text), c.expected);
    }
}
