// The index editor on the test server: an index is loaded into the pages, changed and saved; the
// server holds the result; a CREATE the server refuses keeps the stored index; CONCURRENTLY
// rebuilds beside the stored index; the "index" row commands move, add and remove elements.
#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"

#include "Interface/Actions/index_actions.hpp"
#include "Interface/Objects/Index/index_advanced_postgresql.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Repository/repository_services.hpp"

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
    void open_on(const std::string& object, const std::string& extend) {
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, db.name(), "public", object,
             [this, object] {
                 if (pages() != 4 || !CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(general())) return false;
                 if (entries(general_combo("combo_general_method")) < 2) return false;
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
    EXPECT_EQ(active_id(e.general_combo("combo_general_table")), "Item");
    EXPECT_EQ(active_id(e.general_combo("combo_general_method")), "btree");
    EXPECT_EQ(e.element_texts(), (std::vector<std::string>{"lower(\"Name\") DESC", "size"}));
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("DROP INDEX IF EXISTS \"public\".\"by name\";\nCREATE INDEX \"by name\" ON \"public\".\"Item\"", 0), 0u) << script;

    // An element changed and one added; the stored fill factor, predicate and comment stay.
    e.set_elements({"lower(\"Name\") ASC NULLS FIRST", "size", "id"});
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
    ASSERT_TRUE(select_id(e.general_combo("combo_general_table"), "Item"));
    ASSERT_TRUE(select_id(e.general_combo("combo_general_method"), "gin"));
    e.set_elements({"tags"});
    std::string script = e.preview();
    EXPECT_EQ(script, "CREATE INDEX \"Untitled\" ON \"public\".\"Item\" USING \"gin\" (tags);\n\n");
    corvane_interface_objects_worksheet_set_object(e.sheet, "tags;gin");
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("tags;gin"), "CREATE INDEX \"tags;gin\" ON public.\"Item\" USING gin (tags) ");
    // Saved again: the editor now replaces what it created.
    script = e.preview();
    EXPECT_EQ(script.rfind("DROP INDEX IF EXISTS \"public\".\"tags;gin\";\n", 0), 0u) << script;
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("tags;gin"), "CREATE INDEX \"tags;gin\" ON public.\"Item\" USING gin (tags) ");
}

// The element grid's cells: choosing a part rewrites only that part of the element's text.
TEST(IndexEditor, CellsRewriteOnlyTheirOwnPart) {
    IndexEditor e;
    e.open_on("", "");
    ASSERT_TRUE(select_id(e.general_combo("combo_general_table"), "Item"));
    e.set_elements({"lower(\"Name\") COLLATE \"C\" text_pattern_ops"});
    spin_for(200);
    // The Sort order cell of the first row is the fourth combo of the grid.
    std::vector<GtkComboBox*> combos;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (GTK_IS_COMBO_BOX(w)) combos.push_back(GTK_COMBO_BOX(w));
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    auto find = [&] {
        combos.clear();
        walk(GTK_WIDGET(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(e.general())->view_detail));
        return combos.size() == 5u;
    };
    ASSERT_TRUE(spin_until(find));
    ASSERT_TRUE(gtk_combo_box_set_active_id(combos[3], "DESC"));
    EXPECT_TRUE(spin_until([&] { return e.element_texts() == std::vector<std::string>{"lower(\"Name\") COLLATE \"C\" text_pattern_ops DESC"}; }));
    spin_for(100);
    ASSERT_TRUE(spin_until(find));
    ASSERT_TRUE(gtk_combo_box_set_active_id(combos[4], "LAST"));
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
    EXPECT_TRUE(spin_until([&] { return !panel_widget_get_modified(PANEL_WIDGET(view)); }, 15000));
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
