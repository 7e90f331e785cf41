#include "Interface/DataGrid/grid_services.hpp"

#include <memory>

#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"

namespace corvane::quillet::grid {

GdkClipboard* main_clipboard() {
    if (GtkWindow* window = corvane::ui::main_window()) return gtk_widget_get_clipboard(GTK_WIDGET(window));
    GdkDisplay* display = gdk_display_get_default();
    return display ? gdk_display_get_clipboard(display) : nullptr;
}

void clipboard_set_text(const std::string& text) {
    GdkClipboard* clipboard = main_clipboard();
    if (!clipboard) return;
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        gdk_clipboard_set_text(clipboard, text.c_str());
        return;
    }
    CString valid(g_utf8_make_valid(text.data(), gssize(text.size())));
    gdk_clipboard_set_text(clipboard, valid.get());
}

void show_error(GtkWidget* widget, const char* text, const char* detail) {
    // Nothing to anchor a note to: the main window, or the log when there is none.
    if (!widget) widget = GTK_WIDGET(corvane::ui::main_window());
    if (!widget) {
        corvane_warning("%s %s", text, str_or(detail));
        return;
    }
    corvane_interface_dialogs_message_box_error(widget, text, str_or(detail));
}

}  // namespace corvane::quillet::grid
