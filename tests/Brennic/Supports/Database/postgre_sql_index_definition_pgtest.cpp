// The index definition the catalogue reader writes itself for plain indexes must be the server's own
// pg_get_indexdef text, on every kind of index; those it cannot write go to the server's function.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "Brennic/Supports/Database/postgre_sql_adapter.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane::test;

TEST(PostgreSQLIndexDefinition, IsWhatTheServerWrites) {
    ScratchDb db("ixdef");
    // Order matters: the domain and the schema come before the table that uses them. Most indexes
    // carry no name, so the server picks a free one for each and several on the same column do not
    // collide. The names with a semicolon, a blank or a doubled quote check that the written text
    // quotes as the server does.
    for (const char* sql : {
             "CREATE DOMAIN dom AS integer",
             "CREATE SCHEMA \"S;x\"",
             "CREATE TABLE \"S;x\".\"T a\" (a int, b text, \"C d\" int, e varchar(10), f int[], g dom, h numeric, p point, "
             "r int4range, \"x\"\"y\" int)",
             "CREATE TABLE parted (a int, b int) PARTITION BY RANGE (a)",
             "CREATE INDEX \"p i\" ON parted (a DESC, b)",
             "CREATE INDEX ON \"S;x\".\"T a\" (a)",
             "CREATE UNIQUE INDEX \"Uniq\" ON \"S;x\".\"T a\" (a, b)",
             "CREATE INDEX ON \"S;x\".\"T a\" (a DESC)",
             "CREATE INDEX ON \"S;x\".\"T a\" (a DESC NULLS LAST)",
             "CREATE INDEX ON \"S;x\".\"T a\" (a NULLS FIRST)",
             "CREATE INDEX ON \"S;x\".\"T a\" (a ASC NULLS LAST)",
             "CREATE INDEX ON \"S;x\".\"T a\" (\"C d\", a DESC NULLS FIRST, \"x\"\"y\") INCLUDE (b, h)",
             "CREATE INDEX ON \"S;x\".\"T a\" (h) INCLUDE (\"C d\")",
             "CREATE INDEX ON \"S;x\".\"T a\" (b COLLATE \"C\")",
             "CREATE INDEX ON \"S;x\".\"T a\" (b text_pattern_ops)",
             "CREATE INDEX ON \"S;x\".\"T a\" (e)",
             "CREATE INDEX ON \"S;x\".\"T a\" (f)",
             "CREATE INDEX ON \"S;x\".\"T a\" USING gin (f)",
             "CREATE INDEX ON \"S;x\".\"T a\" (g)",
             "CREATE INDEX ON \"S;x\".\"T a\" USING hash (a)",
             "CREATE INDEX ON \"S;x\".\"T a\" USING brin (a)",
             "CREATE INDEX ON \"S;x\".\"T a\" USING gist (p)",
             "CREATE INDEX ON \"S;x\".\"T a\" USING gist (r)",
             "CREATE INDEX ON \"S;x\".\"T a\" (lower(b))",
             "CREATE INDEX ON \"S;x\".\"T a\" (a, (h + 1))",
             "CREATE INDEX ON \"S;x\".\"T a\" (a) WHERE a > 0",
             "CREATE INDEX ON \"S;x\".\"T a\" (a) WITH (fillfactor = 70)",
             "CREATE UNIQUE INDEX ON \"S;x\".\"T a\" (h) NULLS NOT DISTINCT",
             "ALTER TABLE \"S;x\".\"T a\" ADD CONSTRAINT \"u k\" UNIQUE (h, a)",
             "ALTER TABLE \"S;x\".\"T a\" ADD PRIMARY KEY (\"C d\")",
         })
        db.exec(sql);
    // The parentheses keep the expression whole when it becomes an operand of IS DISTINCT FROM and
    // of || below. It is SQL text evaluated per row, inside the query that supplies the aliases i,
    // ic, tc, am and n.
    const std::string def = std::string("(").append(corvane::brennic::pg::kIndexDefinition).append(")");
    // IS DISTINCT FROM counts a null definition as a difference. With <> the comparison would give
    // null and the filter would silently drop that row.
    const std::string differs = std::string(" FILTER (WHERE ").append(def).append(" IS DISTINCT FROM pg_catalog.pg_get_indexdef(i.indexrelid))");
    std::string query = "SELECT count(*), count(*)";
    // The same filter goes on the second count and on string_agg, so the number of differences and
    // their listing cover the same rows. A null definition is counted but not listed, because ||
    // with null gives null and string_agg skips it.
    query.append(differs);
    query.append(", string_agg(ic.relname || ': ' || ").append(def).append(" || ' / ' || pg_catalog.pg_get_indexdef(i.indexrelid), E'\\n')");
    query.append(differs);
    query.append(" FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
                 "JOIN pg_catalog.pg_class tc ON tc.oid = i.indrelid JOIN pg_catalog.pg_am am ON am.oid = ic.relam "
                 "JOIN pg_catalog.pg_namespace n ON n.oid = tc.relnamespace WHERE n.nspname IN ('S;x', 'public')");
    PGresult* r = PQexec(db.conn(), query.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    // 24 CREATE INDEX statements plus the indexes behind the UNIQUE and PRIMARY KEY constraints
    // make 26. Adding or removing an index above means changing this number; without it, a query
    // that matched no rows would pass with 0 differences.
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), "26") << "every index was compared";
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 1)), "0") << PQgetvalue(r, 0, 2);
    PQclear(r);
}
