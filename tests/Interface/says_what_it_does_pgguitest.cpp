// The pages of the running program say where they are, on the test server: editors of same-named
// objects of two databases have titles of their own and tooltips naming their databases.
#include "tests/Interface/tree_workspace.hpp"

#include <set>

#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string title_of(GtkWidget* page) { return str_or(panel_widget_get_title(PANEL_WIDGET(page))); }

GtkWidget* build(CorvaneInterfaceContractsIdeIWorkspace* workspace, GType type, const std::string& title, const std::string& database,
                 const std::string& object, const std::string& extend = "") {
    auto* page = corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, title.c_str(), "corvane-object-table", database.c_str(),
                                                                       "public", object.c_str(), extend.c_str(), FALSE);
    EXPECT_TRUE(page) << title;
    if (page) g_object_unref(page);  // the workspace keeps its pages
    return GTK_WIDGET(page);
}

}  // namespace

// Table designers, index editors and content pages of "place" (and its index "place_name") on two
// databases, opened from one workspace: no two pages share a title, and each tab's tooltip names
// its object, its schema and its database. A page opened after another of that title was closed
// takes no title that is still in use.
TEST(SaysWhatItDoes, SameNamedPagesOfTwoDatabasesHaveTitlesOfTheirOwnAndTooltipsNamingTheirDatabases) {
    const char* place = "CREATE TABLE place (id int PRIMARY KEY, name text); CREATE INDEX place_name ON place (name)";
    ScratchDb south("south");
    south.exec(place);
    TreeWorkspace w({place});
    const std::string north = w.a();
    struct Opened {
        GtkWidget* page;
        std::string database, object;
    };
    std::vector<Opened> opened;
    for (const std::string& database : {north, south.name()}) {
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "place", database, "place"), database, "place"});
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "place_name", database, "place_name", "place"), database,
                          "place_name"});
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "place", database, "place"), database, "place"});
    }
    auto titles_differ = [&] {
        std::set<std::string> titles;
        for (const auto& o : opened) titles.insert(title_of(o.page));
        return titles.size() == opened.size();
    };
    EXPECT_TRUE(titles_differ());
    for (const auto& o : opened) {
        const std::string expected = "“" + o.object + "” of the schema “public” in the database “" + o.database + "”";
        EXPECT_TRUE(spin_until([&] { return tab_tooltip(o.page) == expected; }, 10000)) << title_of(o.page) << ": " << tab_tooltip(o.page);
    }
    EXPECT_TRUE(w.app->notes().empty()) << testing::PrintToString(w.app->notes());

    // The first designer closed, south's opened again: its title is none of those still open.
    panel_widget_close(PANEL_WIDGET(opened[0].page));
    ASSERT_TRUE(spin_until([&] {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(w.workspace(), &n);
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);
        return n == int(opened.size()) - 1;
    }, 10000));
    opened.erase(opened.begin());
    opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "place", south.name(), "place"), south.name(), "place"});
    EXPECT_TRUE(titles_differ()) << title_of(opened.back().page);
}
