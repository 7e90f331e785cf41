/*
 * Connects the database object tree to the running application: dialogs, workspace pages, the
 * object list, the executor window, settings, extensions and file choosers, plus the wording used
 * for database objects. The functions are free and keep no state of their own; they look up the
 * default application, its workbench or the main window afresh on each call that needs them. Where
 * these are missing, lookups give null or an empty string, messages go to the log, and questions
 * are answered at once with a refusal or -1. The wording functions build on each other: the kind
 * gives a noun and decides how much of database and schema is named. Answers from dialogs, file
 * choosers and the database listing come back through std::function callbacks.
 */
#include "Interface/Repository/repository_services.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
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
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/app_icons.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Extensions/extension_manager.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Providers/Contracts/db_object.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Tools/executor.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_null.hpp"

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

namespace corvane::repository {

namespace {

// Borrowed pointer, null while no default application is set or when it is of another type: the
// type check is false for null too, so callers need just one null test.
CorvaneInterfaceKApplication* application() {
    GApplication* app = g_application_get_default();
    return CORVANE_INTERFACE_IS_KAPPLICATION(app) ? CORVANE_INTERFACE_KAPPLICATION(app) : nullptr;
}

// Takes over a g_malloc'd string: copies it, then frees it. Null becomes "". Passing a borrowed
// string here would free memory that someone else still owns.
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

}  // namespace

// ---- Logging and messages --------------------------------------------------------------------------

void show_error(const char* text, const char* detail) {
    // Without a main window there is nothing to put the dialog on, so the text goes to the log and
    // is not lost.
    GtkWindow* window = corvane::ui::main_window();
    if (!window) {
        corvane_brennic_foundation_logging_service_error(nullptr, "%s %s", str_or(text), str_or(detail));
        return;
    }
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(window), str_or(text), str_or(detail));
}

void show_note(const char* text, const char* detail) {
    GtkWindow* window = corvane::ui::main_window();
    if (!window) {
        corvane_brennic_foundation_logging_service_info(nullptr, "%s %s", str_or(text), str_or(detail));
        return;
    }
    corvane_interface_dialogs_message_box_information(GTK_WIDGET(window), str_or(text), str_or(detail));
}

// `done` hears true only for the `ok` button. Without a main window it hears false before this
// function returns, so callers must be ready for an immediate answer. An empty `done` is allowed.
void ask_confirm(const char* text, const char* detail, const char* cancel, const char* ok, std::function<void(bool)> done) {
    GtkWindow* window = corvane::ui::main_window();
    if (!window) {
        if (done) done(false);
        return;
    }
    // The buttons are numbered by their position in the list: cancel is 0, ok is 1. Comparing with
    // 1 makes every other answer a refusal, so swapping the two labels would turn a cancel into
    // consent.
    corvane::ui::ask_confirm(GTK_WIDGET(window), text, detail, {str_or(cancel), str_or(ok)}, [done = std::move(done)](int answer) {
        if (done) done(answer == 1);
    });
}

// Like ask_confirm, but hands on the answer number itself. Without a main window `done` hears -1
// at once, which is no index into `buttons`; callers should test for the numbers they act on.
void ask_choice(const char* text, const char* detail, const std::vector<std::string>& buttons, std::function<void(int)> done) {
    GtkWindow* window = corvane::ui::main_window();
    if (!window) {
        if (done) done(-1);
        return;
    }
    corvane::ui::ask_confirm(GTK_WIDGET(window), text, detail, buttons, [done = std::move(done)](int answer) {
        if (done) done(answer);
    });
}

// False both when the group is not found and when the group lacks the action.
bool has_action(const char* group, const char* action) {
    GActionGroup* actions = corvane_interface_helpers_action_helper_lookup_group(group);
    return actions && g_action_group_has_action(actions, action);
}

namespace {

using Kind = CorvaneProvidersContractsDBObject;

// Kinds of the whole server, and kinds that belong to a database but to no schema.
bool server_wide(int kind) {
    // For these kinds the wording functions name neither database nor schema, even when the caller
    // passes them.
    return kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLESPACE;
}
// For these kinds a schema passed along is ignored and only the database is named.
bool outside_schemas(int kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_LANGUAGE ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SERVER ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CAST;
}

// The kind as a word of a sentence.
std::string kind_word(int kind) {
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: return _("database");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: return _("schema");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return _("table");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return _("view");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: return _("materialized view");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION: return _("function");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: return _("procedure");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE: return _("routine");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX: return _("index");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER: return _("trigger");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE: return _("sequence");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE: return _("role");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER: return _("user");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SERVER: return _("foreign server");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASS: return _("operator class");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT: return _("event trigger");
    default: break;
    }
    // Kinds without a word of their own fall back to the enum's text with hyphens turned into
    // spaces, so "some-kind" reads "some kind". Unlike the words above, this one does not go
    // through gettext here.
    corvane::CString nick(corvane_providers_contracts_db_object_to_string(Kind(kind)));
    std::string word = str_or(nick.get());
    std::replace(word.begin(), word.end(), '-', ' ');
    return word;
}

}  // namespace

// Says where an object lives, or "" when there is nothing to say. A table with database "shop" and
// schema "public" gives: of the schema “public” in the database “shop”. With an empty schema, or
// for an event trigger, it gives: in the database “shop”.
std::string place_words(int kind, const std::string& database, const std::string& schema) {
    if (server_wide(kind) || database.empty()) return "";
    // The longer phrase takes the schema first and the database second, the reverse of the
    // parameter order. A translation has to keep both placeholders matched to these arguments.
    corvane::CString text(outside_schemas(kind) || schema.empty()
                              ? g_strdup_printf(_("in the database “%s”"), database.c_str())
                              : g_strdup_printf(_("of the schema “%s” in the database “%s”"), schema.c_str(), database.c_str()));
    return text.get();
}

// The short form of place_words, under the same conditions: "shop.public" for a table, "shop" for
// a schema or when no schema is given, "" for a role. Names are joined without quoting.
std::string dotted_place(int kind, const std::string& database, const std::string& schema) {
    if (server_wide(kind) || database.empty()) return "";
    return outside_schemas(kind) || schema.empty() ? database : database + "." + schema;
}

// Joins noun, name and place, for example: the table “orders” of the schema “public” in the
// database “shop”. For a role the place is empty, and the test below keeps a trailing space off
// the end.
std::string object_words(int kind, const std::string& database, const std::string& schema, const std::string& name) {
    corvane::CString named(g_strdup_printf(_("the %s “%s”"), kind_word(kind).c_str(), name.c_str()));
    const std::string place = place_words(kind, database, schema);
    return place.empty() ? std::string(named.get()) : std::string(named.get()) + " " + place;
}

// The text belongs to gettext; callers must not free it.
const char* backup_advice() { return _("Suggest you backup your data before do this action."); }

// ---- Application and shell -------------------------------------------------------------------------

Workspace* current_workspace() {
    // Null at any step ends the lookup: no application, no workbench, or a workbench that does not
    // implement the interface asked for the workspace.
    auto* app = application();
    auto* bench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(bench)) return nullptr;
    return corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(bench));
}

const char* object_icon(int kind) {
    // The kind is used directly as an index, so the icon table must stay in the order of the kind
    // enum. The range check gives negative or too large kinds the fallback icon and keeps them
    // from reading outside the table.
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

// Lets extensions take part in a popup menu by emitting "hook-popup-menu" on the extension
// manager's interface object, with the pane first and the menu second. The signal is found by name
// at run time, so name and argument types must match its declaration.
void emit_popup_hook(GtkWidget* pane, GtkPopoverMenu* popover) {
    auto* app = application();
    auto* extensions = app ? corvane_interface_kapplication_get_extensions(app) : nullptr;
    if (!extensions) return;
    g_signal_emit_by_name(corvane_interface_extensions_extension_manager_get_ext_iface(extensions), "hook-popup-menu", pane, popover);
}

// The limit from the data grid settings, or 1000 when no settings are available.
int records_limit() {
    auto* setting = corvane_brennic_helpers_service_helper_setting();
    if (!setting) return 1000;
    int limit = corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(
        corvane_brennic_contracts_setting_user_setting_get_datagrid(setting));
    // The settings reference is released only after the number has been read out of its data grid
    // part.
    g_object_unref(setting);
    return limit;
}

// ---- Worksheet pages -------------------------------------------------------------------------------

GObject* open_page(Workspace* workspace, GType type, const char* title, const char* icon, const char* database, const char* schema,
                   const char* object) {
    return open_page_extended(workspace, type, title, icon, database, schema, object, "");
}

// Puts the arguments in the title so that overloads can be told apart: "total" with "integer,
// text" becomes "total(integer, text)". Without arguments the bare name stays, with no empty
// parentheses.
std::string routine_title(const std::string& name, const std::string& arguments) {
    return arguments.empty() ? name : name + "(" + arguments + ")";
}

GObject* open_page_extended(Workspace* workspace, GType type, const char* title, const char* icon, const char* database,
                            const char* schema, const char* object, const char* extend) {
    // Null is returned for a missing workspace or a type of 0, so callers must check the result.
    // Null strings are passed on as "" below.
    if (!workspace || !type) return nullptr;
    return G_OBJECT(corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, str_or(title), str_or(icon), str_or(database),
                                                                         str_or(schema), str_or(object), str_or(extend), FALSE));
}

// Reports what an object list page is showing. The three outputs are written only when the result
// is true, and their pointers must not be null then. Pages of another type and lists without a
// connection give false.
bool explorer_listing(GObject* page, int* kind, std::string* database, std::string* schema) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page)) return false;
    auto* view = CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page);
    if (!corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view))) return false;
    *kind = corvane_interface_objects_explorer_view_get_kind(view);
    *database = str_or(static_cast<const char*>(g_object_get_data(page, "object-database")));
    *schema = str_or(static_cast<const char*>(g_object_get_data(page, "object-schema")));
    return true;
}

// Does nothing when there is no workspace or its explorer is not an object list view.
void reload_explorer(Workspace* workspace) {
    auto* explorer = workspace ? corvane_interface_contracts_ide_iworkspace_get_explorer(workspace) : nullptr;
    if (CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(explorer))
        corvane_interface_objects_explorer_view_reload(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(explorer));
}

// ---- Data tools -------------------------------------------------------------------------------------

void open_executor(Connection* connection, const char* database, const char* schema) {
    if (!connection) return;
    auto* window = corvane_interface_executor_new();
    // The window gets its connection, database and schema before it is presented. Without a main
    // window it still opens, just not tied to a parent.
    corvane_interface_executor_initialize(window, connection, str_or(database), str_or(schema));
    if (GtkWindow* parent = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    gtk_window_present(GTK_WINDOW(window));
}

// Calls `done` with the database names sorted by byte value, so "Zoo" comes before "apple". On
// failure the list is empty and the error is set. The error is freed right after `done` returns; a
// callback that needs it longer must copy it.
void list_databases(Connection* connection, std::function<void(std::vector<std::string>, GError*)> done) {
    // A C callback cannot capture, so `done` travels as the user data pointer, in a heap copy made
    // at the end of this call.
    corvane_interface_helpers_data_helper_list_databases_async(connection, [](GObject*, GAsyncResult* result, gpointer data) {
        // Takes ownership of that heap copy first, so it is deleted on leaving the callback,
        // whether the listing worked or not.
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

// Turns an object name into a single file name: control characters and both slashes become "_", so
// "a/b" gives "a_b" and cannot point into another folder. Null, "", "." and ".." give "_", and a
// leading dot is replaced, so ".cfg" gives "_cfg". Different names can end up the same.
std::string safe_file_name(const char* name) {
    std::string out;
    for (const char* c = str_or(name); *c; c++) {
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed, count
        // as below 0x20 and be replaced.
        unsigned char u = static_cast<unsigned char>(*c);
        out += (u < 0x20 || u == 0x7f || *c == '/' || *c == '\\') ? '_' : *c;
    }
    if (out.empty() || out == "." || out == "..") return "_";
    // No hidden file either.
    if (out[0] == '.') out[0] = '_';
    return out;
}

// ---- File choosers ----------------------------------------------------------------------------------

void choose_save_file(const char* title, const char* accept, const char* initial_name, std::function<void(GFile*, GError*)> done) {
    corvane::shell::FileChoice choice{.kind = corvane::shell::FileChoice::Kind::Save, .title = title, .accept = accept,
                                      .filters = file_filters(), .initial_name = str_or(initial_name), .modal = true};
    corvane::shell::choose_file(corvane::ui::main_window(), choice, std::move(done));
}

void choose_folder(const char* title, const char* accept, const char* initial_folder, std::function<void(GFile*, GError*)> done) {
    // Null or "" means no starting folder. `folder` holds the reference until this function
    // returns, while `choice` is given just the plain pointer.
    auto folder = adopt(initial_folder && *initial_folder ? g_file_new_for_path(initial_folder) : nullptr);
    corvane::shell::FileChoice choice{.kind = corvane::shell::FileChoice::Kind::Folder, .title = title, .accept = accept,
                                      .initial_folder = folder.get(), .modal = true};
    corvane::shell::choose_file(corvane::ui::main_window(), choice, std::move(done));
}

// ---- File panes -------------------------------------------------------------------------------------

GtkWidget* visible_file_pane(Workspace* workspace) {
    // Gives the file pane only if it is the page now showing in the frame; one hidden behind
    // another page counts as none. The result carries its own reference, which the caller must
    // release.
    if (!workspace) return nullptr;
    // The frame comes with a reference, which `adopt` drops on return. The type check also covers
    // a null frame.
    auto frame = adopt(corvane_interface_contracts_ide_iworkspace_get_frame(workspace, 2));
    if (!PANEL_IS_FRAME(frame.get())) return nullptr;
    PanelWidget* page = panel_frame_get_visible_child(PANEL_FRAME(frame.get()));
    GtkWidget* child = page ? panel_widget_get_child(page) : nullptr;
    return CORVANE_INTERFACE_PANES_IS_FILE_PANE(child) ? GTK_WIDGET(g_object_ref(child)) : nullptr;
}

std::string workspace_folder(CorvaneProvidersContractsServer* server) {
    std::string documents = documents_folder();
    // An empty result means that the documents folder or the server is not known; callers must not
    // use it as a path.
    if (documents.empty() || !server) return {};
    return take(corvane_interface_workspace_build_folder(documents.c_str(), server));
}

}  // namespace corvane::repository
