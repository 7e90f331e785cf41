#include "Interface/Shell/shell_services.hpp"

#include <cstdarg>
#include <memory>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Contracts/Cipher/iasymmetric_cipher.hpp"
#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Foundation/services.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Cipher/open_ssl_asymmetric_cipher.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Brennic/Supports/Log/log_manager.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "Interface/Actions/actions_base.hpp"
#include "Interface/Shell/kapplication.hpp"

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
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_IASYMMETRIC_CIPHER,
                                                      CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_ASYMMETRIC_CIPHER);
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
    if (ok) {
        // Stored passwords the key cannot open (the key file was lost or replaced) are said once;
        // they stay as they are, never sealed again under another key, until entered again.
        gint n = 0;
        auto** all = corvane_providers_contracts_server_setting_unite_servers(servers, &n);
        gchar* reason = nullptr;
        gchar** titles = corvane_brennic_helpers_password_helper_unreadable_profiles(all, n, &reason);
        if (titles && *titles) {
            corvane::CString names(g_strjoinv(", ", titles));
            log_warning("The stored passwords of %u connection profiles cannot be read (%s): %s. They are kept as they are "
                        "until they are entered again.",
                        g_strv_length(titles), reason ? reason : "", names.get());
        }
        g_strfreev(titles);
        g_free(reason);
        for (gint i = 0; i < n; i++) g_object_unref(all[i]);
        g_free(all);
    }
    g_object_unref(servers);
    return ok;
}

namespace {

// The window of `anchor`: the widget itself, or its root, when that is a window.
GtkWindow* own_window(GtkWidget* anchor) {
    if (GTK_IS_WINDOW(anchor)) return GTK_WINDOW(anchor);
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// The window of `anchor`, else the main window (NULL when there is neither).
GtkWindow* window_of(GtkWidget* anchor) {
    GtkWindow* window = own_window(anchor);
    return window ? window : main_window();
}

// The message box anchors its dialogs on a widget. Without one, a widget that sits in no window
// stands in, which gives a dialog without parent.
corvane::Ref<GtkWidget> anchor_widget(GtkWidget* widget) {
    if (widget) return corvane::retain(widget);
    return corvane::adopt(GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr))));
}

using Answer = std::function<void(int)>;

// Hands the answer of a message-box question to the caller's function, once.
template <gint32 (*Finish)(GAsyncResult*)>
void answered(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Answer> done(static_cast<Answer*>(data));
    gint32 answer = Finish(result);
    if (*done) (*done)(answer);
}

}  // namespace

void ask_confirm(GtkWidget* anchor, const char* text, const char* detail, const std::vector<std::string>& buttons,
                 std::function<void(int)> done) {
    std::vector<const gchar*> labels;
    for (const auto& b : buttons) labels.push_back(b.c_str());
    auto widget = anchor_widget(anchor);
    corvane_interface_dialogs_message_box_ask_confirm(widget.get(), str_or(text), str_or(detail), labels.data(),
                                                      gint(labels.size()),
                                                      answered<corvane_interface_dialogs_message_box_ask_confirm_finish>,
                                                      new Answer(std::move(done)));
}

void update_action(GtkWidget*, const char* group, const char* action, bool enabled) {
    if (!group || !action) return;
    corvane_interface_helpers_action_helper_update_action(group, action, enabled);
}

void open_with_default_app(const char* url) {
    if (url) corvane_interface_helpers_action_helper_open_with_default_app(url);
}

bool save_resource_to_file(const char* resource, const char* path, GError** error) {
    if (resource && path && corvane_interface_helpers_data_helper_save_resource_to_file(resource, path)) return true;
    // The data helper has logged why; the caller learns which copy failed.
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "failed to save resource %s to file %s", str_or(resource),
                str_or(path));
    return false;
}

void disable_all_actions(CorvaneInterfaceActionsActionsBase* group) {
    GSimpleActionGroup* actions = corvane_interface_actions_actions_base_get_group(group);
    corvane::StrV names(g_action_group_list_actions(G_ACTION_GROUP(actions)));
    for (gchar** n = names.get(); n && *n; n++)
        g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(actions), *n)), FALSE);
}

void apply_availability(CorvaneInterfaceActionsActionsBase* group, const Availability* table, size_t n) {
    GSimpleActionGroup* actions = corvane_interface_actions_actions_base_get_group(group);
    for (size_t i = 0; i < n; i++) {
        GAction* action = g_action_map_lookup_action(G_ACTION_MAP(actions), table[i].name);
        if (G_IS_SIMPLE_ACTION(action) && !table[i].available) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), FALSE);
    }
}

bool is_available(const Availability* table, size_t n, const char* name) {
    for (size_t i = 0; i < n; i++)
        if (g_strcmp0(table[i].name, name) == 0) return table[i].available;
    return true;
}

}  // namespace corvane::shell

namespace corvane::shell {

GtkWindow* main_window() {
    GApplication* app = g_application_get_default();
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app)) {
        auto* workbench = corvane_interface_kapplication_get_workbench(CORVANE_INTERFACE_KAPPLICATION(app));
        if (workbench && g_list_find(gtk_application_get_windows(GTK_APPLICATION(app)), workbench)) return GTK_WINDOW(workbench);
    }
    return GTK_IS_APPLICATION(app) ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

void message_error(GtkWidget* anchor, const char* text, const char* detail) {
    log_error("%s", str_or(text));
    auto widget = anchor_widget(GTK_WIDGET(window_of(anchor)));
    corvane_interface_dialogs_message_box_error(widget.get(), str_or(text), str_or(detail));
}
void message_warning(GtkWidget* anchor, const char* text, const char* detail) {
    auto widget = anchor_widget(GTK_WIDGET(window_of(anchor)));
    corvane_interface_dialogs_message_box_warning(widget.get(), str_or(text), str_or(detail));
}
void message_information(GtkWidget* anchor, const char* text, const char* detail) {
    auto widget = anchor_widget(GTK_WIDGET(window_of(anchor)));
    corvane_interface_dialogs_message_box_information(widget.get(), str_or(text), str_or(detail));
}

void ask_proceed(GtkWidget* anchor, const char* question, const char* cancel, const char* ok, std::function<void(int)> done) {
    auto widget = anchor_widget(GTK_WIDGET(window_of(anchor)));
    corvane_interface_dialogs_message_box_ask_proceed(widget.get(), str_or(question), str_or(cancel), str_or(ok),
                                                      answered<corvane_interface_dialogs_message_box_ask_proceed_finish>,
                                                      new Answer(std::move(done)));
}

GtkWindow* ask_text(GtkWindow* parent, const char* title, const char* label, const char* placeholder, const char* initial,
                    std::function<void(const char*)> response) {
    // GTK keeps the window until it closes; Ok and Cancel close it.
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, str_or(label), str_or(placeholder), str_or(initial));
    gtk_window_set_title(GTK_WINDOW(dialog), str_or(title));
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    on(dialog, "response", [response = std::move(response)](CorvaneInterfaceDialogsInputDialog*, const char* text) {
        if (response) response(str_or(text));
    });
    gtk_window_present(GTK_WINDOW(dialog));
    return GTK_WINDOW(dialog);
}

namespace {

struct FileWait {
    std::function<void(GFile*, GError*)> done;
    bool save = false;
};

void file_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<FileWait> wait(static_cast<FileWait*>(data));
    auto* dialog = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source);
    Error error;
    auto file = adopt(wait->save ? corvane_interface_compat_file_dialog_save_finish(dialog, result, error.out())
                                 : corvane_interface_compat_file_dialog_open_finish(dialog, result, error.out()));
    if (!file) {
        // Our callers tell a dismissal by G_IO_ERROR_CANCELLED; a failure keeps the dialog's own error.
        bool dismissed = !error || g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                                   CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED) ||
                         g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                         CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED);
        if (dismissed)
            error.reset(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, error ? error->message : "Dismissed by user"));
    }
    if (wait->done) wait->done(file.get(), file ? nullptr : error.get());
}

}  // namespace

void choose_file(GtkWindow* parent, bool save, const char* title, const char* accept, GListModel* filters,
                 std::function<void(GFile*, GError*)> done) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), str_or(title));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), str_or(accept));
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    auto folder = adopt(g_file_new_for_path(documents ? documents : g_get_home_dir()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    if (filters && g_list_model_get_n_items(filters) > 0) {
        corvane_interface_compat_file_dialog_set_filters(dialog.get(), filters);
        auto first = adopt(static_cast<GObject*>(g_list_model_get_item(filters, 0)));
        if (GTK_IS_FILE_FILTER(first.get()))
            corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), GTK_FILE_FILTER(first.get()));
    }
    // The pending call keeps the dialog object until it has answered.
    auto* wait = new FileWait{std::move(done), save};
    if (save)
        corvane_interface_compat_file_dialog_save(dialog.get(), parent, nullptr, file_chosen, wait);
    else
        corvane_interface_compat_file_dialog_open(dialog.get(), parent, nullptr, file_chosen, wait);
}

namespace {

// The group that the main window resolves `group` to: a group of the action registry or one
// inserted through the action helper, the window's own ("win") or the application's ("app").
GActionGroup* group_of(GtkWindow* window, const char* group) {
    if (GActionGroup* found = corvane_interface_helpers_action_helper_lookup_group(group)) return found;
    if (g_str_equal(group, "win") && G_IS_ACTION_GROUP(window)) return G_ACTION_GROUP(window);
    GApplication* app = g_application_get_default();
    if (g_str_equal(group, "app") && app) return G_ACTION_GROUP(app);
    return nullptr;
}

}  // namespace

bool activate_action(GtkWidget*, const char* group, const char* action, const char* parameter) {
    group = str_or(group);
    action = str_or(action);
    GtkWindow* window = main_window();
    GActionGroup* actions = window ? group_of(window, group) : nullptr;
    bool offered = actions && g_action_group_has_action(actions, action);
    // The action helper activates on the main window and logs a failure itself.
    if (parameter)
        corvane_interface_helpers_action_helper_activate_action(group, action, "s", parameter);
    else
        corvane_interface_helpers_action_helper_activate_action(group, action, nullptr);
    return offered;
}

}  // namespace corvane::shell
