// The PostgreSQL connection against the test server: opening and closing, every execute form,
// parameters, order of asynchronous calls, the transaction lease, and its catalogue helpers.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/secret_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/iinteger.hpp"
#include "Providers/Contracts/value_null.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

// Describes the test server over TCP as user postgres, with the given database as the first one.
// Port 0 stands for the test server's own port. Tests pass port 1 to have the open refused, or the
// port of a socket they listen on themselves.
Ref<CorvaneProvidersContractsServer> profile(const std::string& database, guint16 port = 0) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), port ? port : static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    return server;
}

// Opens a connection and returns it even if the open failed: an ASSERT cannot be used in a
// function that returns a value, so the failure is only recorded. The profile's local reference
// ends here, so the connection has to keep what a later reopen needs.
Ref<Conn> open_on(const std::string& database) {
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto server = profile(database);
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// The conversion returns a string the caller owns; a null one becomes empty text.
std::string text_of(CorvaneProvidersContractsValueObject* v) {
    gchar* s = corvane_providers_contracts_value_object_to_string(v);
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

// The column comes before the row, as in the model's own call. The value is a new reference,
// released once its text is copied.
std::string cell(CorvaneProvidersContractsTableModel* model, int col, int row) {
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, col, row));
    return text_of(value.get());
}

// The table model is also a GListModel whose items are its rows, so the item count is the row
// count.
guint rows_of(CorvaneProvidersContractsTableModel* model) { return g_list_model_get_n_items(G_LIST_MODEL(model)); }

// Asynchronous completions recorded in the order they arrive, with the thread they ran on.
struct Log {
    std::vector<std::string> events;
    // Taken when the log is made, so a log has to be created on the thread that runs the main
    // loop.
    std::thread::id main = std::this_thread::get_id();
    // Stays true once a single completion has run elsewhere, so one check at the end covers the
    // whole run.
    bool off_main = false;
};

// What one asynchronous call carries to its completion. It is allocated per call and deleted by
// the completion, while the log is borrowed and must outlive the calls still pending.
struct Call {
    Log* log;
    std::string name;
};

// Finishes the call and records one event: the name and the row count, such as "3:1", or the name,
// ":error:" and the message. Tests compare these texts, so the format is part of what they check.
void on_no_query(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<Call*>(data);
    Error error;
    gint64 n = corvane_brennic_contracts_database_iconnection_execute_no_query_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                                      result, error.out());
    if (std::this_thread::get_id() != call->log->main) call->log->off_main = true;
    call->log->events.push_back(call->name + (error ? std::string(":error:") + error->message : ":" + std::to_string(n)));
    // The completion runs once per call, so this is where the record made for the call ends.
    delete call;
}

// Starts a statement without parameters and gives the completion a new record to own. It returns
// at once; the event appears when the main loop runs the completion.
void no_query_async(Conn* conn, const std::string& sql, Log* log, const std::string& name) {
    corvane_brennic_contracts_database_iconnection_execute_no_query_async(conn, sql.c_str(), nullptr, on_no_query, new Call{log, name});
}

}  // namespace

TEST(PostgreSQLConnection, OpensReportsAndClosesOnce) {
    ScratchDb db;
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    // The numbers as the tests here see them: 0 before the first open, 2 when open, 3 after a
    // failed open or a lost session, and 4 after a close.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 0);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_server(conn.get()), nullptr);
    auto server = profile(db.name());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()));
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 2);
    // The same pointer comes back, so the connection holds the caller's profile itself and not a
    // copy.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_server(conn.get()), server.get());
    // This ties the test to a server of major version 15; another one fails here although the
    // connection works.
    EXPECT_EQ(std::string(corvane_brennic_contracts_database_iconnection_get_version(conn.get())).substr(0, 2), "15");

    int closed = 0;
    on(conn.get(), "closed", [&](GObject*) { closed++; });
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    // The second close finds the connection closed and must not send the signal again.
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 4);

    // A closed connection answers with a clear error, never a crash.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), -1);
    ASSERT_TRUE(error);
    // Code -1 marks a fault of the connection, as opposed to the -2 of a statement that the server
    // rejected.
    EXPECT_EQ(error->code, -1);
    EXPECT_STREQ(error->message, "The connection is closed.");
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_as_model(conn.get(), "SELECT 1", FALSE, error.out()), nullptr);
    // Starts at a value the call would not produce, so the 0 expected below proves that the count
    // is written on failure too.
    gint count = 7;
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute(conn.get(), "SELECT 1", nullptr, &count, error.out()), nullptr);
    EXPECT_EQ(count, 0);
    bool done = false;
    // An asynchronous call on a closed connection still reports through its callback. A caller
    // that waits for the completion would otherwise wait without end.
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(
        conn.get(), "SELECT 1",
        [](GObject* s, GAsyncResult* r, gpointer d) {
            Error e;
            auto* m = corvane_brennic_contracts_database_iconnection_execute_as_model_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r, e.out());
            EXPECT_EQ(m, nullptr);
            EXPECT_TRUE(e);
            *static_cast<bool*>(d) = true;
        },
        &done);
    EXPECT_TRUE(spin_until([&] { return done; }));

    // Reopening brings it back.
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_reopen(conn.get(), error.out())) << error->message;
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT 41 + 1", nullptr, error.out()));
    EXPECT_EQ(text_of(value.get()), "42");
}

// The profile's passwords are masked in whatever text goes to a log while the connection lives.
TEST(PostgreSQLConnection, OpenConnectionKeepsItsPasswordsOutOfLogs) {
    // Runs text through the process-wide redaction and frees the returned string. No connection is
    // passed, so what is masked depends on which ones are alive.
    auto redacted = [](const char* text) {
        CString out(corvane_brennic_helpers_secret_helper_redact(text));
        return std::string(out.get());
    };
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto server = profile("postgres");
    // Three different secrets, so that the masked text below shows each kind of password is
    // registered and not just the database's.
    corvane_providers_contracts_server_set_password(server.get(), "Db-Secret-7f3a");
    corvane_providers_contracts_server_set_ssh_password(server.get(), "Ssh-Secret-7f3a");
    corvane_providers_contracts_server_set_ssl_password(server.get(), "Ssl-Secret-7f3a");
    // Before the open the secret is unknown to the redaction and passes through. Without this
    // check, a mask left by something else could make the test succeed.
    EXPECT_EQ(redacted("SELECT 'Db-Secret-7f3a'"), "SELECT 'Db-Secret-7f3a'");
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    // The mask has the same eight characters for secrets of different lengths, so it does not give
    // the length away.
    EXPECT_EQ(redacted("SELECT 'Db-Secret-7f3a', 'Ssh-Secret-7f3a', 'Ssl-Secret-7f3a'"),
              "SELECT '********', '********', '********'");
    // Dropping the last reference ends the registration, so the same text passes through unmasked
    // afterwards.
    conn.reset();
    EXPECT_EQ(redacted("SELECT 'Db-Secret-7f3a'"), "SELECT 'Db-Secret-7f3a'");
}

// What a connection runs reaches its log with every password literal masked, however the statement
// names PASSWORD before it; the statements themselves run as written (the roles exist afterwards).
TEST(PostgreSQLConnection, PasswordLiteralsNeverReachTheConnectionsLog) {
    TempDir logs;
    // The logging service is shared by the whole process, so it starts before the connection that
    // writes to it and is shut down at the end of the test.
    corvane_brennic_foundation_logging_service_initialize("corvane-test", 2, logs.path().c_str(), 1 << 20);
    ScratchDb db;
    auto server = profile(db.name());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out())) << error->message;
    // Roles belong to the whole server and not to the scratch database, so the names need a part
    // that differs between runs.
    const std::string suffix = std::to_string(g_get_monotonic_time() % 1000000);
    // Four ways to separate the word from its literal: a block comment, a line comment ended by a
    // newline, a format call that takes the password as an argument, and a statement inside a
    // string, where the quotes are doubled.
    const std::vector<std::string> statements = {
        "CREATE ROLE r1_" + suffix + " PASSWORD /* c */ 'Hidden-1a'",
        "CREATE ROLE r2_" + suffix + " PASSWORD -- note\n'Hidden-2b'",
        "DO $$BEGIN EXECUTE format('CREATE ROLE %I PASSWORD %L', 'r3_" + suffix + "', 'Hidden-3c'); END$$",
        "DO $$BEGIN EXECUTE 'CREATE ROLE r4_" + suffix + " PASSWORD ''Hidden-4d'''; END$$",
    };
    for (const auto& sql : statements) {
        // Creating a role or running a DO block affects no rows, so the returned count is not held
        // to one value. Since -1 is also what a failure returns, the check on the error below
        // decides.
        ASSERT_GE(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), sql.c_str(), nullptr, error.out()), -1);
        ASSERT_FALSE(error) << error->message;
    }
    // In the pattern the first underscore matches any one character, here the digits 1 to 4, and
    // the escaped one matches a real underscore.
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'r_\\_" + suffix + "'"), "4");
    // The log is opened under the profile's id, and its file carries the same id in its name.
    const std::string uuid = corvane_providers_contracts_server_get_uuid(server.get());
    CString recent(corvane_brennic_contracts_log_ilogger_recent(
        corvane_brennic_contracts_log_ilog_manager_open(corvane_brennic_foundation_logging_service_get_manager(), uuid.c_str()), -1));
    // The file is checked beside the recent entries, because masking in one of them would not
    // prove it in the other.
    const std::string file = read_file(logs.file(uuid + ".log"));
    for (const std::string& text : {std::string(recent.get()), file}) {
        EXPECT_NE(text.find("SQL: CREATE ROLE r1_"), std::string::npos) << text;  // the statements are logged
        for (const char* secret : {"Hidden-1a", "Hidden-2b", "Hidden-3c", "Hidden-4d"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // Dropping the scratch database would leave these roles on the server.
    for (int i = 1; i <= 4; i++) db.exec("DROP ROLE r" + std::to_string(i) + "_" + suffix);
    // The connection goes before the logging service, so that nothing it logs while ending meets a
    // service already shut down.
    conn.reset();
    corvane_brennic_foundation_logging_service_shutdown();
}

TEST(PostgreSQLConnection, FailedOpenIsStatusThreeWithAnError) {
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    // Nothing listens on port 1, so the server's machine refuses the connection at once.
    auto server = profile("postgres", 1);
    bool done = false;
    Error error;
    corvane_brennic_contracts_database_iconnection_open_async(
        conn.get(), server.get(), nullptr,
        [](GObject* s, GAsyncResult* r, gpointer d) {
            auto* out = static_cast<std::pair<bool*, Error*>*>(d);
            EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_open_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r,
                                                                                   out->second->out()));
            *out->first = true;
            // The pair was allocated for this one call and belongs to its completion. The flag and
            // the error it points to belong to the test, which waits for the flag.
            delete out;
        },
        new std::pair<bool*, Error*>(&done, &error));
    ASSERT_TRUE(spin_until([&] { return done; }, 20000));
    EXPECT_TRUE(error);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 3);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), -1);
    // A failed open and an explicit close give different messages, so a user can tell them apart.
    EXPECT_STREQ(error->message, "The connection is not open.");
}

namespace {

// A relay between a connection and the test server (over TCP) that holds back the first statement
// whose text has `marker` until release(): the connection's state meanwhile can be watched at
// leisure, whatever the machine's speed.
class HeldRelay {
public:
    // Binds to port 0 on the loopback address, so the kernel picks a free port, and reads the
    // choice back. The thread starts last, when the sockets, the pipe and the port it shares with
    // the test are set. If a step fails, no thread starts, and the destructor copes with that.
    explicit HeldRelay(std::string marker) : marker_(std::move(marker)), server_port_(pg_server().port) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(wake_) != 0) {
            ADD_FAILURE() << "no relay";
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { relay(); });
    }
    // The flag is set before the wake-up, so the woken thread sees it. The descriptors are closed
    // after the join, because the thread may be polling them until then.
    ~HeldRelay() {
        stopping_ = true;
        nudge();
        if (thread_.joinable()) thread_.join();
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0) close(fd);
    }
    guint16 port() const { return port_; }
    // The statement was seen and is held back.
    bool held() const { return held_; }
    // Sets the flag first and then wakes the thread, which sends the parked bytes at the top of
    // its loop.
    void release() {
        released_ = true;
        nudge();
    }

private:
    // The thread polls without a timeout and would sleep through a changed flag, so a byte in the
    // pipe wakes it. The pipe does not exist if the constructor gave up early.
    void nudge() {
        if (wake_[1] >= 0) [[maybe_unused]] ssize_t n = write(wake_[1], "x", 1);
    }
    // A socket may take part of the data, so this repeats until everything is sent and tries again
    // after an interrupting signal. MSG_NOSIGNAL turns a closed peer into a false result instead
    // of a SIGPIPE that would end the test process.
    static bool send_all(int fd, const char* data, size_t size) {
        while (size > 0) {
            ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    // Serves one client: waits for it, connects to the real server and then passes bytes both ways
    // until a side closes, a send fails or the relay is stopped.
    void relay() {
        pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        while (poll(waiting, 2, -1) < 0 && errno == EINTR) {}
        // Woken without a client, which is the case when the relay is destroyed before anyone
        // connected.
        if (stopping_ || !(waiting[0].revents & POLLIN)) return;
        const int client = accept(listener_, nullptr, nullptr);
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(guint16(server_port_));
        if (client >= 0 && server >= 0 && connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            std::string parked;
            char buffer[65536];
            for (bool open = true; open && !stopping_;) {
                // Release arrives as a wake-up and not as client data, so the parked bytes must be
                // sent here. The client is waiting for the answer and would send nothing more to
                // trigger it.
                if (released_ && !parked.empty()) {
                    open = send_all(server, parked.data(), parked.size());
                    parked.clear();
                }
                pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
                // An interrupted poll leaves no usable events, so the loop starts over and looks
                // at the stop flag again.
                if (poll(fds, 3, -1) < 0) continue;
                // The wake-up bytes are taken out of the pipe; left there, they would make each
                // following poll return at once.
                if (fds[2].revents & POLLIN) [[maybe_unused]] ssize_t n = read(wake_[0], buffer, sizeof buffer);
                // Hang-up and error are read like data, so that recv reports the end and the loop
                // stops.
                if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                    ssize_t n = recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    std::string chunk(buffer, size_t(n));
                    // The marker is looked for in the chunk just received, so it must be short
                    // enough to arrive in one piece, as the text of a small query does.
                    if (!held_ && chunk.find(marker_) != std::string::npos) held_ = true;
                    // Bytes join the queue before the decision to send, so whatever follows the
                    // marker is held behind it and the order is kept.
                    parked += chunk;
                    if (!held_ || released_) {
                        open = send_all(server, parked.data(), parked.size());
                        parked.clear();
                    }
                }
                // The server's answers pass even while a statement is held; just the direction to
                // the server is stopped.
                if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    ssize_t n = recv(server, buffer, sizeof buffer, 0);
                    if (n <= 0 || !send_all(client, buffer, size_t(n))) break;
                }
            }
        }
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }

    std::string marker_;
    int server_port_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    guint16 port_ = 0;
    // The test thread and the relay thread both use these flags without a lock. The other members
    // are set before the thread starts.
    std::atomic<bool> held_{false}, released_{false}, stopping_{false};
    std::thread thread_;
};

}  // namespace

// An open reads the server's version and the session's schema after the connection shows open:
// that is no statement anyone waits behind, so a page that runs its text at that moment says
// nothing about waiting. The open's read of the schema is held back on its way to the server until
// the connection was seen open meanwhile; watched without pause from the moment the open is asked
// for until it is done.
TEST(PostgreSQLConnection, AnOpenHoldsTheConnectionForNoStatement) {
    ScratchDb db;
    // The marker is part of the statement by which the open reads the session's schema. Declared
    // before the connection, the relay outlives it.
    HeldRelay relay("current_schema()");
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto server = profile(db.name(), relay.port());
    bool done = false;
    corvane_brennic_contracts_database_iconnection_open_async(
        conn.get(), server.get(), nullptr,
        [](GObject* s, GAsyncResult* r, gpointer d) {
            Error e;
            EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r,
                                                                                  e.out()))
                << e->message;
            *static_cast<bool*>(d) = true;
        },
        &done);
    // The first counts the looks that found the connection open before its completion ran, the
    // second those among them that also found it busy. The first must be above zero, or the zero
    // expected of the second would prove nothing.
    int open_before_done = 0, busy_while_open = 0;
    auto watch = [&] {
        if (!done && corvane_brennic_contracts_database_iconnection_get_status(conn.get()) == 2) {
            ++open_before_done;
            if (corvane_brennic_contracts_database_iconnection_get_busy(conn.get())) ++busy_while_open;
        }
    };
    // Ends as soon as the connection was seen open while the statement is held, and also if the
    // open completes, so that a missed marker fails quickly below instead of running into the
    // limit.
    EXPECT_TRUE(spin_until([&] {
        watch();
        return done || (open_before_done > 0 && relay.held());
    }, 20000)) << "the open's own read was not seen held";
    // If the open was already done, its statement did not pass the relay with the marker, and the
    // moment this test watches did not occur.
    EXPECT_FALSE(done) << "the open did not read the session's schema";
    relay.release();
    EXPECT_TRUE(spin_until([&] {
        watch();
        return done;
    }, 20000));
    EXPECT_GT(open_before_done, 0) << "the open's own reads were not watched";
    EXPECT_EQ(busy_while_open, 0) << "of " << open_before_done;
    // The open must not leave the connection busy after it is done either.
    EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_get_busy(conn.get()));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(PostgreSQLConnection, ExecuteFormsAndParameters) {
    ScratchDb db;
    auto conn = open_on(db.name());
    Error error;
    // The table's creation affects no rows, so the 2 comes from the insert, sent in the same text.
    ASSERT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(
                  conn.get(), "CREATE TABLE \"T t\" (id int, v text); INSERT INTO \"T t\" VALUES (1, 'a'), (2, NULL)", nullptr, error.out()),
              2);

    // Every statement gives its own result, semicolons in strings and bodies included.
    gint count = 0;
    GObject** results = corvane_brennic_contracts_database_iconnection_execute(
        conn.get(), "SELECT id, v FROM \"T t\" ORDER BY id; UPDATE \"T t\" SET v = 'x;y' WHERE id = 2; SELECT $$;$$ AS s", nullptr, &count,
        error.out());
    ASSERT_TRUE(results) << error->message;
    ASSERT_EQ(count, 3);
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(results[0]));
    EXPECT_EQ(rows_of(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(results[0])), 2u);
    // A statement that returns no rows gives its affected count as an integer object, in the place
    // of the table model.
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(results[1]));
    EXPECT_EQ(corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(results[1])), 1);
    // The third statement returns the semicolon itself, so the splitter did not cut inside the
    // dollar quotes.
    EXPECT_EQ(cell(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(results[2]), 0, 0), ";");
    for (gint i = 0; i < count; i++) g_object_unref(results[i]);
    g_free(results);
    // A text of nothing but semicolons and comments runs nothing.
    results = corvane_brennic_contracts_database_iconnection_execute(conn.get(), " ; -- nothing\n;", nullptr, &count, error.out());
    // No statements is an empty array and not null; null is kept for failure, as on the closed
    // connection.
    ASSERT_TRUE(results);
    EXPECT_EQ(count, 0);
    g_free(results);

    // Parameters become escaped literals; placeholders inside strings and comments stay.
    const char* nasty = "it's \\ $1 -- ; ü";
    // The array is made without a free function and borrows its strings, so they must live as long
    // as the calls that read it. A null entry stands for SQL NULL.
    GPtrArray* params = g_ptr_array_new();
    g_ptr_array_add(params, const_cast<char*>(nasty));
    g_ptr_array_add(params, nullptr);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(
                  conn.get(), "INSERT INTO \"T t\" VALUES (3, $1), (4, $2) -- $3 is not bound", params, error.out()),
              2);
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(
        conn.get(), "SELECT v FROM \"T t\" WHERE v = $1 AND '$2' = '$2'", params, error.out()));
    ASSERT_TRUE(value) << error->message;
    // The quote, the backslash, the $1, the comment marker and the semicolon all come back
    // unchanged, so the literal neither ended early nor had its own $1 replaced.
    EXPECT_EQ(text_of(value.get()), nasty);
    value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT count(*) FROM \"T t\" WHERE v IS NULL AND id = 4",
                                                                                   nullptr, error.out()));
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(value.get()));
    EXPECT_EQ(corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(value.get())), 1);
    // Two values were given, so $3 outside a string or a comment has nothing to bind to. The call
    // fails and names the placeholder.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT $3", params, error.out()), -1);
    EXPECT_NE(std::string(error->message).find("$3"), std::string::npos);
    g_ptr_array_unref(params);

    // No row is a ValueNull; a reader walks the rows.
    value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT 1 WHERE false", nullptr, error.out()));
    // An object that stands for null keeps a null pointer free to mean that the call failed.
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get()));
    auto reader = adopt(corvane_brennic_contracts_database_iconnection_execute_reader(conn.get(), "SELECT id FROM \"T t\" ORDER BY id", error.out()));
    ASSERT_TRUE(reader) << error->message;
    std::string ids;
    // The rows 1 and 2 from the start and 3 and 4 from the bound insert give "1234".
    while (corvane_providers_contracts_idata_reader_read(reader.get(), nullptr))
        ids += std::to_string(corvane_providers_contracts_idata_reader_get_int32(reader.get(), 0, nullptr));
    corvane_providers_contracts_idata_reader_close(reader.get(), nullptr);
    EXPECT_EQ(ids, "1234");

    // A statement error is a result fault.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_as_model(conn.get(), "SELECT * FROM nope", FALSE, error.out()), nullptr);
    // The server rejected the statement while the connection stayed good, hence -2 and not the -1
    // of a closed connection.
    EXPECT_EQ(error->code, -2);
}

TEST(PostgreSQLConnection, AsyncCallsCompleteOnTheMainLoopInOrder) {
    ScratchDb db;
    // clock_timestamp() gives the time at which the row is made, so the order of the rows by this
    // column is the order in which the inserts ran.
    db.exec("CREATE TABLE seq (n int, at timestamptz DEFAULT clock_timestamp())");
    auto conn = open_on(db.name());
    Log log;
    // A slow first call must not be overtaken by the quick ones behind it.
    no_query_async(conn.get(), "SELECT pg_sleep(0.3)", &log, "sleep");
    for (int i = 1; i <= 20; i++) no_query_async(conn.get(), "INSERT INTO seq (n) VALUES (" + std::to_string(i) + ")", &log, std::to_string(i));
    ASSERT_TRUE(spin_until([&] { return log.events.size() == 21; }, 10000));
    // Completions must arrive on the thread that runs the main loop, since callers update their
    // state there without locks.
    EXPECT_FALSE(log.off_main);
    // A SELECT reports the number of rows it returned, here the one row of pg_sleep.
    EXPECT_EQ(log.events[0], "sleep:1");
    for (int i = 1; i <= 20; i++) EXPECT_EQ(log.events[i], std::to_string(i) + ":1");
    // The events show the order of the completions; this shows that the server ran the statements
    // in that order too.
    EXPECT_EQ(db.exec("SELECT string_agg(n::text, ',' ORDER BY at) FROM seq"), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
}

namespace {
// The holder's second step: runs inside the lease because its caller's completion did.
void holder_last_step(GObject* s, GAsyncResult* r, gpointer d) {
    auto* log = static_cast<Log*>(d);
    auto* c = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s);
    // The finish call is needed although its result is ignored, as it takes what the task holds.
    corvane_brennic_contracts_database_iconnection_execute_no_query_finish(c, r, nullptr);
    log->events.push_back("holder2");
    // Blocking calls from inside the chain belong to it.
    Error e;
    auto v = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(c, "SELECT count(*) FROM t", nullptr, e.out()));
    log->events.push_back("count:" + text_of(v.get()));
    // The rollback ends the lease, and the statements that waited for it can run.
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_rollback(c, e.out()));
}
// Records the first insert's count and starts the second from inside its completion. That is what
// keeps the second in the lease; the same call made from another turn of the main loop would wait.
void holder_first_step(GObject* s, GAsyncResult* r, gpointer d) {
    auto* log = static_cast<Log*>(d);
    auto* c = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s);
    log->events.push_back("holder:" + std::to_string(corvane_brennic_contracts_database_iconnection_execute_no_query_finish(c, r, nullptr)));
    // The sleep keeps the lease held for 0.4 seconds, time for the test to start its competing
    // calls. pg_sleep gives one row, so one row is inserted.
    corvane_brennic_contracts_database_iconnection_execute_no_query_async(
        c, "INSERT INTO t SELECT 'holder2' FROM pg_sleep(0.4)", nullptr, holder_last_step, log);
}
}  // namespace

TEST(PostgreSQLConnection, TransactionLeaseHoldsOtherStatementsBack) {
    ScratchDb db;
    db.exec("CREATE TABLE t (who text)");
    auto conn = open_on(db.name());
    Log log;
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_transaction(conn.get(), error.out())) << error->message;
    // Made right after transaction(): part of the lease, and so is its completion chain.
    corvane_brennic_contracts_database_iconnection_execute_no_query_async(conn.get(), "INSERT INTO t VALUES ('holder')", nullptr,
                                                                          holder_first_step, &log);
    // Returns after the first completion, so from here on the test's own code runs outside the
    // lease while the second step is still at work.
    ASSERT_TRUE(spin_until([&] { return log.events.size() == 1; }));
    EXPECT_EQ(log.events[0], "holder:1");

    // Another page's statement, made from an unrelated main-loop turn while the holder's second
    // step runs, waits for the lease.
    no_query_async(conn.get(), "INSERT INTO t VALUES ('other')", &log, "other");
    // Another thread's blocking call waits too.
    std::string from_thread;
    // The thread writes its result to from_thread, which is read after the join and so needs no
    // lock.
    std::thread worker([&] {
        Error e;
        gint64 n = corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "INSERT INTO t VALUES ('thread')", nullptr, e.out());
        from_thread = std::to_string(n);
    });
    // A blocking call from this thread outside the lease fails at once instead of hanging.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "INSERT INTO t VALUES ('blocked')", nullptr,
                                                                              error.out()),
              -1);
    ASSERT_TRUE(error);
    // The message has to give the reason, because the same call would succeed a moment later.
    EXPECT_NE(std::string(error->message).find("transaction"), std::string::npos);

    ASSERT_TRUE(spin_until([&] { return log.events.size() >= 4; }, 5000));
    // The join comes after the main loop has run. Joined earlier, this thread would wait for a
    // worker that waits for the lease, whose end needs this very loop.
    worker.join();
    EXPECT_EQ(log.events[1], "holder2");
    EXPECT_EQ(log.events[2], "count:2");  // the holder's two rows only: nothing else landed inside
    EXPECT_EQ(log.events[3], "other:1");
    EXPECT_EQ(from_thread, "1");
    // The rolled-back rows are gone; the ones that waited ran after the transaction.
    EXPECT_EQ(db.exec("SELECT string_agg(who, ',' ORDER BY who) FROM t"), "other,thread");
}

TEST(PostgreSQLConnection, SynchronousTransactionCommits) {
    ScratchDb db;
    db.exec("CREATE TABLE t (n int)");
    auto conn = open_on(db.name());
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_transaction(conn.get(), error.out()));
    // A second transaction is refused and does not disturb the first, which still commits below.
    EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_transaction(conn.get(), error.out()));
    gint count = 0;
    GObject** results = corvane_brennic_contracts_database_iconnection_execute(conn.get(), "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)",
                                                                              nullptr, &count, error.out());
    ASSERT_TRUE(results);
    for (gint i = 0; i < count; i++) g_object_unref(results[i]);
    g_free(results);
    // db has a session of its own, so it sees committed rows alone.
    EXPECT_EQ(db.exec("SELECT count(*) FROM t"), "0");  // not visible before the commit
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_commit(conn.get(), error.out()));
    EXPECT_EQ(db.exec("SELECT count(*) FROM t"), "2");
    // The lease is over: ordinary calls run again.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "DELETE FROM t", nullptr, error.out()), 2);
}

TEST(PostgreSQLConnection, DroppingTheLastReferenceWithWorkQueuedIsSafe) {
    ScratchDb db;
    Log log;
    {
        // The connection's only reference of the test ends with this block, while five statements
        // are queued. The log is declared outside because the completions still write to it.
        auto conn = open_on(db.name());
        for (int i = 0; i < 5; i++) no_query_async(conn.get(), "SELECT pg_sleep(0.05)", &log, std::to_string(i));
    }
    // Each task holds the connection until its completion has run.
    ASSERT_TRUE(spin_until([&] { return log.events.size() == 5; }, 5000));
    // The last statement returned its row, so the queue was worked off and not cancelled.
    EXPECT_EQ(log.events.back(), "4:1");
}

namespace {

// The connections' worker threads of this process.
int thread_count() {
    // Counts the threads whose name starts with "Connection" through Linux's /proc, where each
    // thread has a directory of its own.
    int n = 0;
    if (GDir* dir = g_dir_open("/proc/self/task", 0, nullptr)) {
        while (const char* task = g_dir_read_name(dir)) {
            gchar* comm = nullptr;
            // A thread may end between the listing and this read. Then comm stays null and the
            // thread is not counted.
            g_file_get_contents((std::string("/proc/self/task/") + task + "/comm").c_str(), &comm, nullptr, nullptr);
            if (comm && g_str_has_prefix(comm, "Connection")) n++;
            g_free(comm);
        }
        g_dir_close(dir);
    }
    return n;
}

// Lists the threads for the failure message. The kernel ends a name with a newline, which
// g_strstrip removes in place.
std::string thread_names() {
    std::string out;
    if (GDir* dir = g_dir_open("/proc/self/task", 0, nullptr)) {
        while (const char* task = g_dir_read_name(dir)) {
            gchar* comm = nullptr;
            g_file_get_contents((std::string("/proc/self/task/") + task + "/comm").c_str(), &comm, nullptr, nullptr);
            out += std::string(task) + ":" + (comm ? g_strstrip(comm) : "?") + " ";
            g_free(comm);
        }
        g_dir_close(dir);
    }
    return out;
}

// Filled by the weak reference's callback, which runs on whichever thread drops the last
// reference; that is why the counters are atomic.
struct Dropped {
    std::thread::id main = std::this_thread::get_id();
    std::atomic<int> on_worker{0};
    std::atomic<int> total{0};
};

}  // namespace

// The connection dialog's Test against a server that refuses: the completion drops the connection,
// and the worker often lets go of its task after that, so the last reference goes on the worker.
// Every connection must end cleanly however its last reference went, and its thread with it.
TEST(PostgreSQLConnection, LastReferenceDroppedOnTheWorkerIsSafe) {
    // On one processor the main thread, woken by a completion, runs before the worker gets back to
    // its task: the worker then holds the last reference. Threads started from here inherit it.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor that this process may use. Processor 0 may be outside the allowed
    // set, for example in a container.
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // The refused open ends quickly, which makes hundreds of rounds affordable.
    auto refused = profile("postgres", 1);
    // Threads of connections from earlier tests may still exist, so the end is compared with this
    // number and not with zero.
    const int before = thread_count();
    Dropped dropped;
    // Stops after 25 drops on the worker or after 400 rounds, since which thread drops last
    // depends on the scheduler.
    for (int i = 0; i < 400 && dropped.on_worker.load() < 25; i++) {
        auto* conn = corvane_brennic_supports_database_postgre_sql_connection_new();
        // The callback runs while the object is being disposed of, on the thread that let go of it
        // last, so comparing thread ids tells which side that was.
        g_object_weak_ref(G_OBJECT(conn), [](gpointer data, GObject*) {
            auto* d = static_cast<Dropped*>(data);
            if (std::this_thread::get_id() != d->main) d->on_worker++;
            d->total++;
        }, &dropped);
        bool done = false;
        corvane_brennic_contracts_database_iconnection_open_async(
            conn, refused.get(), nullptr,
            [](GObject* s, GAsyncResult* r, gpointer d) {
                Error e;
                EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_open_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r, e.out()));
                *static_cast<bool*>(d) = true;
            },
            &done);
        g_object_unref(conn);  // the open's task holds it now
        // Wait in the main loop's poll, as a window does, so the completion wakes it at once.
        guint guard = g_timeout_add(20000, [](gpointer d) { *static_cast<bool*>(d) = true; return G_SOURCE_REMOVE; }, &done);
        while (!done) g_main_context_iteration(nullptr, TRUE);
        g_source_remove(guard);
    }
    // New threads inherit the setting, so it is restored before the connection at the end of the
    // test starts one.
    sched_setaffinity(0, sizeof saved, &saved);
    // The last objects and threads may still be ending, so this waits for them. A worker that did
    // not stop would keep the count above the starting number.
    EXPECT_TRUE(spin_until([&] { return dropped.total.load() > 0 && thread_count() <= before; }, 20000))
        << thread_count() - before << " worker threads still running: " << thread_names();
    // Printed and not checked, because a run in which the worker did not come last is possible and
    // no fault.
    std::printf("last reference dropped on the worker %d times of %d\n", dropped.on_worker.load(), dropped.total.load());
    // Still alive and usable afterwards.
    ScratchDb db;
    auto conn = open_on(db.name());
    Error error;
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), 1);
}

// Closing a connection whose statement still runs asks the server to cancel it and returns at once:
// if the close waited for the statement (an hour), the test would time out.
TEST(PostgreSQLConnection, ClosingDuringAStatementCancelsItAndDoesNotWait) {
    ScratchDb db;
    auto conn = open_on(db.name());
    Error error;
    // The server process is identified first, so that a second session can watch it after this
    // connection is closed.
    auto pid = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT pg_backend_pid()", nullptr,
                                                                                     error.out()));
    ASSERT_TRUE(pid);
    const std::string backend = text_of(pid.get());
    Log log;
    no_query_async(conn.get(), "SELECT pg_sleep(3600)", &log, "sleep");
    // The watching query contains the searched text itself; the condition on the process id keeps
    // it from finding itself.
    const std::string running = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + backend + " AND query LIKE '%pg_sleep(3600)%'";
    // The close must meet a statement that the server is already running. Closed earlier, the
    // statement might not have been sent, and no cancellation would be seen.
    ASSERT_TRUE(spin_until([&] { return db.exec(running) == "1"; }, 10000));
    int closed = 0;
    on(conn.get(), "closed", [&](GObject*) { closed++; });
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    // Checked before the main loop runs again, so the close did its part without waiting for the
    // statement's completion.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 4);
    // The statement ends with the server's cancellation, and the server's backend goes away.
    ASSERT_TRUE(spin_until([&] { return log.events.size() == 1; }, 20000));
    // The completion still arrives after the close and carries the server's own text, so the
    // cancel request reached the server.
    EXPECT_NE(log.events[0].find("canceling statement due to user request"), std::string::npos) << log.events[0];
    // The session must end too, not just the statement, or closed connections would pile up on the
    // server.
    EXPECT_TRUE(spin_until([&] { return db.exec("SELECT count(*) FROM pg_stat_activity WHERE pid = " + backend) == "0"; }, 20000));
    // Opened again, it works as before.
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_reopen(conn.get(), error.out())) << error->message;
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), 1);
}

// A connection the server dropped (its backend ended while the connection was idle) is opened again
// for the next statement, on a new session; nothing is run again. Where that would lose work without
// a word, inside a lease or in a session the user left inside a transaction block, the loss is said
// once (the transaction's changes are gone), and the statement after runs on the new session.
TEST(PostgreSQLConnection, ALostConnectionIsOpenedAgainForTheNextStatement) {
    // Idle has nothing to lose. OpenBegin starts a transaction by plain SQL, so the connection
    // learns of it from the session's state. Lease starts it through the connection's own call.
    enum class Before { Idle, OpenBegin, Lease };
    const struct {
        const char* name;
        Before before;
    } cases[] = {{"idle", Before::Idle}, {"a BEGIN left open", Before::OpenBegin}, {"inside a lease", Before::Lease}};
    // The same text is expected in both cases that lose work, whichever way the transaction was
    // started.
    const char* const kSaid = "The connection to the server was lost during a transaction, whose changes are gone; it is opened "
                              "again for the next statement.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDb db;
        db.exec("CREATE TABLE t (a int)");
        auto conn = open_on(db.name());
        Error error;
        auto pid = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT pg_backend_pid()", nullptr,
                                                                                         error.out()));
        ASSERT_TRUE(pid);
        const std::string backend = text_of(pid.get());
        if (c.before == Before::OpenBegin) {
            // BEGIN affects no rows, hence 0, and leaves the session inside a transaction block
            // without a lease.
            EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "BEGIN", nullptr, error.out()), 0);
            EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "INSERT INTO t VALUES (1)", nullptr,
                                                                                     error.out()), 1);
        } else if (c.before == Before::Lease) {
            ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_transaction(conn.get(), error.out()));
            EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "INSERT INTO t VALUES (1)", nullptr,
                                                                                     error.out()), 1);
        }
        // Ended from another session, so the connection under test gets no sign of it until it
        // next uses its socket.
        db.exec("SELECT pg_terminate_backend(" + backend + ")");
        // Waited for without running the main loop, which would end the lease of this turn.
        bool gone = false;
        // Waits up to 1000 times 20 ms, about 20 seconds, for the server process to be gone. Going
        // on earlier could let the next statement reach a session that is still ending.
        for (int i = 0; i < 1000 && !gone; i++) {
            gone = db.exec("SELECT count(*) FROM pg_stat_activity WHERE pid = " + backend) == "0";
            if (!gone) g_usleep(20000);
        }
        ASSERT_TRUE(gone);

        if (c.before != Before::Idle) {
            // This insert must not run on the new session: it would be committed alone, although
            // it was meant to be part of a transaction that no longer exists.
            EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "INSERT INTO t VALUES (2)", nullptr,
                                                                                     error.out()), -1);
            ASSERT_TRUE(error);
            EXPECT_STREQ(error->message, kSaid);
            // The loss leaves the connection as lost and not as open; the next statement opens it
            // again.
            EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 3);
        }
        if (c.before == Before::Lease) {
            // The lease ends with its rollback, which has nothing left to roll back.
            EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_rollback(conn.get(), error.out()));
            // The rollback reports failure and still ends the lease. If it did not, other callers
            // would wait for a transaction that is gone.
            EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_get_busy(conn.get()));
        }
        auto now = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT pg_backend_pid()", nullptr,
                                                                                         error.out()));
        ASSERT_TRUE(now) << (error ? error->message : "");
        // Another process id means a new session; the old one was not revived.
        EXPECT_NE(text_of(now.get()), backend);
        EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 2);
        // Nothing of the lost transaction, and nothing run again.
        EXPECT_EQ(db.exec("SELECT count(*) FROM t"), "0");
    }
}

// The server itself went away: a statement says that the connection was lost and could not be
// opened again, and the connection stays lost; once the server is back, the next statement opens it
// again and runs. An explicit reopen works as well.
TEST(PostgreSQLConnection, ALostConnectionWaitsForItsServer) {
    // This test stops its server, so it uses one of its own and leaves the shared one running for
    // the other tests.
    PrivateServer server;
    ASSERT_GT(server.port(), 0);
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto saved = profile("postgres");
    // A directory as host makes libpq use the Unix socket in it, so this profile does not go over
    // TCP as the others do.
    corvane_providers_contracts_server_set_host(saved.get(), server.dir().c_str());
    corvane_providers_contracts_server_set_port(saved.get(), guint16(server.port()));
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), saved.get(), nullptr, error.out()));
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), 1);

    ASSERT_TRUE(server.crash());
    // The second round shows that the failed attempt did not turn into a lasting state: the next
    // statement tries to open again and reports the same.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), -1);
        ASSERT_TRUE(error);
        EXPECT_TRUE(g_str_has_prefix(error->message, "The connection to the server was lost, and opening it again failed: "))
            << error->message;
        EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 3);
    }
    ASSERT_TRUE(server.restart());
    // No reopen is called here. The statement opens the connection by itself and runs, since no
    // transaction was lost.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), 1)
        << (error ? error->message : "");
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 2);

    // Called on a connection that is already open again, an explicit reopen has to succeed as
    // well.
    ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_reopen(conn.get(), error.out())) << error->message;
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), 1);
}

// A host that takes the connection and never answers: the open ends with libpq's timeout, after the
// network settings' connect timeout.
TEST(PostgreSQLConnection, AnOpenToAHostThatNeverAnswersTimesOut) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero, so the kernel chooses one, and getsockname reads it back below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);  // the kernel takes connections; nobody ever answers them
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    auto network = adopt(corvane_brennic_contracts_setting_network_setting_new());
    // Pins the default of 15; the next line lowers it to keep the test short.
    EXPECT_EQ(corvane_brennic_contracts_setting_network_setting_get_connect_timeout(network.get()), 15u);
    corvane_brennic_contracts_setting_network_setting_set_connect_timeout(network.get(), 2);
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto server = profile("postgres", ntohs(address.sin_port));
    bool done = false;
    Error error;
    // The record lives on this stack frame, so the completion has to run before the test returns.
    struct Out { bool* done; Error* error; } out{&done, &error};
    // The network settings go in as the third argument, where the other tests pass null.
    corvane_brennic_contracts_database_iconnection_open_async(
        conn.get(), server.get(), G_OBJECT(network.get()),
        [](GObject* s, GAsyncResult* r, gpointer d) {
            auto* o = static_cast<Out*>(d);
            EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_open_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r,
                                                                                   o->error->out()));
            *o->done = true;
        },
        &out);
    // Well before the minute or more an open waits without a timeout.
    ASSERT_TRUE(spin_until([&] { return done; }, 40000));
    ASSERT_TRUE(error);
    // The wording is libpq's own, which shows that its timeout ended the open and not a refusal.
    EXPECT_NE(std::string(error->message).find("timeout expired"), std::string::npos) << error->message;
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 3);
    // Kept open until now, because closing it earlier would end the attempt with a connection
    // error instead of the timeout.
    close(listener);
}

TEST(PostgreSQLConnection, CatalogueAndObjectListsThroughTheConnection) {
    ScratchDb db;
    // The single quote in the schema's name tests literals, and the double quote in the table's
    // name tests quoted identifiers.
    db.exec("CREATE SCHEMA \"S'c\"");
    db.exec("CREATE TABLE \"S'c\".\"Ta\"\"b\" (id int PRIMARY KEY, v text NOT NULL DEFAULT '')");
    db.exec("CREATE INDEX \"I x\" ON \"S'c\".\"Ta\"\"b\" (v)");
    db.exec("CREATE FUNCTION \"S'c\".f(a int) RETURNS int LANGUAGE sql AS 'SELECT a'");
    db.exec("CREATE PROCEDURE \"S'c\".p() LANGUAGE sql AS 'SELECT 1'");
    auto conn = open_on(db.name());
    Error error;

    // The adapter comes from the connection here, so its queries run through the connection and
    // not through a runner of the test's own.
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(db.name().c_str(), "S'c", "Ta\"b"));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), TRUE, error.out())) << error->message;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table.get());
    ASSERT_EQ(gee_collection_get_size(GEE_COLLECTION(columns)), 2);
    // The list hands out a new reference, released after the check.
    auto* first = static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), 0));
    EXPECT_TRUE(corvane_brennic_meta_model_meta_column_get_is_primary_key(first));
    g_object_unref(first);

    auto explorer = adopt(corvane_brennic_contracts_database_iconnection_explorer(conn.get()));
    auto tables = adopt(corvane_brennic_contracts_database_iexplorable_load_objects(explorer.get(), db.name().c_str(), "S'c",
                                                                                   CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, nullptr, error.out()));
    ASSERT_TRUE(tables) << error->message;
    ASSERT_EQ(rows_of(tables.get()), 1u);
    // The name comes back as stored, with one quote, not in the doubled SQL spelling.
    EXPECT_EQ(cell(tables.get(), 0, 0), "Ta\"b");
    auto routines = adopt(corvane_brennic_contracts_database_iexplorable_load_objects(explorer.get(), db.name().c_str(), "S'c",
                                                                                     CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE, nullptr, error.out()));
    ASSERT_EQ(rows_of(routines.get()), 2u);
    // The columns used are the name, the kind and the arguments. Functions and procedures share
    // one list, sorted here as f before p.
    EXPECT_EQ(cell(routines.get(), 0, 0) + "/" + cell(routines.get(), 1, 0) + "/" + cell(routines.get(), 2, 0), "f/FUNCTION/a integer");
    EXPECT_EQ(cell(routines.get(), 0, 1) + "/" + cell(routines.get(), 1, 1), "p/PROCEDURE");
    auto indexes = adopt(corvane_brennic_contracts_database_iexplorable_load_objects(explorer.get(), db.name().c_str(), "S'c",
                                                                                    CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX, nullptr, error.out()));
    ASSERT_EQ(rows_of(indexes.get()), 2u);
    EXPECT_EQ(cell(indexes.get(), 0, 0) + "/" + cell(indexes.get(), 1, 0), "I x/Ta\"b");
    // Users belong to the server and not to a schema, so the schema is empty. At least one is
    // expected, as the tests themselves log in as postgres.
    auto users = adopt(corvane_brennic_contracts_database_iexplorable_load_objects(explorer.get(), db.name().c_str(), "",
                                                                                  CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER, "login", error.out()));
    ASSERT_GE(rows_of(users.get()), 1u);
    auto none = adopt(corvane_brennic_contracts_database_iexplorable_load_objects(explorer.get(), db.name().c_str(), "",
                                                                                 CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_BACKUP, nullptr, error.out()));
    // A kind with nothing to show gives a model without rows.
    EXPECT_EQ(rows_of(none.get()), 0u);

    // The helpers are new objects each time.
    auto s1 = adopt(corvane_brennic_contracts_database_iconnection_statement(conn.get()));
    auto s2 = adopt(corvane_brennic_contracts_database_iconnection_statement(conn.get()));
    // Both are alive at the same time, so different pointers mean two objects and not one address
    // used twice.
    EXPECT_NE(s1.get(), s2.get());
}

TEST(PostgreSQLConnection, EveryAsyncFormHandsBackItsResult) {
    ScratchDb db;
    auto conn = open_on(db.name());
    // The four callbacks append to one list. They run on the main loop one after another, so no
    // lock is needed and the order of the entries is the order of completion.
    struct State {
        std::vector<std::string> got;
    } state;
    GPtrArray* params = g_ptr_array_new();
    g_ptr_array_add(params, const_cast<char*>("7"));
    corvane_brennic_contracts_database_iconnection_execute_async(
        conn.get(), "SELECT $1::int AS a; SELECT 2 AS b", params,
        [](GObject* s, GAsyncResult* r, gpointer d) {
            gint count = 0;
            GObject** items = corvane_brennic_contracts_database_iconnection_execute_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r,
                                                                                           &count, nullptr);
            std::string text = "execute:" + std::to_string(count);
            for (gint i = 0; i < count; i++) {
                text += ":" + cell(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(items[i]), 0, 0);
                // The callback owns the items and the array: the items are released one by one and
                // then the array is freed.
                g_object_unref(items[i]);
            }
            g_free(items);
            static_cast<State*>(d)->got.push_back(text);
        },
        &state);
    g_ptr_array_unref(params);  // the call keeps its own copy
    corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(
        conn.get(), "SELECT 'x''y'", nullptr,
        [](GObject* s, GAsyncResult* r, gpointer d) {
            auto v = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s),
                                                                                                   r, nullptr));
            static_cast<State*>(d)->got.push_back("scalar:" + text_of(v.get()));
        },
        &state);
    // The reader is handed back with its rows still to be read, so the callback walks them itself
    // and counts three.
    corvane_brennic_contracts_database_iconnection_execute_reader_async(
        conn.get(), "SELECT generate_series(1, 3)",
        [](GObject* s, GAsyncResult* r, gpointer d) {
            auto reader = adopt(corvane_brennic_contracts_database_iconnection_execute_reader_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s),
                                                                                                     r, nullptr));
            int n = 0;
            while (reader && corvane_providers_contracts_idata_reader_read(reader.get(), nullptr)) n++;
            static_cast<State*>(d)->got.push_back("reader:" + std::to_string(n));
        },
        &state);
    // Queued behind the three statements, the reopen must wait for them; if it ran first, it would
    // cut them off.
    corvane_brennic_contracts_database_iconnection_reopen_async(
        conn.get(),
        [](GObject* s, GAsyncResult* r, gpointer d) {
            Error e;
            bool ok = corvane_brennic_contracts_database_iconnection_reopen_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(s), r, e.out());
            static_cast<State*>(d)->got.push_back(std::string("reopen:") + (ok ? "ok" : e->message));
        },
        &state);
    ASSERT_TRUE(spin_until([&] { return state.got.size() == 4; }));
    // "execute:2:7:2" reads as two results with the values 7, from the bound parameter, and 2. The
    // doubled quote in 'x''y' comes back as one.
    EXPECT_EQ(state.got, (std::vector<std::string>{"execute:2:7:2", "scalar:x'y", "reader:3", "reopen:ok"}));
    // The reopen came last, so the connection must be left open.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), 2);
}
