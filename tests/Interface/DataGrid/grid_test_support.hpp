// Helpers of the data grid's widget tests: models, a window around a grid, finding widgets.
#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test::grid {

using Kind = CorvaneProvidersContractsDataType;
using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;
using View = CorvaneInterfaceDataGridDataGridView;
using Columns = std::vector<std::pair<const char*, Kind>>;

// The list returned by the model is its own column list, so adding here changes the model. The
// order of `columns` becomes the column index used throughout the tests. It has to run before rows
// are added, as both model builders do.
inline void add_columns(Table* model, const Columns& columns) {
    auto* list = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model));
    for (const auto& [name, kind] : columns)
        gee_abstract_collection_add(list, adopt(corvane_providers_contracts_column_model_new_full(name, kind)).get());
}

// A model of value objects made from texts (nullopt: NULL).
inline Ref<Table> model_of(const Columns& columns, const std::vector<std::vector<std::optional<std::string>>>& rows) {
    // Each text is parsed by the kind of the column at the same index, so a row must not hold more
    // texts than there are columns. A shorter row is allowed and simply gets fewer values. For
    // example {"id", INT32} with "1" gives an integer value object, while nullopt gives a null
    // value whatever the kind.
    auto model = adopt(corvane_providers_contracts_table_model_new());
    add_columns(model.get(), columns);
    for (const auto& cells : rows) {
        auto row = adopt(corvane_providers_contracts_row_model_new());
        auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row.get()));
        for (size_t c = 0; c < cells.size(); ++c) {
            auto v = adopt(cells[c] ? corvane_providers_contracts_ivalue_factory(columns[c].second, cells[c]->c_str())
                                    : CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_null_new()));
            gee_abstract_collection_add(values, v.get());
        }
        corvane_providers_contracts_table_model_append(model.get(), row.get());
    }
    return model;
}

// A model filled as the PostgreSQL provider fills one (stored texts).
inline Ref<Table> stored_model(const Columns& columns, const std::vector<std::vector<std::optional<std::string>>>& rows) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    add_columns(model.get(), columns);
    for (const auto& cells : rows) {
        // The spans point into the strings of `rows` and copy nothing, so those strings must
        // outlive the append call. NULL is a null pointer; an empty text is a non-null pointer
        // with length 0, which keeps the two apart.
        std::vector<corvane::dravon::CellSpan> spans;
        for (const auto& c : cells)
            spans.push_back(c ? corvane::dravon::CellSpan{c->data(), int(c->size())} : corvane::dravon::CellSpan{nullptr, 0});
        corvane::dravon::table_model_append_raw(model.get(), spans.data(), guint(spans.size()));
    }
    // One commit follows the last append; the rows go in as raw spans until then.
    corvane::dravon::table_model_bulk_commit(model.get());
    return model;
}

inline std::string text_at(Row* row, gint column) {
    auto v = adopt(corvane_providers_contracts_row_model_get_value_at(row, column));
    if (!v) return "<none>";
    if (corvane_providers_contracts_value_object_get_is_null(v.get())) return "<null>";
    CString text(corvane_providers_contracts_value_object_to_string(v.get()));
    return str_or(text.get());
}

// g_list_model_get_item hands out a new reference, which the Ref takes over. A position past the
// end gives an empty Ref.
inline Ref<Row> item(GListModel* list, guint position) {
    return adopt(static_cast<Row*>(g_list_model_get_item(list, position)));
}

// The texts of column `column` down a list of rows.
inline std::vector<std::string> column_texts(GListModel* list, gint column) {
    std::vector<std::string> out;
    // The temporary Ref from item() lives to the end of the statement, long enough for text_at to
    // read the row.
    for (guint i = 0, n = g_list_model_get_n_items(list); i < n; ++i) out.push_back(text_at(item(list, i).get(), column));
    return out;
}

// Walks the tree depth first and tests a widget before its children, so an outer match comes
// before the matches inside it. Hidden widgets are visited too. The pointers in `out` are borrowed
// and last no longer than the widgets.
inline void collect(GtkWidget* root, const std::function<bool(GtkWidget*)>& match, std::vector<GtkWidget*>& out) {
    if (match(root)) out.push_back(root);
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) collect(c, match, out);
}

// Returns the first match in the order of collect(), or nullptr when there is none. With two
// matches, the one nearer the start of the tree wins.
inline GtkWidget* find(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    std::vector<GtkWidget*> found;
    collect(root, match, found);
    return found.empty() ? nullptr : found.front();
}

// A toolbar button (or menu button, or toggle in a popover) by its tooltip.
inline GtkWidget* button(View* view, const char* tooltip) {
    // In GTK 4 a menu button is not a GtkButton, hence the two type tests; a toggle button is one
    // and needs no test of its own. g_strcmp0 accepts the NULL of a widget without a tooltip.
    return find(GTK_WIDGET(view), [&](GtkWidget* w) {
        return (GTK_IS_BUTTON(w) || GTK_IS_MENU_BUTTON(w)) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
    });
}

// Emitting the signal runs the handlers directly, without pointer events and regardless of
// sensitivity. A failed assertion leaves only this helper, and the calling test goes on.
inline void click(View* view, const char* tooltip) {
    GtkWidget* b = button(view, tooltip);
    ASSERT_NE(b, nullptr) << tooltip;
    g_signal_emit_by_name(b, "clicked");
}

inline GtkColumnView* grid_of(View* view) {
    return corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(view));
}

// This model is both the selection and the list of rows as shown, so positions in it follow the
// current sorting, not the order of the loaded model.
inline GtkMultiSelection* selection_of(View* view) {
    return corvane_interface_data_grid_icopyable_get_selection(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(view));
}

// The cell showing column `column` of `row`, once the view has made it.
inline CorvaneInterfaceDataGridGridCell* cell_of(View* view, Row* row, gint column) {
    GtkWidget* found = nullptr;
    // A column view makes cell widgets lazily, so the search is repeated while the main loop runs.
    // The row is matched by pointer: pass the object held by the model, not an equal copy. A
    // missing index would read as column 0, which is why the row is compared as well.
    spin_until([&] {
        found = find(GTK_WIDGET(grid_of(view)), [&](GtkWidget* w) {
            return CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) && g_object_get_data(G_OBJECT(w), "COLUMN.ROW") == row &&
                   GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == column;
        });
        return found != nullptr;
    });
    return found ? CORVANE_INTERFACE_DATA_GRID_GRID_CELL(found) : nullptr;
}

// Types `text` into a cell the way a user does: start editing, change the text, commit.
inline void type_into(View* view, Row* row, gint column, const char* text) {
    auto* cell = cell_of(view, row, column);
    ASSERT_NE(cell, nullptr);
    // The text has to be set between start and stop. Stopping with TRUE commits it, while FALSE
    // would put the old text back.
    GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_start_editing(cell);
    gtk_editable_set_text(GTK_EDITABLE(editor), text);
    gtk_editable_label_stop_editing(editor, TRUE);
}

// Answers the open question (the newest message dialog) with button `index`.
inline bool answer(int index) {
    AdwMessageDialog* dialog = nullptr;
    // The loop does not stop at the first hit, so a later visible dialog in the list replaces an
    // earlier one. `dialog` is borrowed: the list's reference is dropped at the end of each pass,
    // and GTK keeps the open window alive.
    spin_until([&] {
        GListModel* tops = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(tops); ++i) {
            auto w = adopt(static_cast<GObject*>(g_list_model_get_item(tops, i)));
            if (ADW_IS_MESSAGE_DIALOG(w.get()) && gtk_widget_get_visible(GTK_WIDGET(w.get()))) dialog = ADW_MESSAGE_DIALOG(w.get());
        }
        return dialog != nullptr;
    });
    // False tells the caller that no dialog showed up during the wait. Otherwise the response id
    // is the index in decimal, so answer(1) sends "1".
    if (!dialog) return false;
    // The dialog closes itself once it has answered.
    adw_message_dialog_response(dialog, std::to_string(index).c_str());
    return true;
}

// A window showing a fresh grid.
struct Harness {
    GtkWindow* window;
    View* view;
    // The submit mode is set before initialize() receives the setting, and the view is in its
    // window before that window is presented. The constructor returns only after both waits, so
    // tests can look for cells and popovers at once.
    explicit Harness(bool editable = true, const char* mode = "live") {
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 900, 600);
        view = corvane_interface_data_grid_data_grid_view_new();
        gtk_window_set_child(window, GTK_WIDGET(view));
        auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
        corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(
            corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get()), mode);
        corvane_interface_data_grid_data_grid_view_initialize(view, setting.get(), editable);
        gtk_window_present(window);
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); });
        // Popovers are placed on the window's monitor: wait until the X server has placed the window.
        spin_until([&] { return on_a_monitor(GTK_WIDGET(window)); });
    }
    // Each step can still be missing early on (no native, no surface, no monitor), and each such
    // case counts as "not yet", so the caller can poll it.
    static bool on_a_monitor(GtkWidget* widget) {
        GtkNative* native = gtk_widget_get_native(widget);
        GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
        return surface && gdk_display_get_monitor_at_surface(gtk_widget_get_display(widget), surface) != nullptr;
    }
    // The view goes down with its window, so widget pointers found through a Harness must not be
    // used after it ends.
    ~Harness() { gtk_window_destroy(window); }
    // The short spin lets the main loop handle work that loading left pending before the test
    // looks at the grid.
    void load(Table* model) {
        corvane_interface_data_grid_data_grid_view_load(view, model);
        spin_for(20);
    }
    CorvaneInterfaceDataGridIStorable* store() const { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view); }
    GeeArrayList* cache() const { return corvane_interface_data_grid_istorable_get_cache(store()); }
    // Serves the tests as the count of rows with recorded edits: 0 after a plain load, and still 1
    // after several edits in one row.
    gint cache_size() const { return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(cache())); }
    GListModel* shown() const { return G_LIST_MODEL(selection_of(view)); }
    // Positions count rows as shown. The old selection is cleared first, and FALSE keeps the
    // earlier picks, so {1, 2} leaves both selected; an empty list just clears.
    void select(std::initializer_list<guint> positions) {
        gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(selection_of(view)));
        for (guint p : positions) gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection_of(view)), p, FALSE);
    }
    // `column` is a position among the view's columns. The column list is borrowed, but the item
    // taken from it is a new reference, hence the adopt.
    void sort_by(guint column, GtkSortType order = GTK_SORT_ASCENDING) {
        GtkColumnView* grid = grid_of(view);
        auto c = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(gtk_column_view_get_columns(grid), column)));
        gtk_column_view_sort_by_column(grid, c.get(), order);
    }
};

}  // namespace corvane::test::grid
