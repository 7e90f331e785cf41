/*
 * Gives the shell its common services: registering implementations, reaching and storing settings,
 * showing messages, asking for text or files, and activating actions. The settings functions draw
 * on types that register_services puts in the container, so it has to run before them. The message
 * functions look for a window in the same way, from the anchor's own to the main window to none at
 * all. The text and file questions return at once and hand their answer to a callback later.
 */
#include "Interface/Shell/shell_services.hpp"

#include <memory>
#include "Common/ref.hpp"
#include "Interface/Helpers/main_window.hpp"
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

// Pairs each contract with the class that implements it; the container is initialized before the
// first type goes in.
void register_services() {
    corvane_brennic_foundation_services_initialize();
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_ISYMMETRIC_CIPHER,
                                                      CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_SYMMETRIC_CIPHER);
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_IASYMMETRIC_CIPHER,
                                                      CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_ASYMMETRIC_CIPHER);
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_MANAGER,
                                                      CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_LOG_MANAGER);
    // The two settings classes have no separate contract here, so each is registered under its own
    // type.
    corvane_brennic_foundation_services_register_type(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING,
                                                      CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING);
    corvane_brennic_foundation_services_register_type(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING,
                                                      CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING);
}

namespace {
CorvaneBrennicContractsSettingUserSetting* user_setting() {
    // The container keeps the shared object for the life of the process: lend it.
    auto* s = corvane_brennic_helpers_service_helper_setting();
    // Dropping the reference here makes the result a loan: callers must not unref it, and must
    // expect NULL when there is no settings object.
    if (s) g_object_unref(s);
    return s;
}
}  // namespace

// Passes on the NULL of user_setting, so the caller has to check the result before reading a
// property.
GObject* general_settings() {
    auto* s = user_setting();
    return s ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_general(s)) : nullptr;
}
GObject* logging_settings() {
    auto* s = user_setting();
    return s ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_logging(s)) : nullptr;
}
// False has two meanings: the load failed, or there was no settings object. In the second case
// nothing is attempted and `error` is left untouched, so test it before reading its message.
// settings_save follows the same rule.
bool settings_load(const char* path, GError** error) {
    auto* s = user_setting();
    return s && corvane_brennic_contracts_setting_user_setting_load(s, path, error);
}
bool settings_save(GError** error) {
    auto* s = user_setting();
    return s && corvane_brennic_contracts_setting_user_setting_save(s, error);
}
// Holds its reference on the servers for the whole function, unlike user_setting, and drops it at
// the end. Passwords that cannot be read lead to a warning in the log but do not change the
// result: a file that loaded still returns true.
bool servers_load(const char* path, GError** error) {
    auto* servers = corvane_brennic_helpers_service_helper_servers();
    if (!servers) return false;
    bool ok = corvane_providers_contracts_server_setting_load(servers, path, error);
    if (ok) {
        // Stored passwords the key cannot open (the key file was lost or replaced) are said once;
        // they stay as they are, never sealed again under another key, until entered again.
        gint n = 0;
        // The array and its `n` references are owned here, and both are released below once the
        // titles have been collected.
        auto** all = corvane_providers_contracts_server_setting_unite_servers(servers, &n);
        gchar* reason = nullptr;
        gchar** titles = corvane_brennic_helpers_password_helper_unreadable_profiles(all, n, &reason);
        // Covers a missing list as well as an empty one, so the warning needs at least one title.
        // Titles "a" and "b" are logged with the count 2 and the names "a, b".
        if (titles && *titles) {
            corvane::CString names(g_strjoinv(", ", titles));
            corvane_brennic_foundation_logging_service_warning(nullptr, "The stored passwords of %u connection profiles cannot be read (%s): %s. They are kept as they are "
                        "until they are entered again.",
                        g_strv_length(titles), reason ? reason : "", names.get());
        }
        // Both calls accept NULL, so no branch is needed when nothing was unreadable.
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
    // The type check is false for NULL, so a missing anchor falls through to the root lookup,
    // which guards against it too. A widget that has not been placed in a window has no root and
    // gives nullptr.
    if (GTK_IS_WINDOW(anchor)) return GTK_WINDOW(anchor);
    GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// The window of `anchor`, else the main window (NULL when there is neither).
GtkWindow* window_of(GtkWidget* anchor) {
    GtkWindow* window = own_window(anchor);
    return window ? window : corvane::ui::main_window();
}

// The message box anchors its dialogs on a widget. Without one, a widget that sits in no window
// stands in, which gives a dialog without parent.
corvane::Ref<GtkWidget> anchor_widget(GtkWidget* widget) {
    // Either way the caller gets a reference of its own, released when the Ref goes out of scope.
    if (widget) return corvane::retain(widget);
    // A new label starts with a floating reference; g_object_ref_sink turns it into a full one,
    // which adopt then takes over. Without the sink, adopt would hold a reference that the first
    // container could claim.
    return corvane::adopt(GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr))));
}

}  // namespace

// A NULL resource or path skips the helper and takes the same error route as a failed copy, so a
// false result comes with `error` filled in whenever the caller passed one.
bool save_resource_to_file(const char* resource, const char* path, GError** error) {
    if (resource && path && corvane_interface_helpers_data_helper_save_resource_to_file(resource, path)) return true;
    // The data helper has logged why; the caller learns which copy failed.
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "failed to save resource %s to file %s", str_or(resource),
                str_or(path));
    return false;
}

void add_fallback_colors(GdkDisplay* display) {
    g_return_if_fail(GDK_IS_DISPLAY(display));
    auto provider = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_resource(provider.get(), "/org/gnome/Corvane/styles/fallback-colors.css");
    // The fallback priority is the lowest that GTK defines, so a theme that defines the same
    // colours wins over this sheet. The display keeps its own reference to the provider, so the
    // local one may go at the end of the function.
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_FALLBACK);
}

// Can switch actions off but not on: an entry marked available leaves the action's present state
// alone. With entries {"x", true} and {"y", false}, just "y" is touched.
void apply_availability(CorvaneInterfaceActionsActionsBase* group, const Availability* table, size_t n) {
    GSimpleActionGroup* actions = corvane_interface_actions_actions_base_get_group(group);
    for (size_t i = 0; i < n; i++) {
        GAction* action = g_action_map_lookup_action(G_ACTION_MAP(actions), table[i].name);
        // A name that is not in the group gives NULL, which the type check rejects, so a table may
        // list actions that this group lacks.
        if (G_IS_SIMPLE_ACTION(action) && !table[i].available) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), FALSE);
    }
}

}  // namespace corvane::shell

namespace corvane::shell {

// Writes `text` to the log before showing it, which the warning and information variants do not do
// here; `detail` appears in the dialog alone. The "%s" format keeps a percent sign in the text
// from being read as a conversion.
void message_error(GtkWidget* anchor, const char* text, const char* detail) {
    corvane_brennic_foundation_logging_service_error(nullptr, "%s", str_or(text));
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

// Returns as soon as the window is presented, before there is an answer. The returned pointer is
// not a reference for the caller, so it must not be unreferenced or used once the window has
// closed.
GtkWindow* ask_text(GtkWindow* parent, const char* title, const char* label, const char* placeholder, const char* initial,
                    std::function<void(const char*)> response, bool modal) {
    // GTK keeps the window until it closes; Ok and Cancel close it.
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, str_or(label), str_or(placeholder), str_or(initial));
    gtk_window_set_title(GTK_WINDOW(dialog), str_or(title));
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    if (modal) gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The callback moves into the handler because this function has returned by the time the user
    // answers. An empty callback is allowed and is skipped.
    on(dialog, "response", [response = std::move(response)](CorvaneInterfaceDialogsInputDialog*, const char* text) {
        if (response) response(str_or(text));
    });
    gtk_window_present(GTK_WINDOW(dialog));
    return GTK_WINDOW(dialog);
}

namespace {

using FileDone = std::function<void(GFile*, GError*)>;

// Completes all three kinds of file dialog. `wait` is the heap pair made by choose_file; the
// unique_ptr takes it over and frees it after the callback has run.
void file_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::pair<FileChoice::Kind, FileDone>> wait(static_cast<std::pair<FileChoice::Kind, FileDone>*>(data));
    auto* dialog = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source);
    Error error;
    Ref<GFile> file;
    // The finish function has to match the call that started the dialog, which is why the kind
    // travels with the callback.
    switch (wait->first) {
    case FileChoice::Kind::Open: file = adopt(corvane_interface_compat_file_dialog_open_finish(dialog, result, error.out())); break;
    case FileChoice::Kind::Save: file = adopt(corvane_interface_compat_file_dialog_save_finish(dialog, result, error.out())); break;
    case FileChoice::Kind::Folder:
        file = adopt(corvane_interface_compat_file_dialog_select_folder_finish(dialog, result, error.out()));
        break;
    }
    if (!file) {
        // Our callers tell a dismissal by G_IO_ERROR_CANCELLED; a failure keeps the dialog's own error.
        bool dismissed = !error || g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                                   CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED) ||
                         g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                         CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED);
        // Closing the dialog thus reaches the caller as G_IO_ERROR_CANCELLED with the dialog's
        // message, while another failure keeps its domain and code. The new error copies the old
        // message before reset releases it.
        if (dismissed)
            error.reset(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, error ? error->message : "Dismissed by user"));
    }
    // The callback gets either a file or an error, with NULL for the other. Both are released when
    // this function returns, so a callback that wants the file for longer must take its own
    // reference.
    if (wait->second) wait->second(file.get(), file ? nullptr : error.get());
}

}  // namespace

// Sets up the dialog from `choice` and starts it; `done` runs later, from file_chosen. `choice` is
// read during this call and not kept, apart from the kind, which is copied.
void choose_file(GtkWindow* parent, const FileChoice& choice, std::function<void(GFile*, GError*)> done) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), str_or(choice.title));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), str_or(choice.accept));
    if (choice.modal) corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    Ref<GFile> folder = retain(choice.initial_folder);
    if (!folder) {
        // GLib returns NULL when no documents folder is configured; the home folder then takes its
        // place.
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        folder = adopt(g_file_new_for_path(documents ? documents : g_get_home_dir()));
    }
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    if (choice.initial_name) corvane_interface_compat_file_dialog_set_initial_name(dialog.get(), choice.initial_name);
    // An empty filter list is treated like none. Otherwise the first filter becomes the
    // preselected one, so the order of the list matters.
    if (choice.filters && g_list_model_get_n_items(choice.filters) > 0) {
        corvane_interface_compat_file_dialog_set_filters(dialog.get(), choice.filters);
        // g_list_model_get_item returns a new reference, hence adopt. The model may hold objects
        // of another type, so the item is checked before the cast.
        auto first = adopt(static_cast<GObject*>(g_list_model_get_item(choice.filters, 0)));
        if (GTK_IS_FILE_FILTER(first.get()))
            corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), GTK_FILE_FILTER(first.get()));
    }
    // The pending call keeps the dialog object until it has answered.
    auto* wait = new std::pair<FileChoice::Kind, FileDone>(choice.kind, std::move(done));
    // Ownership of `wait` passes to file_chosen here, so it must not be touched after this switch.
    // A new kind needs a case both here and in file_chosen, or the pair would not be handed on.
    switch (choice.kind) {
    case FileChoice::Kind::Open: corvane_interface_compat_file_dialog_open(dialog.get(), parent, nullptr, file_chosen, wait); break;
    case FileChoice::Kind::Save: corvane_interface_compat_file_dialog_save(dialog.get(), parent, nullptr, file_chosen, wait); break;
    case FileChoice::Kind::Folder:
        corvane_interface_compat_file_dialog_select_folder(dialog.get(), parent, nullptr, file_chosen, wait);
        break;
    }
}

namespace {

// The group that the main window resolves `group` to: a group of the action registry or one
// inserted through the action helper, the window's own ("win") or the application's ("app").
GActionGroup* group_of(GtkWindow* window, const char* group) {
    // The helper's groups come first: one registered there as "win" or "app" hides the window's or
    // the application's own.
    if (GActionGroup* found = corvane_interface_helpers_action_helper_lookup_group(group)) return found;
    // A plain GtkWindow is not an action group, whereas a GtkApplicationWindow is, so the
    // interface is checked before the cast.
    if (g_str_equal(group, "win") && G_IS_ACTION_GROUP(window)) return G_ACTION_GROUP(window);
    GApplication* app = g_application_get_default();
    if (g_str_equal(group, "app") && app) return G_ACTION_GROUP(app);
    return nullptr;
}

}  // namespace

// The widget argument is ignored: the lookup uses the main window. The result says whether the
// action was found there, not whether it ran or was enabled. A non-NULL `parameter` is sent as a
// string variant, so the action must take type "s".
bool activate_action(GtkWidget*, const char* group, const char* action, const char* parameter) {
    group = str_or(group);
    action = str_or(action);
    GtkWindow* window = corvane::ui::main_window();
    GActionGroup* actions = window ? group_of(window, group) : nullptr;
    // Determined before the activation, because the action itself may close the window or change
    // its groups. A missing action is still passed to the helper.
    bool offered = actions && g_action_group_has_action(actions, action);
    // The action helper activates on the main window and logs a failure itself.
    if (parameter)
        corvane_interface_helpers_action_helper_activate_action(group, action, "s", parameter);
    else
        corvane_interface_helpers_action_helper_activate_action(group, action, nullptr);
    return offered;
}

}  // namespace corvane::shell
