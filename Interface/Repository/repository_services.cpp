#include "Interface/Repository/repository_services.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <cstdarg>
#include <algorithm>
#include <libpanel.h>
#include <memory>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Common/task.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/app_icons.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Extensions/extension_manager.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Tools/executor.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_null.hpp"

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

namespace corvane::repository {

namespace {

Observer& observer() {
    static Observer instance;
    return instance;
}

void tell(const char* call, std::vector<std::string> args) {
    if (observer()) observer()(call, args);
}

CorvaneInterfaceKApplication* application() {
    GApplication* app = g_application_get_default();
    return CORVANE_INTERFACE_IS_KAPPLICATION(app) ? CORVANE_INTERFACE_KAPPLICATION(app) : nullptr;
}

std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

}  // namespace

void set_observer(Observer o) { observer() = std::move(o); }

// ---- Logging and messages --------------------------------------------------------------------------

void log_debug(const char* format, ...) {
    va_list a;
    va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, G_LOG_LEVEL_DEBUG, format, a);
    va_end(a);
}

void log_error(const char* format, ...) {
    va_list a;
    va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, G_LOG_LEVEL_ERROR, format, a);
    va_end(a);
}

void log_connection_error(const char* uuid, const char* format, ...) {
    va_list a;
    va_start(a, format);
    corvane_brennic_foundation_logging_service_logv(uuid, G_LOG_LEVEL_ERROR, format, a);
    va_end(a);
}

GtkWindow* workbench() { return corvane::shell::main_window(); }

void show_error(const char* text, const char* detail) {
    GtkWindow* window = workbench();
    if (!window) {
        corvane::shell::log_error("%s %s", str_or(text), str_or(detail));
        return;
    }
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(window), str_or(text), str_or(detail));
}

void ask_confirm(const char* text, const char* detail, const char* cancel, const char* ok, std::function<void(bool)> done) {
    GtkWindow* window = workbench();
    if (!window) {
        if (done) done(false);
        return;
    }
    const gchar* buttons[] = {cancel, ok};
    corvane_interface_dialogs_message_box_ask_confirm(GTK_WIDGET(window), str_or(text), str_or(detail), buttons, 2,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(bool)>> fn(static_cast<std::function<void(bool)>*>(data));
            gint answer = corvane_interface_dialogs_message_box_ask_confirm_finish(result);
            if (*fn) (*fn)(answer == 1);
        }, new std::function<void(bool)>(std::move(done)));
}

void ask_text(GtkWindow* parent, const char* title, const char* label, const char* placeholder, const char* initial,
              std::function<void(const char*)> response) {
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, str_or(label), str_or(placeholder), str_or(initial));
    gtk_window_set_title(GTK_WINDOW(dialog), str_or(title));
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    on(dialog, "response", [response = std::move(response)](CorvaneInterfaceDialogsInputDialog*, const char* text) {
        if (response) response(text);
    });
    gtk_window_present(GTK_WINDOW(dialog));
}

bool activate_action(const char* group, const char* action) {
    corvane_interface_helpers_action_helper_activate_action(group, action, nullptr);
    return true;
}

bool has_action(const char* group, const char* action) {
    GActionGroup* actions = corvane_interface_helpers_action_helper_lookup_group(group);
    return actions && g_action_group_has_action(actions, action);
}

// ---- Application and shell -------------------------------------------------------------------------

Workspace* current_workspace() {
    auto* app = application();
    auto* bench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(bench)) return nullptr;
    return corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(bench));
}

const char* object_icon(int kind) {
    return kind >= 0 && kind < CORVANE_INTERFACE_APP_ICONS_DBOBJECTS_LENGTH ? CORVANE_INTERFACE_APP_ICONS_DBOBJECTS[kind]
                                                                           : "image-missing-symbolic";
}

GListModel* file_filters() {
    auto* app = application();
    return app ? corvane_interface_kapplication_get_filters(app) : nullptr;
}

std::string documents_folder() {
    auto* app = application();
    return app ? corvane::str_or(corvane_interface_kapplication_get_document(app)) : "";
}

void emit_popup_hook(GtkWidget* pane, GtkPopoverMenu* popover) {
    auto* app = application();
    auto* extensions = app ? corvane_interface_kapplication_get_extensions(app) : nullptr;
    if (!extensions) return;
    g_signal_emit_by_name(corvane_interface_extensions_extension_manager_get_ext_iface(extensions), "hook-popup-menu", pane, popover);
}

int records_limit() {
    auto* setting = corvane_brennic_helpers_service_helper_setting();
    if (!setting) return 1000;
    int limit = corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(
        corvane_brennic_contracts_setting_user_setting_get_datagrid(setting));
    g_object_unref(setting);
    return limit;
}

// ---- Worksheet pages -------------------------------------------------------------------------------

GObject* open_page(Workspace* workspace, const char* type_name, const char* title, const char* icon, const char* database,
                   const char* schema, const char* object) {
    GType type = g_type_from_name(type_name);
    if (!type) tell("build_page", {type_name, str_or(title), str_or(icon), str_or(database), str_or(schema), str_or(object)});
    if (!workspace) return nullptr;
    if (!type) {
        log_debug("%s: no such page class yet", type_name);
        return nullptr;
    }
    return G_OBJECT(corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, str_or(title), str_or(icon), str_or(database),
                                                                         str_or(schema), str_or(object), "", FALSE));
}

GObject* open_page_extended(Workspace* workspace, const char* type_name, const char* title, const char* icon, const char* database,
                            const char* schema, const char* object, const char* extend) {
    tell("build_page", {type_name, str_or(title), str_or(icon), str_or(database), str_or(schema), str_or(object), str_or(extend)});
    if (!workspace) return nullptr;
    GType type = g_type_from_name(type_name);
    if (!type) {
        log_debug("%s: no such page class yet", type_name);
        return nullptr;
    }
    return G_OBJECT(corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, str_or(title), str_or(icon), str_or(database),
                                                                         str_or(schema), str_or(object), str_or(extend), FALSE));
}

bool is_page(gpointer object, const char* type_name) {
    GType type = type_name ? g_type_from_name(type_name) : G_TYPE_INVALID;
    return type && G_IS_OBJECT(object) && g_type_is_a(G_OBJECT_TYPE(object), type);
}

void query_view_set_sql(GObject* page, const char* sql) {
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page))
        corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), str_or(sql));
}
void query_view_set_filename(GObject* page, const char* path) {
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page))
        corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), str_or(path));
}

// A model file opened from the file pane: the page reads it and stands for it.
void model_view_set_filename(GObject* page, const char* path) {
    if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(page) && path && *path)
        corvane_interface_objects_model_view_open_file(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(page), path);
}

void content_view_reload(GObject* page) {
    if (CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(page))
        corvane_interface_objects_content_view_apply_sql_changed(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page), nullptr, nullptr);
}

bool explorer_listing(GObject* page, int* kind, std::string* database, std::string* schema) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page)) return false;
    auto* view = CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page);
    if (!corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view))) return false;
    *kind = corvane_interface_objects_explorer_view_get_kind(view);
    *database = str_or(static_cast<const char*>(g_object_get_data(page, "object-database")));
    *schema = str_or(static_cast<const char*>(g_object_get_data(page, "object-schema")));
    return true;
}

void explorer_load_objects(GObject* page, const char* database, const char* schema, int kind, const char* icon, const char* extension) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page)) return;
    corvane_interface_objects_explorer_view_load_objects(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page), str_or(database), str_or(schema),
                                                         kind, str_or(icon), str_or(extension));
}

// ---- Data tools -------------------------------------------------------------------------------------

void open_executor(Connection* connection, const char* database, const char* schema) {
    if (!connection) return;
    auto* window = corvane_interface_executor_new();
    corvane_interface_executor_initialize(window, connection, str_or(database), str_or(schema));
    if (GtkWindow* parent = workbench()) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    gtk_window_present(GTK_WINDOW(window));
}

void list_databases(Connection* connection, std::function<void(std::vector<std::string>, GError*)> done) {
    corvane_interface_helpers_data_helper_list_databases_async(connection, [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::vector<std::string>, GError*)>> fn(
            static_cast<std::function<void(std::vector<std::string>, GError*)>*>(data));
        GError* error = nullptr;
        auto map = adopt(corvane_interface_helpers_data_helper_list_databases_finish(result, &error));
        std::vector<std::string> names;
        if (map) {
            auto keys = adopt(gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(map.get())));
            auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(keys.get())));
            while (gee_iterator_next(it.get())) names.push_back(take(static_cast<gchar*>(gee_iterator_get(it.get()))));
            // The listing is a map: the tree shows its databases by name.
            std::sort(names.begin(), names.end());
        }
        if (*fn) (*fn)(std::move(names), error);
        if (error) g_error_free(error);
    }, new std::function<void(std::vector<std::string>, GError*)>(std::move(done)));
}

std::string safe_file_name(const char* name) {
    std::string out;
    for (const char* c = str_or(name); *c; c++) {
        unsigned char u = static_cast<unsigned char>(*c);
        out += (u < 0x20 || u == 0x7f || *c == '/' || *c == '\\') ? '_' : *c;
    }
    if (out.empty() || out == "." || out == "..") return "_";
    // No hidden file either.
    if (out[0] == '.') out[0] = '_';
    return out;
}

// ---- File choosers ----------------------------------------------------------------------------------

namespace {

using Chooser = CorvaneInterfaceCompatFileDialog;
using Done = std::function<void(GFile*, GError*)>;

// A dismissal reads as G_IO_ERROR_CANCELLED; any other failure is passed on as it is.
void deliver(Done& done, GFile* file, GError* error) {
    if (!file && g_error_matches(error, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED)) {
        GError* cancelled = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, error->message);
        if (done) done(nullptr, cancelled);
        g_error_free(cancelled);
        return;
    }
    if (done) done(file, error);
}

}  // namespace

void choose_save_file(const char* title, const char* accept, const char* initial_name, std::function<void(GFile*, GError*)> done) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), str_or(title));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), str_or(accept));
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    auto folder = adopt(g_file_new_for_path(documents ? documents : g_get_home_dir()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    corvane_interface_compat_file_dialog_set_initial_name(dialog.get(), str_or(initial_name));
    if (GListModel* filters = file_filters(); filters && g_list_model_get_n_items(filters) > 0) {
        corvane_interface_compat_file_dialog_set_filters(dialog.get(), filters);
        auto first = adopt(GTK_FILE_FILTER(g_list_model_get_item(filters, 0)));
        corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), first.get());
    }
    corvane_interface_compat_file_dialog_save(dialog.get(), workbench(), nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> fn(static_cast<Done*>(data));
        GError* error = nullptr;
        auto file = adopt(corvane_interface_compat_file_dialog_save_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result, &error));
        deliver(*fn, file.get(), error);
        if (error) g_error_free(error);
    }, new Done(std::move(done)));
}

void choose_folder(const char* title, const char* accept, const char* initial_folder, std::function<void(GFile*, GError*)> done) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), str_or(title));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), str_or(accept));
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    if (initial_folder && *initial_folder) {
        auto folder = adopt(g_file_new_for_path(initial_folder));
        corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    }
    corvane_interface_compat_file_dialog_select_folder(dialog.get(), workbench(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> fn(static_cast<Done*>(data));
            GError* error = nullptr;
            auto file = adopt(corvane_interface_compat_file_dialog_select_folder_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source),
                                                                                       result, &error));
            deliver(*fn, file.get(), error);
            if (error) g_error_free(error);
        }, new Done(std::move(done)));
}

// ---- File panes -------------------------------------------------------------------------------------

GtkWidget* visible_file_pane(Workspace* workspace) {
    if (!workspace) return nullptr;
    auto frame = adopt(corvane_interface_contracts_ide_iworkspace_get_frame(workspace, 2));
    if (!PANEL_IS_FRAME(frame.get())) return nullptr;
    PanelWidget* page = panel_frame_get_visible_child(PANEL_FRAME(frame.get()));
    GtkWidget* child = page ? panel_widget_get_child(page) : nullptr;
    return CORVANE_INTERFACE_PANES_IS_FILE_PANE(child) ? GTK_WIDGET(g_object_ref(child)) : nullptr;
}

std::string file_pane_location(GtkWidget* pane) {
    return str_or(corvane_interface_panes_file_pane_get_location(CORVANE_INTERFACE_PANES_FILE_PANE(pane)));
}

GtkSingleSelection* file_pane_selection(GtkWidget* pane) { return CORVANE_INTERFACE_PANES_FILE_PANE(pane)->selection; }

void file_pane_initialize(GtkWidget* pane, const char* location) {
    corvane_interface_panes_file_pane_initialize(CORVANE_INTERFACE_PANES_FILE_PANE(pane), str_or(location));
}

std::string workspace_folder(CorvaneProvidersContractsServer* server) {
    std::string documents = documents_folder();
    if (documents.empty() || !server) return {};
    return take(corvane_interface_workspace_build_folder(documents.c_str(), server));
}

}  // namespace corvane::repository
