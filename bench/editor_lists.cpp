// The choosers and lists of the editors on a crowded database: 10,000 tables, 10,000 functions (every
// 100th returning trigger) and 2,000 roles. Steps, each the user's own click (the main loop runs
// between them), each measured as the longest the main loop went without running (a 1 ms timer):
//   1. a new trigger editor opened until its lists are read, its "Table name" chooser dropped down
//      and searched ("t_0999" typed, the first match picked);
//   2. the table designer's foreign-key tab of a table, a key appended and its referenced-table
//      chooser dropped down and searched the same way;
//   3. a new index editor on a table, 200 element rows appended one at a time, then closed;
//   4. a function editor opened on a function until its lists are read (its owner chooser lists the
//      2,000 roles and the others);
//   5. the transfer assistant's Advanced mode on a table of 1,600 columns: the assistant opened on
//      the bench's database, its objects page at the table (ticked and selected), then the user's
//      two clicks: the transfer mode switched to Advanced, and its "All fields" row opened, until
//      the field mapping shows all 1,600 pairs;
//   6. the transfer assistant closed, its mapping of 1,600 pairs shown.
// Anchor, in the same run: `psql` running the same catalogue queries (for step 5, the table's own
// reads: the table and its columns, with its constraints and indexes). Times are the best of the
// runs (BENCH_RUNS, 2 by default). Each run opens a trigger editor and closes it first, as a running
// program has drawn such a page before.
// Goal: no main-loop stall over 100 ms.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_editor_lists [--tables N] [--functions N] [--roles N]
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
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iinspectable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/Transform/objects_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/assistant.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Providers/Contracts/server_setting.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* kDatabase = "bench_editor_lists";
int tables = 10000, functions = 10000, roles = 2000;
const int kAppends = 200;
const char* kRolePrefix = "bench_lister";
const int kWideColumns = 1600;
const char* kWideSchema = "wide";
const char* kWideTable = "wide";
const char* kProfile = "bench_editor_lists";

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

std::string numbered(const char* prefix, int width) {
    return std::string("'") + prefix + "' || lpad(i::text, " + std::to_string(width) + ", '0')";
}

void drop_roles() {
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, "DO $$ DECLARE r text; BEGIN FOR r IN SELECT rolname FROM pg_roles WHERE rolname LIKE '" + std::string(kRolePrefix) +
                    "\\_%' LOOP EXECUTE format('DROP ROLE %I', r); END LOOP; END $$");
    PQfinish(admin);
}

void prepare() {
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    exec(admin, std::string("CREATE DATABASE ") + kDatabase);
    PQfinish(admin);
    drop_roles();
    admin = PQconnectdb("dbname=postgres");
    exec(admin, "DO $$ BEGIN FOR i IN 1.." + std::to_string(roles) + " LOOP EXECUTE format('CREATE ROLE %I', " +
                    numbered((std::string(kRolePrefix) + "_").c_str(), 5) + "); END LOOP; END $$");
    PQfinish(admin);
    PGconn* c = PQconnectdb((std::string("dbname=") + kDatabase).c_str());
    exec(c, "SET check_function_bodies = off");
    // In slices of a thousand: one transaction would hold a lock per table.
    for (int from = 1; from <= tables; from += 1000)
        exec(c, "DO $$ BEGIN FOR i IN " + std::to_string(from) + ".." + std::to_string(std::min(tables, from + 999)) +
                    " LOOP EXECUTE format('CREATE TABLE %I (id int, name text, created date)', " + numbered("t_", 5) + "); END LOOP; END $$");
    for (int from = 1; from <= functions; from += 1000)
        exec(c, "DO $$ BEGIN FOR i IN " + std::to_string(from) + ".." + std::to_string(std::min(functions, from + 999)) + " LOOP "
                    "IF i % 100 = 0 THEN EXECUTE format('CREATE FUNCTION %I() RETURNS trigger LANGUAGE plpgsql AS ''BEGIN RETURN NEW; END''', " +
                    numbered("on_change_", 5) + "); "
                    "ELSE EXECUTE format('CREATE FUNCTION %I(a integer) RETURNS integer LANGUAGE sql AS ''SELECT a + 1''', " +
                    numbered("calc_", 5) + "); END IF; END LOOP; END $$");
    exec(c, "CREATE TABLE child (id int PRIMARY KEY, ref int)");
    // The widest table the server allows, in a schema of its own: the transfer's objects page lists it
    // alone there.
    {
        std::string columns = "c0001 int PRIMARY KEY";
        for (int i = 2; i <= kWideColumns; i++) {
            char name[16];
            snprintf(name, sizeof name, "c%04d", i);
            columns += std::string(", ") + name + " text";
        }
        exec(c, std::string("CREATE SCHEMA ") + kWideSchema + "; CREATE TABLE " + kWideSchema + "." + kWideTable + " (" + columns + ")");
    }
    exec(c, "CREATE FUNCTION f(a integer DEFAULT 1) RETURNS integer LANGUAGE sql AS 'SELECT a'");
    exec(c, "ANALYZE");
    PQfinish(c);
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

// The catalogue queries the steps run, as a psql script: the trigger editor's relations, schemas,
// trigger functions and tables; the foreign-key tab's schemas and tables; the index editor's tables,
// collations, operator classes and a table's columns; the function editor's schemas, types and roles.
std::string anchor_script(CorvaneBrennicContractsDatabaseIConnection* conn) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(conn));
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(conn));
    auto support = [&](guint code, gint index) {
        gint count = 0;
        StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), code, &count));
        return index < count && list.get()[index] ? std::string(list.get()[index]) : std::string();
    };
    auto with_schema = [](std::string text, const std::string& schema) {
        if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, brennic::sql::quote_literal(schema));
        return text + ";\n";
    };
    gint column = 0;
    CString schemas(corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), kDatabase, &column));
    CString public_tables(corvane_brennic_contracts_database_istatement_show_tables(statement.get(), kDatabase, "public", &column));
    CString users(corvane_brennic_contracts_database_istatement_show_users(statement.get(), kDatabase, "public", &column));
    CString structure(corvane_brennic_contracts_database_istatement_show_structure(statement.get(), kDatabase, "public", "t_00001", &column));
    std::string script;
    // The trigger editor.
    script += "SELECT C.relname AS tablename,n.nspname AS schemaname FROM pg_class C LEFT JOIN pg_namespace n ON n.oid=C.relnamespace "
              "WHERE n.nspname='public' AND (C.relkind='r') ORDER BY tablename ASC;\n";
    script += std::string(schemas.get()) + ";\n" + schemas.get() + ";\n" + with_schema(support(46, 0), "pg_catalog") + public_tables.get() + ";\n";
    // The foreign-key tab.
    script += std::string(schemas.get()) + ";\n" + public_tables.get() + ";\n";
    // The index editor.
    script += std::string(public_tables.get()) + ";\n" + support(4, 2) + ";\n" + support(35, 2) + ";\n" + structure.get() + ";\n";
    // The function editor.
    script += with_schema(support(12, 0), "pg_catalog") + schemas.get() + ";\n" + support(12, 1) + ";\n" + users.get() + ";\n";
    return script;
}

// The reads of the 1,600-column table that the transfer's objects page makes once it is switched to
// Advanced, as a psql script: the table, its columns, its constraints and its indexes.
std::string wide_script(CorvaneBrennicContractsDatabaseIConnection* conn) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(conn));
    gint column = 0;
    CString structure(corvane_brennic_contracts_database_istatement_show_structure(statement.get(), kDatabase, kWideSchema, kWideTable, &column));
    const std::string table = std::string("'") + kWideSchema + "." + kWideTable + "'::regclass";
    std::string script;
    script += std::string("SELECT c.oid, c.relkind, pg_catalog.pg_get_userbyid(c.relowner), c.reloptions FROM pg_catalog.pg_class c "
                          "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = '") + kWideSchema +
              "' AND c.relname = '" + kWideTable + "';\n";
    script += std::string(structure.get()) + ";\n";
    script += "SELECT conname, pg_catalog.pg_get_constraintdef(oid) FROM pg_catalog.pg_constraint WHERE conrelid = " + table + ";\n";
    script += "SELECT indexrelid::regclass, pg_catalog.pg_get_indexdef(indexrelid) FROM pg_catalog.pg_index WHERE indrelid = " + table + ";\n";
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

// The figures of one step: its time and the longest stall during it.
struct Step {
    double ms = 0, stall = 0;
};
// What a run measures, in the order printed.
struct Figures {
    Step trigger, foreign, index, append, close, function;
    double first_stall = 0;
    // Step 5, and the longest stall of each of its two parts: from the switch until the mapping is
    // made (the table read, the pairs made) and drawn; from the fields row opened until the mapping
    // lists every pair and is drawn.
    Step advanced;
    double made_stall = 0, shown_stall = 0;
    Step transfer_close;
};
constexpr int kFigures = 19;
void to_array(const Figures& f, double* out) {
    const double values[kFigures] = {f.trigger.ms, f.trigger.stall, f.foreign.ms, f.foreign.stall, f.index.ms,       f.index.stall,
                                     f.append.ms,  f.append.stall,  f.close.ms,   f.close.stall,   f.function.ms,    f.function.stall,
                                     f.first_stall, f.advanced.ms,  f.advanced.stall, f.made_stall, f.shown_stall,
                                     f.transfer_close.ms, f.transfer_close.stall};
    std::copy(values, values + kFigures, out);
}
Figures from_array(const double* v) {
    return Figures{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[8], v[9]}, {v[10], v[11]}, v[12], {v[13], v[14]}, v[15], v[16],
                   {v[17], v[18]}};
}

using Chooser = CorvaneInterfaceWidgetsNameChooser;
guint names_in(Chooser* chooser) { return g_list_model_get_n_items(corvane_interface_widgets_name_chooser_get_names(chooser)); }

// The main loop's clock: the longest it went without running since the last reset.
struct Meter {
    Clock::time_point last, begin = Clock::now();
    double worst = 0;
    bool painted = false;
};

// One run in this process: prints the figures in milliseconds.
int run_steps() {
    gtk_init();
    adw_init();
    auto conn = open_connection();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1200, 900);
    gtk_window_present(window);
    auto editor_setting = adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_interface_editor_code_view_warm_up(editor_setting ? corvane_brennic_contracts_setting_user_setting_get_editor(editor_setting.get()) : nullptr);
    while (!corvane_interface_editor_code_view_warmed_up()) g_main_context_iteration(nullptr, TRUE);
    auto settle = Clock::now();
    while (ms_since(settle) < 300) g_main_context_iteration(nullptr, FALSE);

    Meter meter;
    meter.last = Clock::now();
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
    auto wait = [&](const std::function<bool()>& done) {
        while (!done()) g_main_context_iteration(nullptr, TRUE);
    };
    // The user's next click comes later: the main loop runs meanwhile, and its stalls are no step's.
    auto idle_for = [&meter](double ms) {
        auto from = Clock::now();
        while (ms_since(from) < ms) g_main_context_iteration(nullptr, FALSE);
        meter.last = Clock::now();
    };
    // Measures `body` (which ends once what it waits for is on screen) as one step.
    int steps = 0;
    auto step = [&](const std::function<void()>& body) {
        if (getenv("BENCH_STALLS")) fprintf(stderr, "measurement %d begins at %.0f ms\n", ++steps, ms_since(meter.begin));
        idle_for(300);
        meter.worst = 0;
        auto start = Clock::now();
        meter.last = start;
        body();
        paint();
        Step s{ms_since(start), 0};
        idle_for(200);
        s.stall = meter.worst;
        return s;
    };
    auto close = [&](GtkWidget* page) {
        if (CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(page)) corvane_interface_objects_worksheet_closing(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page));
        gtk_window_set_child(window, nullptr);
    };
    // Drops the chooser's list down, types `search` into its field and picks the first match.
    auto search = [&](Chooser* chooser, const char* text, guint expected) {
        corvane_interface_widgets_name_chooser_popup(chooser);
        paint();
        GtkEditable* field = corvane_interface_widgets_name_chooser_get_search(chooser);
        GListModel* shown = corvane_interface_widgets_name_chooser_get_shown(chooser);
        // Typed a key at a time, each key's list drawn.
        std::string typed;
        for (const char* c = text; *c; c++) {
            typed += *c;
            gtk_editable_set_text(field, typed.c_str());
            paint();
        }
        wait([&] { return g_list_model_get_n_items(shown) == expected; });
        gtk_widget_activate(GTK_WIDGET(field));
    };
    Figures f;

    auto trigger_chooser = [&](CorvaneInterfaceObjectsTriggerView* view, const char* name) {
        GtkWidget* page = gtk_notebook_get_nth_page(view->book_main, 0);
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_widget_get_template_child(page, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, name));
    };
    auto open_trigger_editor = [&] {
        auto* view = corvane_interface_objects_trigger_view_new();
        gtk_window_set_child(window, GTK_WIDGET(view));
        corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), conn.get(), kDatabase, "public", "", "");
        wait([&] { return gtk_notebook_get_n_pages(view->book_main) == 3; });
        wait([&] {
            Chooser* names = trigger_chooser(view, "combo_function_name");
            return !corvane::ui::choices::pending(names) && names_in(trigger_chooser(view, "combo_general_object")) == guint(tables + 1) &&
                   !corvane::ui::choices::pending(trigger_chooser(view, "combo_constraint_table"));
        });
        return view;
    };

    // The first trigger editor of the process, opened until its lists are read, and closed.
    {
        meter.worst = 0;
        meter.last = Clock::now();
        auto* first = open_trigger_editor();
        paint();
        idle_for(200);
        f.first_stall = meter.worst;
        close(GTK_WIDGET(first));
    }

    // 1. A new trigger editor, its table chooser searched (the tables and child are listed).
    CorvaneInterfaceObjectsTriggerView* trigger = nullptr;
    f.trigger = step([&] {
        trigger = open_trigger_editor();
        paint();
        search(trigger_chooser(trigger, "combo_general_object"), "t_0999", 10);
    });
    close(GTK_WIDGET(trigger));

    // 2. The foreign-key tab, a key's referenced table searched.
    CorvaneInterfaceObjectsWorkPage* foreign = nullptr;
    f.foreign = step([&] {
        foreign = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_postgre_sql_page_foreign_new());
        gtk_window_set_child(window, GTK_WIDGET(foreign));
        bool ready = false;
        corvane_interface_objects_work_page_initialize(foreign, conn.get(), kDatabase, "public",
            [](GObject* source, GAsyncResult* result, gpointer d) {
                corvane_interface_objects_work_page_initialize_finish(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source), result);
                *static_cast<bool*>(d) = true;
            }, &ready);
        wait([&] { return ready; });
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(kDatabase, "public", "child"));
        auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
        corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), TRUE, nullptr);
        corvane_interface_objects_work_page_load(foreign, CORVANE_BRENNIC_META_MODEL_META_OBJECT(table.get()));
        corvane_interface_objects_itable_page_row_new_and_append(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(foreign));
        paint();
        GtkMultiSelection* rows = nullptr;
        g_object_get(foreign, "model", &rows, nullptr);
        auto key = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(rows), 0)));
        g_object_unref(rows);
        std::function<GtkWidget*(GtkWidget*)> find = [&](GtkWidget* w) -> GtkWidget* {
            if (g_strcmp0(corvane::ui::table_page::edited_property(w), "refer-table") == 0 && g_object_get_data(G_OBJECT(w), "ListItem") == key.get())
                return w;
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c))
                if (GtkWidget* found = find(c)) return found;
            return nullptr;
        };
        GtkWidget* cell = nullptr;
        wait([&] { return (cell = find(GTK_WIDGET(foreign))) != nullptr; });
        auto* chooser = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(cell);
        corvane_interface_widgets_name_chooser_popup(chooser);
        corvane_interface_widgets_name_chooser_popdown(chooser);
        // The tables of the schema, read once at the tab's start: the empty entry, the tables, child.
        wait([&] { return names_in(chooser) == guint(tables + 2); });
        search(chooser, "t_0999", 10);
    });
    close(GTK_WIDGET(foreign));

    // 3. A new index editor on t_00001, 200 rows appended one at a time, then closed.
    CorvaneInterfaceObjectsIndexView* index = nullptr;
    f.index = step([&] {
        index = corvane_interface_objects_index_view_new();
        gtk_window_set_child(window, GTK_WIDGET(index));
        corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(index), conn.get(), kDatabase, "public", "", "");
        wait([&] { return gtk_notebook_get_n_pages(index->book_main) == 4; });
        GtkWidget* page = gtk_notebook_get_nth_page(index->book_main, 0);
        auto* table = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_widget_get_template_child(page, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL, "combo_general_table"));
        wait([&] { return names_in(table) == guint(tables + 2); });  // the empty entry, the tables, child
        corvane_interface_widgets_name_chooser_set_value(table, "t_00001");
    });
    {
        GtkWidget* page = gtk_notebook_get_nth_page(index->book_main, 0);
        GListStore* elements = corvane_interface_objects_index_general_postgre_sql_get_elements(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(page));
        idle_for(300);
        double worst = 0, total = 0;
        for (int i = 0; i < kAppends; i++) {
            meter.worst = 0;
            meter.last = Clock::now();
            auto start = Clock::now();
            auto item = adopt(gtk_string_object_new(""));
            g_list_store_append(elements, item.get());
            corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page));
            paint();
            total += ms_since(start);
            idle_for(20);
            worst = std::max(worst, meter.worst);
        }
        f.append = {total / kAppends, worst};
    }
    f.close = step([&] { close(GTK_WIDGET(index)); });

    // 4. A function editor on f, until its lists are read.
    f.function = step([&] {
        auto* view = corvane_interface_objects_function_view_new();
        gtk_window_set_child(window, GTK_WIDGET(view));
        corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), conn.get(), kDatabase, "public", "f", "integer");
        GtkNotebook* book = corvane_interface_objects_function_view_get_book_main(view);
        wait([&] { return gtk_notebook_get_n_pages(book) == 4; });
        auto* owner = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(
            gtk_widget_get_template_child(gtk_notebook_get_nth_page(book, 1), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL, "combo_advanced_owner"));
        wait([&] { return names_in(owner) > guint(roles) && *corvane_interface_widgets_name_chooser_get_value(owner); });
        gtk_notebook_set_current_page(book, 1);
        paint();
        close(GTK_WIDGET(view));
    });

    // 5. The transfer assistant's Advanced mode of the 1,600-column table. The assistant is opened and
    //    brought to the table as the user does (not measured): the bench's server as a connection
    //    profile (in memory: nothing is saved), the source and target chosen on the first page, Next,
    //    the table found in the object tree, ticked and selected.
    {
        auto wait_for = [&](const std::function<bool()>& done, const char* what) {
            auto from = Clock::now();
            while (!done()) {
                if (ms_since(from) > 120000) {
                    fprintf(stderr, "the transfer assistant: %s never came\n", what);
                    _exit(2);
                }
                g_main_context_iteration(nullptr, TRUE);
            }
        };
        if (getenv("BENCH_STALLS")) fprintf(stderr, "the transfer assistant opens at %.0f ms\n", ms_since(meter.begin));
        auto profile = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
        corvane_providers_contracts_server_set_title(profile.get(), kProfile);
        corvane_providers_contracts_server_set_host(profile.get(), env("PGHOST", ""));
        corvane_providers_contracts_server_set_port(profile.get(), guint16(atoi(env("PGPORT", "0"))));
        corvane_providers_contracts_server_set_username(profile.get(), env("PGUSER", ""));
        corvane_providers_contracts_server_set_initial(profile.get(), kDatabase);
        auto servers = adopt(corvane_brennic_helpers_service_helper_servers());
        corvane_providers_contracts_server_setting_append(servers.get(), profile.get(), "", "");

        auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
        auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1000, 800);
        gtk_window_present(GTK_WINDOW(assistant));
        wait_for([&] { return gtk_widget_get_mapped(GTK_WIDGET(corvane_interface_assistants_assistant_get_page(base, 0))); }, "its first page");
        bool shown = false;
        g_signal_connect(gtk_widget_get_frame_clock(GTK_WIDGET(assistant)), "after-paint", G_CALLBACK(+[](GdkFrameClock*, bool* b) { *b = true; }),
                         &shown);
        auto paint_assistant = [&] {
            shown = false;
            gtk_widget_queue_draw(GTK_WIDGET(assistant));
            while (!shown) g_main_context_iteration(nullptr, TRUE);
        };

        // The connection page: the item named `text` chosen in row `row` once the row lists it.
        auto* connections = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(corvane_interface_assistants_assistant_get_page(base, 0));
        auto choose = [&](guint row, const std::string& text) {
            AdwComboRow* combo = corvane_interface_assistants_transform_connection_page_get_row(connections, row);
            wait_for([&] {
                GListModel* model = adw_combo_row_get_model(combo);
                for (guint i = 0; model && i < g_list_model_get_n_items(model); i++) {
                    auto item = adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
                    const std::string t = GTK_IS_STRING_OBJECT(item.get())
                                              ? gtk_string_object_get_string(GTK_STRING_OBJECT(item.get()))
                                              : str_or(corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item.get())));
                    if (t != text) continue;
                    if (adw_combo_row_get_selected(combo) != i) adw_combo_row_set_selected(combo, i);
                    return true;
                }
                return false;
            }, "a connection choice");
        };
        choose(0, kProfile);
        wait_for([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant) != nullptr; }, "the source");
        choose(1, kDatabase);
        choose(2, kWideSchema);
        choose(3, kProfile);
        wait_for([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr; }, "the target");
        choose(4, kDatabase);
        choose(5, "public");
        paint_assistant();
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base), "clicked");
        wait_for([&] { return corvane_interface_assistants_assistant_get_index(base) == 1; }, "the objects page");
        auto* objects = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(corvane_interface_assistants_assistant_get_page(base, 1));
        wait_for([&] {
            GtkTreeListModel* tree = corvane_interface_assistants_transform_objects_page_get_tree(objects);
            return !corvane_interface_assistants_assistant_get_job_running(base) && tree && g_list_model_get_n_items(G_LIST_MODEL(tree)) > 0;
        }, "the object tree");
        // The tree position of the row showing `name` below the row at `parent` (expanded first), or
        // at the top for -1.
        auto find = [&](const char* name, gint parent) -> guint {
            GtkTreeListModel* tree = corvane_interface_assistants_transform_objects_page_get_tree(objects);
            guint depth = 0;
            if (parent >= 0) {
                auto row = adopt(gtk_tree_list_model_get_row(tree, guint(parent)));
                gtk_tree_list_row_set_expanded(row.get(), TRUE);
                depth = gtk_tree_list_row_get_depth(row.get()) + 1;
            }
            const guint n = g_list_model_get_n_items(G_LIST_MODEL(tree));
            for (guint i = parent >= 0 ? guint(parent) + 1 : 0; i < n; i++) {
                auto row = adopt(gtk_tree_list_model_get_row(tree, i));
                if (gtk_tree_list_row_get_depth(row.get()) < depth) break;
                auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
                if (gtk_tree_list_row_get_depth(row.get()) == depth && CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get()) &&
                    g_strcmp0(name, corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))) == 0)
                    return i;
            }
            fprintf(stderr, "the transfer assistant's object tree has no %s\n", name);
            _exit(2);
        };
        const guint database = find(kDatabase, -1);
        const guint schema = find(kWideSchema, gint(database));
        const guint table = find(kWideTable, gint(find("Tables", gint(schema))));
        corvane_interface_assistants_transform_objects_page_toggle(objects, table, TRUE);
        corvane_interface_assistants_transform_objects_page_select(objects, table);
        paint_assistant();
        GtkWidget* mode = corvane_interface_assistants_transform_objects_page_get_widget(objects, "mode");
        GtkWidget* fields = corvane_interface_assistants_transform_objects_page_get_widget(objects, "expander-fields");
        auto* mapping = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(corvane_interface_assistants_transform_objects_page_get_widget(objects, "fields"));
        GtkMultiSelection* rows = nullptr;
        g_object_get(mapping, "model", &rows, nullptr);
        g_object_unref(rows);  // the mapping keeps it
        auto made = [&] {
            CString text(corvane_interface_assistants_transform_field_mapping_save(mapping));
            return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_assistants_transform_field_mapping_get_source_fields(mapping))) ==
                       guint(kWideColumns) && text && *text.get();
        };

        // The two clicks: the mode switched to Advanced, until the table's columns are read and the
        // mapping made, drawn; then its fields row opened, until the mapping lists every pair, drawn.
        f.advanced = step([&] {
            corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(mode), TRUE);
            wait_for(made, "the mapping");
            paint_assistant();
            f.made_stall = meter.worst;
            meter.worst = 0;
            adw_expander_row_set_expanded(ADW_EXPANDER_ROW(fields), TRUE);
            wait_for([&] { return g_list_model_get_n_items(G_LIST_MODEL(rows)) == guint(kWideColumns); }, "the mapping's rows");
            paint_assistant();
        });
        f.shown_stall = f.advanced.stall;
        f.advanced.stall = std::max(f.made_stall, f.shown_stall);

        // 6. The assistant closed, its mapping shown.
        f.transfer_close = step([&] { gtk_window_destroy(GTK_WINDOW(assistant)); });
        corvane_providers_contracts_server_setting_remove(servers.get(), profile.get(), "", "");
    }

    g_source_remove(timer);
    double out[kFigures];
    to_array(f, out);
    for (double v : out) printf("%f ", v);
    printf("\n");
    fflush(stdout);
    _exit(0);
}

Figures steps_run(const char* self) {
    int fds[2];
    if (pipe(fds) != 0) exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        const std::string t = std::to_string(tables), fn = std::to_string(functions), r = std::to_string(roles);
        execl(self, self, "--run", "--tables", t.c_str(), "--functions", fn.c_str(), "--roles", r.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[1024];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double v[kFigures] = {0};
    int got = 0;
    const char* p = text.c_str();
    for (char* end = nullptr; got < kFigures; got++, p = end) {
        v[got] = strtod(p, &end);
        if (end == p) break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != kFigures) {
        fprintf(stderr, "the editor run failed\n");
        exit(2);
    }
    return from_array(v);
}

}  // namespace

int main(int argc, char** argv) {
    bool child = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--run") child = true;
        else if (a == "--tables" && i + 1 < argc) tables = atoi(argv[++i]);
        else if (a == "--functions" && i + 1 < argc) functions = atoi(argv[++i]);
        else if (a == "--roles" && i + 1 < argc) roles = atoi(argv[++i]);
    }
    if (child) return run_steps();
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    prepare();
    std::string script, wide;
    {
        auto conn = open_connection();
        script = anchor_script(conn.get());
        wide = wide_script(conn.get());
    }
    const std::string file = std::string(g_get_tmp_dir()) + "/bench_editor_lists_" + std::to_string(getpid()) + ".sql";
    const std::string wide_file = std::string(g_get_tmp_dir()) + "/bench_editor_lists_wide_" + std::to_string(getpid()) + ".sql";
    if (!g_file_set_contents(file.c_str(), script.c_str(), -1, nullptr) || !g_file_set_contents(wide_file.c_str(), wide.c_str(), -1, nullptr))
        return 2;
    psql_run(file);  // warms the server's catalogue caches
    double psql = psql_run(file);
    for (int i = 0; i < 2; i++) psql = std::min(psql, psql_run(file));
    psql_run(wide_file);
    double psql_wide = psql_run(wide_file);
    for (int i = 0; i < 2; i++) psql_wide = std::min(psql_wide, psql_run(wide_file));
    const int runs = std::max(1, atoi(env("BENCH_RUNS", "2")));
    double best[kFigures];
    to_array(steps_run(argv[0]), best);
    for (int r = 1; r < runs; r++) {
        double v[kFigures];
        to_array(steps_run(argv[0]), v);
        for (int i = 0; i < kFigures; i++) best[i] = std::min(best[i], v[i]);
    }
    g_unlink(file.c_str());
    g_unlink(wide_file.c_str());
    const Figures f = from_array(best);
    const double stall = std::max({f.trigger.stall, f.foreign.stall, f.index.stall, f.append.stall, f.close.stall, f.function.stall, f.advanced.stall,
                                 f.transfer_close.stall});
    printf("editor lists: longest stall %.1f ms\n", stall);
    printf("  %d tables, %d functions, %d roles\n", tables, functions, roles);
    printf("  psql, the same catalogue queries:                     %8.1f ms\n", psql);
    printf("  new trigger editor, table chooser searched:           %8.1f ms   (longest stall %.1f ms)\n", f.trigger.ms, f.trigger.stall);
    printf("  foreign-key tab, referenced-table chooser searched:   %8.1f ms   (longest stall %.1f ms)\n", f.foreign.ms, f.foreign.stall);
    printf("  new index editor, lists read and a table chosen:      %8.1f ms   (longest stall %.1f ms)\n", f.index.ms, f.index.stall);
    printf("  %d rows appended one at a time:                      %8.1f ms a row (longest stall %.1f ms)\n", kAppends, f.append.ms,
           f.append.stall);
    printf("  the index editor of %d rows closed:                  %8.1f ms   (longest stall %.1f ms)\n", kAppends, f.close.ms, f.close.stall);
    printf("  function editor opened, its lists read:               %8.1f ms   (longest stall %.1f ms)\n", f.function.ms, f.function.stall);
    printf("  transfer's Advanced mode, %d-column mapping shown:  %8.1f ms   (longest stall %.1f ms)\n", kWideColumns, f.advanced.ms,
           f.advanced.stall);
    printf("    switched: the table read, the mapping made:         longest stall %.1f ms\n", f.made_stall);
    printf("    its fields row opened: every pair listed:           longest stall %.1f ms\n", f.shown_stall);
    printf("    psql, the table's reads:                            %8.1f ms   (the step: %.2fx psql)\n", psql_wide, f.advanced.ms / psql_wide);
    printf("  the transfer assistant closed, its mapping shown:     %8.1f ms   (longest stall %.1f ms)\n", f.transfer_close.ms,
           f.transfer_close.stall);
    printf("  the four choosers' steps together:                    %8.1f ms   (%.2fx psql)\n",
           f.trigger.ms + f.foreign.ms + f.index.ms + f.function.ms, (f.trigger.ms + f.foreign.ms + f.index.ms + f.function.ms) / psql);
    printf("  goal: no stall over 100 ms (%s)\n", stall <= 100 ? "met" : "NOT met");
    printf("  the first trigger editor of the process: longest stall %.1f ms (the toolkit's first drawing of such a page)\n", f.first_stall);
    PGconn* admin = PQconnectdb("dbname=postgres");
    exec(admin, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    PQfinish(admin);
    drop_roles();
    return 0;
}
