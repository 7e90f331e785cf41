// The object search page in the running program: prefix search in the connection's collected
// metadata, the category filter, and the commands on a hit (open, query, source, edit).
#include "tests/Interface/Objects/opened_workspace.hpp"

#include <adwaita.h>
#include <algorithm>
#include <map>
#include <gee.h>
#include <set>
#include "Interface/IntelliSense/data_host.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/member_detail.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Search = CorvaneInterfaceObjectsSearchView;
using Member = CorvaneInterfaceIntelliSenseMemberDetail;

// Holds copies of a hit's fields, so a test can keep the result of one search and compare it after
// the next search has replaced the model. Both rows() and the fallback value in the last test fill
// it by position: name, category, schema, entity. Changing the field order means changing those
// two places.
struct Row {
    std::string name;
    guint category;
    std::string schema, entity;
};

// The names are picked against the prefix "ord": orders, order_lines, order_view, order_id and
// ordinal begin with it, while border only contains it. order_id occurs in a single table, so its
// hit has one right entity, order_lines. The constructor waits for order_view and order_id by
// name, so renaming them here would let that wait time out.
const std::vector<std::string> kSchema = {
    "CREATE SCHEMA shop",
    "CREATE TABLE shop.orders (id int, ordinal int)",
    "CREATE TABLE shop.order_lines (id int, order_id int)",
    "CREATE TABLE shop.border (id int)",
    "CREATE VIEW shop.order_view AS SELECT id FROM shop.orders",
};

// Ties the two ends of a search together: entries put into `host` by add() turn up when the page
// in `view` is searched. Searches and category changes finish within the call, so the tests read
// rows() straight afterwards without spinning the main loop.
struct SearchTab : OpenedWorkspace {
    Ref<CorvaneInterfaceIntelliSenseDataHost> host;
    // Borrowed from the open workspace, not owned. It stays null if the page did not open, which
    // is why the tests assert it before anything else.
    Search* view = nullptr;

    // Waits for the metadata first and opens the page second, so the first search of a test
    // already has data to look in. GoogleTest's ASSERT macros cannot return from a constructor, so
    // a failure here is recorded with EXPECT and shows up again as a null `view`.
    SearchTab() : OpenedWorkspace(kSchema, "", "search") {
        // The metadata is collected in the background once the connection is open.
        EXPECT_TRUE(spin_until([&] {
            // The lookup is repeated in each round, because the host may not be there yet in the
            // first ones. Assigning the new result drops the reference from the round before.
            host = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(
                corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid().c_str()));
            // `host` is tested before count() uses it. One name is a view and the other a column,
            // so the wait ends only when the metadata holds both relations and columns.
            return host && count("order_view") > 0 && count("order_id") > 0;
        }, 20000));
        EXPECT_TRUE(activate("workspace.search"));
        EXPECT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(current()); }));
        // The type is checked again because the wait above may have timed out with some other page
        // in front. The cast is then skipped and `view` stays null.
        if (CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(current())) view = CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(current());
    }
    // Asks the host directly, without going through the page, how many members match `prefix`. The
    // members land in a throwaway list, and only the number returned matters to the caller.
    int count(const char* prefix) {
        // The list takes its own reference on what is added and drops it when freed, so the
        // members collected here are released together with it.
        auto list = adopt(gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref), g_object_unref,
                                             nullptr, nullptr, nullptr));
        return corvane_interface_intelli_sense_data_host_get_members(host.get(), list.get(), prefix, 21);
    }
    // Puts a made-up member into the host with nothing on the server behind it. The new member
    // shows up from the next search on, not in hits already listed. For a column, `entity` is its
    // table: (16, "shop", "qq_table_0", "qq_column_5"). Every member gets the test database as its
    // database, even a key word, and the last test relies on that to see the page leave it out.
    void add(guint category, const char* schema, const char* entity, const char* name) {
        auto m = adopt(corvane_interface_intelli_sense_member_detail_new_with_args(4, category, 0, db.name().c_str(), schema, entity, name,
                                                                                 "", "", ""));
        corvane_interface_intelli_sense_data_host_append(host.get(), m.get());
    }
    // Types `keyword` and presses the search button.
    void search(const char* keyword) {
        corvane_interface_objects_search_view_set_keyword(view, keyword);
        // The button is recognised by its icon name, so giving it another icon makes this lookup
        // fail.
        GtkWidget* button = find_widget(GTK_WIDGET(view), [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_icon_name(GTK_BUTTON(w)), "edit-find-symbolic") == 0;
        });
        ASSERT_TRUE(button);
        g_signal_emit_by_name(button, "clicked");
    }
    // The ids of the combo box are the category numbers written as text, such as "4" for tables.
    // Changing the active id makes the page search again with the keyword it already has, so no
    // call to search() is needed after it.
    void category(const char* id) { gtk_combo_box_set_active_id(GTK_COMBO_BOX(view->combo_category), id); }
    // Reads the page's own result model. select() goes through the selection model instead, so an
    // index into this vector must not be used as a position to select.
    std::vector<Row> rows() const {
        std::vector<Row> out;
        GListModel* model = G_LIST_MODEL(view->model_search);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            // g_list_model_get_item hands over a reference, which adopt() takes and releases at
            // the end of the round. The strings are copied into the Row before that.
            auto item = adopt(static_cast<Member*>(g_list_model_get_item(model, i)));
            out.push_back({str_or(corvane_interface_intelli_sense_member_detail_get_name(item.get())),
                           corvane_interface_intelli_sense_member_detail_get_category(item.get()),
                           str_or(corvane_interface_intelli_sense_member_detail_get_schema(item.get())),
                           str_or(corvane_interface_intelli_sense_member_detail_get_entity(item.get()))});
        }
        return out;
    }
    // Being a set, this loses the order of the hits and folds equal names into one. Use rows()
    // where the number of hits matters.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& r : rows()) out.insert(r.name);
        return out;
    }
    // Selects the hit named `name` of `category`, as a click on it does.
    bool select(const std::string& name, guint category) {
        // The position given to the selection counts in the selection's own, possibly sorted,
        // list, so the search has to run over that list.
        GListModel* model = G_LIST_MODEL(view->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            auto item = adopt(static_cast<Member*>(g_list_model_get_item(model, i)));
            if (name == str_or(corvane_interface_intelli_sense_member_detail_get_name(item.get())) &&
                category == corvane_interface_intelli_sense_member_detail_get_category(item.get())) {
                gtk_single_selection_set_selected(view->selection, i);
                return true;
            }
        }
        return false;
    }
    // The names the object list shows, sorted.
    std::string listed() const {
        std::set<std::string> names;
        GListModel* model = G_LIST_MODEL(explorer()->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(model, i)));
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
            CString text(corvane_providers_contracts_value_object_to_string(value.get()));
            names.insert(str_or(text.get()));
        }
        std::string out;
        for (const auto& n : names) out += n + ",";
        return out;
    }
    // The page must implement the executable view interface, so callers check its type first. The
    // editor returns a copy of its text, which CString frees.
    std::string sql_of(GObject* page) {
        auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
        CString text(corvane_interface_editor_code_view_get_text(editor));
        return str_or(text.get());
    }
};

}  // namespace

TEST(SearchView, FindsNamesByTheirBeginningInAnyCase) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(t.view)), "Search object");
    for (const char* keyword : {"ord", "ORD", "oRdEr"}) {
        SCOPED_TRACE(keyword);
        t.search(keyword);
        auto names = t.names();
        EXPECT_TRUE(names.count("orders"));
        EXPECT_TRUE(names.count("order_lines"));
        EXPECT_TRUE(names.count("order_view"));
        EXPECT_TRUE(names.count("order_id"));  // a column
        EXPECT_FALSE(names.count("border"));   // holds the keyword, does not begin with it
        // Three letters are enough to compare, since all three keywords begin with "ord" in some
        // mix of cases.
        for (const auto& name : names) EXPECT_EQ(g_ascii_strncasecmp(name.c_str(), keyword, 3), 0) << name;
    }
    // The column names its table; the first hit is selected.
    for (const auto& r : t.rows()) {
        // The loop alone would pass if order_id were missing. That it is among the hits was
        // checked above for this same keyword.
        if (r.name == "order_id") { EXPECT_EQ(r.entity, "order_lines"); }
    }
    // Nothing has been selected by hand so far, so a hit returned here comes from the search
    // itself. The keyword below is kept as typed, not folded to lower case.
    EXPECT_TRUE(corvane_interface_objects_search_view_get_selected(t.view));
    EXPECT_STREQ(corvane_interface_objects_search_view_get_keyword(t.view), "oRdEr");

    // A search that finds nothing shows no hits: none of the one before stay under its keyword.
    ASSERT_FALSE(t.rows().empty());
    // The assertion just before makes sure there are hits to clear, so an empty list afterwards is
    // the work of this search.
    t.search("zzz_nothing");
    EXPECT_TRUE(t.rows().empty());
    // An empty keyword does nothing.
    t.search("oRdEr");
    // The search for "oRdEr" fills the list again. If the empty keyword either cleared the list or
    // matched everything, the count would change.
    size_t before = t.rows().size();
    t.search("");
    EXPECT_EQ(t.rows().size(), before);
}

// The order of the two steps is the point: a search first takes at most 21 prefix matches and
// filters them by category afterwards. A category can therefore show fewer hits than the metadata
// holds.
TEST(SearchView, TheCategoryFiltersTheFirstPrefixMatchesAndRerunsTheSearch) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    // More prefix matches than a search takes: a variable, tables and many columns.
    t.add(256, "", "", "qq_variable");
    for (int i = 0; i < 3; i++) t.add(4, "shop", "", ("qq_table_" + std::to_string(i)).c_str());
    // Together with the variable and the three tables this makes 1 + 3 + 40 = 44 members beginning
    // with "qq_", more than twice what a search takes.
    for (int i = 0; i < 40; i++) t.add(16, "shop", "qq_table_0", ("qq_column_" + std::to_string(i)).c_str());

    t.search("QQ");
    auto all = t.rows();
    // Only an upper bound can be checked. If the variable is among the 21 matches, dropping it
    // leaves 20 hits.
    EXPECT_LE(all.size(), 21u);
    EXPECT_GT(all.size(), 0u);
    for (const auto& r : all) EXPECT_NE(r.category, 256u) << r.name;  // "All" never shows variables

    // Choosing "Table" reruns the search at once: only the tables among the first 21 matches.
    t.category("4");
    // No search() in between: the rows read here come from the rerun that the category change set
    // off.
    auto tables = t.rows();
    EXPECT_LE(tables.size(), 3u);
    for (const auto& r : tables) EXPECT_EQ(r.category, 4u) << r.name;
    // Counts the tables the unfiltered search had let through. If two of the three were among its
    // 21 matches, the "Table" category must show two as well. Filtering before the cut would show
    // three.
    size_t tables_in_all = 0;
    for (const auto& r : all) tables_in_all += r.category == 4;
    EXPECT_EQ(tables.size(), tables_in_all);

    t.category("16");
    for (const auto& r : t.rows()) EXPECT_EQ(r.category, 16u) << r.name;
    // Only four of the added members are not columns, so at least 21 - 4 = 17 of the 21 matches
    // are columns and the list cannot be empty.
    EXPECT_FALSE(t.rows().empty());
}

// Goes through three kinds of hit in one workspace: schema, table and column. Between them the
// search page is brought back to the front, because each step has to start from a selected hit
// there.
TEST(SearchView, OpenShowsTheObjectListOrTheContent) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    t.search("shop");
    ASSERT_TRUE(t.select("shop", 2));
    EXPECT_TRUE(t.enabled("search", "open"));
    // A schema: the object list shows its tables.
    ASSERT_TRUE(t.activate("search.open"));
    ASSERT_TRUE(spin_until([&] { return t.current() == G_OBJECT(t.explorer()); }, 15000));
    EXPECT_EQ(corvane_interface_objects_explorer_view_get_kind(t.explorer()), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE);
    // The rows arrive after the page is in front, hence the second wait. order_view is missing
    // from the expected text because the list shows tables, and order_lines sorts before orders
    // because '_' is less than 's'.
    EXPECT_TRUE(spin_until([&] { return t.listed() == "border,order_lines,orders,"; }, 15000)) << t.listed();

    // A table: its content.
    ASSERT_TRUE(t.activate("workspace.search"));
    // Coming back shows the same page object, not a new one, so t.view stays valid for the steps
    // that follow.
    ASSERT_TRUE(spin_until([&] { return t.current() == G_OBJECT(t.view); }));
    t.search("orders");
    ASSERT_TRUE(t.select("orders", 4));
    ASSERT_TRUE(t.activate("search.open"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(t.current()); }, 15000));
    auto* sheet = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(t.current());
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_object(sheet), "orders");
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_schema(sheet), "shop");

    // A column: the content of its table.
    ASSERT_TRUE(t.activate("workspace.search"));
    ASSERT_TRUE(spin_until([&] { return t.current() == G_OBJECT(t.view); }));
    t.search("order_id");
    ASSERT_TRUE(t.select("order_id", 16));
    ASSERT_TRUE(t.activate("search.open"));
    // The type alone would not do as a condition, since a content view for orders was opened by
    // the step before. It is still tested first, because the cast to a worksheet needs it.
    ASSERT_TRUE(spin_until([&] {
        return CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(t.current()) &&
               g_strcmp0(corvane_interface_contracts_ide_iworksheet_get_object(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(t.current())),
                         "order_lines") == 0;
    }, 15000));
}

TEST(SearchView, QueryFillsAWorksheetWithTheContentQuery) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    t.search("orders");
    ASSERT_TRUE(t.select("orders", 4));
    ASSERT_TRUE(t.activate("search.query"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()); }, 15000));
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(t.current())), "orders - Query");
    // Read without another wait: the query is already in the editor when the worksheet comes to
    // the front. The source of an object, in the next test, arrives later.
    std::string sql = t.sql_of(t.current());
    EXPECT_NE(sql.find("orders"), std::string::npos) << sql;
    EXPECT_NE(sql.find("shop"), std::string::npos) << sql;
    EXPECT_NE(sql.find("SELECT"), std::string::npos) << sql;

    // A schema: a template for the user to complete.
    ASSERT_TRUE(t.activate("workspace.search"));
    // Without waiting for the search page, the wait for a query view below could be satisfied by
    // the worksheet opened for orders.
    ASSERT_TRUE(spin_until([&] { return t.current() == G_OBJECT(t.view); }));
    t.search("shop");
    ASSERT_TRUE(t.select("shop", 2));
    ASSERT_TRUE(t.activate("search.query"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()); }, 15000));
    sql = t.sql_of(t.current());
    EXPECT_NE(sql.find("<NAME>"), std::string::npos) << sql;
    EXPECT_NE(sql.find("shop"), std::string::npos) << sql;
}

// The worksheet opens before the server has answered. That is why the first half waits for the
// text, and why the second half finds an open but empty page next to the error message.
TEST(SearchView, SourceShowsTheDefinitionOrSaysWhyNot) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    t.search("order_lines");
    ASSERT_TRUE(t.select("order_lines", 4));
    ASSERT_TRUE(t.activate("search.source"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()); }, 15000));
    // Kept in a variable so that the checks below read this worksheet, whichever page is current
    // by then.
    GObject* page = t.current();
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(page)), "order_lines - Source");
    EXPECT_TRUE(spin_until([&] { return t.sql_of(page).find("order_id") != std::string::npos; }, 15000)) << t.sql_of(page);
    EXPECT_NE(t.sql_of(page).find("CREATE TABLE"), std::string::npos) << t.sql_of(page);

    // A view that no longer exists on the server: the reason, and the page stays empty.
    t.add(8, "shop", "", "order_gone");
    ASSERT_TRUE(t.activate("workspace.search"));
    ASSERT_TRUE(spin_until([&] { return t.current() == G_OBJECT(t.view); }));
    t.search("order_gone");
    ASSERT_TRUE(t.select("order_gone", 8));
    ASSERT_TRUE(t.activate("search.source"));
    AdwMessageDialog* box = nullptr;
    // Polls until a message dialog is visible. `box` is set as a side effect of the condition and
    // stays null until then.
    ASSERT_TRUE(spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) box = ADW_MESSAGE_DIALOG(w);
        return box != nullptr;
    }));
    // Heading and body are joined, so the check holds whichever of the two carries the text.
    std::string said = std::string(str_or(adw_message_dialog_get_heading(box))) + str_or(adw_message_dialog_get_body(box));
    EXPECT_NE(said.find("Fetch object's source failed: "), std::string::npos) << said;
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()));
    EXPECT_EQ(t.sql_of(t.current()), "");
    // Closed by hand, as nothing else in the test would, so it does not linger into tests that
    // look for open message dialogs.
    gtk_window_destroy(GTK_WINDOW(box));
}

TEST(SearchView, CommandsFollowTheSelectedHit) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    // Nothing found yet: nothing to act on.
    for (const char* a : {"open", "edit", "query", "source"}) EXPECT_FALSE(t.enabled("search", a)) << a;
    t.search("orders");
    ASSERT_TRUE(t.select("orders", 4));
    EXPECT_TRUE(t.enabled("search", "open"));
    EXPECT_TRUE(t.enabled("search", "query"));
    EXPECT_TRUE(t.enabled("search", "source"));
    EXPECT_TRUE(t.enabled("search", "edit"));
    // Edit on a view opens the view editor on it.
    t.add(8, "shop", "", "order_view");
    t.search("order_view");
    ASSERT_TRUE(t.select("order_view", 8));
    EXPECT_TRUE(t.enabled("search", "open"));
    EXPECT_TRUE(t.enabled("search", "edit"));
    ASSERT_TRUE(t.activate("search.edit"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(t.current()); }));
    auto* editor = CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(t.current());
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_object(CORVANE_INTERFACE_OBJECTS_WORKSHEET(editor)), "order_view");
    // The editor opens first and its text follows, so this polls. The table the view reads from is
    // looked for because the view's own name would not prove that the definition arrived.
    EXPECT_TRUE(spin_until([&] {
        CString text(corvane_interface_editor_code_view_get_text(corvane_interface_objects_standard_view_get_definition(editor)));
        return std::string(str_or(text.get())).find("shop.orders") != std::string::npos;
    }, 15000));
}

namespace {

// What one row of the hit list shows: the icon, then the text of each cell in column order.
std::vector<std::string> shown_row(GtkWidget* row) {
    std::vector<std::string> out;
    for (GtkWidget* cell = gtk_widget_get_first_child(row); cell; cell = gtk_widget_get_next_sibling(cell)) {
        GtkWidget* child = gtk_widget_get_first_child(cell);
        if (GTK_IS_BOX(child)) {
            GtkWidget* image = gtk_widget_get_first_child(child);
            out.push_back(str_or(gtk_image_get_icon_name(GTK_IMAGE(image))));
            child = gtk_widget_get_next_sibling(image);
        }
        out.push_back(GTK_IS_LABEL(child) ? str_or(gtk_label_get_text(GTK_LABEL(child))) : "?");
    }
    return out;
}

// Walks the widget tree depth first and adds the rows in widget order. A node counts as a hit row
// only if its CSS name is "row" and its first child is a "cell". Anything else is searched further
// down, so other rows are not mistaken for hits.
void collect_rows(GtkWidget* w, std::vector<std::vector<std::string>>& rows) {
    for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) {
        if (g_strcmp0(gtk_widget_get_css_name(c), "row") == 0 && gtk_widget_get_first_child(c) &&
            g_strcmp0(gtk_widget_get_css_name(gtk_widget_get_first_child(c)), "cell") == 0)
            rows.push_back(shown_row(c));
        else
            collect_rows(c, rows);
    }
}

}  // namespace

// A search shows its hits in the rows the list already has: every row shows its own hit (icon,
// name, category, database, schema, entity), in the list's order, also when the count changes and
// when the list is sorted.
TEST(SearchView, TheRowsShowTheHitsOfTheLatestSearch) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    // Each prefix has its own category, so going from one keyword to the next changes icon, kind
    // and name in the same row. The counts are 3, 3, 5 and 3.
    for (int i = 0; i < 3; i++) t.add(4, "shop", "", ("kk_a_" + std::to_string(i)).c_str());
    for (int i = 0; i < 3; i++) t.add(16, "shop", "kk_a_0", ("kk_c_" + std::to_string(i)).c_str());
    for (int i = 0; i < 5; i++) t.add(2, "", "", ("kk_b_" + std::to_string(i)).c_str());
    for (int i = 0; i < 3; i++) t.add(32, "", "", ("kk_d_" + std::to_string(i)).c_str());
    const std::map<guint, std::pair<std::string, std::string>> kinds = {{2, {"corvane-object-schema", "Schema"}},
                                                                        {4, {"corvane-object-table", "Table"}},
                                                                        {16, {"corvane-object-column", "Column"}},
                                                                        {32, {"corvane-object-keyword", "Keyword"}}};
    // Reads the selection model because that is the list in the order the view shows, sorting
    // included. A category missing from `kinds` makes at() throw, so a new kind of hit has to be
    // added to the map first.
    auto expected = [&] {
        std::vector<std::vector<std::string>> out;
        GListModel* model = G_LIST_MODEL(t.view->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            auto m = adopt(static_cast<Member*>(g_list_model_get_item(model, i)));
            guint c = corvane_interface_intelli_sense_member_detail_get_category(m.get());
            out.push_back({kinds.at(c).first, str_or(corvane_interface_intelli_sense_member_detail_get_name(m.get())), kinds.at(c).second,
                           str_or(corvane_interface_intelli_sense_member_detail_get_database(m.get())),
                           str_or(corvane_interface_intelli_sense_member_detail_get_schema(m.get())),
                           str_or(corvane_interface_intelli_sense_member_detail_get_entity(m.get()))});
        }
        return out;
    };
    auto shown = [&] {
        // The rows are bound by the main loop, so it has to run for a moment before the widgets
        // hold the latest hits.
        spin_for(50);
        std::vector<std::vector<std::string>> rows;
        collect_rows(GTK_WIDGET(t.view->view_detail), rows);
        return rows;
    };
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& r : expected()) out.push_back(r[1]);
        return out;
    };
    struct Step {
        const char* keyword;
        size_t count;
    };
    // Same count (a table becomes a column), more, fewer.
    for (Step s : {Step{"kk_a", 3}, Step{"kk_c", 3}, Step{"kk_b", 5}, Step{"kk_a", 3}}) {
        SCOPED_TRACE(s.keyword);
        t.search(s.keyword);
        auto want = expected();
        ASSERT_EQ(want.size(), s.count);
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        for (const auto& r : want) EXPECT_EQ(r[1].rfind(s.keyword, 0), 0u) << r[1];
        EXPECT_EQ(shown(), want);
    }
    // The selected row keeps its place and the commands follow its new hit: a table has an editor,
    // a key word has none.
    gtk_single_selection_set_selected(t.view->selection, 2);
    EXPECT_TRUE(t.enabled("search", "edit"));
    t.search("kk_d");
    EXPECT_EQ(shown(), expected());
    EXPECT_EQ(gtk_single_selection_get_selected(t.view->selection), 2u);
    auto* hit = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(corvane_interface_objects_search_view_get_selected(t.view));
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_category(hit), 32u);
    // Checks that the selected object is the new hit at that position, not the one selected before
    // the search.
    EXPECT_EQ(names()[2], str_or(corvane_interface_intelli_sense_member_detail_get_name(hit)));
    EXPECT_FALSE(t.enabled("search", "edit"));

    // Sorted by name, descending: the new hits come sorted.
    GListModel* columns = gtk_column_view_get_columns(t.view->view_detail);
    auto first = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, 0)));
    // The sorting belongs to the list, not to one search, so it is set once and must hold for the
    // three searches below.
    gtk_column_view_sort_by_column(t.view->view_detail, first.get(), GTK_SORT_DESCENDING);
    for (const char* keyword : {"kk_a", "kk_b", "kk_c"}) {
        SCOPED_TRACE(keyword);
        t.search(keyword);
        auto n = names();
        ASSERT_FALSE(n.empty());
        // Read backwards, the names must ascend, which means they descend from the front: kk_b_4
        // comes first and kk_b_0 last.
        EXPECT_TRUE(std::is_sorted(n.rbegin(), n.rend())) << n.front();
        EXPECT_EQ(n.front().rfind(keyword, 0), 0u);
        EXPECT_EQ(shown(), expected());
    }
}

// A hit is shown as what it is: the view, which the collected metadata files like a table, is a
// view (and the "View" category finds it, "Table" does not); a key word belongs to no database or
// schema, and a routine filed under no schema of its own shows none.
TEST(SearchView, AHitShowsItsRealKind) {
    SearchTab t;
    ASSERT_TRUE(t.view);
    auto hit = [&](const std::string& name) {
        for (const auto& r : t.rows())
            if (r.name == name) return r;
        return Row{"", 0, "<none>", ""};
    };
    t.search("order_view");
    EXPECT_EQ(hit("order_view").category, 8u);
    EXPECT_EQ(hit("order_view").schema, "shop");
    t.category("8");
    EXPECT_EQ(hit("order_view").category, 8u);
    // This runs with the view category still on. The switch to "4" then searches again for
    // "order_", which matches both order_view and order_lines, so the category alone decides which
    // one stays.
    t.search("order_");
    t.category("4");
    EXPECT_EQ(hit("order_view").name, "") << "not a table";
    EXPECT_EQ(hit("order_lines").category, 4u);

    // With the table category still on, the key word and the routine added next would be filtered
    // out.
    t.category("255");
    // "SQL" and "FUN" are passed in the schema field of these two members. The hits must come back
    // with that field empty.
    t.add(32, "SQL", "", "qqkeyword");
    t.add(64, "FUN", "", "qqfunction");
    t.search("qq");
    EXPECT_EQ(hit("qqkeyword").category, 32u);
    EXPECT_EQ(hit("qqkeyword").schema, "");
    EXPECT_EQ(hit("qqfunction").category, 64u);
    EXPECT_EQ(hit("qqfunction").schema, "");
    ASSERT_TRUE(t.select("qqkeyword", 32));
    auto* selected = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(corvane_interface_objects_search_view_get_selected(t.view));
    // add() gave this member the test database, so an empty string here shows that the page leaves
    // it out for a key word.
    EXPECT_STREQ(str_or(corvane_interface_intelli_sense_member_detail_get_database(selected)), "");
}
