#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_FORM_HELPER (corvane_interface_helpers_form_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersFormHelper, corvane_interface_helpers_form_helper,
                     CORVANE_INTERFACE_HELPERS, FORM_HELPER, GObject)

// Editor widgets of the record forms, one per kind of value, all laid out alike (a new widget
// owned by the caller), the spin-button ranges per column type name and searches in models.

GtkWidget* corvane_interface_helpers_form_helper_build_entry_button_editor(void);
GtkWidget* corvane_interface_helpers_form_helper_build_single_line_editor(void);
GtkWidget* corvane_interface_helpers_form_helper_build_multi_line_editor(void);
// Date-time pickers: time mode, date mode, datetime mode, and datetime mode for time spans; not
// expanding, start-aligned.
GtkWidget* corvane_interface_helpers_form_helper_build_time_widget(void);
GtkWidget* corvane_interface_helpers_form_helper_build_date_widget(void);
GtkWidget* corvane_interface_helpers_form_helper_build_datetime_widget(void);
GtkWidget* corvane_interface_helpers_form_helper_build_timestamp_widget(void);
GtkWidget* corvane_interface_helpers_form_helper_build_boolean_widget(void);
// A combo box over `model`: `id_column` is its id column, `text_column` the text it shows (in its
// entry when `has_entry`).
GtkWidget* corvane_interface_helpers_form_helper_build_combo_widget(GtkTreeModel* model, gboolean has_entry,
                                                                   gint id_column, gint text_column);
GtkWidget* corvane_interface_helpers_form_helper_build_list_widget(const gchar* const* items, gint items_length1,
                                                                  gboolean has_entry);
// A cell-viewer pane switched to its image viewer, 200 pixels high, filling the width.
GtkWidget* corvane_interface_helpers_form_helper_build_binary_widget(void);
// A spin button with the range of the column type name; 400 pixels wide when `width` > 0.
GtkWidget* corvane_interface_helpers_form_helper_build_numeric_widget(const gchar* type, gint width);
void corvane_interface_helpers_form_helper_setup_spin_button_range(const gchar* column_type, GtkSpinButton* spin_button);
// The first row whose column 0 equals (or, with `contains`, contains) `value`, as a new iterator
// (free with gtk_tree_iter_free); without a match the iterator is zero-filled and designates no row.
GtkTreeIter* corvane_interface_helpers_form_helper_search_tree_model_with_value(GtkTreeModel* model, const gchar* value,
                                                                               gboolean contains);
// The position of the first GtkStringObject that equals (or contains) `value`; -1 when none does.
gint corvane_interface_helpers_form_helper_search_list_model_with_value(GListModel* model, const gchar* value,
                                                                       gboolean contains);

G_END_DECLS
