// Access to the disposable PostgreSQL server that the test fixture starts.
#pragma once

#include <libpq-fe.h>
#include <string>
#include <map>

namespace corvane::test {

struct PgServer {
    std::string host;  // the socket folder
    int port = 0;
    std::string user = "postgres";
};

// The project's source folder (scripts, seed files).
const char* source_dir();

// The fixture's server; fails the calling test when it is not running.
const PgServer& pg_server();

// A libpq connection to `dbname` on the test server (asserts it opened).
PGconn* pg_connect(const std::string& dbname = "postgres");

// Runs one statement on `conn`, failing the test on error; returns the first value or "".
std::string pg_exec(PGconn* conn, const std::string& sql);

// A libpq connection string naming `database` alone (any name, "=" and quotes included).
std::string conninfo(const std::string& database);

// Runs the script `file` with psql (stopping at the first error) in `database`, as `user` (the
// server's superuser when empty); returns psql's exit status, and its error output in `errors` when
// given (a test failure when not).
int psql_file(const std::string& database, const std::string& file, std::string* errors = nullptr, const std::string& user = "");

// The schema of `database` as pg_dump -s writes it, without its comment lines, blank lines and the
// lines that differ between two runs over the same schema.
std::string schema_dump(const std::string& database);

// A checksum of the rows of every table and materialized view of `database` (outside the system
// schemas), one line per relation.
std::string row_checksums(const std::string& database);

// A fresh database created for one test and dropped afterwards.
class ScratchDb {
public:
    explicit ScratchDb(const std::string& prefix = "t");
    ~ScratchDb();
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;
    const std::string& name() const { return name_; }
    PGconn* conn();                      // a connection of the test's own to the database
    std::string exec(const std::string& sql) { return pg_exec(conn(), sql); }
private:
    std::string name_;
    PGconn* conn_ = nullptr;
};

// A cluster of the test's own (scripts/pg-server in a folder under /tmp), for tests that stop or
// crash a server: the shared one must keep running for the others. Stopped and removed at the end,
// also when the test process ends without running its destructors.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    const std::string& dir() const { return dir_; }  // also its socket folder
    int port() const { return port_; }
    bool crash();    // stops at once, as a killed server would
    bool restart();  // starts again on the same port
private:
    bool run(const char* command);
    std::string dir_;
    int port_ = 0;
    int watch_ = -1;  // the watcher's standard input: it stops the cluster once this closes
    int said_ = -1;   // what the watcher says ("ready", then "stopped")
};

}  // namespace corvane::test
