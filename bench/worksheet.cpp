// The SQL worksheet running a million-row query, on a real display (Xvfb when none is set), next to
// `psql -Atc` of the same query in the same run.
//
// Figures for the worksheet: time from the start of the run to the first frame painted with rows in
// the result grid, time to the last row loaded (the run's end), the longest stall of the main loop
// while the rows stream in (a 1 ms timer that does not get its turn), and the process's peak memory.
// For psql: wall time and peak memory of the process. Each measurement runs in a child process of its
// own; times are the best of three runs. Peaks are shown whole and above an idle process of the same
// kind (the worksheet's idle process has a window and runs "SELECT 1"; psql's runs "SELECT 1").
// The first row is also shown against libpq's own first row of the same query on an open connection
// (single-row mode), which is as soon as any client can have it, and is taken apart: when the result
// page was added (the first rows have reached the main loop and the grid holds the table), when the
// grid's list first had rows, when the frame that paints them began, when it was painted, and how
// many page faults the main thread took in that frame (a load-independent figure: memory the frame
// touches for the first time). The longest stall is shown with the time it began.
// Goals: last row within 1.5x psql's time, first row under 100 ms, peak memory at most psql's (above
// idle), longest stall under 30 ms.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_worksheet
#include <adwaita.h>
#include <gtk/gtk.h>
#include <fcntl.h>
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

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Objects/Query/query_view.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kQuery = "SELECT g, md5(g::text), now() FROM generate_series(1,1000000) g";

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Run {
    Clock::time_point start;
    double first_row_ms = -1;
    double last_row_ms = -1;
    double worst_stall_ms = 0;
    Clock::time_point last_tick;
    bool done = false;
    CorvaneInterfaceObjectsQueryView* view = nullptr;
    // The first row taken apart (see the top): -1 until seen.
    double page_ms = -1, rows_ms = -1, frame_ms = -1, worst_stall_at_ms = 0;
    double last_frame_start_ms = -1;
    long frame_faults = -1, last_frame_start_faults = 0;
};

long main_thread_faults() {
    struct rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

guint rows_shown(CorvaneInterfaceObjectsQueryView* view) {
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view));
    if (gtk_notebook_get_n_pages(book) < 2) return 0;
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(gtk_notebook_get_nth_page(book, 1)));
    GtkSelectionModel* model = grid ? gtk_column_view_get_model(grid) : nullptr;
    return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0;
}

// Runs `sql` in a worksheet in a window; prints "first last stall" in milliseconds.
int run_view(const char* sql) {
    gtk_init();
    adw_init();
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server.get(), "postgres");
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        return 2;
    }
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1200, 800);
    Run run;
    run.view = corvane_interface_objects_query_view_new();
    gtk_window_set_child(window, GTK_WIDGET(run.view));
    gtk_window_present(window);
    corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(run.view), G_OBJECT(conn.get()),
                                                          "postgres", "public", "", "");
    corvane_interface_objects_query_view_set_sql(run.view, sql);
    // Settle the window before the clock starts.
    auto settle = Clock::now();
    while (ms_since(settle) < 500) g_main_context_iteration(nullptr, FALSE);

    GdkFrameClock* frames = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    // A frame's work begins with "before-paint": an emission hook runs ahead of GTK's own handlers.
    g_signal_add_emission_hook(
        g_signal_lookup("before-paint", GDK_TYPE_FRAME_CLOCK), 0,
        [](GSignalInvocationHint*, guint, const GValue*, gpointer d) -> gboolean {
            auto* r = static_cast<Run*>(d);
            r->last_frame_start_ms = ms_since(r->start);
            r->last_frame_start_faults = main_thread_faults();
            return TRUE;
        },
        &run, nullptr);
    g_signal_connect(frames, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Run* r) {
        if (r->first_row_ms < 0 && rows_shown(r->view) > 0) {
            r->first_row_ms = ms_since(r->start);
            r->frame_ms = r->last_frame_start_ms;
            r->frame_faults = main_thread_faults() - r->last_frame_start_faults;
        }
    }), &run);
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run.view));
    g_signal_connect(book, "page-added", G_CALLBACK(+[](GtkNotebook*, GtkWidget* page, guint, Run* r) {
        if (r->page_ms >= 0 || !CORVANE_INTERFACE_DATA_GRID_IS_IGRIDABLE(page)) return;
        r->page_ms = ms_since(r->start);
        GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(page));
        GtkSelectionModel* model = grid ? gtk_column_view_get_model(grid) : nullptr;
        if (model && g_list_model_get_n_items(G_LIST_MODEL(model)) > 0) r->rows_ms = r->page_ms;
        else if (model)
            g_signal_connect(model, "items-changed", G_CALLBACK(+[](GListModel* m, guint, guint, guint, Run* r2) {
                if (r2->rows_ms < 0 && g_list_model_get_n_items(m) > 0) r2->rows_ms = ms_since(r2->start);
            }), r);
    }), &run);
    guint meter = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* r = static_cast<Run*>(d);
        auto now = Clock::now();
        const double stall = std::chrono::duration<double, std::milli>(now - r->last_tick).count();
        if (!r->done && stall > r->worst_stall_ms) {
            r->worst_stall_ms = stall;
            r->worst_stall_at_ms = std::chrono::duration<double, std::milli>(r->last_tick - r->start).count();
        }
        r->last_tick = now;
        return G_SOURCE_CONTINUE;
    }, &run, nullptr);
    run.start = run.last_tick = Clock::now();
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(
        CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run.view),
        [](GObject*, GAsyncResult*, gpointer d) {
            auto* r = static_cast<Run*>(d);
            r->last_row_ms = ms_since(r->start);
            r->done = true;
        },
        &run);
    while (!run.done || run.first_row_ms < 0) {
        g_main_context_iteration(nullptr, TRUE);
        if (ms_since(run.start) > 300000) break;
    }
    g_source_remove(meter);
    printf("%f %f %f %f %f %f %f %ld\n", run.first_row_ms, run.last_row_ms, run.worst_stall_ms, run.page_ms, run.rows_ms,
           run.frame_ms, run.worst_stall_at_ms, run.frame_faults);
    fflush(stdout);
    // The peak is what it is now; leaving at once spares tearing down a million rows.
    _exit(0);
}

// libpq's first row of `sql` on an open connection, in milliseconds (best of three).
double libpq_first_row_ms(const char* sql) {
    const char* keys[] = {"dbname", nullptr};
    const char* vals[] = {"postgres", nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        PQsendQuery(c, sql);
        PQsetSingleRowMode(c);
        PGresult* r = PQgetResult(c);
        best = std::min(best, ms_since(start));
        PQclear(r);
        (void)PQrequestCancel(c);  // the rest of the rows are not needed
        while ((r = PQgetResult(c))) PQclear(r);
    }
    PQfinish(c);
    return best;
}

struct Figures {
    double first_ms = 0, last_ms = 0, stall_ms = 0;
    double page_ms = 0, rows_ms = 0, frame_ms = 0, stall_at_ms = 0;
    long peak_kb = 0, frame_faults = 0;
};

// Runs a child (this program with `args`, or psql) and reads its figures and peak memory.
Figures measure(const char* self, const char* mode, const char* sql) {
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (strcmp(mode, "psql") == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execlp("psql", "psql", "-X", "-q", "-d", "postgres", "-Atc", sql, nullptr);
        } else {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            execl(self, self, "--run", sql, nullptr);
        }
        _exit(127);
    }
    close(fds[1]);
    char buf[256] = {0};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Figures f;
    f.peak_kb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", mode);
        exit(2);
    }
    if (strcmp(mode, "psql") == 0) {
        f.last_ms = ms_since(start);
    } else {
        if (n <= 0 || sscanf(buf, "%lf %lf %lf %lf %lf %lf %lf %ld", &f.first_ms, &f.last_ms, &f.stall_ms, &f.page_ms, &f.rows_ms,
                             &f.frame_ms, &f.stall_at_ms, &f.frame_faults) != 8) {
            fprintf(stderr, "no figures from the worksheet\n");
            exit(2);
        }
    }
    return f;
}

Figures best_of(const char* self, const char* mode, const char* sql, int runs = 3) {
    Figures best = measure(self, mode, sql);
    for (int i = 1; i < runs; ++i) {
        Figures f = measure(self, mode, sql);
        // The first row's parts come from the run of the best first row; the stall's time from the
        // run of the shortest stall.
        if (f.first_ms < best.first_ms) {
            best.first_ms = f.first_ms;
            best.page_ms = f.page_ms;
            best.rows_ms = f.rows_ms;
            best.frame_ms = f.frame_ms;
            best.frame_faults = f.frame_faults;
        }
        best.last_ms = std::min(best.last_ms, f.last_ms);
        if (f.stall_ms < best.stall_ms) {
            best.stall_ms = f.stall_ms;
            best.stall_at_ms = f.stall_at_ms;
        }
        best.peak_kb = std::max(best.peak_kb, f.peak_kb);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--run") == 0) return run_view(argv[2]);
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);

    // Warm the server once.
    measure(argv[0], "psql", kQuery);
    Figures psql_idle = measure(argv[0], "psql", "SELECT 1");
    Figures view_idle = measure(argv[0], "view", "SELECT 1");
    Figures psql = best_of(argv[0], "psql", kQuery);
    Figures view = best_of(argv[0], "view", kQuery);
    const double libpq_first = libpq_first_row_ms(kQuery);

    auto mb = [](long kb) { return double(kb) / 1024.0; };
    printf("worksheet: %s\n", kQuery);
    printf("  psql -Atc                 last row %8.1f ms                       peak %7.1f MB (%7.1f MB above idle)\n",
           psql.last_ms, mb(psql.peak_kb), mb(psql.peak_kb - psql_idle.peak_kb));
    printf("  SQL worksheet (QueryView) last row %8.1f ms  first row %6.1f ms  peak %7.1f MB (%7.1f MB above idle)\n",
           view.last_ms, view.first_ms, mb(view.peak_kb), mb(view.peak_kb - view_idle.peak_kb));
    printf("  libpq's own first row on an open connection: %.1f ms\n", libpq_first);
    printf("  the worksheet's first row: result page added at %.1f ms, rows in the grid at %.1f ms, the frame painting them "
           "began at %.1f ms and was painted at %.1f ms (%ld page faults in that frame)\n",
           view.page_ms, view.rows_ms, view.frame_ms, view.first_ms, view.frame_faults);
    printf("  longest main-loop stall while the rows arrived: %.1f ms, beginning at %.1f ms (goal < 30)\n", view.stall_ms,
           view.stall_at_ms);
    printf("  last row: %.2fx psql (goal <= 1.5); first row %.0f ms, %.2fx libpq's (goal < 100 ms); peak memory %.2fx psql, "
           "%.2fx above idle (goal <= 1.0 above idle)\n",
           view.last_ms / psql.last_ms, view.first_ms, view.first_ms / libpq_first, double(view.peak_kb) / double(psql.peak_kb),
           double(view.peak_kb - view_idle.peak_kb) / double(psql.peak_kb - psql_idle.peak_kb));
    return 0;
}
