// COPY in and out and parameterised commands on the PostgreSQL provider: data both ways, and a copy
// stopped by either side leaves nothing behind and the connection usable.
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_copy.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_provider.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Provider = CorvaneProvidersContractsIProvider;

// A fixture that gives a test its own scratch database with an empty table t and a provider opened
// on it. The table is made over the ScratchDb's connection, while the copies run over the
// provider's. Tests that break a copy then call ask() on that same provider, which would fail if
// the connection were still in the middle of the copy.
class Copy : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("CREATE TABLE t (id integer PRIMARY KEY, note text)");
        auto s = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
        corvane_providers_contracts_server_set_host(s.get(), pg_server().host.c_str());
        corvane_providers_contracts_server_set_port(s.get(), guint16(pg_server().port));
        corvane_providers_contracts_server_set_username(s.get(), "postgres");
        corvane_providers_contracts_server_set_initial(s.get(), db.name().c_str());
        Error error;
        corvane_providers_contracts_iprovider_open(p(), s.get(), "", error.out());
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // provider that did not open.
        ASSERT_FALSE(error) << error->message;
    }
    Provider* p() { return CORVANE_PROVIDERS_CONTRACTS_IPROVIDER(provider.get()); }
    // The connection still answers.
    std::string ask(const char* sql) {
        // An empty string means a failure or no row, and a null cell reads as "NULL", so neither
        // can pass for an expected count.
        std::vector<std::vector<std::optional<std::string>>> rows;
        Error error;
        EXPECT_TRUE(dravon::postgre_sql_provider_exec_params(p(), sql, {}, &rows, nullptr, error.out())) << (error ? error->message : "");
        return rows.empty() || rows[0].empty() ? "" : rows[0][0].value_or("NULL");
    }
    // Declared before the provider and so destroyed after it: the provider's reference is dropped
    // while the database object still exists.
    ScratchDb db{"copy"};
    Ref<CorvaneProvidersSupportsPostgreSQLProvider> provider = adopt(corvane_providers_supports_postgre_sql_provider_new());
};

TEST_F(Copy, RowsGoInAndComeOut) {
    guint64 rows = 0;
    Error error;
    // In COPY's text format a tab parts the columns, \N is null and a newline ends the row. Row 3
    // is cut in the middle of "three", so a put need not end where a row ends: three puts, three
    // rows.
    ASSERT_TRUE(dravon::postgre_sql_provider_copy_in(
        p(), "COPY t FROM STDIN",
        [](dravon::CopyWriter& w, GError** e) { return w.put("1\tone\n2\t\\N\n", e) && w.put("3\tth", e) && w.put("ree\n", e); }, &rows,
        error.out()))
        << (error ? error->message : "");
    EXPECT_EQ(rows, 3u);
    std::string out;
    // The callback's rows are joined with nothing between them, so the expected text shows that a
    // row arrives with its newline.
    ASSERT_TRUE(dravon::postgre_sql_provider_copy_out(
        p(), "COPY (SELECT * FROM t ORDER BY id) TO STDOUT",
        [&](std::string_view row, GError**) {
            out += row;
            return true;
        },
        error.out()));
    EXPECT_EQ(out, "1\tone\n2\t\\N\n3\tthree\n");
    std::vector<std::vector<std::optional<std::string>>> found;
    gint64 affected = 0;
    // The quote and semicolon travel as a parameter, not as SQL text, and come back from RETURNING
    // unchanged.
    ASSERT_TRUE(dravon::postgre_sql_provider_exec_params(p(), "UPDATE t SET note = $1 WHERE id = $2 RETURNING note", {"it's; DROP TABLE t", "2"},
                                                        &found, &affected, error.out()));
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(found[0][0].value_or(""), "it's; DROP TABLE t");
    // A nullptr parameter is SQL NULL, and id = NULL matches no row. As found still holds the
    // UPDATE's row, its being empty also shows that the call replaces earlier rows.
    ASSERT_TRUE(dravon::postgre_sql_provider_exec_params(p(), "SELECT note FROM t WHERE id = $1", {nullptr}, &found, nullptr, error.out()));
    EXPECT_TRUE(found.empty());
}

TEST_F(Copy, AProducerThatFailsLeavesNothing) {
    Error error;
    EXPECT_FALSE(dravon::postgre_sql_provider_copy_in(
        p(), "COPY t FROM STDIN",
        [](dravon::CopyWriter& w, GError** e) {
            // A failed put returns at once, since setting a second error over the one it reported
            // is not allowed in GLib.
            if (!w.put("1\tone\n", e)) return false;
            g_set_error_literal(e, g_quark_from_static_string("test"), 1, "row 2 is bad");
            return false;
        },
        nullptr, error.out()));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, "row 2 is bad");
    EXPECT_EQ(ask("SELECT count(*) FROM t"), "0");
}

TEST_F(Copy, TheServerRefusingDataIsTheError) {
    Error error;
    // Row 1 is good, but "x" is no integer. COPY is a single statement, so the bad second row
    // takes the first with it and the count stays 0.
    EXPECT_FALSE(dravon::postgre_sql_provider_copy_in(
        p(), "COPY t FROM STDIN", [](dravon::CopyWriter& w, GError** e) { return w.put("1\tone\nx\ttwo\n", e); }, nullptr, error.out()));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("invalid input syntax"), std::string::npos) << error->message;
    EXPECT_EQ(ask("SELECT count(*) FROM t"), "0");
}

TEST_F(Copy, AReaderThatStopsEarlyEndsTheCopy) {
    int seen = 0;
    Error error;
    // Five million rows are far more than the callback takes. It accepts nine and stops at the
    // tenth, and seen staying at 10 shows that it is not called again afterwards.
    EXPECT_FALSE(dravon::postgre_sql_provider_copy_out(
        p(), "COPY (SELECT g FROM generate_series(1, 5000000) g) TO STDOUT",
        [&](std::string_view, GError** e) {
            if (++seen < 10) return true;
            g_set_error_literal(e, g_quark_from_static_string("test"), 1, "enough");
            return false;
        },
        error.out()));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, "enough");
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(ask("SELECT 42"), "42");
}

TEST_F(Copy, StatementsThatAreNoCopyOfTheRightWayFail) {
    Error error;
    // Three ways to fail: a copy in the wrong direction, a statement that is no copy, and a table
    // that does not exist. The resets between them make sure that an error seen belongs to the
    // call just made.
    EXPECT_FALSE(dravon::postgre_sql_provider_copy_out(p(), "COPY t FROM STDIN", [](std::string_view, GError**) { return true; }, error.out()));
    EXPECT_TRUE(error);
    error.reset();
    EXPECT_FALSE(dravon::postgre_sql_provider_copy_in(p(), "SELECT 1", [](dravon::CopyWriter&, GError**) { return true; }, nullptr, error.out()));
    EXPECT_TRUE(error);
    error.reset();
    EXPECT_FALSE(dravon::postgre_sql_provider_copy_out(p(), "COPY nothing_here TO STDOUT", [](std::string_view, GError**) { return true; },
                                                      error.out()));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("nothing_here"), std::string::npos);
    EXPECT_EQ(ask("SELECT 7"), "7");
}

}  // namespace
