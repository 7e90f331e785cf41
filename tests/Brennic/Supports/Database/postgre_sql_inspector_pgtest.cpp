// Every catalogue query of the inspector runs on the server and yields names in column 0.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "Brennic/Supports/Database/postgre_sql_inspector.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Common/ref.hpp"

#include <string>

using namespace corvane;
using namespace corvane::test;

// The schema name holds an apostrophe, so a slot filled without proper quoting would break the
// SQL. pack_value turns the name into a quoted literal, which replaces the "%s" of each entry
// under test before it runs. The table t and the trigger function trg give codes 64 and 46
// something to list.
TEST(PostgreSQLInspectorQueries, EverySqlEntryRunsWithAQuotedLiteralInItsSlot) {
    ScratchDb db;
    db.exec("CREATE SCHEMA \"it's\"");
    db.exec("CREATE TABLE \"it's\".t (a int)");
    db.exec("CREATE FUNCTION \"it's\".trg() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'");
    auto ins = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IINSPECTABLE(corvane_brennic_supports_database_postgre_sql_inspector_new()));
    auto st = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(corvane_brennic_supports_database_postgre_sql_statement_new()));
    gchar* literal = corvane_brennic_contracts_database_istatement_pack_value(st.get(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "it's");
    struct Case { guint code; int index; const char* must_list; };
    // A null must_list asks only that the query runs; any rows, or none, will do. Otherwise the
    // name must appear in column 0 exactly: code 4 expects a bare C at index 0 but the qualified,
    // quoted form at index 2.
    const Case cases[] = {{3, 0, "UTF8"}, {4, 0, "C"}, {4, 1, nullptr}, {4, 2, "pg_catalog.\"C\""}, {12, 0, nullptr}, {12, 1, "int4"},
                          {35, 0, "int4_ops"}, {35, 1, "int4_ops"}, {35, 2, "pg_catalog.int4_ops"}, {46, 0, "trg"},
                          {64, 0, "t"}, {65, 0, "it's"}, {66, 0, "postgres"}, {70, 0, "pg_default"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "[" + std::to_string(c.index) + "]");
        gint count = 0;
        gchar** items = corvane_brennic_contracts_database_iinspectable_support(ins.get(), c.code, &count);
        ASSERT_GT(count, c.index);
        std::string sql = items[c.index];
        g_strfreev(items);
        // Entries without a slot run unchanged.
        if (auto at = sql.find("%s"); at != std::string::npos) sql.replace(at, 2, literal);
        PGresult* r = PQexec(db.conn(), sql.c_str());
        // A SELECT that finds no rows still reports PGRES_TUPLES_OK, so this catches SQL errors
        // and the search below catches missing names.
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << "\n" << PQerrorMessage(db.conn());
        bool found = c.must_list == nullptr;
        for (int i = 0; i < PQntuples(r) && !found; i++) found = std::string(PQgetvalue(r, i, 0)) == c.must_list;
        EXPECT_TRUE(found) << sql;
        PQclear(r);
    }
    g_free(literal);
}
