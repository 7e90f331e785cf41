// The model worksheet: its modified mark and title, saving through its model file, backups into
// the auto-save folder and restores from them, a model file opened from the file pane, the
// "canvas" and "diagram" actions on the page in front, and a workspace layout that keeps an
// unsaved model.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <glib/gstdio.h>

#include <functional>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/kapplication.hpp"
#include "Interface/workbench.hpp"
#include "Interface/workspace.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using View = CorvaneInterfaceObjectsModelView;

namespace {

GeeArrayList* nodes_of(View* v) { return corvane_interface_model_diagram_get_nodes(v->diagram); }
int count(View* v) { return model::node_count(nodes_of(v)); }
CorvaneInterfaceModelCanvas* canvas_of(View* v) { return corvane_interface_model_diagram_get_canvas(v->diagram); }
bool modified(View* v) { return panel_widget_get_modified(PANEL_WIDGET(v)); }
std::string title_of(View* v) { return str_or(panel_widget_get_title(PANEL_WIDGET(v))); }

// A node made as a click with a creation armed makes it.
void create(View* v, CorvaneInterfaceModelNodeKind kind, double x, double y) {
    corvane_interface_model_canvas_create_pending(canvas_of(v), kind);
    model::canvas_press(canvas_of(v), GDK_BUTTON_PRIMARY, 1, x, y);
}

// The number of nodes a model file holds, read from a copy into a diagram of its own (a model file
// open twice at once would share its work folder).
int nodes_in_file(const std::string& path) {
    TempDir elsewhere;
    const std::string copy = elsewhere.file("read.cvn");
    auto from = adopt(g_file_new_for_path(path.c_str()));
    auto to = adopt(g_file_new_for_path(copy.c_str()));
    if (!g_file_copy(from.get(), to.get(), G_FILE_COPY_NONE, nullptr, nullptr, nullptr, nullptr)) return -1;
    auto* diagram = corvane_interface_model_diagram_new();
    g_object_ref_sink(diagram);
    corvane_interface_model_diagram_load_from_file(diagram, copy.c_str());
    int n = model::node_count(corvane_interface_model_diagram_get_nodes(diagram));
    corvane_interface_model_diagram_close(diagram);
    g_object_unref(diagram);
    return n;
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> out;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return out;
    while (const char* name = g_dir_read_name(dir)) out.emplace_back(name);
    g_dir_close(dir);
    return out;
}

std::string backup(View* v, const std::string& folder) {
    std::string out;
    bool done = false;
    struct Back { std::string* out; bool* done; } back{&out, &done};
    corvane_interface_contracts_irecoverable_backup(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(v), folder.c_str(),
        [](GObject* s, GAsyncResult* r, gpointer d) {
            auto* b = static_cast<Back*>(d);
            CString path(corvane_interface_contracts_irecoverable_backup_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(s), r));
            *b->out = str_or(path.get());
            *b->done = true;
        }, &back);
    EXPECT_TRUE(spin_until([&] { return done; }));
    return out;
}

bool restore(View* v, const std::string& path, bool dirty) {
    int result = -1;
    corvane_interface_contracts_irecoverable_restore(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(v), path.c_str(), dirty,
        [](GObject* s, GAsyncResult* r, gpointer d) {
            *static_cast<int*>(d) = corvane_interface_contracts_irecoverable_restore_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(s), r);
        }, &result);
    EXPECT_TRUE(spin_until([&] { return result >= 0; }));
    return result == 1;
}

std::vector<GtkWindow*> shown_windows(GType type) {
    std::vector<GtkWindow*> out;
    GListModel* all = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(all); i++) {
        auto w = adopt(GTK_WINDOW(g_list_model_get_item(all, i)));
        if (G_TYPE_CHECK_INSTANCE_TYPE(w.get(), type) && gtk_widget_get_visible(GTK_WIDGET(w.get()))) out.push_back(w.get());
    }
    return out;
}

// A model worksheet in a window of its own.
class ModelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_bundled_icons();
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 900, 700);
        view = corvane_interface_objects_model_view_new();
        panel_widget_set_title(PANEL_WIDGET(view), "Model");
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(canvas_of(view))) > 0; }));
    }
    void TearDown() override {
        gtk_window_destroy(window);
        for (GtkWindow* w : shown_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        spin_for(20);
    }
    GtkWindow* window = nullptr;
    View* view = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(ModelViewTest, NewNodesMarkItModifiedAndASavedModelIsTitledAfterItsFile) {
    EXPECT_FALSE(modified(view));
    for (int i = 1; i <= 3; i++) {
        panel_widget_set_modified(PANEL_WIDGET(view), FALSE);
        create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50.0 * i, 50);
        EXPECT_TRUE(modified(view)) << i;
        EXPECT_STREQ(corvane_interface_model_node_get_name(model::node_at(nodes_of(view), i - 1)),
                     ("New table " + std::to_string(i)).c_str());
    }
    const std::string path = dir.file("shop.cvn");
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());
    EXPECT_EQ(title_of(view), "shop.cvn");
    EXPECT_FALSE(modified(view));
    EXPECT_STREQ(corvane_interface_objects_model_view_get_filename(view), path.c_str());

    // Save again: straight into the same file, no dialog.
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 300);
    EXPECT_TRUE(modified(view));
    corvane_interface_objects_model_view_save_model(view);
    spin_for(50);
    EXPECT_TRUE(shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty());
    EXPECT_FALSE(modified(view));
    EXPECT_EQ(nodes_in_file(path), 4);
}

// Cut, paste and delete change the model as creating does: a saved model that was pasted into is
// not taken for its file by the layout's backup.
TEST_F(ModelViewTest, CutPasteAndDeleteMarkItModified) {
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    corvane_interface_model_diagram_save_to_file(view->diagram, dir.file("shop.cvn").c_str());
    ASSERT_FALSE(modified(view));
    corvane_interface_model_canvas_paste_text(canvas_of(view), "a pasted note");
    EXPECT_TRUE(modified(view));
    EXPECT_EQ(count(view), 2);
    panel_widget_set_modified(PANEL_WIDGET(view), FALSE);
    corvane_interface_model_canvas_select_nodes_all(canvas_of(view));
    corvane_interface_model_canvas_do_node_cut(canvas_of(view));
    EXPECT_TRUE(modified(view));
    EXPECT_EQ(count(view), 0);
    panel_widget_set_modified(PANEL_WIDGET(view), FALSE);
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 50);
    panel_widget_set_modified(PANEL_WIDGET(view), FALSE);
    corvane_interface_model_diagram_delete_node_focused(view->diagram);
    EXPECT_TRUE(modified(view));
    EXPECT_EQ(count(view), 0);
    // Nothing focused: nothing deleted, nothing changed.
    panel_widget_set_modified(PANEL_WIDGET(view), FALSE);
    corvane_interface_model_diagram_delete_node_focused(view->diagram);
    EXPECT_FALSE(modified(view));
    gdk_clipboard_set_content(gdk_display_get_clipboard(gdk_display_get_default()), nullptr);
}

TEST_F(ModelViewTest, ABackupLeavesTheUsersFileInPlaceAndNeverOverwritesAnotherBackup) {
    const std::string path = dir.file("shop.cvn");
    const std::string autosave = dir.file("AutoSave");
    ASSERT_EQ(g_mkdir(autosave.c_str(), 0700), 0);
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());

    // Saved and unchanged: the model file is its own backup.
    EXPECT_EQ(backup(view, autosave), path);
    EXPECT_TRUE(files_in(autosave).empty());

    // Changed: a copy of its own, twice within a second, under the unchanged title.
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 300, 50);
    const std::string first = backup(view, autosave);
    const std::string second = backup(view, autosave);
    EXPECT_NE(first, second);
    for (const auto& copy : {first, second}) {
        CString name(g_path_get_basename(copy.c_str()));
        EXPECT_TRUE(g_regex_match_simple("^corvane-model-[0-9]{10}(-[0-9]+)?\\.cvn$", name.get(), GRegexCompileFlags(0),
                                         GRegexMatchFlags(0))) << name.get();
        EXPECT_EQ(nodes_in_file(copy), 2);
    }
    EXPECT_EQ(files_in(autosave).size(), 2u);  // no work folder left behind
    EXPECT_EQ(title_of(view), "shop.cvn");
    EXPECT_TRUE(modified(view));
    EXPECT_STREQ(corvane_interface_objects_model_view_get_filename(view), path.c_str());

    // Save still writes the user's file.
    EXPECT_EQ(nodes_in_file(path), 1);
    corvane_interface_objects_model_view_save_model(view);
    EXPECT_EQ(nodes_in_file(path), 2);
    EXPECT_FALSE(modified(view));
}

TEST_F(ModelViewTest, ARestoredCopyKeepsTheTitleAndTheMarkAndSaveWritesTheRecordedFile) {
    const std::string path = dir.file("shop.cvn");
    const std::string autosave = dir.file("AutoSave");
    ASSERT_EQ(g_mkdir(autosave.c_str(), 0700), 0);
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 300, 50);
    const std::string copy = backup(view, autosave);

    // The page comes back as the workspace brings it: restore, then the recorded file name, then
    // the copy is deleted.
    auto* again = corvane_interface_objects_model_view_new();
    g_object_ref_sink(again);
    panel_widget_set_title(PANEL_WIDGET(again), "shop.cvn");
    EXPECT_TRUE(restore(again, copy, TRUE));
    EXPECT_EQ(count(again), 2);
    EXPECT_EQ(title_of(again), "shop.cvn");
    EXPECT_TRUE(modified(again));
    corvane_interface_objects_model_view_set_filename(again, path.c_str());
    ASSERT_EQ(g_remove(copy.c_str()), 0);

    corvane_interface_objects_model_view_save_model(again);
    EXPECT_EQ(nodes_in_file(path), 2);
    EXPECT_FALSE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_FALSE(modified(again));
    gtk_widget_unrealize(GTK_WIDGET(again));
    g_signal_emit_by_name(again, "destroy");
    g_object_unref(again);
}

TEST_F(ModelViewTest, RecordingAFileReadsNothingOpeningItFromTheFilePaneLoadsIt) {
    const std::string path = dir.file("shop.cvn");
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 50);
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());

    auto* recorded = corvane_interface_objects_model_view_new();
    g_object_ref_sink(recorded);
    corvane_interface_objects_model_view_set_filename(recorded, path.c_str());
    EXPECT_STREQ(corvane_interface_objects_model_view_get_filename(recorded), path.c_str());
    EXPECT_EQ(count(recorded), 0);

    corvane_interface_objects_model_view_open_file(recorded, path.c_str());
    EXPECT_EQ(count(recorded), 2);
    EXPECT_EQ(title_of(recorded), "shop.cvn");
    EXPECT_FALSE(modified(recorded));
    g_signal_emit_by_name(recorded, "destroy");
    g_object_unref(recorded);
}

// --- In the program: actions on the page in front and the workspace layout ----------------------

namespace {

std::string unique_title(const char* base) {
    static int n = 0;
    return std::string(base) + " " + std::to_string(++n) + " " + std::to_string(g_get_monotonic_time());
}

struct Program {
    TempDir app_home;
    Ref<CorvaneInterfaceKApplication> app;
    CorvaneInterfaceWorkbench* window = nullptr;
    Program() {
        write_file(path_join(app_home.path(), ".profile-in-place"), "");
        app = adopt(new_application(app_home.path()));
        Error error;
        EXPECT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, error.out()));
        g_application_activate(G_APPLICATION(app.get()));
        window = corvane_interface_kapplication_get_workbench(app.get());
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
    }
    ~Program() {
        for (GtkWindow* w : shown_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        spin_for(20);
    }
    GActionGroup* group(const char* name) {
        auto groups = adopt(corvane_interface_actions_action_manager_groups(corvane_interface_kapplication_get_action(app.get())));
        auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
        GActionGroup* found = nullptr;
        while (gee_iterator_next(it.get())) {
            auto g = adopt(static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get())));
            if (g_strcmp0(corvane_interface_actions_actions_base_get_name(g.get()), name) == 0)
                found = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(g.get()));
        }
        return found;
    }
    void activate(const char* group_name, const char* action) {
        GActionGroup* g = group(group_name);
        ASSERT_TRUE(g);
        g_action_group_activate_action(g, action, nullptr);
    }
};

// A connection that never opened, with its own profile.
Ref<GObject> closed_connection(CorvaneProvidersContractsServer* server) {
    corvane_providers_contracts_server_set_host(server, "/nonexistent-corvane-socket-dir");
    corvane_providers_contracts_server_set_port(server, 5432);
    corvane_providers_contracts_server_set_username(server, "nobody");
    corvane_providers_contracts_server_set_initial(server, "postgres");
    auto conn = adopt(G_OBJECT(corvane_brennic_supports_database_postgre_sql_connection_new()));
    corvane_brennic_contracts_database_iconnection_open(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(conn.get()), server, nullptr,
                                                        nullptr);
    return conn;
}

struct Tab {
    Ref<GObject> workspace;
    Ref<GObject> connection;
    Tab(Program& p, CorvaneProvidersContractsServer* server) {
        workspace = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(p.window)));
        connection = closed_connection(server);
        auto* ws = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace.get());
        corvane_interface_contracts_ide_iworkspace_set_title(ws, corvane_providers_contracts_server_get_title(server));
        corvane_interface_contracts_ide_iworkspace_build_repository(ws, connection.get());
    }
    CorvaneInterfaceContractsIdeIWorkspace* ws() const { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace.get()); }
    GtkWidget* build(const char* type_name, const char* title) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws(), g_type_from_name(type_name), title,
                                                                           "corvane-file-model", "postgres", "public", "", "", FALSE);
        if (sheet) g_object_unref(sheet);
        return GTK_WIDGET(sheet);
    }
    void show(GtkWidget* page) {
        corvane_interface_contracts_ide_iworkspace_show_worksheet(ws(), CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page));
    }
    void save_layout() {
        bool done = false;
        corvane_interface_contracts_ide_iworkspace_save_layout(ws(), [](GObject* s, GAsyncResult* r, gpointer d) {
            corvane_interface_contracts_ide_iworkspace_save_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
            *static_cast<bool*>(d) = true;
        }, &done);
        EXPECT_TRUE(spin_until([&] { return done; }));
    }
    int load_layout() {
        int n = -1;
        corvane_interface_contracts_ide_iworkspace_load_layout(ws(), [](GObject* s, GAsyncResult* r, gpointer d) {
            *static_cast<int*>(d) = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        }, &n);
        EXPECT_TRUE(spin_until([&] { return n >= 0; }));
        return n;
    }
};

// The toolbar button (or split button) that runs `action`.
GtkWidget* button_for(GtkWidget* widget, const char* action) {
    if (GTK_IS_ACTIONABLE(widget) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(widget)), action) == 0) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = button_for(c, action)) return found;
    return nullptr;
}

}  // namespace

TEST(ModelActions, TheyActOnTheModelWorksheetInFrontOnly) {
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW);
    Program p;
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), unique_title("Models").c_str());
    Tab tab(p, server.get());
    GActionGroup* tools = p.group("tools");
    ASSERT_TRUE(tools);
    EXPECT_TRUE(g_action_group_get_action_enabled(tools, "diagram"));

    auto* view = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build("CorvaneInterfaceObjectsModelView", "Model"));
    ASSERT_TRUE(view);
    GtkWidget* query = tab.build("CorvaneInterfaceObjectsQueryView", "Query");
    ASSERT_TRUE(query);

    // A SQL worksheet in front: nothing is armed, nothing is created.
    tab.show(query);
    p.activate("canvas", "table");
    model::canvas_press(canvas_of(view), GDK_BUTTON_PRIMARY, 1, 80, 80);
    EXPECT_EQ(count(view), 0);

    tab.show(GTK_WIDGET(view));
    p.activate("canvas", "table");
    model::canvas_press(canvas_of(view), GDK_BUTTON_PRIMARY, 1, 80, 80);
    ASSERT_EQ(count(view), 1);
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(model::node_at(nodes_of(view), 0)), 80);
    EXPECT_TRUE(modified(view));

    // Select all, then delete.
    p.activate("canvas", "all");
    p.activate("canvas", "delete");
    EXPECT_EQ(count(view), 0);

    // What the designer does not offer stays insensitive and changes nothing.
    for (auto [group, action] : {std::pair{"canvas", "rename"}, {"diagram", "generate"}, {"diagram", "database"}}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(g_action_group_has_action(p.group(group), action));
        EXPECT_FALSE(g_action_group_get_action_enabled(p.group(group), action));
    }
    spin_for(50);
    auto sensitive = [&](const char* action) {
        GtkWidget* button = button_for(GTK_WIDGET(view), action);
        EXPECT_TRUE(button) << action;
        return button && gtk_widget_is_sensitive(button);
    };
    for (const char* action : {"canvas.foreign_key", "diagram.layout", "diagram.preview"})
        EXPECT_FALSE(sensitive(action)) << action;
    for (const char* action : {"diagram.import", "diagram.open", "diagram.save", "diagram.save_as", "diagram.export", "canvas.table",
                               "canvas.note", "canvas.rectangle"})
        EXPECT_TRUE(sensitive(action)) << action;

    // Save through the command: a recorded file is written without a dialog.
    const std::string path = p.app_home.file("shop.cvn");
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 40, 40);
    corvane_interface_objects_model_view_set_filename(view, path.c_str());
    p.activate("diagram", "save");
    spin_for(50);
    EXPECT_TRUE(shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty());
    EXPECT_EQ(nodes_in_file(path), 1);
    EXPECT_EQ(title_of(view), "shop.cvn");

    // Closing the page closes its model file: the work folder beside it goes.
    const std::string work = p.app_home.file(".~lock.corvane.shop.cvn");
    EXPECT_TRUE(g_file_test(work.c_str(), G_FILE_TEST_IS_DIR));
    panel_widget_close(PANEL_WIDGET(view));
    EXPECT_TRUE(spin_until([&] { return !g_file_test(work.c_str(), G_FILE_TEST_EXISTS); }, 10000));
}

TEST(ModelActions, AnUnsavedModelSurvivesTheWorkspaceLayout) {
    Program p;
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    const std::string title = unique_title("Layout");
    corvane_providers_contracts_server_set_title(server.get(), title.c_str());
    const std::string path = p.app_home.file("kept.cvn");
    {
        Tab tab(p, server.get());
        auto* unsaved = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build("CorvaneInterfaceObjectsModelView", "Model"));
        auto* saved = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build("CorvaneInterfaceObjectsModelView", "Model"));
        create(unsaved, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
        create(unsaved, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 50);
        create(saved, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
        corvane_interface_model_diagram_save_to_file(saved->diagram, path.c_str());
        create(saved, CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 300, 50);  // changed since
        tab.save_layout();
        EXPECT_EQ(nodes_in_file(path), 1);  // the user's file is not touched by the layout
    }
    auto again = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(again.get(), title.c_str());
    corvane_providers_contracts_server_set_uuid(again.get(), corvane_providers_contracts_server_get_uuid(server.get()));
    Tab tab(p, again.get());
    EXPECT_EQ(tab.load_layout(), 2);
    gint n = 0;
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(tab.ws(), &n);
    std::vector<View*> views;
    for (gint i = 0; i < n; i++) {
        if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(pages[i])) views.push_back(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(pages[i]));
        g_object_unref(pages[i]);
    }
    g_free(pages);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(count(views[0]), 2);
    EXPECT_TRUE(modified(views[0]));
    EXPECT_EQ(title_of(views[0]), "Model");
    EXPECT_EQ(count(views[1]), 2);
    EXPECT_TRUE(modified(views[1]));
    EXPECT_EQ(title_of(views[1]), "kept.cvn");
    EXPECT_STREQ(corvane_interface_objects_model_view_get_filename(views[1]), path.c_str());
    // The backups were read back and deleted; Save writes the user's file.
    CString folder(corvane_interface_workspace_build_folder(
        corvane_interface_kapplication_get_document(p.app.get()),
        corvane_brennic_contracts_database_iconnection_get_server(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(tab.connection.get()))));
    const std::string autosave = path_join(folder.get(), "AutoSave");
    for (const auto& name : files_in(autosave)) EXPECT_TRUE(g_str_has_prefix(name.c_str(), ".~lock.")) << name;  // open copies' work
    corvane_interface_objects_model_view_save_model(views[1]);
    EXPECT_EQ(nodes_in_file(path), 2);
    EXPECT_FALSE(modified(views[1]));
    EXPECT_EQ(files_in(autosave).size(), 1u);  // the other page's work folder
}

TEST(ModelActions, ClosingOneOfTwoModelsDisconnectsOnlyItsDiagramFromTheInspector) {
    Program p;
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), unique_title("Inspector").c_str());
    Tab tab(p, server.get());
    auto* first = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build("CorvaneInterfaceObjectsModelView", "Model"));
    auto* second = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build("CorvaneInterfaceObjectsModelView", "Model"));
    ASSERT_TRUE(first && second);
    tab.show(GTK_WIDGET(first));
    tab.show(GTK_WIDGET(second));
    GtkWidget* pane = CORVANE_INTERFACE_WORKSPACE(tab.workspace.get())->pane_inspector;
    ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_INSPECTOR(pane));
    auto* inspector = CORVANE_INTERFACE_MODEL_INSPECTOR(pane);
    auto following = [&](CorvaneInterfaceModelDiagram* diagram) {
        return g_signal_handler_find(diagram, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
                                     reinterpret_cast<gpointer>(corvane_interface_model_inspector_node_change_handler),
                                     inspector) != 0;
    };
    EXPECT_TRUE(following(first->diagram));
    EXPECT_TRUE(following(second->diagram));

    // A table on the second model, pressed: the entity page holds it.
    auto table = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE));
    corvane_interface_model_node_initialize(table.get(), canvas_of(second), 50, 50);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes_of(second)), table.get());
    model::diagram_press(second->diagram, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    GtkStack* stack = model::inspector_stack(inspector);
    auto* entity = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(gtk_stack_get_child_by_name(stack, "entity"));
    ASSERT_EQ(corvane_interface_model_inspector_base_get_node(entity), table.get());

    auto closed = retain(second->diagram);
    panel_widget_close(PANEL_WIDGET(second));
    EXPECT_TRUE(spin_until([&] { return !following(closed.get()); }, 10000));
    EXPECT_TRUE(following(first->diagram));
    closed.reset();
    // The closed model's canvas goes; the table stays with the page.
    EXPECT_TRUE(spin_until([&] { return corvane_interface_model_node_get_canvas(table.get()) == nullptr; }, 10000));
    // Presses on the other model still reach the panel.
    create(first, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 50);
    model::diagram_press(first->diagram, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    EXPECT_STREQ(gtk_stack_get_visible_child_name(stack), "note");
    model::diagram_press(first->diagram, GDK_BUTTON_PRIMARY, 500, 500, GdkModifierType(0));
    EXPECT_EQ(gtk_notebook_get_current_page(model::inspector_notebook(inspector)), 1);
    // The page still holds the closed model's table: editing it changes that table only.
    gtk_editable_set_text(GTK_EDITABLE(model::inspector::row(entity, "object_name")), "orphan");
    gtk_editable_set_text(model::inspector::editable_of(model::inspector::row(entity, "fill_color")), "#10203064");
    EXPECT_STREQ(corvane_interface_model_node_get_name(table.get()), "orphan");
}
