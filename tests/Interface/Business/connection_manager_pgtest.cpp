// The connection manager against the test server: private profile copies, the registry, the
// "closed" clean-up, refusals, and the metadata collection's timer and thread.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"
#include "tests/Interface/shell_home.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "tests/Providers/Contracts/async_call.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Server = CorvaneProvidersContractsServer;

CorvaneInterfaceBusinessConnectionManager* manager() { return corvane_interface_business_connection_manager_get_singleton(); }

Ref<Server> profile(const char* provider = "PostgreSQL", const std::string& database = "postgres") {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider(provider));
    corvane_providers_contracts_server_set_title(server.get(), "Local");
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    return server;
}

// Opens through open_async and waits for the completion; the error lands in `error`.
Ref<Conn> open_async(Server* server, bool intellisense, Error* error = nullptr) {
    Ref<Conn> out;
    Error failure = run_async(
        [&](GAsyncReadyCallback cb, gpointer data) {
            corvane_interface_business_connection_manager_open_async(manager(), server, intellisense, cb, data);
        },
        [&](GObject* source, GAsyncResult* result, GError** e) {
            out = adopt(corvane_interface_business_connection_manager_open_finish(
                CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source), result, e));
        });
    if (error) *error = std::move(failure);
    else EXPECT_FALSE(failure) << failure->message;
    return out;
}

std::string uuid_of(Conn* conn) {
    return corvane_providers_contracts_server_get_uuid(corvane_brennic_contracts_database_iconnection_get_server(conn));
}

bool registered(const std::string& uuid) {
    auto all = business::registered_connections();
    return std::find(all.begin(), all.end(), uuid) != all.end();
}

std::string scalar(Conn* conn, const char* sql) {
    Error error;
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn, sql, nullptr, error.out()));
    EXPECT_FALSE(error) << error->message;
    if (!value) return "";
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    return text.get();
}

// Threads of this process named "Intellisense".
int collector_threads() {
    int n = 0;
    GDir* dir = g_dir_open("/proc/self/task", 0, nullptr);
    if (!dir) return -1;
    while (const char* task = g_dir_read_name(dir)) {
        std::string comm = read_file(std::string("/proc/self/task/") + task + "/comm");
        if (comm.rfind("Intellisense", 0) == 0) n++;
    }
    g_dir_close(dir);
    return n;
}

// The descriptors this process has open.
int open_descriptors() {
    int n = 0;
    GDir* dir = g_dir_open("/proc/self/fd", 0, nullptr);
    if (!dir) return -1;
    while (g_dir_read_name(dir)) n++;
    g_dir_close(dir);
    return n;
}

}  // namespace

TEST(ConnectionManager, EachOpenOfASavedProfileIsAConnectionOfItsOwn) {
    auto saved = profile();
    auto first = open_async(saved.get(), false);
    auto second = open_async(saved.get(), false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());

    std::string a = uuid_of(first.get()), b = uuid_of(second.get());
    EXPECT_NE(a, b);
    EXPECT_NE(a, corvane_providers_contracts_server_get_uuid(saved.get()));
    CString upper(g_ascii_strup(a.c_str(), -1));
    EXPECT_EQ(a, upper.get());
    for (Conn* c : {first.get(), second.get()}) {
        Server* copy = corvane_brennic_contracts_database_iconnection_get_server(c);
        EXPECT_NE(copy, saved.get());
        EXPECT_EQ(g_object_get_data(G_OBJECT(copy), "SERVER"), saved.get());
        EXPECT_EQ(scalar(c, "SELECT 40 + 2"), "42");
    }
    EXPECT_TRUE(registered(a));
    EXPECT_TRUE(registered(b));

    // Closing one leaves the other registered and working.
    corvane_brennic_contracts_database_iconnection_close(first.get());
    EXPECT_FALSE(registered(a));
    EXPECT_TRUE(registered(b));
    EXPECT_EQ(scalar(second.get(), "SELECT 'still here'"), "still here");
    corvane_brennic_contracts_database_iconnection_close(second.get());
    EXPECT_FALSE(registered(b));
}

// A long session opens and closes connections over and over (every Test, import, dump and transfer
// run opens one of its own): each takes its log file with it, so after hundreds of them the process
// holds the descriptors it began with, and the log folder holds one file for the profile, not one
// per run.
TEST(ConnectionManager, HundredsOfOpensAndClosesLeaveNoDescriptorOrLogFileBehind) {
    TempDir logs;
    corvane_brennic_foundation_logging_service_initialize("corvane-test", 2, logs.path().c_str(), 64 << 20);
    auto saved = profile();
    // One round first: libpq, GLib's worker threads and the main context keep descriptors of their own.
    {
        auto conn = open_async(saved.get(), false);
        ASSERT_TRUE(conn);
        corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    const int before = open_descriptors();
    // A descriptor or file kept per connection shows after any number of rounds; a few hundred keep
    // the test short on a loaded machine, where each open waits for a server process to start.
    for (int i = 0; i < 400; i++) {
        auto conn = open_async(saved.get(), false);
        ASSERT_TRUE(conn) << "open " << i;
        ASSERT_EQ(scalar(conn.get(), "SELECT 1"), "1");  // something for the connection's log
        corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    // Each connection ends its worker (and its socket) as its last reference goes.
    EXPECT_TRUE(spin_until([&] { return open_descriptors() <= before; }, 30000)) << open_descriptors() << " open, " << before << " before";
    auto files = files_in(logs.path());
    std::erase(files, "corvane-test.log");  // the main log, when something was written to it
    EXPECT_EQ(files, std::vector<std::string>{std::string(corvane_providers_contracts_server_get_uuid(saved.get())) + ".log"});
    corvane_brennic_foundation_logging_service_shutdown();
}

TEST(ConnectionManager, AConnectionsOwnCopyFindsThatConnection) {
    auto saved = profile();
    auto conn = open_async(saved.get(), false);
    ASSERT_TRUE(conn);
    Server* copy = corvane_brennic_contracts_database_iconnection_get_server(conn.get());
    auto again = open_async(copy, false);
    EXPECT_EQ(again.get(), conn.get());

    Error error;
    auto sync = adopt(corvane_interface_business_connection_manager_open(manager(), copy, FALSE, error.out()));
    EXPECT_EQ(sync.get(), conn.get());
    EXPECT_EQ(business::registered_connections().size(), 1u);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(ConnectionManager, OtherProvidersAreNotSupported) {
    for (const char* provider : {"SQLite", "ODBC", "MySQL", "MariaDB", "SQLServer", ""}) {
        SCOPED_TRACE(provider);
        auto saved = profile(provider);
        Error error;
        auto conn = open_async(saved.get(), true, &error);
        EXPECT_FALSE(conn);
        ASSERT_TRUE(error);
        EXPECT_STREQ(g_quark_to_string(error->domain), "UI");
        EXPECT_EQ(error->code, -1);
        EXPECT_STREQ(error->message, "This database is not supported");

        Error sync_error;
        EXPECT_EQ(corvane_interface_business_connection_manager_open(manager(), saved.get(), FALSE, sync_error.out()), nullptr);
        ASSERT_TRUE(sync_error);
        EXPECT_STREQ(sync_error->message, "This database is not supported");
    }
    EXPECT_TRUE(business::registered_connections().empty());
}

TEST(ConnectionManager, AFailedOpenRegistersNothing) {
    auto saved = profile("PostgreSQL", "no_such_database_here");
    Error error;
    auto conn = open_async(saved.get(), true, &error);
    EXPECT_FALSE(conn);
    ASSERT_TRUE(error);
    EXPECT_STREQ(g_quark_to_string(error->domain), "PostgreSQL");
    EXPECT_NE(std::string(error->message).find("no_such_database_here"), std::string::npos) << error->message;
    EXPECT_TRUE(business::registered_connections().empty());
}

TEST(ConnectionManager, TheCopyHoldsThePasswordInTheClearAndLibpqSslWords) {
    TempDir keys;
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), keys.path().c_str());
    auto saved = profile();
    corvane_providers_contracts_server_set_password(saved.get(), "s3cret");
    corvane_providers_contracts_server_set_ssl_mode(saved.get(), "verify_full");
    ASSERT_TRUE(corvane_brennic_helpers_password_helper_encrypt_password(saved.get(), nullptr));
    std::string stored = corvane_providers_contracts_server_get_password(saved.get());

    auto conn = open_async(saved.get(), false);
    ASSERT_TRUE(conn);
    Server* copy = corvane_brennic_contracts_database_iconnection_get_server(conn.get());
    EXPECT_STREQ(corvane_providers_contracts_server_get_password(copy), "s3cret");
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssl_mode(copy), "verify-full");
    // The saved profile is left as it was.
    EXPECT_EQ(corvane_providers_contracts_server_get_password(saved.get()), stored);
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssl_mode(saved.get()), "verify_full");
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

Ref<CorvaneInterfaceIntelliSenseDataHost> host_of(const std::string& uuid) {
    return adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(
        corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid.c_str()));
}

TEST(ConnectionManager, TheCollectionFillsTheHostAndEndsWithItsConnection) {
    // The completion key words live in the documents folder the application makes at start-up.
    g_mkdir_with_parents(path_join(shell_home(), "Corvane").c_str(), 0700);
    ScratchDb db("cm");
    db.exec("CREATE TABLE items (id integer PRIMARY KEY, label text)");
    business::set_collect_delay(50);
    auto saved = profile("PostgreSQL", db.name());
    auto conn = open_async(saved.get(), true);
    ASSERT_TRUE(conn);
    std::string uuid = uuid_of(conn.get());
    EXPECT_TRUE(business::has_collector(uuid.c_str()));
    auto host = host_of(uuid);
    ASSERT_TRUE(host);
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_database_default(host.get()), db.name());

    // The thread starts after the delay and fills the host from the catalogue.
    EXPECT_TRUE(spin_until([&] { return business::collector_started(uuid.c_str()); }));
    EXPECT_TRUE(spin_until([&] { return business::collector_finished(uuid.c_str()); }, 20000));
    auto tables = member_list();
    corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), tables.get(), "public", "", G_MAXINT);
    auto names = names_of(tables.get());
    EXPECT_NE(std::find(names.begin(), names.end(), "items"), names.end());

    corvane_brennic_contracts_database_iconnection_close(conn.get());
    EXPECT_FALSE(business::has_collector(uuid.c_str()));
    EXPECT_FALSE(registered(uuid));
    EXPECT_FALSE(host_of(uuid));
}

namespace {

std::vector<std::string> tables_in(CorvaneInterfaceIntelliSenseDataHost* host) {
    auto tables = member_list();
    corvane_interface_intelli_sense_data_host_get_members_by_schema(host, tables.get(), "public", "", G_MAXINT);
    return names_of(tables.get());
}
bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
// The client sessions the server lists on `db`, the test's own left out.
std::string sessions_on(ScratchDb& db) {
    return db.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                   "AND backend_type = 'client backend'");
}
std::string hold(Conn* conn, const std::string& database) {
    CString key(corvane_interface_business_connection_manager_hold_database_metadata(manager(), conn, database.c_str()));
    return str_or(key.get());
}
void release(const std::string& key) { corvane_interface_business_connection_manager_release_database_metadata(manager(), key.c_str()); }
// Holds the metadata of `database` once the connection's own collection is over and its thread
// gone, so that the database's collection runs alone; "" when that does not come or nothing is held.
std::string hold_after_own_collection(Conn* conn, const std::string& database) {
    const std::string uuid = uuid_of(conn);
    if (!spin_until([&] { return business::collector_finished(uuid.c_str()); }, 20000)) return "";
    if (!spin_until([] { return collector_threads() == 0; }, 5000)) return "";
    return hold(conn, database);
}

}  // namespace

// The metadata of another database of the server than the one a connection is on, as the worksheets
// on it hold it: one host for every holder, under a key of its own, filled with that database's
// names (not the connection's), by a collection over a connection of its own that leaves no session
// behind; it stays while one holder is left, goes with the last, and goes with the connection it
// was asked through. A connection that collects no metadata gives none.
TEST(ConnectionManager, TheMetadataOfADatabaseIsSharedByItsHoldersAndGoesWithTheLast) {
    g_mkdir_with_parents(path_join(shell_home(), "Corvane").c_str(), 0700);
    ScratchDb a("cm"), b("cm");
    a.exec("CREATE TABLE a_items (id integer)");
    b.exec("CREATE TABLE b_items (id integer, label text)");
    business::set_collect_delay(50);
    auto conn = open_async(profile("PostgreSQL", a.name()).get(), true);
    ASSERT_TRUE(conn);
    const std::string first = hold(conn.get(), b.name()), second = hold(conn.get(), b.name());
    ASSERT_NE(first, "");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, uuid_of(conn.get()));
    auto host = host_of(first);
    ASSERT_TRUE(host);
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_database_default(host.get()), b.name());
    ASSERT_TRUE(spin_until([&] { return holds(tables_in(host.get()), "b_items"); }, 20000));
    EXPECT_FALSE(holds(tables_in(host.get()), "a_items"));
    EXPECT_TRUE(spin_until([&] { return sessions_on(b) == "0"; }, 10000)) << sessions_on(b);
    EXPECT_EQ(scalar(conn.get(), "SELECT current_database()"), a.name());

    release(first);
    EXPECT_EQ(host_of(first).get(), host.get());
    EXPECT_TRUE(holds(tables_in(host.get()), "b_items"));
    release(second);
    EXPECT_FALSE(host_of(first));
    EXPECT_TRUE(tables_in(host.get()).empty());
    release(second);  // nothing left to let go of

    // Held again: a new host, which the connection's close takes with it.
    const std::string again = hold(conn.get(), b.name());
    ASSERT_NE(again, "");
    EXPECT_NE(again, first);
    EXPECT_TRUE(host_of(again));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    EXPECT_FALSE(host_of(again));
    EXPECT_EQ(hold(conn.get(), b.name()), "");
    release(again);

    auto plain = open_async(profile("PostgreSQL", a.name()).get(), false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(hold(plain.get(), b.name()), "");
    corvane_brennic_contracts_database_iconnection_close(plain.get());
}

// A collection of a database's metadata takes one session of that database, no more: a user whose
// role allows the workspace's session and one other still gets the database's names.
TEST(ConnectionManager, TheMetadataOfADatabaseIsCollectedOnASingleSession) {
    g_mkdir_with_parents(path_join(shell_home(), "Corvane").c_str(), 0700);
    ScratchDb a("cm"), b("cm");
    const std::string role = "limited_" + b.name();
    b.exec("CREATE TABLE b_items (id integer)");
    b.exec("CREATE ROLE \"" + role + "\" LOGIN CONNECTION LIMIT 2");
    b.exec("GRANT SELECT ON b_items TO \"" + role + "\"");
    struct DropRole {
        ScratchDb& db;
        std::string role;
        ~DropRole() { db.exec("DROP OWNED BY \"" + role + "\"; DROP ROLE \"" + role + "\""); }
    } drop_role{b, role};
    business::set_collect_delay(0);
    auto server = profile("PostgreSQL", a.name());
    corvane_providers_contracts_server_set_username(server.get(), role.c_str());
    auto conn = open_async(server.get(), true);
    ASSERT_TRUE(conn);
    // The workspace's own collection is over (its session gone) before the database's begins.
    const std::string key = hold_after_own_collection(conn.get(), b.name());
    ASSERT_NE(key, "");
    auto host = host_of(key);
    ASSERT_TRUE(host);
    EXPECT_TRUE(spin_until([&] { return holds(tables_in(host.get()), "b_items"); }, 20000));
    release(key);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    EXPECT_TRUE(spin_until([&] { return sessions_on(b) == "0"; }, 10000)) << sessions_on(b);
}

// The last holder lets go while the collection runs: its thread is waited for, and its connection
// is gone from the server.
TEST(ConnectionManager, LettingGoOfADatabasesMetadataStopsItsRunningCollection) {
    ScratchDb a("cm"), b("cm");
    b.exec("DO $$ BEGIN FOR i IN 1..300 LOOP EXECUTE format('CREATE TABLE t%s (a int, b text, c date)', i); END LOOP; END $$");
    business::set_collect_delay(0);
    auto conn = open_async(profile("PostgreSQL", a.name()).get(), true);
    ASSERT_TRUE(conn);
    const std::string key = hold_after_own_collection(conn.get(), b.name());
    ASSERT_NE(key, "");
    ASSERT_TRUE(spin_until([&] { return collector_threads() == 1; }, 20000));
    release(key);
    EXPECT_EQ(collector_threads(), 0);
    EXPECT_FALSE(host_of(key));
    EXPECT_TRUE(spin_until([&] { return sessions_on(b) == "0"; }, 10000)) << sessions_on(b);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(ConnectionManager, ClosingWhileTheCollectionRunsWaitsForItsThread) {
    ScratchDb db("cm");
    // Enough catalogue rows that the collection is still running when the connection closes.
    db.exec("DO $$ BEGIN FOR i IN 1..300 LOOP EXECUTE format('CREATE TABLE t%s (a int, b text, c date)', i); END LOOP; END $$");
    business::set_collect_delay(0);
    auto conn = open_async(profile("PostgreSQL", db.name()).get(), true);
    ASSERT_TRUE(conn);
    std::string uuid = uuid_of(conn.get());
    ASSERT_TRUE(spin_until([&] { return business::collector_started(uuid.c_str()); }));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    EXPECT_EQ(collector_threads(), 0);
    EXPECT_FALSE(business::has_collector(uuid.c_str()));
}

TEST(ConnectionManager, NoCollectionStartsAfterItsConnectionClosed) {
    business::set_collect_delay(200);
    auto saved = profile();
    auto conn = open_async(saved.get(), true);
    ASSERT_TRUE(conn);
    std::string uuid = uuid_of(conn.get());
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(400);
    EXPECT_FALSE(business::has_collector(uuid.c_str()));
    EXPECT_EQ(collector_threads(), 0);
}

TEST(ConnectionManager, CloseClosesEveryConnectionOnceAndStopsTheirCollections) {
    business::set_collect_delay(50);
    auto saved = profile();
    auto a = open_async(saved.get(), true);
    auto b = open_async(saved.get(), false);
    ASSERT_TRUE(a && b);
    std::string ua = uuid_of(a.get());
    EXPECT_TRUE(spin_until([&] { return business::collector_started(ua.c_str()); }));
    int closed = 0;
    for (Conn* c : {a.get(), b.get()})
        g_signal_connect_swapped(c, "closed", G_CALLBACK(+[](int* n) { ++*n; }), &closed);

    corvane_interface_business_connection_manager_close(manager());
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(business::registered_connections().empty());
    EXPECT_FALSE(business::has_collector(ua.c_str()));
    // The collection thread was waited for. A thread it started just before (its connection's
    // cancel request) carries its name until it names itself: that one is given a moment.
    EXPECT_TRUE(spin_until([] { return collector_threads() == 0; }, 2000));
    for (Conn* c : {a.get(), b.get()})
        EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(c), CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED);

    // A second close has nothing left to do.
    corvane_interface_business_connection_manager_close(manager());
    EXPECT_EQ(closed, 2);
}

// A server killed: the registered connection is no longer open once a statement found it lost (and
// could not open it again while the server is away); once the server is back, passing its own copy
// to the manager opens it again (the same connection). Nothing is run again.
TEST(ConnectionManager, AConnectionLostWithItsServerIsReopenedThroughItsCopy) {
    PrivateServer server;
    ASSERT_GT(server.port(), 0);
    auto saved = profile();
    corvane_providers_contracts_server_set_host(saved.get(), server.dir().c_str());
    corvane_providers_contracts_server_set_port(saved.get(), guint16(server.port()));
    auto conn = open_async(saved.get(), false);
    ASSERT_TRUE(conn);
    EXPECT_EQ(scalar(conn.get(), "SELECT 1"), "1");

    ASSERT_TRUE(server.crash());
    Error error;
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT 2", nullptr, error.out()), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()),
              CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED);
    EXPECT_TRUE(registered(uuid_of(conn.get())));
    ASSERT_TRUE(server.restart());

    Server* copy = corvane_brennic_contracts_database_iconnection_get_server(conn.get());
    auto again = open_async(copy, false);
    ASSERT_EQ(again.get(), conn.get());
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()),
              CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED);
    EXPECT_EQ(scalar(conn.get(), "SELECT 3"), "3");
    EXPECT_EQ(business::registered_connections().size(), 1u);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}
