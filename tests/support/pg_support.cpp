#include "tests/support/pg_support.hpp"

#include <gtest/gtest.h>
#include <glib.h>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <unistd.h>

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

PrivateServer::PrivateServer() {
    dir_ = "/tmp/corvane-private-" + std::to_string(getpid()) + "-" + std::to_string(g_random_int_range(0, 1000000));
    if (!run("start")) {
        ADD_FAILURE() << "could not start a cluster in " << dir_;
        return;
    }
    std::ifstream in(dir_ + "/port");
    in >> port_;
}

PrivateServer::~PrivateServer() {
    std::string cmd = std::string(CORVANE_SOURCE_DIR) + "/scripts/pg-server stop " + dir_ + " --remove >/dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(cmd.c_str());
}

bool PrivateServer::run(const char* command) {
    std::string cmd = std::string(CORVANE_SOURCE_DIR) + "/scripts/pg-server " + command + " " + dir_ + " >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

bool PrivateServer::crash() { return run("crash"); }
bool PrivateServer::restart() { return run("restart"); }

}  // namespace corvane::test
