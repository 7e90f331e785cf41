// The object list and the object dump on large data, next to their anchors in the same run.
//
// 1. A schema of 10,000 tables listed in the object list page on a real display (Xvfb when none is
//    set): from the request to the first frame painted with the rows, and the longest stall of the
//    main loop meanwhile (a 1 ms timer that does not get its turn); next to raw libpq running the
//    same catalogue query. Goal: within 2x libpq, no stall over 100 ms.
// 2. One filter keystroke over those 10,000 rows: from the text change to the next painted frame.
//    Goal: under 50 ms.
// 3. object_dump_to_file with data of a 1,000,000-row table, next to `pg_dump --inserts -t` of the
//    same table; peak memory of the dumping process at 100,000 and 1,000,000 rows. Each dump runs in
//    a child process of its own. Goal: within 2x pg_dump, memory flat in the row count.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_explorer            all three
//   bench_explorer listing    only 1 and 2
#include <adwaita.h>
#include <gtk/gtk.h>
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

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

// An implementer of the object operations that only gives its connection.
struct BenchExplorer {
    GObject parent_instance;
    CorvaneBrennicContractsDatabaseIConnection* connection;
};
struct BenchExplorerClass {
    GObjectClass parent_class;
};
static void bench_explorer_iface_init(CorvaneInterfaceMixinIExplorationInterface* iface) {
    iface->get_dbclient = [](CorvaneInterfaceMixinIExploration* self) { return reinterpret_cast<BenchExplorer*>(self)->connection; };
}
G_DEFINE_TYPE_WITH_CODE(BenchExplorer, bench_explorer, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_MIXIN_TYPE_IEXPLORATION, bench_explorer_iface_init))
static void bench_explorer_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    g_value_set_object(value, reinterpret_cast<BenchExplorer*>(obj)->connection);
}
static void bench_explorer_class_init(BenchExplorerClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = bench_explorer_get_property;
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "dbclient");
}
static void bench_explorer_init(BenchExplorer*) {}

namespace {

const char* kDatabase = "corvane_bench_explorer";

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double thread_cpu_ms() {
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

PGconn* connect(const char* database) {
    std::string info = std::string("dbname=") + database;
    PGconn* c = PQconnectdb(info.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    return c;
}

void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
        exit(2);
    }
    PQclear(r);
}

// The catalogue query the object list runs for the tables of a schema.
std::string table_listing(const char* schema) {
    return std::string("SELECT c.relname AS name, pg_catalog.pg_get_userbyid(c.relowner) AS owner, "
                       "CASE WHEN c.reltuples < 0 THEN NULL ELSE c.reltuples::bigint END AS rows, "
                       "pg_catalog.obj_description(c.oid, 'pg_class') AS comment "
                       "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p')"
                       " AND n.nspname = '") + schema + "' ORDER BY c.relname";
}

void prepare() {
    PGconn* admin = connect("postgres");
    PGresult* r = PQexec(admin, (std::string("SELECT 1 FROM pg_database WHERE datname = '") + kDatabase + "'").c_str());
    bool exists = PQntuples(r) > 0;
    PQclear(r);
    if (!exists) exec(admin, std::string("CREATE DATABASE ") + kDatabase);
    PQfinish(admin);
    PGconn* c = connect(kDatabase);
    r = PQexec(c, "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE nspname = 'many' AND relkind = 'r'");
    bool ready = PQntuples(r) > 0 && atoi(PQgetvalue(r, 0, 0)) == 10000;
    PQclear(r);
    if (!ready) {
        exec(c, "DROP SCHEMA IF EXISTS many CASCADE");
        exec(c, "CREATE SCHEMA many");
        for (int from = 0; from < 10000; from += 1000)
            exec(c, "DO $$ BEGIN FOR i IN " + std::to_string(from) + ".." + std::to_string(from + 999) +
                        " LOOP EXECUTE format('CREATE TABLE many.%I (id int PRIMARY KEY, v text)', 'tab_' || lpad(i::text, 5, '0')); "
                        "END LOOP; END $$");
        exec(c, "DROP TABLE IF EXISTS public.big, public.mid");
        const char* rows = "g AS id, md5(g::text) AS t, g * 1.5 AS n, timestamptz '2024-01-01' + g * interval '1 s' AS d, "
                           "CASE WHEN g % 10 = 0 THEN NULL ELSE 'it''s ' || g END AS q";
        exec(c, std::string("CREATE TABLE public.big AS SELECT ") + rows + " FROM generate_series(1, 1000000) g");
        exec(c, std::string("CREATE TABLE public.mid AS SELECT ") + rows + " FROM generate_series(1, 100000) g");
        exec(c, "VACUUM ANALYZE");
    }
    PQfinish(c);
}

Ref<CorvaneBrennicContractsDatabaseIConnection> open_connection() {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server.get(), kDatabase);
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    return conn;
}

struct Meter {
    Clock::time_point last;
    double worst = 0;
    bool on = false;
};

// Lists the 10,000 tables in the object list; prints "list-ms stall-ms keystroke-ms".
int run_list() {
    gtk_init();
    adw_init();
    auto conn = open_connection();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1200, 800);
    auto* view = corvane_interface_objects_explorer_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    auto settle = Clock::now();
    while (ms_since(settle) < 500) g_main_context_iteration(nullptr, FALSE);

    Meter meter;
    g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* m = static_cast<Meter*>(d);
        auto now = Clock::now();
        if (m->on) m->worst = std::max(m->worst, std::chrono::duration<double, std::milli>(now - m->last).count());
        m->last = now;
        return G_SOURCE_CONTINUE;
    }, &meter, nullptr);
    struct Paint {
        bool armed = false;
        bool painted = false;
        CorvaneInterfaceObjectsExplorerView* view;
        guint expect = 0;
    } paint{false, false, view, 10000};
    g_signal_connect(gtk_widget_get_frame_clock(GTK_WIDGET(window)), "after-paint", G_CALLBACK(+[](GdkFrameClock*, Paint* p) {
        if (p->armed && g_list_model_get_n_items(G_LIST_MODEL(p->view->selection)) == p->expect) p->painted = true;
    }), &paint);
    // With CORVANE_BENCH_PHASES set, the listing's main-thread time and each keystroke's phases go to stderr: the handler, the layout
    // and the paint of its frame.
    static Clock::time_point phase_start;
    static bool phases = getenv("CORVANE_BENCH_PHASES") != nullptr;
    for (const char* phase : {"layout", "paint", "after-paint"})
        g_signal_connect(gtk_widget_get_frame_clock(GTK_WIDGET(window)), phase, G_CALLBACK(+[](GdkFrameClock*, gpointer name) {
            if (phases) fprintf(stderr, "  %s at %.1f ms\n", static_cast<const char*>(name), ms_since(phase_start));
        }), const_cast<char*>(phase));

    // When the listing's rows reach the page (off the main thread until then).
    static Clock::time_point arrived;
    static double arrived_cpu = 0;
    g_signal_connect(view, "notify::loading", G_CALLBACK(+[](GObject* v, GParamSpec*, gpointer) {
        if (corvane_interface_objects_explorer_view_get_loading(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(v))) return;
        arrived = Clock::now();
        arrived_cpu = thread_cpu_ms();
    }), nullptr);
    // With phases, the page's handling of the arrived rows ends when it reports its new model.
    g_signal_connect(view, "notify::model", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) {
        if (phases) fprintf(stderr, "  rows handed to the views at %.1f ms\n", ms_since(phase_start));
    }), nullptr);
    auto start = Clock::now();
    phase_start = start;
    double list_cpu = thread_cpu_ms();
    meter.last = start;
    meter.on = true;
    paint.armed = true;
    corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()), kDatabase,
                                                          "", "", "");
    corvane_interface_objects_explorer_view_load_objects(view, kDatabase, "many", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                         "corvane-object-table", "");
    while (!paint.painted && ms_since(start) < 60000) g_main_context_iteration(nullptr, TRUE);
    double list_ms = ms_since(start);
    double arrived_ms = std::chrono::duration<double, std::milli>(arrived - start).count();
    if (phases)
        fprintf(stderr, "listing: rows reached the page at %.1f ms, shown at %.1f ms, main thread cpu %.1f ms (%.1f ms of it from arrival to shown)\n",
                arrived_ms, list_ms, thread_cpu_ms() - list_cpu, thread_cpu_ms() - arrived_cpu);
    double stall = meter.worst;
    meter.on = false;

    // One keystroke: the filter text grows by a character. The text starts as "tab_0" (every row);
    // each keystroke types one "9" at its end and the entry reports the new text at once, as it
    // does when its delay ends (replacing the whole text would also pass through the empty text).
    gtk_toggle_button_set_active(view->button_search, TRUE);
    settle = Clock::now();
    while (ms_since(settle) < 500) g_main_context_iteration(nullptr, FALSE);  // the user opens the search, then types
    gtk_editable_set_text(GTK_EDITABLE(view->search_entry), "tab_0");
    auto first = Clock::now();
    g_signal_emit_by_name(view->search_entry, "search-changed");
    if (phases) fprintf(stderr, "first search of the listing handled in %.1f ms\n", ms_since(first));
    settle = Clock::now();
    while (ms_since(settle) < 500) g_main_context_iteration(nullptr, FALSE);
    double keystroke = 0;
    guint expects[] = {1000, 100, 10};  // after "tab_09", "tab_099", "tab_0999"
    for (int i = 0; i < 3; i++) {
        paint.painted = false;
        paint.expect = expects[i];
        auto t = Clock::now();
        phase_start = t;
        double cpu = thread_cpu_ms();
        if (phases) fprintf(stderr, "keystroke %d\n", i + 1);
        int at = int(strlen(gtk_editable_get_text(GTK_EDITABLE(view->search_entry))));
        gtk_editable_insert_text(GTK_EDITABLE(view->search_entry), "9", 1, &at);
        g_signal_emit_by_name(view->search_entry, "search-changed");
        if (phases) fprintf(stderr, "  handled at %.1f ms\n", ms_since(t));
        while (!paint.painted && ms_since(t) < 10000) g_main_context_iteration(nullptr, TRUE);
        keystroke = std::max(keystroke, ms_since(t));
        if (phases) fprintf(stderr, "  painted at %.1f ms, main thread cpu %.1f ms\n", ms_since(t), thread_cpu_ms() - cpu);
        settle = Clock::now();
        while (ms_since(settle) < 300) g_main_context_iteration(nullptr, FALSE);  // past the entry's own report
    }
    printf("%f %f %f %f\n", list_ms, stall, keystroke, arrived_ms);
    fflush(stdout);
    _exit(0);
}

// Dumps a table with its rows to a file; prints "ms".
int run_dump(const char* table, const char* path) {
    auto conn = open_connection();
    auto* object = static_cast<BenchExplorer*>(g_object_new(bench_explorer_get_type(), nullptr));
    object->connection = conn.get();
    auto start = Clock::now();
    GError* error = nullptr;
    if (!corvane_interface_mixin_iexploration_object_dump_to_file(CORVANE_INTERFACE_MIXIN_IEXPLORATION(object), path,
                                                                  CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, kDatabase, "public", table,
                                                                  TRUE, &error)) {
        fprintf(stderr, "dump: %s\n", error->message);
        return 2;
    }
    printf("%f\n", ms_since(start));
    fflush(stdout);
    _exit(0);
}

// Runs a child and reads its one output line; its peak memory in kB through `peak_kb`.
std::string child(const std::vector<std::string>& args, long* peak_kb, double* wall_ms) {
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (wall_ms) *wall_ms = ms_since(start);
    if (peak_kb) *peak_kb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        exit(2);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "list") == 0) return run_list();
    if (argc >= 4 && strcmp(argv[1], "dump") == 0) return run_dump(argv[2], argv[3]);
    prepare();

    // 1 and 2: the listing and the keystroke, best of three.
    double list = 1e9, stall = 1e9, key = 1e9, raw = 1e9, arrived = 1e9;
    for (int i = 0; i < 3; i++) {
        double l = 0, s = 0, k = 0, a = 0;
        std::string out = child({argv[0], "list"}, nullptr, nullptr);
        sscanf(out.c_str(), "%lf %lf %lf %lf", &l, &s, &k, &a);
        if (l < list) arrived = a;
        list = std::min(list, l);
        stall = std::min(stall, s);
        key = std::min(key, k);
        PGconn* c = connect(kDatabase);
        auto t = Clock::now();
        PGresult* r = PQexec(c, table_listing("many").c_str());
        raw = std::min(raw, ms_since(t));
        if (PQntuples(r) != 10000) fprintf(stderr, "listing gave %d rows\n", PQntuples(r));
        PQclear(r);
        PQfinish(c);
    }
    printf("object list, 10,000 tables: request to rows shown %.1f ms (rows reached the page at %.1f ms); raw libpq same query %.1f ms;"
           " ratio %.2f\n", list, arrived, raw, list / raw);
    printf("object list: longest main-loop stall while listing %.1f ms (goal <= 100)\n", stall);
    printf("filter keystroke over 10,000 rows: %.1f ms to the painted result (goal < 50)\n", key);
    fflush(stdout);
    if (argc >= 2 && strcmp(argv[1], "listing") == 0) return 0;

    // 3: the dumps.
    char folder[] = "/tmp/corvane-bench-dump-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    std::string ours = std::string(folder) + "/ours.sql", theirs = std::string(folder) + "/theirs.sql";
    double dump_ms = 1e9, pg_ms = 1e9;
    long peak_1m = 0, peak_100k = 0, pg_peak = 0;
    for (int i = 0; i < 2; i++) {
        double wall = 0;
        long peak = 0;
        child({argv[0], "dump", "big", ours}, &peak, &wall);
        dump_ms = std::min(dump_ms, wall);
        peak_1m = peak;
        child({"pg_dump", "--inserts", "-t", "public.big", "-d", kDatabase, "-f", theirs}, &peak, &wall);
        pg_ms = std::min(pg_ms, wall);
        pg_peak = peak;
    }
    child({argv[0], "dump", "mid", ours}, &peak_100k, nullptr);
    printf("dump of 1,000,000 rows with data: %.0f ms; pg_dump --inserts -t %.0f ms; ratio %.2f\n", dump_ms, pg_ms, dump_ms / pg_ms);
    printf("dump peak memory: %ld kB at 100,000 rows, %ld kB at 1,000,000 rows (ratio %.2f); pg_dump %ld kB\n", peak_100k, peak_1m,
           double(peak_1m) / double(peak_100k), pg_peak);
    unlink(ours.c_str());
    unlink(theirs.c_str());
    rmdir(folder);
    return 0;
}
