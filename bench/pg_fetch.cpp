// Fetching a million rows: raw libpq (single-row walk) against the provider filling a TableModel.
// Goals: the provider within 1.15x the walk's time (median of paired turns), its peak memory at most
// 0.6x a PQexec result's.
//
// Each measurement runs in a child process of its own, so its peak memory is its own; the figure
// printed is that peak less the peak of a child that only connects. The modes take turns, nine turns
// in all; two figures are printed: the best of the nine runs of each mode, and the median of the
// nine paired ratios (each turn's provider run over the walk run just before it, on the same
// server). The median is the goal: the best of nine swings with how the machine backs fresh memory,
// the paired median does not. Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its
// disposable server).
#include "Providers/Contracts/server.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_provider.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

#include <gee.h>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first two repeat their third column (one now() for every row), which the table model keeps
// once; the third has the same widths with no text repeated, so its memory figure shows the stored
// form on its own.
const char* kQueries[] = {
    "SELECT g, md5(g::text), now() FROM generate_series(1,1000000) g",
    "SELECT * FROM bench_fetch",
    "SELECT g, md5(g::text), now() + g * interval '1 millisecond' FROM generate_series(1,1000000) g",
};
constexpr int kQueryCount = int(sizeof kQueries / sizeof kQueries[0]);

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

PGconn* connect_raw() {
    const char* keys[] = {"dbname", nullptr};
    const char* vals[] = {"postgres", nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    return c;
}

double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every value's text read once; the sum keeps the compiler from skipping the reads.
volatile size_t g_sink;

double run_raw(const char* sql) {
    PGconn* c = connect_raw();
    double t0 = now_s();
    PQsendQuery(c, sql);
    PQsetSingleRowMode(c);
    size_t sum = 0;
    while (PGresult* r = PQgetResult(c)) {
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) sum += size_t(PQgetvalue(r, i, j)[0]) + size_t(PQgetlength(r, i, j));
        PQclear(r);
    }
    g_sink = sum;
    double t = now_s() - t0;
    PQfinish(c);
    return t;
}

double run_pqexec(const char* sql) {
    PGconn* c = connect_raw();
    double t0 = now_s();
    PGresult* r = PQexec(c, sql);
    size_t sum = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) sum += size_t(PQgetvalue(r, i, j)[0]) + size_t(PQgetlength(r, i, j));
    g_sink = sum;
    double t = now_s() - t0;
    PQclear(r);
    PQfinish(c);
    return t;
}

double run_provider(const char* sql) {
    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server, guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server, env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server, "postgres");
    auto* provider = CORVANE_PROVIDERS_CONTRACTS_IPROVIDER(corvane_providers_supports_postgre_sql_provider_new());
    GError* error = nullptr;
    corvane_providers_contracts_iprovider_open(provider, server, "", &error);
    if (error) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    double t0 = now_s();
    auto* model = corvane_providers_contracts_iprovider_execute_model(provider, sql, 0, &error);
    if (!model) {
        fprintf(stderr, "execute: %s\n", error->message);
        exit(2);
    }
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model));
    const guint cols = gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_columns(model)));
    size_t sum = 0;
    std::string scratch;
    for (guint i = 0; i < rows; ++i)
        for (guint j = 0; j < cols; ++j) {
            auto text = corvane::dravon::table_model_cell_text(model, i, j, scratch);
            if (text) sum += size_t(text->empty() ? 0 : (*text)[0]) + text->size();
        }
    g_sink = sum;
    double t = now_s() - t0;
    g_object_unref(model);
    g_object_unref(provider);
    g_object_unref(server);
    return t;
}

struct Figures {
    double seconds;
    long peak_kb;
};

// Runs this program again as `--run MODE QUERY` and collects its time and peak memory.
Figures measure(const char* self, const char* mode, int query) {
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::string q = std::to_string(query);
        execl(self, self, "--run", mode, q.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[64] = {0};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", mode);
        exit(2);
    }
    return {atof(buf), usage.ru_maxrss};
}

// The fastest of a few runs of each, since other work on the machine only ever adds time. The
// runs alternate, so that a change in the machine's load during the benchmark (or where the system
// happens to place the client and the server) weighs on each mode alike. Nine turns, since the
// server's backend may run at one of two speeds from one connection to the next (on a machine whose
// processes share cores, say): with five, one mode sometimes had no run at the faster speed.
struct Best {
    Figures raw, provider, pqexec;
    double paired_median = 0;  // median over the turns of provider / walk
};
void keep_best(Figures& best, const Figures& f, bool first) {
    if (first || f.seconds < best.seconds) best.seconds = f.seconds;
    if (first || f.peak_kb > best.peak_kb) best.peak_kb = f.peak_kb;
}
Best best_of(const char* self, int query, int runs = 9) {
    Best best{};
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const Figures raw = measure(self, "raw", query), provider = measure(self, "provider", query);
        keep_best(best.raw, raw, i == 0);
        keep_best(best.provider, provider, i == 0);
        keep_best(best.pqexec, measure(self, "pqexec", query), i == 0);
        ratios.push_back(provider.seconds / raw.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    best.paired_median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--run") == 0) {
        const char* sql = kQueries[atoi(argv[3])];
        double t = 0;
        if (strcmp(argv[2], "raw") == 0) t = run_raw(sql);
        else if (strcmp(argv[2], "pqexec") == 0) t = run_pqexec(sql);
        else if (strcmp(argv[2], "provider") == 0) t = run_provider(sql);
        else PQfinish(connect_raw());  // idle: the baseline
        printf("%f\n", t);
        return 0;
    }
    PGconn* c = connect_raw();
    PGresult* r = PQexec(c, "SELECT to_regclass('bench_fetch') IS NOT NULL");
    const bool exists = strcmp(PQgetvalue(r, 0, 0), "t") == 0;
    PQclear(r);
    if (!exists) {
        PQclear(PQexec(c, "CREATE TABLE bench_fetch AS SELECT g, md5(g::text), now() FROM generate_series(1,1000000) g"));
        PQclear(PQexec(c, "VACUUM ANALYZE bench_fetch"));
    }
    PQfinish(c);

    const long base = measure(argv[0], "idle", 0).peak_kb;
    printf("pg_fetch: 1M rows x 3 columns; memory is the peak above an idle connected process\n");
    for (int q = 0; q < kQueryCount; ++q) {
        // Warm the server's caches once.
        measure(argv[0], "raw", q);
        const Best best = best_of(argv[0], q);
        const Figures &raw = best.raw, &prov = best.provider, &exec = best.pqexec;
        printf("\n%s\n", kQueries[q]);
        printf("  (a) libpq single-row walk   %7.3f s   peak %7.1f MB\n", raw.seconds, (raw.peak_kb - base) / 1024.0);
        printf("  (b) provider -> TableModel  %7.3f s   peak %7.1f MB\n", prov.seconds, (prov.peak_kb - base) / 1024.0);
        printf("      plain PQexec result     %7.3f s   peak %7.1f MB\n", exec.seconds, (exec.peak_kb - base) / 1024.0);
        printf("  ratio b/a: median of paired turns %.2f (goal <= 1.15), best of nine %.2f; memory b/PQexec %.2f "
               "(goal <= 0.6)\n",
               best.paired_median, prov.seconds / raw.seconds, double(prov.peak_kb - base) / double(exec.peak_kb - base));
    }
    return 0;
}
