#include "Interface/DataGrid/grid_services.hpp"

#include <adwaita.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_binary.hpp"

namespace corvane::quillet::grid {

GdkClipboard* main_clipboard() {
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
    GtkWidget* root = widget ? GTK_WIDGET(gtk_widget_get_root(widget)) : nullptr;
    GtkWidget* dialog = adw_message_dialog_new(GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, text, detail);
    adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "0", "_Close");
    gtk_window_present(GTK_WINDOW(dialog));
}

void ask_confirm(GtkWidget* widget, const char* text, const char* detail, const std::vector<std::string>& buttons,
                 std::function<void(int)> done) {
    GtkWidget* root = widget ? GTK_WIDGET(gtk_widget_get_root(widget)) : nullptr;
    GtkWidget* dialog = adw_message_dialog_new(GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, text, detail);
    for (size_t i = 0; i < buttons.size(); ++i)
        adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), std::to_string(i).c_str(), buttons[i].c_str());
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "0");
    adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "0");
    auto* callback = new std::function<void(int)>(std::move(done));
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
                              (*static_cast<std::function<void(int)>*>(data))(int(g_ascii_strtoll(response, nullptr, 10)));
                          }), callback, [](gpointer data, GClosure*) { delete static_cast<std::function<void(int)>*>(data); },
                          GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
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
