// The role editor on a crowded server: 10,000 roles, and one role holding grants on 10,000 tables
// and memberships in 500 roles. Figures: opening the editor on that role in a window (set-up, the
// catalogue read and the pages loaded) until the first frame painted after the load, switching to
// the SQL Preview without edits, and a save without edits (the editor reads the role again after
// it); for each, the longest the main loop went without running (a 1 ms timer). The steps are the
// user's separate clicks: the main loop runs between them. Anchor, in the same run: `psql` running
// the same catalogue queries (the server's roles, the role's attributes, its memberships and its
// ACLs). Times are the best of three runs.
// The editor is opened in a running program: each run first does what the application does after
// its window is shown (GtkSourceView's files read ahead in idle steps); the longest of those steps
// is printed too. BENCH_COLD=1 leaves that out (the editor then pays those first-time costs).
// Goals: open within 1 s and within 20x psql, preview under 200 ms, no main-loop stall over 200 ms.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_role_editor [--roles N] [--tables N] [--groups N]
// With BENCH_STALLS=1 every stall over 100 ms is printed with the time it ended, as it happens.
#include <adwaita.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_fill.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_privilege_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/worksheet.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kDatabase = "bench_role_editor";
const char* kRole = "bench hero";
int roles = 10000, tables = 10000, groups = 500;

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

PGresult* run(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.substr(0, 200).c_str(), PQresultErrorMessage(r));
        exit(2);
    }
    return r;
}
void exec(PGconn* c, const std::string& sql) { PQclear(run(c, sql)); }

void drop_all(PGconn* admin) {
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    exec(admin, "DO $$ DECLARE r text; BEGIN FOR r IN SELECT rolname FROM pg_roles WHERE rolname LIKE 'bench r %' OR rolname = '" + std::string(kRole) +
                    "' LOOP EXECUTE format('DROP ROLE %I', r); END LOOP; END $$");
}

void prepare() {
    PGconn* admin = PQconnectdb("dbname=postgres");
    drop_all(admin);
    exec(admin, std::string("CREATE DATABASE ") + kDatabase);
    exec(admin, "CREATE ROLE \"" + std::string(kRole) + "\" LOGIN");
    exec(admin, "DO $$ BEGIN FOR i IN 1.." + std::to_string(roles) + " LOOP EXECUTE format('CREATE ROLE %I', 'bench r ' || lpad(i::text, 5, '0')); "
                "END LOOP; END $$");
    exec(admin, "DO $$ BEGIN FOR i IN 1.." + std::to_string(groups) + " LOOP EXECUTE format('GRANT %I TO %I', 'bench r ' || lpad(i::text, 5, '0'), '" +
                    kRole + "'); END LOOP; END $$");
    PQfinish(admin);
    PGconn* c = PQconnectdb((std::string("dbname=") + kDatabase).c_str());
    exec(c, "DO $$ BEGIN FOR i IN 1.." + std::to_string(tables) + " LOOP EXECUTE format('CREATE TABLE %I (id int)', 't' || i); END LOOP; END $$");
    exec(c, "GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO \"" + std::string(kRole) + "\"");
    PQfinish(c);
}

// The catalogue queries the editor runs for the role, as a psql script: the role list of the
// Relation tab and the queries of the catalogue fill (recorded while it runs over libpq).
std::string anchor_script() {
    PGconn* c = PQconnectdb((std::string("dbname=") + kDatabase).c_str());
    std::string script = "SELECT rolname, rolcanlogin FROM pg_roles ORDER BY rolname ASC;\n";
    brennic::pg::QueryRunner runner = [&](const std::string& sql, brennic::pg::Rows& rows, GError**) {
        script += sql + ";\n";
        PGresult* r = run(c, sql);
        rows.clear();
        for (int i = 0; i < PQntuples(r); i++) {
            brennic::pg::Row row;
            for (int j = 0; j < PQnfields(r); j++) row.emplace_back(PQgetvalue(r, i, j));
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return true;
    };
    auto role = adopt(corvane_brennic_meta_model_meta_role_new_with_names(kDatabase, "public", kRole, ""));
    GError* error = nullptr;
    if (!brennic::pg::fill_role(runner, role.get(), &error)) {
        fprintf(stderr, "fill: %s\n", error->message);
        exit(2);
    }
    PQfinish(c);
    return script;
}

double psql_run(const std::string& file) {
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execlp("psql", "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", kDatabase, "-f", file.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "psql failed\n");
        exit(2);
    }
    return ms_since(start);
}

struct Figures {
    double open_ms = 0, preview_ms = 0, save_ms = 0, stall_ms = 0;
    double open_stall = 0, preview_stall = 0, save_stall = 0, warm_step = 0;
};

// One run in this process: prints "open preview save stall open-stall preview-stall save-stall
// warm-up-step" in milliseconds.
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
    Figures f;
    if (!getenv("BENCH_COLD")) {
        // As the application does once its window is shown.
        auto editor_setting = adopt(corvane_brennic_helpers_service_helper_setting());
        corvane_interface_editor_code_view_warm_up(
            editor_setting ? corvane_brennic_contracts_setting_user_setting_get_editor(editor_setting.get()) : nullptr);
        while (!corvane_interface_editor_code_view_warmed_up()) {
            auto step = Clock::now();
            g_main_context_iteration(nullptr, TRUE);
            f.warm_step = std::max(f.warm_step, ms_since(step));
        }
    }
    auto settle = Clock::now();
    while (ms_since(settle) < 300) g_main_context_iteration(nullptr, FALSE);

    struct Meter {
        Clock::time_point last, begin = Clock::now();
        double worst = 0;
        bool painted = false;
    } meter;
    guint timer = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* m = static_cast<Meter*>(d);
        if (getenv("BENCH_STALLS") && ms_since(m->last) > 100) fprintf(stderr, "stall %.0f ms at %.0f ms\n", ms_since(m->last), ms_since(m->begin));
        m->worst = std::max(m->worst, ms_since(m->last));
        m->last = Clock::now();
        return G_SOURCE_CONTINUE;
    }, &meter, nullptr);
    GdkFrameClock* frames = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    g_signal_connect(frames, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Meter* m) { m->painted = true; }), &meter);

    auto start = Clock::now();
    meter.last = start;
    auto* view = corvane_interface_objects_role_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), conn.get(), kDatabase, "public", kRole, "");
    // Loaded once the Privilege tab holds the role's rows (built or still to be built).
    auto loaded = [&] {
        if (gtk_notebook_get_n_pages(view->book_main) < 4) return false;
        auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(gtk_notebook_get_nth_page(view->book_main, 2));
        return g_list_length(corvane_interface_objects_privilege_page_get_rows(page)) + corvane_interface_objects_privilege_page_pending_rows(page) >=
               guint(tables);
    };
    while (!loaded()) g_main_context_iteration(nullptr, TRUE);
    meter.painted = false;
    while (!meter.painted) g_main_context_iteration(nullptr, TRUE);
    f.open_ms = ms_since(start);
    if (getenv("BENCH_STALLS")) fprintf(stderr, "opened at %.0f ms\n", ms_since(meter.begin));
    // The user's next click comes later: the main loop runs meanwhile.
    auto idle_for = [&meter](double ms) {
        auto from = Clock::now();
        while (ms_since(from) < ms) g_main_context_iteration(nullptr, FALSE);
        meter.last = Clock::now();
    };
    idle_for(200);
    f.open_stall = meter.worst;
    meter.worst = 0;

    start = Clock::now();
    gtk_notebook_set_current_page(view->book_main, gtk_notebook_get_n_pages(view->book_main) - 1);
    f.preview_ms = ms_since(start);
    CString same(corvane_interface_objects_role_view_make(view, nullptr));
    if (std::string(same.get()) != "\n") {
        fprintf(stderr, "the preview of an unchanged role is not empty: %.300s\n", same.get());
        return 2;
    }
    gtk_notebook_set_current_page(view->book_main, 0);
    idle_for(200);
    f.preview_stall = meter.worst;
    meter.worst = 0;

    bool saved = false;
    start = Clock::now();
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), [](GObject* source, GAsyncResult* result, gpointer d) {
        corvane_interface_objects_worksheet_save_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
        *static_cast<bool*>(d) = true;
    }, &saved);
    while (!saved) g_main_context_iteration(nullptr, TRUE);
    f.save_ms = ms_since(start);
    if (getenv("BENCH_STALLS")) fprintf(stderr, "saved at %.0f ms\n", ms_since(meter.begin));
    // Let the rows of the reload be built, so that their steps are counted too.
    auto settle2 = Clock::now();
    while (ms_since(settle2) < 2000) g_main_context_iteration(nullptr, FALSE);
    g_source_remove(timer);
    f.save_stall = meter.worst;
    f.stall_ms = std::max({f.open_stall, f.preview_stall, f.save_stall});
    printf("%f %f %f %f %f %f %f %f\n", f.open_ms, f.preview_ms, f.save_ms, f.stall_ms, f.open_stall, f.preview_stall, f.save_stall, f.warm_step);
    fflush(stdout);
    _exit(0);
}

Figures editor_run(const char* self) {
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::string r = std::to_string(roles), t = std::to_string(tables), g = std::to_string(groups);
        execl(self, self, "--run", "--roles", r.c_str(), "--tables", t.c_str(), "--groups", g.c_str(), nullptr);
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
        sscanf(buf, "%lf %lf %lf %lf %lf %lf %lf %lf", &f.open_ms, &f.preview_ms, &f.save_ms, &f.stall_ms, &f.open_stall, &f.preview_stall,
               &f.save_stall, &f.warm_step) != 8) {
        fprintf(stderr, "the editor run failed\n");
        exit(2);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    bool child = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--run") child = true;
        else if (a == "--roles" && i + 1 < argc) roles = atoi(argv[++i]);
        else if (a == "--tables" && i + 1 < argc) tables = atoi(argv[++i]);
        else if (a == "--groups" && i + 1 < argc) groups = atoi(argv[++i]);
    }
    if (child) return run_editor();
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    prepare();
    const std::string file = std::string(g_get_tmp_dir()) + "/bench_role_editor_" + std::to_string(getpid()) + ".sql";
    if (!g_file_set_contents(file.c_str(), anchor_script().c_str(), -1, nullptr)) return 2;
    psql_run(file);  // warms the server's catalogue caches
    double psql = psql_run(file);
    for (int i = 0; i < 2; i++) psql = std::min(psql, psql_run(file));
    Figures best = editor_run(argv[0]);
    for (int i = 0; i < 2; i++) {
        Figures f = editor_run(argv[0]);
        best.open_ms = std::min(best.open_ms, f.open_ms);
        best.preview_ms = std::min(best.preview_ms, f.preview_ms);
        best.save_ms = std::min(best.save_ms, f.save_ms);
        best.stall_ms = std::min(best.stall_ms, f.stall_ms);
        best.open_stall = std::min(best.open_stall, f.open_stall);
        best.preview_stall = std::min(best.preview_stall, f.preview_stall);
        best.save_stall = std::min(best.save_stall, f.save_stall);
        best.warm_step = std::min(best.warm_step, f.warm_step);
    }
    g_unlink(file.c_str());
    printf("%d roles; one role with grants on %d tables and memberships in %d roles\n", roles, tables, groups);
    printf("  psql, the same catalogue queries: %8.1f ms\n", psql);
    printf("  editor open to first frame:       %8.1f ms   (%.2fx psql; goal <= 1000 ms and <= 20x)\n", best.open_ms, best.open_ms / psql);
    printf("  switch to the SQL Preview:        %8.1f ms   (goal < 200 ms)\n", best.preview_ms);
    printf("  save without edits (and reload):  %8.1f ms   (%.2fx psql)\n", best.save_ms, best.save_ms / psql);
    printf("  longest main-loop stall:          %8.1f ms   (goal <= 200 ms; open %.1f, preview %.1f, save %.1f)\n", best.stall_ms,
           best.open_stall, best.preview_stall, best.save_stall);
    if (!getenv("BENCH_COLD")) printf("  longest warm-up step at start-up: %8.1f ms\n", best.warm_step);
    PGconn* admin = PQconnectdb("dbname=postgres");
    drop_all(admin);
    PQfinish(admin);
    return 0;
}
