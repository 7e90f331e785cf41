// The model worksheet: its modified mark (set by every edit of the model, and only by those) and
// title, saving through its model file or a dialog with its outcome told, asking before another
// model replaces a changed one, fonts and no interaction state after reopening, two pages on one
// file, backups into the auto-save folder and restores from them, a model file opened from the file
// pane, the "canvas" and "diagram" actions on the page in front, and a workspace layout that keeps
// an unsaved model.
#include <gtest/gtest.h>
#include <memory>
#include <adwaita.h>
#include <libpanel.h>
#include <glib/gstdio.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/support/activated_app.hpp"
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
    EXPECT_TRUE(test::loaded(diagram));
    int n = model::node_count(corvane_interface_model_diagram_get_nodes(diagram));
    corvane_interface_model_diagram_close(diagram);
    g_object_unref(diagram);
    return n;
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

    ASSERT_TRUE(test::loaded(recorded->diagram));
    EXPECT_EQ(count(recorded), 2);
    EXPECT_EQ(title_of(recorded), "shop.cvn");
    EXPECT_FALSE(modified(recorded));
    g_signal_emit_by_name(recorded, "destroy");
    g_object_unref(recorded);
}

namespace {

CorvaneInterfaceModelNode* node_named(View* v, const char* name) {
    for (int i = 0; i < count(v); i++)
        if (g_strcmp0(corvane_interface_model_node_get_name(model::node_at(nodes_of(v), i)), name) == 0)
            return model::node_at(nodes_of(v), i);
    return nullptr;
}

void focus_only(View* v, std::initializer_list<CorvaneInterfaceModelNode*> nodes) {
    for (int i = 0; i < count(v); i++)
        corvane_interface_model_node_set_mode(model::node_at(nodes_of(v), i), CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    for (auto* n : nodes) corvane_interface_model_node_set_mode(n, CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
}

// A press and a release at (x, y) with the primary button, after a drag to (tx, ty) when given.
void drag(View* v, double x, double y, double tx, double ty) {
    model::canvas_press(canvas_of(v), GDK_BUTTON_PRIMARY, 1, x, y);
    if (tx != x || ty != y) model::canvas_motion(canvas_of(v), tx, ty, GDK_BUTTON1_MASK);
    model::canvas_release(canvas_of(v), GDK_BUTTON_PRIMARY, tx, ty, GdkModifierType(0));
}

// The names of the content document's node members, from the model file itself.
std::string content_document(const std::string& path) {
    std::string out;
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, path.c_str(), 10240) == ARCHIVE_OK) {
        struct archive_entry* entry;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            if (g_strcmp0(archive_entry_pathname(entry), "content.json") != 0) continue;
            out.resize(size_t(archive_entry_size(entry)));
            archive_read_data(a, out.data(), out.size());
        }
    }
    archive_read_free(a);
    return out;
}

}  // namespace

// Every change a user makes to the model marks the page (so closing asks and the layout backs it
// up), whatever made it: a drag that moves or resizes, an arrow key, an alignment, a z-order
// change, a size to fit, an added point, and each edit on the inspector. Selecting, hovering and
// showing a node in the inspector change nothing.
TEST_F(ModelViewTest, EveryEditOfTheModelMarksThePageAndSelectingDoesNot) {
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 400, 50);
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 50, 400);
    auto* table = node_named(view, "New table 1");
    auto* note = node_named(view, "New note 1");
    auto* line = node_named(view, "New horizontal 1");
    ASSERT_TRUE(table && note && line);
    const std::string path = dir.file("edits.cvn");
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());
    ASSERT_FALSE(modified(view));

    auto* inspector_shown = corvane_interface_model_inspector_new();
    GtkWindow* inspector_window = show_in_window(GTK_WIDGET(inspector_shown), 360, 700);
    auto inspector = retain(inspector_shown);
    corvane_interface_model_inspector_initialize(inspector.get(), view->diagram);
    GtkStack* stack = model::inspector_stack(inspector.get());
    auto page = [&](const char* name) { return CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(gtk_stack_get_child_by_name(stack, name)); };
    auto row_text = [&](const char* page_name, const char* row, const char* text) {
        gtk_editable_set_text(model::inspector::editable_of(model::inspector::row(page(page_name), row)), text);
    };
    // Shows a node in the inspector as a press on it does (near its bottom-right corner, where no
    // other node lies in this test).
    auto show = [&](CorvaneInterfaceModelNode* n) {
        const double x = corvane_interface_model_node_get_left(n) + corvane_interface_model_node_get_width(n) - 2;
        const double y = corvane_interface_model_node_get_top(n) + corvane_interface_model_node_get_height(n) - 2;
        model::diagram_press(view->diagram, GDK_BUTTON_PRIMARY, x, CORVANE_INTERFACE_MODEL_IS_LINE(n) ? corvane_interface_model_node_get_top(n) + 2 : y,
                             GdkModifierType(0));
        ASSERT_EQ(corvane_interface_model_inspector_base_get_node(
                      CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(gtk_stack_get_visible_child(stack))), n);
    };
    // What the events of an edit set going has run (the inspector looks at an edit once its writes
    // are done).
    auto settle = [] {
        for (int i = 0; i < 100 && g_main_context_pending(nullptr); i++) g_main_context_iteration(nullptr, FALSE);
    };

    struct Case {
        const char* what;
        std::function<void()> act;
        bool marks;
    };
    const std::vector<Case> cases = {
        {"a click that selects", [&] { drag(view, 150, 150, 150, 150); }, false},
        {"hovering", [&] { model::canvas_motion(canvas_of(view), 420, 60, GdkModifierType(0)); }, false},
        {"a rubber band", [&] { drag(view, 700, 600, 20, 20); }, false},
        {"select all", [&] { corvane_interface_model_canvas_select_nodes_all(canvas_of(view)); }, false},
        {"showing a node in the inspector", [&] { show(table); }, false},
        {"a drag that moves", [&] { focus_only(view, {}); drag(view, 150, 150, 170, 180); }, true},
        {"a drag that resizes",
         [&] {
             const double right = corvane_interface_model_node_get_left(table) + corvane_interface_model_node_get_width(table);
             const double middle = corvane_interface_model_node_get_top(table) + 100;
             drag(view, right, middle, right + 40, middle);
         },
         true},
        {"an arrow key", [&] { focus_only(view, {table}); model::canvas_key_pressed(canvas_of(view), GDK_KEY_Right, GdkModifierType(0)); }, true},
        {"an alignment",
         [&] {
             focus_only(view, {table, note});
             model::canvas_press(canvas_of(view), GDK_BUTTON_SECONDARY, 1, corvane_interface_model_node_get_left(note) + 5,
                                 corvane_interface_model_node_get_top(note) + 5);
             corvane_interface_model_canvas_node_align_vertical(canvas_of(view), GTK_ALIGN_END);
         },
         true},
        {"a z-order change",
         [&] {
             focus_only(view, {table});
             corvane_interface_model_canvas_update_node_zindex_focused(canvas_of(view), CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP);
         },
         true},
        {"a size to fit", [&] { focus_only(view, {table}); corvane_interface_model_canvas_make_entity_size_fit(canvas_of(view)); }, true},
        {"an added point",
         [&] {
             focus_only(view, {line});
             const double x = corvane_interface_model_node_get_left(line) + 100, y = corvane_interface_model_node_get_top(line);
             model::canvas_press(canvas_of(view), GDK_BUTTON_SECONDARY, 1, x, y);
             corvane_interface_model_canvas_add_point(canvas_of(view));
         },
         true},
        {"the inspector: the same name again", [&] { show(table); row_text("entity", "object_name", "New table 1"); }, false},
        {"the inspector: a name", [&] { show(table); row_text("entity", "object_name", "orders"); }, true},
        {"the inspector: a schema", [&] { show(table); row_text("entity", "schema", "sales"); }, true},
        {"the inspector: a position", [&] { show(table); row_text("entity", "left", "321"); }, true},
        {"the inspector: a size", [&] { show(table); row_text("entity", "height", "150"); }, true},
        {"the inspector: a fill colour", [&] { show(table); row_text("entity", "fill_color", "#10203064"); }, true},
        {"the inspector: a line colour", [&] { show(table); row_text("entity", "line_color", "#ff000064"); }, true},
        {"the inspector: a dash", [&] { show(table); row_text("entity", "line_style", "6,3"); }, true},
        {"the inspector: a font",
         [&] {
             show(table);
             GtkWidget* font = model::inspector::row(page("entity"), "font_size");
             gtk_font_chooser_set_font(GTK_FONT_CHOOSER(font), "Serif 17");
             g_signal_emit_by_name(font, "font-set");
         },
         true},
        {"the inspector: a note's text", [&] { show(note); row_text("note", "text", "Ships daily"); }, true},
        {"the inspector: an arrow head",
         [&] {
             show(line);
             adw_combo_row_set_selected(ADW_COMBO_ROW(model::inspector::row(page("line"), "line_end_style")), 3);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane_interface_objects_model_view_save_model(view);
        ASSERT_FALSE(modified(view));
        c.act();
        settle();
        EXPECT_EQ(modified(view), c.marks);
    }
    EXPECT_STREQ(corvane_interface_model_node_get_name(table), "orders");
    EXPECT_EQ(corvane_interface_model_style_get_font_size(corvane_interface_model_node_get_style(table)), 17);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_end(CORVANE_INTERFACE_MODEL_LINE(line)), 3);

    // A marked page with a file writes its backup instead of standing on its file.
    const std::string autosave = dir.file("AutoSave");
    ASSERT_EQ(g_mkdir(autosave.c_str(), 0700), 0);
    const std::string copy = backup(view, autosave);
    EXPECT_NE(copy, path);
    EXPECT_EQ(nodes_in_file(copy), 3);
    // And a save writes every edit into the file.
    corvane_interface_objects_model_view_save_model(view);
    EXPECT_NE(content_document(path).find("\"orders\""), std::string::npos);
    corvane_interface_model_inspector_unbind(inspector.get(), view->diagram);
    gtk_window_destroy(inspector_window);
}

// A model reopened from its file looks as it was saved: each node's font reaches its text layout
// (not the default Sans 11), and nothing is selected, hovered or being edited, however the nodes
// stood when it was saved; the file itself holds no such state.
TEST_F(ModelViewTest, AReopenedModelHasItsFontsAndNoInteractionState) {
    struct Spec {
        CorvaneInterfaceModelNodeKind kind;
        const char* font;
        int size;
        guint mode;
    };
    const std::vector<Spec> specs = {
        {CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, "Serif", 19,
         CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED | CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE |
             CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "Monospace", 15, CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, "Serif", 24, CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, "Monospace", 8, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE},
    };
    // The node of each kind (the list is ordered by z-index: a layer comes first).
    auto of_kind = [](View* v, CorvaneInterfaceModelNodeKind kind) -> CorvaneInterfaceModelNode* {
        for (int i = 0; i < count(v); i++)
            if (corvane_interface_model_node_get_kind(model::node_at(nodes_of(v), i)) == kind) return model::node_at(nodes_of(v), i);
        return nullptr;
    };
    std::vector<int> heights;
    for (size_t i = 0; i < specs.size(); i++) {
        create(view, specs[i].kind, 40 + 260 * double(i), 60);
        auto* node = of_kind(view, specs[i].kind);
        ASSERT_TRUE(node);
        auto* style = corvane_interface_model_node_get_style(node);
        corvane_interface_model_style_set_font_name(style, specs[i].font);
        corvane_interface_model_style_set_font_size(style, specs[i].size);
        corvane_interface_model_style_apply_font(style);
        heights.push_back(corvane_interface_model_style_get_text_height(style, "Hello world!"));
    }
    for (const auto& spec : specs) corvane_interface_model_node_set_mode(of_kind(view, spec.kind), CorvaneInterfaceModelNodeMode(spec.mode));
    const std::string path = dir.file("fonts.cvn");
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());
    const std::string document = content_document(path);
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(document.find("\"mode\""), std::string::npos);

    auto* opened = corvane_interface_objects_model_view_new();
    GtkWindow* shown = show_in_window(GTK_WIDGET(opened), 900, 700);
    corvane_interface_objects_model_view_open_file(opened, path.c_str());
    ASSERT_TRUE(test::loaded(opened->diagram));
    ASSERT_EQ(count(opened), int(specs.size()));
    EXPECT_FALSE(modified(opened));
    for (size_t i = 0; i < specs.size(); i++) {
        SCOPED_TRACE(specs[i].font + std::string(" ") + std::to_string(specs[i].size));
        auto* node = of_kind(opened, specs[i].kind);
        ASSERT_TRUE(node);
        EXPECT_EQ(corvane_interface_model_node_get_mode(node), CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
        auto* style = corvane_interface_model_node_get_style(node);
        EXPECT_STREQ(corvane_interface_model_style_get_font_name(style), specs[i].font);
        EXPECT_EQ(corvane_interface_model_style_get_font_size(style), specs[i].size);
        const PangoFontDescription* laid_out =
            pango_layout_get_font_description(corvane_interface_model_style_get_text_layout(style));
        ASSERT_TRUE(laid_out);
        EXPECT_STREQ(pango_font_description_get_family(laid_out), specs[i].font);
        EXPECT_EQ(pango_font_description_get_size(laid_out), specs[i].size * PANGO_SCALE);
        EXPECT_EQ(corvane_interface_model_style_get_text_height(style, "Hello world!"), heights[i]);
    }
    gtk_window_destroy(shown);
}

// A page that is still reading its model file: the layout's backup names that file and writes
// nothing of the diagram it holds meanwhile; closed before the file is read, the page leaves no
// work folder behind.
TEST_F(ModelViewTest, APageStillReadingItsFileIsBackedUpAsThatFileAndClosesClean) {
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    const std::string path = dir.file("reading.cvn");
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());
    const std::string autosave = dir.file("AutoSave");
    ASSERT_EQ(g_mkdir(autosave.c_str(), 0700), 0);

    auto* reading = corvane_interface_objects_model_view_new();
    GtkWindow* shown = show_in_window(GTK_WIDGET(reading), 600, 400);
    create(reading, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 50);  // what it holds before the file
    corvane_interface_objects_model_view_open_file(reading, path.c_str());
    EXPECT_EQ(backup(reading, autosave), path);
    EXPECT_TRUE(files_in(autosave).empty());
    ASSERT_TRUE(loaded(reading->diagram));
    EXPECT_EQ(count(reading), 1);

    auto* closed = corvane_interface_objects_model_view_new();
    GtkWindow* other = show_in_window(GTK_WIDGET(closed), 600, 400);
    corvane_interface_objects_model_view_open_file(closed, path.c_str());
    gtk_window_destroy(other);
    // Left: the work folders of the two pages still open on the file.
    auto work_folders = [&] {
        std::set<std::string> out;
        for (const auto& name : files_in(dir.path()))
            if (g_str_has_prefix(name.c_str(), ".~lock.")) out.insert(name);
        return out;
    };
    const std::set<std::string> open = {".~lock.corvane.reading.cvn", ".~lock.corvane.reading.cvn-2"};
    spin_until([&] { return work_folders() == open; }, 20000);
    EXPECT_EQ(work_folders(), open);
    EXPECT_TRUE(shown_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    gtk_window_destroy(shown);
}

// Two pages showing one model file each work in a folder of their own: closing one leaves the
// other's model file open, and its save still writes the file.
TEST_F(ModelViewTest, TwoPagesOnOneModelFileCloseAndSaveOnTheirOwn) {
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    const std::string path = dir.file("shared.cvn");
    corvane_interface_model_diagram_save_to_file(view->diagram, path.c_str());
    auto* second = corvane_interface_objects_model_view_new();
    GtkWindow* shown = show_in_window(GTK_WIDGET(second), 600, 400);
    corvane_interface_objects_model_view_open_file(second, path.c_str());
    ASSERT_TRUE(test::loaded(second->diagram));
    ASSERT_EQ(count(second), 1);
    auto work = [](View* v) {
        auto* base = CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(corvane_interface_model_diagram_get_archive(v->diagram));
        CString p(g_file_get_path(corvane_interface_archives_archive_base_get_unarchived_location(base)));
        return std::string(p.get());
    };
    const std::string first_work = work(view), second_work = work(second);
    EXPECT_NE(first_work, second_work);
    // The second page goes: its folder with it, the first page's stays.
    gtk_window_destroy(shown);
    EXPECT_TRUE(spin_until([&] { return !g_file_test(second_work.c_str(), G_FILE_TEST_EXISTS); }));
    EXPECT_TRUE(g_file_test(first_work.c_str(), G_FILE_TEST_IS_DIR));
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 50);
    bool saved = false, finished = false;
    struct Back { View* view; bool* saved; bool* finished; } back{view, &saved, &finished};
    corvane_interface_objects_model_view_save_model_async(view, [](GObject*, GAsyncResult* r, gpointer d) {
        auto* b = static_cast<Back*>(d);
        *b->saved = corvane_interface_objects_model_view_save_model_finish(b->view, r, nullptr);
        *b->finished = true;
    }, &back);
    ASSERT_TRUE(spin_until([&] { return finished; }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(nodes_in_file(path), 2);
}

// The workspace's Save of a model that has no file yet waits for the save dialog and reports what
// came of it: a dismissed dialog is a cancel (the page keeps its model and its mark, and nothing is
// shown), a chosen file is a success, a file that cannot be written a failure shown once.
TEST_F(ModelViewTest, SavingANeverSavedModelWaitsForItsDialogAndTellsTheOutcome) {
    CString was(g_get_current_dir());
    ASSERT_EQ(g_chdir(dir.path().c_str()), 0);
    struct Back {
        const char* to;
        ~Back() { (void)!g_chdir(to); }
    } back_dir{was.get()};
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    ASSERT_TRUE(modified(view));
    struct Outcome {
        View* view;
        bool finished = false;
        bool saved = false;
        GError* error = nullptr;
    };
    // The save the workspace runs: the page's own, through the worksheet contract.
    auto save = [&](Outcome& out) {
        corvane_interface_contracts_ide_iworksheet_save(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view),
            [](GObject* page, GAsyncResult* r, gpointer d) {
                auto* o = static_cast<Outcome*>(d);
                o->saved = corvane_interface_objects_model_view_save_model_finish(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(page), r,
                                                                                  &o->error);
                o->finished = true;
            }, &out);
    };
    auto chooser = [&]() -> GtkWidget* {
        GtkWidget* found = nullptr;
        spin_until([&] {
            auto shown = shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
            found = shown.empty() ? nullptr : GTK_WIDGET(shown[0]);
            return found != nullptr;
        });
        return found;
    };
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    // Dismissed.
    Outcome dismissed{view};
    save(dismissed);
    GtkWidget* dialog = chooser();
    ASSERT_TRUE(dialog);
    spin_for(100);
    EXPECT_FALSE(dismissed.finished);  // no answer before the dialog's
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(spin_until([&] { return dismissed.finished; }));
    EXPECT_FALSE(dismissed.saved);
    ASSERT_TRUE(dismissed.error);
    EXPECT_TRUE(g_error_matches(dismissed.error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) << dismissed.error->message;
    g_clear_error(&dismissed.error);
    EXPECT_TRUE(modified(view));
    EXPECT_EQ(count(view), 1);
    EXPECT_TRUE(shown_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    for (const auto& name : files_in(dir.path())) EXPECT_FALSE(g_str_has_suffix(name.c_str(), ".cvn")) << name;
    spin_until([] { return shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); });

    // A file chosen.
    Outcome chosen{view};
    save(chosen);
    dialog = chooser();
    ASSERT_TRUE(dialog);
    auto folder = adopt(g_file_new_for_path(dir.path().c_str()));
    spin_for(300);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.get(), nullptr);
    spin_for(300);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "kept");
    for (int i = 0; i < 6 && !chosen.finished && !shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); i++) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        spin_until([&] { return chosen.finished || shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); }, 3000);
    }
    ASSERT_TRUE(spin_until([&] { return chosen.finished; }, 5000));
    EXPECT_TRUE(chosen.saved) << (chosen.error ? chosen.error->message : "");
    g_clear_error(&chosen.error);
    EXPECT_FALSE(modified(view));
    EXPECT_EQ(title_of(view), "kept.cvn");
    EXPECT_EQ(nodes_in_file(dir.file("kept.cvn")), 1);
    G_GNUC_END_IGNORE_DEPRECATIONS

    // A file that cannot be written: its folder is a plain file.
    write_file(dir.file("blocker"), "x");
    auto* other = corvane_interface_objects_model_view_new();
    GtkWindow* shown = show_in_window(GTK_WIDGET(other), 600, 400);
    create(other, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 50);
    corvane_interface_objects_model_view_set_filename(other, dir.file("blocker/model.cvn").c_str());
    Outcome failed{other};
    corvane_interface_objects_model_view_save_model_async(other, [](GObject* page, GAsyncResult* r, gpointer d) {
        auto* o = static_cast<Outcome*>(d);
        o->saved = corvane_interface_objects_model_view_save_model_finish(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(page), r, &o->error);
        o->finished = true;
    }, &failed);
    ASSERT_TRUE(spin_until([&] { return failed.finished; }));
    EXPECT_FALSE(failed.saved);
    ASSERT_TRUE(failed.error);
    EXPECT_FALSE(g_error_matches(failed.error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
    g_clear_error(&failed.error);
    EXPECT_TRUE(modified(other));
    EXPECT_EQ(shown_windows(ADW_TYPE_MESSAGE_DIALOG).size(), 1u);
    EXPECT_EQ(read_file(dir.file("blocker")), "x");
    for (GtkWindow* w : shown_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
    gtk_window_destroy(shown);
}

// Open on a model with unsaved changes asks first: Cancel keeps everything and opens nothing,
// "Don't save" goes on to the open dialog, "Save" saves and then opens it.
TEST_F(ModelViewTest, OpeningAnotherModelAsksFirstWhenThisOneIsModified) {
    create(view, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    const std::string path = dir.file("asked.cvn");
    corvane_interface_objects_model_view_set_filename(view, path.c_str());
    // The question asked now (not one answered before, which may still be going away).
    std::vector<GtkWindow*> answered;
    auto alert = [&]() -> AdwMessageDialog* {
        AdwMessageDialog* found = nullptr;
        spin_until([&] {
            for (GtkWindow* w : shown_windows(ADW_TYPE_MESSAGE_DIALOG))
                if (std::find(answered.begin(), answered.end(), w) == answered.end()) found = ADW_MESSAGE_DIALOG(w);
            return found != nullptr;
        });
        if (found) answered.push_back(GTK_WINDOW(found));
        return found;
    };
    auto choosers = [] { return shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).size(); };
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto close_chooser = [&] {
        ASSERT_TRUE(spin_until([&] { return choosers() == 1; }));
        gtk_dialog_response(GTK_DIALOG(shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG)[0]), GTK_RESPONSE_CANCEL);
        spin_until([&] { return choosers() == 0; });
    };
    G_GNUC_END_IGNORE_DEPRECATIONS
    struct Case {
        const char* answer;  // the button's index
        bool opens;          // the open dialog follows
        bool saved;          // the model was written first
    };
    for (const Case& c : {Case{"0", false, false}, Case{"1", true, false}, Case{"2", true, true}}) {
        SCOPED_TRACE(c.answer);
        panel_widget_set_modified(PANEL_WIDGET(view), TRUE);
        corvane_interface_objects_model_view_open_model(view);
        AdwMessageDialog* asked = alert();
        ASSERT_TRUE(asked);
        EXPECT_EQ(choosers(), 0u);  // nothing opens before the answer
        // Answered as its button does (the dialog closes itself).
        adw_message_dialog_response(asked, c.answer);
        if (c.opens) close_chooser();
        else EXPECT_FALSE(spin_until([&] { return choosers() > 0; }, 500));
        EXPECT_EQ(modified(view), !c.saved);
        EXPECT_EQ(count(view), 1);
        EXPECT_EQ(g_file_test(path.c_str(), G_FILE_TEST_EXISTS), c.saved);
    }
    // Unchanged: straight to the dialog.
    ASSERT_FALSE(modified(view));
    corvane_interface_objects_model_view_open_model(view);
    close_chooser();
    for (GtkWindow* w : shown_windows(ADW_TYPE_MESSAGE_DIALOG))
        EXPECT_NE(std::find(answered.begin(), answered.end(), w), answered.end()) << "a question asked again";
}

// --- In the program: actions on the page in front and the workspace layout ----------------------

namespace {

std::string unique_title(const char* base) {
    static int n = 0;
    return std::string(base) + " " + std::to_string(++n) + " " + std::to_string(g_get_monotonic_time());
}

// An activated application; the notes still open and then the window go at the end.
struct Program : ActivatedApp {
    ~Program() {
        for (GtkWindow* w : shown_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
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
    GtkWidget* build(GType type, const char* title) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws(), type, title,
                                                                           "corvane-file-model", "postgres", "public", "", "", FALSE);
        if (sheet) g_object_unref(sheet);
        return GTK_WIDGET(sheet);
    }
    void show(GtkWidget* page) {
        corvane_interface_contracts_ide_iworkspace_show_worksheet(ws(), CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page));
    }
    // Each waits for its answer in a box of its own, which an answer that comes after the wait gave
    // up still finds.
    void save_layout() {
        auto* box = new std::shared_ptr<bool>(std::make_shared<bool>(false));
        std::shared_ptr<bool> done = *box;
        corvane_interface_contracts_ide_iworkspace_save_layout(ws(), [](GObject* s, GAsyncResult* r, gpointer d) {
            corvane_interface_contracts_ide_iworkspace_save_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
            auto* held = static_cast<std::shared_ptr<bool>*>(d);
            **held = true;
            delete held;
        }, box);
        EXPECT_TRUE(spin_until([&] { return *done; }));
    }
    int load_layout() {
        auto* box = new std::shared_ptr<int>(std::make_shared<int>(-1));
        std::shared_ptr<int> n = *box;
        corvane_interface_contracts_ide_iworkspace_load_layout(ws(), [](GObject* s, GAsyncResult* r, gpointer d) {
            auto* held = static_cast<std::shared_ptr<int>*>(d);
            **held = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
            delete held;
        }, box);
        EXPECT_TRUE(spin_until([&] { return *n >= 0; }, 30000));
        return *n;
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

    auto* view = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
    ASSERT_TRUE(view);
    GtkWidget* query = tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "Query");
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
        auto* unsaved = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
        auto* saved = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
        create(unsaved, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
        create(unsaved, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 50);
        create(saved, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
        corvane_interface_model_diagram_save_to_file(saved->diagram, path.c_str());
        create(saved, CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 300, 50);  // changed since
        tab.save_layout();
        EXPECT_EQ(nodes_in_file(path), 1);  // the user's file is not touched by the layout
        // The tab is closed with "Don't save": a workspace that lives holds its unsaved pages, so no
        // other workspace of the connection restores them while it lives.
        ASSERT_TRUE(close_tab_without_saving(
            ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(p.window))),
            GTK_WIDGET(tab.ws())));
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
    // The backups stay while their pages hold the work unsaved (an abnormal end brings them back
    // again); the open copies' work stays beside them. Save writes the user's file and lets go of
    // that page's backup and work.
    CString folder(corvane_interface_workspace_build_folder(
        corvane_interface_kapplication_get_document(p.app.get()),
        corvane_brennic_contracts_database_iconnection_get_server(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(tab.connection.get()))));
    const std::string autosave = path_join(folder.get(), "AutoSave");
    auto kept = [&](bool work) {
        int n = 0;
        for (const auto& name : files_in(autosave)) n += g_str_has_prefix(name.c_str(), ".~lock.") == work;
        return n;
    };
    EXPECT_EQ(kept(false), 2);  // the backups, kept until saved or discarded
    EXPECT_EQ(kept(true), 2);   // the open copies' work
    corvane_interface_objects_model_view_save_model(views[1]);
    EXPECT_EQ(nodes_in_file(path), 2);
    EXPECT_FALSE(modified(views[1]));
    EXPECT_EQ(kept(false), 1);  // the unsaved page's backup
    EXPECT_EQ(kept(true), 1);   // the other page's work folder
}

TEST(ModelActions, ClosingOneOfTwoModelsDisconnectsOnlyItsDiagramFromTheInspector) {
    Program p;
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), unique_title("Inspector").c_str());
    Tab tab(p, server.get());
    auto* first = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
    auto* second = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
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
    // The panel follows the model in front: it holds nothing of the closed model, and its rows
    // change nothing there.
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(entity), nullptr);
    const std::string name = str_or(corvane_interface_model_node_get_name(table.get()));
    gtk_editable_set_text(GTK_EDITABLE(model::inspector::row(entity, "object_name")), "orphan");
    gtk_editable_set_text(model::inspector::editable_of(model::inspector::row(entity, "fill_color")), "#10203064");
    EXPECT_EQ(str_or(corvane_interface_model_node_get_name(table.get())), name);
}

namespace {

GtkWidget* image_in(GtkWidget* widget) {
    if (GTK_IS_IMAGE(widget)) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = image_in(c)) return found;
    return nullptr;
}

}  // namespace

// The toolbar's layer button shows its icon as well in the dark style as in the light one: as much
// of it stands out from the style's background in both (its outline once vanished on dark grey).
TEST_F(ModelViewTest, TheLayerIconStandsOutInTheLightAndTheDarkStyle) {
    GtkWidget* button = button_for(GTK_WIDGET(view), "canvas.layer");
    ASSERT_TRUE(button);
    GtkWidget* image = image_in(button);
    ASSERT_TRUE(image);
    AdwStyleManager* style = adw_style_manager_get_default();
    size_t standing_out[2] = {0, 0};
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        adw_style_manager_set_color_scheme(style, dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        auto texture = render_widget(image);
        ASSERT_TRUE(texture);
        // Luminance far from the style's window background (near white, or near black).
        standing_out[dark] = count_pixels(texture.get(), [dark](const Rgba8& p) {
            const double y = (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255;
            return p.a > 160 && (dark ? y > 0.3 : y < 0.7);
        });
    }
    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_DEFAULT);
    EXPECT_GT(standing_out[0], 60u);
    EXPECT_GT(standing_out[1], 60u);
    EXPECT_GE(double(standing_out[1]), 0.8 * double(standing_out[0])) << standing_out[1] << " of " << standing_out[0];
}

// Quitting leaves nothing beside the user's model files: the work folder of every open model goes
// with the window, whether the model came from a file or was saved to one.
TEST(ModelActions, QuittingRemovesTheWorkFoldersOfOpenModels) {
    Program p;
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), unique_title("Quit").c_str());
    Tab tab(p, server.get());
    const std::string saved_path = p.app_home.file("saved.cvn");
    const std::string opened_path = p.app_home.file("opened.cvn");
    auto* saved = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
    create(saved, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    corvane_interface_model_diagram_save_to_file(saved->diagram, saved_path.c_str());
    corvane_interface_model_diagram_save_to_file(saved->diagram, opened_path.c_str());
    corvane_interface_model_diagram_save_to_file(saved->diagram, saved_path.c_str());
    auto* opened = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(tab.build(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model"));
    corvane_interface_objects_model_view_open_file(opened, opened_path.c_str());
    ASSERT_TRUE(loaded(opened->diagram));
    ASSERT_EQ(count(opened), 1);
    const std::vector<std::string> work = {p.app_home.file(".~lock.corvane.saved.cvn"), p.app_home.file(".~lock.corvane.opened.cvn")};
    for (const auto& w : work) ASSERT_TRUE(g_file_test(w.c_str(), G_FILE_TEST_IS_DIR)) << w;
    ASSERT_FALSE(modified(saved));
    ASSERT_FALSE(modified(opened));

    auto window = retain(GTK_WIDGET(p.window));
    corvane_interface_workbench_request_exit(p.window);
    ASSERT_TRUE(spin_until([&] { return !gtk_widget_get_visible(window.get()); }, 10000));
    p.window = nullptr;
    for (const auto& w : work) EXPECT_FALSE(g_file_test(w.c_str(), G_FILE_TEST_EXISTS)) << w;
    // The user's files stay as they were saved.
    EXPECT_EQ(nodes_in_file(saved_path), 1);
    EXPECT_EQ(nodes_in_file(opened_path), 1);
}
