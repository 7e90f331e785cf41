// A selected row keeps legible text and icons: in the object tree (a column view of a tree), in a
// plain column view, in a drop-down's list and in the data grid (its cells of every kind class), in
// the light and the dark style, in a focused and in an unfocused window, under libadwaita's
// stylesheet and under a GTK theme that a user chose through GTK_THEME (libadwaita then leaves its
// own stylesheet out).
#include <gtest/gtest.h>
#include <adwaita.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Shell/app_icons.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Providers/Contracts/db_object.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/support/gui_support.hpp"

using namespace corvane::test;
using corvane::Ref;
using corvane::adopt;

namespace {

enum class Sheet { Libadwaita, GtkTheme };

struct State {
    Sheet sheet;
    bool dark;
    bool backdrop;
    std::string name() const {
        return std::string(sheet == Sheet::Libadwaita ? "libadwaita" : "GTK theme") + (dark ? ", dark" : ", light") +
               (backdrop ? ", unfocused" : ", focused");
    }
};

std::vector<State> all_states() {
    std::vector<State> states;
    for (Sheet sheet : {Sheet::Libadwaita, Sheet::GtkTheme})
        for (bool dark : {false, true})
            for (bool backdrop : {false, true}) states.push_back({sheet, dark, backdrop});
    return states;
}

// A display styled as the program styles its own at start-up: a connection of its own to the X
// server, on which libadwaita loads its stylesheet, or leaves it out for the theme that GTK_THEME
// names; then the program's stylesheet (AdwApplication loads "style.css" of the bundle at the
// application's priority), its fallback colours and its icons.
GdkDisplay* styled_display(Sheet sheet) {
    static std::map<Sheet, GdkDisplay*> displays;
    if (auto found = displays.find(sheet); found != displays.end()) return found->second;
    const char* name = gdk_display_get_name(gdk_display_get_default());
    // libadwaita and GTK read GTK_THEME when the display is opened; it is not left set for the
    // displays and theme changes that come later.
    if (sheet == Sheet::GtkTheme) g_setenv("GTK_THEME", "Adwaita", TRUE);
    GdkDisplay* display = gdk_display_open(name);
    adw_style_manager_get_for_display(display);
    if (sheet == Sheet::GtkTheme) g_unsetenv("GTK_THEME");
    if (!display) return nullptr;
    g_object_set(gtk_settings_get_for_display(display), "gtk-enable-animations", FALSE, nullptr);
    auto style = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_resource(style.get(), "/org/gnome/Corvane/style.css");
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(style.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    corvane::shell::add_fallback_colors(display);
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(display), "/org/gnome/Corvane/icons");
    displays[sheet] = display;
    return display;
}

// A window on the state's display, in its style, holding `child`, shown and laid out; unfocused
// (the window's "backdrop" state, which GTK gives every widget of a window without the focus) when
// the state says so.
GtkWindow* show(const State& state, GtkWidget* child) {
    GdkDisplay* display = styled_display(state.sheet);
    adw_style_manager_set_color_scheme(adw_style_manager_get_for_display(display),
                                       state.dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_display(window, display);
    gtk_window_set_default_size(window, 360, 240);
    gtk_window_set_child(window, child);
    gtk_window_present(window);
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(child) && gtk_widget_get_width(child) > 0; }));
    if (state.backdrop) gtk_widget_set_state_flags(GTK_WIDGET(window), GTK_STATE_FLAG_BACKDROP, FALSE);
    return window;
}

// WCAG's relative luminance and contrast ratio (1 for the same colour, 21 for black on white).
double luminance(const Rgba8& c) {
    auto channel = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(const Rgba8& a, const Rgba8& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Area {
    Rgba8 background;  // the colour most of the area has
    double strongest;  // the contrast of the pixel that stands out most from it
};

// What `part` looks like in the rendered picture of `shown`.
Area look_of(GtkWidget* shown, GdkTexture* picture, GtkWidget* part) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(part, shown, &bounds));
    const int width = gdk_texture_get_width(picture), height = gdk_texture_get_height(picture);
    const int x0 = std::max(0, int(bounds.origin.x)), y0 = std::max(0, int(bounds.origin.y));
    const int x1 = std::min(width, int(bounds.origin.x + bounds.size.width));
    const int y1 = std::min(height, int(bounds.origin.y + bounds.size.height));
    std::vector<Rgba8> pixels = pixels_of(picture);
    std::map<uint32_t, int> counts;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const Rgba8& c = pixels[size_t(y) * width + x];
            counts[uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b]++;
        }
    EXPECT_FALSE(counts.empty());
    if (counts.empty()) return {};
    uint32_t common = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    Area area{{uint8_t(common >> 16), uint8_t(common >> 8), uint8_t(common), 255}, 1.0};
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) area.strongest = std::max(area.strongest, contrast(area.background, pixels[size_t(y) * width + x]));
    return area;
}

GtkWidget* first_of_type(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = first_of_type(c, type)) return found;
    return nullptr;
}

// The rows of a list or column view, as drawn ("row" nodes), in order.
void rows_of(GtkWidget* widget, std::vector<GtkWidget*>& rows) {
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) {
        if (g_strcmp0(gtk_widget_get_css_name(c), "row") == 0) rows.push_back(c);
        else if (!GTK_IS_POPOVER(c)) rows_of(c, rows);
    }
}

GtkWidget* selected_row(GtkWidget* view) {
    std::vector<GtkWidget*> rows;
    rows_of(view, rows);
    for (GtkWidget* row : rows)
        if (gtk_widget_get_state_flags(row) & GTK_STATE_FLAG_SELECTED) return row;
    return nullptr;
}

GtkWidget* unselected_row(GtkWidget* view) {
    std::vector<GtkWidget*> rows;
    rows_of(view, rows);
    for (GtkWidget* row : rows)
        if (!(gtk_widget_get_state_flags(row) & GTK_STATE_FLAG_SELECTED)) return row;
    return nullptr;
}

// The selected row of `view` keeps its text (a label or an inscription) and, where it has one, its
// icon clearly apart from the row's own background in `picture`, the rendering of `shown` (the view,
// or the popover that holds it); and the picture is in the style the state names. With `marked`,
// the selected row also stands out from the others.
void expect_legible(const State& state, GtkWidget* view, GtkWidget* shown, GdkTexture* picture, bool marked) {
    SCOPED_TRACE(state.name());
    ASSERT_NE(picture, nullptr);
    GtkWidget* row = selected_row(view);
    ASSERT_NE(row, nullptr);
    GtkWidget* text = first_of_type(row, GTK_TYPE_INSCRIPTION);
    if (!text) text = first_of_type(row, GTK_TYPE_LABEL);
    ASSERT_NE(text, nullptr);
    Area words = look_of(shown, picture, text);
    // Light text on a light row in the light style, dark on dark in the dark style, would be no test.
    EXPECT_EQ(luminance(look_of(shown, picture, view).background) < 0.2, state.dark);
    EXPECT_GE(words.strongest, 4.5) << "the selected row's text barely stands out from its background";
    if (GtkWidget* icon = first_of_type(row, GTK_TYPE_IMAGE)) {
        Area image = look_of(shown, picture, icon);
        EXPECT_GE(image.strongest, 3.0) << "the selected row's icon barely stands out from its background";
    }
    if (marked) {
        GtkWidget* other = unselected_row(view);
        ASSERT_NE(other, nullptr);
        Rgba8 a = words.background, b = look_of(shown, picture, first_of_type(other, G_TYPE_FROM_INSTANCE(text))).background;
        int distance = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        EXPECT_GE(distance, 16) << "the selected row looks like the others";
    }
}

// ---- the three kinds of list --------------------------------------------------------------------

const char* table_icon() { return CORVANE_INTERFACE_APP_ICONS_DBOBJECTS[CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE]; }

// A cell of an icon and a text, as the object tree and the tools' lists draw their names.
void icon_cell_setup(GtkSignalListItemFactory*, GtkListItem* item, gpointer tree) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(table_icon()));
    GtkWidget* text = gtk_inscription_new(nullptr);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_box_append(GTK_BOX(box), text);
    if (tree) {
        GtkWidget* expander = gtk_tree_expander_new();
        gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), box);
        box = expander;
    }
    gtk_list_item_set_child(item, box);
}

void icon_cell_bind(GtkSignalListItemFactory*, GtkListItem* item, gpointer tree) {
    GObject* object = G_OBJECT(gtk_list_item_get_item(item));
    GtkWidget* box = gtk_list_item_get_child(item);
    if (tree) {
        gtk_tree_expander_set_list_row(GTK_TREE_EXPANDER(box), GTK_TREE_LIST_ROW(object));
        object = G_OBJECT(gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(object)));
        g_object_unref(object);  // the row keeps it
        box = gtk_tree_expander_get_child(GTK_TREE_EXPANDER(box));
    }
    gtk_inscription_set_text(GTK_INSCRIPTION(gtk_widget_get_last_child(box)), gtk_string_object_get_string(GTK_STRING_OBJECT(object)));
}

void add_icon_column(GtkWidget* view, const char* title, bool tree) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", G_CALLBACK(icon_cell_setup), GINT_TO_POINTER(tree));
    g_signal_connect(factory, "bind", G_CALLBACK(icon_cell_bind), GINT_TO_POINTER(tree));
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_column_set_expand(column, TRUE);
    gtk_column_view_append_column(GTK_COLUMN_VIEW(view), column);
    g_object_unref(column);
}

GListModel* children_of(gpointer item, gpointer) {
    const char* name = gtk_string_object_get_string(GTK_STRING_OBJECT(item));
    if (g_strcmp0(name, "Tables") != 0) return nullptr;
    const char* tables[] = {"customers", "order_items", "orders", nullptr};
    return G_LIST_MODEL(gtk_string_list_new(tables));
}

// Renders the view in the state, with the given row selected and the view holding the keyboard
// focus when the window has it.
void check_view(const State& state, GtkWidget* view, GtkSingleSelection* selection, guint position) {
    gtk_single_selection_set_selected(selection, position);
    GtkWindow* window = show(state, view);
    if (!state.backdrop) gtk_widget_grab_focus(view);
    ASSERT_TRUE(spin_until([&] { return selected_row(view) != nullptr; }));
    Ref<GdkTexture> picture = render_widget(view);
    expect_legible(state, view, view, picture.get(), true);
    gtk_window_destroy(window);
}

}  // namespace

// The object tree: a column view of a tree, with the current table selected.
TEST(LegibleSelection, ObjectTreeRow) {
    for (const State& state : all_states()) {
        const char* roots[] = {"Tables", "Views", nullptr};
        GtkTreeListModel* tree = gtk_tree_list_model_new(G_LIST_MODEL(gtk_string_list_new(roots)), FALSE, TRUE,
                                                         children_of, nullptr, nullptr);
        GtkSingleSelection* selection = gtk_single_selection_new(G_LIST_MODEL(tree));
        GtkWidget* view = gtk_column_view_new(GTK_SELECTION_MODEL(selection));
        add_icon_column(view, "Name", true);
        check_view(state, view, selection, 2);  // "order_items", under "Tables"
    }
}

// A column view of a tool's dialog (the dump tool's objects, the sync preview), its first row selected.
TEST(LegibleSelection, ColumnViewRow) {
    for (const State& state : all_states()) {
        const char* names[] = {"corvane_demo", "postgres", nullptr};
        GtkSingleSelection* selection = gtk_single_selection_new(G_LIST_MODEL(gtk_string_list_new(names)));
        GtkWidget* view = gtk_column_view_new(GTK_SELECTION_MODEL(selection));
        add_icon_column(view, "Object", false);
        add_icon_column(view, "Type", false);
        check_view(state, view, selection, 0);
    }
}

// A drop-down's list, open, with its chosen entry: a drop-down button's, as on the tools' pages, and
// a combo row's, as in the settings and the assistants.
TEST(LegibleSelection, DropDownRow) {
    const char* choices[] = {"Comma seperated values", "Tab seperated values", "JSON", nullptr};
    for (bool combo_row : {false, true}) {
        for (const State& state : all_states()) {
            SCOPED_TRACE(combo_row ? "combo row" : "drop-down");
            GListModel* model = G_LIST_MODEL(gtk_string_list_new(choices));
            GtkWidget* drop = nullptr;
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            if (combo_row) {
                drop = adw_combo_row_new();
                adw_preferences_row_set_title(ADW_PREFERENCES_ROW(drop), "Data format");
                adw_combo_row_set_model(ADW_COMBO_ROW(drop), model);
                g_object_unref(model);
                adw_combo_row_set_selected(ADW_COMBO_ROW(drop), 1);
                GtkWidget* list = gtk_list_box_new();
                gtk_widget_add_css_class(list, "boxed-list");
                gtk_list_box_append(GTK_LIST_BOX(list), drop);
                gtk_box_append(GTK_BOX(box), list);
            } else {
                drop = gtk_drop_down_new(model, nullptr);
                gtk_drop_down_set_selected(GTK_DROP_DOWN(drop), 1);
                gtk_box_append(GTK_BOX(box), drop);
            }
            gtk_widget_set_valign(box, GTK_ALIGN_START);
            GtkWindow* window = show(state, box);
            GtkWidget* popover = first_of_type(drop, GTK_TYPE_POPOVER);
            ASSERT_NE(popover, nullptr);
            keep_popovers_open(drop);
            gtk_popover_popup(GTK_POPOVER(popover));
            GtkWidget* list = first_of_type(popover, GTK_TYPE_LIST_VIEW);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(list) && selected_row(list) != nullptr; }));
            // The popover draws the list's background.
            Ref<GdkTexture> picture = render_widget(popover);
            expect_legible(state, list, popover, picture.get(), false);
            gtk_popover_popdown(GTK_POPOVER(popover));
            gtk_window_destroy(window);
        }
    }
}


// ---- the data grid ------------------------------------------------------------------------------

namespace {

namespace grid = corvane::test::grid;

// A column of every kind class a grid cell takes; "note" holds a NULL in the selected row (the
// placeholder's class).
const grid::Columns kKindColumns = {
    {"id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32},       {"price", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE},
    {"born", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE},      {"name", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
    {"spot", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY},  {"photo", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY},
    {"size", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM},      {"note", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
};

// The grid's cell colours as the program installs them (the user's defaults) on the state's display.
void add_grid_colours(const State& state) {
    static std::map<Sheet, bool> added;
    if (added[state.sheet]) return;
    added[state.sheet] = true;
    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    std::string sheet = corvane::quillet::grid::data_grid_style_sheet(corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get()));
    auto provider = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), sheet.c_str(), -1);
    gtk_style_context_add_provider_for_display(styled_display(state.sheet), GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The grid cells of a drawn row, in column order.
std::vector<GtkWidget*> cells_of(GtkWidget* row) {
    std::vector<GtkWidget*> cells;
    grid::collect(row, [](GtkWidget* w) { return CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w); }, cells);
    return cells;
}

// The first row of a grid of two is selected, the pointer over every cell of it when `hovered`;
// each cell's text stands out from what is behind it, whatever its kind's colour, and the cells of
// the other row keep the user's colour for their kind.
void check_grid(const State& state, bool hovered) {
    SCOPED_TRACE(hovered ? "hovered" : "not hovered");
    add_grid_colours(state);
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_display(window, styled_display(state.sheet));
    adw_style_manager_set_color_scheme(adw_style_manager_get_for_display(styled_display(state.sheet)),
                                       state.dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
    gtk_window_set_default_size(window, 1000, 300);
    auto* view = corvane_interface_data_grid_data_grid_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    corvane_interface_data_grid_data_grid_view_initialize(view, setting.get(), TRUE);
    auto model = grid::stored_model(kKindColumns, {{"42", "3.25", "2024-05-01", "Ada Lovelace", "POINT(1 2)", "\\x0102", "small", std::nullopt},
                                                   {"7", "0.5", "1999-12-31", "Grace Hopper", "POINT(3 4)", "\\x03", "large", "kept"}});
    corvane_interface_data_grid_data_grid_view_load(view, model.get());
    gtk_window_present(window);
    GtkWidget* table = GTK_WIDGET(grid::grid_of(view));
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(grid::selection_of(view)), 0, TRUE);
    ASSERT_TRUE(spin_until([&] {
        GtkWidget* row = selected_row(table);
        return row && cells_of(row).size() == kKindColumns.size() && gtk_widget_get_mapped(row);
    }));
    if (!state.backdrop) gtk_widget_grab_focus(table);
    else gtk_widget_set_state_flags(GTK_WIDGET(window), GTK_STATE_FLAG_BACKDROP, FALSE);
    GtkWidget* row = selected_row(table);
    if (hovered) {
        gtk_widget_set_state_flags(row, GTK_STATE_FLAG_PRELIGHT, FALSE);
        for (GtkWidget* cell : cells_of(row)) {
            auto* motion = find_controller(cell, GTK_TYPE_EVENT_CONTROLLER_MOTION);
            ASSERT_NE(motion, nullptr);
            g_signal_emit_by_name(motion, "enter", 2.0, 2.0);
        }
    }
    Ref<GdkTexture> picture = render_widget(table);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(luminance(look_of(table, picture.get(), table).background) < 0.2, state.dark);
    std::vector<GtkWidget*> selected = cells_of(row);
    for (size_t i = 0; i < selected.size(); i++) {
        SCOPED_TRACE(std::string("column ") + kKindColumns[i].first);
        Area words = look_of(table, picture.get(), first_of_type(selected[i], GTK_TYPE_INSCRIPTION));
        EXPECT_GE(words.strongest, 4.5) << "the selected row's text barely stands out from what is behind it";
    }
    // The other row's name keeps the user's text colour (rgb(98,160,234) by default).
    GtkWidget* other = unselected_row(table);
    ASSERT_NE(other, nullptr);
    GtkWidget* name = first_of_type(cells_of(other)[3], GTK_TYPE_INSCRIPTION);
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(name, table, &bounds));
    std::vector<Rgba8> pixels = pixels_of(picture.get());
    const int width = gdk_texture_get_width(picture.get());
    bool user_colour = false;
    for (int y = int(bounds.origin.y); y < int(bounds.origin.y + bounds.size.height); y++)
        for (int x = int(bounds.origin.x); x < int(bounds.origin.x + bounds.size.width); x++) {
            const Rgba8& c = pixels[size_t(y) * width + x];
            if (std::abs(c.r - 98) <= 8 && std::abs(c.g - 160) <= 8 && std::abs(c.b - 234) <= 8) user_colour = true;
        }
    EXPECT_TRUE(user_colour) << "an unselected cell lost the user's colour for its kind";
    gtk_window_destroy(window);
}

}  // namespace

// A selected row of the data grid, its cells of every kind class.
TEST(LegibleSelection, GridRowCells) {
    for (const State& state : all_states()) check_grid(state, false);
}

// The same row with the pointer over its cells (the cell under the pointer takes the current-cell
// colour, the row its hover tint).
TEST(LegibleSelection, GridRowHoveredCells) {
    for (const State& state : all_states()) check_grid(state, true);
}
