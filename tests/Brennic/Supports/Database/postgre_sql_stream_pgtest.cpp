// Streamed runs on the test server: outcomes in statement order while the batch runs, first rows
// before the statement ends, partial outcomes before a failure, and empty texts.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/iinteger.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

// Connects as postgres to the test server on the loopback address, on the port the test support
// reports. A failed open is recorded with EXPECT_TRUE, which does not stop the test, so the
// connection is returned either way and the caller's own checks then fail as well.
Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// One streamed run: what the handler saw, in order, and how it ended.
struct StreamRun {
    std::vector<std::string> events;
    std::vector<Ref<GObject>> results;
    bool finished = false, ok = false, destroyed_before_end = false, destroyed = false;
    std::string error;

    // The run passes its own address as the data of the handler, of the destroy notify and of the
    // finish callback. It must therefore stay alive and must not be moved or copied until finished
    // is set, which is why the tests wait on it before it leaves scope.
    void start(Conn* conn, const char* sql) {
        corvane_brennic_contracts_database_iconnection_execute_stream_async(
            conn, sql, nullptr,
            [](GObject* result, gboolean complete, gpointer data) {
                auto* run = static_cast<StreamRun*>(data);
                // Once the destroy notify has run, the handler's data counts as gone, so a later
                // outcome would be a use after release.
                EXPECT_FALSE(run->destroyed);
                // A table is reported twice, when it begins and when it ends, while a row count is
                // reported once. The number of rows is written only into the end event, because at
                // the beginning it could depend on timing. The table is kept at its beginning
                // only, so results holds one entry per outcome and the tests can watch that same
                // model grow.
                if (CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(result)) {
                    guint rows = g_list_model_get_n_items(G_LIST_MODEL(result));
                    run->events.push_back(complete ? "table-end:" + std::to_string(rows) : "table-begin");
                    if (!complete) run->results.push_back(retain(result));
                } else {
                    auto n = corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(result));
                    run->events.push_back("count:" + std::to_string(n));
                    run->results.push_back(retain(result));
                }
            },
            this, [](gpointer data) { static_cast<StreamRun*>(data)->destroyed = true; },
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* run = static_cast<StreamRun*>(data);
                // Copied here because the destroy notify sets destroyed sooner or later; only its
                // value at this moment tells whether the handler's data was let go before the end
                // was reported.
                run->destroyed_before_end = run->destroyed;
                Error error;
                run->ok = corvane_brennic_contracts_database_iconnection_execute_stream_finish(
                    CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, error.out());
                if (error) run->error = error->message;
                run->finished = true;
            },
            this);
    }
    bool wait(int ms = 30000) { return spin_until([this] { return finished; }, ms); }
};

}  // namespace

TEST(PostgreSQLStream, OutcomesInStatementOrder) {
    ScratchDb db;
    db.exec("CREATE TABLE t (id int); INSERT INTO t SELECT generate_series(1, 3)");
    auto conn = open_on(db.name());
    StreamRun run;
    // The update touches the ids 2 and 3 of 1 to 3, hence count:2. A SELECT without columns still
    // yields a row for each row of t, hence table-end:3. The quoted semicolon belongs to the last
    // statement and must not split it.
    run.start(conn.get(), "SELECT g, md5(g::text) FROM generate_series(1, 20000) g; UPDATE t SET id = id + 1 WHERE id > 1; "
                          "SELECT FROM t; SELECT ';' AS s");
    ASSERT_TRUE(run.wait());
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(run.destroyed_before_end);
    EXPECT_EQ(run.events, (std::vector<std::string>{"table-begin", "table-end:20000", "count:2", "table-begin", "table-end:3",
                                                   "table-begin", "table-end:1"}));
    auto* first = CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(run.results[0].get());
    // The arguments are column 1 and row 19999, both counted from zero, so this is the md5 of g =
    // 20000: the last of the many rows came through unharmed.
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(first, 1, 19999));
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    EXPECT_STREQ(text.get(), "d9798cdf31c02d86b8b81cc119d94836") << "md5('20000')";
}

TEST(PostgreSQLStream, FirstRowsArriveBeforeTheStatementEnds) {
    ScratchDb db;
    auto conn = open_on(db.name());
    StreamRun run;
    // The last row waits on the server; the ones before it are already on their way.
    run.start(conn.get(), "SELECT g, CASE WHEN g = 500 THEN pg_sleep(1.5)::text END FROM generate_series(1, 500) g");
    guint seen = 0;
    // The table may be handed over while still empty, so waiting for results alone is not enough;
    // the loop goes on until the model holds a row.
    ASSERT_TRUE(spin_until([&] {
        if (run.results.empty()) return false;
        seen = g_list_model_get_n_items(G_LIST_MODEL(run.results[0].get()));
        return seen > 0;
    }, 10000));
    // Row 500 takes 1.5 seconds on the server, so with the first rows in hand the run must still
    // be open and the table must still be short of its 500 rows.
    EXPECT_FALSE(run.finished);
    EXPECT_LT(seen, 500u);
    ASSERT_TRUE(run.wait());
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(run.results[0].get())), 500u);
}

TEST(PostgreSQLStream, FailureComesAfterTheOutcomesBeforeIt) {
    ScratchDb db;
    db.exec("CREATE TABLE t (id int); INSERT INTO t VALUES (1)");
    auto conn = open_on(db.name());
    StreamRun run;
    // The division fails in the third statement. The events expected below hold both outcomes
    // before it and no table-begin for the failing SELECT.
    run.start(conn.get(), "SELECT id FROM t; UPDATE t SET id = 2; SELECT 1/0");
    ASSERT_TRUE(run.wait());
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.error.find("division by zero"), std::string::npos) << run.error;
    EXPECT_EQ(run.events, (std::vector<std::string>{"table-begin", "table-end:1", "count:1"}));
    // The batch is one transaction: the failure undid the update, and the connection is usable.
    Error error;
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT id FROM t", nullptr, error.out()));
    // Without a value the text stays null, and EXPECT_STREQ reports null against "1" as a plain
    // mismatch.
    CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    EXPECT_STREQ(text.get(), "1");
}

TEST(PostgreSQLStream, EmptyTextsAndClosedConnections) {
    ScratchDb db;
    auto conn = open_on(db.name());
    StreamRun empty;
    // Only separators, blanks and a comment: there is no statement to run, which counts as success
    // with no outcomes and not as an error.
    empty.start(conn.get(), " ; -- nothing\n;");
    ASSERT_TRUE(empty.wait());
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.events.empty());

    corvane_brennic_contracts_database_iconnection_close(conn.get());
    // A run on a closed connection reports its failure through the finish callback like any other,
    // and the destroy notify still runs, so the handler's data is not leaked.
    StreamRun closed;
    closed.start(conn.get(), "SELECT 1");
    ASSERT_TRUE(closed.wait());
    EXPECT_FALSE(closed.ok);
    EXPECT_EQ(closed.error, "The connection is closed.");
    EXPECT_TRUE(closed.destroyed);
}
