// The object tree in a real workspace, and the file-pane commands of the "repository" group on its
// Query and Model panes: open as a worksheet or model page bound to the tree's selection, delete
// after a question.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <libpanel.h>

#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

struct Files : ::testing::Test {
    // Declared first and so destroyed last, after the references to the workspace and the
    // connection that use the database are gone.
    ScratchDb db{"files"};
    std::unique_ptr<Activated> app;
    Ref<Conn> conn;
    Ref<CorvaneInterfaceContractsIdeIWorkspace> workspace;
    std::string queries, models;

    void SetUp() override {
        // The tables must exist before the connection opens, as the tree reads them when it is
        // built. "orders" is the one it selects first; "sales.leads" gives the object list test
        // something in another schema.
        db.exec("CREATE TABLE orders (id integer PRIMARY KEY)");
        db.exec("CREATE SCHEMA sales");
        db.exec("CREATE TABLE sales.leads (id integer)");
        app = std::make_unique<Activated>();
        auto server = make_server("Files");
        corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
        corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
        corvane_providers_contracts_server_set_username(server.get(), "postgres");
        corvane_providers_contracts_server_set_initial(server.get(), db.name().c_str());
        Error error;
        conn = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                        server.get(), FALSE, error.out()));
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks conn for null.
        ASSERT_TRUE(conn) << error->message;
        // As opening a profile does it: a workspace tab built around the connection.
        workspace = adopt(corvane_interface_workbench_create_workspace(app->window));
        corvane_interface_contracts_ide_iworkspace_build_repository(workspace.get(), G_OBJECT(conn.get()));
        // The tree reads the database, its schema and its tables before it selects the first table.
        ASSERT_TRUE(spin_until([&] { return selected_name() == "orders"; }, 30000));
        // The folder is derived from the application's document and the connection's server, so it
        // can be asked for only once both are there.
        CString folder(corvane_interface_workspace_build_folder(
            corvane_interface_kapplication_get_document(app->app.get()), corvane_brennic_contracts_database_iconnection_get_server(conn.get())));
        queries = path_join(folder.get(), "Queries");
        models = path_join(folder.get(), "Models");
        write_file(path_join(queries, "report.sql"), "SELECT 1;");
        write_file(path_join(queries, "notes.txt"), "notes");
        // Only filler, enough for the file to be listed. The open test writes a real model over it
        // before opening it.
        write_file(path_join(models, "shop.cvn"), "PK");
    }
    void TearDown() override {
        // The window and its widgets go before the connection is closed, so nothing on screen is
        // left working with a closed connection.
        app.reset();
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }

    CorvaneInterfaceWorkspace* ws() const { return CORVANE_INTERFACE_WORKSPACE(workspace.get()); }
    CorvaneInterfaceContractsIdeIRepository* repo() const {
        return corvane_interface_contracts_ide_iworkspace_get_repository(workspace.get());
    }
    // Gives "" when there is no workspace or tree yet, when nothing is selected and when the
    // selected item is not a metadata object, so SetUp can poll it from the start.
    std::string selected_name() const {
        GtkTreeListRow* row = nullptr;
        auto* r = workspace ? repo() : nullptr;
        if (!r || !corvane_interface_contracts_ide_irepository_tree_list_selected(r, &row)) return "";
        // The tree hands out a reference with the row, and adopt makes sure it is dropped on every
        // return below.
        auto kept = adopt(row);
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
        return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())
                   ? corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))
                   : "";
    }
    // Shows `pane` in the left frame, pointed at `folder`, with the file `name` selected.
    void pick(CorvaneInterfacePanesFilePane* pane, const std::string& folder, const std::string& name) {
        corvane_interface_panes_file_pane_initialize(pane, folder.c_str());
        // The actions are activated by name, with no pane given, so the pane under test is brought
        // to the front first. The frame holds panel widgets, hence the step up from the pane to
        // the ancestor of that type.
        panel_frame_set_visible_child(ws()->frame_left, PANEL_WIDGET(gtk_widget_get_ancestor(GTK_WIDGET(pane), PANEL_TYPE_WIDGET)));
        GListModel* rows = G_LIST_MODEL(pane->selection);
        guint found = GTK_INVALID_LIST_POSITION;
        // The folder is listed asynchronously, so the rows are scanned again on each turn until
        // the name appears. A position found is valid for the selection below because both use the
        // same model.
        ASSERT_TRUE(spin_until([&] {
            for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
                auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
                auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row.get())));
                if (name == g_file_info_get_name(info.get())) found = i;
            }
            return found != GTK_INVALID_LIST_POSITION;
        })) << name;
        gtk_single_selection_set_selected(pane->selection, found);
    }
    gint worksheets() const {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace.get(), &n);
        // The array and a reference to each sheet in it belong to the caller. Only the count is
        // wanted, so both are released here.
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);
        return n;
    }
    static std::string text_of(CorvaneInterfaceObjectsQueryView* page) {
        auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &a, &b);
        // FALSE leaves out text that a tag makes invisible. The returned string is a new copy,
        // which CString frees.
        CString text(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &a, &b, FALSE));
        return text.get();
    }
};

}  // namespace

TEST_F(Files, TheWorkspaceHoldsTheObjectTreeOverItsConnection) {
    auto* tree = repo();
    ASSERT_TRUE(CORVANE_INTERFACE_REPOSITORY_IS_REPOSITORY_PANE(tree));
    // Compares the pointers: the tree must hold the very connection it was given, not another one
    // to the same server.
    EXPECT_EQ(corvane_interface_contracts_ide_irepository_get_connection(tree), G_OBJECT(conn.get()));
}

TEST_F(Files, TheObjectListFollowsTheSelectedObject) {
    auto* explorer = corvane_interface_contracts_ide_iworkspace_get_explorer(workspace.get());
    ASSERT_TRUE(explorer);
    auto* tree = repo();
    // The selection model is fetched as a template child of the pane, by the id "selection", so
    // that the test can change the selection itself.
    auto* selection = GTK_SELECTION_MODEL(
        gtk_widget_get_template_child(GTK_WIDGET(tree), CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    auto sales = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(tree, nullptr, "sales", FALSE));
    ASSERT_TRUE(sales);
    // Rows below "sales" exist only once it is expanded, and its children are read from the
    // database, so they can come later.
    gtk_tree_list_row_set_expanded(sales.get(), TRUE);
    Ref<GtkTreeListRow> leads;
    // Each turn expands the first folder, Tables, as soon as it is there, and looks for "leads"
    // again. Expanding an open row changes nothing, so repeating it does no harm.
    ASSERT_TRUE(spin_until([&] {
        if (auto folder = adopt(gtk_tree_list_row_get_child_row(sales.get(), 0))) gtk_tree_list_row_set_expanded(folder.get(), TRUE);
        leads = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(tree, nullptr, "leads", FALSE));
        return leads != nullptr;
    }, 10000));
    GListModel* rows = G_LIST_MODEL(selection);
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(rows, i)));
        // The row is found by identity, since a selection model works with positions. TRUE
        // unselects the others, "orders" among them.
        if (item.get() == G_OBJECT(leads.get())) gtk_selection_model_select_item(selection, i, TRUE);
    }
    // The tree started on "orders" in "public", so "sales" here shows that the list followed the
    // change and did not keep its first state.
    EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(explorer), "object-schema")), "sales");
    EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(explorer), "object-database")), db.name().c_str());
}

TEST_F(Files, OpenGivesAWorksheetOrAModelPageBoundToTheSelectedObject) {
    struct Case {
        bool model;
        const char* file;
        const char* icon;
    };
    const Case cases[] = {
        {false, "report.sql", "corvane-file-sql"},
        {false, "notes.txt", "corvane-file-sql"},
        {true, "shop.cvn", "corvane-file-model"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Counted before the file is opened, so the query cases can check for exactly one more
        // page whatever the earlier cases left open.
        const gint before = worksheets();
        std::string path = path_join(c.model ? models : queries, c.file);
        if (c.model) {
            // A model file of one table.
            auto* drawn = corvane_interface_model_diagram_new();
            // A new widget has a floating reference. Sinking it makes it an owned one, which the
            // unref after the save gives back.
            g_object_ref_sink(drawn);
            auto* canvas = corvane_interface_model_diagram_get_canvas(drawn);
            // Two steps make the table: the canvas is told what kind of node comes next, and the
            // press at 40, 40 places it. This is the one node counted after loading.
            corvane_interface_model_canvas_create_pending(canvas, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
            corvane::model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 40, 40);
            corvane_interface_model_diagram_save_to_file(drawn, path.c_str());
            corvane_interface_model_diagram_close(drawn);
            g_object_unref(drawn);
        }
        // Comes after the save, so the pane lists the folder with the finished model file in it.
        pick(c.model ? ws()->pane_model : ws()->pane_query, c.model ? models : queries, c.file);
        ASSERT_TRUE(app->activate("repository.file-open"));
        if (c.model) {
            // The model page reads the file and stands for it.
            auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace.get());
            // Asserted before the cast and the field access below, which need a sheet of this very
            // type.
            ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(sheet));
            auto* view = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(sheet);
            ASSERT_TRUE(loaded(view->diagram));  // the file is read off the main loop
            EXPECT_EQ(str_or(corvane_interface_objects_model_view_get_filename(view)), path);
            EXPECT_EQ(corvane::model::node_count(corvane_interface_model_diagram_get_nodes(view->diagram)), 1);
            EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(sheet)), c.file);
            EXPECT_STREQ(panel_widget_get_icon_name(PANEL_WIDGET(sheet)), c.icon);
            EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_database(sheet), db.name().c_str());
            EXPECT_FALSE(corvane_interface_contracts_ide_iworksheet_get_dirty(sheet));
            EXPECT_TRUE(app->notes().empty());
            // The checks below are for worksheets. The model page is still counted in the total
            // after the loop.
            continue;
        }
        // The worksheet is bound to the file and shows its text.
        auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace.get());
        ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(sheet));
        auto* query = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet);
        EXPECT_EQ(str_or(corvane_interface_objects_query_view_get_filename(query)), path);
        EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(sheet)), c.file);
        EXPECT_STREQ(panel_widget_get_icon_name(PANEL_WIDGET(sheet)), c.icon);
        EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_database(sheet), db.name().c_str());
        // The schema comes from the object selected in the tree: "orders" lies in "public".
        EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_schema(sheet), "public");
        // The text may arrive after the page is shown, so it is awaited. The dirty check follows
        // it on purpose: filling the editor must not count as an edit.
        EXPECT_TRUE(spin_until([&] { return text_of(query) == read_file(path); }));
        EXPECT_FALSE(corvane_interface_contracts_ide_iworksheet_get_dirty(sheet));
        // One page, and no other, was opened for the file.
        EXPECT_EQ(worksheets(), before + 1);
    }
    // One page for each of the three cases, the model page included.
    EXPECT_EQ(worksheets(), 3);
    // Nothing selected in the tree: nothing is opened.
    auto* selection = GTK_SELECTION_MODEL(
        gtk_widget_get_template_child(GTK_WIDGET(repo()), CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    // Takes away the tree's selection only; a file is still picked below. So it is the missing
    // object, not a missing file, that keeps Open from adding a fourth page.
    gtk_selection_model_unselect_all(selection);
    pick(ws()->pane_query, queries, "report.sql");
    ASSERT_TRUE(app->activate("repository.file-open"));
    EXPECT_EQ(worksheets(), 3);
}

TEST_F(Files, DeleteAsksFirstAndSaysWhyItFailed) {
    std::string notes = path_join(queries, "notes.txt");
    const std::string question = "Are you sure to delete notes.txt ?";
    pick(ws()->pane_query, queries, "notes.txt");
    ASSERT_TRUE(app->activate("repository.file-delete"));
    ASSERT_TRUE(spin_until([&] { return app->note(question) != nullptr; }));
    // "0" declines and "1" confirms. That nothing happens cannot be awaited, so the loop runs for
    // 100 ms to give a wrong deletion time to show before the file is checked.
    app->answer(question, "0");
    spin_for(100);
    EXPECT_TRUE(exists(notes));
    // No new pick is needed: the file is still there and still selected, so the same question
    // comes up again.
    ASSERT_TRUE(app->activate("repository.file-delete"));
    ASSERT_TRUE(spin_until([&] { return app->note(question) != nullptr; }));
    app->answer(question, "1");
    EXPECT_TRUE(spin_until([&] { return !exists(notes); }));

    // A folder that is not empty stays, and the note tells why.
    std::string sub = path_join(queries, "old");
    g_mkdir_with_parents(sub.c_str(), 0700);
    // An empty file is enough, as its presence alone makes the folder impossible to remove.
    write_file(path_join(sub, "a.sql"), "");
    // Picking again points the pane at the folder anew and waits until "old" is listed.
    pick(ws()->pane_query, queries, "old");
    ASSERT_TRUE(app->activate("repository.file-delete"));
    ASSERT_TRUE(spin_until([&] { return app->note("Are you sure to delete old ?") != nullptr; }));
    app->answer("Are you sure to delete old ?", "1");
    EXPECT_TRUE(spin_until([&] { return app->note("Failed to delete file") != nullptr; }));
    // Checked after the failure note, when the attempt is over, so the folder is seen in its final
    // state.
    EXPECT_TRUE(exists(sub));
}

// The model file dialogs start in the same "Models" folder the Model pane shows.
TEST_F(Files, TheModelFileDialogsStartInTheModelPanesFolder) {
    // models_folder() takes no argument, so it has to find the open profile's folder by itself.
    // The fixture's path is built from the document and the server, and the two must agree.
    EXPECT_EQ(model::models_folder(), models);
}
