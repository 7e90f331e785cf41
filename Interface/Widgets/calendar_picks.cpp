#include "Interface/Widgets/calendar_picks.hpp"

#include <utility>

namespace corvane::widgets {

namespace {

constexpr const char* kWatch = "CALENDAR.PICKS";

struct Watch {
    CalendarInput input = CalendarInput::None;
    std::function<void()> picked;
};

Watch* watch_of(gpointer calendar) { return static_cast<Watch*>(g_object_get_data(G_OBJECT(calendar), kWatch)); }

void take_pick(Watch* watch) {
    if (watch->input == CalendarInput::Pick && watch->picked) watch->picked();
}

// Whether (x, y) of the calendar is on one of its day numbers (this month's or a neighbour's).
bool on_day(GtkWidget* calendar, double x, double y) {
    for (GtkWidget* w = gtk_widget_pick(calendar, x, y, GTK_PICK_DEFAULT); w && w != calendar; w = gtk_widget_get_parent(w))
        if (gtk_widget_has_css_class(w, "day-number")) return true;
    return false;
}

// Seen before the calendar handles the press: a press of the primary button on a day picks it, any
// other press of it browses. Other buttons (a context menu's) neither pick nor browse.
void pressed(GtkGestureClick* gesture, gint, gdouble x, gdouble y, Watch* watch) {
    if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)) != GDK_BUTTON_PRIMARY) {
        watch->input = CalendarInput::None;
        return;
    }
    GtkWidget* calendar = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    watch->input = on_day(calendar, x, y) ? CalendarInput::Pick : CalendarInput::Browse;
}

// The press is over (released, or taken by another gesture): the calendar has handled it.
void press_ended(GtkGesture*, GdkEventSequence*, Watch* watch) { take_pick(watch); }

// Space picks the focused day when the days have the keyboard (on one of the calendar's arrows it
// presses the arrow); every other key browses.
gboolean key_pressed(GtkEventControllerKey* keys, guint keyval, guint, GdkModifierType, Watch* watch) {
    const bool on_days = gtk_widget_has_focus(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(keys)));
    const bool pick = on_days && (keyval == GDK_KEY_space || keyval == GDK_KEY_KP_Space);
    watch->input = pick ? CalendarInput::Pick : CalendarInput::Browse;
    return FALSE;
}

void key_released(GtkEventControllerKey*, guint, guint, GdkModifierType, Watch* watch) { take_pick(watch); }

gboolean scrolled(GtkEventControllerScroll*, gdouble, gdouble, Watch* watch) {
    watch->input = CalendarInput::Browse;
    return FALSE;
}

}  // namespace

void watch_calendar_picks(GtkCalendar* calendar, std::function<void()> picked) {
    g_return_if_fail(GTK_IS_CALENDAR(calendar));
    auto* watch = new Watch{CalendarInput::None, std::move(picked)};
    g_object_set_data_full(G_OBJECT(calendar), kWatch, watch, [](gpointer p) { delete static_cast<Watch*>(p); });
    GtkWidget* widget = GTK_WIDGET(calendar);
    // In the capture phase: before the calendar's own controllers act on the same input.
    GtkGesture* press = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(pressed), watch);
    g_signal_connect(press, "end", G_CALLBACK(press_ended), watch);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(press));
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(key_pressed), watch);
    g_signal_connect(keys, "key-released", G_CALLBACK(key_released), watch);
    gtk_widget_add_controller(widget, keys);
    GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
    g_signal_connect(wheel, "scroll", G_CALLBACK(scrolled), watch);
    gtk_widget_add_controller(widget, wheel);
}

CalendarInput calendar_input(GtkCalendar* calendar) {
    Watch* watch = calendar ? watch_of(calendar) : nullptr;
    return watch ? watch->input : CalendarInput::None;
}

void forget_calendar_input(GtkCalendar* calendar) {
    if (Watch* watch = calendar ? watch_of(calendar) : nullptr) watch->input = CalendarInput::None;
}

}  // namespace corvane::widgets
