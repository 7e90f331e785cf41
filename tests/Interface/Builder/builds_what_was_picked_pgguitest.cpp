// The query builder writes the statement of what the user picked, judged by psql running the same
// text on the test server: quoted aliases, IN lists, join conditions made of columns, columns in
// the order picked, hand edits and a missing table. Beside it: Beautify keeps what a script does,
// Source opens the overload of the hit, and completion follows a schema renamed and refreshed.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iformattable.hpp"
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Interface/Builder/builder_view.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Dialogs/sql_builder_dialog.hpp"
#include "Interface/IntelliSense/data_host.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/member_detail.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"
#include "tests/Interface/Objects/Query/opened_tab.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/tree_workspace.hpp"
#include "tests/Interface/warning_watch.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using BView = CorvaneInterfaceBuilderBuilderView;
using Dialog = CorvaneInterfaceDialogsSqlBuilderDialog;

// ---- psql as the judge --------------------------------------------------------------------------

struct Psql {
    int status = -1;
    std::string out, errors;
};

// Runs `sql` as a script with psql (unaligned, stopping at the first error) in `database`.
Psql psql(const std::string& database, const std::string& sql) {
    Psql result;
    TempDir dir;
    const std::string file = dir.file("script.sql");
    write_file(file, sql);
    const PgServer& s = pg_server();
    const std::string port = std::to_string(s.port);
    const std::string target = conninfo(database);
    std::vector<const char*> argv = {"psql", "-X", "-q", "-A", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", port.c_str(),
                                     "-U", s.user.c_str(), "-d", target.c_str(), "-f", file.c_str(), nullptr};
    gchar* out = nullptr;
    gchar* errors = nullptr;
    gint status = -1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &errors, &status,
                      &error)) {
        ADD_FAILURE() << "psql: " << error->message;
        g_error_free(error);
        return result;
    }
    result.out = str_or(out);
    result.errors = str_or(errors);
    result.status = g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
    g_free(out);
    g_free(errors);
    return result;
}

// The lines psql prints for `sql` (header, rows, count), sorted: for statements without an order.
std::string sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// The rows psql prints for `sql`, header first; a failing statement fails the test.
std::string psql_rows(const std::string& database, const std::string& sql) {
    Psql r = psql(database, sql);
    EXPECT_EQ(r.status, 0) << sql << "\n" << r.errors;
    return r.out;
}

// ---- the builder in a window of its own ----------------------------------------------------------

ExprView* page_of(BView* view, const char* name) {
    return EV(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, name));
}

GtkNotebook* book_of(BView* view) {
    return GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, "book"));
}

void show_page(BView* view, ExprView* page) {
    gtk_notebook_set_current_page(book_of(view), gtk_notebook_page_num(book_of(view), GTK_WIDGET(page)));
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page)) && gtk_widget_get_width(GTK_WIDGET(page)) > 0; }, 3000);
    spin_for(20);
}

bool act(ExprView* page, const char* name, const char* target = nullptr) {
    std::string action = std::string("builder.") + name;
    return gtk_widget_activate_action_variant(GTK_WIDGET(page), action.c_str(), target ? g_variant_new_string(target) : nullptr);
}

// Clicks a button that opens a menu at the pointer, chooses `label` in it and lets the menu go.
void choose(ExprView* page, GtkButton* button, const char* label) {
    click(button);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(act(page, "apply-label", label));
    if (GtkWidget* menu = find_widget(GTK_WIDGET(list_of(page)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); }))
        gtk_popover_popdown(GTK_POPOVER(menu));
    spin_for(20);
}

// Clicks "+" on row `row`, optionally chooses an aggregate, picks `rows` one after the other (the
// order the user picks them in) and closes the popover.
void plus_picked(ExprView* page, size_t row, std::initializer_list<std::pair<const char*, const char*>> rows, guint aggregate = 0) {
    click(button_in(page, row, "+"));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(spin_until([&] { return popover_shown(page); })) << "popover opened";
    if (aggregate) adw_combo_row_set_selected(ADW_COMBO_ROW(template_child(values_of(page), "combo_aggregate")), aggregate);
    pick(values_of(page), rows);
    close_popover(page);
}

std::string pane_text(BView* view) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(view->statement->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return str_or(text.get());
}

std::string built(BView* view) {
    CString text(corvane_interface_builder_builder_view_build_statements(view));
    return str_or(text.get());
}

// Puts the tables `tables` (qualified and quoted) into the FROM page, one below the other, as
// picking them one by one does.
void from_tables(BView* view, std::initializer_list<const char*> tables) {
    ExprView* from = page_of(view, "from");
    right_click(from, 0);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* table : tables) corvane_interface_builder_expression_view_insert_expression(from, table, FALSE);
}

struct BuildsWhatWasPicked : ::testing::Test {
    ScratchDb db{"bwp"};
    Ref<Conn> conn;
    BView* view = nullptr;
    std::unique_ptr<ViewWindow> shown;
    void open(std::initializer_list<const char*> setup) {
        for (const char* sql : setup) db.exec(sql);
        conn = open_connection(db.name());
        view = corvane_interface_builder_builder_view_new();
        shown = std::make_unique<ViewWindow>(view);
        corvane_interface_builder_builder_view_initialize(view, conn.get());
    }
    void TearDown() override {
        // A question still open goes with the window it belongs to.
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        shown.reset();
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    ExprView* page(const char* name) const { return page_of(view, name); }
};

const std::initializer_list<const char*> kOrders = {
    "CREATE TABLE public.orders (id integer PRIMARY KEY, referrer_id integer REFERENCES public.orders, created date, region text, "
    "name text, qty integer)",
    "INSERT INTO public.orders VALUES (1, 2, '2024-01-01', 'east', 'Alice', 3), (2, 1, '2024-01-02', 'east', 'Bob O''Brien', 5), "
    "(3, 1, '2024-01-01', 'west', 'Alice', 7), (4, 2, '2024-01-03', 'east', 'Carol', 11)",
};

}  // namespace

// An alias holding a blank, an IN list typed as the values alone, and three columns picked at once
// (in another order than the table's) for GROUP BY and ORDER BY: the statement runs and gives the
// rows of the query the user picked.
TEST_F(BuildsWhatWasPicked, AnAliasAnInListAndColumnsPickedAtOnceGiveTheRowsOfTheQueryPicked) {
    open(kOrders);
    from_tables(view, {"\"public\".\"orders\""});
    ASSERT_FALSE(HasFatalFailure());
    ExprView* from = page("from");
    click_and_type(from, button_in(from, 0, "<Alias>"), "o");

    ExprView* select = page("select");
    show_page(view, select);
    plus_picked(select, 0, {{"o", "region"}});
    plus_picked(select, 0, {{"o", "qty"}}, 1);  // SUM
    ASSERT_FALSE(HasFatalFailure());
    click_and_type(select, button_in(select, 1, "<Alias>"), "Total Qty");

    ExprView* where = page("where");
    show_page(view, where);
    plus_picked(where, 0, {{"o", "name"}});
    ASSERT_FALSE(HasFatalFailure());
    choose(where, button_in(where, 0, "="), "IN");
    click_and_type(where, button_in(where, 0, "<Value>"), "'Alice', 'Bob O''Brien'");

    for (const char* name : {"group", "order"}) {
        ExprView* list = page(name);
        show_page(view, list);
        plus_picked(list, 0, {{"o", "region"}, {"o", "created"}, {"o", "referrer_id"}});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(rows_text(list)[0].find("\"o\".\"region\""), 0u) << name;
    }

    const std::string statement = built(view);
    EXPECT_NE(statement.find("SUM(\"o\".\"qty\") AS \"Total Qty\""), std::string::npos) << statement;
    EXPECT_NE(statement.find("\"o\".\"name\" IN ('Alice', 'Bob O''Brien')"), std::string::npos) << statement;
    EXPECT_NE(statement.find("ORDER BY \n  \"o\".\"region\",\n  \"o\".\"created\",\n  \"o\".\"referrer_id\""), std::string::npos)
        << statement;
    const std::string picked =
        "SELECT o.region, SUM(o.qty) AS \"Total Qty\" FROM public.orders o WHERE o.name IN ('Alice', 'Bob O''Brien') "
        "GROUP BY o.region, o.created, o.referrer_id ORDER BY o.region, o.created, o.referrer_id";
    EXPECT_EQ(psql_rows(db.name(), statement), psql_rows(db.name(), picked)) << statement;
    EXPECT_EQ(psql_rows(db.name(), picked), "region|Total Qty\neast|3\neast|5\nwest|7\n(3 rows)\n");
}

// A join condition is made of columns: the condition's picker opens each table of the FROM page
// into its columns, and two columns picked make "a = b". Given to a "," join, the join offers to
// become an INNER JOIN; kept as ",", the condition is marked as unused and says why.
TEST_F(BuildsWhatWasPicked, AJoinConditionIsPickedFromColumnsAndOneOnACommaJoinIsNeverDroppedWithoutAWord) {
    open({"CREATE TABLE public.customers (id integer PRIMARY KEY, name text)",
          "CREATE TABLE public.orders (id integer PRIMARY KEY, customer_id integer REFERENCES public.customers, total numeric)",
          "INSERT INTO public.customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')",
          "INSERT INTO public.orders VALUES (1, 1, 20), (2, 1, 5), (3, 2, 50)"});
    from_tables(view, {"\"public\".\"orders\"", "\"public\".\"customers\""});
    ASSERT_FALSE(HasFatalFailure());
    ExprView* from = page("from");
    ASSERT_EQ(rows_text(from), (std::vector<std::string>{"\"public\".\"orders\" <Alias>", ", <Add condition...>",
                                                         "\"public\".\"customers\" <Alias> [+ ()]"}));
    click_and_type(from, button_in(from, 0, "<Alias>"), "o");
    click_and_type(from, button_in(from, 2, "<Alias>"), "c");

    GtkButton* condition = button_in(from, 1, "<Add condition...>");
    click(condition);
    ASSERT_TRUE(spin_until([&] { return popover_shown(from); })) << "the condition's picker opened";
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(template_child(values_of(from), "stack"))), "identifiers");
    ASSERT_TRUE(spin_until([&] { return tree_lines(values_of(from)).size() == 7; }, 15000))
        << testing::PrintToString(tree_lines(values_of(from)));
    EXPECT_EQ(tree_lines(values_of(from)), (std::vector<std::string>{"c", "  id", "  name", "o", "  id", "  customer_id", "  total"}));
    pick(values_of(from), {{"o", "customer_id"}, {"c", "id"}});
    close_popover(from);
    EXPECT_EQ(builder::text_of(GTK_WIDGET(condition)), "\"o\".\"customer_id\" = \"c\".\"id\"");

    // The join takes it on the user's word.
    AdwMessageDialog* offer = wait_question("Join on this condition with INNER JOIN?");
    ASSERT_TRUE(offer);
    answer(offer, 1);
    ASSERT_TRUE(spin_until([&] { return rows_text(from)[1] == "INNER JOIN \"o\".\"customer_id\" = \"c\".\"id\""; }))
        << rows_text(from)[1];
    EXPECT_FALSE(gtk_widget_has_css_class(GTK_WIDGET(condition), "unused-condition"));
    const std::string joined = "SELECT * FROM public.orders o INNER JOIN public.customers c ON o.customer_id = c.id";
    EXPECT_EQ(sorted_lines(psql_rows(db.name(), built(view))), sorted_lines(psql_rows(db.name(), joined))) << built(view);

    // Back to ",": the condition stays on screen, struck through, and says why it is not used.
    choose(from, button_in(from, 1, "INNER JOIN"), ",");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(condition), "unused-condition"));
    EXPECT_EQ(std::string(str_or(gtk_widget_get_tooltip_text(GTK_WIDGET(condition)))).find("Not used"), 0u);

    // A condition typed on a "," join, kept as ",": asked, kept, marked.
    click(condition);
    ASSERT_TRUE(spin_until([&] { return popover_shown(from); }));
    type_in_popover(from, "o.customer_id = c.id AND c.id > 1");
    offer = wait_question("Join on this condition with INNER JOIN?");
    ASSERT_TRUE(offer);
    answer(offer, 0);
    EXPECT_TRUE(no_question_left());
    spin_for(200);
    EXPECT_EQ(rows_text(from)[1], ", o.customer_id = c.id AND c.id > 1");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(condition), "unused-condition"));
    EXPECT_EQ(sorted_lines(psql_rows(db.name(), built(view))), sorted_lines(psql_rows(db.name(), "SELECT * FROM public.orders o, public.customers c")));
}

// A hand edit of the statement pane is not replaced without a question when a page changes: kept on
// "Keep my edit", built again on "Build again".
TEST_F(BuildsWhatWasPicked, AHandEditIsKeptOrTheUserIsAskedBeforeItIsBuiltAgain) {
    open(kOrders);
    from_tables(view, {"\"public\".\"orders\""});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(spin_until([&] { return pane_text(view) == built(view); }));
    const std::string edit = "SELECT id FROM public.orders WHERE qty > 4 ORDER BY id";
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(view->statement->buffer), edit.c_str(), -1);
    EXPECT_TRUE(builder::statement_edited(view));

    ExprView* select = page("select");
    show_page(view, select);
    right_click(select, 0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(act(select, "toggle-distinct"));
    AdwMessageDialog* asked = wait_question("Build the statement again from the pages?");
    ASSERT_TRUE(asked);
    answer(asked, 0);
    spin_for(100);
    EXPECT_EQ(pane_text(view), edit);
    EXPECT_EQ(builder::statement_made(view), edit);
    EXPECT_EQ(psql_rows(db.name(), builder::statement_made(view)), "id\n2\n3\n4\n(3 rows)\n");

    ASSERT_TRUE(act(select, "toggle-distinct"));
    asked = wait_question("Build the statement again from the pages?");
    ASSERT_TRUE(asked);
    answer(asked, 1);
    EXPECT_TRUE(spin_until([&] { return pane_text(view) == built(view); }));
    EXPECT_FALSE(builder::statement_edited(view));
}

namespace {

// ---- Beautify -----------------------------------------------------------------------------------

// The strings and comments of a script, in order, as the server's lexer reads them.
std::vector<std::string> strings_and_comments(const std::string& script) {
    using corvane::brennic::sql::TokenKind;
    std::vector<std::string> out;
    for (const auto& token : corvane::brennic::sql::tokenize(script))
        if (token.kind == TokenKind::String || token.kind == TokenKind::Dollar || token.kind == TokenKind::LineComment ||
            token.kind == TokenKind::BlockComment)
            out.emplace_back(token.text);
    return out;
}

}  // namespace

// Beautify changes only the layout between tokens: each script gives psql the same output after it,
// and keeps every string and comment (a string continued on the next line, a comment with trailing
// blanks, a dollar-quoted body, E-strings).
TEST_F(BuildsWhatWasPicked, BeautifyKeepsWhatEveryStatementDoesAndEveryStringAndComment) {
    ScratchDb before("bwpa"), after("bwpb");
    auto conn = open_connection(before.name());
    auto formatter = adopt(corvane_brennic_contracts_database_iconnection_formatter(conn.get()));
    ASSERT_TRUE(formatter);
    const std::vector<std::string> scripts = {
        "SELECT 'foo'\n'bar' AS joined;",
        "select 1 as a; -- a note with trailing blanks   \nselect 2 as b;",
        "SELECT E'it\\'s\\n' || 'x'\n  'y' AS e, e'a\\\\b' AS f;",
        "select 'a' -- between the parts   \n'b' AS c, /* block  */ 1 AS d;",
        "CREATE FUNCTION public.body() RETURNS text LANGUAGE plpgsql AS $body$\nBEGIN\n  RETURN 'a  b' ; -- in the body   \n"
        "END\n$body$;\nselect public.body(), $$x  y$$ AS d;",
        "select u&'\\0041' as u, x'0f'::int as bits, 'it''s' as q  ,  (1+2)*3 as n from generate_series(1,2) g where g>1;",
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script);
        CString text(corvane_brennic_contracts_database_iformattable_beautify(formatter.get(), script.c_str()));
        const std::string beautified = str_or(text.get());
        EXPECT_EQ(strings_and_comments(beautified), strings_and_comments(script)) << beautified;
        Psql was = psql(before.name(), script);
        Psql is = psql(after.name(), beautified);
        EXPECT_EQ(was.status, 0) << was.errors;
        EXPECT_EQ(is.status, 0) << beautified << "\n" << is.errors;
        EXPECT_EQ(is.out, was.out) << beautified;
        // Minify drops the comments; what the statements do stays.
        CString small(corvane_brennic_contracts_database_iformattable_minify(formatter.get(), script.c_str()));
        Psql minified = psql(after.name(), std::string("DROP FUNCTION IF EXISTS public.body();\n") + str_or(small.get()));
        EXPECT_EQ(minified.status, 0) << small.get() << "\n" << minified.errors;
        EXPECT_EQ(minified.out, was.out) << small.get();
    }
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

// ---- the program -----------------------------------------------------------------------------------

namespace {

Dialog* builder_window(OpenedWorkspace& w) {
    GtkWindow* found = nullptr;
    spin_until([&] {
        found = w.app->find_dialog([](GtkWindow* d) { return CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(d); });
        return found != nullptr && gtk_widget_get_mapped(GTK_WIDGET(found));
    }, 20000);
    return found ? CORVANE_INTERFACE_DIALOGS_SQL_BUILDER_DIALOG(found) : nullptr;
}

std::string editor_text(GtkWidget* page) {
    CString text(corvane_interface_editor_code_view_get_text(corvane_interface_contracts_iview_executable_get_view_editor(exe(page))));
    return str_or(text.get());
}

}  // namespace

// OK and Execute with no table say that a table is needed, and leave the worksheet as it was.
TEST_F(BuildsWhatWasPicked, OkAndExecuteWithNoTableSayATableIsNeeded) {
    TreeWorkspace w({"CREATE TABLE public.orders (id integer)"});
    GtkWidget* sheet = w.new_worksheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(w.activate("query.builder"));
    Dialog* dialog = builder_window(w);
    ASSERT_TRUE(dialog);
    for (const char* button : {"OK", "Execute"}) {
        SCOPED_TRACE(button);
        GtkWidget* pressed = find_button(GTK_WIDGET(dialog), button);
        ASSERT_TRUE(pressed);
        g_signal_emit_by_name(pressed, "clicked");
        AdwMessageDialog* note = wait_question("Choose a table first");
        ASSERT_TRUE(note) << testing::PrintToString(w.app->notes());
        gtk_window_destroy(GTK_WINDOW(note));
        EXPECT_EQ(builder_window(w), dialog) << "the builder stays open";
        EXPECT_EQ(editor_text(sheet), "");
        EXPECT_TRUE(result_titles(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet)).empty());
    }
    g_signal_emit_by_name(find_button(GTK_WIDGET(dialog), "Cancel"), "clicked");
}

namespace {

struct SearchTab : TreeWorkspace {
    Ref<CorvaneInterfaceIntelliSenseDataHost> host;
    CorvaneInterfaceObjectsSearchView* view = nullptr;
    explicit SearchTab(const std::vector<std::string>& setup) : TreeWorkspace(setup) {}
    int count(const char* prefix) {
        auto list = adopt(gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref), g_object_unref,
                                             nullptr, nullptr, nullptr));
        return corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), prefix, 21);
    }
    void open_search(const char* wait_for) {
        ASSERT_TRUE(spin_until([&] {
            host = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(
                corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid().c_str()));
            return host && count(wait_for) > 0;
        }, 30000));
        ASSERT_TRUE(activate("workspace.search"));
        ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(current()); }));
        view = CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(current());
    }
    void search(const char* keyword) {
        corvane_interface_objects_search_view_set_keyword(view, keyword);
        GtkWidget* button = find_widget(GTK_WIDGET(view), [](GtkWidget* b) {
            return GTK_IS_BUTTON(b) && g_strcmp0(gtk_button_get_icon_name(GTK_BUTTON(b)), "edit-find-symbolic") == 0;
        });
        ASSERT_TRUE(button);
        g_signal_emit_by_name(button, "clicked");
    }
    // Selects the hit whose entity column reads `entity`.
    bool select_entity(const std::string& entity) {
        GListModel* model = G_LIST_MODEL(view->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            auto item = adopt(static_cast<CorvaneInterfaceIntelliSenseMemberDetail*>(g_list_model_get_item(model, i)));
            if (entity == str_or(corvane_interface_intelli_sense_member_detail_get_entity(item.get()))) {
                gtk_single_selection_set_selected(view->selection, i);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// "Source" on a hit of an overloaded function shows the overload the hit names, each of the two.
TEST_F(BuildsWhatWasPicked, SourceOfAnOverloadShowsItsOwnDefinition) {
    SearchTab t({"CREATE TABLE public.items (id integer)", "CREATE FUNCTION public.\"it's_fn\"() RETURNS integer LANGUAGE sql AS 'SELECT 1'",
                 "CREATE FUNCTION public.\"it's_fn\"(x integer) RETURNS integer LANGUAGE sql AS 'SELECT x + 41'"});
    ASSERT_NO_FATAL_FAILURE(t.open_search("it's_fn"));
    struct Case {
        const char* entity;
        const char* own;
        const char* other;
    };
    for (const Case& c : {Case{"it's_fn(x integer)", "x + 41", "SELECT 1"}, Case{"it's_fn()", "SELECT 1", "x + 41"}}) {
        SCOPED_TRACE(c.entity);
        ASSERT_TRUE(t.activate("workspace.search"));
        ASSERT_TRUE(spin_until([&] { return t.current() == G_OBJECT(t.view); }));
        t.search("it's_fn");
        ASSERT_TRUE(spin_until([&] { return t.select_entity(c.entity); }, 20000)) << "the hit of each overload";
        ASSERT_TRUE(t.activate("search.source"));
        ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()); }, 15000));
        GtkWidget* page = GTK_WIDGET(t.current());
        EXPECT_TRUE(spin_until([&] { return editor_text(page).find("CREATE OR REPLACE FUNCTION") != std::string::npos; }, 15000))
            << editor_text(page) << testing::PrintToString(t.app->notes());
        EXPECT_NE(editor_text(page).find(c.own), std::string::npos) << editor_text(page);
        EXPECT_EQ(editor_text(page).find(c.other), std::string::npos) << editor_text(page);
    }
}

namespace {

// The names the worksheet's completion lists after `typed` and Control+Space (none when no list
// comes up); the list is closed again afterwards.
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
    auto names = [&] {
        std::set<std::string> out;
        GtkWidget* list = nullptr;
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
        return seen.count("orders") > 0;
    }, 3000);
    gtk_source_completion_hide(gtk_source_view_get_completion(GTK_SOURCE_VIEW(text)));
    return seen;
}

}  // namespace

// After a schema is renamed and the tree refreshed, completion offers the schema's tables under the
// new name, and no longer under the old.
TEST_F(BuildsWhatWasPicked, CompletionFollowsASchemaRenamedAfterTheTreesRefresh) {
    TreeWorkspace w({"CREATE SCHEMA \"Sales Dept\"", "CREATE TABLE \"Sales Dept\".orders (id integer)", "CREATE TABLE public.items (id integer)"});
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(w.app->window)));
    const std::string uuid = w.uuid();
    auto collected = [&] { return business::collector_finished(uuid.c_str()); };
    ASSERT_TRUE(spin_until(collected, 30000));
    GtkWidget* sheet = w.new_worksheet();
    ASSERT_TRUE(spin_until([&] { return offered(sheet, "SELECT * FROM \"Sales Dept\".").count("orders") > 0; }, 60000));

    w.db.exec("ALTER SCHEMA \"Sales Dept\" RENAME TO \"Sales Team\"");
    ASSERT_TRUE(w.activate("repository.refresh"));
    std::set<std::string> renamed;
    EXPECT_TRUE(spin_until([&] { return (renamed = offered(sheet, "SELECT * FROM \"Sales Team\".")).count("orders") > 0; }, 60000))
        << testing::PrintToString(renamed);
    EXPECT_EQ(offered(sheet, "SELECT * FROM \"Sales Dept\".").count("orders"), 0u);
    park_real_pointer(GTK_WIDGET(w.app->window));
}

namespace {

// The builder in a window of its own whose popovers behave as in the program (none kept open).
struct ClickedBuilder {
    ScratchDb db{"bwpc"};
    Ref<Conn> conn;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    BView* view = corvane_interface_builder_builder_view_new();
    ClickedBuilder() {
        for (const char* sql : kOrders) db.exec(sql);
        conn = open_connection(db.name());
        gtk_window_set_default_size(window, 900, 600);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        corvane_interface_builder_builder_view_initialize(view, conn.get());
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)) && gtk_widget_get_width(GTK_WIDGET(view)) > 0; }, 5000);
    }
    ~ClickedBuilder() {
        park_real_pointer(GTK_WIDGET(window));
        gtk_window_destroy(window);
        spin_for(10);
        corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
};

bool shown_on(ExprView* page, const char* stack_page) {
    return popover_shown(page) && g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(template_child(values_of(page), "stack"))),
                                            stack_page) == 0;
}

// A real click on `button` once it is on screen.
bool click_on(GtkButton* button) {
    if (!button) return false;
    if (!spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(button)) && gtk_widget_get_width(GTK_WIDGET(button)) > 0; }, 5000))
        return false;
    return click_real(GTK_WIDGET(button));
}

}  // namespace

// The first click on another button of the builder after a value was picked in a popover acts: it
// takes the pick and does what the button does.
TEST_F(BuildsWhatWasPicked, TheFirstClickAfterAPickActs) {
    ClickedBuilder b;
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(b.window)));
    from_tables(b.view, {"\"public\".\"orders\""});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExprView* select = page_of(b.view, "select");
    show_page(b.view, select);
    right_click(select, 0);
    corvane_interface_builder_expression_view_insert_expression(select, "\"orders\".\"region\"", FALSE);

    // The name button's picker: a column picked, then a click on the alias opens the alias's picker.
    ASSERT_TRUE(click_on(button_in(select, 0, "\"orders\".\"region\"")));
    ASSERT_TRUE(spin_until([&] { return shown_on(select, "identifiers"); }, 20000));
    // (A name of about the same width: the button clicked next stays under the pointer.)
    pick(values_of(select), {{"orders", "created"}});
    ASSERT_TRUE(click_on(button_in(select, 0, "<Alias>")));
    EXPECT_TRUE(spin_until([&] { return shown_on(select, "customize"); }, 20000)) << "the first click on <Alias> opened its picker";
    EXPECT_EQ(rows_text(select)[0].find("\"orders\".\"created\""), 0u) << rows_text(select)[0];

    // Text typed for the alias, then a click on "+" opens the picker of a new column.
    GtkTextBuffer* typed = gtk_text_view_get_buffer(GTK_TEXT_VIEW(template_child(values_of(select), "customize")));
    gtk_text_buffer_set_text(typed, "amounts", -1);
    ASSERT_TRUE(click_on(button_in(select, 0, "+")));
    EXPECT_TRUE(spin_until([&] { return shown_on(select, "identifiers"); }, 20000)) << "the first click on + opened its picker";
    EXPECT_EQ(rows_text(select)[0], "\"orders\".\"created\" amounts [+]");
    close_popover(select);

    // A column picked for ORDER BY, then a click on its "NONE" opens the direction menu.
    ExprView* order = page_of(b.view, "order");
    show_page(b.view, order);
    right_click(order, 0);
    corvane_interface_builder_expression_view_insert_expression(order, "\"orders\".\"id\"", FALSE);
    ASSERT_TRUE(click_on(button_in(order, 0, "\"orders\".\"id\"")));
    ASSERT_TRUE(spin_until([&] { return shown_on(order, "identifiers"); }, 20000));
    pick(values_of(order), {{"orders", "qty"}});
    ASSERT_TRUE(click_on(button_in(order, 0, "NONE")));
    GtkWidget* menu = find_widget(GTK_WIDGET(list_of(order)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); });
    ASSERT_TRUE(menu);
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(menu); }, 20000)) << "the first click on NONE opened its menu";
    EXPECT_EQ(rows_text(order)[0].find("\"orders\".\"qty\""), 0u) << rows_text(order)[0];
    gtk_popover_popdown(GTK_POPOVER(menu));
}

// Beautify of a script longer than the editor shows, and select-all and Delete after it, draw only
// what was laid out: no toolkit warning.
TEST_F(BuildsWhatWasPicked, BeautifyAndDeletingEverythingDrawWithoutAWarning) {
    TreeWorkspace w({"CREATE TABLE public.orders (id integer, total numeric)"});
    GtkWidget* sheet = w.new_worksheet();
    ASSERT_TRUE(sheet);
    auto* code = corvane_interface_contracts_iview_executable_get_view_editor(exe(sheet));
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(code->buffer);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(code->editor)); }, 15000));
    std::string script;
    for (int i = 1; i <= 24; i++) script += "select id, total from public.orders where id > " + std::to_string(i) + " order by total;\n";
    gtk_text_buffer_set_text(buffer, script.c_str(), -1);
    spin_for(500);
    WarningWatch warnings;
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    gtk_text_buffer_select_range(buffer, &a, &b);
    ASSERT_TRUE(w.activate("query.beautify"));
    ASSERT_TRUE(spin_until([&] { return editor_text(sheet).find("SELECT") == 0; }, 10000)) << editor_text(sheet);
    spin_for(1500);
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    gtk_text_buffer_select_range(buffer, &a, &b);
    gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
    EXPECT_EQ(editor_text(sheet), "");
    spin_for(1500);
    EXPECT_TRUE(warnings.seen().empty()) << testing::PrintToString(warnings.seen());
}
