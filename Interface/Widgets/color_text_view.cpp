#include "Interface/Widgets/color_text_view.hpp"

#include <cstdarg>
#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Widgets/widget_services.hpp"

using corvane::CString;

struct CorvaneInterfaceWidgetsColorTextViewPrivate {
    guint follow_end = 0;  // tick callback keeping the end in view while new lines are laid out
    double last_upper = -1;
    int still_frames = 0;
    bool at_end = true;  // the newest line is in view: a smaller pane keeps it there
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsColorTextView, corvane_interface_widgets_color_text_view,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsColorTextView, corvane_interface_widgets_color_text_view)

namespace {

// Lines just added have only estimated heights until the view lays them out, in pieces, over the
// next frames; a scroll computed before that falls short of the end. Each frame puts the end in
// view again until the height of the text has stopped changing.
gboolean follow_end_tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data));
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(widget));
    double upper = gtk_adjustment_get_upper(adjustment);
    double bottom = upper - gtk_adjustment_get_page_size(adjustment);
    if (gtk_adjustment_get_value(adjustment) != bottom) gtk_adjustment_set_value(adjustment, bottom);
    p->still_frames = upper == p->last_upper ? p->still_frames + 1 : 0;
    p->last_upper = upper;
    if (p->still_frames < 3) return G_SOURCE_CONTINUE;
    p->follow_end = 0;
    return G_SOURCE_REMOVE;
}

double bottom_of(GtkAdjustment* adjustment) {
    return gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
}

// The user's scrolling decides whether the pane follows its newest line.
void scrolled_handler(GtkAdjustment* adjustment, gpointer data) {
    priv(CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data))->at_end = gtk_adjustment_get_value(adjustment) >= bottom_of(adjustment) - 1;
}

// The pane got smaller (or its text longer): a pane that showed its newest line shows it still.
void resized_handler(GtkAdjustment* adjustment, gpointer data) {
    if (priv(CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(data))->at_end && gtk_adjustment_get_value(adjustment) < bottom_of(adjustment))
        gtk_adjustment_set_value(adjustment, bottom_of(adjustment));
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
    if (priv(self)->follow_end && self->editor_message)
        gtk_widget_remove_tick_callback(GTK_WIDGET(self->editor_message), priv(self)->follow_end);
    priv(self)->follow_end = 0;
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
    std::string time = corvane::widgets::clock_with_ms();
    std::string color = corvane::widgets::log_level_color(level);
    va_list args;
    va_start(args, format);
    CString message(g_strdup_vprintf(format, args));
    va_end(args);
    // Every part is escaped on its way into the markup, so a message holding "<", ">" or "&"
    // shows as written instead of being refused as broken markup.
    CString line(g_markup_printf_escaped("<span foreground=\"%s\">%s   %s\n</span>", color.c_str(), time.c_str(),
                                         message.get()));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(self->editor_message);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert_markup(buffer, &end, line.get(), -1);
    // Through a mark, whose scroll waits for the layout; and the end is followed for a few frames
    // (follow_end_tick), as a burst of lines is laid out later still.
    GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "corvane-end");
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (mark) gtk_text_buffer_move_mark(buffer, mark, &end);
    else mark = gtk_text_buffer_create_mark(buffer, "corvane-end", &end, FALSE);
    gtk_text_view_scroll_to_mark(self->editor_message, mark, 0, TRUE, 0, 0);
    auto* p = priv(self);
    p->still_frames = 0;
    if (!p->follow_end)
        p->follow_end = gtk_widget_add_tick_callback(GTK_WIDGET(self->editor_message), follow_end_tick, self, nullptr);
}
