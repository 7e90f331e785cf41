// Reading a schema of 5,000 tables for the object tree: the blocking fill on the main thread against
// the fill that runs on a worker thread. For each, the time until the schema is filled and the
// longest the main loop went without running (what the user feels as a frozen window), measured by a
// 1 ms timer. Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prepares a throwaway database over plain libpq, then opens one program connection to it and
// times two fills through the same adapter, each into a new schema object. The timing helper owns
// the timer and turns the main loop until the fill sets its `done` flag, so a fill may finish
// before it returns or later from a callback. Setup failures end the process with status 2. The
// database is dropped at the end, after the connection to it is closed.
constexpr int kTables = 5000;
const char* kDatabase = "bench_catalog";

// A variable that is set but empty counts as unset: PGPORT="" gives the fallback "5432".
const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A failed connect surfaces here too: libpq reports the missing or failed result as an error
// status, which ends the process.
void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
        exit(2);
    }
    PQclear(r);
}

void prepare() {
    // Connects to another database because PostgreSQL can't drop the one a session is on.
    PGconn* admin = PQconnectdb("dbname=postgres");
    // DROP and CREATE go as separate calls: several statements in one PQexec share a transaction,
    // in which neither is allowed.
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    exec(admin, std::string("CREATE DATABASE ") + kDatabase);
    PQfinish(admin);
    PGconn* c = PQconnectdb((std::string("dbname=") + kDatabase).c_str());
    // The loop runs on the server in a single statement, creating t1 to t5000 without a round trip
    // for each.
    exec(c, "DO $$ BEGIN FOR i IN 1.." + std::to_string(kTables) +
                " LOOP EXECUTE format('CREATE TABLE t%s (id integer PRIMARY KEY, label text)', i); END LOOP; END $$");
    PQfinish(c);
}

corvane::Ref<CorvaneBrennicContractsDatabaseIConnection> open_connection() {
    auto server = corvane::adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", "127.0.0.1"));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "5432"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", "postgres"));
    corvane_providers_contracts_server_set_initial(server.get(), kDatabase);
    auto conn = corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    return conn;
}

// The longest gap between runs of a 1 ms timer while `fill` runs, and the total time.
struct Figures {
    double total_ms = 0;
    double longest_gap_ms = 0;
};

// `done` and the figures live in this frame, so a fill must not touch them after setting `done`.
template <typename Fill> Figures measure(Fill fill) {
    Figures f;
    double last = now_ms();
    guint timer = g_timeout_add(1, [](gpointer data) -> gboolean {
        auto* state = static_cast<std::pair<double*, double*>*>(data);
        double t = now_ms();
        // With the last run at 10 ms and this one at 14 ms, the gap is 4 ms and replaces a smaller
        // maximum.
        if (t - *state->first > *state->second) *state->second = t - *state->first;
        *state->first = t;
        return G_SOURCE_CONTINUE;
    }, new std::pair<double*, double*>(&last, &f.longest_gap_ms));
    // Let the timer settle before the fill starts.
    for (int i = 0; i < 5; i++) g_main_context_iteration(nullptr, TRUE);
    // Drops the gaps of the settling turns, and the next line starts the first counted gap at the
    // fill.
    f.longest_gap_ms = 0;
    last = now_ms();
    double t0 = now_ms();
    bool done = false;
    fill(done);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    f.total_ms = now_ms() - t0;
    // The gap the fill itself ends in counts too.
    if (now_ms() - last > f.longest_gap_ms) f.longest_gap_ms = now_ms() - last;
    // The timer writes through pointers to `last` and `f`, so it must be gone before they are.
    g_source_remove(timer);
    return f;
}

}  // namespace

int main() {
    prepare();
    auto conn = open_connection();
    auto adapter = corvane::adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
    auto schema_of = [] { return corvane::adopt(corvane_brennic_meta_model_meta_schema_new_with_names(kDatabase, "public")); };

    auto blocking = measure([&](bool& done) {
        auto schema = schema_of();
        corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema.get(), FALSE, nullptr);
        done = true;
    });
    // Declared outside the lambda because the tables are counted after the measurement.
    auto schema = schema_of();
    auto background = measure([&](bool& done) {
        corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), schema.get(), FALSE,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                     result, nullptr);
                *static_cast<bool*>(data) = true;
            }, &done);
    });
    int filled = gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get())));
    printf("schema of %d tables (%d read)\n", kTables, filled);
    printf("  blocking fill on the main thread: %8.1f ms total, main loop stalled up to %8.1f ms\n", blocking.total_ms,
           blocking.longest_gap_ms);
    printf("  fill on a worker thread:          %8.1f ms total, main loop stalled up to %8.1f ms\n", background.total_ms,
           background.longest_gap_ms);
    // A stall of 5 ms against 500 ms prints 0.010; lower favours the worker.
    printf("  longest stall, worker / blocking: %.3f\n", background.longest_gap_ms / blocking.longest_gap_ms);
    // An open session on the database would make the DROP below fail.
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    PQfinish(admin);
    return 0;
}
