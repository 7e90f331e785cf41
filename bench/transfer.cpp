// The transfer engine, through `handle`, moving a table of 1M rows x 10 columns (with its primary key)
// between two databases of the server, next to two anchors in the same run:
// - INSERT INTO ... SELECT from a postgres_fdw foreign table of the source (run by psql);
// - `psql -c "COPY ... TO STDOUT" | psql -c "COPY ... FROM STDIN"`.
// Each measurement runs in a child process, so its peak memory is that process's own; the engine is
// also measured at 100k rows to show that its memory does not grow with the rows.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/transfer.hpp"
#include "Providers/Contracts/server.hpp"

#include <libpq-fe.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A variable that is set but empty counts as unset.
const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

// Opens a connection for this one statement and closes it again. Each statement thus runs outside
// a transaction block, which CREATE DATABASE, DROP DATABASE and VACUUM require, and no session of
// this process lingers in a database about to be dropped. Any failure ends the program with status
// 2.
void exec(const std::string& sql, const char* database = "postgres") {
    const char* keys[] = {"dbname", nullptr};
    const char* vals[] = {database, nullptr};
    // Host, port and user are not passed, so libpq takes them from the PG* environment variables.
    PGconn* c = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
        exit(2);
    }
    PQclear(r);
    PQfinish(c);
}

double now_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The caller owns the returned object and must unref it.
CorvaneProvidersContractsServer* profile() {
    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server, guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server, env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server, "postgres");
    return server;
}

// One transfer of `table` from bench_src to bench_dst through the engine, as the output page runs it.
int run_transfer(const char* table) {
    // The map duplicates keys and values with g_strdup and releases them with g_free, so the
    // temporary strings built for each call to set may go away at once.
    GeeHashMap* options = gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto set = [&](const std::string& k, const std::string& v) { gee_abstract_map_set(GEE_ABSTRACT_MAP(options), k.c_str(), v.c_str()); };
    set("OPTION|SOURCE|DATABASE", "bench_src");
    set("OPTION|SOURCE|SCHEMA", "public");
    set("OPTION|TARGET|DATABASE", "bench_dst");
    set("OPTION|TARGET|SCHEMA", "public");
    for (const char* k : {"TABLE", "RECORD", "PRIMARY", "TRANSACTION", "DROP_OBJECT", "INDEX", "UNIQUE", "CHECK"})
        set(std::string("OPTION|RESULT|") + k, "true");
    set(std::string("table|\"public\".\"") + table + "\"|MODE", "false");
    auto* transfer = corvane_brennic_transform_transfer_new(options);
    auto* server = profile();
    auto* connection = corvane_brennic_supports_database_postgre_sql_connection_new();
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(connection, server, nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        return 2;
    }
    auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer);
    // One connection serves as both source and target; the two databases are told apart by the
    // DATABASE options above.
    corvane_brennic_transform_itransform_set_server_source(t, connection);
    corvane_brennic_transform_itransform_set_server_target(t, connection);
    corvane_brennic_transform_itransform_initialize(t, nullptr);
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_itransform_set_progress(t, progress);
    corvane_brennic_transform_itransform_handle(t);
    // Reads as (errors or not exactly one object processed) ? 1 : 0, so a run that moved nothing
    // without an error also counts as failed.
    int status = progress->error_count || progress->processed_count != 1 ? 1 : 0;
    // Takes messages until the queue gives null. Each one is owned here and freed, but they are
    // shown just for a failed run.
    while (gchar* message = corvane_brennic_contracts_thread_progress_poll(progress)) {
        if (status) fprintf(stderr, "%s\n", message);
        g_free(message);
    }
    corvane_brennic_contracts_thread_progress_unref(progress);
    corvane_brennic_contracts_database_iconnection_close(connection);
    g_object_unref(connection);
    g_object_unref(server);
    g_object_unref(transfer);
    g_object_unref(options);
    return status;
}

struct Figures {
    double seconds;
    // In kB, as Linux reports ru_maxrss. For a command that starts others, such as the bash pipe,
    // it is the largest single process among those waited for, not their sum. The memory of the
    // PostgreSQL server processes is not in it.
    long peak_kb;
};

// Runs one command to its end. The time covers process start and connecting as well as the work,
// for the engine and the anchors alike.
Figures measure(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null. The other pointers borrow from args,
    // which outlives the call.
    argv.push_back(nullptr);
    const double t0 = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // Reached when execvp fails. _exit skips the stdio flush, so text still buffered by the
        // parent is not written a second time.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would mix in the
    // peaks of earlier runs.
    wait4(pid, &status, 0, &usage);
    const double t = now_s() - t0;
    // A signal or a nonzero status stops the whole benchmark, so a failed run cannot pass as a
    // fast one.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        exit(2);
    }
    return {t, usage.ru_maxrss};
}

// Calls prepare before each run, outside the timing. Keeps the shortest time but the highest peak:
// runs of 2.1, 1.9 and 2.0 s with peaks of 30000, 31000 and 30500 kB give 1.9 s and 31000 kB. With
// runs at 0 the starting values would come back.
template <typename Prepare>
Figures best_of(const std::vector<std::string>& args, Prepare prepare, int runs = 3) {
    Figures best{1e9, 0};
    for (int i = 0; i < runs; ++i) {
        prepare();
        Figures f = measure(args);
        best.seconds = std::min(best.seconds, f.seconds);
        best.peak_kb = std::max(best.peak_kb, f.peak_kb);
    }
    return best;
}

void line(const char* what, const Figures& f) { printf("  %-44s %8.3f s   peak %7.1f MB\n", what, f.seconds, f.peak_kb / 1024.0); }

// Shared by the source tables and the targets made for the anchors. SELECT * and COPY without a
// column list match columns by position, so both sides need the same list.
const char* kColumns =
    "id bigint PRIMARY KEY, t1 text, t2 text, n numeric(14,2), f float8, ts timestamptz, b bytea, i int, flag boolean, maybe text";

// Replaces any earlier table of that name in bench_src. The rows depend on g alone, so repeated
// runs move the same data.
void make_table(const std::string& name, long rows) {
    exec("DROP TABLE IF EXISTS " + name, "bench_src");
    exec("CREATE TABLE " + name + " (" + kColumns + ")", "bench_src");
    // The first text holds quotes, a comma and a line break, which a transfer has to escape
    // properly. Row 3, for example, gets n = 3.75, f = 1, a timestamp 4.5 seconds after the start,
    // flag false and a NULL in maybe.
    exec("INSERT INTO " + name + " SELECT g, 'say \"hi\", it''s ' || md5(g::text) || E'\\nline two', md5((g * 7)::text), "
         "(g * 1.25)::numeric(14,2), g / 3.0::float8, timestamptz '2024-01-01 00:00:00+00' + g * interval '1.5 second', "
         "decode(md5(g::text), 'hex'), (g % 1000)::int, g % 2 = 0, CASE WHEN g % 3 = 0 THEN NULL ELSE 'x' || g END "
         "FROM generate_series(1, " + std::to_string(rows) + ") g", "bench_src");
    // Sets the hint bits and visibility map of the new rows, so that the first transfer measured
    // does not pay for that work on behalf of the later ones.
    exec("VACUUM ANALYZE " + name, "bench_src");
}

}  // namespace

int main(int argc, char** argv) {
    // The mode measure starts in a child process. It returns before any of the setup below, which
    // would drop the databases being measured.
    if (argc == 3 && strcmp(argv[1], "--transfer") == 0) return run_transfer(argv[2]);

    // A failed run leaves through exit and skips the drops at the end, so its databases may still
    // be there.
    exec("DROP DATABASE IF EXISTS bench_src");
    exec("DROP DATABASE IF EXISTS bench_dst");
    exec("CREATE DATABASE bench_src");
    exec("CREATE DATABASE bench_dst");
    const std::string host = env("PGHOST", ""), port = env("PGPORT", "5432"), user = env("PGUSER", "postgres");
    // The foreign data setup lives in bench_dst because the INSERT ... SELECT runs there and pulls
    // the rows from bench_src.
    exec("CREATE EXTENSION postgres_fdw", "bench_dst");
    // With 10,000 rows to a fetch, the million-row table arrives in about 100 round trips.
    exec("CREATE SERVER src FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '" + host + "', port '" + port + "', dbname 'bench_src', "
         "fetch_size '10000')", "bench_dst");
    exec("CREATE USER MAPPING FOR CURRENT_USER SERVER src OPTIONS (user '" + user + "')", "bench_dst");
    // A schema of its own lets the foreign table carry the same name as the target in public.
    exec("CREATE SCHEMA fdw", "bench_dst");
    printf("transfer: ratio = anchor time / our time (goal: >= 0.8 x INSERT ... SELECT over postgres_fdw; memory flat in the rows)\n");
    for (long rows : {100000L, 1000000L}) {
        const std::string table = "bench_rows_" + std::to_string(rows);
        make_table(table, rows);
        // Copies the definition of the remote table, so it has to come after make_table.
        exec("IMPORT FOREIGN SCHEMA public LIMIT TO (" + table + ") FROM SERVER src INTO fdw", "bench_dst");
        // The anchors load into an existing empty table. Its creation is not timed, but upkeep of
        // the primary key index during the load is.
        auto fresh = [&] {
            exec("DROP TABLE IF EXISTS public." + table, "bench_dst");
            exec("CREATE TABLE public." + table + " (" + kColumns + ")", "bench_dst");
        };
        // The engine starts without a target table, so making it falls within its measured time.
        auto dropped = [&] { exec("DROP TABLE IF EXISTS public." + table, "bench_dst"); };
        printf("\n%ld rows x 10 columns, with the primary key\n", rows);
        // Shows the heading before the long runs even when stdout is a file or a pipe.
        fflush(stdout);
        // Starts this same program again, with --transfer selecting the engine run.
        Figures ours = best_of({argv[0], "--transfer", table}, dropped);
        Figures fdw = best_of({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", "bench_dst", "-c",
                               "INSERT INTO public." + table + " SELECT * FROM fdw." + table},
                              fresh);
        const std::string pipe = "psql -X -q -v ON_ERROR_STOP=1 -d bench_src -c 'COPY public." + table +
                                 " TO STDOUT' | psql -X -q -v ON_ERROR_STOP=1 -d bench_dst -c 'COPY public." + table + " FROM STDIN'";
        // Without pipefail the status would be that of the second psql alone, and a failed COPY TO
        // STDOUT could go unnoticed.
        Figures copy = best_of({"bash", "-c", "set -o pipefail; " + pipe}, fresh);
        line("transfer engine (handle)", ours);
        line("INSERT ... SELECT from postgres_fdw", fdw);
        line("psql COPY TO STDOUT | psql COPY FROM STDIN", copy);
        // Above 1 the engine is the faster one. An anchor of 4.0 s against 5.0 s for the engine
        // gives 0.80, which just meets the goal.
        printf("  ratio %.2f vs INSERT ... SELECT (fdw), %.2f vs the COPY pipe\n", fdw.seconds / ours.seconds, copy.seconds / ours.seconds);
    }
    exec("DROP DATABASE bench_dst");
    exec("DROP DATABASE bench_src");
    return 0;
}
