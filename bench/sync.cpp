// The data synchroniser next to a FULL OUTER JOIN on the key, in the same run: two tables of 10
// columns in two databases differ by inserts, updates and deletes; `preview` compares them (both
// sides read ordered by the key through cursors of their own and merged as streams) and `generate`
// writes the statements. The anchor is psql running one FULL JOIN query that classifies the same
// rows, with the target's table copied into the source's database (the server does everything
// there: no rows cross the wire). Each measurement runs in a child process, so its peak memory is
// its own; scenarios with the same number of differences over 100k and 1M rows show that memory
// follows the differences, not the rows.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include "Brennic/Transform/userdata_synchronizer.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/server.hpp"

#include <libpq-fe.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A variable that is set but empty counts as unset, so the fallback applies in both cases.
const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

// Opens a connection for this one statement and closes it before returning. No transaction block
// surrounds the statement, which CREATE DATABASE, DROP DATABASE and VACUUM require, and no session
// of ours is left to block a later DROP DATABASE. Any failure ends the program with status 2.
std::string exec(const std::string& db, const std::string& sql) {
    const char* keys[] = {"dbname", "options", nullptr};
    // Silences the notices that DROP ... IF EXISTS sends when there is nothing to drop.
    const char* vals[] = {db.c_str(), "-c client_min_messages=warning", nullptr};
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
    // The first cell as text, or an empty string for a command without rows. It is copied here
    // because PQgetvalue points into the result, which PQclear frees.
    std::string first = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    return first;
}

double now_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Returns an open connection that the caller must close and unref. A failure to open ends the
// process, so callers need no null check.
CorvaneBrennicContractsDatabaseIConnection* open_on(const char* database) {
    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server, guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server, env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server, database);
    auto* conn = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn, server, nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    g_object_unref(server);
    return conn;
}

// The child: preview (and generate) of the pair "t" -> "t"; prints its own timings and the counts.
int run_ours(const char* source, const char* target, bool generate) {
    // Keys and values are duplicated on insertion and freed by the map, so literals and
    // short-lived pointers can be stored in it.
    auto* options = gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    namespace meta = corvane::brennic::meta;
    meta::map_set(options, "OPTION|SOURCE|DATABASE", source);
    meta::map_set(options, "OPTION|SOURCE|SCHEMA", "public");
    meta::map_set(options, "OPTION|TARGET|DATABASE", target);
    meta::map_set(options, "OPTION|TARGET|SCHEMA", "public");
    meta::map_set(options, "table|t|NAME", "t");
    auto* a = open_on(source);
    auto* b = open_on(target);
    auto* sync = corvane_brennic_transform_userdata_synchronizer_new(options);
    corvane_brennic_transform_userdata_synchronizer_set_server_source(sync, a);
    corvane_brennic_transform_userdata_synchronizer_set_server_target(sync, b);
    GError* error = nullptr;
    // The clock starts after both connections are open, so this figure covers the comparison
    // alone, while the wall time taken by measure() also includes process start and connecting.
    double t0 = now_s();
    GObject* preview = corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync), &error);
    double t_preview = now_s() - t0;
    // Status 1 reaches measure() in the parent, which then stops the whole benchmark.
    if (!preview) {
        fprintf(stderr, "preview: %s\n", error->message);
        return 1;
    }
    GeeArrayList* tables = corvane_providers_contracts_data_set_model_get_tables(CORVANE_PROVIDERS_CONTRACTS_DATA_SET_MODEL(preview));
    // Gee's list getter returns a reference of its own, hence the unref of the pair below. Index 0
    // is enough because the options name a single table.
    auto* pair = static_cast<CorvaneProvidersContractsTableModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(tables), 0));
    auto count = [&](CorvaneProvidersContractsDataVersion v) {
        return (unsigned long long)corvane_brennic_transform_userdata_synchronizer_pair_get_count(pair, v);
    };
    double t_generate = 0;
    int statements = 0;
    if (generate) {
        t0 = now_s();
        // Runs on the same synchroniser object after its preview, so t_generate does not include
        // the time of the preview call above.
        GeeArrayList* script = corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync), &error);
        t_generate = now_s() - t0;
        if (!script) {
            fprintf(stderr, "generate: %s\n", error->message);
            return 1;
        }
        statements = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(script));
        g_object_unref(script);
    }
    // One line of seven fields that main() reads back with sscanf in this order: two times, the
    // statement count, then insert, update, delete and identical. Change both ends together.
    // Without generate, the second and third fields stay 0.
    printf("%.6f %.6f %d %llu %llu %llu %llu\n", t_preview, t_generate, statements, count(CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT),
           count(CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE), count(CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE),
           count(CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL));
    g_object_unref(pair);
    g_object_unref(preview);
    g_object_unref(sync);
    corvane_brennic_contracts_database_iconnection_close(a);
    corvane_brennic_contracts_database_iconnection_close(b);
    g_object_unref(a);
    g_object_unref(b);
    g_object_unref(options);
    return 0;
}

struct Figures {
    double seconds = 0;
    long peak_kb = 0;
    std::string out;
};

// Runs a child, its output captured; wall time and peak memory of the child.
Figures measure(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow the strings of args, which outlive the fork; execvp needs the null entry
    // that follows as the end of the list.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) exit(2);
    const double t0 = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fd[1], 1);
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit skips the stdio flush, so report text still buffered
        // in the parent at the fork is not printed a second time by the child.
        _exit(127);
    }
    // The parent must drop its own write end, otherwise read() would never see the end of the
    // output and the loop would hang.
    close(pipe_fd[1]);
    Figures f;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fd[0], buffer, sizeof buffer)) > 0) f.out.append(buffer, size_t(n));
    close(pipe_fd[0]);
    // The wait comes after the pipe is drained: a child with more output than the pipe holds would
    // block in write and never exit. wait4 gives the usage of this child alone, where getrusage
    // would merge all the children waited for so far.
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    f.seconds = now_s() - t0;
    f.peak_kb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        exit(2);
    }
    return f;
}

// Best of a few runs (other work on the machine only adds time); the largest peak.
Figures best_of(const std::vector<std::string>& args, int runs = 3) {
    Figures best;
    // A start value above any real run, so the first run always replaces it.
    best.seconds = 1e9;
    for (int i = 0; i < runs; ++i) {
        Figures f = measure(args);
        if (f.seconds < best.seconds) {
            // Time and output are taken from the same run, so the inner timings printed later
            // belong to the fastest one. The peak may come from another run.
            best.seconds = f.seconds;
            best.out = f.out;
        }
        best.peak_kb = std::max(best.peak_kb, f.peak_kb);
    }
    return best;
}

// Every value derives from g alone, apart from constants, so both databases build identical rows
// without copying. For g = 3, n is 3.75, f is 1, i is 3, flag is false and maybe is NULL; for g =
// 2, maybe is 'x2'. The quotes in t1 and the NULLs put values that need escaping or special
// comparison into the data.
const char* kColumns =
    "g::bigint AS id, 'say \"hi\", it''s ' || md5(g::text) AS t1, md5((g * 7)::text) AS t2, (g * 1.25)::numeric(14,2) AS n, "
    "g / 3.0::float8 AS f, timestamptz '2024-01-01 00:00:00+00' + g * interval '1.5 second' AS ts, (g % 1000)::int AS i, "
    "g % 2 = 0 AS flag, CASE WHEN g % 3 = 0 THEN NULL ELSE 'x' || g END AS maybe, decode(md5(g::text), 'hex') AS b";

// The source's table, and the target's: every `step`-th row missing (an insert), changed (an
// update), and as many rows the source has not (deletes).
void make_tables(const std::string& source, const std::string& target, long rows, long step) {
    const std::string create = std::string("CREATE TABLE t AS SELECT ") + kColumns + " FROM generate_series(1, " + std::to_string(rows) + ") g";
    const long extra = rows / step;
    for (const auto& db : {source, target}) {
        exec(db, "DROP TABLE IF EXISTS t");
        exec(db, "DROP TABLE IF EXISTS t_target");
        exec(db, create);
    }
    exec(target, "DELETE FROM t WHERE id % " + std::to_string(step) + " = 1");
    // An md5 is never 'changed', so each of these rows differs in t2 even where maybe was NULL
    // already.
    exec(target, "UPDATE t SET t2 = 'changed', maybe = NULL WHERE id % " + std::to_string(step) + " = 2");
    exec(target, std::string("INSERT INTO t SELECT ") + kColumns + " FROM generate_series(" + std::to_string(rows + 1) + ", " +
                     std::to_string(rows + extra) + ") g");
    // The anchor's copy of the target table, in the source's database.
    exec(source, std::string("CREATE TABLE t_target AS SELECT * FROM t"));
    // These three statements must mirror the edits made to the target above; if they drift apart,
    // the counts no longer match and main() stops.
    exec(source, "DELETE FROM t_target WHERE id % " + std::to_string(step) + " = 1");
    exec(source, "UPDATE t_target SET t2 = 'changed', maybe = NULL WHERE id % " + std::to_string(step) + " = 2");
    exec(source, std::string("INSERT INTO t_target SELECT ") + kColumns + " FROM generate_series(" + std::to_string(rows + 1) + ", " +
                     std::to_string(rows + extra) + ") g");
    for (const auto& db : {source, target}) {
        // Keys are added after the edits, so each index is built once over the final rows. VACUUM
        // ANALYZE then clears the dead rows and gives the planner statistics for both contenders.
        exec(db, "ALTER TABLE t ADD PRIMARY KEY (id)");
        exec(db, "VACUUM ANALYZE t");
    }
    exec(source, "ALTER TABLE t_target ADD PRIMARY KEY (id)");
    exec(source, "VACUUM ANALYZE t_target");
}

// Yields one text of four counts in the order insert, update, delete, identical, which main()
// compares with its own. For an unmatched row a.id = b.id is NULL, so the filter leaves it out of
// update and identical. IS DISTINCT FROM treats two NULLs as equal, which the maybe column needs.
const char* kAnchor =
    "SELECT count(*) FILTER (WHERE b.id IS NULL) || ' ' || "
    "count(*) FILTER (WHERE a.id = b.id AND (a.t1, a.t2, a.n, a.f, a.ts, a.i, a.flag, a.maybe, a.b) IS DISTINCT FROM "
    "(b.t1, b.t2, b.n, b.f, b.ts, b.i, b.flag, b.maybe, b.b)) || ' ' || "
    "count(*) FILTER (WHERE a.id IS NULL) || ' ' || "
    "count(*) FILTER (WHERE a.id = b.id AND (a.t1, a.t2, a.n, a.f, a.ts, a.i, a.flag, a.maybe, a.b) IS NOT DISTINCT FROM "
    "(b.t1, b.t2, b.n, b.f, b.ts, b.i, b.flag, b.maybe, b.b)) "
    "FROM t a FULL JOIN t_target b ON a.id = b.id";

void line(const char* what, double seconds, long peak_kb) { printf("  %-34s %8.3f s   peak %7.1f MB\n", what, seconds, peak_kb / 1024.0); }

}  // namespace

int main(int argc, char** argv) {
    // The program starts itself again in these two modes, through argv[0] in the calls to best_of
    // below.
    if (argc == 4 && strcmp(argv[1], "--preview") == 0) return run_ours(argv[2], argv[3], false);
    if (argc == 4 && strcmp(argv[1], "--generate") == 0) return run_ours(argv[2], argv[3], true);

    const std::string source = "bench_sync_source", target = "bench_sync_target";
    for (const auto& db : {source, target}) {
        // Clears what a run that ended early may have left behind.
        exec("postgres", "DROP DATABASE IF EXISTS " + db);
        exec("postgres", "CREATE DATABASE " + db);
    }
    printf("sync: ratio = our time / FULL JOIN time (goal: preview within 3x); peak memory per child process\n");
    struct Scenario {
        long rows, step;
    };
    // The first two scenarios both have 10000 differences (1000000 / 100 and 100000 / 10) over
    // different row counts; the third keeps a million rows but has only 1000 differences.
    for (Scenario s : {Scenario{1000000, 100}, Scenario{100000, 10}, Scenario{1000000, 1000}}) {
        make_tables(source, target, s.rows, s.step);
        printf("\n%ld rows x 10 columns, %ld inserts, %ld updates, %ld deletes\n", s.rows, s.rows / s.step, s.rows / s.step, s.rows / s.step);
        // -X ignores the user's psqlrc, and -At prints the bare value without header or padding,
        // as the text comparison below needs.
        Figures join = best_of({"psql", "-X", "-q", "-At", "-d", source, "-c", kAnchor});
        Figures preview = best_of({argv[0], "--preview", source, target});
        // This child repeats the preview before generating, so its time and peak cover both steps.
        Figures generate = best_of({argv[0], "--generate", source, target});
        double p_in = 0, g_in = 0;
        int statements = 0;
        unsigned long long ins = 0, upd = 0, del = 0, same = 0;
        sscanf(generate.out.c_str(), "%lf %lf %d %llu %llu %llu %llu", &p_in, &g_in, &statements, &ins, &upd, &del, &same);
        char ours[128];
        snprintf(ours, sizeof ours, "%llu %llu %llu %llu", ins, upd, del, same);
        std::string theirs = join.out.substr(0, join.out.find('\n'));
        // Both sides are plain text such as "10000 10000 10000 80000", so one string comparison
        // checks all four counts before any figure is printed.
        if (theirs != ours) {
            fprintf(stderr, "counts differ: ours %s, FULL JOIN %s\n", ours, theirs.c_str());
            return 2;
        }
        // The peak is that of the psql client; memory used by the server process for the join is
        // not in it.
        line("FULL JOIN in one database (psql)", join.seconds, join.peak_kb);
        line("preview (child process)", preview.seconds, preview.peak_kb);
        line("preview + generate (child process)", generate.seconds, generate.peak_kb);
        printf("  inside the child: preview %.3f s, generate %.3f s (%d statements)\n", p_in, g_in, statements);
        printf("  counts equal: %s (insert update delete identical)\n", ours);
        printf("  ratio preview/FULL JOIN %.2f\n", preview.seconds / join.seconds);
    }
    for (const auto& db : {source, target}) exec("postgres", "DROP DATABASE IF EXISTS " + db);
    return 0;
}
