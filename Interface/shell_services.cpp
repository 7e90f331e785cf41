#include "Interface/shell_services.hpp"

#include <adwaita.h>
#include <cstdarg>
#include "Common/ref.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/kapplication.hpp"

namespace corvane::shell {
namespace {
constexpr const char* kDomain = "org.gnome.Corvane";

void log_line(GLogLevelFlags level, const char* format, va_list args) {
    corvane::CString text(g_strdup_vprintf(format, args));
    g_log(kDomain, level, "%s", text.get());
}
}  // namespace

void log_debug(const char* format, ...) { va_list a; va_start(a, format); log_line(G_LOG_LEVEL_DEBUG, format, a); va_end(a); }
void log_info(const char* format, ...) { va_list a; va_start(a, format); log_line(G_LOG_LEVEL_INFO, format, a); va_end(a); }
void log_warning(const char* format, ...) { va_list a; va_start(a, format); log_line(G_LOG_LEVEL_WARNING, format, a); va_end(a); }
// Errors of the main log are not program faults: they go out at the warning level of GLib.
void log_error(const char* format, ...) { va_list a; va_start(a, format); log_line(G_LOG_LEVEL_WARNING, format, a); va_end(a); }

void register_services() {}
void logging_initialize(const char*, guint, const char*, guint) {}
void logging_shutdown() {}

GObject* settings() { return nullptr; }
GObject* general_settings() { return nullptr; }
GObject* logging_settings() { return nullptr; }
bool settings_load(const char*, GError**) { return true; }
bool settings_save(GError**) { return true; }
bool servers_load(const char*, GError**) { return true; }

void ask_confirm(GtkWidget* anchor, const char* text, const char* detail, const std::vector<std::string>& buttons,
                 std::function<void(int)> done) {
    GtkWindow* parent = nullptr;
    if (GTK_IS_WINDOW(anchor)) parent = GTK_WINDOW(anchor);
    else if (anchor && GTK_IS_WINDOW(gtk_widget_get_root(anchor))) parent = GTK_WINDOW(gtk_widget_get_root(anchor));
    GtkWidget* dialog = adw_message_dialog_new(parent, nullptr, nullptr);
    adw_message_dialog_set_heading(ADW_MESSAGE_DIALOG(dialog), text);
    adw_message_dialog_set_body(ADW_MESSAGE_DIALOG(dialog), detail);
    for (size_t i = 0; i < buttons.size(); i++) {
        std::string id = std::to_string(i);
        adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), id.c_str(), buttons[i].c_str());
    }
    adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "0");
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "0");
    auto* holder = new std::function<void(int)>(std::move(done));
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
        auto* fn = static_cast<std::function<void(int)>*>(data);
        gchar* end = nullptr;
        gint64 index = g_ascii_strtoll(response, &end, 10);
        int answer = (end && *end == '\0' && end != response) ? int(index) : -1;
        if (*fn) (*fn)(answer);
        *fn = nullptr;  // answered once
    }), holder, [](gpointer data, GClosure*) { delete static_cast<std::function<void(int)>*>(data); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

void update_action(const char* group, const char* action, bool enabled) {
    auto* app = corvane_interface_kapplication_get_singleton();
    auto* manager = app ? corvane_interface_kapplication_get_action(app) : nullptr;
    if (!manager || !group || !action) return;
    auto groups = corvane::adopt(corvane_interface_actions_action_manager_groups(manager));
    auto it = corvane::adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
    while (gee_iterator_next(it.get())) {
        auto* base = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
        bool match = g_strcmp0(corvane_interface_actions_actions_base_get_name(base), group) == 0;
        if (match) {
            GAction* a = g_action_map_lookup_action(G_ACTION_MAP(corvane_interface_actions_actions_base_get_group(base)), action);
            if (G_IS_SIMPLE_ACTION(a)) g_simple_action_set_enabled(G_SIMPLE_ACTION(a), enabled);
        }
        g_object_unref(base);
        if (match) return;
    }
}

void open_with_default_app(const char* url) {
    if (!url) return;
    if (!g_app_info_launch_default_for_uri(url, nullptr, nullptr)) log_warning("open url failed: %s", url);
}

bool save_resource_to_file(const char* resource, const char* path, GError** error) {
    corvane::Bytes data(g_resources_lookup_data(resource, G_RESOURCE_LOOKUP_FLAGS_NONE, error));
    if (!data) return false;
    gsize size = 0;
    auto* bytes = static_cast<const gchar*>(g_bytes_get_data(data.get(), &size));
    return g_file_set_contents(path, bytes, gssize(size), error);
}

void disable_all_actions(CorvaneInterfaceActionsActionsBase* group) {
    GSimpleActionGroup* actions = corvane_interface_actions_actions_base_get_group(group);
    corvane::StrV names(g_action_group_list_actions(G_ACTION_GROUP(actions)));
    for (gchar** n = names.get(); n && *n; n++)
        g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(actions), *n)), FALSE);
}

}  // namespace corvane::shell
