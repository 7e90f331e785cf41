// The statement generator against the real server: quoting matches the server's own functions,
// and every generated statement runs and touches exactly the object it names.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Common/ref.hpp"

#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

using Stmt = CorvaneBrennicContractsDatabaseIStatement;

// Wraps a newly built generator in a Ref under its interface type. The constructor takes no
// connection, so whatever the generator quotes it must work out from the text alone, without
// asking the server about its settings.
Ref<Stmt> make_statement() {
    return adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(corvane_brennic_supports_database_postgre_sql_statement_new()));
}

// Copies a returned string and releases the GLib buffer, so callers can use the result as an
// ordinary value. A null pointer becomes "(null)", which makes an expectation of "" fail on null:
// the tests that want no statement demand a real empty string.
std::string take(gchar* s) {
    std::string out = s ? s : "(null)";
    g_free(s);
    return out;
}

// The first value of a one-parameter query, run with bound parameters.
std::string server_call(PGconn* c, const char* fn, const std::string& arg) {
    // The function name is pasted in as SQL, so it has to be a constant from the test. The
    // argument is bound instead, so it skips literal parsing and the server's answer does not
    // depend on the quoting being tested.
    std::string q = std::string("SELECT ") + fn + "($1)";
    const char* params[] = {arg.c_str()};
    // The null type array lets the server infer the parameter type, null lengths are fine for text
    // parameters, and the final 0 asks for the result as text.
    PGresult* r = PQexecParams(c, q.c_str(), 1, nullptr, params, nullptr, nullptr, 0);
    // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and this
    // one returns a string. On an error the result has no rows, so the next line gives "".
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    std::string out = PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
}

// Runs `sql` and hands back the result status (errors are the caller's to expect or not).
ExecStatusType run(PGconn* c, const std::string& sql, std::string* first = nullptr) {
    // PQexec accepts several statements in one string, stops at the first that fails and returns
    // the result of the last one it ran. The joined EXPLAIN test depends on this.
    PGresult* r = PQexec(c, sql.c_str());
    ExecStatusType st = PQresultStatus(r);
    // The target is written only when a row came back. Otherwise it keeps its former value, which
    // matters where a test reuses one variable for several queries. An SQL NULL arrives as an
    // empty string.
    if (first && st == PGRES_TUPLES_OK && PQntuples(r) > 0) *first = PQgetvalue(r, 0, 0);
    // Any status other than rows or plain completion is recorded as a failure with the SQL text,
    // without stopping the test. That is why callers can ignore the returned status.
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) ADD_FAILURE() << sql << "\n" << PQerrorMessage(c);
    PQclear(r);
    return st;
}

// Counts relations by schema and raw, unquoted name. Both are bound, so the match is exact in case
// and the check does not rely on identifier quoting. Indexes live in pg_class too, so it serves
// for them as well as for tables.
std::string count_rel(ScratchDb& db, const std::string& schema, const std::string& name) {
    const char* params[] = {schema.c_str(), name.c_str()};
    PGresult* r = PQexecParams(db.conn(),
                               "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = $1 AND c.relname = $2",
                               2, nullptr, params, nullptr, nullptr, 0);
    // An aggregate without GROUP BY yields one row even when nothing matches, so row 0 exists
    // whenever the query succeeds.
    std::string out = PQgetvalue(r, 0, 0);
    PQclear(r);
    return out;
}

// Each name strains a different rule: case folding, reserved words, embedded quotes, separators,
// edge spaces, non-ASCII text and control characters. The name made of two double quotes becomes
// six once quoted: each is doubled, then the pair is enclosed.
const std::vector<std::string> kNastyNames = {
    "plain", "MixedCase", "UPPER", "select", "order", "user", "with space", "quo\"te", "\"\"", "a.b",
    "semi;colon", "back\\slash", "'apos'", "--dash", "$1", "trailing ", " leading", "ünïcödé名前", "tab\there", "x\ny",
};

// These are raw texts, not SQL. "NULL" must come back as a four-letter string and not as the
// keyword, and the empty text must stay distinct from NULL. The backslash entries matter because
// their reading depends on the server's string mode.
const std::vector<std::string> kNastyLiterals = {
    "plain", "", "it's", "''", "back\\slash", "both \\' mixed", "\\", "ünï 名前", "$$dollar$$", "line\nbreak",
    "tab\there", "E'x'", "NULL", "-- comment", "; DROP TABLE x; --",
};

}  // namespace

TEST(PostgreSQLStatementQuoting, IdentifiersAgreeWithServerQuoteIdent) {
    ScratchDb db;
    auto st = make_statement();
    for (const auto& name : kNastyNames) {
        SCOPED_TRACE(name);
        // The schema argument is null here, so the result is a single quoted part with no dot.
        std::string mine = take(corvane_brennic_contracts_database_istatement_quote_identifier(st.get(), name.c_str(), nullptr));
        // quote_ident leaves a name bare when it needs no quotes: plain comes back as plain, while
        // the generator gives "plain" in double quotes. Hence the two branches below.
        std::string server = server_call(db.conn(), "quote_ident", name);
        // Always quoted; where the server quotes too, the texts are identical.
        if (server != name) EXPECT_EQ(mine, server);
        else EXPECT_EQ(mine, "\"" + name + "\"");
        // The quoted text names exactly that identifier.
        PGresult* r = PQexec(db.conn(), ("SELECT 1 AS " + mine).c_str());
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(db.conn());
        // PQfname returns the label after the server has parsed it, so this is a full round trip:
        // a wrongly doubled quote or a folded capital would show up as a different name.
        EXPECT_EQ(std::string(PQfname(r, 0)), name);
        PQclear(r);
    }
}

// The name comes first and the schema second, though the schema is written first. A null or empty
// part is left out together with its dot, so no half-qualified name with a stray dot appears.
TEST(PostgreSQLStatementQuoting, QualifiedNamesAndMissingParts) {
    auto st = make_statement();
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_quote_identifier(st.get(), "t", "s")), "\"s\".\"t\"");
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_quote_identifier(st.get(), "t", "")), "\"t\"");
    // Each part is quoted on its own before the dot joins them. Quoting the joined text would turn
    // schema and table into one identifier.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_quote_identifier(st.get(), "a\"b", "x\"y")), "\"x\"\"y\".\"a\"\"b\"");
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_quote_identifier(st.get(), nullptr, "s")), "\"s\"");
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_quote_identifier(st.get(), nullptr, nullptr)), "");
}

TEST(PostgreSQLStatementQuoting, LiteralsAgreeWithServerQuoteLiteralUnderBothStringModes) {
    ScratchDb db;
    auto st = make_statement();
    // With the setting off, a backslash inside plain quotes is an escape character; with it on, it
    // is an ordinary one. The generator is not told the mode, so its text must mean the same in
    // both. The E'' form does: back\slash is written as E'back\\slash'.
    for (const char* mode : {"on", "off"}) {
        // SET lasts for the session, so it governs both the quote_literal call and the read-back
        // in this pass.
        run(db.conn(), std::string("SET standard_conforming_strings = ") + mode);
        for (const auto& text : kNastyLiterals) {
            SCOPED_TRACE(std::string(mode) + ": " + text);
            std::string mine = take(corvane_brennic_contracts_database_istatement_pack_value(
                st.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, text.c_str()));
            // The first check compares the spelling with the server's own. The SELECT that follows
            // checks the meaning, by having the server parse the literal back into the original
            // text.
            EXPECT_EQ(mine, server_call(db.conn(), "quote_literal", text));
            std::string back;
            run(db.conn(), "SELECT " + mine, &back);
            EXPECT_EQ(back, text);
        }
    }
}

TEST(PostgreSQLStatementQuoting, PackValueByType) {
    auto st = make_statement();
    // The text field is the raw input and sql is the exact output wanted, so even a harmless
    // change in spelling fails the case.
    struct Case { CorvaneProvidersContractsDataType type; const char* text; const char* sql; };
    // A numeric type is written bare only when its text reads as a number, after trimming: " -7 "
    // gives -7. Otherwise it falls back to a quoted literal, so "1; DROP TABLE t" stays a single
    // value. NaN needs quotes because the bare word would be parsed as a column name.
    const Case cases[] = {
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "42", "42"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, " -7 ", "-7"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE, "1.5e-3", "1.5e-3"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE, "NaN", "'NaN'"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "1; DROP TABLE t", "'1; DROP TABLE t'"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, "12.", "12."},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "true", "TRUE"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "0", "FALSE"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "maybe", "'maybe'"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "42", "'42'"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY, "\\x00ff", "E'\\\\x00ff'"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME, "2024-01-02 03:04:05", "'2024-01-02 03:04:05'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_pack_value(st.get(), c.type, c.text)), c.sql);
    }
    // A null pointer means SQL NULL and gives the bare keyword, unlike the text "NULL" of string
    // type, which is quoted.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_pack_value(st.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, nullptr)), "NULL");
}

// A schema and tables whose names differ only in case, quoting or reserved-word status, so that a
// generator that quotes wrongly hits the wrong one.
class StatementFixture : public ::testing::Test {
protected:
    void SetUp() override {
        st = make_statement();
        // The two schemas differ only in the case of the first letter. An identifier left unquoted
        // or folded would therefore miss its target or reach the wrong twin.
        db.exec("CREATE SCHEMA \"Sch\"\"ema ü\"");
        db.exec("CREATE SCHEMA \"sch\"\"ema ü\"");
        for (const char* schema : {"\"Sch\"\"ema ü\"", "\"sch\"\"ema ü\""})
            for (const char* table : {"\"select\"", "\"Select\"", "\"Mixed Case\"", "\"mixed case\"", "\"t'q\""}) {
                // Two schemas times five tables gives ten tables with the same columns. "Val ue"
                // and "order" both need quoting, one for its space and capital, the other as a
                // reserved word.
                db.exec(std::string("CREATE TABLE ") + schema + "." + table + " (id int PRIMARY KEY, \"Val ue\" text, \"order\" int)");
                // Every table starts with the same three rows, so a count other than 3 shows which
                // table a statement touched. Row 2 holds the NULL that the filter and UPDATE tests
                // look for.
                db.exec(std::string("INSERT INTO ") + schema + "." + table +
                        " VALUES (1, 'a', 1), (2, NULL, 2), (3, 'it''s', 3)");
            }
    }
    // Rows of a table of the mixed-case schema.
    std::string rows(const std::string& table) { return db.exec("SELECT count(*) FROM " + S_QUOTED + "." + table); }
    // GoogleTest builds a new fixture object for each test, so this member is constructed again
    // each time and SetUp can create its schemas without clashing with an earlier test.
    ScratchDb db;
    Ref<Stmt> st;
    // S is the raw name handed to the generator, which must quote it itself. S_QUOTED and S_OTHER
    // are already SQL text and go into statements the tests write by hand. Passing a quoted form
    // to the generator would quote it twice.
    const std::string S = "Sch\"ema ü";
    const std::string S_QUOTED = "\"Sch\"\"ema ü\"";
    const std::string S_OTHER = "\"sch\"\"ema ü\"";
};

TEST_F(StatementFixture, ListingsNameExactlyTheSchemaObjects) {
    // Starting at -1 proves that the call sets the output: the expected 0 cannot be left over from
    // initialisation.
    gint column = -1;
    std::string sql = take(corvane_brennic_contracts_database_istatement_show_tables(st.get(), "x", S.c_str(), &column));
    EXPECT_EQ(column, 0);
    PGresult* r = PQexec(db.conn(), sql.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(db.conn());
    std::vector<std::string> names;
    for (int i = 0; i < PQntuples(r); i++) names.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    // This is byte order, with capitals before lower case, so the comparison depends on the order
    // of the listing as well as its content. It also shows that the primary key indexes and the
    // twin schema's tables are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Mixed Case", "Select", "mixed case", "select", "t'q"}));

    sql = take(corvane_brennic_contracts_database_istatement_show_structure(st.get(), "x", S.c_str(), "t'q", &column));
    r = PQexec(db.conn(), sql.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(db.conn());
    // One row per table column. Row 1 is the second column, and the index set by the call tells
    // which result field holds its name.
    ASSERT_EQ(PQntuples(r), 3);
    EXPECT_STREQ(PQgetvalue(r, 1, column), "Val ue");
    PQclear(r);

    for (auto* fn : {corvane_brennic_contracts_database_istatement_show_table_schemas}) {
        sql = take(fn(st.get(), "x", &column));
        std::string found;
        // The listing is wrapped as a subquery, so the generated text must not end in a semicolon.
        // The same holds for the database listing and the content query that are wrapped this way.
        run(db.conn(), "SELECT count(*) FROM (" + sql + ") s WHERE nspname = " + "'Sch\"ema ü'", &found);
        EXPECT_EQ(found, "1");
        // The backslash makes the underscore literal in LIKE, so the pattern covers schemas such
        // as pg_toast and the pg_temp ones. None of them may be listed.
        run(db.conn(), "SELECT count(*) FROM (" + sql + ") s WHERE nspname LIKE 'pg\\_t%'", &found);
        EXPECT_EQ(found, "0");
    }
    sql = take(corvane_brennic_contracts_database_istatement_show_databases(st.get(), &column));
    std::string found;
    run(db.conn(), "SELECT count(*) FROM (" + sql + ") s WHERE datname = '" + db.name() + "'", &found);
    EXPECT_EQ(found, "1");
}

TEST_F(StatementFixture, ContentAndCountReadTheNamedTable) {
    // The fourth row sets "Select" apart from its siblings: reading any other table would give 3.
    db.exec("INSERT INTO " + S_QUOTED + ".\"Select\" VALUES (4, 'x', 4)");
    std::string sql = take(corvane_brennic_contracts_database_istatement_show_effected(st.get(), "x", S.c_str(), "Select", ""));
    std::string n;
    run(db.conn(), sql, &n);
    EXPECT_EQ(n, "4");
    // The filter is passed as finished SQL, with its column already quoted by the caller. An empty
    // filter, as in the call before, counts the whole table.
    sql = take(corvane_brennic_contracts_database_istatement_show_effected(st.get(), "x", S.c_str(), "select", "\"Val ue\" IS NULL"));
    run(db.conn(), sql, &n);
    EXPECT_EQ(n, "1");

    // The column list mixes a bare name containing a space with one already in quotes; the first
    // must gain quotes and the second must not be quoted again. The last two arguments are offset
    // 1 and limit 2: descending ids are 4, 3, 2, 1, so the rows are 3 and 2. Swapped, they would
    // give a single row.
    sql = take(corvane_brennic_contracts_database_istatement_show_content(st.get(), "x", S.c_str(), "Select", "id, Val ue, \"order\"",
                                                                         "", "id DESC", 1, 2));
    PGresult* r = PQexec(db.conn(), sql.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << "\n" << PQerrorMessage(db.conn());
    ASSERT_EQ(PQntuples(r), 2);
    ASSERT_EQ(PQnfields(r), 3);
    EXPECT_STREQ(PQfname(r, 1), "Val ue");
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "3");
    PQclear(r);

    // No limit, no offset; a single column; the placeholder table is left for the user.
    sql = take(corvane_brennic_contracts_database_istatement_show_content(st.get(), "x", S.c_str(), "t'q", "*", "", "", 0, -1));
    EXPECT_EQ(sql.find("LIMIT"), std::string::npos);
    run(db.conn(), "SELECT count(*) FROM (" + sql + ") s", &n);
    EXPECT_EQ(n, "3");
    sql = take(corvane_brennic_contracts_database_istatement_show_content(st.get(), "x", "public", "<NAME>", "*", "", "", 0, 100));
    EXPECT_EQ(sql, "SELECT * FROM \"public\".<NAME> LIMIT 100");
}

TEST_F(StatementFixture, InsertUpdateDeleteTouchOnlyTheIntendedRows) {
    const char* names[] = {"id", "Val ue", "order"};
    std::string v0 = take(corvane_brennic_contracts_database_istatement_pack_value(st.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "9"));
    std::string v1 = take(corvane_brennic_contracts_database_istatement_pack_value(st.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "it's \\ ü"));
    // Values go in as finished SQL text, which is why they pass through pack_value first and why
    // NULL can be given as a bare keyword. The array holds borrowed pointers, so v0 and v1 must
    // outlive the call.
    const char* values[] = {v0.c_str(), v1.c_str(), "NULL"};
    std::string sql = take(corvane_brennic_contracts_database_istatement_build_sql_insert(st.get(), S.c_str(), "select", names, 3, values, 3));
    run(db.conn(), sql);
    EXPECT_EQ(rows("\"select\""), "4");
    EXPECT_EQ(rows("\"Select\""), "3");
    // Reading the value back proves that the apostrophe, backslash and non-ASCII letter survived
    // both the packing and the INSERT.
    EXPECT_EQ(db.exec("SELECT \"Val ue\" FROM " + S_QUOTED + ".\"select\" WHERE id = 9"), "it's \\ ü");

    // UPDATE keyed on a NULL value compares with IS NULL and changes that row only.
    const char* set_names[] = {"Val ue"};
    std::string nv = take(corvane_brennic_contracts_database_istatement_pack_value(st.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "new"));
    const char* set_values[] = {nv.c_str()};
    const char* where_names[] = {"Val ue", "order"};
    const char* where_values[] = {"NULL", "2"};
    // Both conditions must hold together, and only row 2 has a NULL "Val ue" and order 2. A
    // comparison written as = NULL is never true, so it would change nothing.
    sql = take(corvane_brennic_contracts_database_istatement_build_sql_update(st.get(), S.c_str(), "Mixed Case", set_names, 1, set_values, 1,
                                                                             where_names, 2, where_values, 2));
    run(db.conn(), sql);
    // string_agg skips NULLs, so coalesce puts a dash in their place and keeps each row visible.
    // Row 2 goes from a dash to new here, while the two following checks still find the dash in
    // the table of other case and in the twin schema.
    EXPECT_EQ(db.exec("SELECT string_agg(coalesce(\"Val ue\", '-'), ',' ORDER BY id) FROM " + S_QUOTED + ".\"Mixed Case\""), "a,new,it's");
    EXPECT_EQ(db.exec("SELECT string_agg(coalesce(\"Val ue\", '-'), ',' ORDER BY id) FROM " + S_QUOTED + ".\"mixed case\""), "a,-,it's");
    EXPECT_EQ(db.exec("SELECT string_agg(coalesce(\"Val ue\", '-'), ',' ORDER BY id) FROM " + S_OTHER + ".\"Mixed Case\""), "a,-,it's");

    const char* key_names[] = {"id"};
    const char* key_values[] = {"3"};
    sql = take(corvane_brennic_contracts_database_istatement_build_sql_delete(st.get(), S.c_str(), "t'q", key_names, 1, key_values, 1));
    run(db.conn(), sql);
    EXPECT_EQ(rows("\"t'q\""), "2");
    EXPECT_EQ(db.exec("SELECT count(*) FROM " + S_OTHER + ".\"t'q\""), "3");

    // Never an unconditional UPDATE or DELETE, never mismatched lists.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_build_sql_delete(st.get(), S.c_str(), "t'q", nullptr, 0, nullptr, 0)), "");
    // A non-empty SET list with no key columns yields an empty string, so a caller must check for
    // empty text before running the result.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_build_sql_update(st.get(), S.c_str(), "t'q", set_names, 1, set_values, 1,
                                                                                 nullptr, 0, nullptr, 0)), "");
    // Three names are declared against two values, and the mismatch gives no statement at all
    // instead of a shortened one.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_build_sql_insert(st.get(), S.c_str(), "t'q", names, 3, values, 2)), "");
}

TEST_F(StatementFixture, DropRenameEmptyActOnTheNamedObjectOnly) {
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_empty_table(st.get(), "x", S.c_str(), "Select")));
    EXPECT_EQ(rows("\"Select\""), "0");
    EXPECT_EQ(rows("\"select\""), "3");

    // The new name is passed raw and without a schema, since renaming keeps the table where it is.
    // Its embedded quote checks that the target name is quoted as carefully as the source name.
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_rename_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                                   "x", S.c_str(), "Mixed Case", "Ren\"amed")));
    EXPECT_EQ(count_rel(db, S, "Mixed Case"), "0");
    EXPECT_EQ(count_rel(db, S, "Ren\"amed"), "1");
    EXPECT_EQ(count_rel(db, S, "mixed case"), "1");

    // The text is kept in a variable because it runs twice. The second run succeeds only if the
    // statement tolerates a missing table.
    std::string drop = take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                                     "x", S.c_str(), "select", ""));
    run(db.conn(), drop);
    EXPECT_EQ(count_rel(db, S, "select"), "0");
    EXPECT_EQ(count_rel(db, S, "Select"), "1");
    // The raw name of the twin schema is spelled out here, to show that its own "select" survived.
    EXPECT_EQ(count_rel(db, "sch\"ema ü", "select"), "1");
    run(db.conn(), drop);  // absent now: still succeeds

    // Sub-objects named through their table.
    db.exec("CREATE INDEX \"Ix\" ON " + S_QUOTED + ".\"t'q\" (\"order\")");
    db.exec("CREATE INDEX \"ix\" ON " + S_QUOTED + ".\"t'q\" (\"order\")");
    // For a sub-object the last argument carries the owning table. PostgreSQL drops a column or a
    // check constraint through ALTER TABLE, so the statements below could not be formed without
    // it.
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX,
                                                                                 "x", S.c_str(), "Ix", "t'q")));
    EXPECT_EQ(count_rel(db, S, "Ix"), "0");
    EXPECT_EQ(count_rel(db, S, "ix"), "1");
    db.exec("ALTER TABLE " + S_QUOTED + ".\"t'q\" ADD CONSTRAINT \"Chk\" CHECK (\"order\" > 0)");
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK,
                                                                                 "x", S.c_str(), "Chk", "t'q")));
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_constraint WHERE conname = 'Chk'"), "0");
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN,
                                                                                 "x", S.c_str(), "Val ue", "t'q")));
    // pg_attribute also has rows for index columns, but no index here covers "Val ue", so the
    // count reflects tables alone. A dropped column leaves a marked row behind, hence the
    // attisdropped test.
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_attribute WHERE attname = 'Val ue' AND NOT attisdropped"), "8");  // 10 tables, one dropped, one column dropped

    // Schemas and databases are named bare.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, "x", "", "a\"b", "")),
              "DROP SCHEMA IF EXISTS \"a\"\"b\";");
    // A trigger without its table cannot be named: nothing is made.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER, "x", S.c_str(), "tr", "")), "");
}

TEST_F(StatementFixture, RoutinesByIdentityArgumentsAndSources) {
    // Two overloads share one name and differ in argument type and body, so the body text in the
    // result tells which of them was picked.
    db.exec("CREATE FUNCTION " + S_QUOTED + ".\"Fn\"(a integer) RETURNS int LANGUAGE sql AS 'SELECT a'");
    db.exec("CREATE FUNCTION " + S_QUOTED + ".\"Fn\"(a text) RETURNS int LANGUAGE sql AS 'SELECT 2'");
    db.exec("CREATE VIEW " + S_QUOTED + ".\"V w\" AS SELECT 1 AS one");
    db.exec("CREATE SEQUENCE " + S_QUOTED + ".\"Se'q\" START 5");

    gint column = -1;
    std::string source;
    // The argument types travel inside the name, as Fn(text). The generated query returns the
    // source in its first field, which is the one run() stores.
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_show_source(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                                 "x", S.c_str(), "Fn(text)", &column)), &source);
    EXPECT_NE(source.find("SELECT 2"), std::string::npos) << source;
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_show_source(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW,
                                                                                 "x", S.c_str(), "V w", &column)), &source);
    EXPECT_NE(source.find("CREATE OR REPLACE VIEW"), std::string::npos) << source;
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_show_source(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE,
                                                                                 "x", S.c_str(), "Se'q", &column)), &source);
    // The sequence's source recreates it.
    db.exec("DROP SEQUENCE " + S_QUOTED + ".\"Se'q\"");
    // Runs the text just fetched as a statement. The sequence had to be dropped first, or creating
    // it would collide, and START 5 differs from the default of 1, so the check below shows that
    // the setting was carried over.
    run(db.conn(), source);
    EXPECT_EQ(db.exec("SELECT start_value FROM pg_sequences WHERE sequencename = 'Se''q'"), "5");
    // Text after the name that is not a plain argument list gives an empty string, so the trailing
    // DROP never becomes part of a statement.
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_show_source(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                            "x", S.c_str(), "Fn(int'); DROP TABLE t; --)", &column)), "");

    run(db.conn(), take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                                 "x", S.c_str(), "Fn(integer)", "FUNCTION")));
    // The integer overload is gone and the other remains. Identity arguments include the parameter
    // name, hence "a text" and not just "text".
    EXPECT_EQ(db.exec("SELECT string_agg(pg_get_function_identity_arguments(oid), ',') FROM pg_proc WHERE proname = 'Fn'"), "a text");
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                            "x", S.c_str(), "Fn(int); DROP TABLE t; --)", "")), "");
}

// "Empty table" of a table that others inherit from empties that table only; a partitioned table is
// emptied with its partitions, which are its rows.
TEST_F(StatementFixture, EmptyTableLeavesInheritingTablesAndEmptiesPartitions) {
    // The name contains $corvane$, which has the form of a dollar-quote tag. Inside a string
    // delimited by that same tag it would end the string early, so the name also tests any such
    // wrapping.
    db.exec("CREATE TABLE " + S_QUOTED + ".\"Pa$corvane$rent\" (v int)");
    db.exec("CREATE TABLE " + S_QUOTED + ".kid () INHERITS (" + S_QUOTED + ".\"Pa$corvane$rent\")");
    db.exec("INSERT INTO " + S_QUOTED + ".\"Pa$corvane$rent\" VALUES (1), (2)");
    db.exec("INSERT INTO " + S_QUOTED + ".kid VALUES (3)");
    // A partitioned table stores no rows itself; the inserted row lands in p1. PostgreSQL rejects
    // TRUNCATE ONLY on such a table, so the form that spares inheriting tables cannot be used for
    // both kinds.
    db.exec("CREATE TABLE " + S_QUOTED + ".\"Parted\" (v int) PARTITION BY LIST (v)");
    db.exec("CREATE TABLE " + S_QUOTED + ".p1 PARTITION OF " + S_QUOTED + ".\"Parted\" FOR VALUES IN (1)");
    db.exec("INSERT INTO " + S_QUOTED + ".\"Parted\" VALUES (1)");
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_empty_table(st.get(), "x", S.c_str(), "Pa$corvane$rent")));
    // ONLY is needed in the check as well: a plain count on the parent would include the row in
    // kid and give 1.
    EXPECT_EQ(db.exec("SELECT count(*) FROM ONLY " + S_QUOTED + ".\"Pa$corvane$rent\""), "0");
    EXPECT_EQ(db.exec("SELECT count(*) FROM " + S_QUOTED + ".kid"), "1");
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_empty_table(st.get(), "x", S.c_str(), "Parted")));
    EXPECT_EQ(db.exec("SELECT count(*) FROM " + S_QUOTED + ".\"Parted\""), "0");
}

// A routine whose name holds parentheses, beside a type named like its "argument": each statement
// names the routine it means, never the other one.
TEST_F(StatementFixture, RoutineNamesWithParenthesesNameThatRoutine) {
    db.exec("CREATE TYPE " + S_QUOTED + ".x AS (a int)");
    // The text p(x) could mean this function taking type x, or the function below whose name is
    // literally p(x). The three bodies and argument counts keep them distinguishable.
    db.exec("CREATE FUNCTION " + S_QUOTED + ".p(" + S_QUOTED + ".x) RETURNS int LANGUAGE sql AS 'SELECT 1'");
    db.exec("CREATE FUNCTION " + S_QUOTED + ".\"p(x)\"() RETURNS int LANGUAGE sql AS 'SELECT 2'");
    db.exec("CREATE FUNCTION " + S_QUOTED + ".\"p(x)\"(integer) RETURNS int LANGUAGE sql AS 'SELECT 3'");
    // A cast to regnamespace parses its string as an identifier, so the double quotes belong
    // inside the literal. Without them the name would be folded to lower case and break at the
    // space.
    const std::string S_QUOTED_LITERAL = "'\"Sch\"\"ema ü\"'";
    // Confirms that the setup really made three separate routines before the checks by elimination
    // begin.
    ASSERT_EQ(db.exec("SELECT count(*) FROM pg_proc WHERE proname LIKE 'p%' AND pronamespace = " + S_QUOTED_LITERAL + "::regnamespace"), "3");
    // Lists each remaining routine as name/argument count. Before any drop that is
    // p/1,p(x)/0,p(x)/1.
    const std::string routines = "SELECT string_agg(proname || '/' || pronargs, ',' ORDER BY proname, pronargs) FROM pg_proc "
                                 "WHERE proname LIKE 'p%' AND pronamespace = " + S_QUOTED_LITERAL + "::regnamespace";
    gint column = 0;
    std::string source;
    // The last parenthesised group is the argument list and everything before it is the name:
    // p(x)(integer) splits into p(x) and integer.
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_show_source(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                                 "x", S.c_str(), "p(x)(integer)", &column)), &source);
    EXPECT_NE(source.find("SELECT 3"), std::string::npos) << source;
    // Here the last group is empty, so the target is p(x) without arguments. Had the text been
    // read as p with argument x, p/1 would be missing from the list instead of p(x)/0.
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                                 "x", S.c_str(), "p(x)()", "")));
    EXPECT_EQ(db.exec(routines), "p/1,p(x)/1");
    // The renamed routine no longer matches the p% pattern, so it drops out of the list and p/1
    // alone remains.
    run(db.conn(), take(corvane_brennic_contracts_database_istatement_rename_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                                   "x", S.c_str(), "p(x)(integer)", "q")));
    EXPECT_EQ(db.exec(routines), "p/1");
    // Parentheses that do not pair up name nothing: nothing is made, so the caller can say so.
    for (const char* broken : {"p(x))", "(integer)", "p(\"x)"}) {
        // The three cases are one closing parenthesis too many, an argument list with no name
        // before it, and a double quote left open so that the parenthesis falls inside quoted
        // text.
        SCOPED_TRACE(broken);
        EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_drop_object(st.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                                                                "x", S.c_str(), broken, "")), "");
    }
}

TEST_F(StatementFixture, ExplainAndAnalyzeRunAndStartWithExplain) {
    struct Case { const char* format; const char* expect_prefix; };
    // The format is matched without regard to case and written in capitals. An empty or unknown
    // one falls back to plain EXPLAIN, so its text does not reach the statement.
    const Case cases[] = {{"", "EXPLAIN SELECT"}, {"json", "EXPLAIN (FORMAT JSON)"}, {"YAML", "EXPLAIN (FORMAT YAML)"},
                          {"bogus) DROP TABLE x; --", "EXPLAIN SELECT"}};
    // The leading newline and spaces must be stripped for the prefix check to hold, and the spaced
    // semicolon at the end must still leave a statement that runs.
    const std::string piece = "\n  SELECT * FROM " + S_QUOTED + ".\"select\" WHERE id = 1  ;";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::string sql = take(corvane_brennic_contracts_database_istatement_build_explain(st.get(), piece.c_str(), c.format));
        // rfind with position 0 can match only at the start, which makes this a prefix test; any
        // other outcome is npos.
        EXPECT_EQ(sql.rfind(c.expect_prefix, 0), 0u) << sql;
        run(db.conn(), sql);
    }
    // EXPLAIN ANALYZE really executes its statement, unlike plain EXPLAIN, so a piece that writes
    // data would change the tables here. This one just reads.
    std::string sql = take(corvane_brennic_contracts_database_istatement_build_analyze(st.get(), piece.c_str(), "xml"));
    EXPECT_EQ(sql.rfind("EXPLAIN (ANALYZE, FORMAT XML)", 0), 0u) << sql;
    run(db.conn(), sql);
    EXPECT_EQ(take(corvane_brennic_contracts_database_istatement_build_explain(st.get(), "  \n ", "")), "");
    // Two explained pieces joined with nothing between them still run as two statements.
    std::string both = take(corvane_brennic_contracts_database_istatement_build_explain(st.get(), "select 1", "")) +
                       take(corvane_brennic_contracts_database_istatement_build_explain(st.get(), "select 2", ""));
    // Neither input ends in a semicolon, so the generator has to supply the separator. Without it
    // the second EXPLAIN would run into the first and cause a syntax error.
    run(db.conn(), both);
}
