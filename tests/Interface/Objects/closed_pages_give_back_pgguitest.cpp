// A page the user closes gives back what it took: a table designer opened from the workspace and
// closed by its tab's close is freed with the row of tabs it showed, and designers opened one after
// the other share one row menu instead of each reading (and keeping) its own.
#include <gtest/gtest.h>
#include <libpanel.h>

#include <memory>

#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Table/table_factory.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"
#include "tests/support/gui_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Watches an object without keeping it: empty once the object is freed.
struct Watched {
    GWeakRef ref;
    std::string what;
    Watched(gpointer object, std::string name) : what(std::move(name)) { g_weak_ref_init(&ref, object); }
    ~Watched() { g_weak_ref_clear(&ref); }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    bool gone() {
        GObject* o = G_OBJECT(g_weak_ref_get(&ref));
        if (o) g_object_unref(o);
        return o == nullptr;
    }
};

const std::vector<std::string> kSetup = {"CREATE TABLE t (id int PRIMARY KEY, name text)"};

GtkWidget* open_designer(OpenedWorkspace& w, const char* title) {
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, title, "",
                                                                        w.db.name().c_str(), "public", "t", "", FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);  // the workspace keeps its pages
    return GTK_WIDGET(sheet);
}

// Closes the page as its tab's close does.
void close_page(OpenedWorkspace& w, GtkWidget* page) {
    panel_widget_raise(PANEL_WIDGET(page));
    corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(w.workspace()));
}

std::vector<GtkWidget*> all_of(GtkWidget* root, GType type) {
    std::vector<GtkWidget*> out;
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) out.push_back(root);
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) {
        auto more = all_of(c, type);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// The menus of the designer's row lists (the popovers its list pages show on a right click).
std::vector<GMenuModel*> row_menus(GtkWidget* page) {
    std::vector<GMenuModel*> out;
    for (GtkWidget* p : all_of(page, GTK_TYPE_POPOVER_MENU)) {
        if (!GTK_IS_COLUMN_VIEW(gtk_widget_get_parent(p))) continue;
        if (GMenuModel* m = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(p))) out.push_back(m);
    }
    return out;
}

}  // namespace

TEST(ClosedPagesGiveBack, AClosedDesignerIsFreedWithItsTabsAndDesignersShareTheirRowMenu) {
    OpenedWorkspace w{kSetup};
    std::vector<std::unique_ptr<Watched>> watched;
    GMenuModel* first_menu = nullptr;
    for (int i = 0; i < 2; i++) {
        const std::string title = "t design " + std::to_string(i);
        GtkWidget* page = open_designer(w, title.c_str());
        ASSERT_TRUE(page);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(page); }, 30000));
        // The designer puts its pages in as it reads the table: it shows all of them in the end.
        const int kinds = int(corvane_interface_objects_table_factory_count_pages("PostgreSQL"));
        ASSERT_TRUE(spin_until([&] {
            for (GtkWidget* book : all_of(page, GTK_TYPE_NOTEBOOK))
                if (gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)) >= kinds) return true;
            return false;
        }, 30000)) << "the designer shows a tab for each of its " << kinds << " pages";
        spin_for(200);
        const auto books = all_of(page, GTK_TYPE_NOTEBOOK);
        int tabs = 0;
        for (GtkWidget* book : books) {
            for (int n = 0; n < gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)); n++) {
                GtkWidget* child = gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), n);
                if (GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(book), child)) {
                    watched.push_back(std::make_unique<Watched>(tab, title + "'s tab " + std::to_string(n)));
                    tabs++;
                }
            }
        }
        EXPECT_GE(tabs, kinds) << "the designer shows its row of tabs";
        const auto menus = row_menus(page);
        ASSERT_FALSE(menus.empty()) << "the list pages have their row menu";
        if (!first_menu) first_menu = menus.front();
        for (GMenuModel* m : menus) EXPECT_EQ(m, first_menu) << "every list page of every designer shows the same row menu";
        watched.push_back(std::make_unique<Watched>(page, title));
        close_page(w, page);
        ASSERT_TRUE(spin_until([&] { return watched.back()->gone(); }, 30000)) << title << " is freed once closed";
    }
    std::string left;
    auto all_gone = [&] {
        left.clear();
        for (auto& x : watched)
            if (!x->gone()) left += (left.empty() ? "" : ", ") + x->what;
        return left.empty();
    };
    EXPECT_TRUE(spin_until(all_gone, 30000)) << "still alive after the close: " << left;
}
