// The SQL-script executor and the SQL dump tool, through their workers, next to psql and pg_dump in
// the same run:
// - a script of 100,000 INSERT statements run by the executor's worker (autocommit, one statement at
//   a time through the shared splitter) next to `psql -q -f` of the same file (also autocommit);
// - a table of 1M rows x 10 columns dumped by the dump tool's worker (DDL, INSERT rows, keys) next to
//   `pg_dump --inserts -t` of it; plain `pg_dump -t` (COPY) is printed for reference.
// Each measurement runs in a child process, so its peak memory is that process's own; the dump is
// also measured at 100k rows to show that its memory does not grow with the rows.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "Providers/Contracts/server.hpp"

#include <glib/gstdio.h>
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

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

void exec(const std::string& sql) {
    const char* keys[] = {"dbname", nullptr};
    const char* vals[] = {"postgres", nullptr};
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

CorvaneProvidersContractsServer* profile() {
    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server, guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server, env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server, "postgres");
    return server;
}

// What a finished run reported: its counts and the messages it left.
int report(CorvaneBrennicContractsThreadProgress* progress) {
    int failures = int(progress->error_count);
    while (gchar* message = corvane_brennic_contracts_thread_progress_poll(progress)) {
        if (failures || !strstr(message, "finished")) fprintf(stderr, "%s\n", message);
        g_free(message);
    }
    return failures ? 1 : 0;
}

int run_execute(const char* path) {
    auto* server = profile();
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    GFile* file = g_file_new_for_path(path);
    auto* host = corvane_interface_executor_thread_run_host_construct(CORVANE_INTERFACE_TYPE_EXECUTOR_THREAD_RUN_HOST, progress, server,
                                                                      "postgres", file, "UTF-8", FALSE);
    corvane_interface_executor_thread_run_host_thread_func(host);  // on this thread; drops the host
    int status = report(progress);
    if (progress->processed_count != 100000) status = 1;
    g_object_unref(file);
    g_object_unref(server);
    corvane_brennic_contracts_thread_progress_unref(progress);
    return status;
}

int run_dump(const char* table, const char* path) {
    auto* server = profile();
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    GFile* file = g_file_new_for_path(path);
    // The dump of one ticked table, on this thread, as the window's worker writes it.
    auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(connection, server, nullptr, &error)) {
        fprintf(stderr, "%s\n", error->message);
        g_error_free(error);
        return 1;
    }
    auto* objects = gee_array_list_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT, reinterpret_cast<GBoxedCopyFunc>(g_object_ref), g_object_unref,
                                       nullptr, nullptr, nullptr);
    auto* meta = corvane_brennic_meta_model_meta_table_new_with_names("postgres", "public", table);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(objects), meta);
    g_object_unref(meta);
    progress->total_count = 1;
    auto* host = corvane_interface_dumper_thread_run_host_construct(CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, progress, connection, objects,
                                                                    "PostgreSQL", file, "DATABASE, SCHEMA, TABLE, VIEW, FUNCTION");
    corvane_interface_dumper_thread_run_host_thread_func(host);  // on this thread; drops the host
    g_object_unref(objects);
    corvane_brennic_contracts_database_iconnection_close(connection);
    g_object_unref(connection);
    int status = report(progress);
    g_object_unref(file);
    g_object_unref(server);
    corvane_brennic_contracts_thread_progress_unref(progress);
    return status;
}

struct Figures {
    double seconds;
    long peak_kb;
};

Figures measure(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double t0 = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double t = now_s() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        exit(2);
    }
    return {t, usage.ru_maxrss};
}

// Best time of a few runs (other work on the machine only adds time); the largest peak.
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

void line(const char* what, const Figures& f) { printf("  %-36s %8.3f s   peak %7.1f MB\n", what, f.seconds, f.peak_kb / 1024.0); }

double megabytes(const std::string& path) {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? double(st.st_size) / 1048576.0 : 0.0;
}

void make_table(const std::string& name, long rows) {
    exec("DROP TABLE IF EXISTS " + name);
    exec("CREATE TABLE " + name + " AS SELECT g::bigint AS id, "
         "'say \"hi\", it''s ' || md5(g::text) || E'\\nline two' AS t1, md5((g * 7)::text) AS t2, "
         "(g * 1.25)::numeric(14,2) AS n, g / 3.0::float8 AS f, "
         "timestamptz '2024-01-01 00:00:00+00' + g * interval '1.5 second' AS ts, decode(md5(g::text), 'hex') AS b, "
         "(g % 1000)::int AS i, g % 2 = 0 AS flag, CASE WHEN g % 3 = 0 THEN NULL ELSE 'x' || g END AS maybe "
         "FROM generate_series(1, " + std::to_string(rows) + ") g");
    exec("ALTER TABLE " + name + " ADD PRIMARY KEY (id)");
    exec("VACUUM ANALYZE " + name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--execute") == 0) return run_execute(argv[2]);
    if (argc == 4 && strcmp(argv[1], "--dump") == 0) return run_dump(argv[2], argv[3]);

    gchar* dir = g_dir_make_tmp("corvane-bench-XXXXXX", nullptr);
    const std::string script = std::string(dir) + "/inserts.sql";
    {
        FILE* out = fopen(script.c_str(), "w");
        for (long i = 1; i <= 100000; i++)
            fprintf(out, "INSERT INTO bench_exec VALUES (%ld, 'row %ld; with a semicolon', now());\n", i, i);
        fclose(out);
    }
    const std::string port = env("PGPORT", "5432");
    printf("executor_dump: ratio = anchor time / our time (goal: executor >= 0.8 x psql, dump >= 0.7 x pg_dump --inserts)\n");
    printf("\nscript of 100,000 INSERT statements (%.1f MB), autocommit\n", megabytes(script));
    auto fresh = [] {
        exec("DROP TABLE IF EXISTS bench_exec");
        exec("CREATE TABLE bench_exec (id bigint, label text, at timestamptz)");
    };
    Figures ours = best_of({argv[0], "--execute", script}, fresh);
    Figures psql = best_of({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", "postgres", "-f", script}, fresh);
    line("executor worker", ours);
    line("psql -q -f", psql);
    printf("  executor ratio %.2f\n", psql.seconds / ours.seconds);

    for (long rows : {100000L, 1000000L}) {
        const std::string table = "bench_dump_" + std::to_string(rows);
        make_table(table, rows);
        const std::string mine = std::string(dir) + "/ours.sql", inserts = std::string(dir) + "/inserts_pg.sql",
                          copy = std::string(dir) + "/copy_pg.sql";
        printf("\ndump of %ld rows x 10 columns\n", rows);
        auto nothing = [] {};
        Figures d = best_of({argv[0], "--dump", table, mine}, nothing);
        Figures pi = best_of({"pg_dump", "--inserts", "-t", table, "-f", inserts, "postgres"}, nothing);
        Figures pc = best_of({"pg_dump", "-t", table, "-f", copy, "postgres"}, nothing);
        line("dump tool worker (INSERT)", d);
        line("pg_dump --inserts -t", pi);
        line("pg_dump -t (COPY, reference)", pc);
        printf("  dump ratio %.2f vs pg_dump --inserts (files %.1f MB vs %.1f MB); %.2f vs COPY\n", pi.seconds / d.seconds, megabytes(mine),
               megabytes(inserts), pc.seconds / d.seconds);
        g_unlink(mine.c_str());
        g_unlink(inserts.c_str());
        g_unlink(copy.c_str());
        exec("DROP TABLE " + table);
    }
    exec("DROP TABLE IF EXISTS bench_exec");
    g_unlink(script.c_str());
    g_rmdir(dir);
    g_free(dir);
    return 0;
}
