/*
 * Carries out the commands of the object list: switching the listed kind, selecting, copying
 * names, opening pages, and dropping, renaming or dumping objects. Each handler finds the current
 * workspace's list through explorer_of and gives up without one. What is listed and which rows are
 * chosen are read as copies by listing_of and selected_rows, so later steps do not depend on the
 * page. Drops and dumps go one row at a time, each completion starting the next, and a shared
 * batch holds references to the group and the page meanwhile. The entries table binds action names
 * to handlers.
 */
#include "Interface/Actions/explorer_actions.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>
#include "Common/log.hpp"
#include "Interface/Helpers/clipboard_text.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Providers/Contracts/column_model.hpp"

struct _CorvaneInterfaceActionsExplorerActions {
    // The base instance comes first because the casts to the actions base, used throughout the
    // handlers below, rely on both structures starting at one address.
    CorvaneInterfaceActionsActionsBase parent_instance;
};

// Generates the get_type function and expects the class_init and init functions near the end of
// the file under exactly these name prefixes.
G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsExplorerActions, corvane_interface_actions_explorer_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using View = CorvaneInterfaceObjectsExplorerView;
using Workspace = CorvaneInterfaceContractsIdeIWorkspace;
using Kind = CorvaneProvidersContractsDBObject;
using corvane::adopt;
using corvane::Ref;
namespace services = corvane::repository;

// Turns a string the caller owns into a std::string and frees the original; NULL becomes "". Only
// pass memory that g_free may release, never a borrowed pointer.
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Prefers the application stored with the action group and falls back to the singleton when the
// group has none. Callers still check the result for NULL.
CorvaneInterfaceKApplication* app_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return app ? app : corvane_interface_kapplication_get_singleton();
}

// NULL without an application. The other helpers build on this, so each of them has to cope with a
// missing workbench.
GtkWidget* workbench_of(gpointer group) {
    auto* app = app_of(group);
    return app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
}

// Goes from the group to its application, the workbench and then the workspace. NULL as soon as
// one of the first two is missing or the workbench does not implement the interface.
Workspace* workspace_of(gpointer group) {
    GtkWidget* bench = workbench_of(group);
    if (!bench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(bench)) return nullptr;
    return corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(bench));
}

// The object list the current workspace names as its explorer; a warning and NULL without one.
View* explorer_of(gpointer group) {
    Workspace* workspace = workspace_of(group);
    auto* page = workspace ? corvane_interface_contracts_ide_iworkspace_get_explorer(workspace) : nullptr;
    // The check is false for NULL as well, so a missing workspace, a workspace without an explorer
    // and an explorer of another class all end in the same message.
    if (!CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page)) {
        g_critical("%s:%d: the current workspace has no object list", CORVANE_FILE_NAME, __LINE__);
        return nullptr;
    }
    return CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page);
}

// Does nothing without an application or a widget. Whoever sets "wait" has to set "default" on the
// same widget on every way out, as batch_step and dump_step do once their rows run out.
void set_cursor(gpointer group, GtkWidget* widget, const char* cursor) {
    if (auto* app = app_of(group); app && widget) corvane_interface_kapplication_update_cursor(app, widget, cursor);
}

// What the page lists, from its object data.
struct Listing {
    // listing_of fills this structure by position, so the order of these four texts, then the
    // kind, then the flag must match its brace list.
    std::string database, schema, icon, extend;
    gint kind = 0;
    bool loaded = false;  // whether a listing has succeeded (it left "object-extend")
};

// Copies the page's object data into strings of its own. The result stays valid when the page is
// listed anew, which is why the batches and callbacks below store a Listing rather than asking the
// page again.
Listing listing_of(View* view) {
    auto text = [&](const char* key) { return std::string(corvane::str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(view), key)))); };
    Listing l{text("object-database"), text("object-schema"), text("object-icon"), text("object-extend"),
              GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "object-type")), false};
    // Tests the stored pointer itself, because the copied text alone does not tell a key that was
    // never set from one set to an empty text.
    l.loaded = g_object_get_data(G_OBJECT(view), "object-extend") != nullptr;
    return l;
}

// The kinds whose rows may need their arguments to be told apart. Aggregates count here although
// they have no editor in kEditors.
bool is_routine(gint kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_AGGREGATE;
}

// One selected row as the commands use it.
struct Row {
    std::string name;    // the text of the first value
    std::string second;  // the text of the second value ("" without one)
    // For a routine "total" with the arguments "integer, text" this is "total(integer, text)", and
    // with no arguments "total()". For other kinds it equals the name.
    std::string object;  // the name the database operations take: a routine with its identity arguments
    std::string arguments;  // a routine's identity arguments ("" for other kinds)
};

// The text of one value of a row, or "" when the row has no values, has fewer than index + 1 of
// them, or holds no value there. The index must not be negative; callers pass 0, 1 or a column
// that column_named found.
std::string value_text(CorvaneProvidersContractsRowModel* row, gint index) {
    GeeArrayList* values = corvane_providers_contracts_row_model_get_values(row);
    if (!values || index >= gee_collection_get_size(GEE_COLLECTION(values))) return {};
    // The value comes with a reference of its own, which adopt takes over and drops on return.
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    return value ? take(corvane_providers_contracts_value_object_to_string(value.get())) : std::string();
}

// The column of the listing named `name`, or -1.
gint column_named(View* view, const char* name) {
    GListModel* source = corvane_interface_objects_explorer_view_get_listing(view);
    // A page whose listing is missing or is no table model has no columns to search, so it answers
    // like an unknown name.
    if (!CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(source)) return -1;
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(source));
    for (gint i = 0, n = gee_collection_get_size(GEE_COLLECTION(columns)); i < n; i++) {
        // Reading a list element yields a new reference, so each column is adopted and released at
        // the end of its pass. The comparison is exact, including upper and lower case.
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (g_strcmp0(corvane_providers_contracts_column_model_get_name(column.get()), name) == 0) return i;
    }
    return -1;
}

// The selected rows, read now, in the order the user sees them.
std::vector<Row> selected_rows(View* view) {
    // Everything is copied into plain strings, so the result holds no reference to the row objects
    // and survives a reload of the list.
    std::vector<Row> out;
    GtkSelectionModel* selection = GTK_SELECTION_MODEL(view->selection);
    // The selection is handed over with a reference that has to be released, hence the owning
    // wrapper.
    auto set = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_selection_model_get_selection(selection));
    gint kind = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "object-type"));
    // The argument column is looked up once, before the loop, and only for routine kinds. It stays
    // -1 for the rest, and also for a routine listing without such a column, whose rows then go by
    // their bare name.
    gint arguments = is_routine(kind) ? column_named(view, "arguments") : -1;
    GtkBitsetIter iter;
    guint position = 0;
    // The iterator yields set positions in ascending order. With an empty selection the first call
    // returns false and the result is an empty vector, which callers take as nothing to do.
    for (bool ok = gtk_bitset_iter_init_first(&iter, set.get(), &position); ok; ok = gtk_bitset_iter_next(&iter, &position)) {
        auto item = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), position)));
        // Positions without an item and items that are not rows are passed over, so the result can
        // be shorter than the selection.
        if (!item || !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item.get())) continue;
        auto* row = CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item.get());
        Row r{value_text(row, 0), value_text(row, 1), {}, {}};
        // Overloaded routines share a name: the database operations name one by its arguments.
        if (arguments >= 0) r.arguments = value_text(row, arguments);
        // Parentheses are added whenever the argument column exists, even around empty arguments,
        // so a routine without arguments is still named by its full signature.
        r.object = arguments >= 0 ? r.name + "(" + r.arguments + ")" : r.name;
        out.push_back(std::move(r));
    }
    return out;
}

// Opens a page of the class `type` in the workspace of the group's workbench.
Ref<GObject> open_page(gpointer group, GType type, const std::string& title, const std::string& icon, const std::string& database,
                       const std::string& schema, const std::string& object, const std::string& extend) {
    // Takes over the returned reference. Most callers let it go at once; the query and source
    // commands keep it to fill the page with text afterwards.
    return adopt(services::open_page_extended(workspace_of(group), type, title.c_str(), icon.c_str(), database.c_str(), schema.c_str(),
                                              object.c_str(), extend.c_str()));
}

// The format must hold exactly one %s, which receives the message. Callers pass a translated
// format, so translations must keep that placeholder.
void error_box(gpointer group, const char* format, const char* message) {
    corvane::CString text(g_strdup_printf(format, corvane::str_or(message)));
    // Without a workbench there is no window to put the box on, and the text goes to the log. It
    // is logged through "%s" so that percent signs inside a message are not read as placeholders.
    if (GtkWidget* bench = workbench_of(group)) corvane_interface_dialogs_message_box_error(bench, text.get(), "");
    else corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s", text.get());
}

// ---- switch the listed kind ------------------------------------------------------------------------

struct KindAction {
    // Has to equal the action's name in the entries table, since kind_activated finds its row by
    // this text.
    const char* name;
    Kind kind;
    const char* icon;
};

// Looked up by name, so the order is free, but names must be unique. A kind needs a row here and
// an entry in the entries table at the end; with only the entry, its action would run and do
// nothing.
const KindAction kKinds[] = {
    {"aggregate", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_AGGREGATE, "corvane-object-aggregate"},
    {"assembly", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ASSEMBLY, "corvane-object-assembly"},
    {"cast", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CAST, "corvane-object-cast"},
    {"check", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK, "corvane-object-check"},
    {"conversion", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CONVERSION, "corvane-object-conversion"},
    {"database", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE, "corvane-object-database"},
    {"device", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DEVICE, "corvane-object-device"},
    {"domain", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DOMAIN, "corvane-object-domain"},
    {"endpoint", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ENDPOINT, "corvane-object-endpoint"},
    {"event", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT, "corvane-object-event"},
    {"server", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SERVER, "corvane-object-server"},
    {"function", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION, "corvane-object-function"},
    {"index", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX, "corvane-object-index"},
    {"language", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_LANGUAGE, "corvane-object-language"},
    {"materialized", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED, "corvane-object-materialized"},
    {"operator", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_OPERATOR, "corvane-object-operator"},
    {"class", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASS, "corvane-object-class"},
    {"package", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PACKAGE, "corvane-object-package"},
    {"partition_function", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PARTITION_FUNCTION, "corvane-object-partition_function"},
    {"partition_scheme", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PARTITION_SCHEME, "corvane-object-partition_scheme"},
    {"procedure", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE, "corvane-object-procedure"},
    {"role", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE, "corvane-object-role"},
    {"routine", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE, "corvane-object-routine"},
    {"schema", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, "corvane-object-schema"},
    {"sequence", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE, "corvane-object-sequence"},
    {"statistics", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_STATISTICS, "corvane-object-statistics"},
    {"synonym", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SYNONYM, "corvane-object-synonym"},
    {"type", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TYPE, "corvane-object-type"},
    {"table", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, "corvane-object-table"},
    {"tablespace", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLESPACE, "corvane-object-tablespace"},
    {"trigger", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER, "corvane-object-trigger"},
    {"user", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER, "corvane-object-user"},
    {"view", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW, "corvane-object-view"},
};

// One handler serves all the kind actions. The action's own name selects the row of kKinds, and
// the page is then told to list that kind for the database and schema it already shows.
void kind_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    const char* name = g_action_get_name(G_ACTION(action));
    const KindAction* entry = nullptr;
    for (const auto& k : kKinds)
        if (g_strcmp0(k.name, name) == 0) entry = &k;
    if (!entry) return;
    // Only "role" and "user" are declared with a string parameter; the other kind actions arrive
    // with NULL and leave this empty.
    std::string extra = parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) ? g_variant_get_string(parameter, nullptr) : "";
    std::string icon = entry->icon;
    // Roles and users take their list from the parameter; without one, server roles and database users.
    if (entry->kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE && extra.empty()) extra = "server";
    // A user action without text lists "database" users under the icon from the table. With
    // "login" the list is passed on as it is, but the icon changes to the login one.
    if (entry->kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER) {
        if (extra.empty()) extra = "database";
        if (extra == "login") icon = "corvane-object-login";
    }
    // Read before the page is told to load, so the database and schema passed on are copies and
    // not pointers into the page's own data.
    Listing l = listing_of(view);
    Workspace* workspace = workspace_of(group);
    if (workspace) set_cursor(group, GTK_WIDGET(workspace), "wait");
    // Brings the object list to the front first, because the action can be triggered while another
    // worksheet of the workspace is showing.
    if (workspace) corvane_interface_contracts_ide_iworkspace_show_worksheet(workspace, CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view));
    corvane_interface_objects_explorer_view_load_objects(view, l.database.c_str(), l.schema.c_str(), entry->kind, icon.c_str(), extra.c_str());
    if (workspace) set_cursor(group, GTK_WIDGET(workspace), "default");
}

// ---- selection and names ---------------------------------------------------------------------------

void all_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = explorer_of(group)) gtk_selection_model_select_all(GTK_SELECTION_MODEL(view->selection));
}

void none_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = explorer_of(group)) gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(view->selection));
}

// Selects what was not selected and the reverse. With five rows and rows 1 and 3 selected, the
// result is rows 0, 2 and 4.
void inverse_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    GtkSelectionModel* selection = GTK_SELECTION_MODEL(view->selection);
    auto selected = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_selection_model_get_selection(selection));
    // With nothing selected the inverse is everything, so the set arithmetic below can be skipped.
    if (gtk_bitset_is_empty(selected.get())) {
        gtk_selection_model_select_all(selection);
        return;
    }
    guint n = g_list_model_get_n_items(G_LIST_MODEL(selection));
    // Covers positions 0 to n - 1. It serves both as the set to subtract from and as the mask of
    // the final call, so it is copied and not changed itself.
    auto all = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_bitset_new_range(0, n));
    auto inverse = corvane::Owned<GtkBitset, gtk_bitset_unref>(gtk_bitset_copy(all.get()));
    gtk_bitset_subtract(inverse.get(), selected.get());
    // The second set says which positions the call may change. Passing all of them makes the
    // selected rows lose their selection as well as the others gain it.
    gtk_selection_model_set_selection(selection, inverse.get(), all.get());
}

// Puts one name per line on the clipboard. For the rows "a" and "b" in the schema "public" the
// full form gives "public.a" and "public.b", the short form "a" and "b". Routines are copied
// without their arguments, since the name is used and not the object text.
void copy_names(gpointer group, bool full) {
    View* view = explorer_of(group);
    if (!view) return;
    std::string schema = listing_of(view).schema, text;
    for (const auto& row : selected_rows(view)) text += (full ? schema + "." : "") + row.name + "\n";
    // Without a selected row the clipboard keeps what it holds. The check also has to come before
    // pop_back, which must not be called on an empty string.
    if (text.empty()) return;
    // Drops the line break after the last name, so a single name pastes without starting a new
    // line.
    text.pop_back();
    corvane::ui::clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(view)), text);
}

void realname_activated(GSimpleAction*, GVariant*, gpointer group) { copy_names(group, false); }
void fullname_activated(GSimpleAction*, GVariant*, gpointer group) { copy_names(group, true); }

void refresh_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = explorer_of(group)) corvane_interface_objects_explorer_view_reload(view);
}

// ---- open, edit, query, source ---------------------------------------------------------------------

// The workspace's object tree, or NULL.
CorvaneInterfaceRepositoryRepositoryPane* tree_of(gpointer group) {
    // Also NULL when the workspace names something else than a repository pane as its repository,
    // so callers need only one check.
    Workspace* workspace = workspace_of(group);
    auto* tree = workspace ? corvane_interface_contracts_ide_iworkspace_get_repository(workspace) : nullptr;
    return CORVANE_INTERFACE_REPOSITORY_IS_REPOSITORY_PANE(tree) ? CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE(tree) : nullptr;
}

// Lists the schemas of the database `name`, on that database: the workspace's connection goes there
// first, as the tree takes it there when one of its objects is selected.
void open_database(gpointer group, View* view, const std::string& name) {
    // The callback may run after this function has returned, so it holds a reference to the page
    // and its own copy of the name.
    auto keep = corvane::retain(view);
    // Lists only when the connection really is on the wanted database; otherwise the page keeps
    // its present content. The name is passed both as database and as schema.
    auto list = [keep, name](bool ok) {
        if (ok)
            corvane_interface_objects_explorer_view_load_objects(keep.get(), name.c_str(), name.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA,
                                                                 "corvane-object-schema", "");
    };
    // The tree moves the connection and gets the listing as a callback, so the schemas are not
    // asked for while the connection is still on the old database.
    if (auto* tree = tree_of(group)) {
        corvane::repository::use_database(tree, name, list);
        return;
    }
    // Without a tree the connection stays where it is: only its own database is listed.
    auto* connection = corvane_interface_mixin_iexploration_get_dbclient(CORVANE_INTERFACE_MIXIN_IEXPLORATION(view));
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    // Calls the callback directly, with true only if the server's initial database has the wanted
    // name. Without a connection or a server it gets false and the page stays as it is.
    list(server && name == corvane::str_or(corvane_providers_contracts_server_get_initial(server)));
}

void open_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    Listing l = listing_of(view);
    auto rows = selected_rows(view);
    // Several databases or schemas re-list the page in turn, so the last one stays: it alone is listed.
    const Row* last_container = nullptr;
    // Ends at the address of the last row, or NULL for no rows. Comparing addresses and not names
    // picks exactly one row even if two have the same text.
    for (const auto& row : rows) last_container = &row;
    for (const auto& row : rows) {
        switch (l.kind) {
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
            // Moving the connection for each database in turn would be wasted work, as only one
            // listing can remain on the page.
            if (&row == last_container) open_database(group, view, row.name);
            break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA:
            // Opening a schema stays on this page: the list turns from schemas into the tables of
            // the chosen one, within the same database.
            corvane_interface_objects_explorer_view_load_objects(view, l.database.c_str(), row.name.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                 "corvane-object-table", "");
            break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
            // Tables and views open a content page each, so selecting three of them opens three
            // pages and leaves the list itself alone.
            open_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, row.name, l.icon, l.database, l.schema, row.name, "");
            break;
        default:
            corvane::ui::main_log(corvane::ui::LogLevel::Warning, "action_object_open: OTHERS");
            break;
        }
    }
}

struct Editor {
    // Compared with the kind stored on the page, which comes back from the object data as a plain
    // integer.
    gint kind;
    // The get_type function and not its result, because a GType is only known at run time, once
    // the class is registered; editor_of calls it when needed.
    GType (*type)();
};

// The editor page of each kind (a routine's depends on its row).
const Editor kEditors[] = {
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE, corvane_interface_objects_database_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION, corvane_interface_objects_function_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX, corvane_interface_objects_index_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED, corvane_interface_objects_materialized_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE, corvane_interface_objects_procedure_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE, corvane_interface_objects_role_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, corvane_interface_objects_schema_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, corvane_interface_objects_table_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER, corvane_interface_objects_trigger_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER, corvane_interface_objects_user_view_get_type},
    {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW, corvane_interface_objects_standard_view_get_type},
};

// The editor page class of a kind; G_TYPE_INVALID for kinds without an editor.
GType editor_of(gint kind) {
    // A linear search that returns the first match. Routine listings have no row, as a routine may
    // be a function or a procedure; callers handle that kind before asking here.
    for (const auto& e : kEditors)
        if (e.kind == kind) return e.type();
    return G_TYPE_INVALID;
}

// Opens one editor page per selected row. The listing is read once for all rows, and the kind
// decides which texts the editor receives as schema, object and extend.
void edit_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    Listing l = listing_of(view);
    set_cursor(group, GTK_WIDGET(view), "wait");
    for (const auto& row : selected_rows(view)) {
        switch (l.kind) {
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
            // A database's own name serves as title, database, schema and object, because the
            // listing's database is the one the page is on and not the one to edit.
            open_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW, row.name, l.icon, row.name, row.name, row.name, "");
            break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX:
            // The index's name is the object and its table the extend.
            open_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, row.name, l.icon, l.database, l.schema, row.name, row.second);
            break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER:
            // Passes the listing's extend on, so that the editor learns which sort of role or user
            // it shows, for example "login" or "server".
            open_page(group, editor_of(l.kind), row.name, l.icon, l.database, l.schema, row.name, l.extend);
            break;
        // A routine is opened with its identity arguments, so an overloaded name opens the one selected.
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE:
            // A mixed routine listing carries the type in its second value. Exactly "PROCEDURE"
            // opens the procedure editor and any other text the function editor.
            open_page(group, row.second == "PROCEDURE" ? CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW : CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW,
                      services::routine_title(row.name, row.arguments), l.icon, l.database, l.schema, row.name, row.arguments);
            break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE:
            open_page(group, editor_of(l.kind), services::routine_title(row.name, row.arguments), l.icon, l.database, l.schema, row.name,
                      row.arguments);
            break;
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA:
            // Here the row's name replaces the listing's schema, since the row is the schema to be
            // edited.
            open_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, row.name, l.icon, l.database, row.name, row.name, "");
            break;
        default:
            // G_TYPE_INVALID is zero, so the condition is false for kinds without an editor and
            // their rows are passed over. Tables, views, materialized views and triggers come this
            // way.
            if (GType type = editor_of(l.kind)) open_page(group, type, row.name, l.icon, l.database, l.schema, row.name, "");
            break;
        }
    }
    set_cursor(group, GTK_WIDGET(view), "default");
}

// Opens a query page for each selected row and fills it with a SELECT-like statement built by the
// connection's own statement object, so the SQL follows the connected server. Nothing is executed
// here.
void query_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    Listing l = listing_of(view);
    auto* connection = corvane_interface_mixin_iexploration_get_dbclient(CORVANE_INTERFACE_MIXIN_IEXPLORATION(view));
    if (!connection) return;
    // One statement builder is enough for all rows; it is adopted and released when the handler
    // ends.
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    for (const auto& row : selected_rows(view)) {
        int limit = services::records_limit();
        corvane::CString title(g_strdup_printf(_("%s - Query"), row.name.c_str()));
        auto page = open_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title.get(), l.icon, l.database, l.schema, row.name, "");
        std::string schema = l.schema, table = row.name;
        // Databases and schemas contain tables instead of being one, so the row's name goes into
        // the schema place and "<NAME>" marks where the user writes the table. Other kinds without
        // rows of their own keep the listing's schema and get the same placeholder; tables and
        // views use their own name.
        if (l.kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE || l.kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA) {
            schema = row.name;
            table = "<NAME>";
        } else if (l.kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE && l.kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW) {
            table = "<NAME>";
        }
        // The arguments ask for all columns from offset 0 up to the record limit, with both
        // condition texts empty.
        std::string text = take(corvane_brennic_contracts_database_istatement_show_content(statement.get(), l.database.c_str(), schema.c_str(),
                                                                                          table.c_str(), "*", "", "", 0, limit));
        // The page is checked before use, because opening may give nothing or a page of another
        // class; the check is false for NULL.
        if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page.get()))
            corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page.get()), text.c_str());
    }
}

// What a source request needs when it completes: the group to report an error through, and the
// page opened for the text. Both are held by reference, as either could otherwise be gone by then.
struct SourceCall {
    Ref<GObject> group;
    Ref<GObject> page;
};

// Opens the pages at once and fetches each source in the background. With several rows the
// requests are started together and do not wait for one another, unlike drops and dumps.
void source_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    Listing l = listing_of(view);
    for (const auto& row : selected_rows(view)) {
        corvane::CString title(g_strdup_printf(_("%s - Source"), row.name.c_str()));
        auto page = open_page(group, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW, title.get(), l.icon, l.database, l.schema, row.name, l.extend);
        // The request takes the object text with the arguments, so an overloaded routine yields
        // the source of the selected variant, while the title above shows the bare name.
        corvane_interface_mixin_iexploration_object_source_async(
            CORVANE_INTERFACE_MIXIN_IEXPLORATION(view), Kind(l.kind), l.database.c_str(), l.schema.c_str(), row.object.c_str(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // Takes the call back into a smart pointer first, so both references are released
                // on each way out, including the error return.
                std::unique_ptr<SourceCall> call(static_cast<SourceCall*>(data));
                corvane::Error error;
                corvane::CString text(corvane_interface_mixin_iexploration_object_source_finish(CORVANE_INTERFACE_MIXIN_IEXPLORATION(source),
                                                                                                result, error.out()));
                // A NULL text means failure. The page that was opened for it stays open and empty,
                // and the user is told why.
                if (!text) {
                    error_box(call->group.get(), _("Fetch object's source failed: %s"), error ? error->message : "");
                    return;
                }
                // The reference keeps the page object alive even after the user has closed its
                // tab. A page without a parent is no longer shown anywhere, so the text is
                // dropped.
                if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(call->page.get()) && gtk_widget_get_parent(GTK_WIDGET(call->page.get())))
                    corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(call->page.get()), text.get());
            },
            new SourceCall{corvane::retain(G_OBJECT(group)), page});
    }
}

// ---- new objects -----------------------------------------------------------------------------------

void open_new(gpointer group, View* view, GType type, const char* title, const char* icon, const std::string& extend) {
    // The empty object name is what sets a new object apart from an existing one; database and
    // schema come from the listing, so the new object belongs to what the page shows.
    Listing l = listing_of(view);
    open_page(group, type, title, icon, l.database, l.schema, "", extend);
}

// Creates an object of the listed kind. The cases match the kinds of kEditors plus routines, the
// same set for which update_commands enables "append"; a new kind has to be added in both places.
void append_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    Listing l = listing_of(view);
    switch (l.kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW, _("New database"), "corvane-object-database", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW, _("New function"), "corvane-object-function", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, _("New index"), "corvane-object-index", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW, _("New materialized view"), "corvane-object-view", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW, _("New procedure"), "corvane-object-procedure", "");
        break;
    // The title names the sort of role from the listing's extend, and a text that is none of the
    // three gets the general title. The extend itself goes on to the editor unchanged.
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE: {
        const char* title = l.extend == "application" ? _("New application role")
                            : l.extend == "database"  ? _("New database role")
                            : l.extend == "server"    ? _("New server role")
                                                      : _("New role");
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW, title, "corvane-object-role", l.extend);
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, _("New schema"), "corvane-object-schema", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, _("New table"), "corvane-object-table", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW, _("New trigger"), "corvane-object-trigger", "");
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER:
        // Logins and users share one editor. The extend passed along tells them apart, so it is
        // handed over in both branches and not only for a login.
        if (l.extend == "login") open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW, _("New login"), "corvane-object-login", l.extend);
        else open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW, _("New user"), "corvane-object-user", l.extend);
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
        open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW, _("New view"), "corvane-object-view", "");
        break;
    default: break;
    }
}

// Independent of the listed kind, so that a mixed routine listing, where "append" means a
// function, can offer both choices. update_commands therefore leaves these two enabled for each
// kind.
void append_function_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = explorer_of(group)) open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW, _("New function"), "corvane-object-function", "");
}

void append_procedure_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = explorer_of(group)) open_new(group, view, CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW, _("New procedure"), "corvane-object-procedure", "");
}

// ---- drop, empty, rename ---------------------------------------------------------------------------

// Works through the rows one after another off the main thread, under the wait cursor.
struct Batch {
    // The references to group and page keep both alive from the question to the last completion,
    // which can be long after the handler has returned.
    Ref<GObject> group;
    Ref<View> view;
    Listing listing;
    gint kind = 0;
    std::vector<Row> rows;
    // Index of the next row to start, not of the one running. While an operation is under way its
    // row is next - 1.
    size_t next = 0;
    // Chooses the operation for the whole batch: true empties the objects, false drops them. It
    // must not change once the batch runs, because the completion uses it to pick the matching
    // finish call.
    bool truncate = false;
};

// Declared ahead because batch_step and batch_done call each other.
void batch_step(std::shared_ptr<Batch> batch);

// Completion of one row. It reports a failure or brings the list up to date, then starts the next
// row either way, so one object that cannot be dropped does not stop the rest.
void batch_done(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Batch>> holder(static_cast<std::shared_ptr<Batch>*>(data));
    auto batch = *holder;
    auto* e = CORVANE_INTERFACE_MIXIN_IEXPLORATION(source);
    corvane::Error error;
    // Each asynchronous call has to be finished by its own counterpart; the flag that started the
    // operation therefore selects here as well.
    bool ok = batch->truncate ? corvane_interface_mixin_iexploration_object_truncate_finish(e, result, error.out())
                              : corvane_interface_mixin_iexploration_object_delete_finish(e, result, error.out());
    if (!ok) {
        error_box(batch->group.get(), _("Delete object failed: %s"), error ? error->message : "");
    } else {
        const Listing& l = batch->listing;
        // Lists anew from the batch's saved values, so the page returns to the listing the rows
        // came from even if it was switched meanwhile. The remaining rows are unaffected, since
        // the batch holds copies of their names.
        corvane_interface_objects_explorer_view_load_objects(batch->view.get(), l.database.c_str(), l.schema.c_str(), batch->kind,
                                                             l.icon.c_str(), l.extend.c_str());
        // The tree stops showing what the list dropped.
        if (!batch->truncate)
            if (auto* tree = tree_of(batch->group.get()))
                corvane::repository::object_dropped(tree, batch->kind, l.database, l.schema, batch->rows[batch->next - 1].name);
    }
    batch_step(batch);
}

// Starts the operation for one row and returns; batch_done carries on from there. With three rows
// it is entered four times: three times to start an operation and once, with next at 3, to restore
// the cursor.
void batch_step(std::shared_ptr<Batch> batch) {
    auto* e = CORVANE_INTERFACE_MIXIN_IEXPLORATION(batch->view.get());
    if (batch->next >= batch->rows.size()) {
        set_cursor(batch->group.get(), GTK_WIDGET(batch->view.get()), "default");
        return;
    }
    // The index moves on before the call is made, so batch_done must subtract one to find the row
    // that has just finished. The reference stays valid because the vector is not changed after
    // the batch starts.
    const Row& row = batch->rows[batch->next++];
    const Listing& l = batch->listing;
    // The callback takes only a plain pointer, so a heap copy of the shared pointer travels with
    // it and keeps the batch alive. batch_done deletes that copy. A drop also passes the row's
    // second value, which for an index is its table.
    auto* holder = new std::shared_ptr<Batch>(batch);
    if (batch->truncate)
        corvane_interface_mixin_iexploration_object_truncate_async(e, Kind(batch->kind), l.database.c_str(), l.schema.c_str(), row.object.c_str(),
                                                                   nullptr, batch_done, holder);
    else
        corvane_interface_mixin_iexploration_object_delete_async(e, Kind(batch->kind), l.database.c_str(), l.schema.c_str(), row.object.c_str(),
                                                                 row.second.c_str(), nullptr, batch_done, holder);
}

// Shared by delete and truncate: collects the rows, asks once for all of them, and starts the
// batch only after a yes. Nothing is changed before the answer.
void drop_or_empty(gpointer group, bool truncate) {
    View* view = explorer_of(group);
    if (!view) return;
    auto batch = std::make_shared<Batch>();
    batch->group = corvane::retain(G_OBJECT(group));
    batch->view = corvane::retain(view);
    batch->listing = listing_of(view);
    batch->kind = batch->listing.kind;
    batch->truncate = truncate;
    // The rows the user chose, read now: a re-listing while the question is open cannot change them.
    batch->rows = selected_rows(view);
    // Comes before the question, so an empty selection brings up no dialog. It also guarantees
    // that rows.front() and the counts below have something to work on.
    if (batch->rows.empty()) return;
    // The question names the objects with their schema and database: objects of one name live in
    // many schemas and databases.
    const Listing& l = batch->listing;
    std::string text, detail = services::backup_advice();
    if (batch->rows.size() == 1) {
        // For one object the question itself contains the name, with a routine's arguments, so the
        // user sees which overload is meant.
        const std::string words = services::object_words(batch->kind, l.database, l.schema, batch->rows.front().object);
        text = take(g_strdup_printf(truncate ? _("Are you sure to delete all rows from %s?") : _("Are you sure to delete %s?"), words.c_str()));
    } else {
        // For several objects the question gives the number and the place, and the names follow in
        // the detail text, for example “a”, “b” ahead of the backup advice.
        const std::string place = services::place_words(batch->kind, l.database, l.schema);
        const int n = int(batch->rows.size());
        text = take(truncate ? g_strdup_printf(_("Are you sure to delete all rows from these %d tables %s?"), n, place.c_str())
                             : g_strdup_printf(_("Are you sure to delete these %d objects %s?"), n, place.c_str()));
        // Without a place the wording above would leave a gap before the question mark, so a text
        // without that placeholder replaces it.
        if (place.empty()) text = take(truncate ? g_strdup_printf(_("Are you sure to delete all rows from these %d tables?"), n)
                                                : g_strdup_printf(_("Are you sure to delete these %d objects?"), n));
        std::string names;
        for (const auto& row : batch->rows) names += (names.empty() ? "" : ", ") + std::string("“") + row.object + "”";
        detail = names + "\n\n" + detail;
    }
    // The callback's copy of the shared pointer is what keeps the batch alive while the dialog is
    // open. On a no it simply goes away, and with it the references to the page and the group.
    services::ask_confirm(text.c_str(), detail.c_str(), _("Cancel"), truncate ? _("Truncate") : _("Delete"), [batch](bool yes) {
                              if (!yes) return;
                              // The wait cursor is set only after a yes, as batch_step is the one
                              // place that takes it back.
                              set_cursor(batch->group.get(), GTK_WIDGET(batch->view.get()), "wait");
                              batch_step(batch);
                          });
}

void delete_activated(GSimpleAction*, GVariant*, gpointer group) { drop_or_empty(group, false); }
void truncate_activated(GSimpleAction*, GVariant*, gpointer group) { drop_or_empty(group, true); }

// Renaming from the list: one selected object, a new name asked for, then the list again.
void rename_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = explorer_of(group);
    if (!view) return;
    auto rows = selected_rows(view);
    // A new name can only be meant for one object, so an empty or a multiple selection is ignored
    // without a message.
    if (rows.size() != 1) return;
    // Taken now, while the selection is what the user acted on; the dialog and the request that
    // follow use these copies and not the page's state at that later time.
    Listing l = listing_of(view);
    auto keep = corvane::retain(view);
    auto keep_group = corvane::retain(G_OBJECT(group));
    Row row = rows.front();
    GtkWidget* bench = workbench_of(group);
    // The present name is offered as the starting text. The dialog gets a parent window only if
    // the workbench is one; the check is false for NULL too.
    corvane::shell::ask_text(GTK_IS_WINDOW(bench) ? GTK_WINDOW(bench) : nullptr, _("Rename"), _("New name"), row.name.c_str(), row.name.c_str(),
                       [keep, keep_group, l, row](const char* text) {
                           std::string name = corvane::str_or(text);
                           // A missing or empty answer and an unchanged name all mean that there
                           // is nothing to rename, so no request is sent.
                           if (name.empty() || name == row.name) return;
                           // Carries the references and the listing through the plain data
                           // pointer, because the completion below must be a function without
                           // captures.
                           struct Call {
                               Ref<GObject> group;
                               Ref<View> view;
                               Listing listing;
                           };
                           // The old name is the object text with a routine's arguments, while the
                           // new one is the name exactly as typed.
                           corvane_interface_mixin_iexploration_object_rename_async(
                               CORVANE_INTERFACE_MIXIN_IEXPLORATION(keep.get()), Kind(l.kind), l.database.c_str(), l.schema.c_str(),
                               row.object.c_str(), name.c_str(), nullptr,
                               [](GObject* source, GAsyncResult* result, gpointer data) {
                                   // Owns the call from here on, so it is freed after an error as
                                   // well as after a success.
                                   std::unique_ptr<Call> c(static_cast<Call*>(data));
                                   corvane::Error error;
                                   if (!corvane_interface_mixin_iexploration_object_rename_finish(CORVANE_INTERFACE_MIXIN_IEXPLORATION(source),
                                                                                                  result, error.out())) {
                                       error_box(c->group.get(), _("Failed to rename object: %s"), error ? error->message : "");
                                       return;
                                   }
                                   const Listing& l = c->listing;
                                   // Reloads the listing the object came from, so its new name
                                   // appears. After a failure the list is left untouched, as
                                   // nothing in it has changed.
                                   corvane_interface_objects_explorer_view_load_objects(c->view.get(), l.database.c_str(), l.schema.c_str(),
                                                                                        l.kind, l.icon.c_str(), l.extend.c_str());
                               },
                               new Call{keep_group, keep, l});
                       }, true);
}

// SQLite files are the only connections with attached databases; none opens here.
void attach_activated(GSimpleAction*, GVariant*, gpointer group) {
    // explorer_of has already written its own message when there is no list, so this returns
    // without a second one.
    if (!explorer_of(group)) return;
    g_critical("%s:%d: attaching databases needs an SQLite connection", CORVANE_FILE_NAME, __LINE__);
}
void detach_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (!explorer_of(group)) return;
    g_critical("%s:%d: detaching databases needs an SQLite connection", CORVANE_FILE_NAME, __LINE__);
}

// ---- dumps -----------------------------------------------------------------------------------------

struct DumpBatch {
    // The same idea as Batch, for writing files: copies of the rows and references that last until
    // the final file is done.
    Ref<GObject> group;
    Ref<View> view;
    Listing listing;
    std::vector<Row> rows;
    // Set once the user has picked a folder, and thus still empty while the dialog is open.
    // dump_step must not run before that.
    std::string folder;
    bool with_data = false;
    size_t next = 0;
};

// Writes one row's file and returns; the completion calls it again until no row is left, and that
// last call restores the cursor. The files are therefore written one after another, in the order
// of the list.
void dump_step(std::shared_ptr<DumpBatch> batch) {
    if (batch->next >= batch->rows.size()) {
        set_cursor(batch->group.get(), GTK_WIDGET(batch->view.get()), "default");
        return;
    }
    // Unlike in batch_done, the completion does not need the row again, so no index has to be
    // recovered from next.
    const Row& row = batch->rows[batch->next++];
    const Listing& l = batch->listing;
    // The object's name becomes one safe file name inside the chosen folder.
    std::string file = services::safe_file_name((row.name + ".sql").c_str());
    corvane::CString path(g_build_filename(batch->folder.c_str(), file.c_str(), nullptr));
    // The file is named after the bare name, but the dump is asked for by the object text, so a
    // routine's arguments decide which one is written. The shared pointer's heap copy passed at
    // the end keeps the batch alive until the completion deletes it.
    corvane_interface_mixin_iexploration_object_dump_to_file_async(
        CORVANE_INTERFACE_MIXIN_IEXPLORATION(batch->view.get()), path.get(), Kind(l.kind), l.database.c_str(), l.schema.c_str(),
        row.object.c_str(), batch->with_data, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<DumpBatch>> holder(static_cast<std::shared_ptr<DumpBatch>*>(data));
            corvane::Error error;
            if (!corvane_interface_mixin_iexploration_object_dump_to_file_finish(CORVANE_INTERFACE_MIXIN_IEXPLORATION(source), result,
                                                                                 error.out()))
                error_box((*holder)->group.get(), _("Failed to dump schema: %s"), error ? error->message : "");
            // Runs after a failure too: the error is shown and the remaining objects are still
            // dumped.
            dump_step(*holder);
        },
        new std::shared_ptr<DumpBatch>(batch));
}

// Reads the rows before the folder dialog opens, so the files belong to the selection at the
// moment of the command, whatever is selected while the dialog is up.
void dump(gpointer group, bool with_data) {
    View* view = explorer_of(group);
    if (!view) return;
    auto batch = std::make_shared<DumpBatch>();
    batch->group = corvane::retain(G_OBJECT(group));
    batch->view = corvane::retain(view);
    batch->listing = listing_of(view);
    batch->rows = selected_rows(view);
    batch->with_data = with_data;
    // No rows, no dialog: otherwise the user would choose a folder for nothing.
    if (batch->rows.empty()) return;
    // The documents folder can be undefined, in which case GLib returns NULL; the dialog then
    // starts in the home directory.
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    services::choose_folder(_("Open folder"), _("Select folder"), documents ? documents : g_get_home_dir(), [batch](GFile* folder, GError* error) {
        if (!folder) {
            // Cancelling also arrives as an error, but it is the user's decision, so it ends the
            // command quietly. Real errors are both logged and shown.
            if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                corvane::CString text(g_strdup_printf(_("Failed to open the folder: %s"), error->message));
                corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s", text.get());
                auto alert = adopt(corvane_interface_compat_alert_dialog_new(text.get()));
                GtkWidget* bench = workbench_of(batch->group.get());
                corvane_interface_compat_alert_dialog_show(alert.get(), GTK_IS_WINDOW(bench) ? GTK_WINDOW(bench) : nullptr);
            }
            return;
        }
        // The path is copied out because the folder object belongs to the caller of this callback,
        // while the batch goes on after it returns.
        batch->folder = take(g_file_get_path(folder));
        set_cursor(batch->group.get(), GTK_WIDGET(batch->view.get()), "wait");
        dump_step(batch);
    });
}

void dump_all_activated(GSimpleAction*, GVariant*, gpointer group) { dump(group, true); }
void dump_structure_activated(GSimpleAction*, GVariant*, gpointer group) { dump(group, false); }

// For actions without parameter and state; the zeros fill the structure's reserved fields. Both
// macros are undefined again right after the table.
#define ENTRY(name, fn) {name, fn, nullptr, nullptr, nullptr, {0, 0, 0}}
#define KIND(name) {name, kind_activated, nullptr, nullptr, nullptr, {0, 0, 0}}

// Names here are what menus and update_commands refer to. "role" and "user" are written out
// because they take a string ("s") that chooses the list, which the KIND macro cannot express.
const GActionEntry entries[] = {
    ENTRY("append", append_activated),
    ENTRY("append-function", append_function_activated),
    ENTRY("append-procedure", append_procedure_activated),
    ENTRY("realname", realname_activated),
    ENTRY("fullname", fullname_activated),
    ENTRY("delete", delete_activated),
    ENTRY("dump_all", dump_all_activated),
    ENTRY("dump_structure", dump_structure_activated),
    ENTRY("attach", attach_activated),
    ENTRY("detach", detach_activated),
    ENTRY("edit", edit_activated),
    ENTRY("open", open_activated),
    ENTRY("query", query_activated),
    ENTRY("refresh", refresh_activated),
    ENTRY("rename", rename_activated),
    ENTRY("all", all_activated),
    ENTRY("none", none_activated),
    ENTRY("inverse", inverse_activated),
    ENTRY("source", source_activated),
    ENTRY("truncate", truncate_activated),
    KIND("aggregate"), KIND("assembly"), KIND("cast"), KIND("check"), KIND("conversion"), KIND("database"), KIND("device"),
    KIND("domain"), KIND("endpoint"), KIND("event"), KIND("server"), KIND("function"), KIND("index"), KIND("language"),
    KIND("materialized"), KIND("operator"), KIND("class"), KIND("package"), KIND("partition_function"), KIND("partition_scheme"),
    KIND("procedure"),
    {"role", kind_activated, "s", nullptr, nullptr, {0, 0, 0}},
    KIND("routine"), KIND("schema"), KIND("sequence"), KIND("statistics"), KIND("synonym"), KIND("type"), KIND("table"),
    KIND("tablespace"), KIND("trigger"),
    {"user", kind_activated, "s", nullptr, nullptr, {0, 0, 0}},
    KIND("view"),
};

#undef ENTRY
#undef KIND

}  // namespace

// Empty because this class adds nothing of its own to the base class, yet the type definition
// above needs the function.
static void corvane_interface_actions_explorer_actions_class_init(CorvaneInterfaceActionsExplorerActionsClass*) {}

static void corvane_interface_actions_explorer_actions_init(CorvaneInterfaceActionsExplorerActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    // Registers the entries under "explorer", the group name update_commands uses. This has to
    // come first, since the lookup below expects the actions to be in the group already.
    corvane_interface_actions_actions_base_setup(base, "explorer", _("Object explorer"), _("Object explorer actions"), entries,
                                                 G_N_ELEMENTS(entries));
    // Attached databases exist on SQLite connections only, which this program does not open.
    GActionMap* map = G_ACTION_MAP(corvane_interface_actions_actions_base_get_group(base));
    // Both names must remain in the entries table: the lookup returns NULL for an unknown name,
    // and the result is used unchecked.
    for (const char* name : {"attach", "detach"})
        g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(map, name)), FALSE);
}

// Goes through the base class's construct function with this class's type and casts the result,
// the same way as the other action groups.
CorvaneInterfaceActionsExplorerActions* corvane_interface_actions_explorer_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_EXPLORER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_EXPLORER_ACTIONS));
}

// Adjusts the commands to the kind being listed. It takes only the kind and no group instance,
// because the helper finds an action by its group and action name.
void corvane_interface_actions_explorer_actions_update_commands(gint kind) {
    // A routine row opens the function or the procedure editor, and New on it makes a function.
    bool routine = kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE;
    // Routines are added by hand, since kEditors has no row for them and editor_of would report
    // that they have no editor.
    bool editor = routine || editor_of(kind) != G_TYPE_INVALID;
    // These four are the kinds open_activated has a case for; the two lists have to change
    // together, or an enabled command would only write a warning to the log.
    bool open = kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA ||
                kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW;
    corvane_interface_helpers_action_helper_update_action("explorer", "open", open);
    corvane_interface_helpers_action_helper_update_action("explorer", "edit", editor);
    // "append" follows "edit" because a new object is created in the same editor page as an
    // existing one is changed, so a kind without an editor can offer neither.
    corvane_interface_helpers_action_helper_update_action("explorer", "append", editor);
    corvane_interface_helpers_action_helper_update_action("explorer", "append-function", TRUE);
    corvane_interface_helpers_action_helper_update_action("explorer", "append-procedure", TRUE);
}
