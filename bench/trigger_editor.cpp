// The trigger editor on a database with many functions in one schema: 10,000 functions, of which
// every 100th returns trigger. Figures: a new trigger's editor opened in a window until its lists
// are read (the relations of the first kind, the schemas, and the trigger functions of the schema it
// starts on), then that crowded schema chosen as the function's schema until its trigger functions
// are listed; for each, the longest the main loop went without running (a 1 ms timer). Anchor, in
// the same run: `psql` running the same catalogue queries. Times are the best of three runs.
// The editor is opened in a running program, which has drawn such a page before: each run first
// opens a trigger editor and closes it, and the longest stall of that first opening in the process
// (the toolkit loading the icons, fonts and modules it draws with) is printed apart.
// Goal: no main-loop stall over 100 ms.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_trigger_editor [--functions N]
// With BENCH_STALLS=1 every stall over 50 ms is printed with the time it ended, as it happens.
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

#include "Brennic/Contracts/Database/iinspectable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Widgets/name_chooser.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kDatabase = "bench_trigger_editor";
const char* kSchema = "crowded";
int functions = 10000;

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

int trigger_functions() { return functions / 100; }

void prepare() {
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    exec(admin, std::string("CREATE DATABASE ") + kDatabase);
    PQfinish(admin);
    PGconn* c = PQconnectdb((std::string("dbname=") + kDatabase).c_str());
    exec(c, "SET check_function_bodies = off");
    exec(c, "CREATE TABLE public.item (id int, name text)");
    exec(c, std::string("CREATE SCHEMA ") + kSchema);
    exec(c, "DO $$ BEGIN FOR i IN 1.." + std::to_string(functions) + " LOOP "
            "IF i % 100 = 0 THEN EXECUTE format('CREATE FUNCTION " + kSchema + ".%I() RETURNS trigger LANGUAGE plpgsql AS ''BEGIN RETURN NEW; END''', "
            "'on_change_' || lpad(i::text, 5, '0')); "
            "ELSE EXECUTE format('CREATE FUNCTION " + kSchema + ".%I(a integer) RETURNS integer LANGUAGE sql AS ''SELECT a + 1''', "
            "'calc_' || lpad(i::text, 5, '0')); END IF; END LOOP; END $$");
    PQfinish(c);
}

// The catalogue queries the editor of a new trigger runs, as a psql script: the relations of the
// first kind, the schemas (for the function and for the referenced table), the trigger functions of
// pg_catalog and the referenced tables of public (its first choices), then the trigger functions of
// the crowded schema.
std::string anchor_script(CorvaneBrennicContractsDatabaseIConnection* conn) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(conn));
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(conn));
    gint column = 0, count = 0;
    CString schemas(corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), kDatabase, &column));
    CString tables(corvane_brennic_contracts_database_istatement_show_tables(statement.get(), kDatabase, "public", &column));
    StrV functions_sql(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), 46, &count));
    auto trigger_functions_of = [&](const std::string& schema) {
        std::string text = functions_sql.get()[0];
        text.replace(text.find("%s"), 2, brennic::sql::quote_literal(schema));
        return text + ";\n";
    };
    return "SELECT C.relname AS tablename,n.nspname AS schemaname FROM pg_class C LEFT JOIN pg_namespace n ON n.oid=C.relnamespace "
           "WHERE n.nspname='public' AND (C.relkind='r') ORDER BY tablename ASC;\n" +
           std::string(schemas.get()) + ";\n" + schemas.get() + ";\n" + trigger_functions_of("pg_catalog") + tables.get() + ";\n" +
           trigger_functions_of(kSchema);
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

Ref<CorvaneBrennicContractsDatabaseIConnection> open_connection() {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server.get(), guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server.get(), kDatabase);
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    return conn;
}

struct Figures {
    double open_ms = 0, choose_ms = 0, open_stall = 0, choose_stall = 0, first_stall = 0;
};

using Chooser = CorvaneInterfaceWidgetsNameChooser;
int entries(Chooser* chooser) { return int(g_list_model_get_n_items(corvane_interface_widgets_name_chooser_get_names(chooser))); }
std::string active_id(Chooser* chooser) { return corvane_interface_widgets_name_chooser_get_value(chooser); }

// One run in this process: prints "open choose open-stall choose-stall first-stall" in milliseconds.
int run_editor() {
    gtk_init();
    adw_init();
    auto conn = open_connection();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1200, 900);
    gtk_window_present(window);
    // As the application does once its window is shown.
    auto editor_setting = adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_interface_editor_code_view_warm_up(editor_setting ? corvane_brennic_contracts_setting_user_setting_get_editor(editor_setting.get()) : nullptr);
    while (!corvane_interface_editor_code_view_warmed_up()) g_main_context_iteration(nullptr, TRUE);
    auto settle = Clock::now();
    while (ms_since(settle) < 300) g_main_context_iteration(nullptr, FALSE);

    struct Meter {
        Clock::time_point last, begin = Clock::now();
        double worst = 0;
        bool painted = false;
    } meter;
    guint timer = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* m = static_cast<Meter*>(d);
        if (getenv("BENCH_STALLS") && ms_since(m->last) > 50) fprintf(stderr, "stall %.0f ms at %.0f ms\n", ms_since(m->last), ms_since(m->begin));
        m->worst = std::max(m->worst, ms_since(m->last));
        m->last = Clock::now();
        return G_SOURCE_CONTINUE;
    }, &meter, nullptr);
    GdkFrameClock* frames = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    g_signal_connect(frames, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Meter* m) { m->painted = true; }), &meter);
    auto paint = [&] {
        meter.painted = false;
        gtk_widget_queue_draw(GTK_WIDGET(window));
        while (!meter.painted) g_main_context_iteration(nullptr, TRUE);
    };
    Figures f;
    // The user's next click comes later: the main loop runs meanwhile.
    auto idle_for = [&meter](double ms) {
        auto from = Clock::now();
        while (ms_since(from) < ms) g_main_context_iteration(nullptr, FALSE);
        meter.last = Clock::now();
    };

    // The first trigger editor of the process, opened until its lists are read and closed.
    {
        meter.last = Clock::now();
        meter.worst = 0;
        auto* first = corvane_interface_objects_trigger_view_new();
        gtk_window_set_child(window, GTK_WIDGET(first));
        corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(first), conn.get(), kDatabase, "public", "", "");
        auto read = [&] {
            if (gtk_notebook_get_n_pages(first->book_main) < 3) return false;
            GtkWidget* page = gtk_notebook_get_nth_page(first->book_main, 0);
            auto* names = gtk_widget_get_template_child(page, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_function_name");
            auto* schema = gtk_widget_get_template_child(page, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_constraint_schema");
            return !active_id(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(schema)).empty() && !corvane::ui::choices::pending(names);
        };
        while (!read()) g_main_context_iteration(nullptr, TRUE);
        paint();
        idle_for(200);
        f.first_stall = meter.worst;
        corvane_interface_objects_worksheet_closing(CORVANE_INTERFACE_OBJECTS_WORKSHEET(first));
        gtk_window_set_child(window, nullptr);
        idle_for(500);
        meter.worst = 0;
    }

    auto start = Clock::now();
    meter.last = start;
    auto* view = corvane_interface_objects_trigger_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), conn.get(), kDatabase, "public", "", "");
    auto child = [&](const char* name) {
        GtkWidget* page = gtk_notebook_get_nth_page(view->book_main, 0);
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_widget_get_template_child(page, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, name));
    };
    auto listed = [&](const char* schema) {
        Chooser* names = child("combo_function_name");
        return active_id(child("combo_function_schema")) == schema && !active_id(child("combo_constraint_schema")).empty() &&
               !corvane::ui::choices::pending(names) && !corvane::ui::choices::pending(child("combo_general_object")) &&
               !corvane::ui::choices::pending(child("combo_constraint_table"));
    };
    while (gtk_notebook_get_n_pages(view->book_main) < 3) g_main_context_iteration(nullptr, TRUE);
    while (!listed("pg_catalog")) g_main_context_iteration(nullptr, TRUE);
    paint();
    f.open_ms = ms_since(start);
    idle_for(200);
    f.open_stall = meter.worst;
    meter.worst = 0;

    start = Clock::now();
    meter.last = start;
    corvane_interface_widgets_name_chooser_set_value(child("combo_function_schema"), kSchema);
    while (!listed(kSchema)) g_main_context_iteration(nullptr, TRUE);
    paint();
    f.choose_ms = ms_since(start);
    idle_for(200);
    f.choose_stall = meter.worst;
    g_source_remove(timer);
    if (entries(child("combo_function_name")) != trigger_functions()) {
        fprintf(stderr, "the function chooser lists %d names, not the %d trigger functions\n", entries(child("combo_function_name")),
                trigger_functions());
        return 2;
    }
    printf("%f %f %f %f %f\n", f.open_ms, f.choose_ms, f.open_stall, f.choose_stall, f.first_stall);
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
        std::string n = std::to_string(functions);
        execl(self, self, "--run", "--functions", n.c_str(), nullptr);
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
        sscanf(buf, "%lf %lf %lf %lf %lf", &f.open_ms, &f.choose_ms, &f.open_stall, &f.choose_stall, &f.first_stall) != 5) {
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
        else if (a == "--functions" && i + 1 < argc) functions = atoi(argv[++i]);
    }
    if (child) return run_editor();
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    prepare();
    std::string script;
    {
        auto conn = open_connection();
        script = anchor_script(conn.get());
    }
    const std::string file = std::string(g_get_tmp_dir()) + "/bench_trigger_editor_" + std::to_string(getpid()) + ".sql";
    if (!g_file_set_contents(file.c_str(), script.c_str(), -1, nullptr)) return 2;
    psql_run(file);  // warms the server's catalogue caches
    double psql = psql_run(file);
    for (int i = 0; i < 2; i++) psql = std::min(psql, psql_run(file));
    Figures best = editor_run(argv[0]);
    for (int i = 0; i < 2; i++) {
        Figures f = editor_run(argv[0]);
        best.open_ms = std::min(best.open_ms, f.open_ms);
        best.choose_ms = std::min(best.choose_ms, f.choose_ms);
        best.open_stall = std::min(best.open_stall, f.open_stall);
        best.choose_stall = std::min(best.choose_stall, f.choose_stall);
        best.first_stall = std::min(best.first_stall, f.first_stall);
    }
    g_unlink(file.c_str());
    const double stall = std::max(best.open_stall, best.choose_stall);
    printf("trigger editor with %d functions: longest stall %.1f ms\n", functions, stall);
    printf("  psql, the same catalogue queries:   %8.1f ms\n", psql);
    printf("  new trigger editor, lists read:     %8.1f ms   (longest stall %.1f ms)\n", best.open_ms, best.open_stall);
    printf("  schema of %d functions chosen:   %8.1f ms   (longest stall %.1f ms; %d trigger functions listed)\n", functions, best.choose_ms,
           best.choose_stall, trigger_functions());
    printf("  open and choose together:           %8.1f ms   (%.2fx psql)\n", best.open_ms + best.choose_ms, (best.open_ms + best.choose_ms) / psql);
    printf("  goal: no stall over 100 ms (%s)\n", stall <= 100 ? "met" : "NOT met");
    printf("  the first trigger editor of the process: longest stall %.1f ms (the toolkit's first drawing of such a page)\n",
           best.first_stall);
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    PQfinish(admin);
    return 0;
}
