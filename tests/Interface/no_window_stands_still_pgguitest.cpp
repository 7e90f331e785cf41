// No window stands still, and the table designer keeps what it does not show:
// - the trigger editor reads its lists off the main loop (the main loop turns while the server makes
//   the read wait), and its function chooser lists only the functions a trigger can run, also in a
//   schema of thousands of other functions;
// - a start that brings back pages of a database that is gone says so in one note, and each page
//   says so on itself;
// - a save the server refuses at a tab's close question is told by the program alone, never as a
//   toolkit warning;
// - a unique constraint or index made again keeps NULLS NOT DISTINCT (as pg_dump shows), a toast.
//   storage parameter shows after its save, and the columns of an existing table keep their order.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_index.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_option.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_unique.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/Interface/warning_watch.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// ---- The trigger editor ------------------------------------------------------------------------

constexpr int kFunctions = 10000;

// A schema of `kFunctions` functions of which every 100th returns trigger.
void crowd(ScratchDb& db) {
    db.exec("SET check_function_bodies = off");
    db.exec("CREATE SCHEMA crowded");
    db.exec("DO $$ BEGIN FOR i IN 1.." + std::to_string(kFunctions) + " LOOP "
            "IF i % 100 = 0 THEN EXECUTE format('CREATE FUNCTION crowded.%I() RETURNS trigger LANGUAGE plpgsql AS ''BEGIN RETURN NEW; END''', "
            "'on_change_' || lpad(i::text, 5, '0')); "
            "ELSE EXECUTE format('CREATE FUNCTION crowded.%I(a integer) RETURNS integer LANGUAGE sql AS ''SELECT a + 1''', "
            "'calc_' || lpad(i::text, 5, '0')); END IF; END LOOP; END $$");
}

struct TriggerPage : EditorFixture {
    CorvaneInterfaceObjectsTriggerView* view = corvane_interface_objects_trigger_view_new();
    Chooser* combo(const char* id) const { return child<Chooser>(page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, id); }
    bool general() const { return pages() == 3 && CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_GENERAL_POSTGRE_SQL(page_at(0)); }
    // The names the function chooser offers.
    std::vector<std::string> offered() const { return names_of(combo("combo_function_name")); }
    // The trigger functions of `schema` on the server, by name.
    std::vector<std::string> trigger_functions(const std::string& schema) {
        std::string list = db.exec("SELECT string_agg(proname, ',' ORDER BY proname) FROM pg_proc WHERE pronamespace = '" + schema +
                                   "'::regnamespace AND prorettype = 'trigger'::regtype");
        std::vector<std::string> out;
        for (auto& name : to_vector(g_strsplit(list.c_str(), ",", -1)))
            if (!name.empty()) out.push_back(name);
        return out;
    }
    static std::vector<std::string> to_vector(gchar** parts) {
        std::vector<std::string> out;
        for (gchar** p = parts; p && *p; p++) out.emplace_back(*p);
        g_strfreev(parts);
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// ---- A page of a workspace -----------------------------------------------------------------------

std::vector<GtkWidget*> pages_of(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    gint n = 0;
    auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws, &n);
    std::vector<GtkWidget*> out;
    for (gint i = 0; i < n; i++) {
        out.push_back(GTK_WIDGET(list[i]));
        g_object_unref(list[i]);  // the workspace keeps them
    }
    g_free(list);
    return out;
}

// The notes on screen (the close question left out).
std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (!PANEL_IS_SAVE_DIALOG(w)) out.push_back(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))));
    return out;
}

}  // namespace

// A new trigger's editor opens, and a schema of 10,000 functions is chosen for its function, while
// another session holds pg_proc locked: the editor is on show and the main loop goes on turning
// while the lists wait. Once the lock goes, the function chooser offers the trigger functions of the
// chosen schema and nothing else (no calc(integer)), as it does for pg_catalog, where it starts.
TEST(NoWindowStandsStill, TheTriggerEditorReadsItsListsOffTheMainLoopAndOffersOnlyTriggerFunctions) {
    TriggerPage e;
    crowd(e.db);
    e.db.exec("CREATE TABLE item (id int)");
    {
        CatalogLock lock(e.db.name(), "pg_proc");
        ASSERT_TRUE(lock.turns(1));
        gtk_window_set_default_size(e.window, 1000, 1400);
        gtk_window_set_child(e.window, GTK_WIDGET(e.view));
        gtk_window_present(e.window);
        e.sheet = CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view);
        g_object_add_weak_pointer(G_OBJECT(e.sheet), reinterpret_cast<gpointer*>(&e.sheet));
        e.book = e.view->book_main;
        corvane_interface_objects_worksheet_initialize(e.sheet, e.conn.get(), e.db.name().c_str(), "public", "", "");
        EXPECT_TRUE(lock.turns(20)) << "the window stood still while the editor opened";
        EXPECT_TRUE(e.general());
        lock.release();
        EXPECT_FALSE(lock.stalled());
    }
    ASSERT_TRUE(spin_until([&] { return e.general() && active_id(e.combo("combo_function_schema")) == "pg_catalog" && !e.offered().empty(); },
                           kEditorOutcome));
    // The list fills a slice at a time.
    const auto catalog = e.trigger_functions("pg_catalog");
    spin_until([&] { return TriggerPage::sorted(e.offered()) == catalog; }, kEditorOutcome);
    EXPECT_EQ(TriggerPage::sorted(e.offered()), catalog);
    EXPECT_EQ(e.notes(), std::vector<std::string>{});

    {
        CatalogLock lock(e.db.name(), "pg_proc");
        ASSERT_TRUE(lock.turns(1));
        ASSERT_TRUE(select_id(e.combo("combo_function_schema"), "crowded"));
        EXPECT_TRUE(lock.turns(20)) << "the window stood still while the schema's functions were read";
        lock.release();
        EXPECT_FALSE(lock.stalled());
    }
    const auto expected = e.trigger_functions("crowded");
    ASSERT_EQ(expected.size(), size_t(kFunctions / 100));
    EXPECT_TRUE(spin_until([&] { return TriggerPage::sorted(e.offered()) == expected; }, kEditorOutcome)) << e.offered().size();
    const auto offered = e.offered();
    EXPECT_EQ(std::count_if(offered.begin(), offered.end(), [](const std::string& n) { return n.rfind("calc_", 0) == 0; }), 0);
    // What is offered can be chosen, and is what the trigger runs.
    ASSERT_TRUE(select_id(e.combo("combo_general_object"), "item"));
    ASSERT_TRUE(select_id(e.combo("combo_function_name"), "on_change_00100"));
    gtk_check_button_set_active(GTK_CHECK_BUTTON(e.child<GtkWidget>(e.page_at(0), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL,
                                                                    "check_button_insert")),
                                TRUE);
    const std::string script = e.preview(e.view->editor_preview);
    EXPECT_NE(script.find("EXECUTE FUNCTION \"crowded\".\"on_change_00100\"()"), std::string::npos) << script;
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
}

// A start that brings back pages of a database renamed since (the editors of a trigger, a function
// and an index, its table's designer and content, a worksheet): one note names the database that
// could not be opened, and each page says so on itself.
TEST(NoWindowStandsStill, AStartWithPagesOfARenamedDatabaseSaysSoOnce) {
    ScratchDb home("nh");
    const std::string target = "nwss lab " + std::to_string(g_random_int_range(0, 100000000));
    const std::string renamed = target + " renamed";
    PGconn* admin = pg_connect();
    pg_exec(admin, "CREATE DATABASE \"" + target + "\"");
    {
        PGconn* c = pg_connect(target);
        pg_exec(c, "CREATE TABLE t (id int, name text)");
        pg_exec(c, "CREATE INDEX ix ON t (name)");
        pg_exec(c, "CREATE FUNCTION f() RETURNS integer LANGUAGE sql AS 'SELECT 1'");
        pg_exec(c, "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
        pg_exec(c, "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION touch()");
        PQfinish(c);
    }
    auto profile = local_server(home.name());
    corvane_providers_contracts_server_set_title(profile.get(), "Gone");
    auto start = [&] {
        auto app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Gone"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] {
            auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench());
            return ws && corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws);
        }, 15000));
        return app;
    };
    struct Page {
        GType type;
        const char* object;
        const char* extend;
    };
    const std::vector<Page> pages = {
        {CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW, "tr", "t"},   {CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW, "f", ""},
        {CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "ix", "t"},     {CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "t", ""},
        {CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "t", ""},     {CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "", ""},
    };
    {
        auto app = start();
        auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench());
        for (const auto& p : pages) {
            auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws, p.type, p.object, "", target.c_str(), "public", p.object,
                                                                                p.extend, FALSE);
            ASSERT_TRUE(sheet);
            g_object_unref(sheet);
        }
        spin_for(2000);
        EXPECT_EQ(notes(), std::vector<std::string>{});
        for (GtkWidget* page : pages_of(ws)) EXPECT_FALSE(panel_widget_get_modified(PANEL_WIDGET(page))) << G_OBJECT_TYPE_NAME(page);
        EXPECT_TRUE(app->activate("app.exit"));
        EXPECT_TRUE(spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(app->app.get())) == nullptr; }, 15000));
        app->window = nullptr;
        // What the pages were still reading when the program quit ends quietly.
        spin_for(300);
        EXPECT_EQ(notes(), std::vector<std::string>{});
    }
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    pg_exec(admin, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" + target + "'");
    ASSERT_TRUE(spin_until([&] { return pg_exec(admin, "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + target + "'") == "0"; },
                           15000));
    pg_exec(admin, "ALTER DATABASE \"" + target + "\" RENAME TO \"" + renamed + "\"");
    {
        auto app = start();
        auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench());
        ASSERT_TRUE(spin_until([&] { return pages_of(ws).size() == pages.size(); }, 20000)) << pages_of(ws).size();
        const std::string said = "Failed to open database " + target + ":";
        // On the page itself, above what it shows.
        auto says = [&](GtkWidget* page) {
            return find_widget(page, [&](GtkWidget* w) {
                return GTK_IS_LABEL(w) && gtk_widget_get_visible(w) && std::string(gtk_label_get_text(GTK_LABEL(w))).rfind(said, 0) == 0;
            }) != nullptr;
        };
        for (GtkWidget* page : pages_of(ws)) {
            SCOPED_TRACE(G_OBJECT_TYPE_NAME(page));
            EXPECT_TRUE(spin_until([&] { return says(page); }, 60000));
        }
        spin_for(1500);  // whatever else a page would tell comes by now
        auto shown = notes();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_EQ(shown.front().rfind(said, 0), 0u) << shown.front();
        EXPECT_NE(shown.front().find("does not exist"), std::string::npos) << shown.front();
    }
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    pg_exec(admin, "DROP DATABASE IF EXISTS \"" + renamed + "\" WITH (FORCE)");
    pg_exec(admin, "DROP DATABASE IF EXISTS \"" + target + "\" WITH (FORCE)");
    PQfinish(admin);
}

// A tab's close question answered "Save", and the save refused by the server: the program says why
// in its own note and keeps the tab, its edit and its mark; the toolkit warns of nothing.
TEST(NoWindowStandsStill, ARefusedSaveAtTheCloseQuestionIsNoToolkitWarning) {
    OpenedWorkspace w({"CREATE TABLE t (id int)", "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$",
                       "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION touch()"});
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW, "tr", "",
                                                                        w.db.name().c_str(), "public", "tr", "t", FALSE);
    ASSERT_TRUE(sheet);
    g_object_unref(sheet);
    auto* view = CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(sheet);
    auto widget = [&](const char* id) {
        return gtk_widget_get_template_child(gtk_notebook_get_nth_page(view->book_main, 0), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL,
                                             id);
    };
    ASSERT_TRUE(spin_until([&] {
        return gtk_notebook_get_n_pages(view->book_main) == 3 && active_id(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget("combo_general_object"))) == "t";
    }, kEditorOutcome));
    spin_for(300);
    gtk_editable_set_text(GTK_EDITABLE(widget("text_general_when")), "NEW.nothing > 0");
    ASSERT_TRUE(spin_until([&] { return panel_widget_get_modified(PANEL_WIDGET(sheet)); }));
    const std::string before = w.db.exec("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'tr'");

    WarningWatch watch;
    panel_widget_raise(PANEL_WIDGET(sheet));
    corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(w.workspace()));
    AdwMessageDialog* question = nullptr;
    ASSERT_TRUE(spin_until([&] {
        auto shown = visible_windows(PANEL_TYPE_SAVE_DIALOG);
        question = shown.empty() ? nullptr : ADW_MESSAGE_DIALOG(shown.front());
        return question != nullptr;
    }, 10000));
    adw_message_dialog_response(question, "save");
    ASSERT_TRUE(spin_until([&] { return notes().size() == 1; }, kEditorOutcome));
    spin_for(500);
    EXPECT_EQ(notes().size(), 1u);
    EXPECT_EQ(watch.seen(), std::vector<std::string>{});
    // The tab, its edit and its mark stay; the stored trigger is as it was.
    auto open = pages_of(w.workspace());
    EXPECT_NE(std::find(open.begin(), open.end(), GTK_WIDGET(sheet)), open.end());
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(sheet)));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(widget("text_general_when"))), "NEW.nothing > 0");
    EXPECT_EQ(w.db.exec("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'tr'"), before);
    for (GtkWindow* note : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(note);
}

namespace {

enum Tab { kColumns = 0, kIndexes, kForeign, kUniques, kChecks, kExcludes, kRules, kTriggers, kOptions, kComment };

template <typename T> T* part(GtkWidget* page, GType type, const char* name) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(page, type, name));
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void type_in_combo(GtkComboBox* combo, const char* text) { gtk_editable_set_text(GTK_EDITABLE(gtk_combo_box_get_child(combo)), text); }
G_GNUC_END_IGNORE_DEPRECATIONS

// The lines of pg_dump's schema that mention `what`.
std::vector<std::string> dump_lines(const std::string& database, const std::string& what) {
    std::vector<std::string> out;
    gchar** lines = g_strsplit(schema_dump(database).c_str(), "\n", -1);
    for (gchar** l = lines; *l; l++)
        if (std::string(*l).find(what) != std::string::npos) out.emplace_back(*l);
    g_strfreev(lines);
    return out;
}

}  // namespace

// Only Deferrable of a UNIQUE NULLS NOT DISTINCT constraint changed, and only the WHERE of a unique
// NULLS NOT DISTINCT index: both are made again as they were but for that change, NULLS NOT DISTINCT
// included (as pg_dump shows, and as the table then refuses a second row of NULLs).
TEST(NoWindowStandsStill, AConstraintOrIndexMadeAgainKeepsNullsNotDistinct) {
    EditorTab tab("CREATE TABLE tagged (id int, name text, tag text, CONSTRAINT one_name UNIQUE NULLS NOT DISTINCT (name, tag));"
                  "CREATE UNIQUE INDEX one_id ON tagged (id) NULLS NOT DISTINCT WHERE id > 0;");
    Editor* view = tab.edit("tagged");
    ASSERT_TRUE(view);
    GtkWidget* uniques = show_tab(view, kUniques);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(uniques)), 1u);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(uniques)), 0, TRUE);
    type_in_combo(part<GtkComboBox>(uniques, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_UNIQUE, "combo_deferrable"), "DEFERRABLE");
    GtkWidget* indexes = show_tab(view, kIndexes);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(indexes)), 1u);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(indexes)), 0, TRUE);
    gtk_editable_set_text(GTK_EDITABLE(part<GtkWidget>(indexes, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_INDEX, "entry_row_where")),
                          "id > 10");
    const std::string script = preview_text(view);
    EXPECT_NE(script.find("UNIQUE NULLS NOT DISTINCT (\"name\", \"tag\") DEFERRABLE"), std::string::npos) << script;
    EXPECT_NE(script.find("NULLS NOT DISTINCT WHERE id > 10"), std::string::npos) << script;
    ASSERT_TRUE(tab.app->activate("table.save"));
    ASSERT_TRUE(spin_until([&] { return !tab.dirty(view); }, kEditorOutcome)) << testing::PrintToString(tab.app->notes());
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(dump_lines(tab.db.name(), "one_name"),
              std::vector<std::string>{"    ADD CONSTRAINT one_name UNIQUE NULLS NOT DISTINCT (name, tag) DEFERRABLE;"});
    EXPECT_EQ(dump_lines(tab.db.name(), "one_id"),
              std::vector<std::string>{"CREATE UNIQUE INDEX one_id ON public.tagged USING btree (id) NULLS NOT DISTINCT WHERE (id > 10);"});
    tab.db.exec("INSERT INTO tagged VALUES (1, NULL, NULL)");
    PGresult* second = PQexec(tab.db.conn(), "INSERT INTO tagged VALUES (2, NULL, NULL)");
    EXPECT_EQ(PQresultStatus(second), PGRES_FATAL_ERROR) << "a second row of NULLs got in";
    PQclear(second);
    EXPECT_EQ(preview_text(view), "");
}

// On an existing table the columns keep their order: moving a column that exists is refused with the
// reason, nothing is marked and the form keeps the server's order; new columns move among
// themselves. A toast. storage parameter saved through the Options tab shows there after the save.
TEST(NoWindowStandsStill, TheDesignerOffersOnlyAColumnOrderItCanApplyAndShowsToastParameters) {
    EditorTab tab("CREATE TABLE wide (a int, b int, c text)");
    Editor* view = tab.edit("wide");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    ASSERT_FALSE(tab.dirty(view));
    auto names = [&] {
        std::vector<std::string> out;
        for (guint i = 0; i < g_list_model_get_n_items(rows_of_page(columns)); i++)
            out.push_back(str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, i).get()))));
        return out;
    };
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(columns)), 1, TRUE);
    ASSERT_TRUE(tab.app->activate("table.rows_moveup"));
    ASSERT_TRUE(spin_until([&] { return tab.app->notes().size() == 1; }));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{"The columns of an existing table keep their order"});
    for (GtkWindow* note : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(note);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(tab.dirty(view));
    // Two new columns change places, and are added in that order.
    for (const char* name : {"d", "e"}) {
        ASSERT_TRUE(tab.app->activate("table.row_append"));
        auto row = row_at(columns, g_list_model_get_n_items(rows_of_page(columns)) - 1);
        type_into(cell_of(columns, row.get(), "name"), name);
        type_into(cell_of(columns, row.get(), "raw-type"), "integer");
    }
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(columns)), 4, TRUE);
    ASSERT_TRUE(tab.app->activate("table.rows_moveup"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "e", "d"}));
    // ... but not above one that exists.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(columns)), 3, TRUE);
    ASSERT_TRUE(tab.app->activate("table.rows_moveup"));
    ASSERT_TRUE(spin_until([&] { return tab.app->notes().size() == 1; }));
    for (GtkWindow* note : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(note);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "e", "d"}));

    auto* options = show_tab(view, kOptions);
    gtk_editable_set_text(GTK_EDITABLE(part<GtkWidget>(options, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION, "entry_row_with")),
                          "toast.autovacuum_enabled=false");
    const std::string script = preview_text(view);
    EXPECT_NE(script.find("SET (toast.autovacuum_enabled = false)"), std::string::npos) << script;
    ASSERT_TRUE(tab.app->activate("table.save"));
    ASSERT_TRUE(spin_until([&] { return !tab.dirty(view); }, kEditorOutcome)) << testing::PrintToString(tab.app->notes());
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(tab.db.exec("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = 'wide'::regclass AND attnum > 0"),
              "a,b,c,e,d");
    EXPECT_EQ(tab.db.exec("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = (SELECT reltoastrelid FROM pg_class WHERE oid = 'wide'::regclass)"),
              "autovacuum_enabled=false");
    wait_loaded(view);
    options = show_tab(view, kOptions);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(part<GtkWidget>(options, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION, "entry_row_with"))),
                 "toast.autovacuum_enabled=false");
    EXPECT_EQ(preview_text(view), "");
}
