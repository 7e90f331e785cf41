// The table editor in the running program: a table designed through its pages, saved under a name,
// opened again and changed; the preview of a change; a failing save; the table actions.
#include "tests/Interface/Objects/Table/table_editor_support.hpp"

#include <json-glib/json-glib.h>

#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Objects/Table/PostgreSQL/revealed_selection.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/warning_watch.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

enum Tab { kColumns = 0, kIndexes, kForeign, kUniques, kChecks, kExcludes, kRules, kTriggers, kOptions, kComment };

bool activate(EditorTab& tab, const char* action) { return tab.app->activate(action); }

std::string catalog(ScratchDb& db, const std::string& sql) { return db.exec(sql); }

// Answers the table-name prompt with `name`.
void name_the_table(EditorTab& tab, const char* name) {
    GtkWindow* prompt = nullptr;
    ASSERT_TRUE(spin_until([&] {
        prompt = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_INPUT_DIALOG(w); });
        return prompt != nullptr;
    }));
    EXPECT_STREQ(gtk_window_get_title(prompt), "Corvane");
    GtkWidget* entry = find_widget(GTK_WIDGET(prompt), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "Untitled");
    gtk_editable_set_text(GTK_EDITABLE(entry), name);
    gtk_widget_activate(find_button(GTK_WIDGET(prompt), "_Ok"));
}

}  // namespace

TEST(TableEditor, ANewTableIsDesignedSavedReopenedAndChanged) {
    EditorTab tab("CREATE TABLE parent (id int PRIMARY KEY)");
    ASSERT_TRUE(activate(tab, "workspace.table"));
    Editor* view = tab.editor();
    ASSERT_TRUE(view);
    EXPECT_EQ(tab_titles(view), (std::vector<std::string>{"Columns", "Indexes", "Foreign keys", "Uniques", "Checks", "Excludes", "Rules", "Triggers",
                                                   "Options", "Comment", "SQL Preview"}));
    EXPECT_FALSE(tab.dirty(view));

    // Columns: three new rows, named; the names suggest their types.
    GtkWidget* columns = show_tab(view, kColumns);
    for (int i = 0; i < 3; i++) ASSERT_TRUE(activate(tab, "table.row_append"));
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 3u);
    EXPECT_TRUE(tab.dirty(view));
    const char* names[] = {"id", "parent_id", "label"};
    for (guint i = 0; i < 3; i++) type_into(cell_of(columns, row_at(columns, i).get(), "name"), names[i]);
    auto id = row_at(columns, 0);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(CORVANE_BRENNIC_META_MODEL_META_COLUMN(id.get())), "integer");
    // The type cell shows the guess at once.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(gtk_combo_box_get_child(GTK_COMBO_BOX(cell_of(columns, id.get(), "raw-type"))))),
                 "integer");
    // Its list, opened with the popup key, holds the types; the cell keeps showing the guess, and a
    // type picked from the list is the column's.
    {
        auto* type = GTK_COMBO_BOX(cell_of(columns, id.get(), "raw-type"));
        // Before it has its list, the arrow takes a click: the first click opens the list.
        GtkWidget* arrow = find_widget(GTK_WIDGET(type), [](GtkWidget* w) { return GTK_IS_TOGGLE_BUTTON(w); });
        ASSERT_TRUE(arrow);
        EXPECT_TRUE(gtk_widget_is_sensitive(arrow));
        g_signal_emit_by_name(type, "popup");
        gtk_combo_box_popdown(type);
        GtkTreeModel* types = gtk_combo_box_get_model(type);
        ASSERT_NE(types, nullptr);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(gtk_combo_box_get_child(type))), "integer");
        // The types sit under their groups.
        auto pick = [&](const char* name) {
            struct Find { const char* name; GtkTreeIter at; bool found = false; } find{name, {}};
            gtk_tree_model_foreach(types, [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* it, gpointer d) -> gboolean {
                auto* f = static_cast<Find*>(d);
                CString text;
                gtk_tree_model_get(m, it, 0, text.out(), -1);
                if (g_strcmp0(text.get(), f->name) == 0) {
                    f->at = *it;
                    f->found = true;
                }
                return f->found;
            }, &find);
            ASSERT_TRUE(find.found) << name;
            gtk_combo_box_set_active_iter(type, &find.at);
        };
        pick("bigint");
        EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(CORVANE_BRENNIC_META_MODEL_META_COLUMN(id.get())), "bigint");
        pick("integer");
        EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(CORVANE_BRENNIC_META_MODEL_META_COLUMN(id.get())), "integer");
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_switch_set_active(GTK_SWITCH(cell_of(columns, id.get(), "is-primary-key")), TRUE);

    // A foreign key, a check and an exclusion, each on its own tab.
    GtkWidget* foreign = show_tab(view, kForeign);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto fk = row_at(foreign, 0);
    type_into(cell_of(foreign, fk.get(), "name"), "to parent");
    type_into(cell_of(foreign, fk.get(), "local-columns"), "parent_id");
    type_into(cell_of(foreign, fk.get(), "refer-table"), "parent");
    type_into(cell_of(foreign, fk.get(), "refer-columns"), "id");
    type_into(cell_of(foreign, fk.get(), "delete-action"), "CASCADE");
    GtkWidget* checks = show_tab(view, kChecks);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto check = row_at(checks, 0);
    type_into(cell_of(checks, check.get(), "name"), "label set");
    type_into(cell_of(checks, check.get(), "check"), "label <> ''");
    GtkWidget* excludes = show_tab(view, kExcludes);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto exclude = row_at(excludes, 0);
    type_into(cell_of(excludes, exclude.get(), "name"), "one label");
    type_into(cell_of(excludes, exclude.get(), "index-method"), "btree");
    type_into(cell_of(excludes, exclude.get(), "elements"), "label WITH =");

    // The preview of a new table is its CREATE statement.
    std::string script = preview_text(view);
    EXPECT_EQ(script.rfind("CREATE TABLE ", 0), 0u) << script;
    EXPECT_NE(script.find("CONSTRAINT \"to parent\" FOREIGN KEY (\"parent_id\") REFERENCES \"public\".\"parent\" (\"id\") ON DELETE CASCADE"),
              std::string::npos)
        << script;

    // Save asks for the name, creates the table and turns the editor into one of an existing table.
    ASSERT_TRUE(activate(tab, "table.save"));
    name_the_table(tab, "my table");
    ASSERT_TRUE(spin_until([&] { return catalog(tab.db, "SELECT count(*) FROM pg_class WHERE relname = 'my table'") == "1"; }, 10000));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(catalog(tab.db, "SELECT string_agg(conname || ' ' || contype::text, ', ' ORDER BY conname) FROM pg_constraint "
                              "WHERE conrelid = '\"my table\"'::regclass"),
              "label set c, my table_pkey p, one label x, to parent f");
    EXPECT_EQ(catalog(tab.db, "SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod) || ' ' || attnotnull, ', ' "
                              "ORDER BY attnum) FROM pg_attribute WHERE attrelid = '\"my table\"'::regclass AND attnum > 0"),
              // The name guessed parent_id's type only: it takes NULL, as the user left it.
              "id integer true, parent_id integer false, label character varying(64) false");
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_object(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view)), "my table");
    EXPECT_FALSE(tab.dirty(view));
    // Nothing is left to do: the preview is empty.
    EXPECT_EQ(preview_text(view), "");

    // Opened again from the catalogue: the pages show the saved table.
    Editor* again = tab.edit("my table");
    ASSERT_TRUE(again);
    ASSERT_NE(again, view);
    EXPECT_FALSE(tab.dirty(again));
    EXPECT_EQ(preview_text(again), "");
    columns = show_tab(again, kColumns);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 3u);
    // A rename keeps the column's type; a type typed in is a type change.
    auto label = row_at(columns, 2);
    type_into(cell_of(columns, label.get(), "name"), "title");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(CORVANE_BRENNIC_META_MODEL_META_COLUMN(label.get())),
                 "character varying");
    type_into(cell_of(columns, row_at(columns, 1).get(), "raw-type"), "bigint");
    EXPECT_TRUE(tab.dirty(again));
    script = preview_text(again);
    EXPECT_NE(script.find("ALTER TABLE \"public\".\"my table\" RENAME COLUMN \"label\" TO \"title\";"), std::string::npos) << script;
    EXPECT_NE(script.find("ALTER TABLE \"public\".\"my table\" ALTER COLUMN \"parent_id\" TYPE bigint USING \"parent_id\"::bigint;"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find("\"title\" TYPE"), std::string::npos) << script;
    ASSERT_TRUE(activate(tab, "table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(catalog(tab.db, "SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' ORDER BY attnum) "
                              "FROM pg_attribute WHERE attrelid = '\"my table\"'::regclass AND attnum > 0"),
              "id integer, parent_id bigint, title character varying(64)");
    EXPECT_FALSE(tab.dirty(again));
    EXPECT_EQ(preview_text(again), "");
}

TEST(TableEditor, AFailingSaveUndoesEverythingAndKeepsTheEdits) {
    EditorTab tab("CREATE TABLE t (a int, b text, c int); INSERT INTO t VALUES (1, 'not a number', 3);");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    auto a = row_at(columns, 0);
    auto b = row_at(columns, 1);
    type_into(cell_of(columns, a.get(), "name"), "a2");
    type_into(cell_of(columns, b.get(), "raw-type"), "integer");
    ASSERT_TRUE(activate(tab, "table.save"));
    // The rename ran first; the type change failed; both are undone and the reason is shown.
    ASSERT_TRUE(spin_until([&] { return !tab.app->notes().empty(); }));
    // The heading says what failed; the server's message is the body.
    AdwMessageDialog* note = tab.app->note("Failed to save table");
    ASSERT_TRUE(note) << testing::PrintToString(tab.app->notes());
    std::string body = str_or(adw_message_dialog_get_body(note));
    EXPECT_NE(body.find("invalid input syntax for type integer"), std::string::npos) << body;
    EXPECT_EQ(catalog(tab.db, "SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' ORDER BY attnum) "
                              "FROM pg_attribute WHERE attrelid = 't'::regclass AND attnum > 0"),
              "a integer, b text, c integer");
    // The edits are still there, and still to be saved.
    EXPECT_TRUE(tab.dirty(view));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(a.get())), "a2");
    tab.app->close_toplevels();
    std::string script = preview_text(view);
    EXPECT_NE(script.find("RENAME COLUMN \"a\" TO \"a2\""), std::string::npos) << script;
    EXPECT_NE(script.find("ALTER COLUMN \"b\" TYPE integer"), std::string::npos) << script;
}

TEST(TableEditor, AColumnInsertedBetweenOthersIsAddedOnly) {
    EditorTab tab("CREATE TABLE t (a int, b text, c int)");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(columns)), 0, TRUE);
    ASSERT_TRUE(activate(tab, "table.row_insert"));
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 4u);
    auto added = row_at(columns, 1);
    type_into(cell_of(columns, added.get(), "name"), "between");
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_ordinal(CORVANE_BRENNIC_META_MODEL_META_COLUMN(row_at(columns, 3).get())), 4);
    EXPECT_EQ(preview_text(view), "ALTER TABLE \"public\".\"t\" ADD COLUMN \"between\" varchar(64);");
}

// A wide table's rows are all on the page at once while the view makes their cells a few at a time:
// a cell made late edits its column as any other.
TEST(TableEditor, AWideTablesCellsComeStepByStepAndEditAlike) {
    std::string create = "CREATE TABLE w (c1 int";
    for (int i = 2; i <= 80; i++) create += ", c" + std::to_string(i) + " int";
    EditorTab tab(create + ")");
    Editor* view = tab.edit("w");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 80u) << "the page holds every column from the start";
    auto late = row_at(columns, 70);
    // Its cells come after the first rows' (in idle turns, slow on a busy machine).
    EXPECT_TRUE(spin_until([&] {
        return find_widget(columns, [&](GtkWidget* w) { return g_object_get_data(G_OBJECT(w), "ListItem") == late.get(); }) != nullptr;
    }, 60000));
    // A list view keeps the rows it does not show unmapped: the user scrolls down to the row.
    GtkWidget* list = find_widget(columns, [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
    GtkWidget* scroller = list ? gtk_widget_get_ancestor(list, GTK_TYPE_SCROLLED_WINDOW) : nullptr;
    ASSERT_TRUE(scroller);
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
    // Rows are of one height: the row's place is its share of the list's height.
    const double n = g_list_model_get_n_items(rows_of_page(columns));
    EXPECT_TRUE(spin_until([&] {
        const double upper = gtk_adjustment_get_upper(adjustment), page = gtk_adjustment_get_page_size(adjustment);
        gtk_adjustment_set_value(adjustment, upper * 70.5 / n - page / 2);
        return find_widget(columns, [&](GtkWidget* w) {
                   auto* p = ui::table_page::edited_property(w);
                   return p && std::string(p) == "name" && g_object_get_data(G_OBJECT(w), "ListItem") == late.get() && gtk_widget_get_mapped(w);
               }) != nullptr;
    }, 60000));
    type_into(cell_of(columns, late.get(), "name"), "late");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(late.get())), "late");
    EXPECT_EQ(preview_text(view), "ALTER TABLE \"public\".\"w\" RENAME COLUMN \"c71\" TO \"late\";");
}

TEST(TableEditor, RowCommandsFollowTheTabAndMarkItDirty) {
    EditorTab tab("CREATE TABLE t (a int, b text)");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    auto button = [&](const char* action) {
        return find_widget(GTK_WIDGET(view), [&](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), action) == 0;
        });
    };
    // Save follows the editor's modified state; the row buttons the kind of tab.
    EXPECT_FALSE(gtk_widget_get_sensitive(button("table.save")));
    GtkWidget* columns = show_tab(view, kColumns);
    EXPECT_TRUE(gtk_widget_get_sensitive(button("table.row_append")));
    show_tab(view, kComment);
    EXPECT_FALSE(gtk_widget_get_sensitive(button("table.row_append")));
    EXPECT_FALSE(gtk_widget_get_sensitive(button("table.rows_moveup")));
    // On a tab without rows the row commands do nothing.
    ASSERT_TRUE(activate(tab, "table.row_append"));
    EXPECT_FALSE(tab.dirty(view));

    // Cut marks the tab and the editor.
    columns = show_tab(view, kColumns);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(columns)), 1, TRUE);
    ASSERT_TRUE(activate(tab, "table.rows_cut"));
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 1u);
    EXPECT_TRUE(tab.dirty(view));
    EXPECT_TRUE(gtk_widget_get_sensitive(button("table.save")));
    EXPECT_EQ(preview_text(view), "ALTER TABLE \"public\".\"t\" DROP COLUMN \"b\";");

    // Delete asks first; "No" keeps the rows.
    columns = show_tab(view, kColumns);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(columns)), 0, TRUE);
    ASSERT_TRUE(activate(tab, "table.rows_delete"));
    ASSERT_TRUE(spin_until([&] { return tab.app->note("Are you sure to delete selected rows?") != nullptr; }));
    tab.app->answer("Are you sure to delete selected rows?", "0");
    spin_for(50);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 1u);
    ASSERT_TRUE(activate(tab, "table.rows_delete"));
    ASSERT_TRUE(spin_until([&] { return tab.app->note("Are you sure to delete selected rows?") != nullptr; }));
    tab.app->answer("Are you sure to delete selected rows?", "1");
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows_of_page(columns)) == 0; }));

    // The pasted rows come back after the cut.
    ASSERT_TRUE(activate(tab, "table.rows_paste"));
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows_of_page(columns)) == 1; }));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, 0).get())), "b");

    // The table actions act on a table editor only: another page leaves them without effect.
    ASSERT_TRUE(activate(tab, "workspace.query"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(tab.current()); }));
    auto before = tab.app->dialogs().size();
    ASSERT_TRUE(activate(tab, "table.save"));
    spin_for(50);
    EXPECT_EQ(tab.app->dialogs().size(), before);
}

TEST(TableEditor, ATableThatCannotBeReadIsNeverAltered) {
    EditorTab tab("CREATE TABLE t (a int)");
    Editor* view = tab.edit("missing");
    ASSERT_TRUE(view);
    ASSERT_TRUE(spin_until([&] { return !tab.app->notes().empty(); }));
    EXPECT_EQ(tab.app->notes()[0].rfind("Failed to load table: ", 0), 0u) << tab.app->notes()[0];
    tab.app->close_toplevels();
    GtkWidget* columns = show_tab(view, kColumns);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 0u);
    // The empty pages would drop every column: the preview refuses and so does the save.
    EXPECT_EQ(preview_text(view), "");
    ASSERT_TRUE(spin_until([&] { return !tab.app->notes().empty(); }));
    EXPECT_NE(tab.app->notes()[0].find("could not be read"), std::string::npos) << tab.app->notes()[0];
}

TEST(TableEditor, AnEmptyNameSavesNothing) {
    EditorTab tab("CREATE TABLE kept (a int)");
    ASSERT_TRUE(activate(tab, "workspace.table"));
    Editor* view = tab.editor();
    ASSERT_TRUE(view);
    show_tab(view, kColumns);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    ASSERT_TRUE(activate(tab, "table.save"));
    name_the_table(tab, "");
    spin_for(50);
    EXPECT_EQ(catalog(tab.db, "SELECT string_agg(relname, ',') FROM pg_class WHERE relkind = 'r' AND relnamespace = 'public'::regnamespace"), "kept");
    EXPECT_TRUE(tab.dirty(view));
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_object(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view)), "");
}

// The object tree's Edit and New on a table, and the object list's Edit and New, open the editor: on
// the selected table with its columns, or on a new table of the listed schema.
TEST(TableEditor, TheTreeAndTheObjectListOpenIt) {
    EditorTab tab("CREATE TABLE t (a int, b text)");
    // The tree has selected the first table, which the object list shows.
    GActionGroup* tree = corvane_interface_helpers_action_helper_lookup_group("repository");
    ASSERT_TRUE(tree);
    ASSERT_TRUE(g_action_group_get_action_enabled(tree, "edit"));
    g_action_group_activate_action(tree, "edit", nullptr);
    Editor* edited = tab.editor();
    ASSERT_TRUE(edited);
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_schema(CORVANE_INTERFACE_OBJECTS_WORKSHEET(edited)), "public");
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_object(CORVANE_INTERFACE_OBJECTS_WORKSHEET(edited)), "t");
    GtkWidget* columns = show_tab(edited, kColumns);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 2u);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, 1).get())), "b");
    EXPECT_EQ(preview_text(edited), "");

    ASSERT_TRUE(g_action_group_get_action_enabled(tree, "append"));
    g_action_group_activate_action(tree, "append", nullptr);
    ASSERT_TRUE(spin_until([&] { return tab.current() != G_OBJECT(edited) && CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(tab.current()); }));
    auto* fresh = CORVANE_INTERFACE_OBJECTS_WORKSHEET(tab.current());
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_schema(fresh), "public");
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_object(fresh), "");

    // The object list: Edit on its table row.
    GActionGroup* list = corvane_interface_helpers_action_helper_lookup_group("explorer");
    ASSERT_TRUE(list);
    auto* explorer = CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(corvane_interface_contracts_ide_iworkspace_get_explorer(tab.workspace()));
    corvane_interface_contracts_ide_iworkspace_show_worksheet(tab.workspace(), CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(explorer));
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(explorer->selection)), 1u);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(explorer->selection), 0, TRUE);
    ASSERT_TRUE(spin_until([&] { return g_action_group_get_action_enabled(list, "edit"); }));
    g_action_group_activate_action(list, "edit", nullptr);
    auto* again = CORVANE_INTERFACE_OBJECTS_WORKSHEET(tab.editor());
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_object(again), "t");
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_schema(again), "public");
    columns = show_tab(CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(again), kColumns);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 2u);
}

namespace {

// An editor of its own in a window of its own, on a connection of its own.
struct LoneEditor {
    Ref<CorvaneBrennicContractsDatabaseIConnection> conn;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Editor* view = corvane_interface_objects_table_view_new();
    LoneEditor(const std::string& database, const char* table) : conn(open_connection(database)) {
        gtk_window_set_default_size(window, 900, 700);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                              database.c_str(), "public", table, "");
    }
    ~LoneEditor() {
        if (window) gtk_window_destroy(window);
        spin_for(10);
    }
};

std::string json_of(GObject* row) {
    JsonNode* node = json_gobject_serialize(row);
    CString text(json_to_string(node, FALSE));
    json_node_unref(node);
    return text.get();
}

std::vector<std::string> rows_as_json(GtkWidget* page) {
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(rows_of_page(page)); i++) out.push_back(json_of(row_at(page, i).get()));
    return out;
}

}  // namespace

TEST(TableEditor, ItsTableIsReadOffTheMainLoopAndThenShown) {
    ScratchDb db{"tr"};
    db.exec("CREATE TABLE t (a int, b text)");
    LoneEditor e(db.name(), "t");
    // Nothing of the table yet: the tabs are there, empty, and take no edits.
    EXPECT_TRUE(corvane_interface_objects_table_view_get_loading(e.view));
    GtkNotebook* book = book_of(e.view);
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(book)));
    GtkWidget* columns = gtk_notebook_get_nth_page(book, kColumns);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 0u);
    wait_loaded(e.view);
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(book)));
    EXPECT_EQ(tab_titles(e.view), (std::vector<std::string>{"Columns", "Indexes", "Foreign keys", "Uniques", "Checks", "Excludes", "Rules",
                                                            "Triggers", "Options", "Comment", "SQL Preview"}));
    columns = show_tab(e.view, kColumns);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 2u);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, 1).get())), "b");
    EXPECT_FALSE(corvane_interface_objects_worksheet_get_dirty(CORVANE_INTERFACE_OBJECTS_WORKSHEET(e.view)));
    EXPECT_EQ(preview_text(e.view), "");
}

TEST(TableEditor, AnEditorClosedWhileItReadsItsTableGoesQuietly) {
    ScratchDb db{"tc"};
    db.exec("CREATE TABLE t (a int, b text)");
    {
        // Closed at once: the read comes back to nothing.
        LoneEditor e(db.name(), "t");
        ASSERT_TRUE(corvane_interface_objects_table_view_get_loading(e.view));
        gtk_window_destroy(e.window);
        e.window = nullptr;
        spin_for(500);
    }
    {
        // Closed while a load waits for the read: the load ends all the same.
        LoneEditor e(db.name(), "t");
        bool done = false;
        corvane_interface_contracts_ide_iworksheet_load(
            CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(e.view),
            [](GObject* source, GAsyncResult* result, gpointer d) {
                corvane_interface_contracts_ide_iworksheet_load_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(source), result);
                *static_cast<bool*>(d) = true;
            },
            &done);
        gtk_window_destroy(e.window);
        e.window = nullptr;
        EXPECT_TRUE(spin_until([&] { return done; }));
        spin_for(500);
    }
    {
        // Disposed while it reads (a held view): it takes nothing from the read.
        LoneEditor e(db.name(), "t");
        auto held = retain(e.view);
        gtk_window_destroy(e.window);
        e.window = nullptr;
        g_object_run_dispose(G_OBJECT(held.get()));
        spin_for(500);
        EXPECT_FALSE(corvane_interface_objects_table_view_get_loading(held.get()));
        EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(
                      corvane_brennic_meta_model_meta_table_get_columns(corvane_interface_objects_table_view_get_table(held.get())))),
                  0);
    }
}

TEST(TableEditor, ASaveKeepsTheRowsItLeftAloneAndReopensAlike) {
    EditorTab tab("CREATE TABLE t (a int PRIMARY KEY, b text, c numeric(12,2) NOT NULL DEFAULT 0)");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 3u);
    auto a = row_at(columns, 0), c = row_at(columns, 2);
    type_into(cell_of(columns, row_at(columns, 1).get(), "name"), "bee");
    ASSERT_TRUE(activate(tab, "table.save"));
    EXPECT_TRUE(corvane_interface_objects_table_view_get_loading(view)) << "the table is read back";
    wait_loaded(view);
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_FALSE(tab.dirty(view));
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 3u);
    EXPECT_EQ(row_at(columns, 0).get(), a.get());
    EXPECT_EQ(row_at(columns, 2).get(), c.get());
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, 1).get())), "bee");
    // The table the view holds is the one it shows.
    auto* listed = corvane_brennic_meta_model_meta_table_get_columns(corvane_interface_objects_table_view_get_table(view));
    for (gint i = 0; i < 3; i++) {
        auto item = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(listed), i)));
        EXPECT_EQ(item.get(), row_at(columns, guint(i)).get());
    }
    EXPECT_EQ(preview_text(view), "");
    // Opened afresh: the same rows.
    LoneEditor fresh(tab.db.name(), "t");
    wait_loaded(fresh.view);
    EXPECT_EQ(rows_as_json(show_tab(fresh.view, kColumns)), rows_as_json(show_tab(view, kColumns)));
}

// A paste that adds no row changes nothing: the editor stays unmodified (its tab closes without a
// question) and the note says why the clipboard could not be taken.
TEST(TableEditor, AFailedPasteLeavesTheEditorUnmodifiedAndSaysWhy) {
    EditorTab tab("CREATE TABLE t (a int, b text)");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    GdkClipboard* clipboard = gtk_widget_get_clipboard(columns);
    const struct {
        const char* text;  // NULL: the clipboard holds no text at all
        const char* reason;
    } cases[] = {
        {"not json at all", "Parse error"},
        {"", "The pasted text holds no JSON document"},
        {"{\"index\": [{\"name\": \"i\"}]}", "Data type not match"},
        {"{\"column\": [1, \"x\", null]}", "The clipboard holds no column to paste"},
        {"{\"column\": {}}", "The clipboard holds no column to paste"},
        {nullptr, "Failed to paste data: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no text)");
        if (c.text) {
            gdk_clipboard_set_text(clipboard, c.text);
        } else {
            GBytes* bytes = g_bytes_new_static("\x89PNG", 4);
            auto provider = adopt(gdk_content_provider_new_for_bytes("image/png", bytes));
            g_bytes_unref(bytes);
            gdk_clipboard_set_content(clipboard, provider.get());
        }
        ASSERT_TRUE(activate(tab, "table.rows_paste"));
        ASSERT_TRUE(spin_until([&] { return !tab.app->notes().empty(); }));
        std::string note = tab.app->notes()[0];
        EXPECT_EQ(note.rfind("Failed to paste data: ", 0), 0u) << note;
        EXPECT_NE(note.find(c.reason), std::string::npos) << note;
        tab.app->close_toplevels();
        spin_for(50);
        EXPECT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 2u);
        EXPECT_FALSE(tab.dirty(view));
        EXPECT_EQ(preview_text(view), "");
        columns = show_tab(view, kColumns);
    }
}


// A table of 200 columns edited from the keyboard, where the view shows a few of its rows: Enter in
// a name takes the caret on to the next row's name; the row with the caret scrolled out of view
// keeps its text unselected, and Tab from it brings the row back with the next cell's text selected.
// GTK has nothing to warn about on the way (an entry given the caret while hidden selected its text
// and blinked over it).
TEST(TableEditor, EditingCellsOfAWideTablePrintsNoToolkitWarning) {
    std::string create = "CREATE TABLE w (c1 int";
    for (int i = 2; i <= 200; i++) create += ", c" + std::to_string(i) + " int";
    EditorTab tab(create + ")");
    Editor* view = tab.edit("w");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, kColumns);
    GtkWidget* list = find_widget(columns, [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
    ASSERT_TRUE(list);
    ASSERT_TRUE(real_keys_available(list));
    auto* shown = CORVANE_INTERFACE_OBJECTS_REVEALED_SELECTION(gtk_column_view_get_model(GTK_COLUMN_VIEW(list)));
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_revealed_selection_get_pending(shown); }, 60000));
    auto name_of = [&](guint i) {
        return std::string(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, i).get())));
    };
    // The cell with the caret, and the row and property it edits.
    auto caret = [&]() -> std::pair<GtkWidget*, std::string> {
        GtkWidget* cell = gtk_root_get_focus(gtk_widget_get_root(list));
        while (cell && !ui::table_page::edited_property(cell)) cell = gtk_widget_get_parent(cell);
        return {cell, cell ? ui::table_page::edited_property(cell) : ""};
    };
    auto caret_in = [&](guint i, const char* property) {
        auto [cell, edits] = caret();
        return cell && edits == property && g_object_get_data(G_OBJECT(cell), "ListItem") == row_at(columns, i).get() &&
               gtk_widget_get_mapped(cell);
    };
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto editable_of = [](GtkWidget* cell) {
        return GTK_EDITABLE(GTK_IS_COMBO_BOX(cell) ? gtk_combo_box_get_child(GTK_COMBO_BOX(cell)) : cell);
    };
    G_GNUC_END_IGNORE_DEPRECATIONS
    auto whole_text_selected = [&](GtkWidget* cell) {
        int start = 0, end = 0;
        GtkEditable* editable = editable_of(cell);
        return gtk_editable_get_selection_bounds(editable, &start, &end) && start == 0 &&
               end == int(g_utf8_strlen(gtk_editable_get_text(editable), -1));
    };

    WarningWatch warnings;
    auto warned = [&] {
        std::string all;
        for (const auto& line : warnings.seen()) all += line + "\n";
        return all;
    };
    ASSERT_TRUE(click_real(cell_of(columns, row_at(columns, 0).get(), "name")));
    type_real(list, "_a");
    EXPECT_EQ(name_of(0), "c1_a");
    // Enter: the caret goes on to the next name, in view, with its text selected; typing replaces it.
    for (guint i = 1; i <= 3; i++) {
        send_real_key(list, GDK_KEY_Return);
        ASSERT_TRUE(spin_until([&] { return caret_in(i, "name") && whole_text_selected(caret().first); })) << "row " << i;
        type_real(list, "n" + std::to_string(i));
        EXPECT_EQ(name_of(i), "n" + std::to_string(i));
    }

    // The user scrolls far down: the row with the caret is hidden, with its text as it was.
    GtkWidget* held = caret().first;
    ASSERT_TRUE(held);
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(find_widget(list, [](GtkWidget* w) { return GTK_IS_LIST_VIEW(w); })));
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_upper(adjustment) * 0.6);
    ASSERT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(held); }));
    spin_for(300);  // the window moves the caret off the hidden row, and the list gives it back
    EXPECT_EQ(caret().first, held);
    EXPECT_FALSE(whole_text_selected(held)) << "a hidden cell selects nothing";
    EXPECT_EQ(name_of(3), "n3");
    EXPECT_EQ(warned(), "");

    // Tab goes on to the type in that row, which comes back into view with the type selected.
    send_real_key(list, GDK_KEY_Tab);
    ASSERT_TRUE(spin_until([&] { return caret_in(3, "raw-type") && whole_text_selected(caret().first); }));
    type_real(list, "text");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(CORVANE_BRENNIC_META_MODEL_META_COLUMN(row_at(columns, 3).get())),
                 "text");
    spin_for(300);  // a caret blinking over a selection is told at the next frames

    EXPECT_EQ(warned(), "");
    EXPECT_EQ(preview_text(view), "ALTER TABLE \"public\".\"w\" RENAME COLUMN \"c1\" TO \"c1_a\";\n"
                                  "ALTER TABLE \"public\".\"w\" RENAME COLUMN \"c2\" TO \"n1\";\n"
                                  "ALTER TABLE \"public\".\"w\" RENAME COLUMN \"c3\" TO \"n2\";\n"
                                  "ALTER TABLE \"public\".\"w\" RENAME COLUMN \"c4\" TO \"n3\";\n"
                                  "ALTER TABLE \"public\".\"w\" ALTER COLUMN \"n3\" TYPE text USING \"n3\"::text;");
}
