/*
 * Switches off the scroll controller a combo brings along, then turns it on and off as the focus
 * enters and leaves the combo, so that wheel events it does not take go on to the widgets around
 * it.
 */
#include "Interface/Widgets/list_wheel.hpp"

#include "Common/ref.hpp"

namespace corvane::widgets {

namespace {

// The combo's own scroll controller (the one that steps through its choices).
GtkEventController* scroll_controller(GtkWidget* combo) {
    auto controllers = adopt(gtk_widget_observe_controllers(combo));
    const guint n = g_list_model_get_n_items(controllers.get());
    for (guint i = 0; i < n; i++) {
        auto controller = adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
        if (GTK_IS_EVENT_CONTROLLER_SCROLL(controller.get())) return GTK_EVENT_CONTROLLER(controller.get());  // the combo keeps it
    }
    return nullptr;
}

// The focus counts as inside when a child has it, such as the entry within the combo;
// GTK_PHASE_NONE leaves the controller attached but gives it no events.
void caret_moved(GtkEventControllerFocus* focus, GParamSpec*, gpointer) {
    GtkWidget* combo = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(focus));
    if (GtkEventController* scroll = scroll_controller(combo))
        gtk_event_controller_set_propagation_phase(scroll, gtk_event_controller_focus_contains_focus(focus) ? GTK_PHASE_BUBBLE : GTK_PHASE_NONE);
}

}  // namespace

void wheel_only_when_focused(GtkWidget* combo) {
    GtkEventController* scroll = scroll_controller(combo);
    if (!scroll) return;
    gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_NONE);
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "notify::contains-focus", G_CALLBACK(caret_moved), nullptr);
    // The combo takes ownership of the focus controller, so it is not released here.
    gtk_widget_add_controller(combo, focus);
}

}  // namespace corvane::widgets
