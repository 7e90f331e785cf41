/*
 * Turns the hit selected in the object search page into an open page: its content or object list,
 * its editor, a query, or its source. Each handler first copies the hit into a local record and
 * gives up when no search page or no hit is there, then chooses by the hit's category. Pages are
 * opened through one helper, while lists and sources come from the workspace's explorer. Only the
 * source is fetched asynchronously, so its page must outlive the handler. The commands start
 * disabled and are switched by category through the update function at the end.
 */
#include "Interface/Actions/search_actions.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/IntelliSense/member_detail.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Interface/Shell/kapplication.hpp"

// The "search" group: opens the hit selected in the object search page in front.
struct _CorvaneInterfaceActionsSearchActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSearchActions, corvane_interface_actions_search_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using Workspace = CorvaneInterfaceContractsIdeIWorkspace;
using Kind = CorvaneProvidersContractsDBObject;
using corvane::adopt;
using corvane::Ref;
namespace services = corvane::repository;

// Short names for the member types, with guint as the underlying type so that they compare with a
// hit's category without casts.
enum : guint {
    kDatabase = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_DATABASE,
    kSchema = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_SCHEMA,
    kTable = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE,
    kView = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VIEW,
    kColumn = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN,
    kFunction = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION,
    kProcedure = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_PROCEDURE,
};

// Takes over a string allocated by GLib: the text is copied, the original freed, and null becomes
// an empty string. Pass only strings the caller owns, since the argument is gone afterwards.
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

Workspace* workspace_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // A group that has no application set falls back to the running one.
    if (!app) app = corvane_interface_kapplication_get_singleton();
    GtkWidget* bench = app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
    // The result is null when there is no application, no workbench, or a workbench widget that
    // lacks the interface, and callers test for that.
    if (!bench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(bench)) return nullptr;
    return corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(bench));
}

// The hit selected in the search page in front, read when the command is given.
struct Hit {
    // Both pointers are borrowed, so a Hit is meant for the length of one handler. Work that goes
    // on later must hold its own reference, as the source command does for its page. The texts are
    // copies and do not depend on the selected item.
    Workspace* workspace = nullptr;
    CorvaneInterfaceObjectsSearchView* page = nullptr;
    guint category = 0;
    std::string name, database, schema, entity, type;
    std::string arguments;  // a routine's identity arguments: which one of an overloaded name
};

// Fills the record step by step and returns false at the first thing missing. After false the
// record may be half filled, for instance with a workspace but no page, so callers must not use
// it.
bool hit_of(gpointer group, Hit& hit) {
    hit.workspace = workspace_of(group);
    auto* sheet = hit.workspace ? corvane_interface_contracts_ide_iworkspace_get_worksheet(hit.workspace) : nullptr;
    if (!CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(sheet)) return false;
    hit.page = CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(sheet);
    GObject* selected = corvane_interface_objects_search_view_get_selected(hit.page);
    if (!CORVANE_INTERFACE_INTELLI_SENSE_IS_MEMBER_DETAIL(selected)) return false;
    auto* m = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(selected);
    hit.category = corvane_interface_intelli_sense_member_detail_get_category(m);
    hit.name = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_name(m));
    hit.database = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_database(m));
    hit.schema = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_schema(m));
    hit.entity = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_entity(m));
    hit.type = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_type_name(m));
    // The signature counts as arguments only for routines. For other categories the field stays
    // empty, so code that uses it need not ask what a signature would mean there.
    if (hit.category == kFunction || hit.category == kProcedure)
        hit.arguments = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_signature(m));
    return true;
}

CorvaneInterfaceObjectsExplorerView* explorer_of(Workspace* workspace) {
    auto* page = workspace ? corvane_interface_contracts_ide_iworkspace_get_explorer(workspace) : nullptr;
    // A workspace's explorer page may be of another class. That case gives null, just like having
    // no explorer.
    return CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page) ? CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page) : nullptr;
}

// A new page (never one already open) of the class `type`.
Ref<GObject> open_page(const Hit& hit, GType type, const std::string& title, const char* icon, const std::string& database,
                       const std::string& schema, const std::string& object, const std::string& extend = "") {
    // The returned reference is adopted, not added to. Callers that ignore the result drop that
    // reference at once, while the query and source commands keep it to fill in the page's text.
    return adopt(services::open_page_extended(hit.workspace, type, title.c_str(), icon, database.c_str(), schema.c_str(),
                                              object.c_str(), extend.c_str()));
}

// The editor page of a category (a routine's only when the server has that kind of routine).
GType editor_of(guint category) {
    // A column leads to the editor of its table, having none of its own. The only caller asks just
    // whether a page class exists, so the view case need not tell materialized views apart; the
    // edit command does that.
    switch (category) {
    case kDatabase: return CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW;
    case kSchema: return CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW;
    case kTable:
    case kColumn: return CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW;
    case kView: return CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW;
    case kFunction: return CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW;
    case kProcedure: return CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW;
    default: return G_TYPE_INVALID;
    }
}

// ---- open ------------------------------------------------------------------------------------------

void open_activated(GSimpleAction*, GVariant*, gpointer group) {
    Hit hit;
    // Without a hit there is nothing to open, and the command ends silently.
    if (!hit_of(group, hit)) return;
    switch (hit.category) {
    case kDatabase:
    case kSchema: {
        auto* explorer = explorer_of(hit.workspace);
        if (!explorer) {
            g_critical("%s:%d: the current workspace has no object list", CORVANE_FILE_NAME, __LINE__);
            return;
        }
        // The list shows the schemas of the database, or the tables of the schema; it comes to the
        // front so that the user sees them.
        bool database = hit.category == kDatabase;
        // The kind asked for is one level below the hit. A schema hit "sales" in database "shop"
        // loads the tables listed under "shop" and "sales", while a database hit loads schemas.
        corvane_interface_objects_explorer_view_load_objects(
            explorer, hit.database.c_str(), hit.name.c_str(), database ? CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
            database ? "corvane-object-schema" : "corvane-object-table", "");
        // Comes after the load was started, and uses the same explorer page instead of opening a
        // new one.
        corvane_interface_contracts_ide_iworkspace_show_worksheet(hit.workspace, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(explorer));
        break;
    }
    case kTable:
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, hit.name, "corvane-object-table", hit.database, hit.schema, hit.name);
        break;
    case kView:
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, hit.name, "corvane-object-view", hit.database, hit.schema, hit.name);
        break;
    case kColumn:
        // A column has no content page, so its table is shown. For column "total" of "orders", the
        // title and the object are both "orders".
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, hit.entity, "corvane-object-table", hit.database, hit.schema, hit.entity);
        break;
    // Routines and the remaining categories have no content to show. The update function keeps the
    // command disabled for them.
    default: break;
    }
}

// ---- edit ------------------------------------------------------------------------------------------

// Whether the server has routines of `kind` ("function", "procedure"): the inspector's list 16.
bool server_has(CorvaneInterfaceObjectsSearchView* page, const char* kind) {
    // The search page's own connection is asked, since the hits come from that page.
    auto* connection = corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page));
    auto inspector = connection ? adopt(corvane_brennic_contracts_database_iconnection_inspector(connection))
                                : Ref<CorvaneBrennicContractsDatabaseIInspectable>();
    // Without a connection or an inspector the answer is no, so the edit command opens no routine
    // editor.
    if (!inspector) return false;
    gint count = 0;
    // The list is owned here and freed on each return. It may be null, which the loop tests along
    // with the count.
    corvane::StrV kinds(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), 16, &count));
    for (gint i = 0; kinds && i < count; i++)
        if (g_strcmp0(kinds.get()[i], kind) == 0) return true;
    return false;
}

void edit_activated(GSimpleAction*, GVariant*, gpointer group) {
    Hit hit;
    if (!hit_of(group, hit)) return;
    bool functions = server_has(hit.page, "function");
    bool procedures = server_has(hit.page, "procedure");
    switch (hit.category) {
    case kDatabase:
        // A database hit names itself at each level: "shop" is passed as database, schema and
        // object.
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW, hit.name, "corvane-object-database", hit.name, hit.name, hit.name);
        break;
    case kSchema:
        // A schema hit is its own schema, so its name takes the place of the schema as well as the
        // object.
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, hit.name, "corvane-object-schema", hit.database, hit.name, hit.name);
        break;
    case kTable:
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, hit.name, "corvane-object-table", hit.database, hit.schema, hit.name);
        break;
    case kView:
        // A materialized view has an editor of its own.
        open_page(hit, hit.type == "MATERIALIZED VIEW" ? CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW : CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, hit.name,
                  "corvane-object-view", hit.database, hit.schema, hit.name);
        break;
    case kColumn:
        // The table that owns the column is opened, with the entity as title and object.
        open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, hit.entity, "corvane-object-table", hit.database, hit.schema, hit.entity);
        break;
    // A routine opens with its identity arguments: the overload of the hit, as the object list does.
    case kFunction:
        // A server that lacks this kind of routine gets no page, and the command does nothing.
        if (functions)
            open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW, services::routine_title(hit.name, hit.arguments), "corvane-object-function",
                      hit.database, hit.schema, hit.name, hit.arguments);
        break;
    case kProcedure:
        if (procedures)
            open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW, services::routine_title(hit.name, hit.arguments), "corvane-object-procedure",
                      hit.database, hit.schema, hit.name, hit.arguments);
        break;
    default: break;
    }
}

// ---- query -----------------------------------------------------------------------------------------

// The connection of the object list (the search page's when the workspace has none).
CorvaneBrennicContractsDatabaseIConnection* list_connection(const Hit& hit) {
    // The explorer's connection comes first. The search page's is used when there is no explorer
    // or when the explorer has no connection, and that one may be null too, so the caller tests
    // the result.
    if (auto* explorer = explorer_of(hit.workspace))
        if (auto* connection = corvane_interface_mixin_iexploration_get_dbclient(CORVANE_INTERFACE_MIXIN_IEXPLORATION(explorer)))
            return connection;
    return corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(hit.page));
}

void query_activated(GSimpleAction*, GVariant*, gpointer group) {
    Hit hit;
    if (!hit_of(group, hit)) return;
    int limit = services::records_limit();
    corvane::CString title(g_strdup_printf(_("%s - Query"), hit.name.c_str()));
    // The page is opened before the statement is built, so the user gets a query page even when no
    // statement can be made. The reference is kept for setting the text at the end.
    auto page = open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title.get(), "corvane-object-query", hit.database, hit.schema, hit.name);
    std::string schema, table, columns = "*";
    switch (hit.category) {
    case kDatabase:
    case kSchema:
        // A template for the user to complete.
        schema = hit.name;
        // Together with the schema line above, a database or schema hit "sales" gives schema
        // "sales" and this marker as the table. The marker also makes the table name non-empty, so
        // the statement is built.
        table = "<NAME>";
        break;
    case kTable:
    case kView:
        schema = hit.schema;
        table = hit.name;
        break;
    case kColumn:
        schema = hit.schema;
        table = hit.entity;
        // Narrows the query to the column that was found: a hit "total" in "orders" selects
        // "total" from "orders" instead of all columns.
        columns = hit.name;
        break;
    // Routines and other categories leave the table empty, which skips the statement below and
    // leaves the page with empty text.
    default: break;
    }
    std::string sql;
    auto* connection = list_connection(hit);
    // The statement object comes from the connection, so the text follows that server's dialect.
    // The records limit is passed along to bound the rows.
    if (!table.empty() && connection) {
        auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
        if (statement)
            sql = take(corvane_brennic_contracts_database_istatement_show_content(statement.get(), hit.database.c_str(), schema.c_str(),
                                                                                  table.c_str(), columns.c_str(), "", "", 0, limit));
    }
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page.get()))
        corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page.get()), sql.c_str());
}

// ---- source ----------------------------------------------------------------------------------------

// The object kind whose source a category has; UNKNOWN for those that have none (columns, variables,
// key words).
Kind source_kind(guint category) {
    // A column is left to the default although the other commands send it to its table.
    switch (category) {
    case kDatabase: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE;
    case kSchema: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA;
    case kTable: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE;
    case kView: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW;
    case kFunction: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION;
    case kProcedure: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE;
    default: return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN;
    }
}

// The name the database operations take for a hit: a routine read from the server (it has its
// schema) is named with its identity arguments, so that an overloaded name means the overload of the
// hit, the one without arguments too.
std::string object_name(const Hit& hit) {
    const bool routine = hit.category == kFunction || hit.category == kProcedure;
    // With a schema, name "add" and arguments "integer, integer" give "add(integer, integer)", and
    // a routine without arguments gives "add()". Without a schema the bare name is returned, as it
    // is for categories that are not routines.
    return routine && !hit.schema.empty() ? hit.name + "(" + hit.arguments + ")" : hit.name;
}

void source_activated(GSimpleAction*, GVariant*, gpointer group) {
    Hit hit;
    if (!hit_of(group, hit)) return;
    // The name with arguments goes into the title and the source request, while the page itself is
    // opened with the plain name.
    const std::string object = object_name(hit);
    corvane::CString title(g_strdup_printf(_("%s - Source"), object.c_str()));
    auto page = open_page(hit, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title.get(), "corvane-object-query", hit.database, hit.schema, hit.name);
    Kind kind = source_kind(hit.category);
    auto* explorer = explorer_of(hit.workspace);
    // The page is already open at this point. A category without a source kind, or a workspace
    // without an explorer, ends the command with no text set.
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN || !explorer) return;
    // Carries a counted reference to the page across the asynchronous read, since the local one
    // ends with this handler.
    struct Call {
        Ref<GObject> page;
    };
    corvane_interface_mixin_iexploration_object_source_async(
        CORVANE_INTERFACE_MIXIN_IEXPLORATION(explorer), kind, hit.database.c_str(), hit.schema.c_str(), object.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes the record back from the raw pointer, so it is deleted, and the page reference
            // released, on the failure path as well as on success.
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            corvane::Error error;
            corvane::CString text(
                corvane_interface_mixin_iexploration_object_source_finish(CORVANE_INTERFACE_MIXIN_IEXPLORATION(source), result, error.out()));
            // Null text means failure. The error may still be unset, in which case the message
            // ends after its colon.
            if (!text) {
                corvane::CString message(g_strdup_printf(_("Fetch object's source failed: %s"), error ? error->message : ""));
                services::show_error(message.get(), "");
                return;
            }
            // The page may have been closed while the source was read.
            if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(call->page.get()) && gtk_widget_get_parent(GTK_WIDGET(call->page.get())))
                corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(call->page.get()), text.get());
        },
        new Call{page});
}

const GActionEntry entries[] = {
    {"open", open_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"edit", edit_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"query", query_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"source", source_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_search_actions_class_init(CorvaneInterfaceActionsSearchActionsClass*) {}

static void corvane_interface_actions_search_actions_init(CorvaneInterfaceActionsSearchActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "search", _("Search view"), _("Search view actions"), entries, G_N_ELEMENTS(entries));
    // Nothing is selected before a search.
    GActionMap* map = G_ACTION_MAP(corvane_interface_actions_actions_base_get_group(base));
    // Looks the actions up by the names in the entry table, so the setup above must have added
    // them first. A new entry in the table is disabled here without further code.
    for (const auto& e : entries) g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(map, e.name)), FALSE);
}

CorvaneInterfaceActionsSearchActions* corvane_interface_actions_search_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SEARCH_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SEARCH_ACTIONS));
}

// Takes the category as a signed number so that a negative value can say that no hit is selected.
// The helper finds the actions by group and action name, so the caller needs no instance of this
// group.
void corvane_interface_actions_search_actions_update_commands(gint category) {
    bool any = category >= 0;
    guint c = any ? guint(category) : 0;
    // These are the categories that the open command has a case for. Change both together, or the
    // command would be enabled with nothing to do.
    bool open = c == kDatabase || c == kSchema || c == kTable || c == kView || c == kColumn;
    corvane_interface_helpers_action_helper_update_action("search", "open", open);
    // Needs both a hit and a page class for it, so adding a category to the editor lookup also
    // enables the command. The edit command then needs a matching case.
    corvane_interface_helpers_action_helper_update_action("search", "edit", any && editor_of(c) != G_TYPE_INVALID);
    corvane_interface_helpers_action_helper_update_action("search", "query", any);
    corvane_interface_helpers_action_helper_update_action("search", "source", any);
}
