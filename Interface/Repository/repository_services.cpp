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
#include "Interface/Panes/file_pane.hpp"
#include "Interface/app_icons.hpp"
#include "Interface/workspace.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Extensions/extension_manager.hpp"
#include "Interface/kapplication.hpp"
#include "Interface/shell_services.hpp"
#include "Interface/workbench.hpp"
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
    tell("build_page", {type_name, str_or(title), str_or(icon), str_or(database), str_or(schema), str_or(object)});
    if (!workspace) return nullptr;
    GType type = g_type_from_name(type_name);
    if (!type) {
        log_debug("%s: no such page class yet", type_name);
        return nullptr;
    }
    return G_OBJECT(corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, str_or(title), str_or(icon), str_or(database),
                                                                         str_or(schema), str_or(object), "", FALSE));
}

bool is_page(gpointer object, const char* type_name) {
    GType type = type_name ? g_type_from_name(type_name) : G_TYPE_INVALID;
    return type && G_IS_OBJECT(object) && g_type_is_a(G_OBJECT_TYPE(object), type);
}

// The page classes below are not part of the program yet; what the tree asks of them is told.
void query_view_set_sql(GObject*, const char* sql) { tell("set_sql", {str_or(sql)}); }
void query_view_set_filename(GObject*, const char* path) { tell("set_filename", {str_or(path)}); }
void model_view_set_filename(GObject*, const char* path) { tell("set_filename", {str_or(path)}); }
void content_view_reload(GObject*) { tell("reload", {}); }

bool explorer_listing(GObject* page, int* kind, std::string* database, std::string* schema) {
    if (!is_page(page, kExplorerView) || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(page)) return false;
    auto* sheet = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page);
    if (!corvane_interface_contracts_ide_iworksheet_get_connection(sheet)) return false;
    // The listed kind is the page's "kind" when it has one.
    *kind = -1;
    if (GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(page), "kind"); spec && spec->value_type == G_TYPE_INT)
        g_object_get(page, "kind", kind, nullptr);
    *database = str_or(corvane_interface_contracts_ide_iworksheet_get_database(sheet));
    *schema = str_or(corvane_interface_contracts_ide_iworksheet_get_schema(sheet));
    return true;
}

void explorer_load_objects(GObject*, const char* database, const char* schema, int kind, const char* icon, const char* extension) {
    tell("load_objects", {str_or(database), str_or(schema), std::to_string(kind), str_or(icon), str_or(extension)});
}

// ---- Data tools -------------------------------------------------------------------------------------

void open_executor(Connection*, const char* database, const char* schema) {
    tell("executor", {str_or(database), str_or(schema)});
    log_debug("the script executor is not part of the program yet");
}

namespace {

using Statement = CorvaneBrennicContractsDatabaseIStatement;
using Adaptable = CorvaneBrennicContractsDatabaseIAdaptable;
using Buildable = CorvaneBrennicContractsDatabaseIBuildable;

struct Dumper {
    Connection* connection;
    Ref<Statement> statement;
    Ref<Adaptable> adapter;
    Ref<Buildable> builder;
    std::string out;

    bool rows(const char* schema, const char* table, GError** error) {
        CString select(corvane_brennic_contracts_database_istatement_show_content(statement.get(), "", schema, table, "*", "", "", 0, 0));
        auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, select.get(), FALSE, error));
        if (!model) return false;
        GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
        gint n_columns = gee_collection_get_size(GEE_COLLECTION(columns));
        std::vector<std::string> names;
        std::vector<CorvaneProvidersContractsDataType> types;
        for (gint c = 0; c < n_columns; c++) {
            auto* column = static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), c));
            names.emplace_back(str_or(corvane_providers_contracts_column_model_get_name(column)));
            types.push_back(corvane_providers_contracts_column_model_get_data_type(column));
            g_object_unref(column);
        }
        std::vector<const char*> name_ptrs;
        for (auto& n : names) name_ptrs.push_back(n.c_str());
        guint n_rows = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
        for (guint r = 0; r < n_rows; r++) {
            std::vector<std::string> values;
            for (gint c = 0; c < n_columns; c++) {
                auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model.get(), c, gint(r)));
                if (!value || G_TYPE_CHECK_INSTANCE_TYPE(value.get(), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_NULL)) {
                    values.emplace_back("NULL");
                    continue;
                }
                CString text(corvane_providers_contracts_value_object_to_string(value.get()));
                values.push_back(take(corvane_brennic_contracts_database_istatement_pack_value(statement.get(), types[size_t(c)], text.get())));
            }
            std::vector<const char*> value_ptrs;
            for (auto& v : values) value_ptrs.push_back(v.c_str());
            out += take(corvane_brennic_contracts_database_istatement_build_sql_insert(statement.get(), schema, table, name_ptrs.data(),
                                                                                      n_columns, value_ptrs.data(), n_columns));
            out += "\n";
        }
        return true;
    }

    bool table(const char* database, const char* schema, const char* name, bool with_data, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names(database, schema, name));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), meta.get(), FALSE, error)) return false;
        corvane::StrV statements(corvane_brennic_contracts_database_ibuildable_build_table(builder.get(), meta.get(), TRUE));
        out += take(corvane_brennic_contracts_database_ibuildable_join_statements(statements.get())) + "\n";
        return !with_data || rows(schema, name, error);
    }

    bool view(const char* database, const char* schema, const char* name, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_view_new_with_names(database, schema, name));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), meta.get(), error)) return false;
        out += take(corvane_brennic_contracts_database_ibuildable_build_view(builder.get(), meta.get())) + "\n";
        return true;
    }

    bool routine(int kind, const char* schema, const char* name, GError** error) {
        gint column = 0;
        CString sql(corvane_brennic_contracts_database_istatement_show_source(statement.get(), CorvaneProvidersContractsDBObject(kind), "",
                                                                             schema, name, &column));
        if (!sql || !*sql.get()) return true;
        auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection, sql.get(), nullptr, error));
        if (!value) return false;
        std::string text = take(corvane_providers_contracts_value_object_to_string(value.get()));
        if (!text.empty()) out += text + ";\n\n";
        return true;
    }

    bool schema(const char* database, const char* name, bool with_data, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database, name));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), meta.get(), FALSE, error)) return false;
        out += "CREATE SCHEMA IF NOT EXISTS " + take(corvane_brennic_contracts_database_istatement_quote_identifier(statement.get(), name, "")) +
               ";\n\n";
        auto each = [&](GeeArrayList* list, const std::function<bool(CorvaneBrennicMetaModelMetaObject*)>& fn) {
            gint n = gee_collection_get_size(GEE_COLLECTION(list));
            for (gint i = 0; i < n; i++) {
                auto item = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
                if (!fn(item.get())) return false;
            }
            return true;
        };
        auto object_name = [](CorvaneBrennicMetaModelMetaObject* o) { return corvane_brennic_meta_model_meta_object_get_name(o); };
        return each(corvane_brennic_meta_model_meta_schema_get_tables(meta.get()),
                    [&](auto* o) { return table(database, name, object_name(o), with_data, error); }) &&
               each(corvane_brennic_meta_model_meta_schema_get_functions(meta.get()),
                    [&](auto* o) {
                        std::string routine_name = object_name(o);
                        std::string arguments = take(static_cast<gchar*>(gee_abstract_map_get(
                            GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_object_get_attributes(o)), "ARGUMENTS")));
                        routine_name += "(" + arguments + ")";
                        return routine(corvane_brennic_meta_model_meta_object_character(o), name, routine_name.c_str(), error);
                    }) &&
               each(corvane_brennic_meta_model_meta_schema_get_views(meta.get()),
                    [&](auto* o) { return view(database, name, object_name(o), error); });
    }

    bool database(const char* name, bool with_data, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_database_new_with_name(name));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_database(adapter.get(), meta.get(), FALSE, error)) return false;
        GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(meta.get());
        gint n = gee_collection_get_size(GEE_COLLECTION(schemas));
        for (gint i = 0; i < n; i++) {
            auto item = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), i)));
            if (!schema(name, corvane_brennic_meta_model_meta_object_get_name(item.get()), with_data, error)) return false;
        }
        return true;
    }
};

}  // namespace

void dump_object_to_file(Connection* connection, const char* path, int kind, const char* database, const char* schema,
                         const char* name, bool with_data, std::function<void(GError*)> done) {
    auto conn = corvane::retain(connection);
    auto* holder = new std::function<void(GError*)>(std::move(done));
    GTask* task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(GError*)>> fn(static_cast<std::function<void(GError*)>*>(data));
        GError* error = nullptr;
        g_task_propagate_boolean(G_TASK(result), &error);
        if (*fn) (*fn)(error);
        if (error) g_error_free(error);
    }, holder);
    corvane::run_in_thread(task, [conn, path = std::string(str_or(path)), kind, db = std::string(str_or(database)),
                                  sc = std::string(str_or(schema)), nm = std::string(str_or(name)), with_data](GTask* t, GCancellable*) {
        Dumper d{conn.get(), adopt(corvane_brennic_contracts_database_iconnection_statement(conn.get())),
                 adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get())),
                 adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get())), {}};
        GError* error = nullptr;
        bool ok = false;
        switch (kind) {
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: ok = d.table(db.c_str(), sc.c_str(), nm.c_str(), with_data, &error); break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: ok = d.view(db.c_str(), sc.c_str(), nm.c_str(), &error); break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: ok = d.routine(kind, sc.c_str(), nm.c_str(), &error); break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: ok = d.schema(db.c_str(), nm.c_str(), with_data, &error); break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: ok = d.database(nm.c_str(), with_data, &error); break;
        default:
            g_set_error(&error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, _("Objects of this kind cannot be dumped."));
            break;
        }
        // The file is replaced whole, or not at all.
        if (ok) ok = g_file_set_contents(path.c_str(), d.out.c_str(), gssize(d.out.size()), &error);
        if (ok) g_task_return_boolean(t, TRUE);
        else g_task_return_error(t, error);
    });
    g_object_unref(task);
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
