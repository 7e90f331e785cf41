// The editors act where the user is and on what the user picked, checked in the running program on
// the test server: Tab and Shift+Tab carry the table designer's selection to the row the caret is
// in, so Delete takes that row; a foreign key's referenced table and columns go when its schema or
// table changes; a click on the expiry calendar's day sets that day, also the same day number in
// another month; the object search lists each overload of a routine with its schema and opens it,
// and says when it found nothing.
#include <adwaita.h>
#include <algorithm>
#include <gee.h>
#include <set>

#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/Interface/real_keys.hpp"

#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/IntelliSense/data_host.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/member_detail.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/User/user_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string sql_name(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::vector<guint> selected(GListModel* rows) { return ui::selected_positions(GTK_SELECTION_MODEL(rows)); }

// Whether the keyboard focus of `cell`'s window is in `cell`.
bool has_caret(GtkWidget* cell) {
    GtkRoot* root = gtk_widget_get_root(cell);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    return focus && (focus == cell || gtk_widget_is_ancestor(focus, cell));
}

// The position of the row whose cell has the caret on a designer page, or -1.
int caret_row(GtkWidget* page) {
    GtkRoot* root = gtk_widget_get_root(page);
    GListModel* rows = rows_of_page(page);
    for (GtkWidget* w = root ? gtk_root_get_focus(root) : nullptr; w && w != page; w = gtk_widget_get_parent(w)) {
        if (!ui::table_page::edited_property(w)) continue;
        guint position = 0;
        GObject* row = ui::table_page::attached(w);
        return row && g_list_store_find(G_LIST_STORE(gtk_multi_selection_get_model(GTK_MULTI_SELECTION(rows))), row, &position) ? int(position) : -1;
    }
    return -1;
}

}  // namespace

// The caret goes from a row's Comment cell to the next row's Name cell by Tab and back by
// Shift+Tab: the selection goes with it, and Delete asks about and drops the row the caret is in, on
// the Columns tab and on the Indexes tab alike.
TEST(EditorsKeepOthersWork, TabCarriesTheDesignersSelectionSoDeleteTakesTheCaretsRow) {
    EditorTab tab("CREATE TABLE o (id int PRIMARY KEY); CREATE TABLE t (a int, ref int REFERENCES o (id), c text); "
                  "CREATE INDEX t_a ON t (a); CREATE INDEX t_r ON t (ref)");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    // Wide enough to show the Comment column whole.
    GtkWidget* window = GTK_WIDGET(gtk_widget_get_root(GTK_WIDGET(view)));
    gtk_window_set_default_size(GTK_WINDOW(window), 1260, 800);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(window) >= 1200; }));
    struct Case {
        int tab;
        std::vector<std::string> names;  // the rows, in order
    };
    for (const Case& c : {Case{0, {"a", "ref", "c"}}, Case{1, {"t_a", "t_r"}}}) {
        SCOPED_TRACE(c.tab);
        GtkWidget* page = show_tab(view, c.tab);
        GListModel* rows = rows_of_page(page);
        ASSERT_EQ(g_list_model_get_n_items(rows), c.names.size());
        const guint from = guint(c.names.size()) - 2, to = from + 1;
        GtkWidget* comment = cell_of(page, row_at(page, from).get(), "comment");
        ASSERT_TRUE(click_real(comment));
        ASSERT_TRUE(spin_until([&] { return has_caret(comment); }));
        EXPECT_EQ(selected(rows), (std::vector<guint>{from}));

        send_real_key(comment, GDK_KEY_Tab);
        GtkWidget* name = cell_of(page, row_at(page, to).get(), "name");
        ASSERT_TRUE(spin_until([&] { return has_caret(name); }));
        EXPECT_EQ(selected(rows), (std::vector<guint>{to}));
        // Back by Shift+Tab into the row before, forth by Tab into this one: at every step the
        // selection is the row the caret is in.
        auto caret_at = [&] { return caret_row(page); };
        for (int step = 0; step < 30 && caret_at() != int(from); step++) {
            send_real_key(page, GDK_KEY_Tab, true);
            EXPECT_EQ(selected(rows), (std::vector<guint>{guint(caret_at())}));
        }
        ASSERT_EQ(caret_at(), int(from));
        for (int step = 0; step < 30 && caret_at() != int(to); step++) {
            send_real_key(page, GDK_KEY_Tab);
            EXPECT_EQ(selected(rows), (std::vector<guint>{guint(caret_at())}));
        }
        ASSERT_EQ(caret_at(), int(to));

        ASSERT_TRUE(tab.app->activate("table.rows_delete"));
        const char* question = "Are you sure to delete selected rows?";
        ASSERT_TRUE(spin_until([&] { return tab.app->note(question) != nullptr; }));
        EXPECT_STREQ(adw_message_dialog_get_body(tab.app->note(question)), c.names[to].c_str());
        tab.app->answer(question, "1");
        ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows) == c.names.size() - 1; }));
        std::vector<std::string> left;
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++)
            left.push_back(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(page, i).get())));
        std::vector<std::string> want = c.names;
        want.erase(want.begin() + to);
        EXPECT_EQ(left, want);
    }
    const std::string script = preview_text(view);
    EXPECT_NE(script.find("DROP COLUMN \"c\";"), std::string::npos) << script;
    EXPECT_EQ(script.find("ref"), std::string::npos) << script;
    EXPECT_NE(script.find("t_r"), std::string::npos) << script;
    EXPECT_EQ(script.find("t_a"), std::string::npos) << script;
}

// A foreign key refers to schema A's table "Order" (column "Id"); the schema changed to B empties
// the table and the columns, in the row, its cells and the script; a table picked then, and its
// column, go the same way when the table changes.
TEST(EditorsKeepOthersWork, AForeignKeysTableAndColumnsGoWhenItsSchemaOrTableChanges) {
    EditorTab tab("CREATE SCHEMA \"A s\"; CREATE SCHEMA \"B s\"; CREATE TABLE \"A s\".\"Order\" (\"Id\" int PRIMARY KEY); "
                  "CREATE TABLE \"B s\".\"Order\" (\"Id\" int PRIMARY KEY); CREATE TABLE \"B s\".\"Other T\" (\"Id\" int PRIMARY KEY); "
                  "CREATE TABLE t (a int)");
    Editor* view = tab.edit("t");
    ASSERT_TRUE(view);
    GtkWidget* page = show_tab(view, 2);
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(page));
    ASSERT_EQ(corvane_interface_objects_itable_page_get_meta_type(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(page)),
              CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN);
    corvane_interface_objects_itable_page_row_new_and_append(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(page));
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(page)), 1u);
    auto row = row_at(page, 0);
    auto* key = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(row.get());
    auto shown = [&](const char* property) {
        GtkWidget* cell = cell_of(page, row.get(), property);
        return std::string(str_or(gtk_editable_get_text(editable_of_cell(cell))));
    };
    auto type = [&](const char* property, const char* text) {
        page = show_tab(view, 2);
        type_into(cell_of(page, row.get(), property), text);
    };
    auto state = [&] {
        return std::vector<std::string>{str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(key)),
                                        str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(key)),
                                        str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_columns(key)), shown("refer-schema"),
                                        shown("refer-table"), shown("refer-columns")};
    };
    type("local-columns", "a");
    type("refer-schema", "A s");
    type("refer-table", "Order");
    type("refer-columns", "Id");
    EXPECT_EQ(state(), (std::vector<std::string>{"A s", "Order", "Id", "A s", "Order", "Id"}));
    std::string script = preview_text(view);
    EXPECT_NE(script.find("REFERENCES \"A s\".\"Order\" (\"Id\")"), std::string::npos) << script;

    type("refer-schema", "B s");
    EXPECT_EQ(state(), (std::vector<std::string>{"B s", "", "", "B s", "", ""}));
    script = preview_text(view);
    EXPECT_EQ(script.find("REFERENCES"), std::string::npos) << script;
    EXPECT_EQ(script.find("Order"), std::string::npos) << script;

    type("refer-table", "Order");
    type("refer-columns", "Id");
    script = preview_text(view);
    EXPECT_NE(script.find("REFERENCES \"B s\".\"Order\" (\"Id\")"), std::string::npos) << script;
    type("refer-table", "Other T");
    EXPECT_EQ(state(), (std::vector<std::string>{"B s", "Other T", "", "B s", "Other T", ""}));
    script = preview_text(view);
    EXPECT_NE(script.find("REFERENCES \"B s\".\"Other T\""), std::string::npos) << script;
    EXPECT_EQ(script.find("\"Id\""), std::string::npos) << script;
}

namespace {

// The role or user editor on a role that expires at the start of 2028.
struct ExpiryEditor : EditorFixture {
    bool user;
    GtkWidget* view;
    std::string role;

    explicit ExpiryEditor(bool as_user) : user(as_user) {
        view = user ? GTK_WIDGET(corvane_interface_objects_user_view_new()) : GTK_WIDGET(corvane_interface_objects_role_view_new());
        role = "expiring \"x\" " + std::to_string(g_random_int_range(0, 100000000));
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + sql_name(role) + " LOGIN VALID UNTIL '2028-01-01 00:00:00+00'");
        PQfinish(admin);
        GtkNotebook* notebook = user ? CORVANE_INTERFACE_OBJECTS_USER_VIEW(view)->book_main : CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(view)->book_main;
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), notebook, db.name(), "public", role, [this] {
            return pages() >= 4 && (CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(page_at(0)) ||
                                    CORVANE_INTERFACE_OBJECTS_IS_USER_INFORMATION_POSTGRE_SQL(page_at(0))) &&
                   gtk_editable_get_text(GTK_EDITABLE(w("entry_role_name"))) == role;
        });
    }
    ~ExpiryEditor() {
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + sql_name(role)).c_str()));
        PQfinish(admin);
    }
    GtkWidget* w(const char* name) const {
        GType type = user ? CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL : CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL;
        return GTK_WIDGET(gtk_widget_get_template_child(page_at(0), type, name));
    }
    std::string expiry() const { return str_or(gtk_menu_button_get_label(GTK_MENU_BUTTON(w("button_role_expire")))); }
    std::string calendar_day() const {
        GDateTime* day = gtk_calendar_get_date(GTK_CALENDAR(w("calendar_role_expire")));
        CString text(g_date_time_format(day, "%Y-%m-%d"));
        g_date_time_unref(day);
        return text.get();
    }
    std::string shown_preview() {
        return preview(user ? CORVANE_INTERFACE_OBJECTS_USER_VIEW(view)->preview : CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(view)->preview);
    }
    // The calendar's arrow to the next month (the second button of its header, after the month's
    // "previous" arrow) and its label of this month's day `day`.
    GtkWidget* next_month() const {
        GtkWidget* header = gtk_widget_get_first_child(w("calendar_role_expire"));
        int buttons = 0;
        for (GtkWidget* b = header ? gtk_widget_get_first_child(header) : nullptr; b; b = gtk_widget_get_next_sibling(b))
            if (GTK_IS_BUTTON(b) && ++buttons == 2) return b;
        return nullptr;
    }
    GtkWidget* day_label(int day) const {
        const std::string text = std::to_string(day);
        return find_widget(w("calendar_role_expire"), [&](GtkWidget* l) {
            return GTK_IS_LABEL(l) && gtk_widget_has_css_class(l, "day-number") && !gtk_widget_has_css_class(l, "other-month") &&
                   text == gtk_label_get_text(GTK_LABEL(l));
        });
    }
};

}  // namespace

// Expiry 2028-01-01; next month, a click on the 1st: the field says 2028-02-01, the preview and the
// save give it. Moving to the month alone picks nothing. A click on the day the field holds already
// changes nothing; a click on another day takes that one.
TEST(EditorsKeepOthersWork, AClickOnTheSameDayNumberInAnotherMonthSetsTheExpiry) {
    for (bool user : {false, true}) {
        SCOPED_TRACE(user ? "user editor" : "role editor");
        ExpiryEditor e(user);
        EXPECT_EQ(e.expiry().substr(0, 10), "2028-01-01");
        EXPECT_EQ(e.calendar_day(), "2028-01-01");
        ASSERT_TRUE(click_real(e.w("button_role_expire")));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(e.w("calendar_role_expire")); }));
        GtkWidget* next = e.next_month();
        ASSERT_TRUE(next);
        ASSERT_TRUE(click_real(next));
        ASSERT_TRUE(spin_until([&] { return e.calendar_day() == "2028-02-01"; }));
        EXPECT_EQ(e.expiry().substr(0, 10), "2028-01-01");
        EXPECT_FALSE(e.modified());

        ASSERT_TRUE(click_real(e.day_label(1)));
        ASSERT_TRUE(spin_until([&] { return e.expiry() == "2028-02-01"; })) << e.expiry();
        EXPECT_TRUE(e.modified());
        EXPECT_EQ(e.calendar_day(), "2028-02-01");
        gtk_popover_popdown(GTK_POPOVER(gtk_menu_button_get_popover(GTK_MENU_BUTTON(e.w("button_role_expire")))));
        const std::string script = e.shown_preview();
        EXPECT_NE(script.find(sql_name(e.role) + " WITH VALID UNTIL '2028-02-01';"), std::string::npos) << script;
        e.save();
        EXPECT_TRUE(e.notes().empty());
        EXPECT_EQ(e.db.exec("SELECT rolvaliduntil::date::text FROM pg_roles WHERE rolname = '" + e.role + "'"), "2028-02-01");
    }
}

namespace {

using Member = CorvaneInterfaceIntelliSenseMemberDetail;

// The search page of a workspace on a database with two overloads of one name in a schema with an
// awkward name, once the connection's metadata holds the name.
struct RoutineSearch : OpenedWorkspace {
    Ref<CorvaneInterfaceIntelliSenseDataHost> host;
    CorvaneInterfaceObjectsSearchView* view = nullptr;

    RoutineSearch()
        : OpenedWorkspace({"CREATE SCHEMA \"we;ird \"\"s\"", "CREATE TABLE \"we;ird \"\"s\".t (x int)",
                           "CREATE FUNCTION \"we;ird \"\"s\".\"f;1\"(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 101'",
                           "CREATE FUNCTION \"we;ird \"\"s\".\"f;1\"(b text) RETURNS text LANGUAGE sql AS 'SELECT b || ''202'''"},
                          "", "search") {
        EXPECT_TRUE(spin_until([&] {
            host = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(
                corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid().c_str()));
            if (!host) return false;
            auto list = adopt(gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref), g_object_unref,
                                                 nullptr, nullptr, nullptr));
            return corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), "f;1", 21) > 0;
        }, 20000));
        show_search();
    }
    void show_search() {
        EXPECT_TRUE(activate("workspace.search"));
        EXPECT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(current()); }));
        if (CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(current())) view = CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(current());
    }
    void search(const char* keyword) {
        corvane_interface_objects_search_view_set_keyword(view, keyword);
        GtkWidget* button = find_widget(GTK_WIDGET(view), [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_icon_name(GTK_BUTTON(w)), "edit-find-symbolic") == 0;
        });
        ASSERT_TRUE(button);
        g_signal_emit_by_name(button, "clicked");
    }
    // Each hit as "name|category|schema|entity".
    std::vector<std::string> hits() const {
        std::vector<std::string> out;
        GListModel* model = G_LIST_MODEL(view->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            auto m = adopt(static_cast<Member*>(g_list_model_get_item(model, i)));
            out.push_back(std::string(str_or(corvane_interface_intelli_sense_member_detail_get_name(m.get()))) + "|" +
                          std::to_string(corvane_interface_intelli_sense_member_detail_get_category(m.get())) + "|" +
                          str_or(corvane_interface_intelli_sense_member_detail_get_schema(m.get())) + "|" +
                          str_or(corvane_interface_intelli_sense_member_detail_get_entity(m.get())));
        }
        return out;
    }
    GtkWidget* nothing_note() const {
        return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW, "label_nothing"));
    }
};

std::string body_of(CorvaneInterfaceObjectsFunctionView* editor) {
    CorvaneInterfaceEditorCodeView* code = nullptr;
    g_object_get(editor, "view-editor", &code, nullptr);
    if (!code) return "";
    CString text(corvane_interface_editor_code_view_get_text(code));
    g_object_unref(code);
    return str_or(text.get());
}

}  // namespace

// Each overload is a hit of its own with its schema and arguments, and Edit opens that overload in
// the function editor with its own body, without an error.
TEST(EditorsKeepOthersWork, SearchHitsOfTwoOverloadsOpenEachInItsOwnEditor) {
    RoutineSearch t;
    ASSERT_TRUE(t.view);
    const std::string schema = "we;ird \"s";
    t.search("f;1");
    std::vector<std::string> hits;
    ASSERT_TRUE(spin_until([&] {
        hits = t.hits();
        return hits.size() == 2;
    }, 15000)) << ::testing::PrintToString(t.hits());
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"f;1|64|" + schema + "|f;1(a integer)", "f;1|64|" + schema + "|f;1(b text)"}));

    std::set<std::string> bodies;
    for (guint i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        t.show_search();
        gtk_single_selection_set_selected(t.view->selection, i);
        auto* hit = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(corvane_interface_objects_search_view_get_selected(t.view));
        const std::string form = str_or(corvane_interface_intelli_sense_member_detail_get_entity(hit));
        ASSERT_TRUE(t.enabled("search", "edit"));
        ASSERT_TRUE(t.activate("search.edit"));
        CorvaneInterfaceObjectsFunctionView* editor = nullptr;
        ASSERT_TRUE(spin_until([&] {
            GObject* page = t.current();
            editor = CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(page) ? CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(page) : nullptr;
            return editor && body_of(editor).find("SELECT") != std::string::npos;
        }, 15000));
        EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(editor)), form.c_str());
        EXPECT_EQ(str_or(corvane_interface_objects_worksheet_get_schema(CORVANE_INTERFACE_OBJECTS_WORKSHEET(editor))), schema);
        const std::string body = body_of(editor);
        EXPECT_NE(body.find(form == "f;1(a integer)" ? "a + 101" : "'202'"), std::string::npos) << body;
        bodies.insert(body);
        EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    }
    EXPECT_EQ(bodies.size(), 2u);
}

// A search that finds nothing shows no hits, and says that it found nothing; the next search that
// finds something shows its hits and no longer says so.
TEST(EditorsKeepOthersWork, ASearchThatFindsNothingShowsNothingFound) {
    RoutineSearch t;
    ASSERT_TRUE(t.view);
    t.search("f;1");
    ASSERT_FALSE(t.hits().empty());
    t.search("zz;nothing");
    EXPECT_TRUE(t.hits().empty()) << ::testing::PrintToString(t.hits());
    ASSERT_TRUE(t.nothing_note());
    ASSERT_TRUE(gtk_widget_get_visible(t.nothing_note()));
    EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(t.nothing_note()))).find("zz;nothing"), std::string::npos);

    // The routines a search reads come after a newer search that found nothing: they are not shown
    // under its keyword. (The connection answers in order: a statement sent after the search has
    // its answer once the search's has come.)
    t.search("f;1");
    t.search("zz;nothing");
    bool answered = false;
    corvane_brennic_contracts_database_iconnection_execute_async(
        t.connection(), "SELECT 1", nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
            gint count = 0;
            GObject** results = corvane_brennic_contracts_database_iconnection_execute_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, &count, nullptr);
            for (gint i = 0; results && i < count; i++) g_object_unref(results[i]);
            g_free(results);
            *static_cast<bool*>(done) = true;
        },
        &answered);
    ASSERT_TRUE(spin_until([&] { return answered; }, 15000));
    EXPECT_TRUE(t.hits().empty()) << ::testing::PrintToString(t.hits());
    EXPECT_TRUE(gtk_widget_get_visible(t.nothing_note()));
    t.search("f;1");
    EXPECT_FALSE(t.hits().empty());
    EXPECT_FALSE(gtk_widget_get_visible(t.nothing_note()));
}
