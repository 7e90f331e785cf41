#include "tests/support/pg_support.hpp"

#include <gtest/gtest.h>
#include <glib.h>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <sys/wait.h>
#include <vector>

namespace corvane::test {

const char* source_dir() { return CORVANE_SOURCE_DIR; }

const PgServer& pg_server() {
    static PgServer server = [] {
        PgServer s;
        const char* dir = g_getenv("CORVANE_PGTEST_DIR");
        s.host = dir ? dir : CORVANE_PGTEST_DIR;
        std::ifstream in(s.host + "/port");
        in >> s.port;
        return s;
    }();
    if (server.port == 0)
        ADD_FAILURE() << "the test PostgreSQL server is not running (start it with: ctest -L pg, or "
                         "scripts/pg-server start " << server.host << ")";
    return server;
}

PGconn* pg_connect(const std::string& dbname) {
    const PgServer& s = pg_server();
    std::string port = std::to_string(s.port);
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* vals[] = {s.host.c_str(), port.c_str(), s.user.c_str(), dbname.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 0);
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    return c;
}

std::string pg_exec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    auto st = PQresultStatus(r);
    std::string out;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        ADD_FAILURE() << "SQL failed: " << sql << "\n" << PQerrorMessage(conn);
    } else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) {
        out = PQgetvalue(r, 0, 0);
    }
    PQclear(r);
    return out;
}

std::string conninfo(const std::string& database) {
    std::string value;
    for (char c : database) {
        if (c == '\'' || c == '\\') value += '\\';
        value += c;
    }
    return "dbname='" + value + "'";
}

namespace {

// Runs a client program of the server on the test server; its standard output, or "" with a test
// failure when it fails (its error output in `errors` instead, when given).
int run_client(const std::vector<std::string>& args, std::string* out, std::string* errors, const std::string& user = "") {
    const PgServer& s = pg_server();
    std::vector<std::string> argv = args;
    const std::string port = std::to_string(s.port);
    argv.insert(argv.begin() + 1, {"-h", "127.0.0.1", "-p", port, "-U", user.empty() ? s.user : user});
    std::vector<gchar*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    gchar* output = nullptr;
    gchar* error_output = nullptr;
    gint status = -1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, raw.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &output, &error_output, &status, &error)) {
        ADD_FAILURE() << argv[0] << ": " << error->message;
        g_error_free(error);
        return -1;
    }
    if (out) *out = output ? output : "";
    if (errors) *errors = error_output ? error_output : "";
    else if (error_output && *error_output) ADD_FAILURE() << argv[0] << ": " << error_output;
    g_free(output);
    g_free(error_output);
    return g_spawn_check_wait_status(status, nullptr) ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int psql_file(const std::string& database, const std::string& file, std::string* errors, const std::string& user) {
    return run_client({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", conninfo(database), "-f", file}, nullptr, errors, user);
}

std::string schema_dump(const std::string& database) {
    std::string out;
    EXPECT_EQ(run_client({"pg_dump", "-s", "-d", conninfo(database)}, &out, nullptr), 0);
    std::string kept;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        // Comments, blank lines, and the per-run key of newer pg_dumps' restrict lines.
        if (line.empty() || line.rfind("--", 0) == 0 || line.rfind("\\restrict", 0) == 0 || line.rfind("\\unrestrict", 0) == 0) continue;
        kept += line + "\n";
    }
    return kept;
}

std::string row_checksums(const std::string& database) {
    PGconn* c = pg_connect(database);
    PGresult* r = PQexec(c, "SELECT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.relname) FROM pg_catalog.pg_class c "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'm', 'p') "
                            "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1");
    std::string out;
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); i++) {
        const std::string relation = PQgetvalue(r, i, 0);
        out += relation + " " +
               pg_exec(c, "SELECT count(*) || ' ' || md5(coalesce(string_agg(t::text, '|' ORDER BY t::text COLLATE \"C\"), '')) FROM " +
                              relation + " t") +
               "\n";
    }
    PQclear(r);
    PQfinish(c);
    return out;
}

ScratchDb::ScratchDb(const std::string& prefix) {
    static std::atomic<int> counter{0};
    name_ = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(g_random_int_range(0, 1000000));
    PGconn* admin = pg_connect("postgres");
    pg_exec(admin, "CREATE DATABASE \"" + name_ + "\"");
    PQfinish(admin);
}

ScratchDb::~ScratchDb() {
    if (conn_) PQfinish(conn_);
    PGconn* admin = pg_connect("postgres");
    pg_exec(admin, "DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
    PQfinish(admin);
}

PGconn* ScratchDb::conn() {
    if (!conn_) conn_ = pg_connect(name_);
    return conn_;
}

namespace {

// A line the cluster's watcher said, without its end; "" when it said nothing more.
std::string said_by(int fd) {
    std::string line;
    char c;
    for (;;) {
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') return line;
        line += c;
    }
}

}  // namespace

// The cluster is started by a watcher (scripts/pg-server watch) in a session of its own, whose
// standard input is a pipe that only this process holds: its end here is close-on-exec from the
// start, so no program started from here (a server started again by restart() included) holds it
// too. However this process ends, by this destructor or without it (killed on a timeout, aborted,
// _exit), the pipe closes with it and the watcher stops and removes the cluster.
PrivateServer::PrivateServer() {
    dir_ = std::string(CORVANE_PRIVATE_PREFIX) + "-" + std::to_string(getpid()) + "-" + std::to_string(g_random_int_range(0, 1000000));
    const std::string script = std::string(CORVANE_SOURCE_DIR) + "/scripts/pg-server";
    const gchar* argv[] = {"setsid", script.c_str(), "watch", dir_.c_str(), nullptr};
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the watcher of " << dir_;
        return;
    }
    GError* error = nullptr;
    const bool spawned = g_spawn_async_with_pipes_and_fds(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                                                          nullptr, nullptr, input[0], output[1], -1, nullptr, nullptr, 0, nullptr, nullptr,
                                                          nullptr, nullptr, &error);
    close(input[0]);
    close(output[1]);
    watch_ = input[1];
    said_ = output[0];
    if (!spawned) {
        ADD_FAILURE() << "could not start a cluster in " << dir_ << ": " << error->message;
        g_error_free(error);
        return;
    }
    if (said_by(said_) != "ready") {
        ADD_FAILURE() << "could not start a cluster in " << dir_;
        return;
    }
    std::ifstream in(dir_ + "/port");
    in >> port_;
}

PrivateServer::~PrivateServer() {
    if (watch_ >= 0) close(watch_);
    // The watcher says "stopped" once the cluster is gone (or ends without a word).
    if (said_ >= 0) {
        said_by(said_);
        close(said_);
    }
}

bool PrivateServer::run(const char* command) {
    std::string cmd = std::string(CORVANE_SOURCE_DIR) + "/scripts/pg-server " + command + " " + dir_ + " >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

bool PrivateServer::crash() { return run("crash"); }
bool PrivateServer::restart() { return run("restart"); }

}  // namespace corvane::test
