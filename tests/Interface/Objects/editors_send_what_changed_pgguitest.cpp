// The editors send what the user changed, on the row and the object the user pointed at, checked on
// the test server: a role editor open while another session grants the role a membership revokes
// nothing; a foreign key's "Referenced table" lists the tables of the schema the row names; routine
// parameter names reach the catalogue as typed; a view's loaded definition takes text appended at its
// end; the table designer's Delete takes the row clicked into and says which; a pasted column keeps
// its type when it is renamed; the tabs of two overloads and the close question of a renamed new
// role name what they edit.
#include <algorithm>
#include <functional>

#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/Interface/Objects/Table/table_page_support.hpp"
#include "tests/Interface/real_keys.hpp"

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_relation_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"
#include "Interface/Objects/Routine/function_general_postgresql.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Shell/workspace.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string q(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Roles of the test server made for one test, dropped after it.
struct Roles {
    std::vector<std::string> made;
    ~Roles() {
        PGconn* admin = pg_connect();
        for (auto it = made.rbegin(); it != made.rend(); ++it) PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + q(*it)).c_str()));
        PQfinish(admin);
    }
    std::string make(const std::string& stem, const std::string& options) {
        made.push_back(stem + " " + std::to_string(g_random_int_range(0, 100000000)));
        admin("CREATE ROLE " + q(made.back()) + " " + options);
        return made.back();
    }
    // Runs `sql` as another session does.
    static void admin(const std::string& sql) {
        PGconn* conn = pg_connect();
        pg_exec(conn, sql);
        PQfinish(conn);
    }
};

// `text` as an SQL literal.
std::string lit(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The switch of `role` under the relation page's expander, its rows built as the user opens it and
// asks for more.
GtkSwitch* membership_switch(GtkWidget* relation, const char* expander_id, const std::string& role) {
    auto* expander = ADW_EXPANDER_ROW(gtk_widget_get_template_child(relation, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_RELATION_POSTGRE_SQL, expander_id));
    adw_expander_row_set_expanded(expander, TRUE);
    for (int round = 0; round < 100; round++) {
        spin_for(10);
        if (GtkWidget* found = find_widget(GTK_WIDGET(expander), [&](GtkWidget* w) { return GTK_IS_SWITCH(w) && role == gtk_widget_get_name(w); }))
            return GTK_SWITCH(found);
        GtkWidget* more = find_widget(GTK_WIDGET(expander), [](GtkWidget* w) { return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_name(w), "show_more") == 0; });
        if (!more) return nullptr;
        g_signal_emit_by_name(more, "clicked");
    }
    return nullptr;
}

}  // namespace

// Another session grants the role a group made after the editor opened. A save without an edit sends
// nothing; the editor then shows the membership, so its preview is empty; a comment typed and saved
// is the one statement sent, and the membership stays.
TEST(EditorsSendWhatChanged, ARoleEditorRevokesNoMembershipGrantedElsewhere) {
    Roles roles;
    EditorFixture e;
    auto* view = corvane_interface_objects_role_view_new();
    const std::string role = roles.make("member \"r\"", "LOGIN");
    auto info = [&] { return e.page_at(0); };
    auto name_entry = [&] {
        return GTK_EDITABLE(gtk_widget_get_template_child(info(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, "entry_role_name"));
    };
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, e.db.name(), "public", role, [&] {
        return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(info()) && role == gtk_editable_get_text(name_entry());
    });
    auto preview = [&] { return e.preview(view->preview); };
    ASSERT_EQ(preview(), "\n");

    const std::string group = roles.make("grp later", "NOLOGIN");
    Roles::admin("GRANT " + q(group) + " TO " + q(role));
    auto member = [&] {
        return e.db.exec("SELECT count(*) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles r ON r.oid = m.member "
                         "WHERE g.rolname = " + lit(group) + " AND r.rolname = " + lit(role));
    };
    ASSERT_EQ(member(), "1");

    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(member(), "1");
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(preview(), "\n");  // the editor holds what the server holds
    GtkSwitch* granted = membership_switch(e.page_at(1), "expander_role_groups", group);
    ASSERT_TRUE(granted);
    EXPECT_TRUE(gtk_switch_get_active(granted));
    EXPECT_EQ(preview(), "\n");

    GtkTextBuffer* comment = gtk_text_view_get_buffer(
        GTK_TEXT_VIEW(gtk_widget_get_template_child(info(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, "textview_comment")));
    gtk_text_buffer_set_text(comment, "noted", -1);
    EXPECT_EQ(preview(), "COMMENT ON ROLE " + q(role) + " IS 'noted';\n\n");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(member(), "1");
    EXPECT_EQ(e.db.exec("SELECT shobj_description(oid, 'pg_authid') FROM pg_roles WHERE rolname = " + lit(role)), "noted");
    EXPECT_EQ(preview(), "\n");
}

// "Referenced table" offers the tables of the schema the row names (the page's own when it names
// none), whichever schema the designed table is in.
TEST(EditorsSendWhatChanged, TheForeignKeyTableListFollowsTheChosenSchema) {
    PageFixture f;
    f.db.exec("CREATE SCHEMA \"semi;colon\"; CREATE TABLE \"semi;colon\".\"far t\" (k int PRIMARY KEY); "
              "CREATE TABLE \"semi;colon\".\"Zed\" (k int PRIMARY KEY); CREATE TABLE near (id int); CREATE TABLE child (id int)");
    auto table = catalog_table(f.conn.get(), f.db.name(), "child");
    f.show(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_postgre_sql_page_foreign_new()));
    corvane_interface_objects_work_page_load(f.page, CORVANE_BRENNIC_META_MODEL_META_OBJECT(table.get()));
    corvane_interface_objects_itable_page_row_new_and_append(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(f.page));
    GListModel* rows = rows_of_page(GTK_WIDGET(f.page));
    ASSERT_EQ(g_list_model_get_n_items(rows), 1u);
    auto key = adopt(static_cast<GObject*>(g_list_model_get_item(rows, 0)));
    // The choices a user sees when opening the table cell's list (once: the names of a schema the
    // page has not read yet come into the list after it dropped down).
    auto offered = [&] {
        auto* tables = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(f.cell(key.get(), "refer-table"));
        std::vector<std::string> listed = corvane::test::offered(tables);
        spin_until([&] {
            listed = corvane::test::names_of(tables);
            return listed.size() > 1;
        }, 10000);
        return listed;
    };
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "child", "near"}));
    gtk_editable_set_text(editable_of_cell(f.cell(key.get(), "refer-schema")), "semi;colon");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(key.get())), "semi;colon");
    auto far = offered();
    std::sort(far.begin(), far.end());
    EXPECT_EQ(far, (std::vector<std::string>{"", "Zed", "far t"}));
    EXPECT_TRUE(f.others().empty());
    gtk_editable_set_text(editable_of_cell(f.cell(key.get(), "refer-schema")), "public");
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "child", "near"}));
}

namespace {

using FunctionView = CorvaneInterfaceObjectsFunctionView;

// A bound cell of the parameter grid for `part` (0 direction, 1 name, 2 type, 3 default, 4 test
// value) of the row showing `item`.
GtkWidget* parameter_cell(GtkWidget* general, int part, gpointer item) {
    return find_widget(general, [&](GtkWidget* w) {
        if (g_object_get_data(G_OBJECT(w), "LISTITEM") != item) return false;
        if (part == 2) return bool(GTK_IS_DROP_DOWN(w));
        if (!GTK_IS_ENTRY(w)) return false;
        return g_strcmp0(gtk_entry_get_placeholder_text(GTK_ENTRY(w)), "Paramete name") == 0;
    });
}

std::vector<std::string> items_of(GListModel* list) {
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(list, i)));
        out.push_back(str_or(gtk_string_object_get_string(GTK_STRING_OBJECT(item.get()))));
    }
    return out;
}

}  // namespace

// Names typed into the Name cells, one in mixed case and one with a blank and a quote, are the
// parameters' names in the catalogue, and the cells show them as typed after the save reads the
// routine back.
TEST(EditorsSendWhatChanged, ParameterNamesReachTheCatalogueAsTyped) {
    EditorFixture e;
    FunctionView* view = corvane_interface_objects_function_view_new();
    GtkNotebook* book = corvane_interface_objects_function_view_get_book_main(view);
    auto general = [&] { return e.page_at(0); };
    auto language = [&] {
        return GTK_COMBO_BOX_TEXT(gtk_widget_get_template_child(e.page_at(1), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL,
                                                                "combo_advanced_language"));
    };
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), book, e.db.name(), "public", "", [&] {
        return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(general()) && entries(language()) >= 2;
    });
    auto child = [&](const char* name) { return gtk_widget_get_template_child(general(), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL, name); };
    GListModel* store = G_LIST_MODEL(corvane_interface_objects_imockable_get_store(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(general())));
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(child("expander_parameters")), TRUE);
    auto item = [&](guint row) { return adopt(G_OBJECT(g_list_model_get_item(store, row))); };
    auto cell = [&](guint row, int part) {
        GtkWidget* found = nullptr;
        spin_until([&] {
            auto it = item(row);
            found = parameter_cell(general(), part, it.get());
            return found != nullptr;
        }, 10000);
        return found;
    };
    struct Typed {
        const char* name;
        const char* type;
        const char* row;
    };
    const Typed typed[] = {{"MyArg", "int4", "\"MyArg\" int4"}, {"x \"1\"", "text", "\"x \"\"1\"\"\" text"}};
    for (guint row = 0; row < 2; row++) {
        g_signal_emit_by_name(child("button_append"), "clicked");
        ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(store) == row + 1; }));
        GtkWidget* name = cell(row, 1);
        ASSERT_TRUE(name);
        gtk_editable_set_text(GTK_EDITABLE(name), typed[row].name);
        g_signal_emit_by_name(name, "activate");
        GtkWidget* type = cell(row, 2);
        ASSERT_TRUE(type);
        GListModel* types = gtk_drop_down_get_model(GTK_DROP_DOWN(type));
        guint at = GTK_INVALID_LIST_POSITION;
        for (guint i = 0; types && i < g_list_model_get_n_items(types); i++)
            if (items_of(types)[i] == typed[row].type) at = i;
        ASSERT_NE(at, GTK_INVALID_LIST_POSITION);
        gtk_drop_down_set_selected(GTK_DROP_DOWN(type), at);
        EXPECT_TRUE(spin_until([&] { return items_of(store).size() == row + 1 && items_of(store)[row] == typed[row].row; }, 10000))
            << items_of(store)[row];
        // The cell shows the name as typed.
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(cell(row, 1))), typed[row].name);
    }
    ASSERT_TRUE(select_id(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(child("combo_return_schema")), "pg_catalog"));
    ASSERT_TRUE(select_id(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(child("combo_return_type")), "text"));
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(general()))->buffer),
                             "SELECT \"x \"\"1\"\"\" || \"MyArg\"", -1);
    ASSERT_TRUE(select_id(language(), "sql"));
    corvane_interface_objects_worksheet_set_object(e.sheet, "named args");
    e.save();
    EXPECT_TRUE(e.notes().empty()) << (e.bodies().empty() ? "" : e.bodies().front());
    EXPECT_EQ(e.db.exec("SELECT array_to_string(proargnames, '|') FROM pg_proc WHERE proname = 'named args'"), "MyArg|x \"1\"");
    EXPECT_EQ(e.db.exec("SELECT public.\"named args\"(\"MyArg\" => 7, \"x \"\"1\"\"\" => 'a')"), "a7");
    // Read back from the catalogue, the cells show the names as they were typed.
    ASSERT_TRUE(spin_until([&] { return items_of(store).size() == 2; }));
    for (guint row = 0; row < 2; row++) EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(cell(row, 1))), typed[row].name);
}

// The loaded definition ends without the server's ";", so text appended at its end is part of the
// query; a ";" typed at the end does not reach the statement either.
TEST(EditorsSendWhatChanged, AViewsLoadedDefinitionTakesTextAppendedAtItsEnd) {
    EditorFixture e;
    e.db.exec("CREATE TABLE t (\"Id\" int, note text)");
    e.db.exec("CREATE VIEW v AS SELECT \"Id\", note FROM t WHERE note <> 'x;y' WITH CASCADED CHECK OPTION");
    auto* view = corvane_interface_objects_standard_view_new();
    auto* definition = corvane_interface_objects_standard_view_get_definition(view);
    GtkNotebook* book = GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "book_main"));
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), book, e.db.name(), "public", "v",
           [&] { return e.pages() == 4 && !EditorFixture::text_of(definition).empty(); });
    std::string shown = EditorFixture::text_of(definition);
    EXPECT_NE(shown.find("'x;y'::text"), std::string::npos) << shown;
    ASSERT_NE(shown.find_last_not_of(" \n"), std::string::npos);
    EXPECT_NE(shown[shown.find_last_not_of(" \n")], ';') << shown;
    EXPECT_FALSE(e.modified());

    auto append = [&](const char* text) {
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(GTK_TEXT_BUFFER(definition->buffer), &end);
        gtk_text_buffer_insert(GTK_TEXT_BUFFER(definition->buffer), &end, text, -1);
    };
    append(" AND \"Id\" > 0");
    std::string script = e.preview(corvane_interface_objects_standard_view_get_preview(view));
    EXPECT_NE(script.find("'x;y'::text AND \"Id\" > 0\nWITH CASCADED CHECK OPTION"), std::string::npos) << script;
    e.save();
    EXPECT_TRUE(e.notes().empty()) << (e.bodies().empty() ? "" : e.bodies().front());
    EXPECT_NE(e.db.exec("SELECT pg_get_viewdef('v'::regclass)").find("\"Id\" > 0"), std::string::npos);
    EXPECT_EQ(e.db.exec("SELECT check_option FROM information_schema.views WHERE table_name = 'v'"), "CASCADED");

    append(" AND note <> '' ; \n");
    script = e.preview(corvane_interface_objects_standard_view_get_preview(view));
    EXPECT_NE(script.find("AND note <> ''\nWITH CASCADED CHECK OPTION;"), std::string::npos) << script;
    e.save();
    EXPECT_TRUE(e.notes().empty()) << (e.bodies().empty() ? "" : e.bodies().front());
    EXPECT_NE(e.db.exec("SELECT pg_get_viewdef('v'::regclass)").find("note <> ''::text"), std::string::npos);
}

// After Append the user clicks into the Name cell of another row and deletes: that row is the one
// deleted, and the question names it. In Indexes, Append leaves the new row alone selected and the
// detail pane showing it.
TEST(EditorsSendWhatChanged, TheDesignersDeleteTakesTheRowClickedInto) {
    EditorTab tab("CREATE TABLE t (a int, b text, c date); CREATE INDEX t_b ON t (b) WHERE b <> ''");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    GtkWidget* append = find_widget(GTK_WIDGET(view), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), "table.row_append") == 0;
    });
    ASSERT_TRUE(append);
    GtkWidget* columns = show_tab(view, 0);
    ASSERT_TRUE(click_real(append));
    GListModel* rows = rows_of_page(columns);
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows) == 4; }));
    type_into(cell_of(columns, row_at(columns, 3).get(), "name"), "d");
    auto selected = [&](GListModel* list) { return corvane::ui::selected_positions(GTK_SELECTION_MODEL(list)); };
    EXPECT_EQ(selected(rows), (std::vector<guint>{3}));

    ASSERT_TRUE(click_real(cell_of(columns, row_at(columns, 0).get(), "name")));
    EXPECT_EQ(selected(rows), (std::vector<guint>{0}));
    ASSERT_TRUE(tab.app->activate("table.rows_delete"));
    const char* question = "Are you sure to delete selected rows?";
    ASSERT_TRUE(spin_until([&] { return tab.app->note(question) != nullptr; }));
    EXPECT_STREQ(adw_message_dialog_get_body(tab.app->note(question)), "a");
    tab.app->answer(question, "1");
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows) == 3; }));
    std::vector<std::string> names;
    for (guint i = 0; i < 3; i++) names.push_back(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, i).get())));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));

    GtkWidget* indexes = show_tab(view, 1);
    GListModel* index_rows = rows_of_page(indexes);
    ASSERT_EQ(g_list_model_get_n_items(index_rows), 1u);
    GtkWidget* where = find_widget(indexes, [](GtkWidget* w) {
        const char* p = ui::table_page::edited_property(w);
        return ADW_IS_ENTRY_ROW(w) && p && std::string(p) == "where";
    });
    ASSERT_TRUE(where);
    EXPECT_NE(std::string(gtk_editable_get_text(GTK_EDITABLE(where))), "");
    ASSERT_TRUE(click_real(append));
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(index_rows) == 2; }));
    spin_for(100);
    EXPECT_EQ(selected(index_rows), (std::vector<guint>{1}));
    EXPECT_EQ(ui::table_page::attached(where), row_at(indexes, 1).get());
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(where)), "");
}

// Columns copied from one table and pasted into another keep their types when they are renamed:
// the name's type guess is for a new column that has no type of its own.
TEST(EditorsSendWhatChanged, APastedColumnKeepsItsTypeWhenRenamed) {
    EditorTab tab("CREATE TABLE src (name varchar(20) NOT NULL, qty integer); CREATE TABLE dst (id int)");
    Editor* source = tab.edit("src");
    ASSERT_TRUE(source);
    GtkWidget* columns = show_tab(source, 0);
    gtk_selection_model_select_range(GTK_SELECTION_MODEL(rows_of_page(columns)), 0, 2, TRUE);
    ASSERT_TRUE(tab.app->activate("table.rows_copy"));
    Editor* target = tab.edit("dst");
    ASSERT_TRUE(target);
    ASSERT_NE(target, source);
    columns = show_tab(target, 0);
    ASSERT_TRUE(tab.app->activate("table.rows_paste"));
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows_of_page(columns)) == 3; }));
    const char* renamed[] = {"label", "amount"};
    for (guint i = 1; i < 3; i++) type_into(cell_of(columns, row_at(columns, i).get(), "name"), renamed[i - 1]);
    auto column = [&](guint i) { return CORVANE_BRENNIC_META_MODEL_META_COLUMN(row_at(columns, i).get()); };
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(column(1)), "character varying");
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_length(column(1)), 20u);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(column(2)), "integer");
    // A new column, typed only by its name, still takes the guess.
    ASSERT_TRUE(tab.app->activate("table.row_append"));
    type_into(cell_of(columns, row_at(columns, 3).get(), "name"), "item_id");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(column(3)), "integer");

    ASSERT_TRUE(tab.app->activate("table.save"));
    const std::string layout = "SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod) || ' ' || attnotnull::text, ', ' ORDER BY attnum) "
                               "FROM pg_attribute WHERE attrelid = 'dst'::regclass AND attnum > 0 AND NOT attisdropped";
    EXPECT_TRUE(spin_until([&] { return tab.db.exec(layout).find("item_id") != std::string::npos; }, 15000)) << tab.db.exec(layout);
    EXPECT_EQ(tab.db.exec(layout), "id integer false, label character varying(20) true, amount integer false, item_id integer false");
}

// Two overloads of one name opened from the object list: each tab names its own signature.
TEST(EditorsSendWhatChanged, OverloadTabsNameTheirOwnSignatures) {
    OpenedWorkspace ws({"CREATE TABLE t (x int)", "CREATE FUNCTION \"f;1\"(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a'",
                        "CREATE FUNCTION \"f;1\"(b text) RETURNS text LANGUAGE sql AS 'SELECT b'"});
    ASSERT_TRUE(spin_until([&] {
        auto* schema = static_cast<const char*>(g_object_get_data(G_OBJECT(ws.explorer()), "object-schema"));
        return schema && *schema && !corvane_interface_objects_explorer_view_get_loading(ws.explorer());
    }, 15000));
    GActionGroup* explorer = corvane_interface_helpers_action_helper_lookup_group("explorer");
    ASSERT_TRUE(explorer);
    g_action_group_activate_action(explorer, "function", nullptr);
    GListModel* rows = G_LIST_MODEL(ws.explorer()->selection);
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()) && g_list_model_get_n_items(rows) == 2; },
                           15000));
    gtk_selection_model_select_range(GTK_SELECTION_MODEL(ws.explorer()->selection), 0, 2, TRUE);
    corvane_interface_helpers_action_helper_update_action("explorer", "edit", TRUE);
    g_action_group_activate_action(explorer, "edit", nullptr);
    std::vector<std::string> titles;
    ASSERT_TRUE(spin_until([&] {
        titles.clear();
        gint n = 0;
        auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws.workspace(), &n);
        for (gint i = 0; i < n; i++) {
            if (CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(pages[i])) titles.push_back(str_or(panel_widget_get_title(PANEL_WIDGET(pages[i]))));
            g_object_unref(pages[i]);
        }
        g_free(pages);
        return titles.size() == 2;
    }, 15000));
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"f;1(a integer)", "f;1(b text)"}));
}

// A role created in a new role editor and then renamed: the close question names it as it is now.
TEST(EditorsSendWhatChanged, TheCloseQuestionOfARenamedNewRoleNamesIt) {
    Roles roles;
    const std::string first = "made " + std::to_string(g_random_int_range(0, 100000000)), second = first + " renamed";
    roles.made = {first, second};
    OpenedWorkspace ws;
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW, "New server role", "",
                                                                        ws.db.name().c_str(), "public", "", "server", FALSE);
    ASSERT_TRUE(sheet);
    g_object_unref(sheet);
    GtkWidget* page = GTK_WIDGET(sheet);
    auto* view = CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(page);
    auto info = [&] { return gtk_notebook_get_n_pages(view->book_main) == 4 ? gtk_notebook_get_nth_page(view->book_main, 0) : nullptr; };
    ASSERT_TRUE(spin_until([&] { return info() && CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(info()); }, 15000));
    spin_for(200);
    auto child = [&](const char* name) { return gtk_widget_get_template_child(info(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, name); };
    auto save = [&] {
        bool done = false;
        corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
        EXPECT_TRUE(spin_until([&] { return done; }, 20000));
        spin_for(100);
    };
    gtk_editable_set_text(GTK_EDITABLE(child("entry_role_name")), first.c_str());
    save();
    ASSERT_EQ(ws.db.exec("SELECT count(*) FROM pg_roles WHERE rolname = '" + first + "'"), "1");
    gtk_editable_set_text(GTK_EDITABLE(child("entry_role_name")), second.c_str());
    save();
    ASSERT_EQ(ws.db.exec("SELECT count(*) FROM pg_roles WHERE rolname = '" + second + "'"), "1");
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(child("textview_comment"))), "unsaved", -1);
    ASSERT_TRUE(panel_widget_get_modified(PANEL_WIDGET(page)));
    panel_widget_raise(PANEL_WIDGET(page));
    corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(ws.workspace()));
    AdwMessageDialog* dialog = nullptr;
    ASSERT_TRUE(spin_until([&] {
        auto shown = visible_windows(PANEL_TYPE_SAVE_DIALOG);
        dialog = shown.empty() ? nullptr : ADW_MESSAGE_DIALOG(shown.front());
        return dialog != nullptr;
    }, 10000));
    const std::string asked = std::string(str_or(adw_message_dialog_get_heading(dialog))) + " " + str_or(adw_message_dialog_get_body(dialog));
    EXPECT_NE(asked.find(second), std::string::npos) << asked;
    EXPECT_EQ(asked.find("New server role"), std::string::npos) << asked;
    adw_message_dialog_response(dialog, "discard");
    spin_for(200);
}
