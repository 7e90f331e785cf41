/*
 * Offers the interface plain functions over the core library, GTK and libadwaita, for logging,
 * service registration, settings, actions, dialogs and file choosing. The user settings are
 * reached through one lent object, and those calls answer null or false when there is none. Dialog
 * functions return at once and hand the answer to a callback later, so work that depends on the
 * answer belongs in the callback. An anchor widget serves to find the window or application
 * concerned.
 */
#include "Interface/shell_services.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <cstdarg>
#include <memory>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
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

// The four log functions differ only in level; each passes its arguments on as a va_list, which
// must be closed with va_end before returning.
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

// The container is set up first, then told which class stands behind each contract. The two
// settings classes are registered under their own type, being contract and implementation at once.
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

// A max_bytes of 0 selects 1048576, which is 1024 * 1024 bytes; other values pass unchanged.
void logging_initialize(const char* domain, guint level, const char* folder, guint max_bytes) {
    corvane_brennic_foundation_logging_service_initialize(domain, gint(level), folder, max_bytes ? max_bytes : 1048576u);
}
void logging_shutdown() { corvane_brennic_foundation_logging_service_shutdown(); }

namespace {
CorvaneBrennicContractsSettingUserSetting* user_setting() {
    // The container keeps the shared object for the life of the process: lend it.
    auto* s = corvane_brennic_helpers_service_helper_setting();
    // Giving back the helper's reference works only because the container holds another. Callers
    // get a borrowed pointer and must not unref it.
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
    // Without a settings object the result is false and error stays unset, so check error before
    // reading its message.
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
    // Unlike the lent user settings, this reference is the function's own and is released on
    // success and failure alike.
    g_object_unref(servers);
    return ok;
}

// Shows one button per text and passes the index of the chosen one to done. With {"Cancel",
// "Delete"} the response ids are "0" and "1", so Delete gives done(1). An id that is not entirely
// a number gives -1. If anchor leads to no window, the dialog has no parent.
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
    // Closing the dialog without pressing a button also answers 0, so the first text has to be the
    // choice that changes nothing.
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "0");
    // The callback must outlive this function, so it moves to the heap; the signal connection owns
    // it, and the destroy notify deletes it when the connection ends.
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

// Switches one action on or off in the first group with the given name. The application comes from
// the anchor's window, or else from the singleton. An unknown group or action changes nothing.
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
        // The iterator hands out an owned reference, released here before the early return too;
        // match is computed earlier because base may be gone after this.
        g_object_unref(base);
        if (match) return;
    }
}

void open_with_default_app(const char* url) {
    if (!url) return;
    // A failed launch is only logged; the caller does not learn of it.
    if (!g_app_info_launch_default_for_uri(url, nullptr, nullptr)) log_warning("open url failed: %s", url);
}

bool save_resource_to_file(const char* resource, const char* path, GError** error) {
    // The lookup and the write share error, which works because a failed lookup returns before the
    // write. The bytes belong to data, so it must live until the file is written.
    corvane::Bytes data(g_resources_lookup_data(resource, G_RESOURCE_LOOKUP_FLAGS_NONE, error));
    if (!data) return false;
    gsize size = 0;
    auto* bytes = static_cast<const gchar*>(g_bytes_get_data(data.get(), &size));
    return g_file_set_contents(path, bytes, gssize(size), error);
}

// Works through a list of names taken beforehand and expects each action in the group to be a
// GSimpleAction.
void disable_all_actions(CorvaneInterfaceActionsActionsBase* group) {
    GSimpleActionGroup* actions = corvane_interface_actions_actions_base_get_group(group);
    corvane::StrV names(g_action_group_list_actions(G_ACTION_GROUP(actions)));
    for (gchar** n = names.get(); n && *n; n++)
        g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(actions), *n)), FALSE);
}

}  // namespace corvane::shell

namespace corvane::shell {

GtkWindow* main_window() {
    GApplication* app = g_application_get_default();
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app)) {
        auto* workbench = corvane_interface_kapplication_get_workbench(CORVANE_INTERFACE_KAPPLICATION(app));
        // The workbench counts only while it is among the application's windows; otherwise the
        // active window is used, which may be null.
        if (workbench && g_list_find(gtk_application_get_windows(GTK_APPLICATION(app)), workbench)) return GTK_WINDOW(workbench);
    }
    return GTK_IS_APPLICATION(app) ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

namespace {

// Tries the anchor itself, then the window it sits in, then the main window. A null anchor, or a
// widget not yet placed in a window, goes to the last step, and the result can still be null.
GtkWindow* window_of(GtkWidget* anchor) {
    if (GTK_IS_WINDOW(anchor)) return GTK_WINDOW(anchor);
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    if (GTK_IS_WINDOW(root)) return GTK_WINDOW(root);
    return main_window();
}

void note(GtkWidget* anchor, const char* text, const char* detail) {
    GtkWidget* dialog = adw_message_dialog_new(window_of(anchor), nullptr, nullptr);
    adw_message_dialog_set_heading(ADW_MESSAGE_DIALOG(dialog), str_or(text));
    if (detail && *detail) adw_message_dialog_set_body(ADW_MESSAGE_DIALOG(dialog), detail);
    adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "close", _("_OK"));
    adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "close");
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "close");
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

// Only text reaches the log; detail appears in the dialog alone. The "%s" keeps a percent sign in
// text from being read as a format.
void message_error(GtkWidget* anchor, const char* text, const char* detail) {
    log_error("%s", str_or(text));
    note(anchor, text, detail);
}
void message_warning(GtkWidget* anchor, const char* text, const char* detail) { note(anchor, text, detail); }
void message_information(GtkWidget* anchor, const char* text, const char* detail) { note(anchor, text, detail); }

// The order of the two labels fixes the answers: 0 for cancel or closing the dialog, 1 for ok.
// Unlike a direct ask_confirm call, this falls back to the main window as parent.
void ask_proceed(GtkWidget* anchor, const char* question, const char* cancel, const char* ok, std::function<void(int)> done) {
    ask_confirm(GTK_WIDGET(window_of(anchor)), question, "", {str_or(cancel), str_or(ok)}, std::move(done));
}

// Returns while the window is still open, and the pointer is lent. Apply, or Enter in the entry,
// calls response with the text; Cancel or closing the window does not call it, so a caller must
// not wait for an answer.
GtkWindow* ask_text(GtkWindow* parent, const char* title, const char* label, const char* placeholder, const char* initial,
                    std::function<void(const char*)> response) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), str_or(title));
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_widget_set_margin_start(box, 15);
    gtk_widget_set_margin_end(box, 15);
    gtk_widget_set_margin_top(box, 15);
    gtk_widget_set_margin_bottom(box, 15);
    GtkWidget* hint = gtk_label_new(str_or(label));
    gtk_label_set_xalign(GTK_LABEL(hint), 0);
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_name(entry, "input-entry");
    gtk_widget_set_size_request(entry, 320, -1);
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), str_or(placeholder));
    gtk_editable_set_text(GTK_EDITABLE(entry), str_or(initial));
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    GtkWidget* cancel = gtk_button_new_with_label(_("Cancel"));
    gtk_widget_set_name(cancel, "input-cancel");
    GtkWidget* apply = gtk_button_new_with_label(_("Apply"));
    gtk_widget_set_name(apply, "input-apply");
    gtk_widget_add_css_class(apply, "suggested-action");
    gtk_box_append(GTK_BOX(buttons), cancel);
    gtk_box_append(GTK_BOX(buttons), apply);
    gtk_box_append(GTK_BOX(box), hint);
    gtk_box_append(GTK_BOX(box), entry);
    gtk_box_append(GTK_BOX(box), buttons);
    gtk_window_set_child(GTK_WINDOW(window), box);
    gtk_window_set_default_widget(GTK_WINDOW(window), apply);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);

    auto holder = std::make_shared<std::function<void(const char*)>>(std::move(response));
    on(apply, "clicked", [window, entry, holder](GtkButton*) {
        // Text and callback are taken out before the window is destroyed, since the entry owns its
        // text and the handler can go with its button. The callback runs last, so it may open
        // another window; the text it gets lasts only for the call.
        std::string text = gtk_editable_get_text(GTK_EDITABLE(entry));
        auto fn = std::move(*holder);
        gtk_window_destroy(GTK_WINDOW(window));
        if (fn) fn(text.c_str());
    });
    on(cancel, "clicked", [window](GtkButton*) { gtk_window_destroy(GTK_WINDOW(window)); });
    gtk_window_present(GTK_WINDOW(window));
    return GTK_WINDOW(window);
}

// Calls done with a file and a null error on acceptance, or with a null file and
// G_IO_ERROR_CANCELLED on any other response. Both objects are released once done returns, so done
// must take its own reference or copy to keep one.
void choose_file(GtkWindow* parent, bool save, const char* title, const char* accept, GListModel* filters,
                 std::function<void(GFile*, GError*)> done) {
    // No parent widget owns a native chooser: this first reference keeps it alive until the
    // response handler drops it.
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        str_or(title), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, str_or(accept), _("_Cancel"));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    GFile* folder = g_file_new_for_path(documents ? documents : g_get_home_dir());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder, nullptr);
    g_object_unref(folder);
    guint n = filters ? g_list_model_get_n_items(filters) : 0;
    for (guint i = 0; i < n; i++) {
        auto* filter = GTK_FILE_FILTER(g_list_model_get_item(filters, i));
        // The first filter in the list is the one selected at opening; a null list leaves the
        // chooser without filters.
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
        if (i == 0) gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
        g_object_unref(filter);
    }
    auto holder = std::make_shared<std::function<void(GFile*, GError*)>>(std::move(done));
    on(chooser, "response", [holder](GtkNativeDialog* dialog, int answer) {
        auto fn = std::move(*holder);
        if (answer == GTK_RESPONSE_ACCEPT) {
            GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
            if (fn) fn(file, nullptr);
            if (file) g_object_unref(file);
        } else {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "Dismissed by user");
            if (fn) fn(nullptr, error);
            g_error_free(error);
        }
        g_object_unref(dialog);  // the reference taken below
    });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Joins group and action into one name, so "app" and "quit" give "app.quit", and activates it from
// the anchor's window. A missing window or an unknown action gives false and a logged warning.
bool activate_action(GtkWidget* anchor, const char* group, const char* action, const char* parameter) {
    GtkWindow* window = window_of(anchor);
    std::string name = std::string(str_or(group)) + "." + str_or(action);
    // A new variant is floating; sinking it makes this function an owner, so the activation cannot
    // consume it and the unref below balances.
    GVariant* value = parameter ? g_variant_ref_sink(g_variant_new_string(parameter)) : nullptr;
    bool done = window && gtk_widget_activate_action_variant(GTK_WIDGET(window), name.c_str(), value);
    if (value) g_variant_unref(value);
    if (!done) log_warning("Failed to activate action: %s", name.c_str());
    return done;
}

}  // namespace corvane::shell
