// The PostgreSQL provider against the test run's server.
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_uint64.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_provider.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

#include <gee.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

using Provider = CorvaneProvidersContractsIProvider;

// Builds a connection profile for the test server. An empty host or a negative port means the
// server's own, so a test names just the part it wants to differ. The caller owns the returned
// reference.
Ref<CorvaneProvidersContractsServer> profile(const std::string& db, const std::string& user = "postgres",
                                             const std::string& password = "", const std::string& host = "",
                                             int port = -1) {
    auto s = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    const PgServer& pg = pg_server();
    corvane_providers_contracts_server_set_host(s.get(), host.empty() ? pg.host.c_str() : host.c_str());
    corvane_providers_contracts_server_set_port(s.get(), guint16(port < 0 ? pg.port : port));
    corvane_providers_contracts_server_set_username(s.get(), user.c_str());
    corvane_providers_contracts_server_set_password(s.get(), password.c_str());
    corvane_providers_contracts_server_set_initial(s.get(), db.c_str());
    return s;
}

// A provider with short helpers around it. The constructor with a name opens it on that database,
// and the default one leaves it unopened for tests that need no connection. The helpers note a
// failure with EXPECT and carry on, so a caller that goes on to use a model has to check it for
// null first.
struct Open {
    Ref<CorvaneProvidersSupportsPostgreSQLProvider> provider = adopt(corvane_providers_supports_postgre_sql_provider_new());
    Provider* p() const { return CORVANE_PROVIDERS_CONTRACTS_IPROVIDER(provider.get()); }
    explicit Open(const std::string& db) {
        Error err;
        // The temporary profile lives until the end of this full expression, so the server object
        // is valid throughout the call.
        corvane_providers_contracts_iprovider_open(p(), profile(db).get(), "", err.out());
        // The streamed part is evaluated just when the check fails, so err->message is not read
        // while there is no error.
        EXPECT_FALSE(err) << err->message;
    }
    Open() = default;
    std::string scalar(const char* sql) {
        Error err;
        auto v = adopt(corvane_providers_contracts_iprovider_execute_scalar(p(), sql, 0, err.out()));
        EXPECT_FALSE(err) << sql << ": " << err->message;
        // A missing object gives a text of its own, so that the comparison in the test fails
        // readably instead of crashing.
        if (!v) return "<none>";
        CString t(corvane_providers_contracts_value_object_to_string(v.get()));
        return t.get();
    }
    Ref<CorvaneProvidersContractsTableModel> model(const char* sql) {
        Error err;
        auto m = adopt(corvane_providers_contracts_iprovider_execute_model(p(), sql, 0, err.out()));
        EXPECT_FALSE(err) << sql << ": " << err->message;
        return m;
    }
};

std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_value_object_to_string(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v)));
    return s ? s.get() : "<null>";
}

// Takes the column before the row, as get_value_at does. table_model_peek_raw has them the other
// way round, so take care when mixing the two.
std::string cell(CorvaneProvidersContractsTableModel* m, int col, int row) {
    auto v = adopt(corvane_providers_contracts_table_model_get_value_at(m, col, row));
    return v ? text_of(v.get()) : "<none>";
}

// gee_abstract_list_get hands out a new reference, which adopt takes over. The list itself is not
// adopted here.
Ref<CorvaneProvidersContractsColumnModel> column(CorvaneProvidersContractsTableModel* m, int i) {
    GeeArrayList* cols = corvane_providers_contracts_table_model_get_columns(m);
    return adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(cols), i)));
}

guint rows_of(CorvaneProvidersContractsTableModel* m) { return g_list_model_get_n_items(G_LIST_MODEL(m)); }

std::string error_of(Error& e) { return e ? e->message : "<no error>"; }

}  // namespace

TEST(PostgreSQLProvider, OpensClosesAndReportsConnectionErrors) {
    ScratchDb db;
    Open o(db.name());
    EXPECT_TRUE(corvane_providers_contracts_iprovider_get_is_opened(o.p()));
    gboolean opened = FALSE;
    // Reads the same state through the GObject property, which has to agree with the getter above.
    g_object_get(o.provider.get(), "is-opened", &opened, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(o.scalar("SELECT current_database()"), db.name());
    // The setting reads like "ISO, MDY". The part after the comma depends on the server's
    // configuration, so three characters are compared.
    EXPECT_EQ(o.scalar("SHOW DateStyle").substr(0, 3), "ISO");
    EXPECT_EQ(o.scalar("SHOW client_encoding"), "UTF8");

    // A second open finishes the first connection before keeping the new one.
    const std::string first_pid = o.scalar("SELECT pg_backend_pid()");
    Error err;
    corvane_providers_contracts_iprovider_open(o.p(), profile(db.name()).get(), "", err.out());
    ASSERT_FALSE(err);
    // A backend process serves one connection, so a changed pid proves that the statement ran on a
    // new one.
    EXPECT_NE(o.scalar("SELECT pg_backend_pid()"), first_pid);
    // The server removes a finished session shortly after the client leaves, not at the same
    // instant, so this polls. It asks over the ScratchDb's connection, which is independent of the
    // provider.
    EXPECT_TRUE(spin_until([&] { return db.exec("SELECT count(*) FROM pg_stat_activity WHERE pid = " + first_pid) == "0"; }));

    corvane_providers_contracts_iprovider_close(o.p(), nullptr);
    EXPECT_FALSE(corvane_providers_contracts_iprovider_get_is_opened(o.p()));
    corvane_providers_contracts_iprovider_execute_scalar(o.p(), "SELECT 1", 0, err.out());
    // Running a statement on a closed provider gives -2, the same code as a statement the server
    // rejects. Failing to open gives -1, as checked below.
    EXPECT_EQ(err->code, -2);
    // The message says what happened in words, never libpq's status name.
    EXPECT_FALSE(error_of(err).empty());
    EXPECT_EQ(error_of(err).find("PGRES_"), std::string::npos) << error_of(err);

    Open never;
    corvane_providers_contracts_iprovider_close(never.p(), nullptr);  // closing without a connection is fine

    // Pairs a profile that cannot connect with words its error must contain. In the last one the
    // server quotes the whole string as a database name, which shows that the text after "x"
    // neither redirected the connection to /nowhere nor changed its port.
    struct { Ref<CorvaneProvidersContractsServer> server; const char* says; } bad[] = {
        {profile("no_such_db"), "database \"no_such_db\" does not exist"},
        {profile(db.name(), "ghost"), "role \"ghost\" does not exist"},
        {profile(db.name(), "postgres", "", "127.0.0.1", 1), "Connection refused"},
        // Parameters inside a field stay part of that field.
        {profile("x host=/nowhere port=1", "postgres"), "database \"x host=/nowhere port=1\" does not exist"},
    };
    for (auto& b : bad) {
        Open o2;
        corvane_providers_contracts_iprovider_open(o2.p(), b.server.get(), "", err.out());
        ASSERT_TRUE(err);
        EXPECT_EQ(err->domain, g_quark_from_string("PostgreSQL"));
        EXPECT_EQ(err->code, -1);
        // libpq's own words, without the connection status's number before them.
        EXPECT_EQ(error_of(err).rfind("connection to server", 0), 0u) << error_of(err);
        EXPECT_NE(error_of(err).find(b.says), std::string::npos) << error_of(err);
        // A failed open must leave the provider closed, not holding a dead connection.
        EXPECT_FALSE(corvane_providers_contracts_iprovider_get_is_opened(o2.p()));
    }

    // A profile that asks for an SSH tunnel is refused, never connected directly.
    auto ssh = profile(db.name());
    corvane_providers_contracts_server_set_ssh_using(ssh.get(), TRUE);
    Open o3;
    // Without the SSH flag this same profile opens, so the refusal can come from the flag alone.
    corvane_providers_contracts_iprovider_open(o3.p(), ssh.get(), "", err.out());
    EXPECT_EQ(error_of(err), "SSH tunnels are not supported");
    EXPECT_FALSE(corvane_providers_contracts_iprovider_get_is_opened(o3.p()));
}

TEST(PostgreSQLProvider, AwkwardNamesPassThroughUntouched) {
    // Blanks, quotes, backslashes and equals signs have a meaning in a libpq connection string,
    // and @ / : ? & # in a connection URI. Names holding them get through just when the values are
    // passed as separate fields or escaped correctly.
    const std::string odd_db = "odd db 'q' \"d\" = \\ ? & @ / :";
    const std::string odd_role = "odd role = ' \\ @";
    const std::string odd_password = "p@ss word ' \" = \\ : / ? & #";
    PGconn* admin = pg_connect();
    // Identifiers and literals are escaped differently, hence this helper for names and
    // PQescapeLiteral for the password. Both return memory that belongs to libpq and goes back
    // through PQfreemem.
    auto quote = [&](const std::string& s) {
        char* q = PQescapeIdentifier(admin, s.c_str(), s.size());
        std::string out = q;
        PQfreemem(q);
        return out;
    };
    char* lit = PQescapeLiteral(admin, odd_password.c_str(), odd_password.size());
    // Clears what an interrupted run may have left. The database goes before the role, because a
    // role that still owns a database cannot be dropped.
    pg_exec(admin, "DROP DATABASE IF EXISTS " + quote(odd_db));
    pg_exec(admin, "DROP ROLE IF EXISTS " + quote(odd_role));
    pg_exec(admin, "CREATE ROLE " + quote(odd_role) + " LOGIN PASSWORD " + lit);
    pg_exec(admin, "CREATE DATABASE " + quote(odd_db) + " OWNER " + quote(odd_role));
    PQfreemem(lit);

    Open o;
    Error err;
    corvane_providers_contracts_iprovider_open(o.p(), profile(odd_db, odd_role, odd_password).get(), "", err.out());
    ASSERT_FALSE(err) << error_of(err);
    EXPECT_EQ(o.scalar("SELECT current_database()"), odd_db);
    EXPECT_EQ(o.scalar("SELECT current_user"), odd_role);
    corvane_providers_contracts_iprovider_close(o.p(), nullptr);

    // FORCE ends sessions that are still connected, such as the provider's backend if it has not
    // quite gone yet. Without it the drop would fail while one remains.
    pg_exec(admin, "DROP DATABASE " + quote(odd_db) + " WITH (FORCE)");
    pg_exec(admin, "DROP ROLE " + quote(odd_role));
    PQfinish(admin);
}

// A second cluster that checks passwords (the test server trusts everyone).
TEST(PostgreSQLProvider, PasswordsAreCheckedByAServerThatAsks) {
    TempDir tmp;
    // The process id keeps runs going on at the same time from sharing a cluster directory.
    const std::string dir = "/tmp/corvane-scram-" + std::to_string(getpid());
    const std::string script = std::string(corvane::test::source_dir()) + "/scripts/pg-server";
    ASSERT_EQ(std::system((script + " start " + dir + " >/dev/null").c_str()), 0);
    // Stops the cluster from its destructor, so this also happens when an ASSERT below returns
    // from the test early. It is declared after the start has been checked, so a failed start does
    // not lead to a stop.
    struct Stop {
        std::string cmd;
        ~Stop() { [[maybe_unused]] int rc = std::system(cmd.c_str()); }
    } stop{script + " stop " + dir + " --remove"};
    // The port is not chosen here but read from a file in the cluster's directory once the start
    // command has returned.
    const int port = std::stoi(read_file(dir + "/port"));
    const std::string password = "s3cret ' \" = \\ @ : / ? &";
    {
        std::string port_text = std::to_string(port);
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        // A host that is an absolute path makes libpq use the Unix socket in that directory.
        const char* vals[] = {dir.c_str(), port_text.c_str(), "postgres", "postgres", nullptr};
        PGconn* c = PQconnectdbParams(keys, vals, 0);
        ASSERT_EQ(PQstatus(c), CONNECTION_OK);
        // The role is made while postgres can still connect without a password. The stricter rules
        // are written after that.
        char* lit = PQescapeLiteral(c, password.c_str(), password.size());
        pg_exec(c, std::string("CREATE ROLE checked LOGIN PASSWORD ") + lit);
        PQfreemem(lit);
        write_file(dir + "/data/pg_hba.conf", "local all postgres trust\nlocal all all scram-sha-256\n"
                                              "host all all 127.0.0.1/32 scram-sha-256\n");
        // The server does not look at the edited file until it is told to reload. The session that
        // asks stays connected, as the rules apply to new connections.
        pg_exec(c, "SELECT pg_reload_conf()");
        PQfinish(c);
    }
    // Goes once over TCP and once over the Unix socket, so that both of the password rules are put
    // to use.
    for (const char* host : {"127.0.0.1", dir.c_str()}) {
        Open good;
        Error err;
        corvane_providers_contracts_iprovider_open(good.p(), profile("postgres", "checked", password, host, port).get(), "",
                                                   err.out());
        ASSERT_FALSE(err) << host << ": " << error_of(err);
        EXPECT_EQ(good.scalar("SELECT current_user"), "checked");

        Open wrong;
        // This is the right password up to its first blank, so it is refused though the start of
        // it matches.
        corvane_providers_contracts_iprovider_open(wrong.p(), profile("postgres", "checked", "s3cret", host, port).get(), "",
                                                   err.out());
        ASSERT_TRUE(err);
        EXPECT_EQ(err->code, -1);
        EXPECT_NE(error_of(err).find("password authentication failed for user \"checked\""), std::string::npos)
            << error_of(err);
    }
}

TEST(PostgreSQLProvider, ExecutesIntoModelsCountsScalarsAndReaders) {
    ScratchDb db;
    db.exec("CREATE TABLE t(id int4 PRIMARY KEY, name text, price numeric(10,2))");
    db.exec("INSERT INTO t VALUES (1, 'one', 1.50), (2, NULL, 2.25), (3, 'three', NULL)");
    Open o(db.name());
    Error err;

    auto m = o.model("SELECT id, name, price FROM t ORDER BY id");
    ASSERT_TRUE(m);
    EXPECT_EQ(rows_of(m.get()), 3u);
    // An int4 has a fixed size of 4 bytes. text and numeric vary in length, which is reported as
    // -1 and read here as the largest gulong. The precision in numeric(10,2) does not change that.
    struct { const char* name; int kind; gulong size; } cols[] = {{"id", 5, 4}, {"name", 23, gulong(-1)}, {"price", 17, gulong(-1)}};
    for (int i = 0; i < 3; ++i) {
        auto c = column(m.get(), i);
        EXPECT_STREQ(corvane_providers_contracts_column_model_get_name(c.get()), cols[i].name);
        EXPECT_EQ(corvane_providers_contracts_column_model_get_data_type(c.get()), cols[i].kind);
        EXPECT_EQ(corvane_providers_contracts_column_model_get_data_size(c.get()), cols[i].size);
    }
    EXPECT_EQ(cell(m.get(), 0, 0), "1");
    EXPECT_EQ(cell(m.get(), 1, 0), "one");
    EXPECT_EQ(cell(m.get(), 2, 1), "2.25");
    // A null cell is still an object, one that says it is null, and not a null pointer.
    auto null = adopt(corvane_providers_contracts_table_model_get_value_at(m.get(), 1, 1));
    EXPECT_TRUE(corvane_providers_contracts_value_object_get_is_null(null.get()));
    // Cells not yet asked for are still held as the server's text.
    dravon::CellSpan raw{};
    // Row 2, column 1: the row comes first here. No value object has been asked for at this cell
    // yet, which is what the raw read relies on.
    ASSERT_TRUE(dravon::table_model_peek_raw(m.get(), 2, 1, &raw));
    EXPECT_EQ(std::string(raw.data, raw.len), "three");

    // A result without columns is no model.
    corvane_providers_contracts_iprovider_execute_model(o.p(), "UPDATE t SET name = name", 0, err.out());
    // The code tells two failures apart: -1 for a statement that ran but gave no columns, -2 for
    // one that the server rejected.
    EXPECT_EQ(err->code, -1);
    EXPECT_EQ(error_of(err), "No data returned.");
    // The model of a text of several statements is the last one's.
    auto last = o.model("SELECT 1 AS a; SELECT 'x' AS b, 'y' AS c");
    ASSERT_TRUE(last);
    EXPECT_STREQ(corvane_providers_contracts_column_model_get_name(column(last.get(), 1).get()), "c");
    EXPECT_EQ(cell(last.get(), 0, 0), "x");
    // Failures carry the server's message, without libpq's status name.
    corvane_providers_contracts_iprovider_execute_model(o.p(), "SELEC 1", 0, err.out());
    EXPECT_EQ(err->code, -2);
    EXPECT_EQ(error_of(err).rfind("ERROR:  syntax error at or near \"SELEC\"", 0), 0u) << error_of(err);
    corvane_providers_contracts_iprovider_execute_model(o.p(), "", 0, err.out());
    EXPECT_EQ(error_of(err), "The statement is empty.");
    // No rows is different from no columns: the query still describes its columns, so there is a
    // model, with 0 rows.
    auto empty = o.model("SELECT * FROM t WHERE false");
    ASSERT_TRUE(empty);
    EXPECT_EQ(rows_of(empty.get()), 0u);

    // Counts.
    EXPECT_EQ(corvane_providers_contracts_iprovider_execute_affect(o.p(), "UPDATE t SET name = 'n' WHERE id > 1", 0, nullptr), 2);
    EXPECT_EQ(corvane_providers_contracts_iprovider_execute_affect(o.p(), "CREATE TABLE u(x int)", 0, nullptr), 0);
    EXPECT_EQ(corvane_providers_contracts_iprovider_execute_affect(o.p(), "INSERT INTO nowhere VALUES (1)", 0, err.out()), -1);
    EXPECT_NE(error_of(err).find("relation \"nowhere\" does not exist"), std::string::npos);

    // Scalars.
    auto none = adopt(corvane_providers_contracts_iprovider_execute_scalar(o.p(), "SELECT id FROM t WHERE false", 0, nullptr));
    EXPECT_TRUE(corvane_providers_contracts_value_object_get_is_null(none.get()));
    // A command has no first cell to return, so its scalar is the number of affected rows, as an
    // unsigned 64-bit value: 2 for two inserted rows.
    auto count = adopt(corvane_providers_contracts_iprovider_execute_scalar(o.p(), "INSERT INTO u VALUES (1), (2)", 0, nullptr));
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_UINT64(count.get()));
    EXPECT_EQ(text_of(count.get()), "2");
    // Of three rows and two columns the scalar is the first cell, and its class follows the
    // column's type: int4 becomes Int32.
    auto first = adopt(corvane_providers_contracts_iprovider_execute_scalar(o.p(), "SELECT id, name FROM t ORDER BY id", 0, nullptr));
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(first.get()), "CorvaneProvidersContractsValueInt32");
    EXPECT_EQ(text_of(first.get()), "1");

    // Readers: a command gives none; a query's reader outlives further statements.
    auto no_reader = adopt(corvane_providers_contracts_iprovider_execute_reader(o.p(), "INSERT INTO u VALUES (3)", err.out()));
    EXPECT_FALSE(no_reader);
    EXPECT_EQ(err->code, 1);
    EXPECT_EQ(error_of(err), "The statement returns no rows to read.");
    auto reader = adopt(corvane_providers_contracts_iprovider_execute_reader(o.p(), "SELECT id FROM t ORDER BY id", nullptr));
    ASSERT_TRUE(reader);
    // Two of these rows came from the scalar INSERT and the third from the one that was refused a
    // reader. That statement was carried out although the call reported an error.
    EXPECT_EQ(o.scalar("SELECT count(*) FROM u"), "3");
    // Emptying the table from another connection does not disturb the reader, which still returns
    // 1, 2 and 3 below.
    db.exec("DELETE FROM t");
    std::vector<int> ids;
    while (corvane_providers_contracts_idata_reader_read(reader.get(), nullptr))
        ids.push_back(corvane_providers_contracts_idata_reader_get_int32(reader.get(), 0, nullptr));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST(PostgreSQLProvider, SeveralStatementsKeepEveryResult) {
    ScratchDb db;
    db.exec("CREATE TABLE t(x int)");
    db.exec("INSERT INTO t VALUES (1), (2), (3)");
    Open o(db.name());
    gint32 n = 0;
    Error err;
    // The three statements give three items in their order: a model for a query and a count object
    // for a command, so the item's type tells which it was.
    GObject** items = corvane_providers_contracts_iprovider_execute_statements(
        o.p(), "SELECT x FROM t ORDER BY x; UPDATE t SET x = x + 10 WHERE x > 1; SELECT 'done' AS s", 0, &n, err.out());
    ASSERT_FALSE(err) << error_of(err);
    // A fatal check, because the lines below index the array up to items[2].
    ASSERT_EQ(n, 3);
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(items[0]));
    EXPECT_EQ(rows_of(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(items[0])), 3u);
    EXPECT_EQ(cell(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(items[0]), 0, 2), "3");
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_UINT64(items[1]));
    // x > 1 holds for 2 and 3, so two rows were changed. The first model was filled before that
    // and still shows 3 in its last row.
    EXPECT_EQ(text_of(items[1]), "2");
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(items[2]));
    EXPECT_EQ(cell(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(items[2]), 0, 0), "done");
    // The caller owns the objects and the array holding them, so both are released.
    for (int i = 0; i < n; ++i) g_object_unref(items[i]);
    g_free(items);

    // A failing statement fails the whole text; the connection stays usable.
    items = corvane_providers_contracts_iprovider_execute_statements(o.p(), "SELECT 1; SELECT 1/0; SELECT 2", 0, &n, err.out());
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_NE(error_of(err).find("division by zero"), std::string::npos);
    EXPECT_EQ(o.scalar("SELECT 7"), "7");

    // COPY from the client is refused and leaves the connection usable.
    corvane_providers_contracts_iprovider_execute_affect(o.p(), "COPY t FROM STDIN", 0, err.out());
    EXPECT_TRUE(err);
    EXPECT_EQ(o.scalar("SELECT count(*) FROM t"), "3");
    // The opposite direction: the server sends rows that are no query result. They have to be
    // dealt with before SELECT 8 can get its own answer.
    corvane_providers_contracts_iprovider_execute_model(o.p(), "COPY t TO STDOUT", 0, err.out());
    EXPECT_TRUE(err);
    EXPECT_EQ(o.scalar("SELECT 8"), "8");
}

TEST(PostgreSQLProvider, TransactionsCommitAndRollBack) {
    ScratchDb db;
    db.exec("CREATE TABLE t(x int)");
    Open o(db.name());
    Error err;
    ASSERT_TRUE(corvane_providers_contracts_iprovider_transaction(o.p(), err.out())) << error_of(err);
    corvane_providers_contracts_iprovider_execute_affect(o.p(), "INSERT INTO t VALUES (1)", 0, nullptr);
    EXPECT_EQ(db.exec("SELECT count(*) FROM t"), "0");  // not visible outside yet
    // The insert above was open in this session alone. After the rollback the count is asked in
    // the same session, where the row would still be visible had it not been undone.
    corvane_providers_contracts_iprovider_rollback(o.p(), err.out());
    EXPECT_FALSE(err);
    EXPECT_EQ(o.scalar("SELECT count(*) FROM t"), "0");

    ASSERT_TRUE(corvane_providers_contracts_iprovider_transaction(o.p(), nullptr));
    corvane_providers_contracts_iprovider_execute_affect(o.p(), "INSERT INTO t VALUES (2)", 0, nullptr);
    corvane_providers_contracts_iprovider_commit(o.p(), err.out());
    EXPECT_FALSE(err);
    // Read from outside the provider's session. The answer is "2" and not "1,2", so the commit
    // kept its own row and the one rolled back earlier did not return.
    EXPECT_EQ(db.exec("SELECT string_agg(x::text, ',') FROM t"), "2");

    // A failed statement aborts the transaction until the rollback.
    ASSERT_TRUE(corvane_providers_contracts_iprovider_transaction(o.p(), nullptr));
    corvane_providers_contracts_iprovider_execute_affect(o.p(), "SELECT 1/0", 0, err.out());
    // This INSERT is valid by itself and is refused just because the division failed before it.
    // Its error replaces that of the division in err.
    corvane_providers_contracts_iprovider_execute_affect(o.p(), "INSERT INTO t VALUES (3)", 0, err.out());
    EXPECT_NE(error_of(err).find("current transaction is aborted"), std::string::npos);
    corvane_providers_contracts_iprovider_rollback(o.p(), nullptr);
    // The one row is the 2 committed earlier. It also shows that the session accepts statements
    // again after the rollback.
    EXPECT_EQ(o.scalar("SELECT count(*) FROM t"), "1");

    // Without a connection the transaction cannot start.
    Open closed;
    EXPECT_FALSE(corvane_providers_contracts_iprovider_transaction(closed.p(), err.out()));
    EXPECT_TRUE(err);
}

TEST(PostgreSQLProvider, TwoThreadsShareOneProvider) {
    ScratchDb db;
    db.exec("CREATE TABLE t(x int)");
    Open o(db.name());
    // The threads count mistakes here, and the total is checked once both have been joined.
    std::atomic<int> wrong{0};
    // The thread bases are far apart, 0 to 149 and 100000 to 100149, so an answer delivered to the
    // wrong thread cannot look right. Each round mixes a scalar, a failing statement, a model and
    // a state query on the shared provider.
    auto worker = [&](int base) {
        for (int i = 0; i < 150; ++i) {
            const int n = base + i;
            // A plain GError local to the round, so the threads share no error object.
            GError* err = nullptr;
            std::string sql = "SELECT " + std::to_string(n);
            auto* v = corvane_providers_contracts_iprovider_execute_scalar(o.p(), sql.c_str(), 0, &err);
            if (!v || text_of(v) != std::to_string(n)) ++wrong;
            if (v) g_object_unref(v);
            // Failures release the lock for the other thread.
            corvane_providers_contracts_iprovider_execute_affect(o.p(), "SELECT * FROM nowhere", 0, &err);
            // The table does not exist, so here the absence of an error is the mistake.
            if (!err) ++wrong;
            g_clear_error(&err);
            auto* m = corvane_providers_contracts_iprovider_execute_model(o.p(), "SELECT generate_series(1, 50)", 0, &err);
            if (!m || rows_of(m) != 50) ++wrong;
            if (m) g_object_unref(m);
            if (!corvane_providers_contracts_iprovider_get_is_opened(o.p())) ++wrong;
            g_clear_error(&err);
        }
    };
    std::thread a(worker, 0), b(worker, 100000);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// While one thread runs a long statement, asking whether the provider is open does not wait for it.
TEST(PostgreSQLProvider, IsOpenedAnswersDuringALongStatement) {
    ScratchDb db;
    Open o(db.name());
    std::atomic<bool> done{false};
    std::thread slow([&] {
        // The SQL comment is a marker by which the other session can find this statement in
        // pg_stat_activity.
        corvane_providers_contracts_iprovider_execute_affect(o.p(), "SELECT pg_sleep(2) /* slow */", 0, nullptr);
        done = true;
    });
    // Waits until the server is seen running the statement, as starting the thread does not mean
    // that it has been sent. The polling query contains the same marker in its own text, so it
    // leaves out its own backend, or it would count itself too.
    ASSERT_TRUE(spin_until([&] {
        return db.exec("SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%/* slow */' AND pid <> pg_backend_pid()") == "1";
    }));
    EXPECT_TRUE(corvane_providers_contracts_iprovider_get_is_opened(o.p()));
    // The flag is still unset after the answer came, so the answer did not wait for the two
    // seconds of sleep to end.
    EXPECT_FALSE(done.load());
    // Joined before o and done go out of scope, since the thread uses both by reference.
    slow.join();
}

// Every type reads back as the server wrote it, whatever the local time zone.
TEST(PostgreSQLProvider, TypesRoundTrip) {
    ScratchDb db;
    // The value is copied into a string, because the pointer from g_getenv may stop being valid
    // once the variable is changed.
    const char* old_tz = g_getenv("TZ");
    std::string saved = old_tz ? old_tz : "";
    // New York is hours away from the UTC used by the sessions below, so a value turned into local
    // time on the way would show a different hour.
    g_setenv("TZ", "America/New_York", TRUE);
    tzset();
    // Type, SQL literal, expected value class and expected text, where a null text leaves the
    // value's text unchecked, as for float8. The class can depend on the width or the value:
    // bit(1) is a boolean but bit(4) a string, and dates or times such as infinity, a BC year and
    // 24:00:00 come back as strings. "char" reads as its code, so 'q' is 113, and numeric(12,4)
    // pads 1.5 to 1.5000.
    struct { const char* type; const char* literal; const char* value_class; const char* text; } cases[] = {
        {"boolean", "true", "CorvaneProvidersContractsValueBoolean", "true"},
        {"bit(1)", "B'1'", "CorvaneProvidersContractsValueBoolean", "true"},
        {"bit(4)", "B'1010'", "CorvaneProvidersContractsValueString", "1010"},
        {"\"char\"", "'q'", "CorvaneProvidersContractsValueInt8", "113"},
        {"int2", "-32768", "CorvaneProvidersContractsValueInt16", "-32768"},
        {"int4", "2147483647", "CorvaneProvidersContractsValueInt32", "2147483647"},
        {"int8", "-9223372036854775808", "CorvaneProvidersContractsValueInt64", "-9223372036854775808"},
        {"oid", "4294967295", "CorvaneProvidersContractsValueUInt64", "4294967295"},
        {"numeric", "123456789012345678901234567890.123456789012345", "CorvaneProvidersSupportsPostgreSQLNumeric",
         "123456789012345678901234567890.123456789012345"},
        {"numeric(12,4)", "1.5", "CorvaneProvidersSupportsPostgreSQLNumeric", "1.5000"},
        {"float8", "0.1", "CorvaneProvidersContractsValueDouble", nullptr},
        {"text", "'héllo ''world'''", "CorvaneProvidersContractsValueString", "héllo 'world'"},
        {"varchar(10)", "'abc'", "CorvaneProvidersContractsValueString", "abc"},
        {"uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", "CorvaneProvidersContractsValueUuid",
         "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        {"json", "'{\"a\": [1, 2]}'", "CorvaneProvidersContractsValueJson", "{\"a\": [1, 2]}"},
        {"jsonb", "'{\"b\": 1, \"a\": 2}'", "CorvaneProvidersContractsValueJson", "{\"a\": 2, \"b\": 1}"},
        {"xml", "'<a>x</a>'", "CorvaneProvidersContractsValueXml", "<a>x</a>"},
        {"point", "'(1.5,2)'", "CorvaneProvidersContractsValueGeometry", "(1.5,2)"},
        {"polygon", "'((0,0),(1,1),(1,0))'", "CorvaneProvidersContractsValueGeometry", "((0,0),(1,1),(1,0))"},
        {"interval", "'1 day 02:03:04'", "CorvaneProvidersContractsValueString", "1 day 02:03:04"},
        {"inet", "'192.168.0.1/24'", "CorvaneProvidersContractsValueString", "192.168.0.1/24"},
        {"macaddr", "'08:00:2b:01:02:03'", "CorvaneProvidersContractsValueString", "08:00:2b:01:02:03"},
        {"tsvector", "'a b'", "CorvaneProvidersContractsValueString", "'a' 'b'"},
        {"int4[]", "'{1,NULL,3}'", "CorvaneProvidersContractsValueString", "{1,NULL,3}"},
        {"int4range", "'[1,5)'", "CorvaneProvidersContractsValueString", "[1,5)"},
        {"bytea", "'\\x00ff41'", "CorvaneProvidersContractsValueBinary", "00FF41"},
        {"date", "'2024-02-29'", "CorvaneProvidersContractsValueDate", "2024-02-29"},
        {"date", "'infinity'", "CorvaneProvidersContractsValueString", "infinity"},
        {"date", "'0044-03-15 BC'", "CorvaneProvidersContractsValueString", "0044-03-15 BC"},
        {"timestamp", "'2024-03-05 10:20:30.5'", "CorvaneProvidersContractsValueDateTime", "2024-03-05 10:20:30.5"},
        {"timestamp", "'-infinity'", "CorvaneProvidersContractsValueString", "-infinity"},
        {"timestamptz", "'2024-03-05 10:20:30+00'", "CorvaneProvidersContractsValueDateTime", "2024-03-05 10:20:30+00"},
        {"time", "'13:45:30'", "CorvaneProvidersContractsValueTime", "13:45:30"},
        {"time", "'24:00:00'", "CorvaneProvidersContractsValueString", "24:00:00"},
        {"timetz", "'13:45:30+02'", "CorvaneProvidersContractsValueTime", "13:45:30+02"},
        {"money", "12.5", "CorvaneProvidersContractsValueMoney", "12.50"},
    };
    // Makes one column per case, named c0, c1 and so on, so the column number is the index into
    // cases. The parentheses around the literal matter: a cast binds tighter than a minus, so
    // -32768::int2 would first cast 32768, which is out of range for int2.
    std::string create = "CREATE TABLE v(", insert = "INSERT INTO v VALUES (";
    for (size_t i = 0; i < G_N_ELEMENTS(cases); ++i) {
        create += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].type;
        insert += (i ? ", (" : "(") + std::string(cases[i].literal) + ")::" + cases[i].type;
    }
    db.exec(create + ")");
    // The same row three times: the later rows' texts repeat the first's (and are stored once).
    for (int i = 0; i < 3; ++i) db.exec(insert + ")");
    // SET covers the ScratchDb's session, and ALTER DATABASE the sessions that start later, so it
    // has to come before the provider opens. Both then write a timestamptz in the same zone and
    // their texts can be compared.
    db.exec("SET TimeZone = 'UTC'");
    db.exec("ALTER DATABASE \"" + db.name() + "\" SET TimeZone = 'UTC'");
    Open o(db.name());
    auto m = o.model("SELECT * FROM v");
    ASSERT_TRUE(m);
    // The server's own texts, for comparison with the raw cells: the same but for an amount of
    // money, which is kept as its plain amount ("$12.50" as 12.50).
    PGresult* r = PQexec(db.conn(), "SELECT * FROM v");
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(m.get())), 3u);
    for (guint row = 0; row < 3; ++row)
        for (size_t i = 0; i < G_N_ELEMENTS(cases); ++i) {
            dravon::CellSpan raw{};
            // The raw cells are compared before the loop below asks for any value object, while
            // they still hold the server's text.
            ASSERT_TRUE(dravon::table_model_peek_raw(m.get(), row, guint(i), &raw));
            const std::string server = PQgetvalue(r, int(row), int(i));
            EXPECT_EQ(std::string(raw.data, raw.len), std::string(cases[i].type) == "money" ? "12.50" : server) << cases[i].type << " row " << row;
            // The byte after the counted length is a terminator, so a cell can also be read as a C
            // string.
            EXPECT_EQ(raw.data[raw.len], '\0');
        }
    // The rows are made last to first, so a row that holds a repeated text is made before the row
    // that holds it in full.
    for (gint row = 2; row >= 0; --row)
        for (size_t i = 0; i < G_N_ELEMENTS(cases); ++i) {
            // Adds the type and row to failures in this round, which otherwise would not say which
            // case they belong to.
            SCOPED_TRACE(std::string(cases[i].type) + " row " + std::to_string(row));
            auto v = adopt(corvane_providers_contracts_table_model_get_value_at(m.get(), gint(i), row));
            ASSERT_TRUE(v);
            // Compares the exact class by its GObject type name, so a subclass or a plain string
            // in its place does not pass.
            EXPECT_STREQ(G_OBJECT_TYPE_NAME(v.get()), cases[i].value_class);
            if (cases[i].text) {
                EXPECT_EQ(text_of(v.get()), cases[i].text);
            }
        }
    PQclear(r);
    // The zone belongs to the whole process, so later tests get the old one back. A variable that
    // was not set is removed again, since an empty TZ is not the same as none.
    if (old_tz) g_setenv("TZ", saved.c_str(), TRUE); else g_unsetenv("TZ");
    tzset();
}
