// Formatting keeps every token: strings, quoted names, dollar bodies and operators survive.
#include <gtest/gtest.h>
#include "Brennic/Supports/Database/postgre_sql_formatter.hpp"
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Common/ref.hpp"

#include <string>
#include <vector>

using namespace corvane;
namespace sql = corvane::brennic::sql;

namespace {

// Tokens that carry meaning, words folded to upper case.
std::vector<std::string> meaning(const std::string& text) {
    // Two texts have the same meaning here when they differ only in layout, comments and the case
    // of bare words. The original text and the formatted one both go through this, so the
    // formatter is free in just those points.
    std::vector<std::string> out;
    for (const auto& t : sql::tokenize(text)) {
        if (t.kind == sql::TokenKind::Space || t.kind == sql::TokenKind::LineComment || t.kind == sql::TokenKind::BlockComment) continue;
        std::string s(t.text);
        // Only bare words are folded. Strings, quoted names and dollar bodies keep their case, so
        // a formatter that upper-cased inside "Odd "" Name" would fail the comparison.
        if (t.kind == sql::TokenKind::Word)
            for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.push_back(s);
    }
    return out;
}

// Copies the returned string and frees it with g_free, so the formatter's result must not be null
// or be used again afterwards.
std::string take(gchar* s) { std::string out = s; g_free(s); return out; }

// Each text sets a trap. In 1 - -2, joining the two minus signs would start a line comment and
// lose the rest; joining the * / * of the same text would open a block comment.
const char* kTexts[] = {
    "select a, b from t where x = 'it''s -- not a comment' and y = \"Odd \"\" Name\" order by 1 limit 3",
    "SELECT $body$ ; select 1; -- $body$ AS x; SELECT $1",
    "select E'a\\'b; c', 1 - -2, 3 * / * not a comment * / 4 from t -- trailing",
    "/* outer /* nested */ still */ SELECT 1;SELECT 2",
    "select a from t1 left join t2 on t1.id = t2.id inner join t3 using (id) group by a having count(*) > 1 union select 1",
    "update t set a = 1, b = 'x' where id in (select id from u); delete from t where id = 2",
    "SELECT U&'d\\0061t\\+000061', B'101', X'1F'",
};

}  // namespace

TEST(PostgreSQLFormatter, BeautifyAndMinifyKeepTheTokens) {
    auto f = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IFORMATTABLE(corvane_brennic_supports_database_postgre_sql_formatter_new()));
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        std::string pretty = take(corvane_brennic_contracts_database_iformattable_beautify(f.get(), text));
        std::string small = take(corvane_brennic_contracts_database_iformattable_minify(f.get(), text));
        EXPECT_EQ(meaning(pretty), meaning(text)) << pretty;
        EXPECT_EQ(meaning(small), meaning(text)) << small;
        // No text holds a line break or two blanks in a row, even inside a literal, so both checks
        // can run over the whole minified output.
        EXPECT_EQ(small.find('\n'), std::string::npos);
        EXPECT_EQ(small.find("  "), std::string::npos);
        // Idempotent.
        EXPECT_EQ(take(corvane_brennic_contracts_database_iformattable_beautify(f.get(), pretty.c_str())), pretty);
    }
}

TEST(PostgreSQLFormatter, BeautifyPutsClausesOnTheirOwnLines) {
    auto f = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IFORMATTABLE(corvane_brennic_supports_database_postgre_sql_formatter_new()));
    // Keywords are upper-cased and a comma gets a blank after it, but x=1 stays as typed.
    EXPECT_EQ(take(corvane_brennic_contracts_database_iformattable_beautify(f.get(), "select a,b from t where x=1 order by a")),
              "SELECT a, b\nFROM t\nWHERE x=1\nORDER BY a");
    // Minifying leaves the case alone, drops the comment and the blanks around the comma, and
    // keeps one blank where two words would otherwise run together.
    EXPECT_EQ(take(corvane_brennic_contracts_database_iformattable_minify(f.get(), "select  a ,\n b -- c\n from t")), "select a,b from t");
}
