// The table designer on a wide table: 1,600 columns (the most a table may have), 10 indexes and 10
// constraints. Figures: opening the editor on it in a window until its first frame is painted, the
// SQL preview without edits, the preview after one column is renamed, and the save of that rename
// (the editor reads the table on a worker thread: opening ends with the first frame painted after
// the read, and the save's step lasts until the table is read back);
// for each, the longest the main loop went without running (a 1 ms timer). Between the steps the
// main loop runs until it has nothing left but its lowest-priority idle (rows shown in idle turns
// are made then), as between a user's clicks, so a step's stall is its own. Anchor, in the same run:
// `pg_dump -s -t` of the same table. Times are the best of three runs. As in the application, the
// code editor's files are read ahead before the editor opens (BENCH_COLD=1: not).
// Goals: open within 2x pg_dump, each preview under 100 ms, no main-loop stall over 200 ms.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include <adwaita.h>
#include <gtk/gtk.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kDatabase = "bench_table_designer";
const char* kTable = "wide";
constexpr int kColumns = 1600;

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.substr(0, 200).c_str(), PQresultErrorMessage(r));
        exit(2);
    }
    PQclear(r);
}

// The table as it is before each run (a save renames a column of it).
void prepare_table() {
    PGconn* c = PQconnectdb((std::string("dbname=") + kDatabase).c_str());
    exec(c, "DROP TABLE IF EXISTS wide");
    std::string sql = "CREATE TABLE wide (c1 integer PRIMARY KEY";
    for (int i = 2; i <= kColumns; i++) sql += ", c" + std::to_string(i) + (i % 3 == 0 ? " text" : i % 3 == 1 ? " integer" : " numeric(12,2)");
    for (int i = 0; i < 5; i++) sql += ", CONSTRAINT u" + std::to_string(i) + " UNIQUE (c" + std::to_string(10 + i) + ")";
    for (int i = 0; i < 5; i++) sql += ", CONSTRAINT k" + std::to_string(i) + " CHECK (c" + std::to_string(20 + 3 * i) + " > 0)";
    sql += ")";
    exec(c, sql);
    for (int i = 0; i < 10; i++) exec(c, "CREATE INDEX i" + std::to_string(i) + " ON wide (c" + std::to_string(100 + i) + ")");
    PQfinish(c);
}

void prepare() {
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    exec(admin, std::string("CREATE DATABASE ") + kDatabase);
    PQfinish(admin);
    prepare_table();
}

struct Figures {
    double open_ms = 0, preview_ms = 0, rename_ms = 0, save_ms = 0, stall_ms = 0;
    double settled_ms = 0;                                              // open until the loop is idle
    double open_stall = 0, preview_stall = 0, rename_stall = 0, save_stall = 0;  // the longest of each step
};

// Runs the main loop until a lowest-priority idle gets its turn: everything the steps queued has run.
void settle_loop() {
    bool idle = false;
    g_idle_add_full(G_PRIORITY_LOW, [](gpointer d) -> gboolean {
        *static_cast<bool*>(d) = true;
        return G_SOURCE_REMOVE;
    }, &idle, nullptr);
    while (!idle) g_main_context_iteration(nullptr, TRUE);
}

// One run in this process: prints the figures in milliseconds.
int run_editor() {
    gtk_init();
    adw_init();
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server.get(), kDatabase);
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        return 2;
    }
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1200, 800);
    gtk_window_present(window);
    if (!getenv("BENCH_COLD")) {
        // As the application does once its window is shown: GtkSourceView's files are read ahead, so
        // the editor's SQL preview tab does not read them when the editor opens.
        auto editor_setting = adopt(corvane_brennic_helpers_service_helper_setting());
        corvane_interface_editor_code_view_warm_up(
            editor_setting ? corvane_brennic_contracts_setting_user_setting_get_editor(editor_setting.get()) : nullptr);
        while (!corvane_interface_editor_code_view_warmed_up()) g_main_context_iteration(nullptr, TRUE);
    }
    auto settle = Clock::now();
    while (ms_since(settle) < 300) g_main_context_iteration(nullptr, FALSE);

    struct Meter {
        Clock::time_point last;
        double worst = 0;
        bool painted = false;
    } meter;
    guint timer = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* m = static_cast<Meter*>(d);
        m->worst = std::max(m->worst, ms_since(m->last));
        m->last = Clock::now();
        return G_SOURCE_CONTINUE;
    }, &meter, nullptr);
    GdkFrameClock* frames = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    g_signal_connect(frames, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Meter* m) { m->painted = true; }), &meter);

    Figures f;
    auto start = Clock::now();
    meter.last = start;
    auto* view = corvane_interface_objects_table_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                          kDatabase, "public", kTable, "");
    while (corvane_interface_objects_table_view_get_loading(view)) g_main_context_iteration(nullptr, TRUE);
    meter.painted = false;
    while (!meter.painted) g_main_context_iteration(nullptr, TRUE);
    f.open_ms = ms_since(start);
    settle_loop();
    f.settled_ms = ms_since(start);
    auto step_stall = [&]() {
        // A step called from here stalls the loop from the timer's last turn until it runs again.
        g_main_context_iteration(nullptr, FALSE);
        while (corvane_interface_objects_table_view_get_loading(view)) g_main_context_iteration(nullptr, TRUE);
        settle_loop();
        double worst = meter.worst;
        meter.worst = 0;
        return worst;
    };
    f.open_stall = step_stall();

    start = Clock::now();
    CString same(corvane_interface_objects_table_view_make(view, FALSE));
    f.preview_ms = ms_since(start);
    if (same.get()[0] != '\0') {
        fprintf(stderr, "the preview of an unchanged table is not empty: %.200s\n", same.get());
        return 2;
    }
    f.preview_stall = step_stall();
    auto* columns = corvane_brennic_meta_model_meta_table_get_columns(corvane_interface_objects_table_view_get_table(view));
    auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), 800)));
    corvane_brennic_meta_model_meta_object_set_name(column.get(), "renamed");
    start = Clock::now();
    CString rename(corvane_interface_objects_table_view_make(view, FALSE));
    f.rename_ms = ms_since(start);
    if (std::string(rename.get()) != "ALTER TABLE \"public\".\"wide\" RENAME COLUMN \"c801\" TO \"renamed\";\n") {
        fprintf(stderr, "unexpected preview of one rename: %.300s\n", rename.get());
        return 2;
    }
    f.rename_stall = step_stall();
    start = Clock::now();
    if (!corvane_interface_objects_table_view_save_schema(view, FALSE)) {
        fprintf(stderr, "the save failed\n");
        return 2;
    }
    f.save_ms = ms_since(start);
    f.save_stall = step_stall();
    g_source_remove(timer);
    f.stall_ms = std::max({f.open_stall, f.preview_stall, f.rename_stall, f.save_stall});
    printf("%f %f %f %f %f %f %f %f %f %f\n", f.open_ms, f.preview_ms, f.rename_ms, f.save_ms, f.stall_ms, f.settled_ms, f.open_stall,
           f.preview_stall, f.rename_stall, f.save_stall);
    fflush(stdout);
    _exit(0);
}

Figures editor_run(const char* self) {
    prepare_table();
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        execl(self, self, "--run", nullptr);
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
        sscanf(buf, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &f.open_ms, &f.preview_ms, &f.rename_ms, &f.save_ms, &f.stall_ms,
               &f.settled_ms, &f.open_stall, &f.preview_stall, &f.rename_stall, &f.save_stall) != 10) {
        fprintf(stderr, "the editor run failed\n");
        exit(2);
    }
    return f;
}

double pg_dump_run() {
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execlp("pg_dump", "pg_dump", "-s", "-t", kTable, "-d", kDatabase, nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "pg_dump failed\n");
        exit(2);
    }
    return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--run") return run_editor();
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    prepare();
    pg_dump_run();  // warms the server's catalogue caches
    double dump = pg_dump_run();
    for (int i = 0; i < 2; i++) dump = std::min(dump, pg_dump_run());
    Figures best = editor_run(argv[0]);
    for (int i = 0; i < 2; i++) {
        Figures f = editor_run(argv[0]);
        for (auto field : {&Figures::open_ms, &Figures::preview_ms, &Figures::rename_ms, &Figures::save_ms, &Figures::stall_ms,
                           &Figures::settled_ms, &Figures::open_stall, &Figures::preview_stall, &Figures::rename_stall, &Figures::save_stall})
            best.*field = std::min(best.*field, f.*field);
    }
    printf("table of %d columns, 10 indexes, 10 constraints\n", kColumns);
    printf("  pg_dump -s -t:                   %8.1f ms\n", dump);
    printf("  editor open to first frame:      %8.1f ms   (%.2fx pg_dump; goal <= 2x)\n", best.open_ms, best.open_ms / dump);
    printf("  open until every row is made:    %8.1f ms\n", best.settled_ms);
    printf("  preview without edits:           %8.1f ms   (goal < 100 ms)\n", best.preview_ms);
    printf("  preview after one rename:        %8.1f ms   (goal < 100 ms)\n", best.rename_ms);
    printf("  save of the rename:              %8.1f ms\n", best.save_ms);
    printf("  longest stall: open %.1f, preview %.1f, rename %.1f, save %.1f ms\n", best.open_stall, best.preview_stall,
           best.rename_stall, best.save_stall);
    printf("  longest main-loop stall:         %8.1f ms   (goal <= 200 ms)\n", best.stall_ms);
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    PQfinish(admin);
    return 0;
}
