#include "Interface/Compat/text_view_layout.hpp"

#include <gtksourceview/gtksource.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Common/ref.hpp"

namespace {

GQuark views_quark() { return g_quark_from_static_string("corvane-frame-clock-text-views"); }
GQuark clock_quark() { return g_quark_from_static_string("corvane-text-view-clock"); }

// The text views drawn by one frame clock.
struct ClockViews {
    std::vector<GtkWidget*> views;
    gint64 frame = -1;  // the frame whose layout they were looked at in last
};

// Whether the view has lines to measure that it would measure only while it is drawn: its idle
// for the lines on screen is still waiting. Of the idles the view runs, that one comes first.
bool measure_waits(GtkWidget* view) {
    GSource* idle = g_main_context_find_source_by_funcs_user_data(g_main_context_default(), &g_idle_funcs, view);
    if (!idle) return false;
    const char* name = g_source_get_name(idle);
    if (name) return std::strstr(name, "first_validate") != nullptr;
    return g_source_get_priority(idle) < GDK_PRIORITY_REDRAW;
}

// A source view colours the lines it shows as it draws them, and a colour can measure otherwise
// (a bold word wraps sooner): they are coloured before the view is laid out for them. Colouring
// them may first have to read the text up to them, which on a long text (one just opened and
// gone to its end) would hold the window: there the view colours them as it draws, as before.
constexpr int kColourAheadLines = 50000;

void colour_what_shows(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    if (!GTK_SOURCE_IS_VIEW(view) || !GTK_SOURCE_IS_BUFFER(buffer) || gtk_text_buffer_get_line_count(buffer) > kColourAheadLines) return;
    GdkRectangle shown;
    gtk_text_view_get_visible_rect(view, &shown);
    GtkTextIter start, end;
    gtk_text_view_get_line_at_y(view, &start, shown.y, nullptr);
    gtk_text_iter_backward_line(&start);
    gtk_text_view_get_line_at_y(view, &end, shown.y + shown.height, nullptr);
    gtk_text_iter_forward_line(&end);
    gtk_source_buffer_ensure_highlight(GTK_SOURCE_BUFFER(buffer), &start, &end);
}

// Lays the view out again now, in the place it has: it measures the lines on screen there and
// moves its scroll adjustments; what that changes around it (the scroll bars, a new size) the
// clock's next turn of layout takes, before anything is drawn.
void lay_out_again(GtkWidget* view) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAllocation place;
    gtk_widget_get_allocation(view, &place);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (place.width <= 0 || place.height <= 0) return;
    gtk_widget_queue_allocate(view);
    gtk_widget_size_allocate(view, &place, gtk_widget_get_allocated_baseline(view));
}

// After the widgets of the clock's window were first laid out in a frame: a view that would still
// measure lines while it is drawn is laid out once more now, so that it measures them there and
// its scroll bars follow before anything is drawn.
void after_layout(GdkFrameClock* clock, gpointer data) {
    auto* list = static_cast<ClockViews*>(data);
    // Once a frame: the clock runs its layout a few times at the most before it draws, and the
    // layout asked here must leave it the turns to settle what that layout asks in its turn.
    const gint64 frame = gdk_frame_clock_get_frame_counter(clock);
    if (frame == list->frame) return;
    list->frame = frame;
    // A copy, each view held: laying one out may realize or unrealize others, which changes the list.
    std::vector<corvane::Ref<GtkWidget>> views;
    views.reserve(list->views.size());
    for (GtkWidget* widget : list->views) views.push_back(corvane::retain(widget));
    for (const auto& view : views) {
        GtkWidget* widget = view.get();
        if (!gtk_widget_get_mapped(widget)) continue;
        colour_what_shows(GTK_TEXT_VIEW(widget));
        if (measure_waits(widget)) lay_out_again(widget);
    }
}

void drop_views(gpointer data) { delete static_cast<ClockViews*>(data); }

void leave_clock(GtkWidget* widget) {
    auto* clock = static_cast<GdkFrameClock*>(g_object_steal_qdata(G_OBJECT(widget), clock_quark()));
    if (!clock) return;
    if (auto* list = static_cast<ClockViews*>(g_object_get_qdata(G_OBJECT(clock), views_quark())))
        list->views.erase(std::remove(list->views.begin(), list->views.end(), widget), list->views.end());
    g_object_unref(clock);
}

gboolean realized(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
    if (n_values < 1) return TRUE;
    auto* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_TEXT_VIEW(object)) return TRUE;
    auto* widget = GTK_WIDGET(object);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (!clock) return TRUE;
    leave_clock(widget);
    auto* list = static_cast<ClockViews*>(g_object_get_qdata(G_OBJECT(clock), views_quark()));
    if (!list) {
        list = new ClockViews;
        g_object_set_qdata_full(G_OBJECT(clock), views_quark(), list, drop_views);
        // Connected after the window's own handler, which lays out its widgets.
        g_signal_connect(clock, "layout", G_CALLBACK(after_layout), list);
    }
    list->views.push_back(widget);
    g_object_set_qdata(object, clock_quark(), g_object_ref(clock));
    if (!g_signal_handler_find(object, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(leave_clock), nullptr))
        g_signal_connect(object, "unrealize", G_CALLBACK(leave_clock), nullptr);
    return TRUE;
}

}  // namespace

void corvane_interface_compat_lay_out_text_changes(void) {
    static bool done = false;
    if (done) return;
    done = true;
    g_type_ensure(GTK_TYPE_TEXT_VIEW);
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, realized, nullptr, nullptr);
}
