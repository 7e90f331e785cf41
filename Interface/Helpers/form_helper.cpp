/*
 * Builds GTK input widgets with a common layout and looks up text in tree and list models. A
 * builder creates a widget, configures it and passes it through one layout step that sets width,
 * expansion and alignment. The numeric builder also applies a table that maps a column type name
 * to limits and decimals, and the same table can be applied to an existing spin button. Nothing is
 * kept between calls, and the type declared here has no fields of its own.
 */
#include "Interface/Helpers/form_helper.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Common/ref.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/Widgets/date_time_picker.hpp"
#include "Interface/Widgets/entry_button_box.hpp"
#include "Interface/Widgets/plain_text_view.hpp"

struct _CorvaneInterfaceHelpersFormHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersFormHelper, corvane_interface_helpers_form_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_form_helper_class_init(CorvaneInterfaceHelpersFormHelperClass*) {}
static void corvane_interface_helpers_form_helper_init(CorvaneInterfaceHelpersFormHelper*) {}

namespace {

// The form layout: a width (or -1 to keep), no horizontal expansion unless asked, alignments.
GtkWidget* lay_out(GtkWidget* w, int width, bool hexpand, GtkAlign halign, bool set_halign = true) {
    // A positive width also resets the height request to the natural height. Builders that want a
    // fixed height therefore set it first and pass -1, which skips this call and keeps their
    // request.
    if (width > 0) gtk_widget_set_size_request(w, width, -1);
    // Setting the flag explicitly, even to false, stops GTK from deriving expansion from the
    // children of the widget.
    gtk_widget_set_hexpand(w, hexpand);
    // The combo box over a model passes false for set_halign, so its halign argument has no effect
    // and the widget's default alignment stays.
    if (set_halign) gtk_widget_set_halign(w, halign);
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    return w;
}

bool matches(const char* text, const char* value, bool contains) {
    // A row without text matches nothing, not even an empty value. An empty value with contains
    // matches the first row that has text, since strstr finds it at the start.
    if (!text) return false;
    return contains ? strstr(text, value) != nullptr : strcmp(text, value) == 0;
}

}  // namespace

GtkWidget* corvane_interface_helpers_form_helper_build_entry_button_editor(void) {
    auto* box = corvane_interface_widgets_entry_button_box_new(nullptr);
    corvane_interface_contracts_itext_editable_set_editable(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(box), TRUE);
    return lay_out(GTK_WIDGET(box), 400, false, GTK_ALIGN_START);
}

GtkWidget* corvane_interface_helpers_form_helper_build_multi_line_editor(void) {
    GtkWidget* view = corvane_interface_widgets_plain_text_view_new();
    gtk_widget_set_size_request(view, -1, 90);
    return lay_out(view, -1, true, GTK_ALIGN_FILL);
}

namespace {
GtkWidget* picker(CorvaneInterfaceWidgetsDateTimePickerMode mode) {
    return lay_out(GTK_WIDGET(corvane_interface_widgets_date_time_picker_new(mode)), -1, false, GTK_ALIGN_START);
}
}  // namespace

GtkWidget* corvane_interface_helpers_form_helper_build_time_widget(void) {
    return picker(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_TIME);
}
GtkWidget* corvane_interface_helpers_form_helper_build_date_widget(void) {
    return picker(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATE);
}
GtkWidget* corvane_interface_helpers_form_helper_build_datetime_widget(void) {
    return picker(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME);
}
GtkWidget* corvane_interface_helpers_form_helper_build_timestamp_widget(void) {
    return picker(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME);
}

GtkWidget* corvane_interface_helpers_form_helper_build_single_line_editor(void) {
    GtkWidget* entry = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(entry), TRUE);
    return lay_out(entry, 400, false, GTK_ALIGN_START);
}

GtkWidget* corvane_interface_helpers_form_helper_build_boolean_widget(void) {
    return lay_out(gtk_check_button_new(), 400, false, GTK_ALIGN_START);
}

GtkWidget* corvane_interface_helpers_form_helper_build_combo_widget(GtkTreeModel* model, gboolean has_entry,
                                                                   gint id_column, gint text_column) {
    g_return_val_if_fail(model != NULL, nullptr);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* combo = has_entry ? gtk_combo_box_new_with_model_and_entry(model) : gtk_combo_box_new_with_model(model);
    // GTK expects the id column to hold strings; gtk_combo_box_set_active_id looks its argument up
    // there.
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo), id_column);
    if (has_entry) {
        // A combo box with an entry brings its own text renderer, which this call points at the
        // column as well.
        gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(combo), text_column);
    } else {
        // Without an entry the text column needs a renderer to be seen at all.
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
        gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), cell, "text", text_column);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return lay_out(combo, 400, false, GTK_ALIGN_FILL, false);
}

GtkWidget* corvane_interface_helpers_form_helper_build_binary_widget(void) {
    auto* viewer = corvane_interface_data_grid_cell_viewer_new();
    corvane_interface_data_grid_cell_viewer_set_active(viewer, "image");
    GtkWidget* widget = GTK_WIDGET(viewer);
    gtk_widget_set_size_request(widget, -1, 200);
    return lay_out(widget, -1, true, GTK_ALIGN_FILL);
}

GtkWidget* corvane_interface_helpers_form_helper_build_list_widget(const gchar* const* items, gint items_length1,
                                                                  gboolean has_entry) {
    g_return_val_if_fail(items != NULL || items_length1 == 0, nullptr);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* combo = has_entry ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
    // Null items are skipped, so row numbers can differ from array indexes: "a", null, "b" becomes
    // rows 0 and 1.
    for (gint i = 0; i < items_length1; i++)
        if (items[i]) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), items[i]);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return lay_out(combo, 400, false, GTK_ALIGN_START);
}

GtkWidget* corvane_interface_helpers_form_helper_build_numeric_widget(const gchar* type, gint width) {
    g_return_val_if_fail(type != NULL, nullptr);
    // The limits 0 to 1000000 hold until the type's range replaces them below, while the steps of
    // 1 and 10 stay. The integer types rely on the zero digits of the new button, as their table
    // rows leave the digits alone.
    GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 1000000, 1, 10, 0);
    GtkWidget* spin = gtk_spin_button_new(adjustment, 1, 0);
    gtk_editable_set_editable(GTK_EDITABLE(spin), TRUE);
    lay_out(spin, width > 0 ? 400 : -1, false, GTK_ALIGN_START);
    corvane_interface_helpers_form_helper_setup_spin_button_range(type, GTK_SPIN_BUTTON(spin));
    return spin;
}

void corvane_interface_helpers_form_helper_setup_spin_button_range(const gchar* column_type, GtkSpinButton* spin_button) {
    g_return_if_fail(column_type != NULL);
    g_return_if_fail(spin_button != NULL);
    struct Range { std::initializer_list<std::string_view> names; double lower, upper; int digits; bool numeric; };
    // A double cannot hold 2^63 - 1 or 2^64 - 1 and rounds them to the powers of two, so the
    // 64-bit rows are written with 2^63 and 2^64 directly.
    const double two63 = std::ldexp(1.0, 63), two64 = std::ldexp(1.0, 64);
    // Digits of -1 and a false numeric flag mean that the button's current setting is kept, not
    // reset.
    const Range ranges[] = {
        {{"gchar", "INT8"}, -128, 127, -1, false},
        {{"INT16", "GdaShort"}, -32768, 32767, -1, false},
        {{"gint", "INT32", "glong"}, -2147483648.0, 2147483647.0, -1, false},
        {{"gint64", "INT64"}, -two63, two63, -1, false},
        {{"guchar", "UINT8"}, 0, 255, -1, false},
        {{"UINT16", "GdaUShort"}, 0, 65535, -1, false},
        {{"guint", "UINT32", "gulong"}, 0, 4294967295.0, -1, false},
        {{"guint64", "UINT64"}, 0, two64, -1, false},
        {{"gfloat", "FLOAT"}, -double(FLT_MAX), double(FLT_MAX), 3, false},
        {{"gdouble", "DOUBLE"}, -DBL_MAX, DBL_MAX, 3, false},
        {{"DECIMAL", "GdaNumeric"}, -double(FLT_MAX), double(FLT_MAX), 3, true},
    };
    const Range* found = nullptr;
    // Names are compared whole and with case, so "int32" finds no row and gets the fallback. No
    // name occurs twice, so the order of the rows does not matter.
    for (auto& r : ranges)
        for (auto n : r.names)
            if (n == column_type) found = &r;
    static const Range fallback{{}, -DBL_MAX, DBL_MAX, 3, false};
    if (!found) found = &fallback;
    // GTK also clamps the current value into the new range: 40000 becomes 32767 for "INT16".
    gtk_spin_button_set_range(spin_button, found->lower, found->upper);
    if (found->digits >= 0) gtk_spin_button_set_digits(spin_button, guint(found->digits));
    if (found->numeric) gtk_spin_button_set_numeric(spin_button, TRUE);
}

GtkTreeIter* corvane_interface_helpers_form_helper_search_tree_model_with_value(GtkTreeModel* model, const gchar* value,
                                                                               gboolean contains) {
    g_return_val_if_fail(model != NULL, nullptr);
    g_return_val_if_fail(value != NULL, nullptr);
    GtkTreeIter iter{};
    // The walk covers top-level rows alone, as gtk_tree_model_iter_next does not descend into
    // children. Column 0 has to hold strings.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        corvane::CString text;
        gtk_tree_model_get(model, &iter, 0, text.out(), -1);
        if (matches(text.get(), value, contains)) return gtk_tree_iter_copy(&iter);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    GtkTreeIter none{};
    // The loop's iterator is no longer valid once gtk_tree_model_iter_next fails, so a fresh
    // zeroed one is copied. The caller frees it just like a match.
    return gtk_tree_iter_copy(&none);
}

gint corvane_interface_helpers_form_helper_search_list_model_with_value(GListModel* model, const gchar* value,
                                                                       gboolean contains) {
    g_return_val_if_fail(model != NULL, -1);
    g_return_val_if_fail(value != NULL, -1);
    const guint n = g_list_model_get_n_items(model);
    for (guint i = 0; i < n; i++) {
        // g_list_model_get_item returns a new reference, which the adopting pointer drops at the
        // end of the pass.
        auto item = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
        // Items of another type are passed over but still count, since the returned position is
        // that in the whole model.
        if (!GTK_IS_STRING_OBJECT(item.get())) continue;
        if (matches(gtk_string_object_get_string(GTK_STRING_OBJECT(item.get())), value, contains)) return gint(i);
    }
    return -1;
}
