// The object tree and its actions against the test server: the first build, reads that happen once
// until a refresh, rename, delete and truncate through their questions, the database switch with
// its completion data, the sources of a table, a view and a function, drag text, and the pages and
// titles the actions ask for.
#include <gtest/gtest.h>
#include <algorithm>
#include <libpanel.h>
#include <map>

#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/repository_actions.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/list_rows.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/gui_support.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

// ---- a workspace that holds the tree, builds the program's pages and records what is closed --------

struct TestWorkspace {
    AdwBin parent_instance;
    GtkWidget* pane;
    GtkWidget* explorer;  // the object list the tree lists into (a reference)
    GObject* connection;
    std::vector<std::string>* closed;
    std::vector<corvane::Ref<GtkWidget>>* pages;  // built, newest last
};
struct TestWorkspaceClass {
    AdwBinClass parent_class;
};

static void test_workspace_iface_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface);
G_DEFINE_TYPE_WITH_CODE(TestWorkspace, test_workspace, ADW_TYPE_BIN,
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE, test_workspace_iface_init))

static TestWorkspace* TW(gpointer p) { return reinterpret_cast<TestWorkspace*>(p); }

static void test_workspace_iface_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface) {
    iface->get_repository = [](CorvaneInterfaceContractsIdeIWorkspace* self) {
        return CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(TW(self)->pane);
    };
    iface->get_connection = [](CorvaneInterfaceContractsIdeIWorkspace* self) { return TW(self)->connection; };
    iface->get_explorer = [](CorvaneInterfaceContractsIdeIWorkspace* self) {
        return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(TW(self)->explorer);
    };
    iface->close_worksheet = [](CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* name) { TW(self)->closed->push_back(name); };
    iface->find_worksheets = [](CorvaneInterfaceContractsIdeIWorkspace*, const gchar*, GType, gint* n) {
        if (n) *n = 0;
        return g_new0(CorvaneInterfaceContractsIdeIWorksheet*, 1);
    };
    // As the workspace builds a page: titled, with its icon, on the workspace's connection.
    iface->build_page = [](CorvaneInterfaceContractsIdeIWorkspace* self, GType type, const gchar* title, const gchar* icon,
                           const gchar* database, const gchar* schema, const gchar* object, const gchar* extend,
                           gboolean) -> CorvaneInterfaceContractsIdeIWorksheet* {
        auto page = corvane::adopt(GTK_WIDGET(g_object_ref_sink(g_object_new(type, nullptr))));
        panel_widget_set_icon_name(PANEL_WIDGET(page.get()), icon);
        corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page.get()), TW(self)->connection,
                                                              database, schema, object, extend);
        panel_widget_set_title(PANEL_WIDGET(page.get()), title);
        TW(self)->pages->push_back(page);
        return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page.dup());
    };
}
static void test_workspace_get_property(GObject* obj, guint id, GValue* value, GParamSpec*) {
    if (id == 7) g_value_set_object(value, TW(obj)->pane);
    else if (id == 8) g_value_set_object(value, TW(obj)->connection);
    else if (G_VALUE_HOLDS_STRING(value)) g_value_set_string(value, "");
}
static void test_workspace_set_property(GObject*, guint, const GValue*, GParamSpec*) {}
static void test_workspace_finalize(GObject* obj) {
    g_clear_object(&TW(obj)->connection);
    g_clear_object(&TW(obj)->explorer);
    delete TW(obj)->closed;
    delete TW(obj)->pages;
    G_OBJECT_CLASS(test_workspace_parent_class)->finalize(obj);
}
static void test_workspace_class_init(TestWorkspaceClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = test_workspace_get_property;
    oc->set_property = test_workspace_set_property;
    oc->finalize = test_workspace_finalize;
    const char* names[] = {"icon", "title", "is-work-view", "starter", "explorer", "worksheet", "repository", "connection"};
    for (guint i = 0; i < G_N_ELEMENTS(names); i++) g_object_class_override_property(oc, i + 1, names[i]);
}
static void test_workspace_init(TestWorkspace* self) {
    self->pane = corvane_interface_repository_repository_pane_new();
    self->explorer = GTK_WIDGET(g_object_ref_sink(corvane_interface_objects_explorer_view_new()));
    adw_bin_set_child(ADW_BIN(self), self->pane);
    self->closed = new std::vector<std::string>;
    self->pages = new std::vector<corvane::Ref<GtkWidget>>;
}

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

std::string take(gchar* s) {
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

GtkWidget* entry_of(GtkWindow* window) {
    return find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
}

std::string scalar(Conn* conn, const char* sql) {
    Error error;
    auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn, sql, nullptr, error.out()));
    EXPECT_FALSE(error) << error->message;
    return value ? take(corvane_providers_contracts_value_object_to_string(value.get())) : "";
}

Ref<Server> profile_for(const std::string& database) {
    auto s = make_server("Tree");
    corvane_providers_contracts_server_set_host(s.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(s.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(s.get(), "postgres");
    corvane_providers_contracts_server_set_initial(s.get(), database.c_str());
    return s;
}

const char* kSetup[] = {
    "CREATE TABLE \"MixedCase\" (id integer PRIMARY KEY, \"Name\" varchar(20) NOT NULL DEFAULT 'x', n numeric(8,2) CHECK (n > 0))",
    "CREATE TABLE alpha (a integer, b text)",
    "CREATE VIEW v AS SELECT a FROM alpha WHERE a > 1",
    "CREATE MATERIALIZED VIEW mv AS SELECT 1 AS one",
    "CREATE FUNCTION f(x integer) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT x + 1'",
    "CREATE FUNCTION f(x text) RETURNS text LANGUAGE sql AS $$SELECT x || '!'$$",
    "CREATE PROCEDURE p() LANGUAGE sql AS 'SELECT 1'",
};

// An application whose current tab is a workspace holding an object tree over a connection to a
// scratch database, opened through the connection manager.
struct Tree : ::testing::Test {
    ScratchDb db{"tree"};
    std::unique_ptr<Activated> app;
    Ref<Conn> conn;
    TestWorkspace* workspace = nullptr;

    void SetUp() override {
        for (const char* s : kSetup) db.exec(s);
        app = std::make_unique<Activated>();
        business::set_collect_delay(50);
        open(true);
    }
    void TearDown() override {
        app.reset();
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    void open(bool intellisense) {
        Error error;
        conn = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                        profile_for(db.name()).get(), intellisense, error.out()));
        ASSERT_TRUE(conn) << error->message;
        // The tab that the workbench reports as current.
        auto first = adopt(corvane_interface_workbench_create_workspace(app->window));
        workspace = static_cast<TestWorkspace*>(g_object_new(test_workspace_get_type(), nullptr));
        workspace->connection = G_OBJECT(conn.dup());
        corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(workspace->explorer), conn.get(), db.name().c_str(),
                                                       "", "", "");
        AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(app->bench()));
        adw_tab_view_set_selected_page(tabs, adw_tab_view_append(tabs, GTK_WIDGET(workspace)));
        corvane_interface_contracts_ide_irepository_initialize(repo(), CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace), G_OBJECT(conn.get()));
        // The tree reads the database, its schema and its tables one after the other before it
        // selects the first table: seconds on a busy machine.
        ASSERT_TRUE(spin_until([&] { return selected_name() == "MixedCase"; }, 30000)) << "first table selected";
        keep_popovers_open(workspace->pane);
    }

    CorvaneInterfaceContractsIdeIRepository* repo() const { return CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(workspace->pane); }
    GtkSelectionModel* selection() const {
        return GTK_SELECTION_MODEL(gtk_widget_get_template_child(workspace->pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    }
    static MetaObject* object_of(GtkTreeListRow* row) {
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
        return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get()) ? MO(item.get()) : nullptr;  // the row keeps it
    }
    // The visible rows as "name" with two spaces per level of depth.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        GListModel* list = G_LIST_MODEL(selection());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(list, i)));
            MetaObject* o = object_of(row.get());
            out.push_back(std::string(2 * gtk_tree_list_row_get_depth(row.get()), ' ') + (o ? corvane_brennic_meta_model_meta_object_get_name(o) : "?"));
        }
        return out;
    }
    // The visible rows below the row named `parent`, one level down.
    std::vector<std::string> children_of(const std::string& parent) const {
        auto p = row(parent);
        std::vector<std::string> out;
        if (!p || !gtk_tree_list_row_get_expanded(p.get())) return out;
        for (guint i = 0;; i++) {
            auto child = adopt(gtk_tree_list_row_get_child_row(p.get(), i));
            if (!child) break;
            out.emplace_back(corvane_brennic_meta_model_meta_object_get_name(object_of(child.get())));
        }
        return out;
    }
    // The first visible row named `name` (a new reference), or none.
    Ref<GtkTreeListRow> row(const std::string& name) const {
        return adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(repo(), nullptr, name.c_str(), FALSE));
    }
    guint position(GtkTreeListRow* row) const {
        GListModel* list = G_LIST_MODEL(selection());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto item = adopt(G_OBJECT(g_list_model_get_item(list, i)));
            if (item.get() == G_OBJECT(row)) return i;
        }
        return GTK_INVALID_LIST_POSITION;
    }
    // Selects only the row named `name`.
    void select(const std::string& name) {
        auto r = row(name);
        ASSERT_TRUE(r) << name;
        gtk_selection_model_select_item(selection(), position(r.get()), TRUE);
    }
    std::string selected_name() const {
        GtkTreeListRow* r = nullptr;
        if (!workspace || !corvane_interface_contracts_ide_irepository_tree_list_selected(repo(), &r)) return "";
        auto kept = adopt(r);
        MetaObject* o = object_of(r);
        return o ? corvane_brennic_meta_model_meta_object_get_name(o) : "";
    }
    void expand(const std::string& name) {
        auto r = row(name);
        ASSERT_TRUE(r) << name;
        gtk_tree_list_row_set_expanded(r.get(), TRUE);
    }
    bool activate(const char* action) { return app->activate((std::string("repository.") + action).c_str()); }
    static bool enabled(const char* action) {
        GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group("repository");
        return group && g_action_group_get_action_enabled(group, action);
    }
    // The SQL worksheet built last, or none.
    CorvaneInterfaceObjectsQueryView* newest_query() const {
        if (workspace->pages->empty()) return nullptr;
        GtkWidget* page = workspace->pages->back().get();
        return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page) ? CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page) : nullptr;
    }
    static std::string text_of(CorvaneInterfaceObjectsQueryView* page) {
        auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &a, &b);
        return take(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &a, &b, FALSE));
    }
    // What a worksheet shows: its title, icon, database, schema and object.
    static std::vector<std::string> described(CorvaneInterfaceObjectsQueryView* page) {
        auto* sheet = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page);
        return {panel_widget_get_title(PANEL_WIDGET(page)), panel_widget_get_icon_name(PANEL_WIDGET(page)),
                corvane_interface_contracts_ide_iworksheet_get_database(sheet), corvane_interface_contracts_ide_iworksheet_get_schema(sheet),
                corvane_interface_contracts_ide_iworksheet_get_object(sheet)};
    }
    // The text a new worksheet is given, once it is there.
    std::string worksheet_text(size_t built_before) {
        std::string text;
        spin_until([&] {
            auto* page = workspace->pages->size() > built_before ? newest_query() : nullptr;
            text = page ? text_of(page) : "";
            return !text.empty();
        }, 10000);
        return text;
    }
    // The column view of the tree, its context menu and the gesture that opens it.
    GtkWidget* tree_view() const {
        return GTK_WIDGET(gtk_widget_get_template_child(workspace->pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "repository"));
    }
    GtkPopover* context_popover() const {
        return GTK_POPOVER(gtk_widget_get_template_child(workspace->pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "contextmenu"));
    }
    // Closes the context menu and waits until it is gone from the screen: X unmaps it after a round
    // trip, and a menu asked for before that would be unmapped with the old one.
    void close_context_menu() const {
        gtk_popover_popdown(context_popover());
        EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(context_popover())); }, 20000));
    }
    GtkGesture* context_gesture() const {
        GtkGesture* context = nullptr;
        auto controllers = adopt(gtk_widget_observe_controllers(tree_view()));
        for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); i++) {
            auto c = adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
            if (GTK_IS_GESTURE_CLICK(c.get()) && gtk_gesture_single_get_button(GTK_GESTURE_SINGLE(c.get())) == GDK_BUTTON_SECONDARY)
                context = GTK_GESTURE(c.get());
        }
        return context;
    }
    // Where the row named `name` is drawn: the middle of its expander, or of its name; (-1, -1)
    // while it is not drawn.
    std::pair<double, double> point_on(const std::string& name, bool on_label = false) const {
        auto target = row(name);
        GtkWidget* view = tree_view();
        GtkWidget* found = find_widget(view, [&](GtkWidget* w) {
            return GTK_IS_TREE_EXPANDER(w) && gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(w)) == target.get();
        });
        if (found && on_label) found = find_widget(found, [](GtkWidget* w) { return GTK_IS_INSCRIPTION(w); });
        if (target && !found) {
            // The list makes row widgets only around what shows: a row far from there (the server
            // holds the scratch databases of the tests that run meanwhile) is brought into view.
            gtk_widget_activate_action(view, "list.scroll-to-item", "u", gtk_tree_list_row_get_position(target.get()));
            return std::pair<double, double>(-1, -1);
        }
        graphene_rect_t bounds{};
        if (!target || !found || !gtk_widget_compute_bounds(found, view, &bounds) || bounds.size.width <= 0)
            return std::pair<double, double>(-1, -1);
        // A row below or above what shows (the server holds the scratch databases of the tests that
        // run meanwhile, each a row) is scrolled into view first.
        const double middle = bounds.origin.y + bounds.size.height / 2;
        if (middle < 0 || middle >= gtk_widget_get_height(view)) {
            auto* scrolled = gtk_widget_get_ancestor(view, GTK_TYPE_SCROLLED_WINDOW);
            if (scrolled) {
                GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
                gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) + middle - gtk_widget_get_height(view) / 2.0);
            }
            return std::pair<double, double>(-1, -1);
        }
        const double x = bounds.origin.x + bounds.size.width / 2, y = bounds.origin.y + bounds.size.height / 2;
        // The point counts once the tree is drawn as it now stands: a row widget just rebound to the
        // row (or one scrolled away) keeps its old place until the next layout, and a click there
        // would reach whatever row is drawn at it.
        if (!gtk_widget_get_mapped(found) || corvane::ui::tree_row_at(view, x, y) != target.get()) return std::pair<double, double>(-1, -1);
        return std::pair<double, double>(x, y);
    }
    // The actions of the context menu's entries, in order.
    std::vector<std::string> menu_actions() const {
        std::vector<std::string> out;
        GMenuModel* model = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(context_popover()));
        std::function<void(GMenuModel*)> walk = [&](GMenuModel* m) {
            for (gint i = 0; m && i < g_menu_model_get_n_items(m); i++) {
                gchar* action = nullptr;
                if (g_menu_model_get_item_attribute(m, i, G_MENU_ATTRIBUTE_ACTION, "s", &action)) out.push_back(take(action));
                for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU})
                    if (auto sub = adopt(g_menu_model_get_item_link(m, i, link))) walk(sub.get());
            }
        };
        walk(model);
        return out;
    }
    bool table_exists(const std::string& name) { return db.exec("SELECT count(*) FROM pg_class WHERE relname = " + quote(name)) == "1"; }
    static std::string quote(const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
};

}  // namespace

TEST_F(Tree, FirstBuildOpensTheInitialDatabaseDownToItsFirstTable) {
    auto rows = shown();
    auto at = std::find(rows.begin(), rows.end(), db.name());
    ASSERT_NE(at, rows.end());
    // The database, its schemas, the folders of "public" and the tables in the first folder.
    std::vector<std::string> below(at + 1, std::find(at + 1, rows.end(), "    Views"));
    EXPECT_EQ(below, (std::vector<std::string>{"  public", "    Tables", "      MixedCase", "      alpha"}));
    EXPECT_EQ(children_of("public"), (std::vector<std::string>{"Tables", "Views", "Materialized views", "Functions", "Procedures"}));
    EXPECT_EQ(selected_name(), "MixedCase");
    // Rows that are shown but not expanded are not read: neither the tables nor the other databases.
    spin_for(100);
    EXPECT_EQ(g_object_get_data(G_OBJECT(object_of(row("alpha").get())), "FILLED"), nullptr);
    EXPECT_EQ(g_object_get_data(G_OBJECT(object_of(row("postgres").get())), "FILLED"), nullptr);
    EXPECT_NE(g_object_get_data(G_OBJECT(object_of(row("public").get())), "FILLED"), nullptr);
    // Folders of other kinds hold their objects; the function overloads are both there.
    for (const char* f : {"Views", "Materialized views", "Functions", "Procedures"}) expand(f);
    EXPECT_EQ(children_of("Views"), (std::vector<std::string>{"v"}));
    EXPECT_EQ(children_of("Materialized views"), (std::vector<std::string>{"mv"}));
    EXPECT_EQ(children_of("Functions"), (std::vector<std::string>{"f", "f"}));
    EXPECT_EQ(children_of("Procedures"), (std::vector<std::string>{"p"}));
    // A table lists its columns; the key column is drawn as a key.
    expand("MixedCase");
    ASSERT_TRUE(spin_until([&] { return children_of("MixedCase").size() == 3; }));
    EXPECT_EQ(children_of("MixedCase"), (std::vector<std::string>{"id", "Name", "n"}));
}

TEST_F(Tree, ARowIsReadOnceUntilItIsRefreshed) {
    auto schema_row = row("public");
    auto* schema = object_of(schema_row.get());
    db.exec("CREATE TABLE later (x integer)");
    // Collapsing and expanding again lists what was read before: no new table, the same objects.
    auto before = row("MixedCase");
    MetaObject* mixed = object_of(before.get());
    gtk_tree_list_row_set_expanded(schema_row.get(), FALSE);
    gtk_tree_list_row_set_expanded(schema_row.get(), TRUE);
    expand("Tables");
    EXPECT_EQ(children_of("Tables"), (std::vector<std::string>{"MixedCase", "alpha"}));
    EXPECT_EQ(object_of(row("MixedCase").get()), mixed);
    EXPECT_EQ(object_of(row("public").get()), schema);

    // A refresh of a table in the folder resets the table only; one of the folder resets the schema,
    // which is read again and shown anew.
    corvane_interface_contracts_ide_irepository_tree_list_refresh(repo(), row("Tables").get());
    ASSERT_TRUE(spin_until([&] { return children_of("public").size() == 5; }, 10000));
    expand("Tables");
    EXPECT_EQ(children_of("Tables"), (std::vector<std::string>{"MixedCase", "alpha", "later"}));
    EXPECT_NE(object_of(row("MixedCase").get()), mixed);
}

TEST_F(Tree, RenameOfAMixedCaseTableToANameWithAQuote) {
    select("MixedCase");
    ASSERT_TRUE(activate("rename"));
    GtkWindow* input = nullptr;
    ASSERT_TRUE(spin_until([&] { return (input = app->titled("Corvane")) != nullptr; }));
    auto* entry = entry_of(input);
    ASSERT_TRUE(entry);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "MixedCase");
    gtk_editable_set_text(GTK_EDITABLE(entry), "  it's \"quoted\"  ");
    g_signal_emit_by_name(find_button(GTK_WIDGET(input), "_Ok"), "clicked");
    ASSERT_TRUE(spin_until([&] { return table_exists("it's \"quoted\""); }, 10000));
    EXPECT_FALSE(table_exists("MixedCase"));
    EXPECT_TRUE(spin_until([&] { return row("it's \"quoted\"") != nullptr; }, 10000)) << testing::PrintToString(shown())
        << testing::PrintToString(app->notes());
    EXPECT_FALSE(row("MixedCase"));

    // A failing rename says why and changes nothing.
    select("alpha");
    ASSERT_TRUE(activate("rename"));
    ASSERT_TRUE(spin_until([&] { return (input = app->titled("Corvane")) != nullptr; }));
    gtk_editable_set_text(GTK_EDITABLE(entry_of(input)), "it's \"quoted\"");
    g_signal_emit_by_name(find_button(GTK_WIDGET(input), "_Ok"), "clicked");
    // The heading says what failed; the server's message is the body, without libpq's status name.
    ASSERT_TRUE(spin_until([&] { return app->note("Rename database object failed") != nullptr; }, 10000))
        << testing::PrintToString(app->notes());
    std::string body = str_or(adw_message_dialog_get_body(app->note("Rename database object failed")));
    EXPECT_NE(body.find("already exists"), std::string::npos) << body;
    EXPECT_EQ(body.find("PGRES_"), std::string::npos) << body;
    EXPECT_TRUE(table_exists("alpha"));
    EXPECT_TRUE(row("alpha"));
}

// The questions name the object with its kind, schema and database.
TEST_F(Tree, DeleteAndTruncateAskFirstAndShowFailures) {
    const std::string question = "Are you sure to delete the table “MixedCase” of the schema “public” in the database “" + db.name() + "”?";
    select("MixedCase");
    ASSERT_TRUE(activate("delete"));
    ASSERT_TRUE(spin_until([&] { return app->note(question) != nullptr; }));
    app->answer(question, "0");
    spin_for(200);
    EXPECT_TRUE(table_exists("MixedCase"));

    ASSERT_TRUE(activate("delete"));
    ASSERT_TRUE(spin_until([&] { return app->note(question) != nullptr; }));
    app->answer(question, "1");
    ASSERT_TRUE(spin_until([&] { return !table_exists("MixedCase"); }, 10000));
    ASSERT_TRUE(spin_until([&] { return !workspace->closed->empty(); }));
    EXPECT_EQ(*workspace->closed, (std::vector<std::string>{"MixedCase"}));
    // The schema is read again: the table is gone from the tree.
    ASSERT_TRUE(spin_until([&] { return children_of("public").size() == 5; }, 10000));
    expand("Tables");
    EXPECT_EQ(children_of("Tables"), (std::vector<std::string>{"alpha"}));

    // alpha has a view that depends on it: the drop fails and says so.
    select("alpha");
    ASSERT_TRUE(activate("delete"));
    const std::string alpha = "Are you sure to delete the table “alpha” of the schema “public” in the database “" + db.name() + "”?";
    ASSERT_TRUE(spin_until([&] { return app->note(alpha) != nullptr; }));
    app->answer(alpha, "1");
    ASSERT_TRUE(spin_until([&] { return app->note("Delete object failed") != nullptr; }, 10000))
        << testing::PrintToString(app->notes());
    std::string body = str_or(adw_message_dialog_get_body(app->note("Delete object failed")));
    EXPECT_NE(body.find("depend"), std::string::npos) << body;
    EXPECT_EQ(body.find("PGRES_"), std::string::npos) << body;
    EXPECT_TRUE(table_exists("alpha"));

    // Truncate asks too, and only the second answer empties the table.
    db.exec("INSERT INTO alpha VALUES (1, 'a'), (2, 'b')");
    const std::string truncate = "Are you sure to delete all rows from the table “alpha” of the schema “public” in the database “" + db.name() + "”?";
    ASSERT_TRUE(activate("truncate"));
    ASSERT_TRUE(spin_until([&] { return app->note(truncate) != nullptr; }));
    EXPECT_STREQ(adw_message_dialog_get_body(app->note(truncate)), "Suggest you backup your data before do this action.");
    app->answer(truncate, "0");
    spin_for(200);
    EXPECT_EQ(db.exec("SELECT count(*) FROM alpha"), "2");
    ASSERT_TRUE(activate("truncate"));
    ASSERT_TRUE(spin_until([&] { return app->note(truncate) != nullptr; }));
    app->answer(truncate, "1");
    EXPECT_TRUE(spin_until([&] { return db.exec("SELECT count(*) FROM alpha") == "0"; }, 10000));
}

// A second database on the server, there before the tree lists the databases.
struct TwoDatabases : Tree {
    ScratchDb other{"tree"};
    TwoDatabases() { other.exec("CREATE TABLE b_items (id integer)"); }
};

TEST_F(TwoDatabases, SelectingAnotherDatabaseSwitchesInPlaceAndKeepsCompletion) {
    std::string uuid = corvane_providers_contracts_server_get_uuid(corvane_brennic_contracts_database_iconnection_get_server(conn.get()));
    auto* hosts = corvane_interface_intelli_sense_data_host_manager_get_singleton();
    ASSERT_TRUE(spin_until([&] { return business::collector_finished(uuid.c_str()); }, 20000));
    // What an open editor's completion holds.
    auto held = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(hosts, uuid.c_str()));
    ASSERT_TRUE(held);

    select(other.name());
    // The tree is built again around the other database, down to its first table.
    ASSERT_TRUE(spin_until([&] { return selected_name() == "b_items"; }, 20000));
    EXPECT_EQ(scalar(conn.get(), "SELECT current_database()"), other.name());
    EXPECT_STREQ(corvane_providers_contracts_server_get_initial(corvane_brennic_contracts_database_iconnection_get_server(conn.get())),
                 other.name().c_str());
    // The same connection, still registered: the workspace's pages keep working.
    auto registered = adopt(business::find_connection(uuid.c_str()));
    EXPECT_EQ(registered.get(), conn.get());
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()), CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED);
    // Completion now knows the other database's objects, and no longer the first one's.
    auto host = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(hosts, uuid.c_str()));
    ASSERT_TRUE(host);
    EXPECT_EQ(host.get(), held.get());
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_database_default(host.get()), other.name());
    ASSERT_TRUE(spin_until([&] { return business::collector_finished(uuid.c_str()); }, 20000));
    auto tables = member_list();
    corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), tables.get(), "public", "", G_MAXINT);
    auto names = names_of(tables.get());
    EXPECT_NE(std::find(names.begin(), names.end(), "b_items"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "MixedCase"), names.end());

    // Objects of the database the connection now sees do not switch it again.
    select(other.name());
    spin_for(200);
    EXPECT_EQ(scalar(conn.get(), "SELECT current_database()"), other.name());
}

TEST_F(Tree, SourcesMatchTheServersDefinitions) {
    // A table: its script recreates a table the server describes the same way.
    select("MixedCase");
    ASSERT_TRUE(activate("source"));
    std::string script = worksheet_text(0);
    ASSERT_EQ(workspace->pages->size(), 1u);
    EXPECT_EQ(described(newest_query()), (std::vector<std::string>{"MixedCase", "corvane-object-table", db.name(), "public", "MixedCase"}));
    ScratchDb copy("tree");
    copy.exec(script);
    const char* columns = "SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod) || ' ' || attnotnull || ' ' || "
                          "coalesce(pg_get_expr(d.adbin, d.adrelid), ''), ', ' ORDER BY attnum) FROM pg_attribute a "
                          "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                          "WHERE attrelid = '\"MixedCase\"'::regclass AND attnum > 0";
    const char* constraints = "SELECT string_agg(pg_get_constraintdef(oid), ', ' ORDER BY contype) FROM pg_constraint "
                              "WHERE conrelid = '\"MixedCase\"'::regclass";
    EXPECT_EQ(copy.exec(columns), db.exec(columns)) << script;
    EXPECT_EQ(copy.exec(constraints), db.exec(constraints)) << script;

    // A view: the server's definition inside its CREATE script.
    expand("Views");
    select("v");
    ASSERT_TRUE(activate("source"));
    script = worksheet_text(1);
    EXPECT_NE(script.find("VIEW \"public\".\"v\""), std::string::npos) << script;
    std::string definition = take(g_strstrip(g_strdup(db.exec("SELECT pg_get_viewdef('v'::regclass, true)").c_str())));
    definition.pop_back();  // its ";"
    EXPECT_NE(script.find("AS\n" + definition + ";\n"), std::string::npos) << script;

    // A function: exactly the server's definition of the overload of the row.
    expand("Functions");
    auto second = adopt(gtk_tree_list_row_get_child_row(row("Functions").get(), 1));
    gtk_selection_model_select_item(selection(), position(second.get()), TRUE);
    ASSERT_TRUE(activate("source"));
    EXPECT_EQ(worksheet_text(2), db.exec("SELECT pg_get_functiondef('f(text)'::regprocedure)"));
    EXPECT_EQ(workspace->pages->size(), 3u);
}

TEST_F(Tree, ActionsAreSensitiveWhereTheyOpenSomething) {
    const std::string d = db.name();
    expand("MixedCase");
    expand("Views");
    ASSERT_TRUE(spin_until([&] { return children_of("MixedCase").size() == 3 && children_of("Views").size() == 1; }));
    // A command whose page (or tool) is not part of the program yet is insensitive on the rows it
    // would open it for, and opens nothing; so is one that has nothing to open for the row. The
    // schema, database, function, procedure, view, index and trigger editors, the table designer
    // and the script executor are built.
    struct Case {
        const char* row;
        const char* action;
        bool enabled;
    };
    const Case cases[] = {
        {"MixedCase", "query", true},   {"MixedCase", "source", true},  {"v", "source", true},
        {"public", "query", true},      {"MixedCase", "open", true},    {"v", "open", true},
        {"MixedCase", "edit", true},    {"MixedCase", "append", true},  {"Tables", "append", true},
        {"Views", "append", true},      {"public", "edit", true},       {"public", "append", true},
        {d.c_str(), "edit", true},      {"Procedures", "append", true}, {"Tables", "open", false},
        {"public", "open", true},       {d.c_str(), "open", true},      {"id", "append", false},
        {"id", "open", false},          {"Tables", "source", false},    {"public", "source", false},
        {"MixedCase", "executor", true}, {"v", "edit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.action);
        select(c.row);
        EXPECT_EQ(enabled(c.action), c.enabled);
        if (c.enabled) continue;
        size_t built = workspace->pages->size();
        activate(c.action);
        spin_for(20);
        EXPECT_EQ(workspace->pages->size(), built);
    }

    // Detach belongs to attached SQLite files: on a PostgreSQL schema it asks nothing and drops nothing.
    select("public");
    ASSERT_TRUE(activate("detach"));
    spin_for(100);
    EXPECT_TRUE(app->notes().empty());
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_namespace WHERE nspname = 'public'"), "1");

    // Query: a worksheet holding a SELECT of the page size on the table, or on the placeholder for a
    // schema, ready to run.
    select("MixedCase");
    size_t built = workspace->pages->size();
    ASSERT_TRUE(activate("query"));
    ASSERT_EQ(workspace->pages->size(), built + 1);
    EXPECT_EQ(described(newest_query()), (std::vector<std::string>{"MixedCase - Query", "corvane-object-table", d, "public", ""}));
    EXPECT_EQ(text_of(newest_query()), "SELECT * FROM \"public\".\"MixedCase\" LIMIT " + std::to_string(repository::records_limit()));
    select("public");
    ASSERT_TRUE(activate("query"));
    ASSERT_EQ(workspace->pages->size(), built + 2);
    EXPECT_EQ(text_of(newest_query()), "SELECT * FROM \"public\".<NAME> LIMIT " + std::to_string(repository::records_limit()));

    // Open on a database lists its schemas in the object list, on a schema its tables.
    auto listed = [&](int kind, const std::string& schema) {
        return spin_until([&] {
            auto* e = workspace->explorer;
            return !corvane_interface_objects_explorer_view_get_loading(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(e)) &&
                   GPOINTER_TO_INT(g_object_get_data(G_OBJECT(e), "object-type")) == kind &&
                   schema == corvane::str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(e), "object-schema")));
        }, 10000);
    };
    select(d);
    ASSERT_TRUE(activate("open"));
    EXPECT_TRUE(listed(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, d));
    select("public");
    ASSERT_TRUE(activate("open"));
    EXPECT_TRUE(listed(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, "public"));
    EXPECT_GT(g_list_model_get_n_items(G_LIST_MODEL(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(workspace->explorer)->selection)), 0u);

    // Edit on a schema opens the schema editor on it; New on a database, an empty database editor.
    auto newest = [&](GType type) -> std::vector<std::string> {
        GtkWidget* page = workspace->pages->empty() ? nullptr : workspace->pages->back().get();
        if (!page || !G_TYPE_CHECK_INSTANCE_TYPE(page, type)) return {};
        auto* sheet = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page);
        return {panel_widget_get_title(PANEL_WIDGET(page)), corvane_interface_contracts_ide_iworksheet_get_database(sheet),
                corvane_interface_contracts_ide_iworksheet_get_schema(sheet), corvane_interface_contracts_ide_iworksheet_get_object(sheet)};
    };
    select("public");
    ASSERT_TRUE(activate("edit"));
    EXPECT_EQ(newest(CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW), (std::vector<std::string>{"public", d, "public", "public"}));
    select(d);
    ASSERT_TRUE(activate("append"));
    EXPECT_EQ(newest(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW), (std::vector<std::string>{"New database", d, "", ""}));
    spin_for(300);  // the editors set themselves up on the main loop

    // Copy names: the table's name, and the schema-qualified one.
    GdkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(app->window));
    auto clipboard_text = [&] {
        std::string text;
        bool done = false;
        gdk_clipboard_read_text_async(clipboard, nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<std::pair<std::string*, bool*>*>(data);
            *out->first = take(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr));
            *out->second = true;
        }, new std::pair<std::string*, bool*>(&text, &done));
        spin_until([&] { return done; });
        return text;
    };
    select("MixedCase");
    ASSERT_TRUE(activate("copy_full_name"));
    EXPECT_EQ(clipboard_text(), "public.MixedCase");
    ASSERT_TRUE(activate("copy_short_name"));
    EXPECT_EQ(clipboard_text(), "MixedCase");
}

TEST_F(Tree, DraggedRowsGiveTheirQuotedNames) {
    expand("MixedCase");
    ASSERT_TRUE(spin_until([&] { return children_of("MixedCase").size() == 3; }));
    auto drag_text = [&](const std::vector<std::string>& names) {
        gtk_selection_model_unselect_all(selection());
        for (const auto& n : names) gtk_selection_model_select_item(selection(), position(row(n).get()), FALSE);
        auto* view = gtk_widget_get_template_child(workspace->pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "repository");
        auto controllers = adopt(gtk_widget_observe_controllers(GTK_WIDGET(view)));
        GdkContentProvider* provider = nullptr;
        for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); i++) {
            auto controller = adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
            if (GTK_IS_DRAG_SOURCE(controller.get())) g_signal_emit_by_name(controller.get(), "prepare", 1.0, 1.0, &provider);
        }
        EXPECT_TRUE(provider);
        Value value;
        g_value_init(&value, G_TYPE_STRING);
        gdk_content_provider_get_value(provider, &value, nullptr);
        std::string text = corvane::str_or(g_value_get_string(&value));
        g_object_unref(provider);
        return text;
    };
    EXPECT_EQ(drag_text({"MixedCase", "alpha"}), "\"public\".\"MixedCase\",\"public\".\"alpha\"");
    EXPECT_EQ(drag_text({"Tables", "MixedCase", "alpha"}), "\"public\".\"MixedCase\",\"public\".\"alpha\"");
    EXPECT_EQ(drag_text({"Name"}), "\"MixedCase\".\"Name\"");
    EXPECT_EQ(drag_text({"Tables"}), "");
}

TEST_F(Tree, DumpWritesTheObjectToTheChosenFile) {
    db.exec("INSERT INTO \"MixedCase\" VALUES (1, 'it''s', 2.5), (2, 'b', NULL)");
    TempDir folder;
    std::string path = folder.file(repository::safe_file_name("Mixed/Case") + ".sql");
    bool done = false;
    std::string failure;
    struct Result {
        bool* done;
        std::string* failure;
    } result{&done, &failure};
    corvane_interface_mixin_iexploration_object_dump_to_file_async(
        CORVANE_INTERFACE_MIXIN_IEXPLORATION(workspace->pane), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, db.name().c_str(),
        "public", "MixedCase", TRUE, nullptr,
        [](GObject* source, GAsyncResult* r, gpointer data) {
            auto* out = static_cast<Result*>(data);
            Error error;
            if (!corvane_interface_mixin_iexploration_object_dump_to_file_finish(CORVANE_INTERFACE_MIXIN_IEXPLORATION(source), r, error.out()))
                *out->failure = error->message;
            *out->done = true;
        },
        &result);
    ASSERT_TRUE(spin_until([&] { return done; }, 10000));
    ASSERT_EQ(failure, "");
    // The file recreates the table and its rows.
    ScratchDb copy("tree");
    gint count = 0;
    std::string text = read_file(path);
    gchar** parts = corvane_brennic_helpers_sql_splitter_split(text.c_str(), &count);
    for (gint i = 0; i < count; i++) copy.exec(parts[i]);
    g_strfreev(parts);
    const char* rows = "SELECT string_agg(id || ':' || \"Name\" || ':' || coalesce(n::text, 'null'), ',' ORDER BY id) FROM \"MixedCase\"";
    EXPECT_EQ(copy.exec(rows), db.exec(rows));
}

TEST_F(Tree, KeysWorkOnRowsButRenameAndOpenSkipFolders) {
    auto* view = gtk_widget_get_template_child(workspace->pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "repository");
    auto press = [&](guint keyval) {
        auto controllers = adopt(gtk_widget_observe_controllers(GTK_WIDGET(view)));
        bool handled = false;
        for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); i++) {
            auto controller = adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
            gboolean answer = FALSE;
            if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get()))
                g_signal_emit_by_name(controller.get(), "key-pressed", keyval, 0u, GdkModifierType(0), &answer);
            handled = handled || answer;
        }
        return handled;
    };
    // On a folder, F2 and Return are left to others; F5 reads the folder's schema again.
    select("Tables");
    auto* schema = object_of(row("public").get());
    EXPECT_FALSE(press(GDK_KEY_F2));
    EXPECT_FALSE(press(GDK_KEY_Return));
    EXPECT_TRUE(press(GDK_KEY_F5));
    EXPECT_EQ(g_object_get_data(G_OBJECT(schema), "FILLED"), nullptr);
    ASSERT_TRUE(spin_until([&] { return children_of("public").size() == 5; }, 10000));
    // On a table, Return is the tree's (it opens the table's content) and F2 asks for its new name.
    expand("Tables");
    select("alpha");
    EXPECT_TRUE(press(GDK_KEY_Return));
    ASSERT_TRUE(spin_until([&] { return !workspace->pages->empty(); }));
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(workspace->pages->back().get(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW));
    EXPECT_TRUE(press(GDK_KEY_F2));
    GtkWindow* input = nullptr;
    ASSERT_TRUE(spin_until([&] { return (input = app->titled("Corvane")) != nullptr; }));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry_of(input))), "alpha");
    // A blank name or the same name does nothing.
    gtk_editable_set_text(GTK_EDITABLE(entry_of(input)), "   ");
    g_signal_emit_by_name(find_button(GTK_WIDGET(input), "_Ok"), "clicked");
    spin_for(200);
    EXPECT_TRUE(table_exists("alpha"));
    EXPECT_TRUE(app->notes().empty());
    // Other keys are not the tree's.
    EXPECT_FALSE(press(GDK_KEY_a));
}

TEST_F(Tree, EditOpensTheOverloadOfTheRowInTheFunctionEditor) {
    expand("Functions");
    auto second = adopt(gtk_tree_list_row_get_child_row(row("Functions").get(), 1));
    gtk_selection_model_select_item(selection(), position(second.get()), TRUE);
    ASSERT_TRUE(enabled("edit"));
    ASSERT_TRUE(activate("edit"));
    ASSERT_EQ(workspace->pages->size(), 1u);
    GtkWidget* page = workspace->pages->back().get();
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(page));
    auto* sheet = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page);
    EXPECT_EQ(std::string(corvane_interface_contracts_ide_iworksheet_get_object(sheet)), "f");
    EXPECT_EQ(std::string(str_or(corvane_interface_objects_worksheet_get_extend(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page)))), "text");
    // The editor reads that overload, not the first one of the name.
    auto* definition = corvane_interface_objects_function_view_get_definition(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(page));
    ASSERT_TRUE(definition);
    auto* body = corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(definition));
    std::string text;
    EXPECT_TRUE(spin_until([&] {
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(body->buffer), &a, &b);
        text = take(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(body->buffer), &a, &b, FALSE));
        return !text.empty();
    }));
    EXPECT_EQ(text, "SELECT x || '!'");
    EXPECT_TRUE(app->notes().empty());
}

TEST_F(Tree, AnOverloadedFunctionIsDroppedAndRenamedByItsOwnArguments) {
    expand("Functions");
    auto overload = [&](guint i) { return adopt(gtk_tree_list_row_get_child_row(row("Functions").get(), i)); };
    const char* signatures = "SELECT string_agg(proname || '(' || oidvectortypes(proargtypes) || ')', ',' ORDER BY proname, oid) "
                             "FROM pg_proc WHERE pronamespace = 'public'::regnamespace AND prokind = 'f'";
    // The second row is f(text): only that one is dropped.
    gtk_selection_model_select_item(selection(), position(overload(1).get()), TRUE);
    ASSERT_TRUE(activate("delete"));
    // The question names the overload.
    const std::string question = "Are you sure to delete the function “f(text)” of the schema “public” in the database “" + db.name() + "”?";
    ASSERT_TRUE(spin_until([&] { return app->note(question) != nullptr; }));
    app->answer(question, "1");
    ASSERT_TRUE(spin_until([&] { return db.exec(signatures) == "f(integer)"; }, 10000)) << db.exec(signatures);

    // The tree reads the schema again and shows the one left, which is renamed by its arguments too.
    ASSERT_TRUE(spin_until([&] {
        if (auto folder = row("Functions")) gtk_tree_list_row_set_expanded(folder.get(), TRUE);
        return children_of("Functions") == std::vector<std::string>{"f"};
    }, 10000));
    gtk_selection_model_select_item(selection(), position(overload(0).get()), TRUE);
    ASSERT_TRUE(activate("rename"));
    GtkWindow* input = nullptr;
    ASSERT_TRUE(spin_until([&] { return (input = app->titled("Corvane")) != nullptr; }));
    gtk_editable_set_text(GTK_EDITABLE(entry_of(input)), "Plus One");
    g_signal_emit_by_name(find_button(GTK_WIDGET(input), "_Ok"), "clicked");
    EXPECT_TRUE(spin_until([&] { return db.exec(signatures) == "Plus One(integer)"; }, 10000)) << db.exec(signatures);
}

// A right click acts on the row under the pointer: that row alone is selected before its menu opens,
// so the menu's commands reach it and not the row selected before.
TEST_F(Tree, RightClickSelectsTheRowUnderThePointer) {
    auto* popover = context_popover();
    GtkGesture* context = context_gesture();
    ASSERT_TRUE(context);
    for (const bool on_label : {false, true}) {
        SCOPED_TRACE(on_label ? "on the name" : "on the expander");
        select("Tables");
        ASSERT_TRUE(spin_until([&] { return point_on("alpha", on_label).first > 0; }, 20000));  // drawn
        auto [x, y] = point_on("alpha", on_label);
        g_signal_emit_by_name(context, "pressed", 1, x, y);
        EXPECT_EQ(selected_name(), "alpha");
        auto bits = gtk_selection_model_get_selection(selection());
        EXPECT_EQ(gtk_bitset_get_size(bits), 1u);
        gtk_bitset_unref(bits);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(popover)); }, 20000));
        auto actions = menu_actions();
        EXPECT_NE(std::find(actions.begin(), actions.end(), "repository.truncate"), actions.end());  // a table's menu
        close_context_menu();
    }
    // A folder's menu after a table's: it is as tall as its entries (the last one, Refresh, included).
    {
        ASSERT_TRUE(spin_until([&] { return point_on("Tables", false).first > 0; }, 20000));
        auto [x, y] = point_on("Tables", false);
        g_signal_emit_by_name(context, "pressed", 1, x, y);
        EXPECT_EQ(selected_name(), "Tables");
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(popover)) && gtk_widget_get_height(GTK_WIDGET(popover)) > 0; }, 20000));
        spin_for(200);
        auto actions = menu_actions();
        EXPECT_EQ(actions.back(), "repository.refresh");
        int natural = 0;
        gtk_widget_measure(GTK_WIDGET(popover), GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(GTK_WIDGET(popover)), nullptr, &natural,
                           nullptr, nullptr);
        EXPECT_GE(gtk_widget_get_height(GTK_WIDGET(popover)), natural);
        close_context_menu();
        select("alpha");
    }
    // Delete from that menu asks about the clicked table.
    ASSERT_TRUE(activate("delete"));
    const std::string question = "Are you sure to delete the table “alpha” of the schema “public” in the database “" + db.name() + "”?";
    ASSERT_TRUE(spin_until([&] { return app->note(question) != nullptr; }, 20000));
    app->answer(question, "0");
}

// A right click on a database the connection is not on opens that database's own menu, on its row,
// which stays collapsed: the tree does not go down to one of its tables, so the menu's commands
// (View source, Truncate, Delete) reach the database the user clicked.
TEST_F(TwoDatabases, RightClickOnAnotherDatabaseGivesItsOwnMenuWithoutOpeningIt) {
    GtkGesture* context = context_gesture();
    ASSERT_TRUE(context);
    ASSERT_TRUE(spin_until([&] { return point_on(other.name()).first > 0; }, 20000));
    auto [x, y] = point_on(other.name());
    g_signal_emit_by_name(context, "pressed", 1, x, y);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(context_popover())); }, 20000));
    EXPECT_EQ(selected_name(), other.name());
    // The connection is on the clicked database, as a selection puts it there.
    EXPECT_EQ(scalar(conn.get(), "SELECT current_database()"), other.name());
    auto clicked = row(other.name());
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(gtk_tree_list_row_get_expanded(clicked.get()));
    auto actions = menu_actions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "repository.dump_all"), actions.end());
    EXPECT_EQ(std::find(actions.begin(), actions.end(), "repository.copy_short_name"), actions.end()) << "not a table's menu";
    // Nothing moves the selection away while the menu is open.
    spin_for(300);
    EXPECT_EQ(selected_name(), other.name());
    EXPECT_FALSE(gtk_tree_list_row_get_expanded(row(other.name()).get()));
    close_context_menu();
}

// Refresh reads the objects again and leaves the tree as the user had it: the rows that were
// expanded below the refreshed one are expanded again, and the selected row is selected again.
TEST_F(Tree, RefreshKeepsWhatIsExpandedAndSelected) {
    expand("Views");
    expand("MixedCase");
    ASSERT_TRUE(spin_until([&] { return children_of("MixedCase").size() == 3; }));
    select("alpha");
    db.exec("CREATE TABLE zeta (z integer)");
    corvane_interface_contracts_ide_irepository_tree_list_refresh(repo(), row("public").get());
    // Read again: the new table is there.
    EXPECT_TRUE(spin_until([&] { return children_of("Tables") == std::vector<std::string>{"MixedCase", "alpha", "zeta"}; }, 10000))
        << children_of("Tables").size();
    EXPECT_TRUE(spin_until([&] { return children_of("MixedCase").size() == 3; }, 10000));
    EXPECT_EQ(children_of("Views"), (std::vector<std::string>{"v"}));
    EXPECT_TRUE(spin_until([&] { return selected_name() == "alpha"; }));
}
