// What the workspace shows follows what the user just did, on the test server: a schema renamed in
// its editor shows its new name in the object tree once saved; the object list lists anew when the
// tree is refreshed, and the tree of a workspace whose tab has closed changes no list; the database
// editor shows the database's collation and character classification, also when the list of
// collations does not hold that locale.
#include <algorithm>

#include "tests/Interface/Objects/editor_support.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"

#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Schema/schema_page_general.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Repository/repository_pane.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The names the object tree shows on screen, row by row.
std::vector<std::string> tree_shows(OpenedWorkspace& ws) {
    std::vector<std::string> out;
    auto* repo = corvane_interface_contracts_ide_iworkspace_get_repository(ws.workspace());
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (GTK_IS_INSCRIPTION(w) && gtk_widget_get_mapped(w)) out.emplace_back(str_or(gtk_inscription_get_text(GTK_INSCRIPTION(w))));
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    if (repo) walk(GTK_WIDGET(repo));
    return out;
}

// Every row the tree holds, drawn or not, as depth:name (+ when expanded): what a failure reports.
std::vector<std::string> all_rows(OpenedWorkspace& ws) {
    std::vector<std::string> out;
    auto* repo = corvane_interface_contracts_ide_iworkspace_get_repository(ws.workspace());
    std::function<GtkColumnView*(GtkWidget*)> find = [&](GtkWidget* w) -> GtkColumnView* {
        if (GTK_IS_COLUMN_VIEW(w)) return GTK_COLUMN_VIEW(w);
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c))
            if (auto* found = find(c)) return found;
        return nullptr;
    };
    GtkColumnView* view = repo ? find(GTK_WIDGET(repo)) : nullptr;
    GListModel* rows = view ? G_LIST_MODEL(gtk_column_view_get_model(view)) : nullptr;
    for (guint i = 0; rows && i < g_list_model_get_n_items(rows); i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(rows, i)));
        if (!GTK_IS_TREE_LIST_ROW(item.get())) continue;
        auto* row = GTK_TREE_LIST_ROW(item.get());
        auto object = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
        CString name;
        if (object && g_object_class_find_property(G_OBJECT_GET_CLASS(object.get()), "name")) {
            char* text = nullptr;
            g_object_get(object.get(), "name", &text, NULL);
            name = CString(text);
        }
        out.emplace_back(std::to_string(gtk_tree_list_row_get_depth(row)) + ":" + str_or(name.get()) +
                         (gtk_tree_list_row_get_expanded(row) ? "+" : ""));
    }
    return out;
}

// The names the object list shows (each row's first value).
std::vector<std::string> list_shows(OpenedWorkspace& ws) {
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

// Selects the tree's row of `name`, as a click does.
bool select_in_tree(OpenedWorkspace& ws, const char* name) {
    auto* repo = corvane_interface_contracts_ide_iworkspace_get_repository(ws.workspace());
    Ref<GtkTreeListRow> row;
    if (!spin_until([&] {
            row = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(repo, nullptr, name, TRUE));
            return bool(row);
        }, 15000))
        return false;
    GtkTreeListRow* chosen = nullptr;
    if (!corvane_interface_contracts_ide_irepository_tree_list_selected(repo, &chosen)) return false;
    auto kept = adopt(chosen);
    return chosen == row.get();
}

// ---- a schema renamed in its editor ---------------------------------------------------------------

void schema_renamed_in_its_editor_shows_in_the_tree() {
    OpenedWorkspace ws({"CREATE SCHEMA \"Old s\"", "CREATE TABLE \"Old s\".kept (id int)"});
    ASSERT_TRUE(spin_until([&] { return has(tree_shows(ws), "Old s"); }, 15000)) << joined(tree_shows(ws));
    // The user picks the schema in the tree and edits it.
    ASSERT_TRUE(select_in_tree(ws, "Old s"));
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, "Old s",
                                                                         "corvane-object-schema", ws.db.name().c_str(), "Old s", "Old s", "",
                                                                         FALSE);
    ASSERT_TRUE(sheet);
    g_object_unref(sheet);  // the workspace keeps its pages
    auto* view = CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(sheet);
    auto name_entry = [&]() -> GtkEditable* {
        GtkWidget* general = gtk_notebook_get_n_pages(view->book_main) > 0 ? gtk_notebook_get_nth_page(view->book_main, 0) : nullptr;
        if (!CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_PAGE_GENERAL(general)) return nullptr;
        return GTK_EDITABLE(gtk_widget_get_template_child(general, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL, "entry_general_name"));
    };
    ASSERT_TRUE(spin_until([&] { return name_entry() && g_strcmp0(gtk_editable_get_text(name_entry()), "Old s") == 0; }, 15000));
    spin_for(200);
    gtk_editable_set_text(name_entry(), "New \"s\"");
    bool done = false;
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), [](GObject* source, GAsyncResult* result, gpointer d) {
        corvane_interface_objects_worksheet_save_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
        *static_cast<bool*>(d) = true;
    }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    ASSERT_EQ(ws.db.exec("SELECT count(*) FROM pg_namespace WHERE nspname = 'New \"s\"'"), "1");
    // The tree shows the new name, without a refresh by the user, and not the old one; the row stays
    // in view however many databases the server lists above it.
    EXPECT_TRUE(spin_until([&] {
        auto shown = tree_shows(ws);
        return has(shown, "New \"s\"") && !has(shown, "Old s");
    }, 15000)) << joined(tree_shows(ws)) << " | " << ws.db.name() << " | " << joined(all_rows(ws));
}

// ---- the tree's Refresh ---------------------------------------------------------------------------

void the_object_list_follows_the_trees_refresh() {
    OpenedWorkspace ws({"CREATE TABLE before_refresh (id int)"});
    // The user picks a table in the tree: the object list lists the tables beside it.
    ASSERT_TRUE(select_in_tree(ws, "before_refresh"));
    ASSERT_TRUE(spin_until([&] {
        return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()) && has(list_shows(ws), "before_refresh");
    }, 15000)) << joined(list_shows(ws));
    // Made elsewhere (another program); the user refreshes.
    ws.db.exec("CREATE TABLE made_elsewhere (id int)");
    spin_for(200);
    ASSERT_FALSE(has(list_shows(ws), "made_elsewhere"));
    ASSERT_TRUE(ws.activate("repository.refresh"));
    EXPECT_TRUE(spin_until([&] {
        return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()) && has(list_shows(ws), "made_elsewhere");
    }, 15000)) << joined(list_shows(ws));
    EXPECT_TRUE(has(list_shows(ws), "before_refresh"));
}

// ---- a tree whose workspace has closed ---------------------------------------------------------------

// The workspace's tab closes while its tree still reads (the tree picks its first rows once its reads
// end): a row the tree selects then changes no object list, and nothing is said.
void a_tree_whose_workspace_closed_leaves_the_object_lists_alone() {
    OpenedWorkspace ws({"CREATE TABLE read_late (id int)"});
    auto* repo = corvane_interface_contracts_ide_iworkspace_get_repository(ws.workspace());
    ASSERT_TRUE(spin_until([&] { return adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(repo, nullptr, "public", FALSE)) != nullptr; },
                           15000));
    // The workspace and its tree, as the tree's last read still holds them.
    auto workspace = retain(G_OBJECT(ws.workspace()));
    auto tree = retain(G_OBJECT(repo));
    AdwTabView* tabs = ws.app->tabs;
    adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
    ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs) == 0; }, 15000));
    // The read ends: the tree selects a row of a kind the object list does not show.
    auto row = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(repo, nullptr, "public", TRUE));
    EXPECT_TRUE(row);
    spin_for(300);
    EXPECT_TRUE(ws.app->notes().empty()) << ws.app->notes().front();
}

// ---- the database editor's collation ----------------------------------------------------------------

// A database of the test's own, dropped afterwards.
struct OwnDatabase {
    std::string name = "coll " + std::to_string(g_random_int_range(0, 100000000));
    explicit OwnDatabase(const std::string& options) {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE DATABASE \"" + name + "\" " + options);
        PQfinish(admin);
    }
    ~OwnDatabase() {
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)").c_str()));
        PQfinish(admin);
    }
};

void the_database_editor_shows_the_collation() {
    // A locale the server knows, which its list of collations names otherwise ("C.utf8").
    OwnDatabase database("TEMPLATE template0 LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'");
    const std::string& name = database.name;
    EditorFixture f;
    auto* view = corvane_interface_objects_database_view_new();
    auto general = [&]() -> GtkWidget* {
        return gtk_notebook_get_n_pages(view->book_main) > 0 ? gtk_notebook_get_nth_page(view->book_main, 0) : nullptr;
    };
    auto field = [&](const char* id) {
        return gtk_widget_get_template_child(general(), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL, id);
    };
    f.open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, name, name, name, [&] {
        return CORVANE_INTERFACE_OBJECTS_IS_DATABASE_GENERAL_POSTGRE_SQL(general()) &&
               g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(field("entry_general_name"))), name.c_str()) == 0;
    });
    EXPECT_STREQ(corvane_interface_widgets_name_chooser_get_value(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(field("combo_general_collation"))), "C.UTF-8");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(field("entry_general_ctype"))), "C.UTF-8");
    // Shown as it is, it is kept as it is: nothing to change.
    EXPECT_FALSE(f.modified());
    EXPECT_EQ(f.preview(view->editor_preview), "\n");
}

struct Case {
    const char* name;
    void (*run)();
};

const Case kCases[] = {
    {"SchemaRenamedInItsEditorShowsInTheTree", schema_renamed_in_its_editor_shows_in_the_tree},
    {"TheObjectListFollowsTheTreesRefresh", the_object_list_follows_the_trees_refresh},
    {"TheDatabaseEditorShowsTheCollation", the_database_editor_shows_the_collation},
    {"ATreeWhoseWorkspaceClosedLeavesTheObjectListsAlone", a_tree_whose_workspace_closed_leaves_the_object_lists_alone},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PanesFollow : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PanesFollow, TheUsersChange) { GetParam().run(); }

INSTANTIATE_TEST_SUITE_P(, PanesFollow, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });
