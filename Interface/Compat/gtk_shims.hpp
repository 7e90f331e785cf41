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
// gtk_calendar_set_year / _set_month / _set_day (4.14). `month` counts from 0 like the calendar's
// own property; a day past the end of the new month is clamped to its last day.
void corvane_interface_compat_calendar_set_year(GtkCalendar* calendar, gint year);
void corvane_interface_compat_calendar_set_month(GtkCalendar* calendar, gint month);
void corvane_interface_compat_calendar_set_day(GtkCalendar* calendar, gint day);

G_END_DECLS
