// What the editors, the query builder and the table designer give is exactly what the user built,
// checked on the test server: an overloaded function opened from the object list changes only
// that overload (and its preview shows the drop its save runs), a role's expiry is set and cleared,
// a materialized view made again keeps its grants and comments, the builder's statement runs after
// a condition row is removed or left without a value, a column named like a key is added to a
// table that has rows, and an object an editor makes or renames shows in the object list and the
// object tree as soon as it is saved.
#include <algorithm>

#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"

#include "Brennic/Meta/meta_column.hpp"
#include "Interface/Builder/builder_view.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Repository/repository_pane.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string q(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A role of the test server for one case, dropped with what it owns in `db` afterwards.
struct ScratchRole {
    std::string name;
    PGconn* owned_in;
    ScratchRole(const std::string& stem, PGconn* db, const std::string& options = "")
        : name(stem + " " + std::to_string(g_random_int_range(0, 100000000))), owned_in(db) {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + q(name) + " " + options);
        PQfinish(admin);
    }
    ~ScratchRole() {
        PQclear(PQexec(owned_in, ("DROP OWNED BY " + q(name)).c_str()));
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + q(name)).c_str()));
        PQfinish(admin);
    }
};

// Saves `sheet` and waits for the save to end.
void save(CorvaneInterfaceObjectsWorksheet* sheet) {
    bool done = false;
    corvane_interface_objects_worksheet_save(sheet, [](GObject* source, GAsyncResult* result, gpointer d) {
        corvane_interface_objects_worksheet_save_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
        *static_cast<bool*>(d) = true;
    }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    spin_for(50);
}

// The SQL Preview of an editor: its notebook turned to the last tab, and back.
std::string preview_of(GtkNotebook* book, CorvaneInterfaceEditorCodeView* preview) {
    gtk_notebook_set_current_page(book, 0);
    gtk_notebook_set_current_page(book, gtk_notebook_get_n_pages(book) - 1);
    spin_for(10);
    std::string out = EditorFixture::text_of(preview);
    gtk_notebook_set_current_page(book, 0);
    return out;
}

std::vector<std::string> error_notes() {
    std::vector<std::string> out;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) out.push_back(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))));
    return out;
}

// ---- an overloaded function opened from the object list ----------------------------------------------

void overloaded_function_from_the_object_list() {
    OpenedWorkspace ws({"CREATE TABLE t (x int)", "CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a'",
                        "CREATE FUNCTION f(b text) RETURNS text LANGUAGE sql AS 'SELECT b'"});
    auto overloads = [&] {
        return ws.db.exec("SELECT string_agg(pg_get_function_identity_arguments(oid) || ': ' || prosrc, ' | ' ORDER BY oid) "
                          "FROM pg_proc WHERE proname = 'f'");
    };
    // Once the tree has chosen its schema, the object list is switched to the functions; the text
    // one is chosen and opened with "Edit".
    auto schema_listed = [&] {
        auto* schema = static_cast<const char*>(g_object_get_data(G_OBJECT(ws.explorer()), "object-schema"));
        return schema && *schema && !corvane_interface_objects_explorer_view_get_loading(ws.explorer());
    };
    ASSERT_TRUE(spin_until(schema_listed, 15000));
    GActionGroup* explorer = corvane_interface_helpers_action_helper_lookup_group("explorer");
    ASSERT_TRUE(explorer);
    g_action_group_activate_action(explorer, "function", nullptr);
    GListModel* rows = G_LIST_MODEL(ws.explorer()->selection);
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()) && g_list_model_get_n_items(rows) == 2; },
                           15000))
        << g_list_model_get_n_items(rows) << " rows of kind " << GPOINTER_TO_INT(g_object_get_data(G_OBJECT(ws.explorer()), "object-type"))
        << " in " << str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(ws.explorer()), "object-schema")));
    guint chosen = GTK_INVALID_LIST_POSITION;
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        GeeArrayList* values = corvane_providers_contracts_row_model_get_values(row.get());
        for (gint v = 0; v < gee_collection_get_size(GEE_COLLECTION(values)); v++) {
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), v));
            CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
            if (g_strcmp0(text.get(), "b text") == 0) chosen = i;
        }
    }
    ASSERT_NE(chosen, GTK_INVALID_LIST_POSITION);
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(ws.explorer()->selection), chosen, TRUE);
    corvane_interface_helpers_action_helper_update_action("explorer", "edit", TRUE);
    g_action_group_activate_action(explorer, "edit", nullptr);

    CorvaneInterfaceObjectsFunctionView* view = nullptr;
    CorvaneInterfaceEditorCodeView* body = nullptr;
    ASSERT_TRUE(spin_until([&] {
        view = CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(ws.current()) ? CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(ws.current()) : nullptr;
        auto* definition = view ? corvane_interface_objects_function_view_get_definition(view) : nullptr;
        body = definition ? corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(definition)) : nullptr;
        return body && EditorFixture::text_of(body) == "SELECT b";
    }, 30000)) << (body ? EditorFixture::text_of(body) : "no editor");
    EXPECT_TRUE(error_notes().empty());
    GtkNotebook* book = corvane_interface_objects_function_view_get_book_main(view);
    CorvaneInterfaceEditorCodeView* preview = corvane_interface_objects_function_view_get_preview(view);

    // An edit of the body replaces that overload in place: the preview holds no drop.
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(body->buffer), "SELECT upper(b)", -1);
    std::string script = preview_of(book, preview);
    EXPECT_EQ(script.rfind("CREATE OR REPLACE FUNCTION \"public\".\"f\"(b text)", 0), 0u) << script;
    EXPECT_EQ(script.find("DROP"), std::string::npos) << script;
    save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
    EXPECT_TRUE(error_notes().empty());
    EXPECT_EQ(overloads(), "a integer: SELECT a | b text: SELECT upper(b)");

    // A renamed parameter is a new identity: the save drops the overload and creates it anew, and
    // the preview shows both, in the order the save runs them.
    GListStore* parameters = corvane_interface_objects_imockable_get_store(
        CORVANE_INTERFACE_OBJECTS_IMOCKABLE(corvane_interface_objects_function_view_get_definition(view)));
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(parameters)), 1u);
    auto renamed = adopt(gtk_string_object_new("c text"));
    gpointer items[] = {renamed.get()};
    g_list_store_splice(parameters, 0, 1, items, 1);
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(body->buffer), "SELECT upper(c)", -1);
    script = preview_of(book, preview);
    EXPECT_EQ(script.rfind("DROP ROUTINE f(text);\nCREATE OR REPLACE FUNCTION \"public\".\"f\"(c text)", 0), 0u) << script;
    save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
    EXPECT_TRUE(error_notes().empty());
    EXPECT_EQ(overloads(), "a integer: SELECT a | c text: SELECT upper(c)");
}

// ---- a role's expiry set, then cleared -----------------------------------------------------------

void role_expiry_set_then_cleared() {
    EditorFixture e;
    ScratchRole role("expiring", e.db.conn(), "LOGIN");
    auto* view = corvane_interface_objects_role_view_new();
    auto info = [&] { return e.page_at(0); };
    auto w = [&](const char* name) { return GTK_WIDGET(gtk_widget_get_template_child(info(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, name)); };
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, e.db.name(), "public", role.name, [&] {
        return e.pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(info()) &&
               gtk_editable_get_text(GTK_EDITABLE(w("entry_role_name"))) == role.name;
    });
    auto valid_until = [&] { return e.db.exec("SELECT coalesce(rolvaliduntil::date::text, 'none') FROM pg_roles WHERE rolname = '" + role.name + "'"); };
    ASSERT_EQ(valid_until(), "none");
    // Nothing to clear yet.
    EXPECT_FALSE(gtk_widget_get_sensitive(w("button_role_expire_clear")));

    // GTK 4.8's calendar tells of a day picked only when its day of the month changes: the day is
    // one other than the one shown now (today's).
    GDateTime* today = gtk_calendar_get_date(GTK_CALENDAR(w("calendar_role_expire")));
    const int pick = g_date_time_get_day_of_month(today) == 4 ? 5 : 4;
    g_date_time_unref(today);
    GDateTime* day = g_date_time_new_local(2031, 5, pick, 0, 0, 0);
    gtk_calendar_select_day(GTK_CALENDAR(w("calendar_role_expire")), day);
    g_date_time_unref(day);
    EXPECT_TRUE(gtk_widget_get_sensitive(w("button_role_expire_clear")));
    save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(valid_until(), "2031-05-0" + std::to_string(pick));

    // Cleared: the role never expires.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_sensitive(w("button_role_expire_clear")); }));
    g_signal_emit_by_name(w("button_role_expire_clear"), "clicked");
    EXPECT_STREQ(str_or(gtk_menu_button_get_label(GTK_MENU_BUTTON(w("button_role_expire")))), "");
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.preview(view->preview), "ALTER ROLE " + q(role.name) + " WITH VALID UNTIL 'infinity';\n\n");
    // Saved while the SQL Preview is in front: it shows the new (empty) script at once.
    auto* shown = reinterpret_cast<CorvaneInterfaceEditorCodeView*>(
        gtk_widget_get_template_child(GTK_WIDGET(view->preview), CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE, "editor_preview"));
    gtk_notebook_set_current_page(view->book_main, gtk_notebook_get_n_pages(view->book_main) - 1);
    spin_for(10);
    ASSERT_EQ(EditorFixture::text_of(shown), "ALTER ROLE " + q(role.name) + " WITH VALID UNTIL 'infinity';\n\n");
    save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT rolvaliduntil::text FROM pg_roles WHERE rolname = '" + role.name + "'"), "infinity");
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(gtk_notebook_get_current_page(view->book_main), gtk_notebook_get_n_pages(view->book_main) - 1);
    EXPECT_EQ(EditorFixture::text_of(shown), "\n");
    EXPECT_EQ(e.preview(view->preview), "\n");
}

// ---- a materialized view made again -------------------------------------------------------------

void materialized_view_made_again_keeps_grants_and_comments() {
    EditorFixture e;
    ScratchRole reader("mv reader", e.db.conn()), picker("mv picker", e.db.conn());
    e.db.exec("CREATE TABLE t (a int, b text)");
    e.db.exec("INSERT INTO t VALUES (1, 'one'), (2, 'two')");
    e.db.exec("CREATE MATERIALIZED VIEW \"m v\" AS SELECT a, b FROM t");
    e.db.exec("COMMENT ON MATERIALIZED VIEW \"m v\" IS 'mine'");
    e.db.exec("COMMENT ON COLUMN \"m v\".a IS 'the a; it''s kept'");
    e.db.exec("COMMENT ON COLUMN \"m v\".b IS 'the b'");
    e.db.exec("GRANT SELECT ON \"m v\" TO " + q(reader.name) + " WITH GRANT OPTION");
    e.db.exec("GRANT SELECT ON \"m v\" TO PUBLIC");
    e.db.exec("GRANT SELECT (a, b) ON \"m v\" TO " + q(picker.name));
    e.db.exec("CREATE INDEX m_v_a ON \"m v\" (a)");

    auto* view = CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(corvane_interface_objects_materialized_view_new());
    auto* book = GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "book_main"));
    auto* definition = corvane_interface_objects_standard_view_get_definition(view);
    e.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), book, e.db.name(), "public", "m v",
           [&] { return e.pages() == 4 && !EditorFixture::text_of(definition).empty(); });
    // A new query: the view is made again (column b is gone, d is new).
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(definition->buffer), "SELECT a, upper(b) AS d FROM t WHERE a > 1", -1);
    std::string script = e.preview(corvane_interface_objects_standard_view_get_preview(view));
    EXPECT_EQ(script.rfind("DROP MATERIALIZED VIEW \"public\".\"m v\";\n", 0), 0u) << script;
    EXPECT_NE(script.find("GRANT SELECT ON TABLE \"public\".\"m v\" TO " + q(reader.name) + " WITH GRANT OPTION;"), std::string::npos) << script;
    save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
    EXPECT_TRUE(e.notes().empty()) << (e.notes().empty() ? "" : e.notes()[0]);

    const std::string mv = "'public.\"m v\"'";
    EXPECT_EQ(e.db.exec("SELECT string_agg(a || d, ',') FROM \"m v\""), "2TWO");
    EXPECT_EQ(e.db.exec("SELECT obj_description(" + mv + "::regclass, 'pg_class') || ' / ' || "
                        "coalesce(col_description(" + mv + "::regclass, 1), 'none') || ' / ' || "
                        "coalesce(col_description(" + mv + "::regclass, 2), 'none')"),
              "mine / the a; it's kept / none");
    EXPECT_EQ(e.db.exec("SELECT has_table_privilege('" + reader.name + "', " + mv + ", 'SELECT WITH GRANT OPTION')::text || ' ' || "
                        "has_table_privilege('public', " + mv + ", 'SELECT')::text || ' ' || "
                        "has_table_privilege('" + picker.name + "', " + mv + ", 'SELECT')::text"),
              "true true true");
    // The picker keeps its column grant on a, which the new query still has.
    EXPECT_EQ(e.db.exec("SELECT string_agg(a.attname || ' ' || e.privilege_type, ',') FROM pg_attribute a, aclexplode(a.attacl) e "
                        "WHERE a.attrelid = " + mv + "::regclass AND pg_get_userbyid(e.grantee) = '" + picker.name + "'"),
              "a SELECT");
    EXPECT_EQ(e.db.exec("SELECT string_agg(indexname, ',') FROM pg_indexes WHERE tablename = 'm v'"), "m_v_a");
    EXPECT_FALSE(e.modified());
}

// ---- the query builder ---------------------------------------------------------------------------

ExprView* builder_page(CorvaneInterfaceBuilderBuilderView* view, const char* name) {
    return EV(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, name));
}

// Brings `page` to the front as a click on its tab does.
void show_page(CorvaneInterfaceBuilderBuilderView* view, ExprView* page) {
    auto* book = GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, "book"));
    gtk_notebook_set_current_page(book, gtk_notebook_page_num(book, GTK_WIDGET(page)));
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page)) && gtk_widget_get_width(GTK_WIDGET(page)) > 0; }, 3000);
    spin_for(20);
}

// Inserts `text` through the "+" of clause row `row`, typed into the value popover.
void plus(ExprView* page, size_t row, const std::string& text) { click_and_type(page, button_in(page, row, "+"), text); }

void builder_statement_without_a_removed_row_or_an_unfilled_value() {
    ScratchDb db("bs");
    db.exec("CREATE TABLE t (a int, b text)");
    db.exec("INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    Ref<Conn> conn = open_connection(db.name());
    auto* view = corvane_interface_builder_builder_view_new();
    ViewWindow shown(view);
    corvane_interface_builder_builder_view_initialize(view, conn.get());
    auto run = [&](const std::string& sql) {
        PGresult* r = PQexec(db.conn(), sql.c_str());
        const bool ran = PQresultStatus(r) == PGRES_TUPLES_OK;
        std::string out = ran ? "" : "failed: " + std::string(PQerrorMessage(db.conn()));
        for (int i = 0; ran && i < PQntuples(r); i++) out += (i ? "," : "") + std::string(PQgetvalue(r, i, 0));
        PQclear(r);
        return out;
    };
    auto statement = [&] {
        CString text(corvane_interface_builder_builder_view_build_statements(view));
        return std::string(str_or(text.get()));
    };

    ExprView* from = builder_page(view, "from");
    ExprView* select = builder_page(view, "select");
    ExprView* where = builder_page(view, "where");
    show_page(view, from);
    plus(from, 0, "t");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    show_page(view, select);
    plus(select, 0, "a");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    show_page(view, where);
    // Two conditions, both given values, then the last one removed.
    plus(where, 0, "a");
    plus(where, 0, "b");
    click_and_type(where, button_in(where, 0, "<Value>"), "1");
    click_and_type(where, button_in(where, 1, "<Value>"), "'two'");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(rows_text(where), (std::vector<std::string>{"a = 1 AND", "b = 'two' [+ ()]"}));
    EXPECT_EQ(run(statement()), "");  // a = 1 AND b = 'two': no row
    right_click(where, 1);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(gtk_widget_activate_action_variant(GTK_WIDGET(where), "builder.remove-rows", nullptr));
    // The connector went with its row, and the remaining row has the "+" to go on with.
    EXPECT_EQ(rows_text(where), std::vector<std::string>{"a = 1 [+ ()]"});
    EXPECT_EQ(statement(), "SELECT \n  a \nFROM \n  t \nWHERE \n  a = 1 \n");
    EXPECT_EQ(run(statement()), "1");

    // A condition whose value is untouched is not written: the statement runs without it.
    plus(where, 0, "b");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(rows_text(where), (std::vector<std::string>{"a = 1 AND", "b = <Value> [+ ()]"}));
    EXPECT_EQ(statement().find("<Value>"), std::string::npos) << statement();
    EXPECT_EQ(run(statement()), "1");
    // Only the untouched one left: no WHERE at all rather than a keyword alone.
    right_click(where, 0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(gtk_widget_activate_action_variant(GTK_WIDGET(where), "builder.remove-rows", nullptr));
    EXPECT_EQ(rows_text(where), std::vector<std::string>{"b = <Value> [+ ()]"});
    EXPECT_EQ(statement(), "SELECT \n  a \nFROM \n  t \n");
    EXPECT_EQ(run(statement()), "1,2,3");
    // Given its value, it is written.
    click_and_type(where, button_in(where, 0, "<Value>"), "'three'");
    EXPECT_EQ(run(statement()), "3");
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

// ---- a key-like column added to a table with rows --------------------------------------------------

void key_like_column_added_to_a_table_with_rows() {
    EditorTab tab("CREATE TABLE orders (x int); INSERT INTO orders VALUES (1), (2)");
    CorvaneInterfaceObjectsTableView* view = tab.edit("orders");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, 0);
    ASSERT_TRUE(tab.app->activate("table.row_append"));
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(columns)), 2u);
    auto added = row_at(columns, 1);
    type_into(cell_of(columns, added.get(), "name"), "customer_id");
    // The name suggests the type only.
    auto* column = CORVANE_BRENNIC_META_MODEL_META_COLUMN(added.get());
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(column), "integer");
    EXPECT_FALSE(corvane_brennic_meta_model_meta_column_get_not_null(column));
    EXPECT_EQ(preview_text(view), "ALTER TABLE \"public\".\"orders\" ADD COLUMN \"customer_id\" integer;");
    ASSERT_TRUE(tab.app->activate("table.save"));
    ASSERT_TRUE(spin_until([&] {
        return tab.db.exec("SELECT count(*) FROM pg_attribute WHERE attrelid = 'orders'::regclass AND attname = 'customer_id'") == "1";
    }, 10000)) << (tab.app->notes().empty() ? "" : tab.app->notes()[0]);
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(tab.db.exec("SELECT format_type(atttypid, atttypmod) || ' ' || attnotnull::text FROM pg_attribute "
                          "WHERE attrelid = 'orders'::regclass AND attname = 'customer_id'"),
              "integer false");
    EXPECT_EQ(tab.db.exec("SELECT count(*) FROM orders WHERE customer_id IS NULL"), "2");
}

// ---- objects made and renamed in editors, seen in the object list and the tree ---------------------

// The texts of the object list's rows (each row's first value).
std::vector<std::string> listed(OpenedWorkspace& ws) {
    std::vector<std::string> out;
    GListModel* rows = G_LIST_MODEL(ws.explorer()->selection);
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        out.emplace_back(str_or(text.get()));
    }
    return out;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The names below the tree's row `row`, as far as it is expanded.
std::vector<std::string> children_of(GtkTreeListRow* row) {
    std::vector<std::string> out;
    for (guint i = 0; row && gtk_tree_list_row_get_expanded(row); i++) {
        auto child = adopt(gtk_tree_list_row_get_child_row(row, i));
        if (!child) break;
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(child.get())));
        if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get()))
            out.emplace_back(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())));
    }
    return out;
}

void saved_objects_show_in_the_list_and_the_tree() {
    OpenedWorkspace ws({"CREATE VIEW v0 AS SELECT 1 AS a"});
    ScratchRole role("renamed from", ws.db.conn());
    auto* repo = corvane_interface_contracts_ide_iworkspace_get_repository(ws.workspace());
    ASSERT_TRUE(repo);
    auto* selection = GTK_SELECTION_MODEL(
        gtk_widget_get_template_child(GTK_WIDGET(repo), CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    ASSERT_TRUE(selection);
    // The tree's "Views" of the schema, expanded and selected as a click leaves it.
    Ref<GtkTreeListRow> views;
    ASSERT_TRUE(spin_until([&] {
        views = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(repo, nullptr, "Views", FALSE));
        return bool(views);
    }, 15000));
    gtk_tree_list_row_set_expanded(views.get(), TRUE);
    ASSERT_TRUE(spin_until([&] { return has(children_of(views.get()), "v0"); }, 15000)) << joined(children_of(views.get()));
    for (guint i = 0, n = g_list_model_get_n_items(G_LIST_MODEL(selection)); i < n; i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(selection), i)));
        if (item.get() == G_OBJECT(views.get())) gtk_selection_model_select_item(selection, i, TRUE);
    }
    GtkTreeListRow* chosen = nullptr;
    ASSERT_TRUE(corvane_interface_contracts_ide_irepository_tree_list_selected(repo, &chosen));
    auto chosen_kept = adopt(chosen);
    ASSERT_EQ(chosen, views.get());

    // The object list shows the schema's views.
    ASSERT_TRUE(spin_until([&] {
        auto* schema = static_cast<const char*>(g_object_get_data(G_OBJECT(ws.explorer()), "object-schema"));
        return schema && *schema && !corvane_interface_objects_explorer_view_get_loading(ws.explorer());
    }, 15000));
    GActionGroup* explorer = corvane_interface_helpers_action_helper_lookup_group("explorer");
    ASSERT_TRUE(explorer);
    g_action_group_activate_action(explorer, "view", nullptr);
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()) && has(listed(ws), "v0"); }, 15000))
        << joined(listed(ws));

    // A new view, made in its editor, named at its save.
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, "New view",
                                                                         "", ws.db.name().c_str(), "public", "", "", FALSE);
    ASSERT_TRUE(sheet);
    g_object_unref(sheet);  // the workspace keeps its pages
    auto* view = CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(sheet);
    ASSERT_TRUE(spin_until([&] { return corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view)) != nullptr; },
                           15000));
    spin_for(300);
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(corvane_interface_objects_standard_view_get_definition(view)->buffer), "SELECT 2 AS b", -1);
    bool done = false;
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), [](GObject* source, GAsyncResult* result, gpointer d) {
        corvane_interface_objects_worksheet_save_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
        *static_cast<bool*>(d) = true;
    }, &done);
    ASSERT_TRUE(answer_prompt("made here"));
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    EXPECT_TRUE(error_notes().empty());
    ASSERT_EQ(ws.db.exec("SELECT count(*) FROM pg_views WHERE viewname = 'made here'"), "1");
    // Both show it with no refresh by the user.
    EXPECT_TRUE(spin_until([&] { return has(listed(ws), "made here"); }, 15000)) << joined(listed(ws));
    EXPECT_TRUE(spin_until([&] {
        auto now = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(repo, nullptr, "Views", FALSE));
        return has(children_of(now.get()), "made here");
    }, 15000));

    // A role renamed in its editor: the list of the server's roles shows the new name only.
    g_action_group_activate_action(explorer, "role", g_variant_new_string("server"));
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()) && has(listed(ws), role.name); }, 15000))
        << joined(listed(ws));
    auto* role_sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW, "Role", "",
                                                                              ws.db.name().c_str(), "public", role.name.c_str(), "server", FALSE);
    ASSERT_TRUE(role_sheet);
    g_object_unref(role_sheet);
    auto* role_view = CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(role_sheet);
    auto name_entry = [&]() -> GtkWidget* {
        GtkWidget* info = gtk_notebook_get_n_pages(role_view->book_main) > 0 ? gtk_notebook_get_nth_page(role_view->book_main, 0) : nullptr;
        if (!CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(info)) return nullptr;
        return GTK_WIDGET(gtk_widget_get_template_child(info, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, "entry_role_name"));
    };
    ASSERT_TRUE(spin_until([&] { return name_entry() && gtk_editable_get_text(GTK_EDITABLE(name_entry())) == role.name; }, 20000));
    spin_for(300);
    const std::string old_name = role.name;
    role.name = "renamed to " + std::to_string(g_random_int_range(0, 100000000));  // dropped as the scratch role afterwards
    gtk_editable_set_text(GTK_EDITABLE(name_entry()), role.name.c_str());
    save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(role_view));
    EXPECT_TRUE(error_notes().empty());
    ASSERT_EQ(ws.db.exec("SELECT count(*) FROM pg_roles WHERE rolname = '" + role.name + "'"), "1");
    EXPECT_TRUE(spin_until([&] { return has(listed(ws), role.name) && !has(listed(ws), old_name); }, 15000)) << joined(listed(ws));
}

struct Case {
    const char* name;
    void (*run)();
};

const Case kCases[] = {
    {"OverloadedFunctionFromTheObjectList", overloaded_function_from_the_object_list},
    {"RoleExpirySetThenCleared", role_expiry_set_then_cleared},
    {"MaterializedViewMadeAgainKeepsGrantsAndComments", materialized_view_made_again_keeps_grants_and_comments},
    {"BuilderWithoutARemovedRowOrAnUnfilledValue", builder_statement_without_a_removed_row_or_an_unfilled_value},
    {"KeyLikeColumnAddedToATableWithRows", key_like_column_added_to_a_table_with_rows},
    {"SavedObjectsShowInTheListAndTheTree", saved_objects_show_in_the_list_and_the_tree},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BuiltAsSeen : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(BuiltAsSeen, OnTheServer) { GetParam().run(); }

INSTANTIATE_TEST_SUITE_P(, BuiltAsSeen, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });
