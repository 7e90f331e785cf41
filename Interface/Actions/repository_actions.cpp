/*
 * Carries out the commands of the object tree and of the file pane. Object commands that need the
 * selection fill a Target first, which ties together workspace, tree, row and meta object, and
 * then pick a page, a statement or a tree operation by the kind of the object. update_commands
 * applies the same helpers to decide which commands are sensitive, so the menus and the handlers
 * have to be changed together. Questions, statements and dumps finish in callbacks; these hold
 * their own references and copied names, because the Target is gone and the selection may have
 * moved by then.
 */
#include "Interface/Actions/repository_actions.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Helpers/clipboard_text.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Contracts/iexploration.hpp"

#include <glib/gi18n-lib.h>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/attach_database_dialog.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Repository/repository_services.hpp"

namespace services = corvane::repository;
using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;
using Repository = CorvaneInterfaceContractsIdeIRepository;
using Workspace = CorvaneInterfaceContractsIdeIWorkspace;
using Kind = CorvaneProvidersContractsDBObject;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

struct _CorvaneInterfaceActionsRepositoryActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsRepositoryActions, corvane_interface_actions_repository_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

const GActionEntry CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS_action_entries[] = {
    {"append", corvane_interface_actions_repository_actions_action_object_append, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"query", corvane_interface_actions_repository_actions_action_object_query, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"open", corvane_interface_actions_repository_actions_action_object_open, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"edit", corvane_interface_actions_repository_actions_action_object_edit, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rename", corvane_interface_actions_repository_actions_action_object_rename, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"attach", corvane_interface_actions_repository_actions_action_object_attach, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"detach", corvane_interface_actions_repository_actions_action_object_detach, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"truncate", corvane_interface_actions_repository_actions_action_object_truncate, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"delete", corvane_interface_actions_repository_actions_action_object_delete, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"refresh", corvane_interface_actions_repository_actions_action_object_refresh, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"source", corvane_interface_actions_repository_actions_action_object_source, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"dump_all", corvane_interface_actions_repository_actions_action_object_dump_all, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"dump_structure", corvane_interface_actions_repository_actions_action_object_dump_structure, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"executor", corvane_interface_actions_repository_actions_action_object_executor, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"cut", corvane_interface_actions_repository_actions_action_object_cut, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"copy", corvane_interface_actions_repository_actions_action_object_copy, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"paste", corvane_interface_actions_repository_actions_action_object_paste, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"copy_full_name", corvane_interface_actions_repository_actions_action_object_copy_full_name, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"copy_short_name", corvane_interface_actions_repository_actions_action_object_copy_short_name, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"file-delete", corvane_interface_actions_repository_actions_action_file_delete, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"file-location", corvane_interface_actions_repository_actions_action_file_location, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"file-open", corvane_interface_actions_repository_actions_action_file_open, nullptr, nullptr, nullptr, {0, 0, 0}},
};

namespace {

// Commands that need a tool that is not part of the program yet; its line turns true with it.
const corvane::shell::Availability tools[] = {
    {"executor", true},                                 // the SQL-script executor
    {"cut", false}, {"copy", false}, {"paste", false},  // a clipboard of tree objects
};

}  // namespace

static void corvane_interface_actions_repository_actions_class_init(CorvaneInterfaceActionsRepositoryActionsClass*) {}

static void corvane_interface_actions_repository_actions_init(CorvaneInterfaceActionsRepositoryActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "repository", _("Object tree"),
                                                 _("Object tree actions"), CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS_action_entries,
                                                 CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS_ACTION_ENTRIES_LENGTH);
    // The commands listed as false stay off for good: update_commands names none of them, so no
    // change of selection turns them on.
    corvane::shell::apply_availability(base, tools, G_N_ELEMENTS(tools));
    // The commands on the selected row follow the selection (corvane::repository::update_commands);
    // nothing is selected yet.
    GSimpleActionGroup* group = corvane_interface_actions_actions_base_get_group(base);
    // These are the same five commands that update_commands switches on again. The result of the
    // lookup is used without a test, so each name has to exist in the entry table.
    for (const char* name : {"open", "edit", "append", "source", "truncate"})
        g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(group), name)), FALSE);
}

CorvaneInterfaceActionsRepositoryActions* corvane_interface_actions_repository_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_REPOSITORY_ACTIONS));
}

namespace {

// For strings the caller owns: the text is copied and the original freed, so a borrowed string
// must not be passed. NULL becomes an empty string, which the callers test for with empty().
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// What a command works on: the selected row of the current workspace's object tree and its object.
struct Target {
    Workspace* workspace = nullptr;  // borrowed
    Ref<Repository> repository;
    Ref<GtkTreeListRow> row;
    Ref<MetaObject> object;  // none when the row's item is no meta object

    // A folder answers with the kind it groups and an object with its own, so a folder of tables
    // and a single table both give TABLE. Callers that must tell the two apart ask folder() as
    // well. A row without a meta object gives UNKNOWN, which ends in the default branch of the
    // switches below.
    Kind kind() const {
        if (!object) return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN;
        if (folder())
            return corvane_brennic_meta_model_meta_classify_get_kind(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(object.get()));
        return corvane_brennic_meta_model_meta_object_character(object.get());
    }
    bool folder() const { return object && CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(object.get()); }
    // This and the next two read from the object without testing that there is one, so callers go
    // through selected_object() or test object first.
    const char* name() const { return corvane_brennic_meta_model_meta_object_get_name(object.get()); }
    const char* schema() const { return corvane_brennic_meta_model_meta_object_get_schema(object.get()); }
    const char* database() const { return corvane_brennic_meta_model_meta_object_get_database(object.get()); }
    // The tree's own connection wins and the workspace's is the fallback; something that is no
    // IConnection counts as none. The pointer is borrowed, so a command that goes on after it
    // returns has to retain it.
    Connection* connection() const {
        GObject* c = repository ? corvane_interface_contracts_ide_irepository_get_connection(repository.get()) : nullptr;
        if (!c && workspace) c = corvane_interface_contracts_ide_iworkspace_get_connection(workspace);
        return CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(c) ? CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(c) : nullptr;
    }
    // Empty when there is no connection or no server. A test such as provider() == "SQLite" is
    // then false, which keeps detach and attach from running.
    std::string provider() const {
        Connection* c = connection();
        auto* server = c ? corvane_brennic_contracts_database_iconnection_get_server(c) : nullptr;
        return corvane::str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr);
    }
    // The name the statement generator takes: routines carry their argument types.
    std::string statement_name() const {
        std::string text = name();
        if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object.get())) {
            GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object.get());
            // The attribute's presence decides, not its content. A function calc with the
            // arguments "integer, text" becomes calc(integer, text), and one whose ARGUMENTS entry
            // is empty becomes calc(), which still marks it as a routine.
            if (corvane::brennic::meta::map_has(attributes, "ARGUMENTS"))
                text += "(" + corvane::brennic::meta::map_get(attributes, "ARGUMENTS") + ")";
        }
        return text;
    }
};

// The selected row; false when there is none.
bool selected(Target& t) {
    // The target is filled from the outside in, and a false result can leave it half filled: with
    // a tree but no selected row, workspace and repository are set already. Refresh and attach
    // depend on this, so the row must stay the last thing looked for.
    t.workspace = services::current_workspace();
    auto* repository = t.workspace ? corvane_interface_contracts_ide_iworkspace_get_repository(t.workspace) : nullptr;
    if (!repository) return false;
    t.repository = corvane::retain(repository);
    GtkTreeListRow* row = nullptr;
    if (!corvane_interface_contracts_ide_irepository_tree_list_selected(repository, &row) || !row) return false;
    // The tree hands the row out with a reference of its own, which adopt takes over without
    // adding another.
    t.row = corvane::adopt(row);
    GObject* item = G_OBJECT(gtk_tree_list_row_get_item(row));
    // gtk_tree_list_row_get_item returns a new reference. The target adds its own through retain
    // and the unref below gives the first one back, which also covers an item that is no meta
    // object.
    if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item)) t.object = corvane::retain(MO(item));
    if (item) g_object_unref(item);
    return true;
}

// Selected row with a meta object.
bool selected_object(Target& t) { return selected(t) && t.object; }

// The icon follows from the kind of the row. The returned reference belongs to the caller;
// commands with nothing more to do on the page simply ignore the result, which drops it.
Ref<GObject> open_page(const Target& t, GType type, const char* title, const char* database, const char* schema, const char* object) {
    return corvane::adopt(services::open_page(t.workspace, type, title, services::object_icon(t.kind()), database, schema, object));
}

// The editor page class and the new object's title of a kind; false for kinds without an editor.
bool editor_of(const Target& t, GType* type, const char** title) {
    // Folders get through here as well, since kind() answers for them; append needs that, while
    // edit has to shut them out itself. On false neither out parameter has been written, so
    // callers start them with an invalid type and NULL.
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
        // SQLite has no statement that creates a database: one is a file that is opened or
        // attached. The attach and detach commands stand in for the editor there.
        if (t.provider() == "SQLite") return false;
        *type = CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW, *title = _("New database");
        return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE: *type = CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW, *title = _("New function"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX: *type = CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, *title = _("New index"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED:
        *type = CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW, *title = _("New materialized view");
        return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: *type = CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW, *title = _("New procedure"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE: *type = CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW, *title = _("New role"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: *type = CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, *title = _("New schema"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: *type = CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, *title = _("New table"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER: *type = CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW, *title = _("New trigger"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER: *type = CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW, *title = _("New user"); return true;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: *type = CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, *title = _("New view"); return true;
    default: return false;
    }
}

// The page Open shows for the row: the content of a table or view, the objects of a database or
// schema in the object list, the text of a query; none for other rows and for folders.
GType open_page_of(const Target& t) {
    // G_TYPE_INVALID is zero, so callers can use the result as a yes or no.
    if (!t.object || t.folder()) return G_TYPE_INVALID;
    // action_object_open switches over the same kinds again, so a kind added here needs a case
    // there too. A materialized view is not among them: it can be edited and its source shown, but
    // Open is greyed for it.
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_QUERY: return CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: return CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW;
    default: return G_TYPE_INVALID;
    }
}

// Whether View source has a script for the row.
bool has_source(const Target& t) {
    if (!t.object || t.folder()) return false;
    // These are the kinds for which action_object_source has a case. One that is listed only here
    // would enable the command and open a page that gets no script.
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: return true;
    default: return false;
    }
}

// The format needs exactly one %s, which takes the message. The error must be set, since its
// message is read without a test.
void show_failure(const char* format, const GError* error) {
    corvane::CString text(g_strdup_printf(format, error->message));
    services::show_error(text.get(), "");
}

// Runs one statement on the connection without blocking; `done` gets NULL or the error.
void run_statement(Connection* connection, const std::string& sql, std::function<void(GError*)> done) {
    // A C callback carries a single pointer, so the function object moves to the heap. The
    // callback puts it back under a unique_ptr at once and so frees it after its one call.
    auto* holder = new std::function<void(GError*)>(std::move(done));
    corvane_brennic_contracts_database_iconnection_execute_no_query_async(connection, sql.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(GError*)>> fn(static_cast<std::function<void(GError*)>*>(data));
            GError* error = nullptr;
            corvane_brennic_contracts_database_iconnection_execute_no_query_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                                   result, &error);
            // The error stays owned here and is freed as soon as `done` returns, so `done` may
            // read it but must not keep it.
            if (*fn) (*fn)(error);
            if (error) g_error_free(error);
        }, holder);
}

// Used as a temporary inside a call, the returned reference lives until the end of the whole
// expression, long enough for the generator to return its text.
Ref<CorvaneBrennicContractsDatabaseIStatement> statement_of(Connection* connection) {
    return corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
}

}  // namespace

// ---- object commands -------------------------------------------------------------------------------

void corvane_interface_actions_repository_actions_action_object_append(GSimpleAction*, GVariant*, gpointer) {
    // A folder is welcome here, unlike in edit: its kind says what to create, and its database and
    // schema say where.
    Target t;
    if (!selected_object(t)) return;
    GType type = G_TYPE_INVALID;
    const char* title = nullptr;
    if (!editor_of(t, &type, &title)) return;
    open_page(t, type, title, t.database(), t.schema(), "");
}

void corvane_interface_actions_repository_actions_action_object_edit(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    // A folder is no object of its own to edit.
    if (!selected_object(t) || t.folder()) return;
    GType type = G_TYPE_INVALID;
    const char* title = nullptr;
    if (!editor_of(t, &type, &title)) return;
    // The object's own name takes the place of the level it stands for. A database shop opens as
    // shop, shop, shop; a schema sales in it as shop, sales, sales; a table orders in that as
    // shop, sales, orders.
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: open_page(t, type, t.name(), t.name(), t.name(), t.name()); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: open_page(t, type, t.name(), t.database(), t.name(), t.name()); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: {
        // A routine is named by its identity arguments too: an overloaded name opens the one selected.
        GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(t.object.get());
        std::string arguments = corvane::brennic::meta::map_get(attributes, "ARGUMENTS");
        // The adopted page is dropped at the end of the statement. Without adopt the reference
        // that the call returns would never be released.
        corvane::adopt(services::open_page_extended(t.workspace, type, services::routine_title(t.name(), arguments).c_str(),
                                                    services::object_icon(t.kind()), t.database(), t.schema(), t.name(), arguments.c_str()));
        break;
    }
    default: open_page(t, type, t.name(), t.database(), t.schema(), t.name()); break;
    }
}

void corvane_interface_actions_repository_actions_action_object_open(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    // Repeats the condition under which update_commands enables the command, so an activation that
    // comes by another way does nothing for a row without a page.
    if (!selected_object(t) || t.folder() || !open_page_of(t)) return;
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
        open_page(t, CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, t.name(), t.database(), t.schema(), t.name());
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_QUERY:
        open_page(t, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, t.name(), t.database(), t.schema(), t.name());
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: {
        std::string provider = t.provider();
        // MySQL and MariaDB have no schema level between database and table, so a database there
        // lists its tables straight away, just as a schema does elsewhere. With other providers a
        // database lists its schemas first.
        bool schemas = t.kind() == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE && provider != "MySQL" && provider != "MariaDB";
        auto* explorer = t.workspace ? corvane_interface_contracts_ide_iworkspace_get_explorer(t.workspace) : nullptr;
        // No page is opened for these kinds: the list loads into the explorer the workspace
        // already has. The type test also fails for NULL, so a workspace without one is left
        // alone.
        if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(explorer)) break;
        corvane_interface_objects_explorer_view_load_objects(
            CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(explorer), corvane::str_or(t.database()), corvane::str_or(t.name()),
            schemas ? CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
            schemas ? "corvane-object-schema" : "corvane-object-table", "");
        break;
    }
    default: break;
    }
}

void corvane_interface_actions_repository_actions_action_object_query(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected_object(t)) return;
    Connection* connection = t.connection();
    // Tested before the page opens, because the statement text comes from the connection and an
    // empty page would be of no use.
    if (!connection) return;
    corvane::CString title(g_strdup_printf(_("%s - Query"), t.name()));
    auto page = open_page(t, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title.get(), t.database(), t.schema(), "");
    // <NAME> is a placeholder for the user to replace. It stays in the text unless the row is a
    // table or view of its own: for a database or schema called sales the statement names the
    // schema sales and the table <NAME>.
    std::string schema = t.schema(), table = "<NAME>";
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: schema = t.name(); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
        // The name of a folder is not that of a table, so a folder of tables or views keeps the
        // placeholder.
        if (!t.folder()) table = t.name();
        break;
    default: break;
    }
    // The connection's statement generator writes the query, with "*" for the columns and the
    // services' record limit. The text is only placed in the worksheet; nothing is run here.
    std::string sql = take(corvane_brennic_contracts_database_istatement_show_content(
        statement_of(connection).get(), t.database(), schema.c_str(), table.c_str(), "*", "", "", 0, services::records_limit()));
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page.get()))
        corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page.get()), sql.c_str());
}

void corvane_interface_actions_repository_actions_action_object_source(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected_object(t) || t.folder()) return;
    Connection* connection = t.connection();
    // The page opens at once and its script follows when the server has answered. Without a
    // connection it stays as open_page left it.
    auto page = open_page(t, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, t.name(), t.database(), t.schema(), t.name());
    if (!connection) return;
    auto keep_connection = corvane::retain(connection);
    // The captured page holds a reference until the answer has come, so the script can still be
    // set when the user has closed the page in the meantime.
    auto show_script = [page](const std::string& script) {
        if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page.get()))
            corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page.get()), script.c_str());
    };
    auto failed = [](GError* error) { show_failure(_("Failed to dump schema: %s"), error); };
    auto adapter = corvane::adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    // Everything the answer needs, since the C callbacks below can capture nothing and this
    // function has returned by the time they run.
    struct Call {
        // Needed after the answer too: the builder that turns the filled object into SQL is taken
        // from it.
        Ref<Connection> connection;
        std::function<void(const std::string&)> show;
        std::function<void(GError*)> fail;
        // The object the adapter fills for a table or view. It stays empty for routines, whose
        // text comes from the server as it is.
        Ref<MetaObject> object;
    };
    // Each branch that starts an asynchronous call passes this pointer on, and the unique_ptr in
    // the callback frees it. A way out that starts none has to delete it here, as the empty
    // statement and the default branch do. A new case must do one or the other, exactly once.
    auto* call = new Call{keep_connection, show_script, failed, {}};
    switch (t.kind()) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: {
        // A fresh object that carries only names is filled, so the one shown in the tree is not
        // changed by reading the details.
        call->object = corvane::adopt(MO(corvane_brennic_meta_model_meta_table_new_with_names(t.database(), t.schema(), t.name())));
        corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(call->object.get()),
            FALSE, [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> c(static_cast<Call*>(data));
                GError* error = nullptr;
                if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                         result, &error)) {
                    // The error is lent to fail for the length of the call and freed here; the
                    // return keeps the builder from working on an object that was not filled.
                    c->fail(error);
                    g_error_free(error);
                    return;
                }
                auto builder = corvane::adopt(corvane_brennic_contracts_database_iconnection_builder(c->connection.get()));
                // The script of a table can be more than one statement, so the builder returns a
                // list that is joined for the page. The view branch gets a single text instead.
                corvane::StrV statements(corvane_brennic_contracts_database_ibuildable_build_table(
                    builder.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(c->object.get()), TRUE));
                c->show(take(corvane_brennic_contracts_database_ibuildable_join_statements(statements.get())));
            }, call);
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: {
        // Ordinary and materialized views share this road; the meta view is made from the names
        // alone and the branch passes no kind along.
        call->object = corvane::adopt(MO(corvane_brennic_meta_model_meta_view_new_with_names(t.database(), t.schema(), t.name())));
        corvane_brennic_contracts_database_iadaptable_fill_meta_view_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_VIEW(call->object.get()),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> c(static_cast<Call*>(data));
                GError* error = nullptr;
                if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                        result, &error)) {
                    c->fail(error);
                    g_error_free(error);
                    return;
                }
                auto builder = corvane::adopt(corvane_brennic_contracts_database_iconnection_builder(c->connection.get()));
                c->show(take(corvane_brennic_contracts_database_ibuildable_build_view(builder.get(),
                                                                                     CORVANE_BRENNIC_META_MODEL_META_VIEW(c->object.get()))));
            }, call);
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: {
        // The server's own definition of the routine, the overload of the row.
        gint column = 0;
        // statement_name() brings the argument types along, so that among calc(integer) and
        // calc(text) the statement asks for the overload of the selected row and not just for
        // calc.
        std::string sql = take(corvane_brennic_contracts_database_istatement_show_source(
            statement_of(connection).get(), t.kind(), t.database(), t.schema(), t.statement_name().c_str(), &column));
        if (sql.empty()) {
            // A name and arguments that cannot be told apart name no routine: said, not skipped.
            GError* error = g_error_new(g_quark_from_static_string("UI"), -1, _("The routine “%s” cannot be named exactly."),
                                        t.statement_name().c_str());
            // No asynchronous call has started, so no callback will come: the failure is shown
            // directly, and both the error and the call are released by hand.
            call->fail(error);
            g_error_free(error);
            delete call;
            break;
        }
        corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(connection, sql.c_str(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> c(static_cast<Call*>(data));
                GError* error = nullptr;
                auto value = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(
                    CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, &error));
                if (!value) {
                    c->fail(error);
                    g_error_free(error);
                    return;
                }
                c->show(take(corvane_providers_contracts_value_object_to_string(value.get())));
            }, call);
        break;
    }
    // Kinds without a script keep the page that was opened, and only the call has to be freed.
    default: delete call; break;
    }
}

void corvane_interface_actions_repository_actions_action_object_rename(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    // The tree renames by row, so a selected row is enough and no meta object is asked for.
    if (!selected(t)) return;
    corvane_interface_contracts_ide_irepository_tree_list_rename(t.repository.get(), t.row.get());
}

void corvane_interface_actions_repository_actions_action_object_refresh(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (selected(t)) {
        corvane_interface_contracts_ide_irepository_tree_list_refresh(t.repository.get(), t.row.get());
    } else if (t.repository) {
        // Nothing is selected, yet selected() had already stored the tree before it looked for a
        // row. A NULL row asks for a refresh that is not tied to one row.
        corvane_interface_contracts_ide_irepository_tree_list_refresh(t.repository.get(), nullptr);
    }
}

void corvane_interface_actions_repository_actions_action_object_delete(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected_object(t) || t.folder()) return;
    // The question names the object with its schema and database: objects of one name live in many.
    // A routine is named with its arguments: overloads share a name.
    corvane::CString text(g_strdup_printf(_("Are you sure to delete %s?"),
                                          services::object_words(t.kind(), corvane::str_or(t.database()), corvane::str_or(t.schema()),
                                                                 t.statement_name()).c_str()));
    // The answer applies to the tree and row of the question, whatever is current by then.
    auto repository = t.repository;
    auto row = t.row;
    // The name in the question is only text for the user; the deletion itself goes by the row, so
    // the tree and not this handler works out the statement.
    services::ask_confirm(text.get(), services::backup_advice(), _("Cancel"), _("Delete"),
                          [repository, row](bool ok) {
                              if (ok) corvane_interface_contracts_ide_irepository_tree_list_delete(repository.get(), row.get());
                          });
}

void corvane_interface_actions_repository_actions_action_object_truncate(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    // Only a table has rows to remove.
    if (!selected_object(t) || t.folder() || t.kind() != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE) return;
    Connection* connection = t.connection();
    if (!connection) return;
    corvane::CString text(g_strdup_printf(_("Are you sure to delete all rows from %s?"),
                                          services::object_words(t.kind(), corvane::str_or(t.database()), corvane::str_or(t.schema()),
                                                                 corvane::str_or(t.name())).c_str()));
    std::string detail = services::backup_advice();
    auto keep = corvane::retain(connection);
    auto repository = t.repository;
    auto row = t.row;
    // Copied into strings because the Target is destroyed when this function returns, while the
    // answer comes later. The lambda below captures by value for the same reason.
    std::string database = t.database(), schema = t.schema(), name = t.name();
    services::ask_confirm(text.get(), detail.c_str(), _("Cancel"), _("Truncate"), [=](bool ok) {
        if (!ok) return;
        std::string sql = take(corvane_brennic_contracts_database_istatement_empty_table(statement_of(keep.get()).get(), database.c_str(),
                                                                                         schema.c_str(), name.c_str()));
        // The generator may give no statement, and an empty text must not be sent to the server.
        if (sql.empty()) return;
        // The row is refreshed only after success; after a failure the table is as the tree shows
        // it, and the message is all that is needed.
        run_statement(keep.get(), sql, [repository, row](GError* error) {
            if (error) show_failure(_("Failed to truncate table: %s"), error);
            else corvane_interface_contracts_ide_irepository_tree_list_refresh(repository.get(), row.get());
        });
    });
}

void corvane_interface_actions_repository_actions_action_object_detach(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected_object(t) || t.folder()) return;
    Connection* connection = t.connection();
    // Only an attached SQLite database detaches; elsewhere the statement would drop the object.
    if (!connection || t.provider() != "SQLite") return;
    // The connection, tree and names are held for the answer, so the detach works on the database
    // of the question even if another row is selected by then.
    auto keep = corvane::retain(connection);
    auto repository = t.repository;
    Kind kind = t.kind();
    std::string database = t.database(), schema = t.schema(), name = t.name();
    services::ask_confirm(_("Are you sure to detach selected database?"), "", _("Cancel"), _("Detach"), [=](bool ok) {
        if (!ok) return;
        // With other providers this same generator call writes the statement that drops an object,
        // which is why the provider has been tested before the question is asked.
        std::string sql = take(corvane_brennic_contracts_database_istatement_drop_object(statement_of(keep.get()).get(), kind, database.c_str(),
                                                                                         schema.c_str(), name.c_str(), name.c_str()));
        if (sql.empty()) return;
        run_statement(keep.get(), sql, [repository](GError* error) {
            if (error) show_failure(_("Detach database failed: %s"), error);
            else corvane_interface_contracts_ide_irepository_tree_list_refresh(repository.get(), nullptr);
        });
    });
}

namespace {
// 'text' with inner single quotes doubled.
std::string sql_literal(const std::string& text) {
    // A quote inside the text would end the literal early, so it is doubled: it's.db becomes
    // 'it''s.db'. Other characters, backslashes among them, go in unchanged, as SQL string
    // literals give them no special meaning.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}
}  // namespace

void corvane_interface_actions_repository_actions_action_object_attach(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    // The result is ignored on purpose: attaching needs a connection but no selected row, and the
    // workspace and tree are filled in even when this gives false. The row may therefore be empty
    // further down.
    selected(t);
    Connection* connection = t.connection();
    if (!connection || t.provider() != "SQLite") return;
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    auto* dialog = corvane_interface_dialogs_attach_database_dialog_new();
    corvane_interface_dialogs_attach_database_dialog_initialize(dialog, server);
    if (auto* parent = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    auto keep = corvane::retain(connection);
    auto repository = t.repository;
    auto row = t.row;
    corvane::on(dialog, "updated", [keep, repository, row](CorvaneInterfaceDialogsAttachDatabaseDialog* dialog, const gchar* entry) {
        corvane::StrV parts(g_strsplit(corvane::str_or(entry), ",", -1));
        guint n = g_strv_length(parts.get());
        // The entry holds schema, file and key, separated by commas. "aux,/data/aux.db" gives the
        // schema aux, the file /data/aux.db and an empty key. A part that is absent becomes an
        // empty string, and the length is tested first so that nothing past the end of the list is
        // read.
        std::string schema = n > 0 ? parts.get()[0] : "", file = n > 1 ? parts.get()[1] : "", key = n > 2 ? parts.get()[2] : "";
        // The statement needs the key in plain form, so one that is recognised as encrypted is
        // decrypted first; a plain key goes in as it came.
        if (!key.empty() && corvane_brennic_helpers_password_helper_is_encrypted(key.c_str()))
            key = take(corvane_brennic_helpers_password_helper_decrypt_text(key.c_str(), nullptr));
        // Texts from outside go in as literals.
        std::string sql = "ATTACH DATABASE " + sql_literal(file) + " AS " + sql_literal(schema);
        if (!key.empty()) sql += " KEY " + sql_literal(key);
        // The statement runs on after this handler returns and the user may close the dialog
        // meanwhile. The extra reference keeps the widget valid for the destroy call at the end.
        auto window = corvane::retain(GTK_WIDGET(dialog));
        run_statement(keep.get(), sql, [repository, row, window](GError* error) {
            if (error) show_failure(_("Failed to attach database: %s"), error);
            else if (repository) corvane_interface_contracts_ide_irepository_tree_list_refresh(repository.get(), row.get());
            // The dialog closes after a failure too; the message has been asked for by then and
            // does not depend on this window.
            gtk_window_destroy(GTK_WINDOW(window.get()));
        });
    });
    gtk_window_present(GTK_WINDOW(dialog));
}

void corvane_interface_actions_repository_actions_dump_to_file(CorvaneInterfaceActionsRepositoryActions* self, gint kind,
                                                               const gchar* database, const gchar* schema, const gchar* object,
                                                               gboolean with_data) {
    g_return_if_fail(self != NULL);
    // A database or schema is whole by itself; anything else lives in a schema.
    bool needs_schema = kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE && kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA;
    // An incomplete name ends the command without a message. A database or schema may come without
    // a schema argument; a table, for example, may not.
    if (!database || !*database || !object || !*object || (needs_schema && (!schema || !*schema))) return;
    auto* workspace = services::current_workspace();
    auto* repository = workspace ? corvane_interface_contracts_ide_iworkspace_get_repository(workspace) : nullptr;
    // The tree dumps through its object operations, on its connection.
    if (!CORVANE_INTERFACE_MIXIN_IS_IEXPLORATION(repository) ||
        !corvane_interface_mixin_iexploration_get_dbclient(CORVANE_INTERFACE_MIXIN_IEXPLORATION(repository)))
        return;
    // The save dialog answers later, so the tree is held with a reference and the dump runs on the
    // tree of the moment the command was given.
    auto tree = corvane::retain(CORVANE_INTERFACE_MIXIN_IEXPLORATION(repository));
    // The object name may carry a routine's arguments, with brackets, commas and spaces, so it
    // passes through safe_file_name before it is offered as a file name.
    std::string initial = services::safe_file_name(object) + ".sql";
    // The C strings belong to the caller and may be gone when the dialog answers, so the lambda
    // captures these copies.
    std::string db = database, sc = corvane::str_or(schema), name = object;
    services::choose_save_file(_("Dump SQL"), _("Save"), initial.c_str(), [=](GFile* file, GError* error) {
        if (!file) {
            // Closing the dialog arrives as a cancelled error. That is a decision of the user, so
            // it is passed to corvane_uncaught and no failure is shown.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                corvane_uncaught(error);
                return;
            }
            corvane_brennic_foundation_logging_service_error(nullptr, "Failed to dump sql: %s", error->message);
            show_failure(_("Failed to dump sql: %s"), error);
            return;
        }
        std::string path = take(g_file_get_path(file));
        corvane_interface_mixin_iexploration_object_dump_to_file_async(
            tree.get(), path.c_str(), CorvaneProvidersContractsDBObject(kind), db.c_str(), sc.c_str(), name.c_str(), with_data, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // The path was duplicated for this callback, which now owns it; the holder frees
                // it on the failure way as well as after the note.
                corvane::CString where(static_cast<gchar*>(data));
                corvane::Error failure;
                if (!corvane_interface_mixin_iexploration_object_dump_to_file_finish(CORVANE_INTERFACE_MIXIN_IEXPLORATION(source), result,
                                                                                     failure.out())) {
                    show_failure(_("Failed to dump sql: %s"), failure.get());
                    return;
                }
                // A dump that succeeded says where its file went, and what it left out.
                corvane::CString text(g_strdup_printf(_("The dump was written to %s"), where.get()));
                const std::string left = corvane_interface_mixin_iexploration_object_dump_to_file_left_out(result);
                corvane::CString detail(left.empty() ? g_strdup("") : g_strdup_printf(_("Left out of the script: %s"), left.c_str()));
                services::show_note(text.get(), detail.get());
            },
            g_strdup(path.c_str()));
    });
}

void corvane_interface_actions_repository_actions_action_object_dump_all(GSimpleAction*, GVariant*, gpointer self) {
    Target t;
    if (!selected_object(t) || t.folder()) return;
    // The name with its arguments is passed, so the dump is of the selected overload. The
    // structure command differs only in the last argument.
    corvane_interface_actions_repository_actions_dump_to_file(CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS(self), t.kind(), t.database(),
                                                              t.schema(), t.statement_name().c_str(), TRUE);
}

void corvane_interface_actions_repository_actions_action_object_dump_structure(GSimpleAction*, GVariant*, gpointer self) {
    Target t;
    // A folder is turned away because dump_to_file works on one named object, and a folder's kind
    // would make it look like one.
    if (!selected_object(t) || t.folder()) return;
    corvane_interface_actions_repository_actions_dump_to_file(CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS(self), t.kind(), t.database(),
                                                              t.schema(), t.statement_name().c_str(), FALSE);
}

void corvane_interface_actions_repository_actions_action_object_executor(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected(t)) return;
    // The workspace's connection comes first here, the reverse of Target::connection(), which
    // prefers the tree's and now serves as the fallback.
    GObject* connection = t.workspace ? corvane_interface_contracts_ide_iworkspace_get_connection(t.workspace) : nullptr;
    // A row without a meta object is enough to open the executor; it then starts with no database
    // and no schema, as there is no object to read them from.
    services::open_executor(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection) ? CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection)
                                                                                          : t.connection(),
                            t.object ? t.database() : nullptr, t.object ? t.schema() : nullptr);
}

void corvane_interface_actions_repository_actions_action_object_cut(GSimpleAction*, GVariant*, gpointer) {
    corvane_brennic_foundation_logging_service_debug(nullptr, "Panel schema: action_object_cut clicked.");
}
void corvane_interface_actions_repository_actions_action_object_copy(GSimpleAction*, GVariant*, gpointer) {
    corvane_brennic_foundation_logging_service_debug(nullptr, "Panel schema: action_object_copy clicked.");
}
void corvane_interface_actions_repository_actions_action_object_paste(GSimpleAction*, GVariant*, gpointer) {
    corvane_brennic_foundation_logging_service_debug(nullptr, "Panel schema: action_object_paste clicked.");
}

namespace {
void copy_text(const std::string& text) {
    // GTK reaches the clipboard through a widget's display, so the main window is needed, and
    // without one nothing is copied.
    GtkWindow* window = corvane::ui::main_window();
    if (!window) return;
    corvane::ui::clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(window)), text);
}
}  // namespace

void corvane_interface_actions_repository_actions_action_object_copy_full_name(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected_object(t)) return;
    // Gives schema and name with a dot between them, such as sales.orders. The names go in as they
    // are, without quotes, and a routine comes without its arguments.
    copy_text(std::string(t.schema()) + "." + t.name());
}

void corvane_interface_actions_repository_actions_action_object_copy_short_name(GSimpleAction*, GVariant*, gpointer) {
    Target t;
    if (!selected_object(t)) return;
    copy_text(t.name());
}

// ---- file-pane commands ----------------------------------------------------------------------------

namespace corvane::repository {

void update_commands() {
    Target t;
    bool object = selected_object(t);
    GType type = G_TYPE_INVALID;
    const char* title = nullptr;
    // editor_of serves only as a yes or no here; the type and title it writes are not used.
    bool editor = object && editor_of(t, &type, &title);
    // The conditions below mirror the guards in the handlers. Append is allowed on a folder and
    // edit is not, while open_page_of and has_source turn folders away themselves. A guard changed
    // in one place has to change in the other, or a sensitive command would do nothing.
    auto set = [](const char* name, bool enabled) { corvane_interface_helpers_action_helper_update_action("repository", name, enabled); };
    set("open", object && open_page_of(t));
    set("edit", editor && !t.folder());
    set("append", editor);
    set("source", object && has_source(t));
    // Truncate empties a table; the menus of a database (and of whatever else holds no rows of its
    // own) show it, greyed.
    set("truncate", object && !t.folder() && t.kind() == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE);
}

std::string file_row_path(const char* location, GtkTreeListRow* row) {
    std::vector<std::string> names;
    // Climbs from the row to the root and stops when there is no parent. The row passed in is only
    // borrowed and so retained, while gtk_tree_list_row_get_parent returns a reference that is
    // adopted.
    for (auto current = corvane::retain(row); current; current = corvane::adopt(gtk_tree_list_row_get_parent(current.get()))) {
        auto item = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(current.get())));
        // Each parent goes in front, so the names end up with the outermost folder first. For
        // b.sql in the folder a under /w/Queries the list is [b.sql], then [a, b.sql], and the
        // path becomes /w/Queries/a/b.sql. An item that is no file adds an empty name, which
        // g_build_filename ignores.
        names.insert(names.begin(), G_IS_FILE_INFO(item.get()) ? corvane::str_or(g_file_info_get_name(G_FILE_INFO(item.get()))) : "");
    }
    std::string path = corvane::str_or(location);
    for (const auto& name : names) path = take(g_build_filename(path.c_str(), name.c_str(), nullptr));
    return path;
}

GType file_page_type(const char* path, const char** icon) {
    // The suffix test is case-sensitive, and whatever does not end in .cvn counts as SQL text. The
    // icon is set on both ways, so callers may pass an uninitialized pointer.
    if (g_str_has_suffix(corvane::str_or(path), ".cvn")) {
        *icon = "corvane-file-model";
        return CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW;
    }
    *icon = "corvane-file-sql";
    return CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW;
}

std::string file_pane_user_folder(CorvaneProvidersContractsServer* server, const char* pane_name) {
    std::string base = workspace_folder(server);
    // Without a workspace folder there is no place for the files. The empty result is what
    // action_file_location tests for before it creates anything.
    if (base.empty()) return {};
    // Only the pane named "query" maps to Queries; another name, or NULL, which g_strcmp0 accepts,
    // maps to Models.
    return take(g_build_filename(base.c_str(), g_strcmp0(pane_name, "query") == 0 ? "Queries" : "Models", nullptr));
}

}  // namespace corvane::repository

namespace {

// The file pane shown in the current workspace's left frame; a failed precondition otherwise.
Ref<GtkWidget> file_pane(Workspace** workspace) {
    *workspace = services::current_workspace();
    // The workspace has been stored by now, whether or not a pane is found. The callers test the
    // pane and return, so the critical message is the only trace of a missing one.
    auto pane = corvane::adopt(services::visible_file_pane(*workspace));
    if (!pane) g_critical("%s:%d: the visible page of the left frame is no file pane", CORVANE_FILE_NAME, __LINE__);
    return pane;
}

// The folder the file pane shows.
const char* location_of(GtkWidget* pane) {
    return corvane::str_or(corvane_interface_panes_file_pane_get_location(CORVANE_INTERFACE_PANES_FILE_PANE(pane)));
}

Ref<GtkTreeListRow> selected_file(GtkWidget* pane) {
    GtkSingleSelection* selection = CORVANE_INTERFACE_PANES_FILE_PANE(pane)->selection;
    GObject* item = selection ? G_OBJECT(gtk_single_selection_get_selected_item(selection)) : nullptr;
    // The selection only lends its item, so the row is retained: it stays valid when the selection
    // changes while a command is using it. No selection, or an item of another type, gives an
    // empty reference.
    return GTK_IS_TREE_LIST_ROW(item) ? corvane::retain(GTK_TREE_LIST_ROW(item)) : Ref<GtkTreeListRow>();
}

}  // namespace

void corvane_interface_actions_repository_actions_action_file_open(GSimpleAction*, GVariant*, gpointer) {
    Workspace* workspace = nullptr;
    auto pane = file_pane(&workspace);
    if (!pane) return;
    auto row = selected_file(pane.get());
    if (!row) {
        services::show_note(_("Select a file to open first."), "");
        return;
    }
    // A folder opens as the pane opens it: its files show beneath it.
    if (gtk_tree_list_row_is_expandable(row.get())) {
        // Only ever expands: opening a folder that is expanded already leaves it so.
        gtk_tree_list_row_set_expanded(row.get(), TRUE);
        return;
    }
    std::string path = services::file_row_path(location_of(pane.get()), row.get());
    std::string name = take(g_path_get_basename(path.c_str()));
    const char* icon = nullptr;
    GType type = services::file_page_type(path.c_str(), &icon);
    // A model file is shown by one page: the page that shows it already comes forward.
    if (type == CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW) {
        // This comes before the tree's selection is asked for, because bringing a page forward
        // needs no database.
        if (auto* shown = corvane::model::page_of_file(path.c_str())) {
            corvane::model::bring_forward(shown);
            return;
        }
    }
    // The file pane says which file to open and the object tree says where; both selections are
    // needed from here on.
    Target t;
    if (!selected(t)) {
        // The page opens on the database of the object selected in the tree.
        services::show_note(_("Select a database or one of its objects in the object tree first: the file opens on its database."),
                            "");
        return;
    }
    // The selected row may hold no meta object, and reading its database would then have nothing
    // to read from, so the page gets empty names instead.
    auto page = corvane::adopt(services::open_page(workspace, type, name.c_str(), icon, t.object ? t.database() : "",
                                                   t.object ? t.schema() : "", name.c_str()));
    // A model page reads the file and stands for it; a worksheet is bound to it.
    if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(page.get()))
        corvane_interface_objects_model_view_open_file(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(page.get()), path.c_str());
    else if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page.get()))
        corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page.get()), path.c_str());
}

void corvane_interface_actions_repository_actions_action_file_delete(GSimpleAction*, GVariant*, gpointer) {
    Workspace* workspace = nullptr;
    auto pane = file_pane(&workspace);
    if (!pane) return;
    auto row = selected_file(pane.get());
    if (!row) {
        services::show_note(_("Select a file to delete first."), "");
        return;
    }
    // Worked out before the question is asked, so a yes deletes the file that was named even if
    // another row is selected by then.
    std::string path = services::file_row_path(location_of(pane.get()), row.get());
    std::string name = take(g_path_get_basename(path.c_str()));
    // The file is gone for good: ask first.
    corvane::CString text(g_strdup_printf(_("Are you sure to delete %s ?"), name.c_str()));
    services::ask_confirm(text.get(), "", _("Cancel"), _("Delete"), [path](bool ok) {
        if (!ok) return;
        auto file = corvane::adopt(g_file_new_for_path(path.c_str()));
        GError* error = nullptr;
        // For a folder g_file_delete succeeds only when it is empty; one that still holds files
        // stays, and the reason appears in the error message.
        if (!g_file_delete(file.get(), nullptr, &error)) {
            services::show_error(_("Failed to delete file"), error->message);
            g_error_free(error);
        }
    });
}

void corvane_interface_actions_repository_actions_action_file_location(GSimpleAction*, GVariant*, gpointer) {
    Workspace* workspace = nullptr;
    auto pane = file_pane(&workspace);
    if (!pane) return;
    GObject* connection = workspace ? corvane_interface_contracts_ide_iworkspace_get_connection(workspace) : nullptr;
    // The type test is false for NULL too, so a workspace without a connection leads to a NULL
    // server here.
    auto* server = CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection)
                       ? corvane_brennic_contracts_database_iconnection_get_server(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection))
                       : nullptr;
    // Decides only the title of the chooser; the folder is picked by the same name in
    // file_pane_user_folder.
    bool query = g_strcmp0(gtk_widget_get_name(pane.get()), "query") == 0;
    std::string folder = services::file_pane_user_folder(server, gtk_widget_get_name(pane.get()));
    if (folder.empty()) {
        corvane_brennic_foundation_logging_service_debug(nullptr, "%s:%d: the connection has no workspace folder", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    // The folder is where the chooser starts, so it has to exist first. One that exists already
    // counts as success, and a new one is open to its owner only.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        // errno is read straight after the failure, before another library call can overwrite it.
        GError* error = g_error_new(G_IO_ERROR, g_io_error_from_errno(errno), "%s: %s", folder.c_str(), g_strerror(errno));
        corvane_uncaught(error);
        g_error_free(error);
        return;
    }
    services::choose_folder(query ? _("Locate query file folder...") : _("Locate model file folder..."), _("Choose"), folder.c_str(),
                            [pane](GFile* chosen, GError* error) {
        if (!chosen) {
            // A cancelled chooser is no failure to show: the pane keeps its folder and no message
            // appears.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                corvane_uncaught(error);
                return;
            }
            corvane_brennic_foundation_logging_service_error(nullptr, "Failed to relocate user folder: %s", error->message);
            show_failure(_("Failed to relocate user folder: %s"), error);
            return;
        }
        std::string path = take(g_file_get_path(chosen));
        // The lambda captured the pane with its reference, so it is still valid here even if
        // another pane has come to the front while the chooser was open.
        corvane_interface_panes_file_pane_initialize(CORVANE_INTERFACE_PANES_FILE_PANE(pane.get()), path.c_str());
    });
}
