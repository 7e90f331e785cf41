#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Common/ref.hpp"

using namespace corvane;

namespace {

using Statements = std::vector<std::string>;

Statements split(const std::string& script) {
    gint count = -1;
    StrV parts(corvane_brennic_helpers_sql_splitter_split(script.c_str(), &count));
    Statements out;
    for (gchar** p = parts.get(); *p; ++p) out.emplace_back(*p);
    EXPECT_EQ(count, gint(out.size()));
    return out;
}

// The same script fed in pieces of `chunk` bytes.
Statements split_streamed(const std::string& script, size_t chunk) {
    auto splitter = adopt(corvane_brennic_helpers_sql_splitter_new());
    Statements out;
    for (size_t i = 0; i < script.size(); i += chunk) {
        corvane_brennic_helpers_sql_splitter_feed(splitter.get(), script.data() + i,
                                                  gssize(std::min(chunk, script.size() - i)));
        while (gchar* s = corvane_brennic_helpers_sql_splitter_next(splitter.get(), FALSE)) out.emplace_back(CString(s).get());
    }
    while (gchar* s = corvane_brennic_helpers_sql_splitter_next(splitter.get(), TRUE)) out.emplace_back(CString(s).get());
    return out;
}

struct Case {
    const char* name;
    std::string script;
    Statements expected;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"plain", "SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
        {"semicolon in a string", "SELECT ';'; SELECT 2;", {"SELECT ';'", "SELECT 2"}},
        {"doubled quote", "SELECT 'it''s; fine'; x", {"SELECT 'it''s; fine'", "x"}},
        {"backslash in a plain string is literal", "SELECT 'a\\'; SELECT 2", {"SELECT 'a\\'", "SELECT 2"}},
        {"E string escapes", "SELECT E'a\\';b'; y", {"SELECT E'a\\';b'", "y"}},
        {"lower-case e string", "SELECT e'\\\\'; z", {"SELECT e'\\\\'", "z"}},
        {"identifier ending in e is not an E string", "SELECT name'x'; SELECT 'a\\'; w",
         {"SELECT name'x'", "SELECT 'a\\'", "w"}},
        {"quoted identifier", "SELECT \"a;\"\"b\" FROM t; z", {"SELECT \"a;\"\"b\" FROM t", "z"}},
        {"dollar-quoted body",
         "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql; SELECT 2",
         {"CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "SELECT 2"}},
        {"tagged dollar quote holding $$",
         "DO $body$ BEGIN PERFORM '$$;'; END $body$; SELECT 3",
         {"DO $body$ BEGIN PERFORM '$$;'; END $body$", "SELECT 3"}},
        {"parameters and dollars inside names", "SELECT $1, a$b$c FROM t; SELECT 2",
         {"SELECT $1, a$b$c FROM t", "SELECT 2"}},
        {"line comment", "SELECT 1 -- not the end;\n; SELECT 2", {"SELECT 1 -- not the end;", "SELECT 2"}},
        {"nested block comment", "SELECT /* a /* b; */ c; */ 1; SELECT 2", {"SELECT /* a /* b; */ c; */ 1", "SELECT 2"}},
        {"minus and slash that start no comment", "SELECT 4-1, 4/2; SELECT 2", {"SELECT 4-1, 4/2", "SELECT 2"}},
        {"empty statements", ";; ;\n SELECT 1;;  ;", {"SELECT 1"}},
        {"comment-only pieces", "SELECT 1; -- trailing\n/* done */", {"SELECT 1"}},
        {"leading comment stays with its statement", "-- first\nSELECT 1;", {"-- first\nSELECT 1"}},
        {"unterminated string runs to the end", "SELECT 'abc; SELECT 2", {"SELECT 'abc; SELECT 2"}},
        {"unterminated dollar quote runs to the end", "DO $x$ a; b", {"DO $x$ a; b"}},
        {"SQL-standard routine body",
         "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT CASE WHEN true THEN 2 END; END; SELECT 3",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT CASE WHEN true THEN 2 END; END",
          "SELECT 3"}},
        {"create or replace procedure body",
         "create or replace procedure p() begin atomic insert into t values (1); end; call p()",
         {"create or replace procedure p() begin atomic insert into t values (1); end", "call p()"}},
        {"transaction blocks are separate statements", "BEGIN; SELECT 1; END;", {"BEGIN", "SELECT 1", "END"}},
        {"case outside a routine", "SELECT CASE WHEN a THEN 1 END; SELECT 2", {"SELECT CASE WHEN a THEN 1 END", "SELECT 2"}},
        {"a rule with several commands stays whole",
         "CREATE RULE r AS ON INSERT TO t DO ALSO (INSERT INTO log VALUES (1); NOTIFY t); SELECT 2",
         {"CREATE RULE r AS ON INSERT TO t DO ALSO (INSERT INTO log VALUES (1); NOTIFY t)", "SELECT 2"}},
        {"a stray closing parenthesis does not hold back the next end", "SELECT 1); SELECT (2)", {"SELECT 1)", "SELECT (2)"}},
        {"parentheses in quotes and comments do not count", "SELECT '(', \"(\" /* ( */; SELECT 2 -- (\n",
         {"SELECT '(', \"(\" /* ( */", "SELECT 2 -- ("}},
        {"multibyte text", "SELECT 'ä;ö' AS \"ü\"; SELECT 'ß'", {"SELECT 'ä;ö' AS \"ü\"", "SELECT 'ß'"}},
        {"psql meta-command on a line of its own", "CREATE DATABASE x;\n\\connect x\nSELECT 1;",
         {"CREATE DATABASE x", "\\connect x", "SELECT 1"}},
        {"meta-command after a comment, with a quoted semicolon, at the end", "-- go\n  \\connect \"a;b\"",
         {"\\connect \"a;b\""}},
        {"a backslash inside a statement starts nothing", "SELECT 'a' \\ 'b'\n; SELECT 2", {"SELECT 'a' \\ 'b'", "SELECT 2"}},
        {"empty script", "", {}},
    };
    return table;
}

}  // namespace

TEST(SqlSplitter, CaseTable) {
    for (const auto& c : cases()) EXPECT_EQ(split(c.script), c.expected) << c.name;
}

TEST(SqlSplitter, ChunkBoundariesDoNotChangeTheResult) {
    for (const auto& c : cases())
        for (size_t chunk : {1u, 2u, 3u, 7u})
            EXPECT_EQ(split_streamed(c.script, chunk), c.expected) << c.name << " in chunks of " << chunk;
}

TEST(SqlSplitter, StatementsComeOutAsSoonAsTheyEnd) {
    auto splitter = adopt(corvane_brennic_helpers_sql_splitter_new());
    corvane_brennic_helpers_sql_splitter_feed(splitter.get(), "SELECT 1; SELECT '2;", -1);
    CString first(corvane_brennic_helpers_sql_splitter_next(splitter.get(), FALSE));
    EXPECT_STREQ(first.get(), "SELECT 1");
    EXPECT_EQ(corvane_brennic_helpers_sql_splitter_next(splitter.get(), FALSE), nullptr);
    corvane_brennic_helpers_sql_splitter_feed(splitter.get(), "'; SELECT 3", -1);
    CString second(corvane_brennic_helpers_sql_splitter_next(splitter.get(), FALSE));
    EXPECT_STREQ(second.get(), "SELECT '2;'");
    EXPECT_EQ(corvane_brennic_helpers_sql_splitter_next(splitter.get(), FALSE), nullptr);
    CString last(corvane_brennic_helpers_sql_splitter_next(splitter.get(), TRUE));
    EXPECT_STREQ(last.get(), "SELECT 3");
    EXPECT_EQ(corvane_brennic_helpers_sql_splitter_next(splitter.get(), TRUE), nullptr);
}
