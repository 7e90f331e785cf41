// The table-content browser on a million-row table (pgbench_accounts at scale 10), on a real display
// (Xvfb when none is set), next to psql running the same statements in the same run.
//
// Pages: the first, a middle and the last page at a page size of 1000; each is timed from the request
// (build_content_view) to the first frame painted with the page's rows in the grid, and the longest
// stall of the main loop meanwhile is recorded (a 1 ms timer that does not get its turn). The anchor is
// psql running the browser's own count and page statements in one session (\timing: the server's
// answers as psql's client sees them, without psql's start) and as a whole process.
// Save: 1000 edited rows of the page written in the "transaction" submit mode, timed from the request
// to the end of the save, next to `psql -1 -f` of the same 1000 statements (the whole process).
// Times are the best of three. Goals: pages within 1.5x psql with no stall over 100 ms; save within 2x.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server) and pgbench.
//
//   bench_content
#include <adwaita.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kDatabase = "corvane_bench_content";

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int shell(const std::string& command) { return system(command.c_str()); }

std::string quote_shell(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Wall time of a shell command, in milliseconds.
double timed_shell(const std::string& command) {
    auto start = Clock::now();
    if (shell(command) != 0) {
        fprintf(stderr, "failed: %s\n", command.c_str());
        exit(2);
    }
    return ms_since(start);
}

// psql's \timing of each statement in one session, summed.
double psql_timing(const std::vector<std::string>& statements) {
    std::string script = "\\timing on\n";
    for (const auto& s : statements) script += s + ";\n";
    std::string path = "/tmp/corvane-bench-content-timing.sql";
    g_file_set_contents(path.c_str(), script.c_str(), -1, nullptr);
    std::string command = "psql -X -q -At -d " + std::string(kDatabase) + " -f " + path + " 2>&1 | grep '^Time:'";
    FILE* out = popen(command.c_str(), "r");
    double sum = 0;
    char line[256];
    while (out && fgets(line, sizeof line, out)) sum += atof(line + 5);
    if (out) pclose(out);
    return sum;
}

struct Meter {
    Clock::time_point last_tick;
    double worst_ms = 0;
    bool on = false;
};

struct Bench {
    GtkWindow* window = nullptr;
    CorvaneInterfaceObjectsContentView* view = nullptr;
    Ref<CorvaneBrennicContractsDatabaseIConnection> conn;
    Meter meter;
    int loads = 0;

    guint shown() const {
        GtkMultiSelection* selection = nullptr;
        g_object_get(view->gridview, "selection", &selection, nullptr);
        guint n = selection ? g_list_model_get_n_items(G_LIST_MODEL(selection)) : 0;
        if (selection) g_object_unref(selection);
        return n;
    }
    void spin(double ms) {
        auto start = Clock::now();
        while (ms_since(start) < ms) g_main_context_iteration(nullptr, FALSE);
    }
    void measure_start() {
        meter.worst_ms = 0;
        meter.last_tick = Clock::now();
        meter.on = true;
    }

    // Request to the first frame painted with the page's rows; the stall meanwhile.
    std::pair<double, double> page(int number, int limit) {
        struct Wait {
            Bench* bench;
            int loads;
            bool shown = false;
            Clock::time_point start;
            double ms = -1;
        } wait{this, loads + 1};
        GdkFrameClock* frames = gtk_widget_get_frame_clock(GTK_WIDGET(window));
        gulong id = g_signal_connect(frames, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Wait* w) {
            if (w->ms < 0 && w->bench->loads >= w->loads && w->bench->shown() >= 1) w->ms = ms_since(w->start);
        }), &wait);
        measure_start();
        wait.start = Clock::now();
        corvane_interface_objects_content_view_build_content_view(view, "*", "", "", number, limit, nullptr, nullptr);
        while (wait.ms < 0 && ms_since(wait.start) < 120000) g_main_context_iteration(nullptr, TRUE);
        meter.on = false;
        g_signal_handler_disconnect(frames, id);
        spin(200);
        return {wait.ms, meter.worst_ms};
    }
};

}  // namespace

int main() {
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    // The table, made fresh: pgbench_accounts at scale 10 (1,000,000 rows, key aid).
    shell(std::string("dropdb --if-exists ") + kDatabase + " >/dev/null 2>&1");
    if (shell(std::string("createdb ") + kDatabase) != 0 || shell(std::string("pgbench -i -q -s 10 ") + kDatabase + " >/dev/null 2>&1") != 0) {
        fprintf(stderr, "cannot make the pgbench table\n");
        return 2;
    }
    shell(std::string("psql -X -q -d ") + kDatabase + " -c 'VACUUM ANALYZE pgbench_accounts' >/dev/null");

    gtk_init();
    adw_init();
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    auto* grid_setting = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(grid_setting, "transaction");
    corvane_brennic_contracts_setting_data_grid_setting_set_records_limit(grid_setting, 1000);

    Bench b;
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server.get(), kDatabase);
    b.conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(b.conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        return 2;
    }
    b.window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(b.window, 1400, 900);
    b.view = corvane_interface_objects_content_view_new();
    gtk_window_set_child(b.window, GTK_WIDGET(b.view));
    gtk_window_present(b.window);
    g_signal_connect(b.view->gridview, "notify::model", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }), &b.loads);
    g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* m = static_cast<Meter*>(d);
        auto now = Clock::now();
        if (m->on) m->worst_ms = std::max(m->worst_ms, std::chrono::duration<double, std::milli>(now - m->last_tick).count());
        m->last_tick = now;
        return G_SOURCE_CONTINUE;
    }, &b.meter, nullptr);
    corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(b.view), G_OBJECT(b.conn.get()),
                                                          kDatabase, "public", "pgbench_accounts", "");
    auto settle = Clock::now();
    while ((b.loads < 1 || b.shown() == 0) && ms_since(settle) < 60000) g_main_context_iteration(nullptr, TRUE);
    b.spin(500);

    const int limit = 1000;
    const gint64 total = corvane_interface_objects_content_view_get_total_rows(b.view);
    const int last = int((total + limit - 1) / limit);
    const struct { const char* name; int page; } pages[] = {{"first", 1}, {"middle", last / 2}, {"last", last}};
    printf("content: pgbench_accounts, %" G_GINT64_FORMAT " rows, page size %d\n", total, limit);
    bool pages_ok = true;
    double worst_stall = 0;
    for (const auto& p : pages) {
        double best = 1e9, stall = 1e9;
        std::string count_sql, page_sql;
        for (int run = 0; run < 3; ++run) {
            auto [ms, worst] = b.page(p.page, limit);
            best = std::min(best, ms);
            stall = std::min(stall, worst);
        }
        worst_stall = std::max(worst_stall, stall);
        // The browser's own statements.
        page_sql = corvane_interface_contracts_ide_iworksheet_get_message(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(b.view));
        count_sql = "SELECT count(*) FROM \"public\".\"pgbench_accounts\"";
        double timing = 1e9, process = 1e9;
        for (int run = 0; run < 3; ++run) {
            timing = std::min(timing, psql_timing({count_sql, page_sql}));
            process = std::min(process, timed_shell("psql -X -q -At -d " + std::string(kDatabase) + " -c " + quote_shell(count_sql) + " -c " +
                                                    quote_shell(page_sql) + " >/dev/null"));
        }
        double ratio = best / timing;
        pages_ok = pages_ok && ratio <= 1.5 && stall <= 100;
        printf("  %-6s page %4d: request to rows shown %7.1f ms | psql \\timing %7.1f ms (%.2fx) | psql process %7.1f ms (%.2fx) | "
               "longest stall %5.1f ms\n",
               p.name, p.page, best, timing, ratio, process, best / process, stall);
    }

    // Save: every row of the page edited, written in one transaction.
    b.page(1, limit);
    auto* storable = CORVANE_INTERFACE_DATA_GRID_ISTORABLE(b.view->gridview);
    auto* model = corvane_interface_data_grid_istorable_get_model(storable);
    guint n = g_list_model_get_n_items(G_LIST_MODEL(model));
    std::string script;
    for (guint i = 0; i < n; ++i) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model), i)));
        corvane_interface_data_grid_istorable_edit(storable, row.get());
        std::string value = std::to_string(int(i) * 7 - 3000);
        corvane_interface_data_grid_istorable_update(storable, row.get(), 2, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, value.c_str());
        CString sql(corvane_interface_objects_content_view_build_sql_statement(b.view, row.get()));
        script += std::string(sql.get()) + "\n";
    }
    std::string path = "/tmp/corvane-bench-content-save.sql";
    g_file_set_contents(path.c_str(), script.c_str(), -1, nullptr);
    double psql_save = 1e9;
    for (int run = 0; run < 3; ++run)
        psql_save = std::min(psql_save, timed_shell("psql -X -q -d " + std::string(kDatabase) + " -v ON_ERROR_STOP=1 -1 -f " + path + " >/dev/null"));
    // The view's save, three times over the same edits (each run leaves them pending again).
    double save_ms = 1e9, save_stall = 1e9;
    bool saved = true;
    for (int run = 0; run < 3; ++run) {
        if (run > 0) {
            for (guint i = 0; i < n; ++i) {
                auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model), i)));
                corvane_interface_data_grid_istorable_edit(storable, row.get());
                std::string value = std::to_string(int(i) * 7 - 3000 + run);
                corvane_interface_data_grid_istorable_update(storable, row.get(), 2, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, value.c_str());
            }
        }
        struct Done {
            bool done = false;
            bool ok = false;
        } done;
        b.measure_start();
        auto start = Clock::now();
        corvane_interface_objects_content_view_save_data(
            b.view, TRUE,
            [](GObject* source, GAsyncResult* result, gpointer d) {
                auto* w = static_cast<Done*>(d);
                w->ok = corvane_interface_objects_content_view_save_data_finish(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(source), result);
                w->done = true;
            },
            &done);
        while (!done.done && ms_since(start) < 120000) g_main_context_iteration(nullptr, TRUE);
        double ms = ms_since(start);
        b.meter.on = false;
        saved = saved && done.ok;
        save_ms = std::min(save_ms, ms);
        save_stall = std::min(save_stall, b.meter.worst_ms);
        b.spin(200);
    }
    printf("  save %u edited rows (transaction): %7.1f ms%s | psql -1 -f %7.1f ms (%.2fx) | longest stall %5.1f ms\n", n, save_ms,
           saved ? "" : " (FAILED)", psql_save, save_ms / psql_save, save_stall);
    printf("  goals: pages within 1.5x psql \\timing and no stall over 100 ms: %s; save within 2x psql -1 -f: %s\n",
           pages_ok ? "met" : "NOT met", saved && save_ms <= 2 * psql_save ? "met" : "NOT met");
    fflush(stdout);
    shell(std::string("dropdb --if-exists ") + kDatabase + " >/dev/null 2>&1");
    _exit(0);
}
