// The data synchronisation's comparison as the window makes it, of two tables of 2 million rows
// (four columns, every 1000th row inserted, changed or deleted): the assistant's "Result preview"
// page compares on a worker while a 1 ms timer of the main loop measures the longest time the loop
// went without running. The page is first shown once for a small pair of tables (its first layout
// and icons are the page's, not the comparison's, and are printed apart); then the user goes Back,
// pairs the big tables and comes to the page again, which compares them: that is what is measured,
// from the click until the result is shown. Anchor, in the same run and process: the same comparison
// called synchronously on the main loop, as the page once did, which stalls the loop for all of its
// time; and the same window left idle for as long as the page compared, whose longest stall is what
// the machine itself adds (other processes taking the cores). Figures are the best of three runs;
// nothing is asserted. Goal: no stall over 30 ms while the page compares.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_sync_stall [--rows N]
// With BENCH_STALLS=1 every stall over 10 ms is printed as it happens.
#include <adwaita.h>
#include <gtk/gtk.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/userdata_synchronizer.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/server.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kSource = "bench_sync_stall_source";
const char* kTarget = "bench_sync_stall_target";
long rows = 2000000;

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void exec(const std::string& db, const std::string& sql) {
    PGconn* c = PQconnectdb(("dbname=" + db + " options='-c client_min_messages=warning'").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.substr(0, 200).c_str(), PQerrorMessage(c));
        exit(2);
    }
    PQclear(r);
    PQfinish(c);
}

void prepare() {
    for (const char* db : {kSource, kTarget}) {
        exec("postgres", std::string("DROP DATABASE IF EXISTS ") + db);
        exec("postgres", std::string("CREATE DATABASE ") + db);
        exec(db, "CREATE TABLE big AS SELECT g::bigint AS id, md5(g::text) AS name, (g % 1000)::int AS n, "
                 "timestamptz '2024-01-01 00:00:00+00' + g * interval '1 second' AS at FROM generate_series(1, " + std::to_string(rows) + ") g");
        exec(db, "CREATE TABLE small AS SELECT * FROM big WHERE id <= 100");
        exec(db, "ALTER TABLE small ADD PRIMARY KEY (id)");
    }
    exec(kTarget, "DELETE FROM big WHERE id % 1000 = 1");
    exec(kTarget, "UPDATE big SET name = 'changed' WHERE id % 1000 = 2");
    exec(kTarget, "INSERT INTO big SELECT g, md5(g::text), 0, now() FROM generate_series(" + std::to_string(rows + 1) + ", " +
                      std::to_string(rows + rows / 1000) + ") g");
    for (const char* db : {kSource, kTarget}) {
        exec(db, "ALTER TABLE big ADD PRIMARY KEY (id)");
        exec(db, "VACUUM ANALYZE big");
    }
}

Ref<CorvaneBrennicContractsDatabaseIConnection> open_on(const char* database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server.get(), database);
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    return conn;
}

// The two sides and one pair of tables, `table` with itself.
void choose(GeeHashMap* options, const char* table) {
    namespace meta = corvane::brennic::meta;
    meta::map_set(options, "OPTION|SOURCE|DATABASE", kSource);
    meta::map_set(options, "OPTION|SOURCE|SCHEMA", "public");
    meta::map_set(options, "OPTION|TARGET|DATABASE", kTarget);
    meta::map_set(options, "OPTION|TARGET|SCHEMA", "public");
    for (const char* t : {"small", "big"}) {
        const std::string key = std::string("table|") + t + "|NAME";
        if (g_strcmp0(t, table) == 0) meta::map_set(options, key.c_str(), t);
        else gee_abstract_map_unset(GEE_ABSTRACT_MAP(options), key.c_str(), nullptr);
    }
}

// Shows the page at `index` as the carousel does when the user arrives there.
void show(CorvaneInterfaceAssistantsAssistant* base, guint index) {
    CorvaneInterfaceAssistantsBasePage* page = corvane_interface_assistants_assistant_get_page(base, index);
    adw_carousel_scroll_to(ADW_CAROUSEL(gtk_widget_get_ancestor(GTK_WIDGET(page), ADW_TYPE_CAROUSEL)), GTK_WIDGET(page), FALSE);
}

// The longest time the main loop goes without running, by a 1 ms timer.
struct Meter {
    Clock::time_point last = Clock::now();
    double worst = 0;
    guint timer = 0;
    void start() {
        last = Clock::now();
        worst = 0;
        timer = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
            auto* m = static_cast<Meter*>(d);
            const double gap = ms_since(m->last);
            if (getenv("BENCH_STALLS") && gap > 10) fprintf(stderr, "stall %.0f ms\n", gap);
            m->worst = std::max(m->worst, gap);
            m->last = Clock::now();
            return G_SOURCE_CONTINUE;
        }, this, nullptr);
    }
    void stop() { g_source_remove(timer); }
};

// One run in this process: prints "page-ms page-stall first-show-stall sync-ms sync-stall idle-stall".
int run_once() {
    gtk_init();
    adw_init();
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA);
    g_object_ref_sink(assistant);
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    gtk_window_set_default_size(GTK_WINDOW(assistant), 1000, 700);
    gtk_window_present(GTK_WINDOW(assistant));
    auto source = open_on(kSource), target = open_on(kTarget);
    corvane_interface_assistants_transform_transform_assistant_set_server_source(assistant, source.get());
    corvane_interface_assistants_transform_transform_assistant_set_server_target(assistant, target.get());
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(base);
    auto idle_for = [](double ms) {
        auto from = Clock::now();
        while (ms_since(from) < ms) g_main_context_iteration(nullptr, FALSE);
    };
    idle_for(500);
    CorvaneInterfaceAssistantsBasePage* page = corvane_interface_assistants_assistant_get_page(base, 2);
    auto compared = [&] {
        auto start = Clock::now();
        while (corvane_interface_assistants_assistant_get_job_running(base) || !corvane_interface_assistants_base_page_get_is_completed(page)) {
            if (ms_since(start) > 600000) {
                fprintf(stderr, "the comparison never ended\n");
                exit(2);
            }
            g_main_context_iteration(nullptr, TRUE);
        }
    };
    Meter meter;
    // The page's first show, comparing the small pair.
    choose(options, "small");
    meter.start();
    show(base, 2);
    compared();
    idle_for(300);
    meter.stop();
    const double first_show = meter.worst;
    // Back, the big pair, and to the page again: it compares them.
    show(base, 0);
    idle_for(300);
    choose(options, "big");
    meter.start();
    auto start = Clock::now();
    show(base, 2);
    g_main_context_iteration(nullptr, FALSE);
    compared();
    const double page_ms = ms_since(start);
    // What the page shows of the comparison reaches the screen too.
    idle_for(500);
    meter.stop();
    const double page_stall = meter.worst;
    // The machine's own: the window idle as long.
    meter.start();
    idle_for(page_ms);
    meter.stop();
    const double idle_stall = meter.worst;

    // The anchor: the same comparison called on the main loop.
    auto copy = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    choose(copy.get(), "big");
    auto sync = adopt(corvane_brennic_transform_userdata_synchronizer_new(copy.get()));
    corvane_brennic_transform_userdata_synchronizer_set_server_source(sync.get(), source.get());
    corvane_brennic_transform_userdata_synchronizer_set_server_target(sync.get(), target.get());
    meter.start();
    start = Clock::now();
    g_main_context_iteration(nullptr, FALSE);
    GError* error = nullptr;
    auto preview = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), &error));
    if (!preview) {
        fprintf(stderr, "preview: %s\n", error->message);
        return 2;
    }
    g_main_context_iteration(nullptr, FALSE);
    const double sync_ms = ms_since(start);
    meter.stop();
    printf("%f %f %f %f %f %f\n", page_ms, page_stall, first_show, sync_ms, meter.worst, idle_stall);
    fflush(stdout);
    _exit(0);
}

struct Figures {
    double page_ms = 0, page_stall = 0, first_show = 0, sync_ms = 0, sync_stall = 0, idle_stall = 0;
};

Figures one_run(const char* self) {
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        const std::string r = std::to_string(rows);
        execl(self, self, "--run", "--rows", r.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[512] = {0};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Figures f;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0 ||
        sscanf(buf, "%lf %lf %lf %lf %lf %lf", &f.page_ms, &f.page_stall, &f.first_show, &f.sync_ms, &f.sync_stall, &f.idle_stall) != 6) {
        fprintf(stderr, "the run failed\n");
        exit(2);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    bool child = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--run") == 0) child = true;
        else if (strcmp(argv[i], "--rows") == 0 && i + 1 < argc) rows = atol(argv[++i]);
    }
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    if (child) return run_once();
    prepare();
    Figures best = one_run(argv[0]);
    for (int i = 0; i < 2; i++) {
        Figures f = one_run(argv[0]);
        best.page_ms = std::min(best.page_ms, f.page_ms);
        best.page_stall = std::min(best.page_stall, f.page_stall);
        best.sync_ms = std::min(best.sync_ms, f.sync_ms);
        best.sync_stall = std::min(best.sync_stall, f.sync_stall);
        best.first_show = std::min(best.first_show, f.first_show);
        best.idle_stall = std::min(best.idle_stall, f.idle_stall);
    }
    printf("data-sync comparison of two tables of %ld rows (%ld inserts, updates and deletes each)\n", rows, rows / 1000);
    printf("  comparison on the page (worker), click to result: %9.1f ms\n", best.page_ms);
    printf("  longest main-loop stall meanwhile:                %9.1f ms   (goal <= 30 ms)\n", best.page_stall);
    printf("  anchor, the comparison on the main loop:          %9.1f ms, stall %.1f ms\n", best.sync_ms, best.sync_stall);
    printf("  the window idle as long, longest stall:           %9.1f ms   (what the machine adds)\n", best.idle_stall);
    printf("  stall ratio page/anchor %.4f, page/idle %.2f\n", best.page_stall / best.sync_stall, best.page_stall / best.idle_stall);
    printf("  (the page's first show, its layout and icons, with a pair of 100 rows: longest stall %.1f ms)\n", best.first_show);
    for (const char* db : {kSource, kTarget}) exec("postgres", std::string("DROP DATABASE IF EXISTS ") + db);
    return 0;
}
