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

#if !GTK_CHECK_VERSION(4, 12, 0)
namespace {

// Scrolls the view sideways just enough to show the whole of `column` (its left edge when it is
// wider than the view). The header row holds one title per visible column, in the columns' order,
// and moves sideways with the rows.
void scroll_to_column(GtkColumnView* view, GtkColumnViewColumn* column) {
    if (!gtk_column_view_column_get_visible(column)) return;
    GtkAdjustment* hadjustment = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view));
    if (!hadjustment) return;
    GListModel* columns = gtk_column_view_get_columns(view);
    guint index = 0;
    bool found = false;
    for (guint i = 0, n = g_list_model_get_n_items(columns); i < n && !found; ++i) {
        auto* c = static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i));
        if (c == column) found = true;
        else if (gtk_column_view_column_get_visible(c)) ++index;
        g_object_unref(c);
    }
    if (!found) return;
    GtkWidget* header = nullptr;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(view)); c && !header; c = gtk_widget_get_next_sibling(c))
        if (g_strcmp0(gtk_widget_get_css_name(c), "header") == 0) header = c;
    GtkWidget* title = header ? gtk_widget_get_first_child(header) : nullptr;
    for (guint i = 0; title && i < index; ++i) title = gtk_widget_get_next_sibling(title);
    graphene_rect_t bounds;
    if (!title || !gtk_widget_compute_bounds(title, GTK_WIDGET(view), &bounds)) return;
    double shown = gtk_widget_get_width(GTK_WIDGET(view));
    double left = bounds.origin.x, right = left + bounds.size.width;
    double value = gtk_adjustment_get_value(hadjustment);
    if (left < 0 || bounds.size.width > shown) gtk_adjustment_set_value(hadjustment, value + left);
    else if (right > shown) gtk_adjustment_set_value(hadjustment, value + right - shown);
}

// The list view inside a column view, which holds the rows.
GtkWidget* inner_list(GtkColumnView* view) {
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(view)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_LIST_VIEW(c)) return c;
    return nullptr;
}

void scroll_now(GtkColumnView* view, guint position, GtkColumnViewColumn* column) {
    GtkSelectionModel* model = gtk_column_view_get_model(view);
    GtkWidget* list = inner_list(view);
    if (!model || !list || position >= g_list_model_get_n_items(G_LIST_MODEL(model))) return;
    gtk_widget_activate_action(list, "list.scroll-to-item", "u", position);
    if (column) scroll_to_column(view, column);
}

// A list view that has not been laid out since its rows or columns changed loses a scroll asked of
// it, so the scroll is asked for once more when a frame has been laid out (the second frame tick).
constexpr const char* kLateScroll = "corvane-compat-late-scroll";

struct LateScroll {
    guint position;
    GtkColumnViewColumn* column;  // a reference, or NULL
    int ticks = 0;
};

gboolean late_scroll_tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* late = static_cast<LateScroll*>(data);
    if (++late->ticks < 2) return G_SOURCE_CONTINUE;
    g_object_set_data(G_OBJECT(widget), kLateScroll, nullptr);
    scroll_now(GTK_COLUMN_VIEW(widget), late->position, late->column);
    return G_SOURCE_REMOVE;
}

void free_late_scroll(gpointer data) {
    auto* late = static_cast<LateScroll*>(data);
    if (late->column) g_object_unref(late->column);
    delete late;
}

// Replaces a late scroll still waiting on `view`.
void scroll_again_later(GtkColumnView* view, guint position, GtkColumnViewColumn* column) {
    if (guint waiting = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kLateScroll)))
        gtk_widget_remove_tick_callback(GTK_WIDGET(view), waiting);
    auto* late = new LateScroll{position, column ? GTK_COLUMN_VIEW_COLUMN(g_object_ref(column)) : nullptr};
    guint id = gtk_widget_add_tick_callback(GTK_WIDGET(view), late_scroll_tick, late, free_late_scroll);
    g_object_set_data(G_OBJECT(view), kLateScroll, GUINT_TO_POINTER(id));
}

}  // namespace
#endif

void corvane_interface_compat_column_view_scroll_to(GtkColumnView* view, guint position, gboolean select,
                                                    gboolean focus) {
    corvane_interface_compat_column_view_scroll_to_column(view, position, nullptr, select, focus);
}

void corvane_interface_compat_column_view_scroll_to_column(GtkColumnView* view, guint position,
                                                           GtkColumnViewColumn* column, gboolean select,
                                                           gboolean focus) {
    g_return_if_fail(view != NULL);
#if GTK_CHECK_VERSION(4, 12, 0)
    GtkListScrollFlags flags = GTK_LIST_SCROLL_NONE;
    if (select) flags = GtkListScrollFlags(flags | GTK_LIST_SCROLL_SELECT);
    if (focus) flags = GtkListScrollFlags(flags | GTK_LIST_SCROLL_FOCUS);
    gtk_column_view_scroll_to(view, position, column, flags, nullptr);
#else
    GtkSelectionModel* model = gtk_column_view_get_model(view);
    // The rows live in an inner list view, whose list actions do the work.
    GtkWidget* list = inner_list(view);
    if (!model || !list || position >= g_list_model_get_n_items(G_LIST_MODEL(model))) return;
    scroll_now(view, position, column);
    scroll_again_later(view, position, column);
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

void corvane_interface_compat_widget_dispose_template(GtkWidget* widget, GType widget_type) {
    g_return_if_fail(GTK_IS_WIDGET(widget));
#if GTK_CHECK_VERSION(4, 10, 0)
    gtk_widget_dispose_template(widget, widget_type);
#else
    // GTK 4.8 looks for the template on the instance's own class, which a subtype without a template
    // of its own lacks: there the children go with the widget (its parent class lets its child go,
    // and the template's objects are released when the widget is finalized).
    if (G_OBJECT_TYPE(widget) == widget_type) gtk_widget_dispose_template(widget, widget_type);
#endif
}
