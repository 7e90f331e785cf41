// A transaction the user begins in a worksheet, or through a view or function editor's Execute, holds
// what is run there and nothing else, and every page keeps the database it was opened on, in the
// running program on databases of one server that hold same-named objects: editor saves, a refused
// designer save and a truncate leave the worksheet's transaction alone; a designer, a view editor and
// a content page save on their own database after the tree moved to another; pages restored for a
// profile without an initial database run on their recorded database, and one whose database is gone
// runs nothing; closing a workspace, a worksheet, an editor or the program with an open transaction
// asks first; a new and a restored worksheet stay alike; a worksheet's completion offers the names
// of the database it runs on.
#include "tests/Interface/tree_workspace.hpp"

#include <set>

#include "Interface/DataGrid/istorable.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/support/session_statements.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The longest an editor's read or save is waited for (a sanitized build on a busy machine).
constexpr int kOutcome = 120000;

CorvaneBrennicContractsDatabaseIConnection* connection_of(GtkWidget* page) {
    return corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page));
}

void save(GtkWidget* page) { save_page(page, kOutcome); }

// The view editor's definition, once it has read its view.
CorvaneInterfaceEditorCodeView* definition_of(GtkWidget* editor) {
    auto* definition = corvane_interface_objects_standard_view_get_definition(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(editor));
    EXPECT_TRUE(spin_until([&] { return !std::string(str_or(CString(corvane_interface_editor_code_view_get_text(definition)).get())).empty(); },
                           kOutcome));
    return definition;
}

// The designer, once it has read its table.
Editor* designer(GtkWidget* page) {
    auto* view = CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(page);
    wait_loaded(view);
    return view;
}

// The cell of `property` of column `i` on the designer's Columns tab, once the tab shows it: the
// designer is brought to the front (again, when another page came in front meanwhile, as the object
// list does when the tree has moved), and the list makes its cells late on a busy machine.
GtkWidget* column_cell(Editor* view, guint i, const std::string& property) {
    GtkWidget* columns = show_tab(view, 0);
    auto row = row_at(columns, i);
    GtkWidget* found = nullptr;
    EXPECT_TRUE(spin_until([&] {
        if (!gtk_widget_get_mapped(columns)) panel_widget_raise(PANEL_WIDGET(view));
        found = find_widget(columns, [&](GtkWidget* w) {
            auto* p = ui::table_page::edited_property(w);
            return p && p == property && g_object_get_data(G_OBJECT(w), "ListItem") == row.get() && gtk_widget_get_mapped(w);
        });
        return found != nullptr;
    }, 30000)) << property;
    return found;
}

// The rows a content page shows now.
CorvaneProvidersContractsTableModel* rows_of(GtkWidget* page) {
    return corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page)->gridview));
}
std::string cell(GtkWidget* page, guint row, guint column) {
    auto* model = rows_of(page);
    if (!model || g_list_model_get_n_items(G_LIST_MODEL(model)) <= row) return "";
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, gint(column), gint(row)));
    CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    return str_or(text.get());
}

// The object list's rows (their names) and a selection of one of them.
std::vector<std::string> listed(CorvaneInterfaceObjectsExplorerView* explorer) {
    std::vector<std::string> out;
    GListModel* model = G_LIST_MODEL(explorer->selection);
    for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(model, i)));
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
        out.emplace_back(str_or(CString(corvane_providers_contracts_value_object_to_string(value.get())).get()));
    }
    return out;
}
bool select_listed(CorvaneInterfaceObjectsExplorerView* explorer, const std::string& name) {
    auto all = listed(explorer);
    gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(explorer->selection));
    for (guint i = 0; i < all.size(); i++)
        if (all[i] == name) return gtk_selection_model_select_item(GTK_SELECTION_MODEL(explorer->selection), i, TRUE);
    return false;
}

// The statements `log` saw from the one starting with `first` to the one starting with `last`.
std::vector<std::string> between(const SessionStatements& log, const std::string& first, const std::string& last) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& s : log.all()) {
        if (!in && s.rfind(first, 0) == 0) in = true;
        if (in) out.push_back(s);
        if (in && s.rfind(last, 0) == 0) break;
    }
    return out;
}

}  // namespace

// BEGIN and an INSERT in a worksheet, then in the same workspace a view saved in its editor, a table
// designer's save that the server refuses, and a truncate confirmed in the object list: the view is
// saved, the designer's save is undone on its own, the table is emptied, and the inserted row stays
// uncommitted meanwhile; the worksheet's ROLLBACK then undoes exactly its INSERT, and its session
// ran nothing but what was typed there from BEGIN to ROLLBACK. The same for a COMMIT; and a failed
// statement inside BEGIN says that the transaction is still open and waits for its ROLLBACK.
TEST(PagesKeepTheirDatabase, AWorksheetsTransactionHoldsOnlyWhatIsTypedThere) {
    TreeWorkspace w({"CREATE TABLE notes (id int PRIMARY KEY, t text)", "INSERT INTO notes VALUES (1, 'one')",
                     "CREATE VIEW noted AS SELECT id FROM notes", "CREATE TABLE filled (a int, b text)", "INSERT INTO filled VALUES (1, 'not a number')",
                     "CREATE TABLE emptied (id int)", "INSERT INTO emptied VALUES (1), (2)"});
    // A statement of the test's own waits 3 seconds at most for a lock another session holds.
    w.db.exec("SET lock_timeout = '3s'");
    GtkWidget* sheet = w.new_worksheet();
    SessionStatements log(connection_of(sheet));
    run(sheet, "BEGIN; INSERT INTO notes VALUES (90, 'typed');");
    std::string pid;
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.db, w.a())).empty(); }, 10000))
        << testing::PrintToString(sessions(w.db, w.a()));

    // The view editor's save.
    GtkWidget* view = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "noted", w.a(), "public", "noted");
    corvane_interface_editor_code_view_set_text(definition_of(view), "SELECT id, t FROM notes");
    save(view);
    EXPECT_NE(w.db.exec("SELECT pg_get_viewdef('noted'::regclass)").find("t"), std::string::npos) << "the view is saved";
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 90"), "0") << "the view's save committed the worksheet's row";
    EXPECT_EQ(transaction_session(w.db, w.a()), pid);

    // The designer's save, which the server refuses: a column of text made an integer column.
    Editor* table = designer(w.build(CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "filled", w.a(), "public", "filled"));
    type_into(column_cell(table, 1, "raw-type"), "integer");
    EXPECT_FALSE(corvane_interface_objects_table_view_save_schema(table, FALSE));
    EXPECT_TRUE(spin_until([&] {
        for (const auto& note : w.app->notes())
            if (note.rfind("Failed to save table", 0) == 0) return true;
        return false;
    })) << testing::PrintToString(w.app->notes());
    w.app->close_toplevels();
    EXPECT_EQ(transaction_session(w.db, w.a()), pid) << "the designer's rollback ended the worksheet's transaction: "
                                                     << testing::PrintToString(sessions(w.db, w.a()));

    // The object list's Truncate, confirmed.
    ASSERT_TRUE(w.click("emptied", 3));
    ASSERT_TRUE(spin_until([&] { return select_listed(w.explorer(), "emptied"); }, 15000)) << testing::PrintToString(listed(w.explorer()));
    g_action_group_activate_action(corvane_interface_helpers_action_helper_lookup_group("explorer"), "truncate", nullptr);
    const std::string question = "Are you sure to delete all rows from the table “emptied” of the schema “public” in the database “" + w.a() + "”?";
    ASSERT_TRUE(spin_until([&] { return w.app->note(question) != nullptr; })) << testing::PrintToString(w.app->notes());
    w.app->answer(question, "1");
    EXPECT_TRUE(spin_until([&] { return w.db.exec("SELECT count(*) FROM emptied") == "0"; }, 10000)) << "the truncate is done";

    // The worksheet's own ROLLBACK ends its own work, and no other.
    run(sheet, "SELECT count(*) FROM notes WHERE id = 90;");
    EXPECT_EQ(first_cell(sheet), "1") << "the worksheet sees its own row";
    run(sheet, "ROLLBACK;");
    EXPECT_FALSE(contains(messages(sheet), "WARNING")) << messages(sheet);
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 90"), "0");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM emptied"), "0");
    EXPECT_NE(w.db.exec("SELECT pg_get_viewdef('noted'::regclass)").find("t"), std::string::npos);
    EXPECT_EQ(w.db.exec("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'filled'::regclass AND attname = 'b'"),
              "text");
    EXPECT_EQ(between(log, "BEGIN", "ROLLBACK"),
              (std::vector<std::string>{"BEGIN; INSERT INTO notes VALUES (90, 'typed');", "SELECT count(*) FROM notes WHERE id = 90;", "ROLLBACK;"}));

    // A COMMIT keeps what was typed, whatever the view editor saved meanwhile.
    run(sheet, "BEGIN; INSERT INTO notes VALUES (91, 'kept');");
    corvane_interface_editor_code_view_set_text(definition_of(view), "SELECT id, t, 1 AS one FROM notes");
    save(view);
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 91"), "0");
    run(sheet, "COMMIT;");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 91"), "1");
    EXPECT_FALSE(contains(messages(sheet), "WARNING")) << messages(sheet);

    // A failed statement inside BEGIN leaves the transaction open, failed, and says so.
    run(sheet, "BEGIN; INSERT INTO notes VALUES (92, 'lost'); SELECT 1/0;");
    EXPECT_TRUE(contains(messages(sheet), "The transaction is still open")) << messages(sheet);
    EXPECT_FALSE(contains(messages(sheet), "which the server rolled back")) << messages(sheet);
    EXPECT_EQ(transaction_session(w.db, w.a(), "idle in transaction (aborted)"), pid) << testing::PrintToString(sessions(w.db, w.a()));
    run(sheet, "ROLLBACK;");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.db, w.a(), "idle in transaction (aborted)").empty(); }, 10000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 92"), "0");
}

namespace {
// The editors whose Execute runs what the user types there, each opened on an object of its kind.
struct ExecutingEditor {
    const char* kind;
    GType (*type)();
    const char* object;
};
void PrintTo(const ExecutingEditor& e, std::ostream* os) { *os << e.kind; }
}  // namespace

class PagesKeepTheirDatabaseOnExecute : public testing::TestWithParam<ExecutingEditor> {};

// An editor's Execute of BEGIN and an INSERT, then a view saved in another editor, a refresh of the
// object tree and a click on another database there: the editor runs what it is given on a session
// only it uses, so nothing is asked, the save neither commits nor joins its transaction, and the row
// is seen by nobody else while the editor sees it. Its ROLLBACK takes back exactly its INSERT (its
// session ran nothing but what was run in the editor from BEGIN to ROLLBACK), and its COMMIT keeps
// what it ran. Closing the editor inside a transaction asks first: Stay keeps the transaction and the
// editor, Commit ends it, then the editor closes and its session with it.
TEST_P(PagesKeepTheirDatabaseOnExecute, ATransactionBegunThereHoldsOnlyWhatRunsThere) {
    ScratchDb other("pkb");
    TreeWorkspace w({"CREATE TABLE notes (id int PRIMARY KEY, t text)", "CREATE VIEW noted AS SELECT id FROM notes",
                     "CREATE VIEW listed AS SELECT id FROM notes",
                     "CREATE FUNCTION counted() RETURNS bigint LANGUAGE sql AS $$SELECT count(*) FROM notes$$"});
    GtkWidget* editor = w.build(GetParam().type(), GetParam().object, w.a(), "public", GetParam().object);
    auto keep = retain(editor);
    // The text the editor's Execute runs, once the editor has read its object.
    auto* definition = corvane_interface_contracts_iview_executable_get_view_editor(exe(editor));
    ASSERT_TRUE(definition);
    ASSERT_TRUE(spin_until([&] { return !std::string(str_or(CString(corvane_interface_editor_code_view_get_text(definition)).get())).empty(); },
                           kOutcome));
    // Runs `sql` as the editor's Execute does, and waits for the run to end.
    auto execute = [&](const std::string& sql) {
        corvane_interface_editor_code_view_set_text(definition, sql.c_str());
        bool done = false;
        corvane_interface_contracts_iview_executable_parse_and_execute_sql(
            exe(editor), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 30000)) << sql;
    };
    // Everything the session of the editor's Execute runs from now on.
    auto* session = corvane_interface_contracts_iview_executable_get_connection(exe(editor));
    ASSERT_TRUE(session);
    SessionStatements log(session);
    execute("BEGIN; INSERT INTO notes VALUES (90, 'typed');");
    std::string pid;
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.db, w.a())).empty(); }, 10000))
        << messages(editor) << testing::PrintToString(sessions(w.db, w.a()));

    // Another editor's save.
    GtkWidget* second = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "listed", w.a(), "public", "listed");
    corvane_interface_editor_code_view_set_text(definition_of(second), "SELECT id, t FROM notes");
    save(second);
    EXPECT_EQ(w.app->notes(), std::vector<std::string>{});
    const std::string columns = "SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = 'listed'::regclass";
    EXPECT_EQ(w.db.exec(columns), "id,t") << "the view is saved";
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 90"), "0") << "the other editor's save committed the editor's row";
    EXPECT_EQ(transaction_session(w.db, w.a()), pid) << testing::PrintToString(sessions(w.db, w.a()));

    // The tree read again, and a click on another database there.
    w.db.exec("CREATE TABLE appeared (id int)");
    ASSERT_TRUE(w.click("public", 1));
    ASSERT_TRUE(w.activate("repository.refresh"));
    EXPECT_TRUE(spin_until([&] { return w.row("appeared", 3) != nullptr; }, 20000)) << testing::PrintToString(w.rows());
    w.go_to(other.name());
    EXPECT_EQ(w.app->note(heading_open(w.a())), nullptr) << "nothing of the workspace's own is in a transaction";
    EXPECT_EQ(transaction_session(w.db, w.a()), pid) << testing::PrintToString(sessions(w.db, w.a()));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 90"), "0");

    // The editor sees its own row; its ROLLBACK takes back that, and nothing else.
    execute("SELECT count(*) FROM notes WHERE id = 90;");
    EXPECT_EQ(first_cell(editor), "1") << messages(editor);
    execute("ROLLBACK;");
    EXPECT_FALSE(contains(messages(editor), "WARNING")) << messages(editor);
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.db, w.a()).empty(); }, 10000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 90"), "0");
    EXPECT_EQ(w.db.exec(columns), "id,t");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM pg_class WHERE relname = 'appeared'"), "1");
    EXPECT_EQ(between(log, "BEGIN", "ROLLBACK"), (std::vector<std::string>{"BEGIN; INSERT INTO notes VALUES (90, 'typed');",
                                                                          "SELECT count(*) FROM notes WHERE id = 90;", "ROLLBACK;"}));

    // A COMMIT keeps what the editor ran.
    execute("BEGIN; INSERT INTO notes VALUES (91, 'kept');");
    corvane_interface_editor_code_view_set_text(definition_of(second), "SELECT id, t, 1 AS one FROM notes");
    save(second);
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 91"), "0");
    execute("COMMIT;");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 91"), "1");
    EXPECT_EQ(other.exec("SELECT count(*) FROM pg_class WHERE relname = 'notes'"), "0") << "it ran where the editor was opened";
    EXPECT_FALSE(contains(messages(editor), "WARNING")) << messages(editor);

    // Closing the editor inside a transaction asks: Stay keeps both; Commit ends the transaction,
    // then the editor closes (its typed text is discarded), and its session with it.
    execute("BEGIN; INSERT INTO notes VALUES (92, 'on close');");
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.db, w.a())).empty(); }, 10000));
    panel_widget_close(PANEL_WIDGET(editor));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    EXPECT_EQ(std::string(str_or(adw_message_dialog_get_body(w.app->note(heading_open(w.a()))))),
              "Closing “" + std::string(str_or(panel_widget_get_title(PANEL_WIDGET(editor)))) + "” ends it. Commit it, roll it back, or stay?");
    w.app->answer(heading_open(w.a()), "0");
    spin_for(200);
    EXPECT_EQ(transaction_session(w.db, w.a()), pid) << testing::PrintToString(sessions(w.db, w.a()));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 92"), "0");
    EXPECT_TRUE(gtk_widget_get_ancestor(editor, CORVANE_INTERFACE_TYPE_WORKSPACE)) << "the editor is still open";

    panel_widget_close(PANEL_WIDGET(editor));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    w.app->answer(heading_open(w.a()), "2");
    AdwMessageDialog* question = nullptr;
    ASSERT_TRUE(spin_until([&] {
        for (GtkWindow* d : w.app->dialogs())
            if (ADW_IS_MESSAGE_DIALOG(d) && adw_message_dialog_has_response(ADW_MESSAGE_DIALOG(d), "discard")) question = ADW_MESSAGE_DIALOG(d);
        return question != nullptr;
    }, 10000)) << testing::PrintToString(w.app->notes());
    adw_message_dialog_response(question, "discard");
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_parent(editor) == nullptr; }, 10000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 92"), "1");
    EXPECT_TRUE(spin_until([&] {
        for (const auto& [session_pid, state] : sessions(w.db, w.a()))
            if (session_pid == pid) return false;
        return true;
    }, 10000)) << "the editor's session closes with it: " << testing::PrintToString(sessions(w.db, w.a()));
}

INSTANTIATE_TEST_SUITE_P(Editors, PagesKeepTheirDatabaseOnExecute,
                         testing::Values(ExecutingEditor{"view_editor", corvane_interface_objects_standard_view_get_type, "noted"},
                                         ExecutingEditor{"function_editor", corvane_interface_objects_function_view_get_type, "counted"}),
                         [](const testing::TestParamInfo<ExecutingEditor>& info) { return std::string(info.param.kind); });

// A designer, a view editor and a content page opened on the first of two databases that hold a
// same-named table and view, then a click on the second database in the tree: each saves on the
// first one, and the second one is left as it was.
TEST(PagesKeepTheirDatabase, EditorsAndContentPagesSaveOnTheDatabaseTheyWereOpenedOn) {
    ScratchDb other("pkb");
    const char* twin = "CREATE TABLE twin (id int PRIMARY KEY, v text); INSERT INTO twin VALUES (1, 'first'); "
                       "CREATE VIEW twin_view AS SELECT id FROM twin";
    other.exec(twin);
    TreeWorkspace w({twin});
    GtkWidget* view = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "twin_view", w.a(), "public", "twin_view");
    auto* definition = definition_of(view);
    GtkWidget* content = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "twin", w.a(), "public", "twin");
    ASSERT_TRUE(spin_until([&] { return cell(content, 0, 1) == "first"; }, 15000));
    // The designer last, in front.
    Editor* table = designer(w.build(CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "twin", w.a(), "public", "twin"));

    w.go_to(other.name());

    type_into(column_cell(table, 1, "comment"), "saved where opened");
    EXPECT_TRUE(corvane_interface_objects_table_view_save_schema(table, FALSE)) << testing::PrintToString(w.app->notes());
    const std::string comment = "SELECT coalesce(col_description('twin'::regclass, 2), '')";
    EXPECT_EQ(w.db.exec(comment), "saved where opened");
    EXPECT_EQ(other.exec(comment), "");

    corvane_interface_editor_code_view_set_text(definition, "SELECT id, v FROM twin");
    save(view);
    EXPECT_EQ(w.app->notes(), std::vector<std::string>{});
    const std::string columns = "SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = 'twin_view'::regclass";
    EXPECT_EQ(w.db.exec(columns), "id,v");
    EXPECT_EQ(other.exec(columns), "id");

    auto* storable = CORVANE_INTERFACE_DATA_GRID_ISTORABLE(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(content)->gridview);
    auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(rows_of(content)), 0)));
    corvane_interface_data_grid_istorable_edit(storable, row.get());
    corvane_interface_data_grid_istorable_update(storable, row.get(), 1, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "edited");
    save(content);
    EXPECT_EQ(w.db.exec("SELECT v FROM twin WHERE id = 1"), "edited");
    EXPECT_EQ(other.exec("SELECT v FROM twin WHERE id = 1"), "first");
    EXPECT_EQ(w.on_database(), other.name()) << "the tree stays where the user clicked";
}

namespace {

// A cluster of the test's own holding the databases `alpha`, `beta` and `gamma` (each with a table
// "twin" whose one row names its database), and the program with a profile of it whose initial
// database is left empty, as the connection dialog leaves it.
struct NoInitialDatabase {
    PrivateServer server;
    std::unique_ptr<Activated> app;

    NoInitialDatabase() {
        EXPECT_GT(server.port(), 0);
        for (const char* name : {"alpha", "beta", "gamma"}) {
            sql("postgres", std::string("CREATE DATABASE ") + name);
            sql(name, "CREATE TABLE twin (id int, here text); INSERT INTO twin VALUES (0, current_database())");
        }
        auto profile = local_server("");
        corvane_providers_contracts_server_set_title(profile.get(), "Everywhere");
        corvane_providers_contracts_server_set_host(profile.get(), server.dir().c_str());
        corvane_providers_contracts_server_set_port(profile.get(), guint16(server.port()));
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Everywhere"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
    }
    ~NoInitialDatabase() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    // A statement on a session of the test's own in `database`; its first cell.
    std::string sql(const std::string& database, const std::string& statement) {
        std::string info = "host=" + server.dir() + " port=" + std::to_string(server.port()) + " user=postgres dbname=" + database;
        PGconn* conn = PQconnectdb(info.c_str());
        std::string out = pg_exec(conn, statement);
        PQfinish(conn);
        return out;
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    // The profile opened again in a new tab, as the start page opens it.
    void reopen() {
        ASSERT_TRUE(app->activate("workbench.tab_new"));
        ASSERT_TRUE(workspace());
        auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(corvane_interface_contracts_ide_iworkspace_get_starter(workspace()));
        ASSERT_TRUE(select_row(starter, "Everywhere"));
        ASSERT_TRUE(app->activate("starter.open"));
        ASSERT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
    }
    // The workspace's pages of `type`.
    std::vector<GtkWidget*> pages(GType type) const {
        std::vector<GtkWidget*> out;
        gint n = 0;
        auto** list = workspace() ? corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace(), &n) : nullptr;
        for (gint i = 0; i < n; i++) {
            if (G_TYPE_CHECK_INSTANCE_TYPE(list[i], type)) out.push_back(GTK_WIDGET(list[i]));
            g_object_unref(list[i]);  // the workspace keeps its pages
        }
        g_free(list);
        return out;
    }
    // The page of `type` made for `database`.
    GtkWidget* page(GType type, const std::string& database) const {
        for (GtkWidget* p : pages(type))
            if (database == str_or(corvane_interface_contracts_ide_iworksheet_get_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(p))))
                return p;
        return nullptr;
    }
    GtkWidget* build(GType type, const std::string& title, const std::string& database) {
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(workspace(), type, title.c_str(), "corvane-object-table",
                                                                           database.c_str(), "public", type == CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW ? "twin" : "",
                                                                           "", FALSE);
        EXPECT_TRUE(page) << title;
        if (page) g_object_unref(page);
        return GTK_WIDGET(page);
    }
};

}  // namespace

// Worksheets and content pages of beta and gamma in a workspace whose profile names no initial
// database, the workspace closed and gamma dropped: opened again, beta's pages run and read on beta
// (not on the database the workspace's connection opened on), and gamma's pages say that it could
// not be opened and run nothing anywhere.
TEST(PagesKeepTheirDatabase, RestoredPagesOfAProfileWithoutADatabaseRunOnTheirRecordedDatabase) {
    NoInitialDatabase f;
    for (const char* database : {"beta", "gamma"}) {
        f.build(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, std::string(database) + " query", database);
        f.build(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, std::string(database) + " twin", database);
    }
    AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(f.app->bench()));
    adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
    ASSERT_TRUE(spin_until([&] {
        if (f.app->note("Do you want to save changes?")) f.app->answer("Do you want to save changes?", "1");
        return adw_tab_view_get_n_pages(tabs) == 0;
    }, kOutcome)) << testing::PrintToString(f.app->notes());
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    f.sql("postgres", "DROP DATABASE gamma WITH (FORCE)");

    f.reopen();
    ASSERT_TRUE(spin_until([&] { return f.pages(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW).size() == 2 &&
                                        f.pages(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW).size() == 2; }, kOutcome));
    GtkWidget* beta = f.page(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "beta");
    GtkWidget* gamma = f.page(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "gamma");
    ASSERT_TRUE(beta && gamma);
    EXPECT_TRUE(spin_until([&] { return contains(message_of(beta), "beta.public."); }, kOutcome)) << message_of(beta);
    EXPECT_TRUE(spin_until([&] { return contains(tab_tooltip(beta), "“beta”"); }, kOutcome)) << tab_tooltip(beta);
    run(beta, "SELECT current_database()");
    EXPECT_EQ(first_cell(beta), "beta");

    EXPECT_TRUE(contains(message_of(gamma), "gamma.public.")) << message_of(gamma);
    EXPECT_TRUE(spin_until([&] { return contains(messages(gamma), "Failed to open database gamma"); }, kOutcome)) << messages(gamma);
    run(gamma, "CREATE TABLE ran_here (id int)");
    EXPECT_EQ(first_cell(gamma), "");
    for (const char* database : {"postgres", "alpha", "beta"})
        EXPECT_EQ(f.sql(database, "SELECT count(*) FROM pg_class WHERE relname = 'ran_here'"), "0") << database;

    GtkWidget* beta_rows = f.page(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "beta");
    GtkWidget* gamma_rows = f.page(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "gamma");
    ASSERT_TRUE(beta_rows && gamma_rows);
    EXPECT_TRUE(spin_until([&] { return cell(beta_rows, 0, 1) == "beta"; }, kOutcome)) << cell(beta_rows, 0, 1);
    EXPECT_TRUE(spin_until([&] {
        for (const auto& note : f.app->notes())
            if (note.rfind("Failed to open database gamma", 0) == 0) return true;
        return false;
    }, kOutcome)) << testing::PrintToString(f.app->notes());
    EXPECT_EQ(rows_of(gamma_rows) ? g_list_model_get_n_items(G_LIST_MODEL(rows_of(gamma_rows))) : 0u, 0u);
}

// BEGIN and an INSERT in a worksheet, then the worksheet's tab, the workspace's tab and the program
// closed: each asks first, as a click in the tree would. Stay keeps everything open (the same
// session, still inside its transaction); Roll Back and Commit end the transaction, then the close
// goes on (the question about unsaved work comes next, and Cancel there keeps the window).
TEST(PagesKeepTheirDatabase, ClosingAPageAWorkspaceOrTheProgramWithAnOpenTransactionAsksFirst) {
    TreeWorkspace w({"CREATE TABLE notes (id int PRIMARY KEY, t text)"});
    GtkWidget* sheet = w.new_worksheet();
    auto keep = retain(sheet);
    run(sheet, "BEGIN; INSERT INTO notes VALUES (1, 'typed');");
    // The user goes on typing: the worksheet holds unsaved work.
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(sheet));
    gtk_text_buffer_insert_at_cursor(GTK_TEXT_BUFFER(editor->buffer), "\n-- more", -1);
    std::string pid;
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.db, w.a())).empty(); }, 10000));
    AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(w.app->bench()));
    auto stays = [&] {
        spin_for(200);
        EXPECT_EQ(transaction_session(w.db, w.a()), pid) << testing::PrintToString(sessions(w.db, w.a()));
        EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes"), "0");
        EXPECT_EQ(adw_tab_view_get_n_pages(tabs), 1);
        EXPECT_TRUE(gtk_widget_get_ancestor(sheet, CORVANE_INTERFACE_TYPE_WORKSPACE)) << "the worksheet is still open";
    };

    // The worksheet's tab.
    panel_widget_close(PANEL_WIDGET(sheet));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    EXPECT_EQ(std::string(str_or(adw_message_dialog_get_body(w.app->note(heading_open(w.a()))))),
              "Closing “New query” ends it. Commit it, roll it back, or stay?");
    w.app->answer(heading_open(w.a()), "0");
    stays();

    // The workspace's tab.
    adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    w.app->answer(heading_open(w.a()), "0");
    stays();

    // The program.
    gtk_window_close(GTK_WINDOW(w.app->window));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    w.app->answer(heading_open(w.a()), "0");
    stays();
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(w.app->window)));

    // Roll Back, then the program's question about unsaved work, answered Cancel.
    gtk_window_close(GTK_WINDOW(w.app->window));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000));
    w.app->answer(heading_open(w.a()), "1");
    ASSERT_TRUE(spin_until([&] { return w.app->note("Do you want to save workspace changes?") != nullptr; }, 10000))
        << testing::PrintToString(w.app->notes());
    w.app->answer("Do you want to save workspace changes?", "0");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.db, w.a()).empty(); }, 10000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes"), "0");

    // Commit, then the workspace's question, answered Cancel.
    run(sheet, "BEGIN; INSERT INTO notes VALUES (2, 'kept');");
    adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000));
    w.app->answer(heading_open(w.a()), "2");
    ASSERT_TRUE(spin_until([&] { return w.app->note("Do you want to save changes?") != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    w.app->answer("Do you want to save changes?", "0");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM notes WHERE id = 2"), "1");
    EXPECT_EQ(adw_tab_view_get_n_pages(tabs), 1);
}

// A worksheet opened while the tree stands on A and one that a layout brings back for A (made while
// the tree stood elsewhere): after a click on B in the tree, both still say they run on A and run
// there, each on a session of its own, and nothing was asked.
TEST(PagesKeepTheirDatabase, ANewAndARestoredWorksheetAnswerATreeClickAlike) {
    ScratchDb other("pkb");
    TreeWorkspace w({"CREATE TABLE notes (id int)"});
    w.go_to(other.name());
    GtkWidget* restored = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "Restored", w.a(), "public", "");
    w.go_to(w.a());
    GtkWidget* fresh = w.new_worksheet();
    EXPECT_TRUE(spin_until([&] { return contains(message_of(fresh), w.a() + ".public."); })) << message_of(fresh);

    w.go_to(other.name());
    spin_for(300);
    EXPECT_EQ(w.app->notes(), std::vector<std::string>{});
    for (GtkWidget* page : {fresh, restored}) {
        SCOPED_TRACE(message_of(page));
        EXPECT_TRUE(contains(message_of(page), w.a() + ".public.")) << message_of(page);
        EXPECT_TRUE(contains(tab_tooltip(page), "“" + w.a() + "”")) << tab_tooltip(page);
        run(page, "SELECT current_database()");
        EXPECT_EQ(first_cell(page), w.a());
        EXPECT_NE(connection_of(page), w.connection());
    }
    EXPECT_NE(connection_of(fresh), connection_of(restored));
}

namespace {

// The names a worksheet's completion list shows for `typed`, asked for as the user asks: the text
// typed into the worksheet, then Control+Space (none when no list comes up). The list is closed
// again afterwards.
std::set<std::string> offered(GtkWidget* page, const std::string& typed) {
    auto* code = corvane_interface_contracts_iview_executable_get_view_editor(exe(page));
    GtkWidget* text = GTK_WIDGET(code->editor);
    panel_widget_raise(PANEL_WIDGET(page));
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(text); }, 10000));
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(code->buffer);
    gtk_text_buffer_set_text(buffer, typed.c_str(), -1);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_place_cursor(buffer, &end);
    gtk_widget_grab_focus(text);
    give_keyboard(text);
    EXPECT_TRUE(spin_until([&] { return gtk_widget_has_focus(text); }, 10000));
    send_real_key(text, GDK_KEY_space, GDK_CONTROL_MASK);
    GtkWidget* list = nullptr;
    // The list is a popover of the text; its rows are filled as the proposals come.
    auto names = [&] {
        std::set<std::string> out;
        for (GtkWidget* c = gtk_widget_get_first_child(text); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_POPOVER(c) && g_strcmp0(G_OBJECT_TYPE_NAME(c), "GtkSourceCompletionList") == 0 && gtk_widget_get_visible(c)) list = c;
        if (!list) return out;
        std::vector<GtkWidget*> pending{list};
        while (!pending.empty()) {
            GtkWidget* w = pending.back();
            pending.pop_back();
            if (GTK_IS_LABEL(w) && gtk_widget_is_visible(w)) out.insert(gtk_label_get_text(GTK_LABEL(w)));
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) pending.push_back(c);
        }
        return out;
    };
    std::set<std::string> seen;
    spin_until([&] {
        seen = names();
        for (const auto& name : seen)
            if (name.rfind(typed.substr(typed.rfind(' ') + 1), 0) == 0) return true;
        return false;
    }, 3000);
    gtk_source_completion_hide(gtk_source_view_get_completion(GTK_SOURCE_VIEW(text)));
    return seen;
}

// Asks the worksheet's completion for the names that begin "tb_" until it lists `wanted`; fails as
// soon as it lists `never`.
::testing::AssertionResult offers(GtkWidget* page, const std::string& wanted, const std::string& never) {
    std::set<std::string> got;
    bool wrong = false;
    const bool ended = spin_until([&] {
        got = offered(page, "SELECT * FROM tb_");
        wrong = got.count(never) > 0;
        return wrong || got.count(wanted) > 0;
    }, 60000);
    if (ended && !wrong) return ::testing::AssertionSuccess();
    std::string shown;
    for (const auto& name : got) shown += "[" + name + "] ";
    return ::testing::AssertionFailure() << (wrong ? "offered " + never : "did not offer " + wanted) << "; the list showed " << shown;
}

}  // namespace

// Two databases with tables of different names. A worksheet opened while the tree stands on the
// first offers the first's table in its completion, and still does once the tree moved to the
// second (whose names the workspace's own completion data holds by then): never the second's. A
// worksheet made for the second while the tree stands on the first (as the layout brings one back)
// offers the second's, and the snippets of the profile (one set a profile) as every worksheet does.
TEST(PagesKeepTheirDatabase, AWorksheetsCompletionOffersTheNamesOfTheDatabaseItRunsOn) {
    ScratchDb other("pkb");
    other.exec("CREATE TABLE tb_beta_items (id int)");
    TreeWorkspace w({"CREATE TABLE tb_alpha_items (id int)"});
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(w.app->window)));
    const std::string uuid = w.uuid();
    auto collected = [&] { return business::collector_finished(uuid.c_str()); };
    ASSERT_TRUE(spin_until(collected, 30000));

    GtkWidget* sheet = w.new_worksheet();
    EXPECT_TRUE(offers(sheet, "tb_alpha_items", "tb_beta_items"));

    w.go_to(other.name());
    ASSERT_TRUE(spin_until(collected, 30000));
    EXPECT_TRUE(offers(sheet, "tb_alpha_items", "tb_beta_items"));

    w.go_to(w.a());
    ASSERT_TRUE(spin_until(collected, 30000));
    // The profile's own snippet set, registered as the workspace registers it when each profile has one.
    TempDir snippets;
    write_file(snippets.file("snippets.json"), R"([{"text": "SELECT 1", "description": "one", "trigger": "tb_snippet_one"}])");
    auto* hosts = corvane_interface_intelli_sense_data_host_manager_get_singleton();
    corvane_interface_intelli_sense_data_host_manager_register_snippets(hosts, uuid.c_str(), snippets.path().c_str());
    GtkWidget* made = w.build(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "Beta query", other.name(), "public", "");
    ASSERT_TRUE(made);
    EXPECT_TRUE(offers(made, "tb_beta_items", "tb_alpha_items"));
    EXPECT_TRUE(offers(made, "tb_snippet_one", "tb_alpha_items"));
    EXPECT_TRUE(offers(sheet, "tb_alpha_items", "tb_beta_items"));
    park_real_pointer(GTK_WIDGET(w.app->window));
    corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(hosts, uuid.c_str());
}
