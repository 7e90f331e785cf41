#include "Interface/Compat/gtk_shims.hpp"

#include <algorithm>

void corvane_interface_compat_css_provider_load_from_string(GtkCssProvider* provider, const gchar* css) {
    g_return_if_fail(provider != NULL);
    g_return_if_fail(css != NULL);
#if GTK_CHECK_VERSION(4, 12, 0)
    gtk_css_provider_load_from_string(provider, css);
#else
    gtk_css_provider_load_from_data(provider, css, -1);
#endif
}

void corvane_interface_compat_column_view_scroll_to(GtkColumnView* view, guint position, gboolean select,
                                                    gboolean focus) {
    g_return_if_fail(view != NULL);
#if GTK_CHECK_VERSION(4, 12, 0)
    GtkListScrollFlags flags = GTK_LIST_SCROLL_NONE;
    if (select) flags = GtkListScrollFlags(flags | GTK_LIST_SCROLL_SELECT);
    if (focus) flags = GtkListScrollFlags(flags | GTK_LIST_SCROLL_FOCUS);
    gtk_column_view_scroll_to(view, position, nullptr, flags, nullptr);
#else
    GtkSelectionModel* model = gtk_column_view_get_model(view);
    if (!model || position >= g_list_model_get_n_items(G_LIST_MODEL(model))) return;
    // The rows live in an inner list view, whose list actions do the work.
    GtkWidget* list = nullptr;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(view)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_LIST_VIEW(c)) { list = c; break; }
    if (!list) return;
    gtk_widget_activate_action(list, "list.scroll-to-item", "u", position);
    if (select) gtk_selection_model_select_item(model, position, TRUE);
    if (focus) gtk_widget_grab_focus(list);
#endif
}

#if GTK_CHECK_VERSION(4, 14, 0)
void corvane_interface_compat_calendar_set_year(GtkCalendar* calendar, gint year) {
    g_return_if_fail(calendar != NULL);
    gtk_calendar_set_year(calendar, year);
}
void corvane_interface_compat_calendar_set_month(GtkCalendar* calendar, gint month) {
    g_return_if_fail(calendar != NULL);
    gtk_calendar_set_month(calendar, month);
}
void corvane_interface_compat_calendar_set_day(GtkCalendar* calendar, gint day) {
    g_return_if_fail(calendar != NULL);
    gtk_calendar_set_day(calendar, day);
}
#else
namespace {
void select_ymd(GtkCalendar* calendar, gint year, gint month0, gint day) {
    if (year < 1 || year > 9999 || month0 < 0 || month0 > 11 || day < 1) return;
    day = std::min<gint>(day, g_date_get_days_in_month(GDateMonth(month0 + 1), GDateYear(year)));
    GDateTime* current = gtk_calendar_get_date(calendar);
    GTimeZone* zone = g_date_time_get_timezone(current);
    GDateTime* next = g_date_time_new(zone, year, month0 + 1, day, 0, 0, 0);
    g_date_time_unref(current);
    if (!next) return;
    gtk_calendar_select_day(calendar, next);
    g_date_time_unref(next);
}
void parts(GtkCalendar* calendar, gint& y, gint& m0, gint& d) {
    GDateTime* current = gtk_calendar_get_date(calendar);
    g_date_time_get_ymd(current, &y, &m0, &d);
    m0 -= 1;
    g_date_time_unref(current);
}
}  // namespace

void corvane_interface_compat_calendar_set_year(GtkCalendar* calendar, gint year) {
    g_return_if_fail(calendar != NULL);
    gint y, m, d;
    parts(calendar, y, m, d);
    select_ymd(calendar, year, m, d);
}
void corvane_interface_compat_calendar_set_month(GtkCalendar* calendar, gint month) {
    g_return_if_fail(calendar != NULL);
    gint y, m, d;
    parts(calendar, y, m, d);
    select_ymd(calendar, y, month, d);
}
void corvane_interface_compat_calendar_set_day(GtkCalendar* calendar, gint day) {
    g_return_if_fail(calendar != NULL);
    gint y, m, d;
    parts(calendar, y, m, d);
    select_ymd(calendar, y, m, day);
}
#endif
