// The window keeps the size the user gave it: at the first-start size (960×600) no page a workspace
// shows (the worksheet, a table's content in the table and the form layout, the object editors, the
// model and history pages) and no data tool's window makes it larger or keeps it from that size,
// and every command of every toolbar in it stays in reach: shown inside the window, or listed in the
// menu of its toolbar's overflow button.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int kWidth = 960, kHeight = 600;  // the size of a first start

void collect(GtkWidget* root, const std::function<bool(GtkWidget*)>& match, std::vector<GtkWidget*>& out) {
    if (match(root)) out.push_back(root);
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) collect(c, match, out);
}

std::vector<GtkWidget*> below(GtkWidget* root, GType type) {
    std::vector<GtkWidget*> out;
    collect(root, [type](GtkWidget* w) { return G_TYPE_CHECK_INSTANCE_TYPE(w, type); }, out);
    return out;
}

bool is_command(GtkWidget* w) { return GTK_IS_BUTTON(w) || GTK_IS_MENU_BUTTON(w) || ADW_IS_SPLIT_BUTTON(w); }

// The words a toolbar button shows, or says in its tooltip when it shows none.
std::string words_of(GtkWidget* button) {
    std::vector<GtkWidget*> labels = below(button, GTK_TYPE_LABEL);
    for (GtkWidget* label : labels)
        if (*gtk_label_get_text(GTK_LABEL(label))) return gtk_label_get_text(GTK_LABEL(label));
    return str_or(gtk_widget_get_tooltip_text(button));
}

// The toolbar's overflow button: its own menu button "More".
GtkWidget* overflow_of(GtkWidget* toolbar) {
    for (GtkWidget* c = gtk_widget_get_first_child(toolbar); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_MENU_BUTTON(c) && g_strcmp0(gtk_widget_get_tooltip_text(c), "More") == 0) return c;
    return nullptr;
}

// The words of the entries of an overflow menu, opened and closed again.
std::vector<std::string> overflow_entries(GtkWidget* overflow) {
    std::vector<std::string> out;
    gtk_menu_button_popup(GTK_MENU_BUTTON(overflow));
    GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(overflow));
    EXPECT_TRUE(spin_until([&] { return popover && gtk_widget_get_mapped(GTK_WIDGET(popover)); }));
    if (!popover) return out;
    for (GtkWidget* entry : below(GTK_WIDGET(popover), GTK_TYPE_BUTTON)) {
        std::string words = words_of(entry);
        if (!words.empty()) out.push_back(words);
    }
    gtk_popover_popdown(popover);
    spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(popover)); });
    return out;
}

// Every command of every toolbar shown in `window` is in the window, or in its toolbar's menu.
void expect_commands_in_reach(GtkWindow* window) {
    GtkWidget* root = GTK_WIDGET(window);
    const int width = gtk_widget_get_width(root);
    for (GtkWidget* toolbar : below(root, CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR)) {
        if (!gtk_widget_get_mapped(toolbar)) continue;
        // A toolbar on a page scrolled out of the window (an assistant's next page) is not shown now.
        graphene_rect_t place;
        if (!gtk_widget_compute_bounds(toolbar, root, &place) || place.origin.x >= width || place.origin.x + place.size.width <= 0) continue;
        GtkWidget* overflow = overflow_of(toolbar);
        std::vector<std::string> entries;
        bool menu_read = false;
        for (GtkWidget* c = gtk_widget_get_first_child(toolbar); c; c = gtk_widget_get_next_sibling(c)) {
            if (c == overflow || !is_command(c) || !gtk_widget_get_visible(c)) continue;
            std::string words = words_of(c);
            if (gtk_widget_get_mapped(c)) {
                graphene_rect_t at;
                ASSERT_TRUE(gtk_widget_compute_bounds(c, root, &at));
                EXPECT_GE(at.origin.x, 0) << words;
                EXPECT_LE(at.origin.x + at.size.width, width + 0.5f) << words << " is beyond the window's edge";
                continue;
            }
            ASSERT_TRUE(overflow && gtk_widget_get_mapped(overflow)) << words << " is neither shown nor in a menu";
            if (!menu_read) {
                entries = overflow_entries(overflow);
                menu_read = true;
            }
            EXPECT_NE(std::find(entries.begin(), entries.end(), words), entries.end()) << words << " is missing from the menu";
        }
    }
}

int natural_width(GtkWidget* w) {
    int natural = 0;
    gtk_widget_measure(w, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
    return natural;
}

// What is wrong with the titles shown: the column headers of the lists and tables are whole; a
// tab's title is whole when it ends before its tab's close button, and otherwise ends in an
// ellipsis before that button.
std::vector<std::string> title_faults(GtkWindow* window) {
    std::vector<std::string> faults;
    GtkWidget* root = GTK_WIDGET(window);
    for (GtkWidget* view : below(root, GTK_TYPE_COLUMN_VIEW)) {
        if (!gtk_widget_get_mapped(view)) continue;
        GtkWidget* header = gtk_widget_get_first_child(view);
        for (GtkWidget* title : below(header, GTK_TYPE_LABEL)) {
            if (!gtk_widget_get_mapped(title) || !*gtk_label_get_text(GTK_LABEL(title))) continue;
            if (gtk_widget_get_width(title) < natural_width(title))
                faults.push_back(std::string("the header \"") + gtk_label_get_text(GTK_LABEL(title)) + "\" is cut");
        }
    }
    std::vector<GtkWidget*> tabs;
    collect(root, [](GtkWidget* w) { return g_strcmp0(G_OBJECT_TYPE_NAME(w), "AdwFadingLabel") == 0; }, tabs);
    for (GtkWidget* tab : tabs) {
        GtkWidget* title = gtk_widget_get_first_child(tab);
        if (!gtk_widget_get_mapped(tab) || !title || !GTK_IS_LABEL(title)) continue;
        const std::string words = gtk_label_get_text(GTK_LABEL(title));
        const int shown = gtk_widget_get_width(title), natural = natural_width(title);
        GtkWidget* close = nullptr;
        for (GtkWidget* b = gtk_widget_get_first_child(gtk_widget_get_parent(tab)); b; b = gtk_widget_get_next_sibling(b))
            if (GTK_IS_BUTTON(b) && gtk_widget_has_css_class(b, "tab-close-button") && gtk_widget_get_mapped(b)) close = b;
        graphene_rect_t place{}, button{};
        if (close && gtk_widget_get_direction(tab) != GTK_TEXT_DIR_RTL && gtk_widget_compute_bounds(tab, gtk_widget_get_parent(tab), &place) &&
            gtk_widget_compute_bounds(close, gtk_widget_get_parent(tab), &button)) {
            // The tab clips its title short of the close button by the title's end margin.
            const float clip = button.origin.x - float(gtk_widget_get_margin_end(tab));
            if (place.origin.x + natural <= clip) {
                if (shown < natural) faults.push_back("the tab \"" + words + "\" is cut though its tab has room");
            } else if (place.origin.x + shown > clip + 0.5f) {
                faults.push_back("the tab \"" + words + "\" runs under its close button");
            }
        }
        if (shown >= natural) continue;  // whole
        if (!pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(title))))
            faults.push_back("the tab \"" + words + "\" is cut without an ellipsis");
        if (shown > gtk_widget_get_width(tab)) faults.push_back("the tab \"" + words + "\" runs past its place");
    }
    return faults;
}

// Titles are whole, or end in an ellipsis, once the lists have been laid out with what they show.
void expect_whole_titles(GtkWindow* window) {
    spin_until([&] { return title_faults(window).empty(); }, 15000);
    for (const std::string& fault : title_faults(window)) ADD_FAILURE() << fault;
}

// The window has the size it was given and could keep it: nothing in it asks for more.
void expect_fits(GtkWindow* window, const std::string& what) {
    SCOPED_TRACE(what);
    spin_for(400);  // the page laid out, its labels shed where there is no room
    GtkWidget* w = GTK_WIDGET(window);
    int min_width = 0, min_height = 0;
    gtk_widget_measure(w, GTK_ORIENTATION_HORIZONTAL, -1, &min_width, nullptr, nullptr, nullptr);
    gtk_widget_measure(w, GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(w), &min_height, nullptr, nullptr, nullptr);
    EXPECT_LE(min_width, gtk_widget_get_width(w)) << "the window cannot be as narrow as the user made it";
    EXPECT_LE(min_height, gtk_widget_get_height(w)) << "the window cannot be as low as the user made it";
    // The toplevel on the screen (its decorations included) has the size the window was given.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    EXPECT_EQ(gdk_surface_get_width(surface), kWidth);
    EXPECT_EQ(gdk_surface_get_height(surface), kHeight);
    expect_commands_in_reach(window);
    expect_whole_titles(window);
}

const char* const kSetup[] = {
    "CREATE TABLE customers (id serial PRIMARY KEY, name text NOT NULL, email text, city text, "
    "joined_on date NOT NULL DEFAULT current_date, note text, credit numeric(12,2), active boolean)",
    "INSERT INTO customers (name, email, city, note) SELECT 'customer ' || i, 'c' || i || '@example.org', 'Town', "
    "repeat('a long note ', 20) FROM generate_series(1, 40) i",
    "CREATE INDEX customers_city ON customers (city)",
    "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS 'begin return new; end'",
    "CREATE TRIGGER customers_touch BEFORE UPDATE ON customers FOR EACH ROW EXECUTE FUNCTION touch()",
    "CREATE VIEW active_customers AS SELECT * FROM customers WHERE active",
    "CREATE MATERIALIZED VIEW cities AS SELECT DISTINCT city FROM customers",
    "CREATE FUNCTION twice(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a * 2'",
    "CREATE SCHEMA sales",
};

struct Page {
    const char* name;
    GType (*type)();
    const char* schema;  // "" for the public schema
    const char* object;
    const char* extend;
};

GType query_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW; }
GType content_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW; }
GType table_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW; }
GType view_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW; }
GType materialized_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW; }
GType function_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW; }
GType index_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW; }
GType trigger_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW; }
GType schema_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW; }
GType database_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW; }
GType role_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW; }
GType user_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW; }
GType model_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW; }
GType history_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW; }

const Page kPages[] = {
    {"worksheet", query_type, "", "", ""},
    {"table content", content_type, "", "customers", ""},
    {"table designer", table_type, "", "customers", ""},
    {"new table", table_type, "", "", ""},
    {"view editor", view_type, "", "active_customers", ""},
    {"materialized view editor", materialized_type, "", "cities", ""},
    {"routine editor", function_type, "", "twice", ""},
    {"index editor", index_type, "", "customers_city", "customers"},
    {"trigger editor", trigger_type, "", "customers_touch", "customers"},
    {"schema editor", schema_type, "sales", "sales", ""},
    {"database editor", database_type, "", "", ""},
    {"role editor", role_type, "", "", "server"},
    {"user editor", user_type, "", "", "database"},
    {"model", model_type, "", "customers", ""},
    {"history logs", history_type, "", "", ""},
};

GtkWidget* open_page(OpenedWorkspace& ws, const Page& page) {
    std::string db = ws.db.name();
    std::string schema = *page.schema ? page.schema : "public";
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws.workspace(), page.type(), page.name, "", db.c_str(), schema.c_str(),
                                                                        page.object, page.extend, FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);  // the workspace keeps its pages
    return GTK_WIDGET(sheet);
}

GtkWindow* data_tool(OpenedWorkspace& ws, const char* action) {
    std::vector<GtkWindow*> before = ws.app->dialogs();
    EXPECT_TRUE(ws.activate(action)) << action;
    GtkWindow* found = nullptr;
    spin_until([&] {
        for (GtkWindow* w : ws.app->dialogs())
            if (std::find(before.begin(), before.end(), w) == before.end() && gtk_widget_get_mapped(GTK_WIDGET(w))) found = w;
        return found != nullptr;
    }, 15000);
    return found;
}

}  // namespace

// Each kind of page, in front of the workspace of a connection, at the first-start size.
TEST(WindowFits, EveryPageKindKeepsTheWindowSize) {
    std::vector<std::string> setup(std::begin(kSetup), std::end(kSetup));
    OpenedWorkspace ws(setup, "", "fits");
    GtkWindow* window = GTK_WINDOW(ws.app->window);
    expect_fits(window, "the workspace");
    for (const Page& page : kPages) {
        GtkWidget* sheet = open_page(ws, page);
        ASSERT_NE(sheet, nullptr) << page.name;
        spin_until([&] { return gtk_widget_get_mapped(sheet); }, 10000);
        spin_for(1500);  // what the page reads from the server is shown
        expect_fits(window, page.name);
    }
}

// A table's content in the form layout; the toolbars of the grid and of the workspace keep every
// command in reach, also with the cell viewer open.
TEST(WindowFits, TheFormLayoutKeepsTheWindowSize) {
    std::vector<std::string> setup(std::begin(kSetup), std::end(kSetup));
    OpenedWorkspace ws(setup, "", "fits");
    GtkWindow* window = GTK_WINDOW(ws.app->window);
    GtkWidget* sheet = open_page(ws, kPages[1]);
    ASSERT_NE(sheet, nullptr);
    auto* grid = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(sheet)->gridview;
    ASSERT_TRUE(spin_until([&] {
        auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid));
        return model && g_list_model_get_n_items(G_LIST_MODEL(model)) > 0;
    }, 15000));
    auto toggle = [&](const char* tooltip) {
        std::vector<GtkWidget*> found;
        collect(GTK_WIDGET(grid), [&](GtkWidget* w) {
            return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
        }, found);
        return found.empty() ? nullptr : found.front();
    };
    GtkWidget* form = toggle("Show data as form");
    ASSERT_NE(form, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(form), TRUE);
    expect_fits(window, "form layout");
    GtkWidget* text = toggle("View data as text");
    ASSERT_NE(text, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(text), TRUE);
    expect_fits(window, "form layout with the cell viewer");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle("Show data as table")), TRUE);
    expect_fits(window, "table layout with the cell viewer");
}

// The data tools open in windows of their own: the main window keeps its size, and each tool's
// window fits the screen with every command of its toolbars in reach.
TEST(WindowFits, TheDataToolsKeepTheWindowSize) {
    std::vector<std::string> setup(std::begin(kSetup), std::end(kSetup));
    OpenedWorkspace ws(setup, "", "fits");
    GtkWindow* window = GTK_WINDOW(ws.app->window);
    GdkMonitor* monitor = gdk_display_get_monitor_at_surface(gtk_widget_get_display(GTK_WIDGET(window)),
                                                             gtk_native_get_surface(GTK_NATIVE(window)));
    ASSERT_NE(monitor, nullptr);
    GdkRectangle screen;
    gdk_monitor_get_geometry(monitor, &screen);
    for (const char* action : {"tools.export", "tools.import", "tools.transfer", "tools.document", "tools.dumper"}) {
        SCOPED_TRACE(action);
        GtkWindow* tool = nullptr;
        if (g_strcmp0(action, "tools.dumper") == 0) {
            // The dump tool opens on the object chosen in the tree; here on the table, as the action does.
            auto* dumper = corvane_interface_dumper_new();
            g_object_ref_sink(dumper);
            corvane_interface_dumper_initialize(dumper, ws.connection(), ws.db.name().c_str(), "public", "customers");
            gtk_window_set_transient_for(GTK_WINDOW(dumper), window);
            gtk_window_present(GTK_WINDOW(dumper));
            g_object_unref(dumper);  // the window list keeps it while it is open
            tool = GTK_WINDOW(dumper);
            spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(tool)); });
        } else {
            tool = data_tool(ws, action);
        }
        ASSERT_NE(tool, nullptr);
        spin_for(800);
        EXPECT_LE(gtk_widget_get_width(GTK_WIDGET(tool)), screen.width);
        EXPECT_LE(gtk_widget_get_height(GTK_WIDGET(tool)), screen.height);
        int default_width = -1, default_height = -1;
        gtk_window_get_default_size(tool, &default_width, &default_height);
        if (default_width > 0) {
            EXPECT_LE(gtk_widget_get_width(GTK_WIDGET(tool)), default_width) << "the tool's window widened itself";
        }
        expect_commands_in_reach(tool);
        expect_fits(window, action);
        gtk_window_destroy(tool);
        spin_for(100);
    }
}
