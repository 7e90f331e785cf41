// The object list of a workspace and its "explorer" actions in the running program, on a scratch
// database of the test server: lists per kind, the filter, the icon layout, context menus, the
// selection and name commands, delete and its question, query and edit pages.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <algorithm>
#include <map>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Objects/Explorer/explorer_cell.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Explorer = CorvaneInterfaceObjectsExplorerView;

// Run in order, as later statements use earlier tables. The expected lists in the tests rest on
// these objects: four tables in public, one of them with characters that markup must escape, and
// one with a capital letter. The primary key of "Alpha" brings the index Alpha_pkey without a
// statement of its own. Another table in public would change the row counts below.
const char* kSetup[] = {
    "CREATE TABLE \"Alpha\" (id int PRIMARY KEY, v text)",
    "CREATE TABLE beta (id int)",
    "CREATE TABLE gamma (id int)",
    "CREATE TABLE \"a<b&c\" (id int)",
    "CREATE INDEX beta_id ON beta (id)",
    "CREATE VIEW v AS SELECT id FROM beta",
    "CREATE FUNCTION f(x integer) RETURNS integer LANGUAGE sql AS 'SELECT x'",
    "CREATE PROCEDURE p() LANGUAGE sql AS 'SELECT 1'",
    "CREATE SCHEMA zother",
    "CREATE TABLE zother.o1 (id int)",
};

// Brings the program up on a fresh database with its object list showing, and holds the helpers
// the tests drive it with. The database is declared before the program, so members are destroyed
// in the reverse order: the program first, then the database.
struct Tab {
    ScratchDb db{"ex"};
    std::unique_ptr<Activated> app;

    Tab() {
        // The objects are created before the program connects, so its first listing already
        // contains them.
        for (const char* s : kSetup) db.exec(s);
        auto profile = local_server(db.name());
        // The title is what select_row looks for in the starter, so the two strings "Demo" must
        // stay the same.
        corvane_providers_contracts_server_set_title(profile.get(), "Demo");
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Demo"));
        EXPECT_TRUE(app->activate("starter.open"));
        // Opening connects in the background. The workspace can be null until then, so it is
        // tested before being asked for its state.
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
        // The tree selects the first table, and the list follows with the tables of its schema.
        EXPECT_TRUE(spin_until([&] { return view() && rows() == std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}); }, 15000))
            << joined(rows());
    }
    // Windows close first, then the connections they used. This body runs before the members are
    // destroyed, so the sessions are closed before the scratch database goes; PostgreSQL does not
    // drop a database that still has sessions.
    ~Tab() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    // Looked up anew on each call, and null while there is no workspace or its explorer page is of
    // another type. That lets a waiting condition call it from the start, as the constructor does
    // with its check before rows().
    Explorer* view() const {
        auto* ws = workspace();
        auto* page = ws ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
        return CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page) ? CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page) : nullptr;
    }
    GActionGroup* group() const { return corvane_interface_helpers_action_helper_lookup_group("explorer"); }
    void activate(const char* action, GVariant* parameter = nullptr) { g_action_group_activate_action(group(), action, parameter); }
    // Switches the list and waits for the listing.
    void list(const char* action, GVariant* parameter = nullptr) {
        // The wait ends as soon as the view is not loading. It therefore counts on the action
        // having switched loading on before activation returns; otherwise the old rows would be
        // read.
        activate(action, parameter);
        EXPECT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(view()); }, 10000));
    }
    // The names the list shows, in order.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        // Reads the selection model, which stands behind the filter and the sorting, so names come
        // in the order and number the user sees, not as the server sent them. Value 0 of a row is
        // its name.
        GListModel* model = G_LIST_MODEL(view()->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            // g_list_model_get_item hands over a reference, which adopt takes on, so it is
            // released at the end of each round.
            auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(model, i)));
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
            CString text(corvane_providers_contracts_value_object_to_string(value.get()));
            out.emplace_back(text.get());
        }
        return out;
    }
    // For failure messages: each name is followed by a comma, the last one too.
    static std::string joined(const std::vector<std::string>& v) {
        std::string out;
        for (auto& s : v) out += s + ",";
        return out;
    }
    // Replaces the selection instead of adding to it. A name that is not in the list is passed
    // over without an error, so a test that depends on the selection should check its effect.
    void select(std::initializer_list<std::string> names) {
        auto all = rows();
        gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(view()->selection));
        // FALSE as the last argument of select_item keeps what is already selected; with TRUE just
        // the last name would remain.
        for (const auto& n : names)
            for (guint i = 0; i < all.size(); i++)
                if (all[i] == n) gtk_selection_model_select_item(GTK_SELECTION_MODEL(view()->selection), i, FALSE);
    }
    // Gives names in list order, whatever order they were selected in, so expected values must
    // follow the list and its current sorting.
    std::vector<std::string> selected() const {
        std::vector<std::string> out, all = rows();
        for (guint i = 0; i < all.size(); i++)
            if (gtk_selection_model_is_selected(GTK_SELECTION_MODEL(view()->selection), i)) out.push_back(all[i]);
        return out;
    }
    std::string data(const char* key) const { return str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(view()), key))); }
    // The kind is stored as a number inside the pointer itself, so a missing key reads as 0.
    int type() const { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view()), "object-type")); }
    GObject* current() const { return G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace())); }
    // Asks the server and not the view, so a test can tell a real drop from a row that merely
    // vanished from the list. The conditions leave out views, indexes and the table in zother.
    std::string tables() { return db.exec("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE relkind = 'r' AND relnamespace = 'public'::regnamespace"); }
};

// The open question whose heading is `heading`.
AdwMessageDialog* question(const std::string& heading) {
    AdwMessageDialog* found = nullptr;
    // A dialog appears some turns of the main loop after the action, hence the wait. It has to be
    // mapped as well as visible, so that its buttons are ready to be used. If none turns up in
    // time the result is null, which callers must check.
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (heading == str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))) && gtk_widget_get_mapped(GTK_WIDGET(w)))
                found = ADW_MESSAGE_DIALOG(w);
        return found != nullptr;
    });
    return found;
}

// Presses the button by emitting its signal, without any pointer input. ASSERT_TRUE leaves just
// this function when the button is missing; the calling test goes on.
void answer(AdwMessageDialog* dialog, const std::string& label) {
    GtkWidget* button = find_button(GTK_WIDGET(dialog), label);
    ASSERT_TRUE(button) << label;
    g_signal_emit_by_name(button, "clicked");
}

std::vector<std::string> images_in(GtkWidget* root) {
    std::vector<std::string> out;
    // The callback returns false for each widget, so the search finds no match and goes through
    // the whole tree; the result is gathered on the side. Both plain images and explorer cells
    // count, and those without an icon name are skipped.
    find_widget(root, [&](GtkWidget* w) {
        if (GTK_IS_IMAGE(w) && gtk_image_get_icon_name(GTK_IMAGE(w))) out.emplace_back(gtk_image_get_icon_name(GTK_IMAGE(w)));
        if (CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(w) && corvane_interface_objects_explorer_cell_get_icon_name(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(w)))
            out.emplace_back(corvane_interface_objects_explorer_cell_get_icon_name(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(w)));
        return false;
    });
    return out;
}

// A cell of the detail grid, and the text it shows.
bool is_cell(GtkWidget* w) { return CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(w); }
std::string text_of(GtkWidget* cell) { return corvane_interface_objects_explorer_cell_get_text(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(cell)); }

// The names the detail grid's rows show, top to bottom: the text of each row's first cell.
std::vector<std::string> names_shown(GtkWidget* grid) {
    // Names are kept with their vertical position and sorted by it, because the grid reuses row
    // widgets and their order in the widget tree need not be the order on the screen.
    std::vector<std::pair<float, std::string>> found;
    find_widget(grid, [&](GtkWidget* w) {
        // Rows are recognised by their CSS name. Unmapped ones are those the grid holds without
        // showing, which rows_hold_their_names covers instead.
        if (g_strcmp0(gtk_widget_get_css_name(w), "row") != 0 || !gtk_widget_get_mapped(w)) return false;
        GtkWidget* cell = gtk_widget_get_first_child(w);
        GtkWidget* label = cell ? find_widget(cell, is_cell) : nullptr;
        graphene_rect_t bounds;
        // A row counts as shown when its top lies above the grid's lower edge, so the last one may
        // be cut off. In a grid 400 high, a row at 390 counts and one at 400 does not.
        if (label && gtk_widget_compute_bounds(w, grid, &bounds) && bounds.origin.y < float(gtk_widget_get_height(grid)))
            found.emplace_back(bounds.origin.y, text_of(label));
        return false;
    });
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// Whether every row the detail grid holds, shown or kept beyond the screen, shows the name of the
// list's row at its position.
bool rows_hold_their_names(GtkWidget* grid, const std::vector<std::string>& names) {
    bool ok = true;
    int seen = 0;
    find_widget(grid, [&](GtkWidget* w) {
        if (g_strcmp0(gtk_widget_get_css_name(w), "row") != 0) return false;
        GtkWidget* cell = gtk_widget_get_first_child(w);
        GtkWidget* label = cell ? find_widget(cell, is_cell) : nullptr;
        // The cell carries its list item as object data, which gives the position the row stands
        // for at this moment. A row without one is not bound to be checked and is skipped.
        auto* item = label ? static_cast<GtkListItem*>(g_object_get_data(G_OBJECT(label), "ListItem")) : nullptr;
        if (!item) return false;
        guint position = gtk_list_item_get_position(item);
        seen++;
        // A position past the end of the list is a failure as well: after a narrowing search, a
        // kept row must not still stand for a row that is gone.
        ok = ok && position < names.size() && names[position] == text_of(label);
        return false;
    });
    // With no row looked at, the result is false. A waiting condition thus goes on until rows
    // exist instead of passing on an empty grid.
    return ok && seen > 0;
}

}  // namespace

TEST(ExplorerView, ListsPerKindSetTheObjectDataKeys) {
    Tab t;
    struct Case {
        const char* action;
        int kind;
        const char* icon;
        const char* title;
        std::vector<std::string> rows;
    };
    // The program starts on the tables, so that case comes last: the list has to return to tables
    // from another kind. The function list holds just f while the routine list holds f and p,
    // which tells the two apart. The table in zother must appear in none of them.
    const Case cases[] = {
        {"view", 45, "corvane-object-view", "View", {"v"}},
        {"index", 19, "corvane-object-index", "Index", {"Alpha_pkey", "beta_id"}},
        {"routine", 32, "corvane-object-routine", "Routine", {"f", "p"}},
        {"function", 18, "corvane-object-function", "Function", {"f"}},
        {"table", 39, "corvane-object-table", "Table", {"Alpha", "a<b&c", "beta", "gamma"}},
    };
    for (const auto& c : cases) {
        t.list(c.action);
        EXPECT_EQ(t.rows(), c.rows) << c.action;
        // The kind is checked twice, as object data on the view and through its getter, since the
        // two could drift apart.
        EXPECT_EQ(t.type(), c.kind);
        EXPECT_EQ(corvane_interface_objects_explorer_view_get_kind(t.view()), c.kind);
        EXPECT_EQ(t.data("object-icon"), c.icon);
        EXPECT_EQ(t.data("object-schema"), "public");
        EXPECT_EQ(t.data("object-database"), t.db.name());
        EXPECT_EQ(t.data("object-extend"), "");
        EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(t.view())), c.title);
        EXPECT_EQ(str_or(corvane_interface_objects_worksheet_get_message(CORVANE_INTERFACE_OBJECTS_WORKSHEET(t.view()))),
                  std::string("Load ") + c.title + ": " + t.db.name() + ".public");
    }
    // Users take their list from the parameter: logins get their own icon.
    t.list("user", g_variant_new_string("login"));
    // The parameter of the action ends up in "object-extend", and the icon follows it.
    EXPECT_EQ(t.data("object-extend"), "login");
    EXPECT_EQ(t.data("object-icon"), "corvane-object-login");
    // An empty parameter does not leave the extend empty: the role list then carries "server".
    t.list("role", g_variant_new_string(""));
    EXPECT_EQ(t.data("object-extend"), "server");
    // A routine list shows each row as a function or a procedure.
    t.list("routine");
    // The end of loading means that the rows are there, not that cells have been made for them.
    // Their icons are read from the widgets, so the grid gets time to draw first.
    spin_for(100);
    auto icons = images_in(GTK_WIDGET(t.view()->view_detail));
    EXPECT_NE(std::find(icons.begin(), icons.end(), "corvane-object-function"), icons.end());
    EXPECT_NE(std::find(icons.begin(), icons.end(), "corvane-object-procedure"), icons.end());
    // Opening a schema row lists that schema's tables.
    t.list("schema");
    // "open" acts on the selected row, so zother must be selected first. It goes through list()
    // because opening a schema starts another listing.
    t.select({"zother"});
    t.list("open");
    EXPECT_EQ(t.rows(), std::vector<std::string>({"o1"}));
    EXPECT_EQ(t.data("object-schema"), "zother");
}

TEST(ExplorerView, TheFilterIsACaseSensitiveSubstringOfAnyValue) {
    Tab t;
    gtk_toggle_button_set_active(t.view()->button_search, TRUE);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(t.view()->search_entry)));
    // The signal is emitted by hand because a GtkSearchEntry sends it with a delay after typing.
    // The rows are read right after, so the filter has to be done by the time the signal returns.
    auto search = [&](const char* text) {
        gtk_editable_set_text(GTK_EDITABLE(t.view()->search_entry), text);
        g_signal_emit_by_name(t.view()->search_entry, "search-changed");
        return t.rows();
    };
    EXPECT_EQ(search("lph"), std::vector<std::string>({"Alpha"}));
    // Lower case "alpha" matches nothing, although "lph" found the table: upper and lower case are
    // kept apart.
    EXPECT_EQ(search("alpha"), std::vector<std::string>());
    EXPECT_EQ(search("a"), std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}));
    EXPECT_EQ(search("postgres"), std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}));  // the owner column
    EXPECT_EQ(search(""), std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}));

    // Narrowing, widening and the same text again; the texts the filter keeps of a row are those
    // of the listing on show: a new listing is filtered by its own values.
    EXPECT_EQ(search("et"), std::vector<std::string>({"beta"}));
    // "eta" narrows "et" and the following "a" widens again, so a filter that searched just the
    // rows left by the previous text would lose three of them.
    EXPECT_EQ(search("eta"), std::vector<std::string>({"beta"}));
    EXPECT_EQ(search("a"), std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}));
    EXPECT_EQ(search("lph"), std::vector<std::string>({"Alpha"}));
    // The signal arrives without a change of text, and the filtered rows must stay as they are.
    g_signal_emit_by_name(t.view()->search_entry, "search-changed");
    EXPECT_EQ(t.rows(), std::vector<std::string>({"Alpha"}));
    // The name gamma does not contain "lph", so this table can appear below through its new
    // comment alone. The text "lph" stays in the entry during the refresh, which makes the new
    // listing pass through the filter at once.
    t.db.exec("COMMENT ON TABLE gamma IS 'xlphx'");
    t.db.exec("CREATE TABLE delta_lph (id int)");
    t.list("refresh");
    EXPECT_EQ(t.rows(), std::vector<std::string>({"Alpha", "delta_lph", "gamma"}));  // gamma by its comment
    EXPECT_EQ(search(""), std::vector<std::string>({"Alpha", "a<b&c", "beta", "delta_lph", "gamma"}));
}

// The rows stay in place while the filter changes; what they show and which of them are selected
// follows the filtered rows, sorted or not.
TEST(ExplorerView, TheGridShowsAndSelectsTheFilteredRows) {
    Tab t;
    GtkWidget* grid = GTK_WIDGET(t.view()->view_detail);
    gtk_toggle_button_set_active(t.view()->button_search, TRUE);
    // Unlike the search of the previous test, this one also waits until the drawn cells agree with
    // the list, as the grid rebinds its rows in later turns of the main loop.
    auto search = [&](const char* text) {
        gtk_editable_set_text(GTK_EDITABLE(t.view()->search_entry), text);
        g_signal_emit_by_name(t.view()->search_entry, "search-changed");
        // The cells show the rows of the list (every row fits in the window).
        EXPECT_TRUE(spin_until([&] { return names_shown(grid) == t.rows(); })) << text << ": " << t.joined(names_shown(grid));
        return t.rows();
    };
    EXPECT_TRUE(spin_until([&] { return names_shown(grid) == t.rows(); })) << t.joined(names_shown(grid));
    // Two rows are selected before filtering to follow them separately: "a" matches both, "mm"
    // keeps gamma and hides Alpha, and "lph" then does the reverse.
    t.select({"Alpha", "gamma"});
    EXPECT_EQ(search("a"), std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}));
    EXPECT_EQ(t.selected(), std::vector<std::string>({"Alpha", "gamma"}));
    // gamma moves from position 3 to position 0 here. A selection kept by position would be lost
    // or end on another row.
    EXPECT_EQ(search("mm"), std::vector<std::string>({"gamma"}));
    EXPECT_EQ(t.selected(), std::vector<std::string>({"gamma"}));  // moved to the first place
    EXPECT_EQ(search("lph"), std::vector<std::string>({"Alpha"}));
    EXPECT_EQ(t.selected(), std::vector<std::string>());  // Alpha was hidden meanwhile
    // Showing all rows again does not bring a selection back: a row that has been hidden returns
    // unselected.
    EXPECT_EQ(search(""), std::vector<std::string>({"Alpha", "a<b&c", "beta", "gamma"}));
    EXPECT_EQ(t.selected(), std::vector<std::string>());

    // Sorted by name, descending: the filtered rows keep that order.
    GListModel* columns = gtk_column_view_get_columns(t.view()->view_detail);
    // The first column holds the names. get_item returns a reference, taken over by adopt.
    auto first = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, 0)));
    gtk_column_view_sort_by_column(t.view()->view_detail, first.get(), GTK_SORT_DESCENDING);
    std::vector<std::string> sorted = t.rows();
    // ASSERT, because the expected rows of the following searches are worked out from this order.
    ASSERT_EQ(sorted, std::vector<std::string>({"gamma", "beta", "Alpha", "a<b&c"}));
    t.select({"beta"});
    // The expected rows come from names and owner in the sorted order. "et" leaves beta; "e"
    // leaves all four, since "postgres" contains it; "a<" leaves one; "xyz" leaves none. The
    // selected beta stays visible through the first three texts and first drops out at "a<".
    for (const char* text : {"a", "et", "e", "a<", "", "mm", "xyz", "a"}) {
        std::vector<std::string> want;
        for (auto& name : sorted)
            if (name.find(text) != std::string::npos || std::string("postgres").find(text) != std::string::npos) want.push_back(name);
        EXPECT_EQ(search(text), want) << text;
    }
    EXPECT_EQ(t.selected(), std::vector<std::string>());  // beta was hidden by "mm"
    t.select({"beta", "a<b&c"});
    // Both selected names contain "b", so both stay selected, in the descending order. "be" then
    // hides a<b&c and takes just that one out of the selection.
    EXPECT_EQ(search("b"), std::vector<std::string>({"beta", "a<b&c"}));
    EXPECT_EQ(t.selected(), std::vector<std::string>({"beta", "a<b&c"}));
    EXPECT_EQ(search("be"), std::vector<std::string>({"beta"}));
    EXPECT_EQ(t.selected(), std::vector<std::string>({"beta"}));
}

// The rows beyond the screen get their names while the window keeps drawing frames slower than the
// screen's refresh (a caret's blink or a spinner on a busy machine): their turns do not wait for the
// frames to stop.
TEST(ExplorerView, RowsBeyondTheScreenShowTheirRowsWhileEveryFrameIsSlow) {
    Tab t;
    // Makes many_001 to many_150. Padding to three digits makes the order by name the order by
    // number, so many_150 is the last of them.
    t.db.exec("DO $$ BEGIN FOR i IN 1..150 LOOP EXECUTE format('CREATE TABLE %I (id int)', 'many_' || lpad(i::text, 3, '0')); END LOOP; END $$");
    GtkWidget* grid = GTK_WIDGET(t.view()->view_detail);
    // Put on the window before the refresh, so that the new listing is already bound under slow
    // frames. It lasts to the end of the test and so covers the wait too.
    test::SlowFrames slow(GTK_WINDOW(gtk_widget_get_root(grid)));
    t.list("refresh");
    // The 150 new tables and the four of the setup. Fewer rows might fit on the screen and leave
    // nothing beyond it to check.
    ASSERT_EQ(t.rows().size(), 154u);
    // The names are compared for the rows the grid holds, on screen or not, and they have to be
    // right while the slow frames still go on.
    EXPECT_TRUE(spin_until([&] { return rows_hold_their_names(grid, t.rows()); }, 15000)) << slow.frames << " frames";
}

// A long list: the rows GTK keeps beyond the screen show their names too, after a new listing and
// after a search, and so do the rows scrolled to.
TEST(ExplorerView, RowsBeyondTheScreenShowTheirRows) {
    Tab t;
    t.db.exec("DO $$ BEGIN FOR i IN 1..150 LOOP EXECUTE format('CREATE TABLE %I (id int)', 'many_' || lpad(i::text, 3, '0')); END LOOP; END $$");
    t.list("refresh");
    ASSERT_EQ(t.rows().size(), 154u);
    GtkWidget* grid = GTK_WIDGET(t.view()->view_detail);
    // Checked once before any search, so that a failure in the loop below points to the filter and
    // not to the listing.
    EXPECT_TRUE(spin_until([&] { return rows_hold_their_names(grid, t.rows()); }));
    gtk_toggle_button_set_active(t.view()->button_search, TRUE);
    // The number of rows goes up and down sharply: "many_1" leaves 51, "many_" 150, "y_0" 99, "a"
    // 154, "many_09" 10 and the empty text 154 again. Rows kept from a long list must be bound
    // anew or let go in a short one.
    for (const char* text : {"many_1", "many_", "y_0", "a", "many_09", ""}) {
        gtk_editable_set_text(GTK_EDITABLE(t.view()->search_entry), text);
        g_signal_emit_by_name(t.view()->search_entry, "search-changed");
        EXPECT_TRUE(spin_until([&] { return rows_hold_their_names(grid, t.rows()); })) << text;
    }
    // Scrolled to the end: the rows shown are the last ones, in order.
    gtk_editable_set_text(GTK_EDITABLE(t.view()->search_entry), "many_");
    g_signal_emit_by_name(t.view()->search_entry, "search-changed");
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(grid));
    EXPECT_TRUE(spin_until([&] {
        // Set again in each turn, since the grid estimates its full height and corrects it as rows
        // are laid out: one jump could stop short of the end. The adjustment limits the value to
        // the last page.
        gtk_adjustment_set_value(adjustment, gtk_adjustment_get_upper(adjustment));
        auto shown = names_shown(grid);
        auto all = t.rows();
        // The shown names must form one unbroken run of the list, such as many_148, many_149,
        // many_150; a gap or a swapped pair makes the search fail. An empty run would be found
        // anywhere, hence the check for it before.
        return !shown.empty() && shown.back() == "many_150" && rows_hold_their_names(grid, all) &&
               std::search(all.begin(), all.end(), shown.begin(), shown.end()) != all.end();
    })) << t.joined(names_shown(grid));
}

// Each cell of the detail grid is one widget: the name cell shows the row's icon and name, the
// others their value without an icon, a NULL as nothing in the NULL style.
TEST(ExplorerView, EachCellIsOneWidgetShowingIconAndValue) {
    Tab t;
    // Gives one table a comment while gamma keeps a NULL there, so both ways of showing the column
    // can be checked in one listing.
    t.db.exec("COMMENT ON TABLE beta IS 'the second'");
    t.list("refresh");
    GtkWidget* grid = GTK_WIDGET(t.view()->view_detail);
    // What one row shows, with the same index in each vector standing for the same column. "null"
    // notes the NULL style, and "single" that the cell's widget has neither a child nor a sibling.
    struct Shown {
        std::vector<std::string> texts, icons;
        std::vector<bool> null, single;
    };
    std::map<std::string, Shown> rows;
    EXPECT_TRUE(spin_until([&] {
        // Collected afresh in each turn, so half-bound rows of an earlier look do not remain. Rows
        // are stored under their first text; while names are still missing they fall on the same
        // key, and the count stays below four.
        rows.clear();
        find_widget(grid, [&](GtkWidget* w) {
            if (g_strcmp0(gtk_widget_get_css_name(w), "row") != 0 || !gtk_widget_get_mapped(w)) return false;
            Shown shown;
            for (GtkWidget* cell = gtk_widget_get_first_child(w); cell; cell = gtk_widget_get_next_sibling(cell)) {
                GtkWidget* child = gtk_widget_get_first_child(cell);
                if (!child || !is_cell(child)) continue;
                auto* c = CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(child);
                shown.texts.push_back(text_of(child));
                shown.icons.push_back(str_or(corvane_interface_objects_explorer_cell_get_icon_name(c)));
                shown.null.push_back(gtk_widget_has_css_class(child, "datagrid-dbnull"));
                shown.single.push_back(gtk_widget_get_first_child(child) == nullptr && gtk_widget_get_next_sibling(child) == nullptr);
            }
            if (!shown.texts.empty()) rows[shown.texts[0]] = shown;
            return false;
        });
        return rows.size() == 4;
    }));
    // Repeats the condition as an ASSERT, since running out of time above does not end the test.
    ASSERT_EQ(rows.size(), 4u);
    for (const char* name : {"Alpha", "a<b&c", "beta", "gamma"}) {
        ASSERT_TRUE(rows.count(name)) << name;
        const Shown& r = rows[name];
        ASSERT_EQ(r.texts.size(), 4u) << name;  // name, owner, rows, comment
        // An icon in the first column and none in the others.
        EXPECT_EQ(r.icons, std::vector<std::string>({"corvane-object-table", "", "", ""})) << name;
        EXPECT_EQ(r.single, std::vector<bool>(4, true)) << name;
        EXPECT_FALSE(r.texts[1].empty()) << name;
        EXPECT_FALSE(r.null[0]) << name;
    }
    EXPECT_EQ(rows["beta"].texts[3], "the second");
    EXPECT_FALSE(rows["beta"].null[3]);
    EXPECT_EQ(rows["gamma"].texts[3], "");
    // An empty text alone would not tell a NULL from an empty comment; the style class does.
    EXPECT_TRUE(rows["gamma"].null[3]);
}

TEST(ExplorerView, TheIconLayoutShowsEscapedNames) {
    Tab t;
    gtk_toggle_button_set_active(t.view()->button_iconic, TRUE);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(t.view()->stack), "iconic");
    std::vector<std::string> labels;
    // The icon layout makes its items after the switch, so the labels are collected again in each
    // turn. There may be more labels than the four names, so the test waits for at least four and
    // then looks for particular ones.
    spin_until([&] {
        labels.clear();
        find_widget(GTK_WIDGET(t.view()->view_iconic), [&](GtkWidget* w) {
            if (GTK_IS_LABEL(w)) labels.emplace_back(gtk_label_get_label(GTK_LABEL(w)));
            return false;
        });
        return labels.size() >= 4;
    });
    EXPECT_NE(std::find(labels.begin(), labels.end(), "<big>Alpha</big>"), labels.end());
    // gtk_label_get_label returns the text with its markup, so the escaping can be seen. Without
    // it, the less-than sign in the name would be read as the start of a tag and the label could
    // not be parsed.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "<big>a&lt;b&amp;c</big>"), labels.end());
    gtk_toggle_button_set_active(t.view()->button_detail, TRUE);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(t.view()->stack), "detail");
}

TEST(ExplorerView, ContextMenusFollowTheKindAndTheSelection) {
    Tab t;
    GtkWidget* grid = GTK_WIDGET(t.view()->view_detail);
    // The rows are laid out, and the grid is taller than they are: there is room under them.
    double below = 0;
    // Finds a point on no row: 5 above the grid's lower edge, and more than 5 below the cell of
    // gamma, the last row. In a grid 400 high that is 395, which requires the cell to end above
    // 390. ASSERT, because the menu checks below mean nothing if that point hits a row.
    ASSERT_TRUE(spin_until([&] {
        GtkWidget* last = find_widget(grid, [](GtkWidget* w) { return is_cell(w) && text_of(w) == "gamma"; });
        graphene_rect_t bounds;
        if (!last || gtk_widget_get_height(last) <= 0 || !gtk_widget_compute_bounds(last, grid, &bounds)) return false;
        below = gtk_widget_get_height(grid) - 5;
        return below > bounds.origin.y + bounds.size.height + 5;
    }, 20000));
    auto menu_of = [&] { return gtk_popover_menu_get_menu_model(t.view()->pop_menu_detail); };
    // Reads the label of the last item, where the menus for nothing selected and for a selection
    // both have their common part.
    auto common_last = [](GMenuModel* menu) {
        gint n = g_menu_model_get_n_items(menu);
        CString label;
        g_menu_model_get_item_attribute(menu, n - 1, G_MENU_ATTRIBUTE_LABEL, "s", label.out());
        return std::string(str_or(label.get()));
    };
    gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(t.view()->selection));
    // Clicked under the rows with nothing selected, so the menu must be the one for no object.
    corvane_interface_objects_explorer_view_context_menu(t.view(), grid, 20, below);
    ASSERT_TRUE(menu_of());
    EXPECT_EQ(menu_of(), corvane_interface_objects_explorer_view_get_menu(t.view(), "menu_table_nothing"));
    EXPECT_EQ(common_last(menu_of()), "Common");
    // The popover is closed before each further click, so that the next menu does not open on top
    // of one still up.
    gtk_popover_popdown(GTK_POPOVER(t.view()->pop_menu_detail));
    t.select({"beta"});
    // The same point under the rows, now with beta selected: a click there keeps the selection,
    // and the menu is the one for selected rows.
    corvane_interface_objects_explorer_view_context_menu(t.view(), grid, 20, below);
    EXPECT_EQ(menu_of(), corvane_interface_objects_explorer_view_get_menu(t.view(), "menu_table_selected"));
    EXPECT_EQ(common_last(menu_of()), "Common");
    EXPECT_TRUE(g_action_group_get_action_enabled(t.group(), "rename"));
    gtk_popover_popdown(GTK_POPOVER(t.view()->pop_menu_detail));
    t.select({"beta", "gamma"});
    corvane_interface_objects_explorer_view_context_menu(t.view(), grid, 20, below);
    // A new name can be given to one object at a time, so a second selected row switches the
    // action off. The state is updated by opening the menu, which is why it is read after the
    // call.
    EXPECT_FALSE(g_action_group_get_action_enabled(t.group(), "rename"));
    gtk_popover_popdown(GTK_POPOVER(t.view()->pop_menu_detail));
    // A right click on a row outside the selection makes it the selection first.
    GtkWidget* label = find_widget(grid, [](GtkWidget* w) { return is_cell(w) && text_of(w) == "Alpha"; });
    ASSERT_TRUE(label);
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(label, grid, &bounds));
    // The point is given in the grid's coordinates: 2 inside the left edge of the Alpha cell and
    // half way down it. Before this, beta and gamma were selected.
    corvane_interface_objects_explorer_view_context_menu(t.view(), grid, bounds.origin.x + 2, bounds.origin.y + bounds.size.height / 2);
    EXPECT_EQ(t.selected(), std::vector<std::string>({"Alpha"}));
    gtk_popover_popdown(GTK_POPOVER(t.view()->pop_menu_detail));
    // A kind without menus gets none.
    t.list("statistics");
    corvane_interface_objects_explorer_view_context_menu(t.view(), grid, 20, below);
    // The menu of the previous kind must not linger: the model becomes null instead of staying on
    // the table's.
    EXPECT_EQ(menu_of(), nullptr);
    gtk_popover_popdown(GTK_POPOVER(t.view()->pop_menu_detail));
}

TEST(ExplorerActions, SelectionAndNames) {
    Tab t;
    // With nothing selected, the inverse is all four rows; the second call turns that into none.
    t.activate("inverse");
    EXPECT_EQ(t.selected().size(), 4u);
    t.activate("inverse");
    EXPECT_TRUE(t.selected().empty());  // everything was selected
    t.select({"beta"});
    t.activate("inverse");
    EXPECT_EQ(t.selected(), std::vector<std::string>({"Alpha", "a<b&c", "gamma"}));
    t.activate("none");
    EXPECT_TRUE(t.selected().empty());
    t.activate("all");
    EXPECT_EQ(t.selected().size(), 4u);
    // Two rows are needed to see how the names are joined as well as how they are qualified.
    t.select({"beta", "gamma"});
    t.activate("fullname");
    std::string text;
    bool done = false;
    // The callback is handed over as a C function pointer and so cannot capture anything; it gets
    // the addresses of the two locals through its data argument. The flag is set after the text,
    // so the wait below ends with the text in place.
    gdk_clipboard_read_text_async(gtk_widget_get_clipboard(GTK_WIDGET(t.view())), nullptr, [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* p = static_cast<std::pair<std::string*, bool*>*>(d);
        CString value(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(s), r, nullptr));
        *p->first = str_or(value.get());
        *p->second = true;
    }, new std::pair<std::string*, bool*>(&text, &done));
    ASSERT_TRUE(spin_until([&] { return done; }));
    // Schema and name are joined by a dot, with one name to a line, in list order and without a
    // line break at the end.
    EXPECT_EQ(text, "public.beta\npublic.gamma");
}

TEST(ExplorerActions, DeleteDropsExactlyTheRowsChosenEvenAfterARelisting) {
    Tab t;
    // The names chosen are at positions 1 and 3. That matters once the list changes under the
    // question.
    t.select({"a<b&c", "gamma"});
    t.activate("delete");
    // The question says how many, where, and which.
    AdwMessageDialog* q = question("Are you sure to delete these 2 objects of the schema “public” in the database “" + t.db.name() + "”?");
    ASSERT_TRUE(q);
    // The body lists the names in list order, each in quotation marks, so the user can see what
    // goes before answering.
    EXPECT_STREQ(adw_message_dialog_get_body(q), "“a<b&c”, “gamma”\n\nSuggest you backup your data before do this action.");
    // While the question is open, the list changes under it.
    t.db.exec("CREATE TABLE \"AAA\" (id int)");
    // The new table takes the first place and moves the others down, so positions 1 and 3 now hold
    // Alpha and beta. A delete that remembered positions would drop those two instead of a<b&c and
    // gamma.
    t.list("refresh");
    EXPECT_EQ(t.rows().front(), "AAA");
    answer(q, "Delete");
    // The server is asked first, then the list, which has to show the drop without a refresh by
    // the test.
    EXPECT_TRUE(spin_until([&] { return t.tables() == "AAA,Alpha,beta"; }, 10000)) << t.tables();
    EXPECT_TRUE(spin_until([&] { return t.rows() == std::vector<std::string>({"AAA", "Alpha", "beta"}); }, 10000));
    // Cancel drops nothing.
    t.select({"Alpha"});
    t.activate("delete");
    q = question("Are you sure to delete the table “Alpha” of the schema “public” in the database “" + t.db.name() + "”?");
    // For one object the question gives its kind and name in place of a number.
    ASSERT_TRUE(q);
    answer(q, "Cancel");
    // There is no event to wait for when nothing should happen, so a wrongly started drop gets 300
    // ms to show up.
    spin_for(300);
    EXPECT_EQ(t.tables(), "AAA,Alpha,beta");
}

TEST(ExplorerActions, QueryEditAndRefresh) {
    Tab t;
    // Query on a schema row: the SELECT of that schema, with a table for the user to name.
    t.list("schema");
    t.select({"zother"});
    t.activate("query");
    // The new page becomes the current worksheet some time after the action. The explorer stays
    // reachable through view(), which is how the test goes on with it later.
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(t.current()); }));
    auto* query = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(t.current());
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(query)), "zother - Query");
    CorvaneInterfaceEditorCodeView* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(query));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &a, &b);
    CString sql(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &a, &b, FALSE));
    // The schema name is quoted, so one with capitals would work too. The placeholder stands where
    // the table belongs, because the selected row names just a schema.
    EXPECT_STREQ(sql.get(), "SELECT * FROM \"zother\".<NAME> LIMIT 1000");
    // Edit on an index row asks for the index editor on the index, with its table as extend.
    t.list("index");
    t.select({"beta_id"});
    // Switched on by hand before it is used: activating a disabled action does nothing, and the
    // wait below would run out.
    corvane_interface_helpers_action_helper_update_action("explorer", "edit", TRUE);
    t.activate("edit");
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(t.current()); }));
    auto* index = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(t.current());
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(index)), "beta_id");
    EXPECT_STREQ(panel_widget_get_icon_name(PANEL_WIDGET(index)), "corvane-object-index");
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_database(index), t.db.name().c_str());
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_schema(index), "public");
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_object(index), "beta_id");
    // The extend is the table the index belongs to, not a copy of the index name.
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_extend(index), "beta");
    // Refresh lists the same kind again.
    t.db.exec("CREATE INDEX gamma_id ON gamma (id)");
    // The refresh must repeat the index listing, although the index editor was opened meanwhile:
    // the new index appears, and no tables do.
    t.list("refresh");
    EXPECT_EQ(t.rows(), std::vector<std::string>({"Alpha_pkey", "beta_id", "gamma_id"}));
}
