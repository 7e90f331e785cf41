#include "Interface/shell_services.hpp"

#include <adwaita.h>
#include <cstdarg>
#include "Common/ref.hpp"
#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Foundation/services.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Brennic/Supports/Log/log_manager.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/kapplication.hpp"

namespace corvane::shell {

void log_debug(const char* format, ...) {
    va_list a; va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, G_LOG_LEVEL_DEBUG, format, a);
    va_end(a);
}
void log_info(const char* format, ...) {
    va_list a; va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, G_LOG_LEVEL_INFO, format, a);
    va_end(a);
}
void log_warning(const char* format, ...) {
    va_list a; va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, G_LOG_LEVEL_WARNING, format, a);
    va_end(a);
}
void log_error(const char* format, ...) {
    va_list a; va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, G_LOG_LEVEL_ERROR, format, a);
    va_end(a);
}

void register_services() {
    corvane_brennic_foundation_services_initialize();
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_ISYMMETRIC_CIPHER,
                                                      CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_SYMMETRIC_CIPHER);
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_MANAGER,
                                                      CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_LOG_MANAGER);
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING,
                                                      CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING);
    corvane_brennic_foundation_services_register_type(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING,
                                                      CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING);
}

void set_key_folder(const char* folder) {
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), folder);
}

void logging_initialize(const char* domain, guint level, const char* folder, guint max_bytes) {
    corvane_brennic_foundation_logging_service_initialize(domain, gint(level), folder, max_bytes ? max_bytes : 1048576u);
}
void logging_shutdown() { corvane_brennic_foundation_logging_service_shutdown(); }

namespace {
CorvaneBrennicContractsSettingUserSetting* user_setting() {
    // The container keeps the shared object for the life of the process: lend it.
    auto* s = corvane_brennic_helpers_service_helper_setting();
    if (s) g_object_unref(s);
    return s;
}
}  // namespace

GObject* settings() { return G_OBJECT(user_setting()); }
GObject* general_settings() {
    auto* s = user_setting();
    return s ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_general(s)) : nullptr;
}
GObject* logging_settings() {
    auto* s = user_setting();
    return s ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_logging(s)) : nullptr;
}
bool settings_load(const char* path, GError** error) {
    auto* s = user_setting();
    return s && corvane_brennic_contracts_setting_user_setting_load(s, path, error);
}
bool settings_save(GError** error) {
    auto* s = user_setting();
    return s && corvane_brennic_contracts_setting_user_setting_save(s, error);
}
bool servers_load(const char* path, GError** error) {
    auto* servers = corvane_brennic_helpers_service_helper_servers();
    if (!servers) return false;
    bool ok = corvane_providers_contracts_server_setting_load(servers, path, error);
    g_object_unref(servers);
    return ok;
}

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

void update_action(GtkWidget* anchor, const char* group, const char* action, bool enabled) {
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    GtkApplication* owner = GTK_IS_WINDOW(root) ? gtk_window_get_application(GTK_WINDOW(root)) : nullptr;
    auto* app = CORVANE_INTERFACE_IS_KAPPLICATION(owner) ? CORVANE_INTERFACE_KAPPLICATION(owner)
                                                          : corvane_interface_kapplication_get_singleton();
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
