#include "Interface/Widgets/color_text_view.hpp"

#include <cstdarg>
#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Widgets/widget_services.hpp"

using corvane::CString;

struct CorvaneInterfaceWidgetsColorTextViewPrivate {
    bool at_end = true;  // the newest line is in view: a smaller pane keeps it there
    double seen_value = 0;   // the scroll position at_end was judged on
    double seen_bottom = 0;  // and the bottom it was judged against
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsColorTextView, corvane_interface_widgets_color_text_view,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsColorTextView, corvane_interface_widgets_color_text_view)

namespace {

double bottom_of(GtkAdjustment* adjustment) {
    return gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
}

// The user's scrolling decides whether the pane follows its newest line.
void scrolled_handler(GtkAdjustment* adjustment, gpointer data) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data));
    p->seen_value = gtk_adjustment_get_value(adjustment);
    p->seen_bottom = bottom_of(adjustment);
    p->at_end = p->seen_value >= p->seen_bottom - 1;
}

// The pane got smaller (or its text longer): a pane that showed its newest line shows it still.
void resized_handler(GtkAdjustment* adjustment, gpointer data) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data));
    // The text view lays out the lines a scroll brings into view before the scroll reaches this
    // pane: a height that changes then comes with a position the pane has not seen yet, and
    // whether the user left the end is judged on that position first.
    const double value = gtk_adjustment_get_value(adjustment);
    if (value != p->seen_value) {
        p->at_end = value >= p->seen_bottom - 1;
        p->seen_value = value;
    }
    if (p->at_end && value < bottom_of(adjustment)) gtk_adjustment_set_value(adjustment, bottom_of(adjustment));
    p->seen_bottom = bottom_of(adjustment);
}

void linewrap_changed_handler(GtkToggleButton* button, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data);
    gtk_text_view_set_wrap_mode(self->editor_message, gtk_toggle_button_get_active(button) ? GTK_WRAP_WORD
                                                                                          : GTK_WRAP_NONE);
}

void button_clear_clicked_handler(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data);
    g_object_set(gtk_text_view_get_buffer(self->editor_message), "text", "", nullptr);
}

void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(obj);
    if (self->editor_message) corvane::widgets::stop_following_end(self->editor_message);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW);
    G_OBJECT_CLASS(corvane_interface_widgets_color_text_view_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_color_text_view_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_color_text_view_class_init(CorvaneInterfaceWidgetsColorTextViewClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Widgets/color_text_view.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWidgetsColorTextView, editor_message);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWidgetsColorTextView, toolbar);
    gtk_widget_class_bind_template_callback(wc, linewrap_changed_handler);
    gtk_widget_class_bind_template_callback(wc, button_clear_clicked_handler);
}

static void corvane_interface_widgets_color_text_view_init(CorvaneInterfaceWidgetsColorTextView* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(self->editor_message));
    g_signal_connect_object(adjustment, "value-changed", G_CALLBACK(scrolled_handler), self, GConnectFlags(0));
    g_signal_connect_object(adjustment, "changed", G_CALLBACK(resized_handler), self, GConnectFlags(0));
}

GtkWidget* corvane_interface_widgets_color_text_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW, nullptr));
}

void corvane_interface_widgets_color_text_view_append_colored_text(CorvaneInterfaceWidgetsColorTextView* self,
                                                                   gint level, const gchar* format, ...) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(format != NULL);
    va_list args;
    va_start(args, format);
    CString message(g_strdup_vprintf(format, args));
    va_end(args);
    corvane::widgets::append_colored_line(self->editor_message, level, message.get());
}
