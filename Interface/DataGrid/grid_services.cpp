#include "Interface/DataGrid/grid_services.hpp"

#include <memory>

#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Providers/Contracts/value_binary.hpp"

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

std::string binary_summary(CorvaneProvidersContractsValueObject* value) {
    if (!value || corvane_providers_contracts_value_object_get_is_null(value)) return "(Null)";
    gint32 length = 0;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value)) {
        guint8* bytes = corvane_providers_contracts_value_binary_to_bytes(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value), &length);
        g_free(bytes);
    }
    CString size(g_format_size(guint64(length)));
    return std::string("(Binary) ") + size.get();
}

}  // namespace corvane::quillet::grid
