// The pages of the running program say where they are, on the test server: editors of same-named
// objects of two databases have titles of their own and tooltips naming their databases; a content
// page restored for a database that is gone says so on the page, and again on Refresh; Edit in the
// object list brings the editor it opens to the front.
#include "tests/Interface/tree_workspace.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Schema/schema_page_general.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string title_of(GtkWidget* page) { return str_or(panel_widget_get_title(PANEL_WIDGET(page))); }

GtkWidget* build(CorvaneInterfaceContractsIdeIWorkspace* workspace, GType type, const std::string& title, const std::string& database,
                 const std::string& object, const std::string& extend = "") {
    auto* page = corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, title.c_str(), "corvane-object-table", database.c_str(),
                                                                       "public", object.c_str(), extend.c_str(), FALSE);
    EXPECT_TRUE(page) << title;
    if (page) g_object_unref(page);  // the workspace keeps its pages
    return GTK_WIDGET(page);
}

// A statement on a session of the test's own in `database`.
void admin(const std::string& sql, const std::string& database = "postgres") {
    PGconn* conn = pg_connect(database);
    pg_exec(conn, sql);
    PQfinish(conn);
}

}  // namespace

// Table designers, index editors and content pages of "place" (and its index "place_name") on two
// databases, opened from one workspace: no two pages share a title, and each tab's tooltip names
// its object, its schema and its database. A page opened after another of that title was closed
// takes no title that is still in use.
TEST(SaysWhatItDoes, SameNamedPagesOfTwoDatabasesHaveTitlesOfTheirOwnAndTooltipsNamingTheirDatabases) {
    const char* place = "CREATE TABLE place (id int PRIMARY KEY, name text); CREATE INDEX place_name ON place (name)";
    ScratchDb south("south");
    south.exec(place);
    TreeWorkspace w({place});
    const std::string north = w.a();
    struct Opened {
        GtkWidget* page;
        std::string database, object;
    };
    std::vector<Opened> opened;
    for (const std::string& database : {north, south.name()}) {
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "place", database, "place"), database, "place"});
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "place_name", database, "place_name", "place"), database,
                          "place_name"});
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "place", database, "place"), database, "place"});
    }
    auto titles_differ = [&] {
        std::set<std::string> titles;
        for (const auto& o : opened) titles.insert(title_of(o.page));
        return titles.size() == opened.size();
    };
    EXPECT_TRUE(titles_differ());
    for (const auto& o : opened) {
        const std::string expected = "“" + o.object + "” of the schema “public” in the database “" + o.database + "”";
        EXPECT_TRUE(spin_until([&] { return tab_tooltip(o.page) == expected; }, 10000)) << title_of(o.page) << ": " << tab_tooltip(o.page);
    }
    EXPECT_TRUE(w.app->notes().empty()) << testing::PrintToString(w.app->notes());

    // The first designer closed, south's opened again: its title is none of those still open.
    panel_widget_close(PANEL_WIDGET(opened[0].page));
    ASSERT_TRUE(spin_until([&] {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(w.workspace(), &n);
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);
        return n == int(opened.size()) - 1;
    }, 10000));
    opened.erase(opened.begin());
    opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "place", south.name(), "place"), south.name(), "place"});
    EXPECT_TRUE(titles_differ()) << title_of(opened.back().page);
}

// A content page of "north" is open when the workspace closes; "north" is renamed meanwhile. The
// workspace opened again brings the page back: the page says that its database is not there, and a
// Refresh says so again, reading nothing.
TEST(SaysWhatItDoes, ARestoredContentPageOfADatabaseThatIsGoneSaysSo) {
    const std::string north = "north_" + std::to_string(g_random_int_range(0, 100000000));
    admin("CREATE DATABASE " + north);
    admin("CREATE TABLE place (id int PRIMARY KEY, name text); INSERT INTO place VALUES (1, 'here')", north);
    {
        OpenedWorkspace ws;
        GtkWidget* page = build(ws.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "place", north, "place");
        auto* grid = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page)->gridview;
        ASSERT_TRUE(spin_until([&] {
            auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid));
            return model && g_list_model_get_n_items(G_LIST_MODEL(model)) == 1;
        }, 15000));
        AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(ws.app->bench()));
        adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
        ASSERT_TRUE(spin_until([&] {
            if (ws.app->note("Do you want to save changes?")) ws.app->answer("Do you want to save changes?", "1");
            return adw_tab_view_get_n_pages(tabs) == 0;
        }, 15000)) << testing::PrintToString(ws.app->notes());
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + north + "'");
        admin("ALTER DATABASE " + north + " RENAME TO " + north + "_gone");

        // Opened again from the start page.
        ASSERT_TRUE(ws.app->activate("workbench.tab_new"));
        auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(corvane_interface_contracts_ide_iworkspace_get_starter(ws.workspace()));
        ASSERT_TRUE(select_row(starter, "Demo"));
        ASSERT_TRUE(ws.app->activate("starter.open"));
        ASSERT_TRUE(spin_until([&] { return ws.workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws.workspace()); },
                               15000));
        GtkWidget* restored = nullptr;
        ASSERT_TRUE(spin_until([&] {
            gint n = 0;
            auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws.workspace(), &n);
            for (gint i = 0; i < n; i++) {
                if (CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(list[i]) &&
                    north == str_or(corvane_interface_contracts_ide_iworksheet_get_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(list[i]))))
                    restored = GTK_WIDGET(list[i]);
                g_object_unref(list[i]);
            }
            g_free(list);
            return restored != nullptr;
        }, 20000));
        auto says_gone = [&] {
            return find_widget(restored, [&](GtkWidget* w) {
                       return GTK_IS_LABEL(w) && gtk_widget_get_visible(w) &&
                              contains(gtk_label_get_text(GTK_LABEL(w)), "The database “" + north + "” of this page is not there") &&
                              contains(gtk_label_get_text(GTK_LABEL(w)), "does not exist");
                   }) != nullptr;
        };
        auto noted = [&] {
            for (const auto& note : ws.app->notes())
                if (note.rfind("Failed to open database " + north, 0) == 0) return true;
            return false;
        };
        EXPECT_TRUE(spin_until([&] { return says_gone() && noted(); }, 15000)) << testing::PrintToString(ws.app->notes());
        ws.app->close_toplevels();
        ASSERT_FALSE(noted());

        // Refresh reads nothing and says so again; the page still says it.
        auto* grid2 = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(restored)->gridview;
        corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(grid2);
        EXPECT_TRUE(spin_until(noted, 10000)) << testing::PrintToString(ws.app->notes());
        EXPECT_TRUE(says_gone());
        auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid2));
        EXPECT_EQ(model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0u, 0u);
    }
    admin("DROP DATABASE IF EXISTS " + north + "_gone WITH (FORCE)");
    admin("DROP DATABASE IF EXISTS " + north + " WITH (FORCE)");
}

namespace {

// A statement of the workspace's connection that waits for a lock of the test's own session, until
// the test lets the lock go (or a minute has passed, when the program is stuck waiting for it).
class BusyConnection {
public:
    BusyConnection(OpenedWorkspace& ws) : holder_(pg_connect(ws.db.name())) {
        pg_exec(holder_, "SELECT pg_advisory_lock(1081)::text");
        corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(ws.connection(), "SELECT pg_advisory_xact_lock(1081)", nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto value = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(
                    CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, nullptr));
                static_cast<std::atomic<bool>*>(data)->store(true);
            }, &answered_);
        EXPECT_TRUE(spin_until([&] { return ws.db.exec("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND "
                                                         "database = (SELECT oid FROM pg_database WHERE datname = current_database())") == "1"; },
                               15000));
        releaser_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            told_.wait_for(lock, std::chrono::seconds(60), [this] { return release_; });
            PQclear(PQexec(holder_, "SELECT pg_advisory_unlock(1081)"));
            released_ = true;
        });
    }
    ~BusyConnection() {
        free();
        PQfinish(holder_);
    }
    // Whether the lock went already.
    bool released() const { return released_; }
    // Lets the lock go; the statement then ends.
    void free() {
        if (!releaser_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        told_.notify_all();
        releaser_.join();
        EXPECT_TRUE(spin_until([&] { return answered_.load(); }, 15000));
    }

private:
    PGconn* holder_;
    std::atomic<bool> answered_{false}, released_{false};
    std::mutex mutex_;
    std::condition_variable told_;
    bool release_ = false;
    std::thread releaser_;
};

// Whether `page` (a page of `type`) shows the name `id` in its chooser `chooser`.
bool shows(GtkWidget* page, GType type, const char* chooser, const char* id) {
    if (!G_TYPE_CHECK_INSTANCE_TYPE(page, type)) return false;
    auto* widget = gtk_widget_get_template_child(page, type, chooser);
    return g_strcmp0(corvane_interface_widgets_name_chooser_get_value(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget)), id) == 0;
}

std::string text(CorvaneInterfaceEditorCodeView* view) {
    return view ? std::string(str_or(CString(corvane_interface_editor_code_view_get_text(view)).get())) : "";
}

}  // namespace

// Edit in the object list brings the editor of each kind to the front at once, while the workspace's
// connection is still busy with another statement: the editor reads its object once the connection
// is free, without another click.
TEST(SaysWhatItDoes, EditInTheObjectListBringsItsEditorToTheFrontAtOnce) {
    OpenedWorkspace ws({"CREATE TABLE t (id int)", "CREATE INDEX ix ON t (id)", "CREATE VIEW v AS SELECT id FROM t",
                        "CREATE MATERIALIZED VIEW mv AS SELECT id FROM t", "CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a'",
                        "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$",
                        "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION touch()"});
    ASSERT_TRUE(spin_until([&] {
        auto* schema = static_cast<const char*>(g_object_get_data(G_OBJECT(ws.explorer()), "object-schema"));
        return schema && *schema && !corvane_interface_objects_explorer_view_get_loading(ws.explorer());
    }, 15000));
    GActionGroup* explorer = corvane_interface_helpers_action_helper_lookup_group("explorer");
    ASSERT_TRUE(explorer);
    struct Case {
        const char* kind;  // the object list's command
        const char* row;
        GType (*editor)();
        bool (*read)(GObject* editor);  // whether the editor shows its object as read
    };
    const Case cases[] = {
        {"trigger", "tr", corvane_interface_objects_trigger_view_get_type, [](GObject* e) {
             return shows(gtk_notebook_get_nth_page(CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(e)->book_main, 0),
                          CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, "combo_general_object", "t");
         }},
        {"index", "ix", corvane_interface_objects_index_view_get_type, [](GObject* e) {
             return shows(gtk_notebook_get_nth_page(CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(e)->book_main, 0),
                          CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL, "combo_general_table", "t");
         }},
        {"table", "t", corvane_interface_objects_table_view_get_type,
         [](GObject* e) { return !corvane_interface_objects_table_view_get_loading(CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(e)); }},
        {"view", "v", corvane_interface_objects_standard_view_get_type,
         [](GObject* e) { return !text(corvane_interface_objects_standard_view_get_definition(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(e))).empty(); }},
        {"materialized", "mv", corvane_interface_objects_materialized_view_get_type,
         [](GObject* e) { return !text(corvane_interface_objects_standard_view_get_definition(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(e))).empty(); }},
        {"function", "f", corvane_interface_objects_function_view_get_type, [](GObject* e) {
             auto* definition = corvane_interface_objects_function_view_get_definition(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(e));
             return definition && text(corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(definition))) == "SELECT a";
         }},
        {"schema", "public", corvane_interface_objects_schema_view_get_type, [](GObject* e) {
             GtkWidget* page = gtk_notebook_get_nth_page(CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(e)->book_main, 0);
             return CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_PAGE_GENERAL(page) &&
                    g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(gtk_widget_get_template_child(page, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL,
                                                                                               "entry_general_name"))),
                              "public") == 0;
         }},
        {"role", "postgres", corvane_interface_objects_role_view_get_type, [](GObject* e) {
             GtkWidget* page = gtk_notebook_get_nth_page(CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(e)->book_main, 0);
             return CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(page) &&
                    g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(gtk_widget_get_template_child(
                                  page, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, "entry_role_name"))),
                              "postgres") == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Roles are listed as the toolbar lists them: the server's.
        g_action_group_activate_action(explorer, c.kind, std::string(c.kind) == "role" ? g_variant_new_string("server") : nullptr);
        GListModel* rows = G_LIST_MODEL(ws.explorer()->selection);
        guint at = GTK_INVALID_LIST_POSITION;
        ASSERT_TRUE(spin_until([&] {
            if (corvane_interface_objects_explorer_view_get_loading(ws.explorer())) return false;
            for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
                auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
                auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
                if (g_strcmp0(CString(corvane_providers_contracts_value_object_to_string(value.get())).get(), c.row) == 0) at = i;
            }
            return at != GTK_INVALID_LIST_POSITION;
        }, 15000));
        gtk_selection_model_select_item(GTK_SELECTION_MODEL(ws.explorer()->selection), at, TRUE);
        ASSERT_TRUE(ws.enabled("explorer", "edit"));

        BusyConnection busy(ws);
        g_action_group_activate_action(explorer, "edit", nullptr);
        EXPECT_FALSE(busy.released()) << "the Edit waited for the connection";
        EXPECT_TRUE(spin_until([&] { return G_TYPE_CHECK_INSTANCE_TYPE(ws.current(), c.editor()); }, 10000));
        EXPECT_FALSE(busy.released());
        busy.free();
        // The editor then reads its object by itself.
        EXPECT_TRUE(spin_until([&] {
            GObject* page = ws.current();
            return G_TYPE_CHECK_INSTANCE_TYPE(page, c.editor()) && c.read(page);
        }, 15000));
        EXPECT_TRUE(ws.app->notes().empty()) << testing::PrintToString(ws.app->notes());
        ws.app->close_toplevels();
    }
}
