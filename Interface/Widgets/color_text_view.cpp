#include "Interface/Widgets/color_text_view.hpp"

#include <cstdarg>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Widgets/widget_services.hpp"

using corvane::CString;

G_DEFINE_FINAL_TYPE(CorvaneInterfaceWidgetsColorTextView, corvane_interface_widgets_color_text_view, GTK_TYPE_BOX)

namespace {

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
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW);
    G_OBJECT_CLASS(corvane_interface_widgets_color_text_view_parent_class)->dispose(obj);
}

}  // namespace

static void corvane_interface_widgets_color_text_view_class_init(CorvaneInterfaceWidgetsColorTextViewClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Widgets/color_text_view.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWidgetsColorTextView, editor_message);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWidgetsColorTextView, toolbar);
    gtk_widget_class_bind_template_callback(wc, linewrap_changed_handler);
    gtk_widget_class_bind_template_callback(wc, button_clear_clicked_handler);
}

static void corvane_interface_widgets_color_text_view_init(CorvaneInterfaceWidgetsColorTextView* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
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
    // Through a mark: scrolling to an iterator uses line heights not yet computed for the lines
    // just added, and falls short of the end when many lines arrive at once.
    GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "corvane-end");
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (mark) gtk_text_buffer_move_mark(buffer, mark, &end);
    else mark = gtk_text_buffer_create_mark(buffer, "corvane-end", &end, FALSE);
    gtk_text_view_scroll_to_mark(self->editor_message, mark, 0, TRUE, 0, 0);
}
