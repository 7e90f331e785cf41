// The page tabs of a workspace at the first-start size (960×600), with more pages open than fit side
// by side: every title shows whole or ends in "…" inside what shows of its tab (short of the close
// button, inside the strip), wherever the strip is scrolled to, and the page in front keeps its tab
// in view when the right pane opens.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

void collect(GtkWidget* root, const std::function<bool(GtkWidget*)>& match, std::vector<GtkWidget*>& out) {
    if (match(root)) out.push_back(root);
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) collect(c, match, out);
}

std::vector<GtkWidget*> below(GtkWidget* root, const char* type_name) {
    std::vector<GtkWidget*> out;
    collect(root, [type_name](GtkWidget* w) { return g_strcmp0(G_OBJECT_TYPE_NAME(w), type_name) == 0; }, out);
    return out;
}

// The scrolled strip of page tabs of the workspace's grid (the pinned object list has its own).
GtkWidget* page_strip(CorvaneInterfaceWorkspace* ws) {
    for (GtkWidget* box : below(GTK_WIDGET(ws->grid), "AdwTabBox")) {
        gboolean pinned = TRUE;
        g_object_get(box, "pinned", &pinned, nullptr);
        if (!pinned && gtk_widget_get_mapped(box)) return box;
    }
    return nullptr;
}

GtkAdjustment* scroll_of(GtkWidget* strip) { return gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(strip)); }

bool scrolls(GtkWidget* strip) {
    GtkAdjustment* a = scroll_of(strip);
    return a && gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a) + 1;
}

// The tab of the page in front.
GtkWidget* selected_tab(GtkWidget* strip) {
    for (GtkWidget* tab : below(strip, "AdwTab"))
        if (gtk_widget_get_state_flags(tab) & GTK_STATE_FLAG_SELECTED) return tab;
    return nullptr;
}

graphene_rect_t bounds_in(GtkWidget* w, GtkWidget* target) {
    graphene_rect_t r{};
    EXPECT_TRUE(gtk_widget_compute_bounds(w, target, &r));
    return r;
}

bool inside_strip(GtkWidget* tab, GtkWidget* strip) {
    graphene_rect_t at = bounds_in(tab, strip);
    return at.origin.x >= -0.5f && at.origin.x + at.size.width <= float(gtk_widget_get_width(strip)) + 0.5f;
}

// While it lives, puts the page titled `title` back in front whenever another page comes in front
// (the object list takes the front once as the navigator finds the table a page shows), as the
// user would by clicking its tab.
struct KeepInFront {
    Ref<AdwTabView> view;
    std::string title;
    gulong handler = 0;
    guint pending = 0;
    KeepInFront(GtkWidget* strip, const char* t) : title(t) {
        AdwTabView* v = nullptr;
        g_object_get(strip, "view", &v, nullptr);
        view = adopt(v);
        if (!v) return;
        handler = g_signal_connect_swapped(v, "notify::selected-page", G_CALLBACK(+[](KeepInFront* self) {
            if (self->pending) return;
            self->pending = g_idle_add_full(G_PRIORITY_HIGH, [](gpointer d) {
                auto* keep = static_cast<KeepInFront*>(d);
                keep->pending = 0;
                keep->select();
                return G_SOURCE_REMOVE;
            }, self, nullptr);
        }), this);
        select();
    }
    ~KeepInFront() {
        if (handler) g_signal_handler_disconnect(view.get(), handler);
        if (pending) g_source_remove(pending);
    }
    void select() {
        for (int i = 0; view && i < adw_tab_view_get_n_pages(view.get()); ++i) {
            AdwTabPage* page = adw_tab_view_get_nth_page(view.get(), i);
            if (g_strcmp0(adw_tab_page_get_title(page), title.c_str()) == 0 && adw_tab_view_get_selected_page(view.get()) != page)
                adw_tab_view_set_selected_page(view.get(), page);
        }
    }
};

// Whether the tab of the page in front shows whole in the strip.
bool front_tab_in_view(GtkWidget* strip) {
    GtkWidget* tab = selected_tab(strip);
    return tab && inside_strip(tab, strip);
}

// What is wrong with the titles the strip shows: a title is whole, or ends in "…"; it starts inside
// the strip and ends inside it and short of its tab's close button (the tab clips the title there by
// the title's end margin).
std::vector<std::string> title_faults(GtkWidget* strip) {
    std::vector<std::string> faults;
    const float strip_width = float(gtk_widget_get_width(strip));
    for (GtkWidget* tab : below(strip, "AdwTab")) {
        graphene_rect_t place = bounds_in(tab, strip);
        if (!gtk_widget_get_mapped(tab) || place.origin.x + place.size.width <= 0 || place.origin.x >= strip_width) continue;
        for (GtkWidget* fading : below(tab, "AdwFadingLabel")) {
            GtkWidget* title = gtk_widget_get_first_child(fading);
            if (!title || !GTK_IS_LABEL(title) || !gtk_widget_get_mapped(title)) continue;
            const std::string words = gtk_label_get_text(GTK_LABEL(title));
            graphene_rect_t shown = bounds_in(title, strip);
            int natural = 0;
            gtk_widget_measure(title, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
            if (shown.origin.x < -0.5f) faults.push_back("the title \"" + words + "\" is cut at its start by the strip's edge");
            if (shown.origin.x + shown.size.width > strip_width + 0.5f)
                faults.push_back("the title \"" + words + "\" runs past the strip's end");
            for (GtkWidget* b = gtk_widget_get_first_child(tab); b; b = gtk_widget_get_next_sibling(b)) {
                if (!GTK_IS_BUTTON(b) || !gtk_widget_has_css_class(b, "tab-close-button") || !gtk_widget_get_visible(b)) continue;
                const float clip = bounds_in(b, strip).origin.x - float(gtk_widget_get_margin_end(fading));
                if (shown.origin.x + shown.size.width > clip + 0.5f)
                    faults.push_back("the title \"" + words + "\" runs under its close button");
            }
            if (shown.size.width + 0.5f < float(natural) && !pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(title))))
                faults.push_back("the title \"" + words + "\" is cut without an ellipsis");
        }
    }
    return faults;
}

void expect_titles_fit(GtkWidget* strip, const char* when) {
    SCOPED_TRACE(when);
    spin_until([&] { return title_faults(strip).empty(); }, 2000);  // the strip's animations end
    for (const std::string& fault : title_faults(strip)) ADD_FAILURE() << fault;
}

// Waits until the strip stands still: a page that ends its loading late can make the strip bring
// the tab in front into view again, on a busy machine after the test has scrolled it.
void settle(GtkWidget* strip) {
    GtkAdjustment* a = scroll_of(strip);
    spin_until([&] {
        const double value = gtk_adjustment_get_value(a), upper = gtk_adjustment_get_upper(a);
        spin_for(250);
        return value == gtk_adjustment_get_value(a) && upper == gtk_adjustment_get_upper(a);
    }, 15000);
}

// Scrolls the strip to `value` and waits until its tabs are placed there.
void scroll_to(GtkWidget* strip, double value) {
    settle(strip);
    GtkAdjustment* a = scroll_of(strip);
    GtkWidget* first = below(strip, "AdwTab").front();
    const float x = bounds_in(first, strip).origin.x;
    const double from = gtk_adjustment_get_value(a);
    gtk_adjustment_set_value(a, value);
    const double by = gtk_adjustment_get_value(a) - from;
    EXPECT_TRUE(spin_until([&] { return std::abs(bounds_in(first, strip).origin.x - (x - float(by))) < 1.f; }, 15000))
        << "the tabs moved with the strip's scroll";
}

// Whether every revealer below `root` has ended its transition.
bool revealers_still(GtkWidget* root) {
    std::vector<GtkWidget*> revealers;
    collect(root, [](GtkWidget* w) { return GTK_IS_REVEALER(w); }, revealers);
    for (GtkWidget* r : revealers)
        if (gtk_revealer_get_reveal_child(GTK_REVEALER(r)) != gtk_revealer_get_child_revealed(GTK_REVEALER(r))) return false;
    return true;
}

GtkWidget* open_page(OpenedWorkspace& ws, GType type, const char* title, const char* object) {
    std::string db = ws.db.name();
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws.workspace(), type, title, "", db.c_str(), "public",
                                                                        object, "", FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);  // the workspace keeps its pages
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(sheet)); }, 10000);
    return GTK_WIDGET(sheet);
}

}  // namespace

TEST(TabStrip, TitlesEndInAnEllipsisInsideWhatShowsAndTheFrontTabStaysInView) {
    OpenedWorkspace ws({"CREATE TABLE customers_by_city (id integer PRIMARY KEY, city text)"}, "", "tabs");
    GtkWindow* window = GTK_WINDOW(ws.app->window);
    // The toplevel on the screen (its decorations included) has the first start's size.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
    ASSERT_EQ(gdk_surface_get_width(gtk_native_get_surface(GTK_NATIVE(window))), 960);
    auto* workspace = CORVANE_INTERFACE_WORKSPACE(ws.workspace());
    // The workspace has settled: the connection's objects are read, the object list shows its tables.
    ASSERT_TRUE(spin_until([&] { return business::collector_finished(ws.uuid().c_str()); }, 20000));
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_explorer_view_get_loading(ws.explorer()); }, 15000));
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(open_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, "twice the customers", ""), nullptr);
    // The page in front: a table's content, which shows no right pane.
    ASSERT_NE(open_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "customers_by_city", "customers_by_city"), nullptr);
    ASSERT_TRUE(spin_until([&] { return !panel_dock_get_reveal_end(workspace->dock); }));
    GtkWidget* strip = page_strip(workspace);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(spin_until([&] { return scrolls(strip); })) << "more tabs than fit side by side";
    auto keep = std::make_unique<KeepInFront>(strip, "customers_by_city");
    ASSERT_TRUE(spin_until([&] { return front_tab_in_view(strip); }));
    expect_titles_fit(strip, "the page in front at the strip's end");

    // Scrolled halfway into the third tab: the first tab shown is cut at its start.
    std::vector<GtkWidget*> tabs = below(strip, "AdwTab");
    ASSERT_GE(tabs.size(), 8u);
    settle(strip);
    graphene_rect_t third = bounds_in(tabs[2], strip);
    scroll_to(strip, gtk_adjustment_get_value(scroll_of(strip)) + third.origin.x + third.size.width / 2);
    third = bounds_in(tabs[2], strip);
    ASSERT_LT(third.origin.x, 0.f);
    ASSERT_GT(third.origin.x + third.size.width, 0.f);
    expect_titles_fit(strip, "scrolled into a tab");

    // The tab in front at the strip's end, then the right pane opens (as its button in the status
    // bar opens it) and the strip narrows.
    GtkWidget* front = selected_tab(strip);
    ASSERT_TRUE(front);
    graphene_rect_t at = bounds_in(front, strip);
    const float strip_width = float(gtk_widget_get_width(strip));
    scroll_to(strip, gtk_adjustment_get_value(scroll_of(strip)) + at.origin.x + at.size.width + 5 - strip_width);
    ASSERT_TRUE(front_tab_in_view(strip));
    at = bounds_in(front, strip);
    ASSERT_GT(at.origin.x + at.size.width, strip_width - 40) << "the tab of the page in front is at the strip's end";
    const int wide = gtk_widget_get_width(strip);
    keep.reset();
    panel_dock_set_reveal_end(workspace->dock, TRUE);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(strip) < wide - 200; }));
    ASSERT_TRUE(spin_until([&] { return revealers_still(GTK_WIDGET(workspace->dock)); })) << "the pane's reveal ends";
    EXPECT_TRUE(spin_until([&] { return front_tab_in_view(strip); }, 2000))
        << "the tab of the page in front is out of view";
    expect_titles_fit(strip, "the right pane open");
}
