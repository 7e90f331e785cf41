// Driving the query builder's clause views in the widget tests: a view in a window of its own, its
// rows read back as text, and the buttons and popovers worked as a user would.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Interface/Builder/builder_support.hpp"
#include "Interface/Builder/expression_view.hpp"
#include "Interface/Builder/popover_values.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/gui_support.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

using ExprView = CorvaneInterfaceBuilderExpressionView;
using Values = CorvaneInterfaceBuilderPopoverValues;

inline ExprView* EV(gpointer p) { return CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(p); }
inline GtkListBox* list_of(gpointer view) { return corvane_interface_builder_expression_view_get_listbox(EV(view)); }
inline Values* values_of(gpointer view) { return corvane_interface_builder_expression_view_get_values(EV(view)); }

// The clause rows (not the two popover rows), in order.
inline std::vector<GtkListBoxRow*> clause_rows(gpointer view) {
    std::vector<GtkListBoxRow*> out;
    for (GtkListBoxRow* row : builder::all_rows(EV(view)))
        if (!builder::is_popover_row(row)) out.push_back(row);
    return out;
}

// One clause row as text: two blanks per 30 pixels of margin, then its buttons' labels and, in
// brackets, those of its action box or entries.
inline std::string row_text(GtkListBoxRow* row) {
    std::string out(size_t(gtk_widget_get_margin_start(GTK_WIDGET(row)) / 30 * 2), ' ');
    std::string items;
    for (GtkWidget* child : builder::children_of(GTK_WIDGET(builder::row_box(row)))) {
        std::string piece;
        if (GTK_IS_BOX(child)) {
            piece = "[";
            for (GtkWidget* inner : builder::children_of(child)) piece += (piece.size() > 1 ? " " : "") + builder::text_of(inner);
            piece += "]";
        } else {
            piece = builder::text_of(child);
        }
        items += (items.empty() ? "" : " ") + piece;
    }
    return out + items;
}

inline std::vector<std::string> rows_text(gpointer view) {
    std::vector<std::string> out;
    for (GtkListBoxRow* row : clause_rows(view)) out.push_back(row_text(row));
    return out;
}

inline std::vector<int> margins(gpointer view) {
    std::vector<int> out;
    for (GtkListBoxRow* row : clause_rows(view)) out.push_back(gtk_widget_get_margin_start(GTK_WIDGET(row)));
    return out;
}

inline std::string expression_of(gpointer view) {
    CString text(corvane_interface_builder_expression_view_expression(EV(view)));
    return str_or(text.get());
}

// Gives every value button still showing its placeholder the value `value`, as the value popover
// would; returns how many it filled.
inline int fill_values(gpointer view, const std::string& value) {
    int filled = 0;
    for (GtkListBoxRow* row : clause_rows(view))
        for (GtkWidget* child : builder::children_of(GTK_WIDGET(builder::row_box(row))))
            if (GTK_IS_BUTTON(child) && builder::identity_of(child) == "WIDGET_VALUE" && builder::text_of(child) == "<Value>") {
                gtk_button_set_label(GTK_BUTTON(child), value.c_str());
                filled++;
            }
    return filled;
}

// The first button of clause row `index` labelled `label`.
inline GtkButton* button_in(gpointer view, size_t index, const std::string& label) {
    auto rows = clause_rows(view);
    if (index >= rows.size()) return nullptr;
    GtkWidget* b = find_widget(GTK_WIDGET(rows[index]), [&](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && label == builder::text_of(w);
    });
    return b ? GTK_BUTTON(b) : nullptr;
}

inline GtkWidget* template_child(Values* values, const char* name) {
    return GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(values), CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES, name));
}

inline bool popover_shown(gpointer view) { return gtk_widget_get_visible(GTK_WIDGET(values_of(view))); }

inline void close_popover(gpointer view) {
    gtk_popover_popdown(GTK_POPOVER(values_of(view)));
    spin_until([&] { return !popover_shown(view); }, 2000);
}

// Types `text` on the popover's "Customize" page (switching to it, as a user would) and closes it.
inline void type_in_popover(gpointer view, const std::string& text) {
    Values* values = values_of(view);
    gtk_stack_set_visible_child_name(GTK_STACK(template_child(values, "stack")), "customize");
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(template_child(values, "customize")));
    gtk_text_buffer_set_text(buffer, text.c_str(), -1);
    close_popover(view);
}

// Clicks `button` once it is laid out (a button that came with a new row is placed at the next
// layout, and a popover or menu needs its place).
inline void click(GtkButton* button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(button)) && gtk_widget_get_width(GTK_WIDGET(button)) > 0; }, 5000));
    g_signal_emit_by_name(button, "clicked");
}

// Clicks `button` (it opens the value popover) and answers with typed text.
inline void click_and_type(gpointer view, GtkButton* button, const std::string& text) {
    click(button);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(spin_until([&] { return popover_shown(view); }, 5000)) << "popover opened";
    type_in_popover(view, text);
}

// Makes clause row `index` the current row by a right-click on it, and closes the context menu.
inline void right_click(gpointer view, size_t index) {
    auto rows = clause_rows(view);
    ASSERT_LT(index, rows.size());
    GtkWidget* row = GTK_WIDGET(rows[index]);
    // Rows added just now are placed at the next layout: wait until the list finds the row there.
    double x = 0, y = 0;
    ASSERT_TRUE(spin_until([&] {
        if (gtk_widget_get_height(row) <= 0 ||
            !gtk_widget_translate_coordinates(row, GTK_WIDGET(list_of(view)), 5, gtk_widget_get_height(row) / 2.0, &x, &y))
            return false;
        return gtk_list_box_get_row_at_y(list_of(view), int(y)) == rows[index];
    }, 20000)) << "row " << index << " laid out";
    corvane_interface_builder_expression_view_listbox_expression_clicked_handler(EV(view), nullptr, 1, x, y);
    ASSERT_EQ(builder::current_row(EV(view)), rows[index]) << "row " << index << " at y " << y;
    GtkWidget* menu = find_widget(GTK_WIDGET(list_of(view)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); });
    if (menu) gtk_popover_popdown(GTK_POPOVER(menu));
    spin_for(20);
}

inline void select_rows(gpointer view, std::initializer_list<size_t> indexes) {
    auto rows = clause_rows(view);
    gtk_list_box_unselect_all(list_of(view));
    for (size_t i : indexes) gtk_list_box_select_row(list_of(view), rows.at(i));
}

// ---- the value popover's tree ---------------------------------------------------------------------

inline GtkSelectionModel* selection_of(Values* values) {
    return GTK_SELECTION_MODEL(gtk_widget_get_template_child(GTK_WIDGET(values), CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES, "selection"));
}

inline std::string shown_name(GtkTreeListRow* row) {
    auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
    auto* object = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get());
    const char* node = static_cast<const char*>(g_object_get_data(G_OBJECT(object), "node-name"));
    if (node && !CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(object)) return node;
    return corvane_brennic_meta_model_meta_object_get_name(object);
}

// The tree as lines: two blanks per level, then the name the row shows.
inline std::vector<std::string> tree_lines(Values* values) {
    std::vector<std::string> out;
    GListModel* list = G_LIST_MODEL(selection_of(values));
    for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
        auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(list, i)));
        out.push_back(std::string(2 * gtk_tree_list_row_get_depth(row.get()), ' ') + shown_name(row.get()));
    }
    return out;
}

// The position of the row shown as `name` under the top-level row shown as `parent` ("" for a
// top-level row); GTK_INVALID_LIST_POSITION when it is not there (yet).
inline guint position_of(Values* values, const std::string& parent, const std::string& name) {
    GListModel* list = G_LIST_MODEL(selection_of(values));
    for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
        auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(list, i)));
        if (shown_name(row.get()) != name) continue;
        auto up = adopt(gtk_tree_list_row_get_parent(row.get()));
        if ((up ? shown_name(up.get()) : std::string()) == parent) return i;
    }
    return GTK_INVALID_LIST_POSITION;
}

// Selects the rows given as (parent, name), waiting for them to be read.
inline void pick(Values* values, std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (auto& [parent, name] : rows) {
        guint position = GTK_INVALID_LIST_POSITION;
        ASSERT_TRUE(spin_until([&] { return (position = position_of(values, parent, name)) != GTK_INVALID_LIST_POSITION; }, 15000))
            << parent << " / " << name << "; the tree shows:\n" << [&] {
                   std::string all;
                   for (const auto& line : tree_lines(values)) all += line + "\n";
                   return all;
               }();
        gtk_selection_model_select_item(selection_of(values), position, FALSE);
    }
}

// A clause view in a shown window of its own, and the count of its "changed" signals.
struct ViewWindow {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    GtkWidget* view;
    int changed = 0;
    explicit ViewWindow(gpointer v) : view(GTK_WIDGET(v)) {
        gtk_window_set_default_size(window, 700, 500);
        gtk_window_set_child(window, view);
        gtk_window_present(window);
        if (CORVANE_INTERFACE_BUILDER_IS_EXPRESSION_VIEW(view))
            g_signal_connect(view, "changed", G_CALLBACK(+[](ExprView*, ExprView*, gpointer d) { ++*static_cast<int*>(d); }), &changed);
        spin_until([&] { return gtk_widget_get_mapped(view) && gtk_widget_get_width(view) > 0; }, 3000);
        spin_for(20);
        keep_popovers_open(view);
    }
    ~ViewWindow() {
        g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &changed);
        gtk_window_destroy(window);
        spin_for(10);
    }
    ViewWindow(const ViewWindow&) = delete;
    ViewWindow& operator=(const ViewWindow&) = delete;
};

}  // namespace corvane::test
