#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// Small stand-ins for calls newer than GTK 4.8; each uses the real call when built against it.

// gtk_css_provider_load_from_string (4.12).
void corvane_interface_compat_css_provider_load_from_string(GtkCssProvider* provider, const gchar* css);
// gtk_column_view_scroll_to (4.12): brings row `position` into view, optionally selecting it
// (replacing the selection) and focusing it.
void corvane_interface_compat_column_view_scroll_to(GtkColumnView* view, guint position, gboolean select,
                                                    gboolean focus);
// The same, also bringing `column` (one of the view's visible columns; NULL: none) into view
// horizontally.
void corvane_interface_compat_column_view_scroll_to_column(GtkColumnView* view, guint position,
                                                           GtkColumnViewColumn* column, gboolean select,
                                                           gboolean focus);
// gtk_calendar_set_year / _set_month / _set_day (4.14). `month` counts from 0 like the calendar's
// own property; a day past the end of the new month is clamped to its last day.
void corvane_interface_compat_calendar_set_year(GtkCalendar* calendar, gint year);
void corvane_interface_compat_calendar_set_month(GtkCalendar* calendar, gint month);
void corvane_interface_compat_calendar_set_day(GtkCalendar* calendar, gint day);
// gtk_widget_dispose_template as GTK 4.10 has it, for a type that can be derived: the template
// children of `widget_type` are let go also when `widget` is of a subtype without a template of its
// own, which GTK 4.8 refuses (its children then go with the widget).
void corvane_interface_compat_widget_dispose_template(GtkWidget* widget, GType widget_type);

G_END_DECLS
