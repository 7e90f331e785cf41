// The index editor on the test server: an index is loaded into the pages, changed and saved; the
// server holds the result; a CREATE the server refuses keeps the stored index; CONCURRENTLY
// rebuilds beside the stored index; the "index" row commands move, add and remove elements; an
// editor of many rows closes quietly. Typing into an editor's entries is an edit from the first key
// on.
#include "tests/Interface/Objects/editor_support.hpp"

#include <algorithm>
#include <map>
#include "tests/Interface/Objects/opened_workspace.hpp"

#include "Interface/Actions/index_actions.hpp"
#include "Interface/Objects/Index/index_advanced_postgresql.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_column.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/View/view_advanced_materialized.hpp"
#include "Brennic/Contracts/Setting/editor_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/warning_watch.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct IndexEditor : EditorFixture {
    CorvaneInterfaceObjectsIndexView* view = corvane_interface_objects_index_view_new();

    IndexEditor() {
        db.exec("CREATE TABLE \"Item\" (id int PRIMARY KEY, \"Name\" text, size int, tags text[])");
    }
    GtkWidget* general() const { return page_at(0); }
    GtkWidget* advanced() const { return page_at(1); }
    GtkComboBoxText* general_combo(const char* id) const { return child<GtkComboBoxText>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL, id); }
    Chooser* table() const { return child<Chooser>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL, "combo_general_table"); }
    GtkSwitch* concurrently() const {
        return child<GtkSwitch>(advanced(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_ADVANCED_POSTGRE_SQL, "switch_advanced_concurrently");
    }
    GListStore* elements() const {
        return corvane_interface_objects_index_general_postgre_sql_get_elements(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(general()));
    }
    std::vector<std::string> element_texts() const {
        std::vector<std::string> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(elements())); i++) {
            Ref<GtkStringObject> item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(elements()), i)));
            out.push_back(gtk_string_object_get_string(item.get()));
        }
        return out;
    }
    void set_elements(const std::vector<std::string>& texts) {
        g_list_store_remove_all(elements());
        for (const auto& t : texts) {
            Ref<GtkStringObject> item = adopt(gtk_string_object_new(t.c_str()));
            g_list_store_append(elements(), item.get());
        }
    }
    // The pages are there and their lists read.
    bool lists_read() const {
        return pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(general()) &&
               entries(general_combo("combo_general_method")) >= 2;
    }
    void open_on(const std::string& object, const std::string& extend) {
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, db.name(), "public", object,
             [this, object] {
                 if (!lists_read()) return false;
                 return object.empty() || !element_texts().empty() || !notes().empty();
             },
             extend);
    }
    std::string preview() { return EditorFixture::preview(view->editor_preview); }
    std::string def(const std::string& name) {
        return db.exec("SELECT coalesce((SELECT pg_get_indexdef(c.oid) || ' ' || coalesce(array_to_string(c.reloptions, ','), '') "
                       "FROM pg_class c WHERE c.relname = '" + name + "'), 'none')");
    }
};

}  // namespace

TEST(IndexEditor, LoadsChangesAndSavesAnIndexKeepingItsStorage) {
    IndexEditor e;
    e.db.exec("CREATE INDEX \"by name\" ON \"Item\" (lower(\"Name\") DESC, size) WITH (fillfactor = 70) WHERE size > 0");
    e.db.exec("COMMENT ON INDEX \"by name\" IS 'kept; here'");
    e.open_on("by name", "Item");
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(active_id(e.table()), "Item");
    EXPECT_EQ(active_id(e.general_combo("combo_general_method")), "btree");
    EXPECT_EQ(e.element_texts(), (std::vector<std::string>{"lower(\"Name\") DESC", "size"}));
    EXPECT_EQ(e.preview(), "\n");  // untouched: nothing to send

    // An element changed and one added makes the index anew; the stored fill factor, predicate and
    // comment stay.
    e.set_elements({"lower(\"Name\") ASC NULLS FIRST", "size", "id"});
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("DROP INDEX IF EXISTS \"public\".\"by name\";\nCREATE INDEX \"by name\" ON \"public\".\"Item\"", 0), 0u) << script;
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("by name"),
              "CREATE INDEX \"by name\" ON public.\"Item\" USING btree (lower(\"Name\") NULLS FIRST, size, id) WITH (fillfactor='70') WHERE (size > 0) "
              "fillfactor=70");
    EXPECT_EQ(e.db.exec("SELECT obj_description('\"by name\"'::regclass, 'pg_class')"), "kept; here");
    EXPECT_FALSE(e.modified());

    // A CREATE the server refuses keeps the stored index as it was.
    e.set_elements({"no_such_column"});
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_EQ(e.def("by name"),
              "CREATE INDEX \"by name\" ON public.\"Item\" USING btree (lower(\"Name\") NULLS FIRST, size, id) WITH (fillfactor='70') WHERE (size > 0) "
              "fillfactor=70");

    // CONCURRENTLY: rebuilt beside the stored index and renamed; a refused build leaves nothing behind.
    gtk_switch_set_active(e.concurrently(), TRUE);
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_class WHERE relname LIKE 'corvane_new_%'"), "0");
    e.set_elements({"size"});
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("by name"), "CREATE INDEX \"by name\" ON public.\"Item\" USING btree (size) WITH (fillfactor='70') WHERE (size > 0) fillfactor=70");
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_class WHERE relname LIKE 'corvane_new_%'"), "0");
}

TEST(IndexEditor, ANewIndexIsCreatedAndThenEditedAsSaved) {
    IndexEditor e;
    e.open_on("", "");
    ASSERT_TRUE(select_id(e.table(), "Item"));
    ASSERT_TRUE(select_id(e.general_combo("combo_general_method"), "gin"));
    e.set_elements({"tags"});
    std::string script = e.preview();
    EXPECT_EQ(script, "CREATE INDEX \"Untitled\" ON \"public\".\"Item\" USING \"gin\" (tags);\n\n");
    corvane_interface_objects_worksheet_set_object(e.sheet, "tags;gin");
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("tags;gin"), "CREATE INDEX \"tags;gin\" ON public.\"Item\" USING gin (tags) ");
    // Saved again untouched: the editor now edits what it created, and sends nothing.
    EXPECT_EQ(e.preview(), "\n");
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("tags;gin"), "CREATE INDEX \"tags;gin\" ON public.\"Item\" USING gin (tags) ");
}

// The element grid's cells: choosing a part rewrites only that part of the element's text.
TEST(IndexEditor, CellsRewriteOnlyTheirOwnPart) {
    IndexEditor e;
    e.open_on("", "");
    ASSERT_TRUE(select_id(e.table(), "Item"));
    e.set_elements({"lower(\"Name\") COLLATE \"C\" text_pattern_ops"});
    spin_for(200);
    // The Sort order cell of the first row is the fourth chooser of the grid.
    std::vector<Chooser*> combos;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w)) combos.push_back(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w));
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    auto find = [&] {
        combos.clear();
        walk(GTK_WIDGET(corvane_interface_objects_index_view_get_columns(e.view)));
        return combos.size() == 5u;
    };
    ASSERT_TRUE(spin_until(find));
    ASSERT_TRUE(select_id(combos[3], "DESC"));
    EXPECT_TRUE(spin_until([&] { return e.element_texts() == std::vector<std::string>{"lower(\"Name\") COLLATE \"C\" text_pattern_ops DESC"}; }));
    spin_for(100);
    ASSERT_TRUE(spin_until(find));
    ASSERT_TRUE(select_id(combos[4], "LAST"));
    EXPECT_TRUE(spin_until([&] {
        return e.element_texts() == std::vector<std::string>{"lower(\"Name\") COLLATE \"C\" text_pattern_ops DESC NULLS LAST"};
    }));
}

// From the object list: edit an index, use the row commands, save through "index.save".
TEST(IndexEditor, RowCommandsAndSaveFromTheWorkspace) {
    OpenedWorkspace o({"CREATE TABLE t (a int, b int, c int)", "CREATE INDEX t_abc ON t (a, b, c)"});
    auto* ws = o.workspace();
    auto* page = corvane_interface_contracts_ide_iworkspace_build_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "t_abc", "corvane-object-index",
                                                                       o.db.name().c_str(), "public", "t_abc", "t", FALSE);
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(page));
    auto* view = CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(page);
    GtkColumnView* columns = nullptr;
    ASSERT_TRUE(spin_until([&] {
        columns = corvane_interface_objects_index_view_get_columns(view);
        return columns && g_list_model_get_n_items(G_LIST_MODEL(gtk_column_view_get_model(columns))) == 3;
    }, 15000));
    panel_widget_raise(PANEL_WIDGET(view));
    ASSERT_TRUE(spin_until([&] { return o.current() == G_OBJECT(view); }, 5000));
    GtkSelectionModel* selection = gtk_column_view_get_model(columns);
    auto texts = [&] {
        std::vector<std::string> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(selection)); i++) {
            Ref<GtkStringObject> item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(selection), i)));
            out.push_back(gtk_string_object_get_string(item.get()));
        }
        return out;
    };
    auto selected = [&] {
        std::vector<guint> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(selection)); i++)
            if (gtk_selection_model_is_selected(selection, i)) out.push_back(i);
        return out;
    };
    // Move up with row 0 selected does nothing, not even for the other selected rows.
    gtk_selection_model_select_item(selection, 0, TRUE);
    gtk_selection_model_select_item(selection, 2, FALSE);
    ASSERT_TRUE(o.activate("index.move-up"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    // Move down of rows 0 and 1: both go one down and stay selected.
    gtk_selection_model_select_item(selection, 0, TRUE);
    gtk_selection_model_select_item(selection, 1, FALSE);
    ASSERT_TRUE(o.activate("index.move-down"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(selected(), (std::vector<guint>{1, 2}));
    ASSERT_TRUE(o.activate("index.move-up"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    // Delete rows 0 and 2, append an empty row (a blank element is no element).
    gtk_selection_model_select_item(selection, 0, TRUE);
    gtk_selection_model_select_item(selection, 2, FALSE);
    ASSERT_TRUE(o.activate("index.delete"));
    EXPECT_EQ(texts(), std::vector<std::string>{"b"});
    ASSERT_TRUE(o.activate("index.append"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", ""}));
    // The row commands are edits: the editor is marked, and its tab asks before it closes.
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(view)));
    ASSERT_TRUE(o.activate("index.save"));
    EXPECT_TRUE(spin_until([&] { return !panel_widget_get_modified(PANEL_WIDGET(view)); }, 30000));
    // Read through the catalogue's own snapshot while the save may still run.
    ASSERT_TRUE(spin_until([&] {
        return o.db.exec("SELECT string_agg(a.attname, ',') FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_attribute a "
                         "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) WHERE c.relname = 't_abc'") == "b";
    }, 15000));
    spin_for(100);
    EXPECT_EQ(o.db.exec("SELECT pg_get_indexdef('t_abc'::regclass)"), "CREATE INDEX t_abc ON public.t USING btree (b)");
}

// The index actions' save step, which the toolbar's save and the workspace's both take, tells what
// became of the save: TRUE when the server holds the edit and the mark is cleared; FALSE with the
// server's error when it refused, the stored index, the edit and the mark kept.
TEST(IndexEditor, TheSaveStepTellsWhatBecameOfTheSave) {
    IndexEditor e;
    e.db.exec("CREATE INDEX by_size ON \"Item\" (size)");
    e.open_on("by_size", "Item");
    auto group = adopt(corvane_interface_actions_index_actions_new());
    auto run = [&] {
        Step step;
        corvane_interface_actions_index_actions_data_view_save(group.get(), e.view, [](GObject* source, GAsyncResult* result, gpointer d) {
            Error error;
            gboolean ok = corvane_interface_actions_index_actions_data_view_save_finish(CORVANE_INTERFACE_ACTIONS_INDEX_ACTIONS(source), result,
                                                                                      error.out());
            static_cast<Step*>(d)->end(ok, error.get());
        }, &step);
        EXPECT_TRUE(step.wait());
        spin_for(50);
        return step;
    };
    e.comment("by size");
    EXPECT_TRUE(e.modified());
    Step saved = run();
    EXPECT_TRUE(saved.ok) << saved.error;
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.db.exec("SELECT obj_description('by_size'::regclass, 'pg_class')"), "by size");

    e.set_elements({"no_such_column"});
    e.comment("not kept");
    Step refused = run();
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("no_such_column"), std::string::npos) << refused.error;
    EXPECT_EQ(e.notes().size(), 1u) << testing::PrintToString(e.notes());
    e.close_notes();
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.element_texts(), std::vector<std::string>{"no_such_column"});
    EXPECT_EQ(e.def("by_size"), "CREATE INDEX by_size ON public.\"Item\" USING btree (size) ");
    EXPECT_EQ(e.db.exec("SELECT obj_description('by_size'::regclass, 'pg_class')"), "by size");
}

namespace {

// Gives the keyboard to the window of `widget` and the focus to `widget`, selects its whole text
// (as Ctrl+A does) and types `text` key by key, as the X server delivers keys.
void type_over(GtkWidget* widget, const std::string& text) {
    give_keyboard(widget);
    GtkRoot* root = gtk_widget_get_root(widget);
    ASSERT_TRUE(spin_until([&] { return GTK_IS_WINDOW(root) && gtk_window_is_active(GTK_WINDOW(root)); }, 5000));
    gtk_widget_grab_focus(widget);
    ASSERT_TRUE(spin_until([&] {
        GtkWidget* focus = gtk_root_get_focus(root);
        return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
    }, 5000));
    gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
    type_real(widget, text);
}

// The editable of `widget`: the widget itself, the entry of a combo box, the spin button of a row.
GtkWidget* editable_of(GtkWidget* widget) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (GTK_IS_COMBO_BOX(widget)) return gtk_combo_box_get_child(GTK_COMBO_BOX(widget));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(widget))
        return GTK_WIDGET(corvane_interface_widgets_name_chooser_get_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget)));
    if (GTK_IS_SPIN_BUTTON(widget) || GTK_IS_ENTRY(widget)) return widget;
    return find_widget(widget, [](GtkWidget* w) { return GTK_IS_SPIN_BUTTON(w); });
}

// What the editor's SQL Preview (its notebook's last tab) shows once the user has gone to it.
std::string shown_preview(GtkWidget* editor) {
    auto* book = GTK_NOTEBOOK(find_widget(editor, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }));
    if (!book) return "";
    gtk_notebook_set_current_page(book, gtk_notebook_get_n_pages(book) - 1);
    spin_for(50);
    GtkWidget* page = gtk_notebook_get_nth_page(book, gtk_notebook_get_n_pages(book) - 1);
    GtkWidget* code = find_widget(page, [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
    CString text(code ? corvane_interface_editor_code_view_get_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(code)) : g_strdup(""));
    return text.get();
}

// How many pixels of `widget`, drawn as the window draws it, differ from its most common colour
// (its background): none for a widget drawn empty.
size_t ink_of(GtkWidget* widget) {
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) return 0;
    auto paintable = adopt(gtk_widget_paintable_new(widget));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) return 0;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    auto texture = adopt(gsk_renderer_render_texture(gtk_native_get_renderer(gtk_widget_get_native(widget)), node, &area));
    gsk_render_node_unref(node);
    const size_t n = size_t(width) * size_t(height);
    guint32* pixels = g_new(guint32, n);
    gdk_texture_download(texture.get(), reinterpret_cast<guchar*>(pixels), size_t(width) * 4);
    std::map<guint32, size_t> counts;
    for (size_t i = 0; i < n; i++) counts[pixels[i]]++;
    g_free(pixels);
    size_t most = 0;
    for (const auto& [px, count] : counts) most = std::max(most, count);
    return n - most;
}

}  // namespace

// A column typed over in the Name/Expression cell is an edit from the first key on: the editor is
// marked (its tab asks before it closes), and the SQL Preview reached through the Advanced tab
// builds the index on the typed column.
TEST(QuitKeepsWork, TypedIndexColumnMarksThePageAndReachesThePreview) {
    IndexEditor e;
    e.db.exec("CREATE INDEX by_size ON \"Item\" (size)");
    e.open_on("by_size", "Item");
    // As narrow as the workspace shows an editor beside its tree: the preview's statement wraps.
    gtk_window_set_default_size(e.window, 620, 700);
    spin_for(100);
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(e.window)));
    ASSERT_EQ(e.element_texts(), std::vector<std::string>{"size"});
    EXPECT_FALSE(e.modified());
    // The Name/Expression cell of the first row.
    Ref<GObject> first = adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(e.elements()), 0)));
    GtkWidget* cell = nullptr;
    ASSERT_TRUE(spin_until([&] {
        cell = find_widget(e.general(), [&](GtkWidget* w) {
            return CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w) &&
                   corvane_interface_widgets_name_chooser_get_has_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w)) &&
                   g_object_get_data(G_OBJECT(w), "LISTITEM") == first.get() && gtk_widget_get_mapped(w);
        });
        return cell != nullptr;
    }));
    GtkWidget* entry = editable_of(cell);
    type_over(entry, "nope_col");
    ASSERT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(entry))), "nope_col");
    // Marked at once, before the cell is left.
    EXPECT_TRUE(e.modified());
    EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(e.general())));
    send_real_key(entry, GDK_KEY_Tab);
    // The Advanced tab, then the SQL Preview, clicked.
    GtkNotebook* book = e.view->book_main;
    click_real(gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, 1)));
    ASSERT_TRUE(spin_until([&] { return gtk_notebook_get_current_page(book) == 1; }, 5000));
    click_real(gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, gtk_notebook_get_n_pages(book) - 1)));
    ASSERT_TRUE(spin_until([&] { return gtk_notebook_get_current_page(book) == gtk_notebook_get_n_pages(book) - 1; }, 5000));
    std::string script = shown_preview(GTK_WIDGET(e.view));
    EXPECT_NE(script.find("CREATE INDEX \"by_size\" ON \"public\".\"Item\" USING \"btree\" (nope_col)"), std::string::npos) << script;
    // And the preview shows it: its text is drawn, on its first showing.
    GtkWidget* text = GTK_WIDGET(e.view->editor_preview->editor);
    EXPECT_TRUE(spin_until([&] { return ink_of(text) > 500; }, 5000)) << ink_of(text);
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.element_texts(), std::vector<std::string>{"nope_col"});
}

namespace {

// An editor opened from the workspace, and the entry of one of its pages that the user types into.
struct TypedCase {
    const char* name;
    GType (*type)();
    const char* object;  // the editor's object; the database itself when empty
    const char* extend;
    int tab;             // the page that holds the entry
    GType (*page_type)();
    const char* widget;  // the template child of that page
    const char* text;
    const char* expected;  // what the SQL Preview then holds
    bool click_preview;    // its tab in sight, the SQL Preview is clicked and looked at
    // Whether the editor has read its object (typing before that would be overwritten).
    std::function<bool(GObject* editor, GtkWidget* page)> read;
};

template <typename T>
T* child_of(GtkWidget* page, GType type, const char* name) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(page, type, name));
}

}  // namespace

// The other entries that took their text only on Enter or when left: each keystroke marks the
// editor and the SQL Preview holds what was typed. Numbers typed into spin fields, a collation and an
// identity typed into their choosers.
TEST(QuitKeepsWork, TypedNumbersAndNamesMarkTheirEditorAndReachThePreview) {
    OpenedWorkspace o({"CREATE TABLE t (a int, b int)", "CREATE INDEX t_a ON t (a)", "CREATE MATERIALIZED VIEW mv AS SELECT a FROM t",
                       "CREATE TABLE dims (d text)", "CREATE TABLE named (n text)", "CREATE TABLE ids (i int NOT NULL)"});
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(o.app->window)));
    const std::string database = o.db.name();
    auto table_read = [](GObject* editor, GtkWidget* page) {
        return !corvane_interface_objects_table_view_get_loading(CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(editor)) &&
               gtk_widget_get_visible(GTK_WIDGET(child_of<GtkWidget>(page, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_COLUMN,
                                                                     "action_row_collation")));
    };
    const TypedCase cases[] = {
        {"index fill factor", corvane_interface_objects_index_view_get_type, "t_a", "t", 1,
         corvane_interface_objects_index_advanced_postgre_sql_get_type, "spin_advanced_fillfactor", "70", "SET (fillfactor = 70)", true,
         [](GObject* editor, GtkWidget*) {
             GtkColumnView* columns = corvane_interface_objects_index_view_get_columns(CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(editor));
             return columns && g_list_model_get_n_items(G_LIST_MODEL(gtk_column_view_get_model(columns))) == 1;
         }},
        {"database connection limit", corvane_interface_objects_database_view_get_type, "", "", 0,
         corvane_interface_objects_database_general_postgre_sql_get_type, "entry_connection_limit", "7", "CONNECTION LIMIT 7", true,
         [database](GObject*, GtkWidget* page) {
             auto* name = child_of<GtkEditable>(page, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL, "entry_general_name");
             return database == gtk_editable_get_text(name);
         }},
        {"materialized view fill factor", corvane_interface_objects_materialized_view_get_type, "mv", "", 1,
         corvane_interface_objects_view_advanced_materialized_get_type, "spin_advanced_fillfactor", "60", "fillfactor = 60", true,
         [](GObject* editor, GtkWidget*) {
             return !EditorFixture::text_of(corvane_interface_objects_standard_view_get_definition(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(editor)))
                         .empty();
         }},
        {"column dimension", corvane_interface_objects_table_view_get_type, "dims", "", 0,
         corvane_interface_objects_postgre_sql_page_column_get_type, "action_spin_dimension", "1", "TYPE text[]", false, table_read},
        {"column collation", corvane_interface_objects_table_view_get_type, "named", "", 0,
         corvane_interface_objects_postgre_sql_page_column_get_type, "combo_collation", "C", "COLLATE \"C\"", false, table_read},
        {"column identity", corvane_interface_objects_table_view_get_type, "ids", "", 0,
         corvane_interface_objects_postgre_sql_page_column_get_type, "combo_identity", "GENERATED ALWAYS", "ADD GENERATED ALWAYS AS IDENTITY",
         false, table_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string object = *c.object ? c.object : database;
        std::string schema = *c.object ? "public" : database;
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(o.workspace(), c.type(), object.c_str(), "corvane-object-table",
                                                                           database.c_str(), schema.c_str(), object.c_str(), c.extend, FALSE);
        ASSERT_TRUE(page);
        auto editor = adopt(G_OBJECT(page));
        panel_widget_raise(PANEL_WIDGET(editor.get()));
        ASSERT_TRUE(spin_until([&] { return o.current() == editor.get(); }, 5000));
        auto* book = GTK_NOTEBOOK(find_widget(GTK_WIDGET(editor.get()), [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }));
        ASSERT_TRUE(book);
        GtkWidget* tab = nullptr;
        ASSERT_TRUE(spin_until([&] {
            tab = gtk_notebook_get_n_pages(book) > c.tab ? gtk_notebook_get_nth_page(book, c.tab) : nullptr;
            return tab && G_TYPE_CHECK_INSTANCE_TYPE(tab, c.page_type()) && c.read(editor.get(), tab);
        }, 15000));
        gtk_notebook_set_current_page(book, c.tab);
        // Storage parameters are written once their group is switched on.
        if (auto* expander = child_of<GtkWidget>(tab, c.page_type(), "expander_with_options"); ADW_IS_EXPANDER_ROW(expander)) {
            adw_expander_row_set_enable_expansion(ADW_EXPANDER_ROW(expander), TRUE);
            adw_expander_row_set_expanded(ADW_EXPANDER_ROW(expander), TRUE);
        }
        GtkWidget* target = editable_of(child_of<GtkWidget>(tab, c.page_type(), c.widget));
        ASSERT_TRUE(target);
        // On screen (the object list may have come to the front meanwhile, as it does when the tree
        // chooses what it lists).
        ASSERT_TRUE(spin_until([&] {
            panel_widget_raise(PANEL_WIDGET(editor.get()));
            return gtk_widget_get_mapped(target);
        }, kEditorOutcome));
        spin_for(50);
        EXPECT_FALSE(panel_widget_get_modified(PANEL_WIDGET(editor.get())));
        type_over(target, c.text);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(target)), c.text);
        EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(editor.get())));
        // The SQL Preview clicked (where its tab is in sight): its text is drawn on its first showing.
        GtkWidget* last_tab = gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, gtk_notebook_get_n_pages(book) - 1));
        if (c.click_preview) {
            click_real(last_tab);
            ASSERT_TRUE(spin_until([&] { return gtk_notebook_get_current_page(book) == gtk_notebook_get_n_pages(book) - 1; }, 5000));
            GtkWidget* shown = find_widget(gtk_notebook_get_nth_page(book, gtk_notebook_get_n_pages(book) - 1),
                                           [](GtkWidget* w) { return GTK_SOURCE_IS_VIEW(w); });
            ASSERT_TRUE(shown);
            EXPECT_TRUE(spin_until([&] { return ink_of(shown) > 500; }, 5000)) << ink_of(shown);
        }
        std::string script = shown_preview(GTK_WIDGET(editor.get()));
        EXPECT_NE(script.find(c.expected), std::string::npos) << script;
        // Closed without its edits.
        panel_widget_set_modified(PANEL_WIDGET(editor.get()), FALSE);
        panel_widget_close(PANEL_WIDGET(editor.get()));
        spin_for(100);
    }
}

// The index is read off the main thread: while another session holds the catalogue locked, the
// main loop goes on turning and the editor, asked to read the index again, waits with its pages as
// they were; once the lock goes, the editor shows the index as the server has it now, unmarked.
// (The pages read their lists from the same catalogue, so the editor is open before the lock.)
TEST(IndexEditor, TheMainLoopRunsWhileTheIndexIsRead) {
    IndexEditor e;
    e.db.exec("CREATE INDEX waits ON \"Item\" (size)");
    e.open_on("waits", "Item");
    ASSERT_EQ(e.element_texts(), std::vector<std::string>{"size"});
    e.db.exec("DROP INDEX waits; CREATE INDEX waits ON \"Item\" (id)");
    CatalogLock lock(e.db.name(), "pg_index");
    ASSERT_TRUE(lock.turns(1));  // the watchdog watches a main loop that turned
    lock.read_again(e.sheet);
    EXPECT_TRUE(lock.turns(20));
    EXPECT_FALSE(lock.read_ended());
    EXPECT_EQ(e.element_texts(), std::vector<std::string>{"size"});
    lock.release();
    ASSERT_TRUE(spin_until([&] { return lock.read_ended(); }, kEditorOutcome));
    EXPECT_FALSE(lock.stalled());
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.element_texts(), std::vector<std::string>{"id"});
    EXPECT_EQ(active_id(e.table()), "Item");
    EXPECT_FALSE(e.modified());
}

namespace {

// The overview map beside an editor's text, as a user has it: on (it is on unless turned off).
void show_overview_maps() {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    ASSERT_TRUE(setting);
    corvane_brennic_contracts_setting_editor_setting_set_overview_map(corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()),
                                                                      TRUE);
}

}  // namespace

// Editors opened one after another in the workspace; on each the user clicks the Comment tab and
// then the SQL Preview tab (once with a comment typed, once without): the preview is laid out
// before it is drawn, and the toolkit warns of nothing ("Trying to snapshot … without a current
// allocation" is the overview map's first layout left for a later frame).
TEST(IndexEditor, SwitchingToThePreviewPrintsNoToolkitWarning) {
    OpenedWorkspace o({"CREATE TABLE t (a int, b int, c int)", "CREATE INDEX t_abc ON t (a, b, c)"});
    show_overview_maps();
    WarningWatch watch;
    for (int round = 0; round < 4; round++) {
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(o.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "t_abc",
                                                                           "corvane-object-index", o.db.name().c_str(), "public", "t_abc", "t", FALSE);
        ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(page));
        auto* view = CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(page);
        GtkNotebook* book = view->book_main;
        ASSERT_TRUE(spin_until([&] {
            auto* columns = corvane_interface_objects_index_view_get_columns(view);
            return gtk_notebook_get_n_pages(book) == 4 && columns && g_list_model_get_n_items(G_LIST_MODEL(gtk_column_view_get_model(columns))) == 3;
        }, kEditorOutcome));
        panel_widget_raise(PANEL_WIDGET(view));
        ASSERT_TRUE(spin_until([&] { return o.current() == G_OBJECT(view); }, 5000));
        spin_for(100);
        ASSERT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view->editor_preview->overview)));
        const int preview = gtk_notebook_get_n_pages(book) - 1, comment = preview - 1;
        auto tab = [&](int i) { return gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, i)); };
        // A click the busy machine did not deliver in time is clicked again (a tab clicked twice
        // stays shown).
        // (The tabs scroll: one that does not fit beside the others is not shown, and not clicked.)
        auto click_tab = [&](int i) -> ::testing::AssertionResult {
            if (spin_until([&] {
                    click_real(tab(i));
                    return spin_until([&] { return gtk_notebook_get_current_page(book) == i; }, 2000);
                }, 30000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "tab " << i << " is " << (gtk_widget_get_mapped(tab(i)) ? "shown" : "not shown")
                                                 << ", " << gtk_widget_get_width(tab(i)) << " wide, in a notebook "
                                                 << gtk_widget_get_width(GTK_WIDGET(book)) << " wide, on page "
                                                 << gtk_notebook_get_current_page(book);
        };
        ASSERT_TRUE(click_tab(comment));
        if (round % 2) {
            auto* editor = CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(gtk_notebook_get_nth_page(book, comment))->editor_comment;
            gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor->buffer), "a comment long enough to wrap in a narrow preview, "
                                     "as the index it describes is one that many queries of the day lean on", -1);
        }
        ASSERT_TRUE(click_tab(preview));
        spin_for(300);
        // The preview says what a save would send, and it is on screen.
        EXPECT_EQ(EditorFixture::text_of(view->editor_preview).find("COMMENT ON INDEX") != std::string::npos, round % 2 == 1)
            << EditorFixture::text_of(view->editor_preview);
        EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(view->editor_preview)));
        panel_widget_set_modified(PANEL_WIDGET(view), FALSE);
        panel_widget_close(PANEL_WIDGET(view));
        spin_for(100);
    }
    EXPECT_EQ(watch.seen(), std::vector<std::string>{});
}

// An index editor whose list holds two hundred rows, a name typed into one of its cells, is closed
// from its tab: it is freed, the toolkit and the program warn of nothing, the server's index is as
// it was, and the next editor opened on it reads it and saves an edit.
TEST(IndexEditor, AnEditorOfManyRowsClosesQuietlyAndTheNextOneWorks) {
    OpenedWorkspace o({"CREATE TABLE t (a int, b int, c int)", "CREATE INDEX t_abc ON t (a, b, c)"});
    WarningWatch watch;
    auto open_editor = [&]() -> CorvaneInterfaceObjectsIndexView* {
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(o.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "t_abc",
                                                                           "corvane-object-index", o.db.name().c_str(), "public", "t_abc", "t", FALSE);
        if (!page) return nullptr;
        g_object_unref(page);  // the workspace keeps its pages
        if (!CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(page)) return nullptr;
        auto* view = CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(page);
        const bool read = spin_until([&] {
            auto* columns = corvane_interface_objects_index_view_get_columns(view);
            return gtk_notebook_get_n_pages(view->book_main) == 4 && columns &&
                   g_list_model_get_n_items(G_LIST_MODEL(gtk_column_view_get_model(columns))) == 3;
        }, kEditorOutcome);
        if (!read) return nullptr;
        panel_widget_raise(PANEL_WIDGET(view));
        return spin_until([&] { return o.current() == G_OBJECT(view); }, 5000) ? view : nullptr;
    };
    auto elements_of = [](CorvaneInterfaceObjectsIndexView* view) {
        return corvane_interface_objects_index_general_postgre_sql_get_elements(
            CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(gtk_notebook_get_nth_page(view->book_main, 0)));
    };
    const std::string stored = o.db.exec("SELECT pg_get_indexdef('t_abc'::regclass)");

    auto* first = open_editor();
    ASSERT_TRUE(first);
    GListStore* elements = elements_of(first);
    for (int i = 0; i < 200; i++) {
        auto item = adopt(gtk_string_object_new("b"));
        g_list_store_append(elements, item.get());
        if (i % 20 == 19) spin_for(10);
    }
    GtkWidget* grid = GTK_WIDGET(corvane_interface_objects_index_view_get_columns(first));
    auto cells = [&] {
        int n = 0;
        std::function<void(GtkWidget*)> count = [&](GtkWidget* w) {
            if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w)) n++;
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) count(c);
        };
        count(grid);
        return n;
    };
    ASSERT_TRUE(spin_until([&] { return cells() >= 5 * 100; }, 15000)) << "the list makes the cells of many rows: " << cells();
    // A name typed into the first row's cell, the caret still in it.
    GtkWidget* name = find_widget(grid, [](GtkWidget* w) {
        return CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w) && corvane_interface_widgets_name_chooser_get_has_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w));
    });
    ASSERT_TRUE(name);
    GtkEditable* entry = corvane_interface_widgets_name_chooser_get_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(name));
    ASSERT_TRUE(gtk_widget_grab_focus(GTK_WIDGET(entry)));
    gtk_editable_set_text(entry, "c");
    spin_for(50);

    GWeakRef gone;
    g_weak_ref_init(&gone, first);
    panel_widget_set_modified(PANEL_WIDGET(first), FALSE);
    panel_widget_close(PANEL_WIDGET(first));
    // Freed with its rows' cells, and a while of the main loop for what the close left to do.
    EXPECT_TRUE(spin_until([&] {
        GObject* object = G_OBJECT(g_weak_ref_get(&gone));
        if (object) g_object_unref(object);
        return !object;
    }, 15000)) << "the editor is freed once closed";
    g_weak_ref_clear(&gone);
    spin_for(500);
    EXPECT_EQ(o.db.exec("SELECT pg_get_indexdef('t_abc'::regclass)"), stored);

    auto* next = open_editor();
    ASSERT_TRUE(next);
    GListStore* rows = elements_of(next);
    auto texts = [&] {
        std::vector<std::string> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(rows)); i++) {
            auto item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(rows), i)));
            out.push_back(gtk_string_object_get_string(item.get()));
        }
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    g_list_store_remove(rows, 1);
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(gtk_notebook_get_nth_page(next->book_main, 0)));
    ASSERT_TRUE(o.activate("index.save"));
    EXPECT_TRUE(spin_until([&] { return !panel_widget_get_modified(PANEL_WIDGET(next)); }, 30000));
    // Read through the catalogue's own snapshot while the save may still run (the index's definition
    // read from the server's caches fails while the index is being made again).
    EXPECT_TRUE(spin_until([&] {
        return o.db.exec("SELECT string_agg(a.attname, ',' ORDER BY a.attnum) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                         "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) WHERE c.relname = 't_abc'") == "a,c";
    }, 30000));
    spin_for(200);
    EXPECT_EQ(o.db.exec("SELECT pg_get_indexdef('t_abc'::regclass)"), "CREATE INDEX t_abc ON public.t USING btree (a, c)");
    EXPECT_EQ(watch.seen(), std::vector<std::string>{});
}
