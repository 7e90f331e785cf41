/*
 * Starts the data tools and opens the model and history pages from the "tools" action group. A
 * handler finds the current workspace through the group's application, works out the connection
 * and the object to start on, builds a window and passes it to present, which shows it over the
 * workbench; model and history are opened as workspace pages instead. The file-wide origin
 * pointer, set by a living StartedFrom, makes the handlers start from a page's database in place
 * of the tree's selection. It is read while the action is being activated, so the StartedFrom must
 * live until activation returns.
 */
#include "Interface/Actions/tool_actions.hpp"

#include <glib/gi18n-lib.h>
#include <functional>
#include <string>
#include "Brennic/Meta/meta_object.hpp"
#include "Common/log.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Dialogs/documents_dialog.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"

// Has no fields of its own: the one piece of state the handlers share is the file-wide origin, not
// something held per group.
struct _CorvaneInterfaceActionsToolActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsToolActions, corvane_interface_actions_tool_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// The windows of the data tools (import, export, transfer, dump, schema document). They belong to
// the data tools; until those are part of the program no window is made and nothing opens.
GtkWindow* import_window(GObject* connection, const char* database, const char* schema, const char* table) {
    // Also catches a null connection, as the type check is false for null. The null window that
    // results is accepted by with_connection and present.
    if (!CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection)) return nullptr;
    // Null names become empty strings, so a selection that is no database object opens the
    // assistant with nothing filled in.
    auto* window = corvane_interface_assistants_import_import_assistant_new(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection),
                                                                            database ? database : "", schema ? schema : "",
                                                                            table ? table : "");
    // GTK keeps its own reference to a toplevel window until it is destroyed. The one taken here
    // is for the caller, and present releases it.
    return window ? GTK_WINDOW(g_object_ref_sink(window)) : nullptr;
}
// Follows the same rules as import_window: no window without a connection, null names become
// empty, and the caller owns one reference.
GtkWindow* export_window(GObject* connection, const char* database, const char* schema, const char* table) {
    if (!CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection)) return nullptr;
    auto* window = corvane_interface_assistants_export_export_assistant_new(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection),
                                                                            database ? database : "", schema ? schema : "",
                                                                            table ? table : "");
    return window ? GTK_WINDOW(g_object_ref_sink(window)) : nullptr;
}
// Takes no connection or selection. The mode is cast to the assistant's enum unchecked, so the
// numbers passed by the handlers must match that enum's values.
GtkWindow* transform_window(int mode) {
    auto* window = corvane_interface_assistants_transform_transform_assistant_new(CorvaneInterfaceAssistantsTransformTransformMode(mode));
    return window ? GTK_WINDOW(g_object_ref_sink(window)) : nullptr;
}
GtkWindow* dumper_window(GObject* connection, const char* database, const char* schema, const char* object) {
    if (!CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection)) return nullptr;
    auto* window = corvane_interface_dumper_new();
    // The reference is taken before the window is initialised, so it is held throughout, and it is
    // the one present releases.
    g_object_ref_sink(window);
    corvane_interface_dumper_initialize(window, CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection), database ? database : "",
                                        schema ? schema : "", object ? object : "");
    return GTK_WINDOW(window);
}
// Unlike the import, export and dump windows, this one is made even when the connection is null.
GtkWindow* documents_window(GObject* connection) {
    auto* dialog = corvane_interface_dialogs_documents_dialog_new();
    g_object_ref_sink(dialog);
    // Without a connection the dialog opens empty and refuses Generate with a message.
    corvane_interface_dialogs_documents_dialog_initialize(
        dialog, CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection) ? CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection)
                                                                             : nullptr);
    return GTK_WINDOW(dialog);
}

// Null when the group has no application yet; unlike the table commands, there is no fallback to
// the singleton here.
GtkWindow* main_window(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return app ? GTK_WINDOW(corvane_interface_kapplication_get_workbench(app)) : nullptr;
}

// The result is null without a window, and the handlers and helpers that take a workspace accept
// that.
CorvaneInterfaceContractsIdeIWorkspace* current_workspace(gpointer group) {
    GtkWindow* window = main_window(group);
    return window ? corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(window))
                  : nullptr;
}

// The object tree's selection: whether a row is selected, and the names of its database object
// (absent when the row holds something else).
struct Selection {
    // The two flags differ: a tree row that holds something other than a database object is
    // selected but not an object, and its names stay empty.
    bool selected = false;
    bool is_object = false;
    std::string database, schema, name;
    // The pointers returned by these three point into the strings, so they are valid as long as
    // the Selection lives and is not changed. Null means that there is no object, an empty string
    // that the object has no such name.
    const char* db() const { return is_object ? database.c_str() : nullptr; }
    const char* sc() const { return is_object ? schema.c_str() : nullptr; }
    const char* nm() const { return is_object ? name.c_str() : nullptr; }
};

// The page a tool is being started from, with its database and schema (see StartedFrom).
struct Origin {
    // The strings are copies, so they do not depend on the page's own storage once the Origin is
    // made.
    std::string database, schema;
};
// Null except while a StartedFrom that set it is alive. That instance owns the object; the
// handlers just read it.
Origin* origin = nullptr;

// Returns an unselected Selection when there is no workspace, no tree or no selected row, so
// callers need not test these cases themselves.
Selection tree_selection(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    Selection s;
    auto* tree = ws ? corvane_interface_contracts_ide_iworkspace_get_repository(ws) : nullptr;
    GtkTreeListRow* row = nullptr;
    if (!tree || !corvane_interface_contracts_ide_irepository_tree_list_selected(tree, &row)) return s;
    s.selected = true;
    // The row returns a new reference to its item, or null. It is released below, after the names
    // have been copied into strings.
    auto* item = row ? static_cast<GObject*>(gtk_tree_list_row_get_item(row)) : nullptr;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item)) {
        auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item);
        s.is_object = true;
        s.database = corvane::str_or(corvane_brennic_meta_model_meta_object_get_database(meta));
        s.schema = corvane::str_or(corvane_brennic_meta_model_meta_object_get_schema(meta));
        s.name = corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(meta));
    }
    if (item) g_object_unref(item);
    return s;
}

// What a tool starts on: the tree's selection, or, for a tool started from a page, the page's
// database with the tree's schema and object when they lie in it, else the page's schema.
Selection selection_of(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    Selection s = tree_selection(ws);
    if (!origin) return s;
    // With origin at shop/public, a tree selection shop/sales/orders is kept whole, while
    // crm/sales/orders becomes shop/public with an empty name. Schema and name are replaced along
    // with the database, since they would mean nothing in another one.
    if (!s.is_object || s.database != origin->database) {
        s.database = origin->database;
        s.schema = origin->schema;
        s.name.clear();
    }
    // A page always supplies a database to start on, so the result counts as a selected object
    // even when the tree has nothing selected.
    s.selected = s.is_object = true;
    return s;
}

// The connection a tool's window works through: the workspace's, or, for a tool started from a
// page, a session of the window's own on the page's database, which closes with the window. The
// window is made by `make` with it.
GtkWindow* with_connection(GObject* workspace_connection, const std::function<GtkWindow*(GObject*)>& make) {
    // A workspace connection that is null or of another type goes straight to make, which decides
    // whether it can do without one.
    if (!origin || !CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(workspace_connection)) return make(workspace_connection);
    // The new session is made from the workspace's connection but opened on the page's database,
    // which may differ from the one the workspace is on.
    auto session = corvane::adopt(corvane_interface_business_connection_manager_open_on_database(
        corvane_interface_business_connection_manager_get_singleton(), CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(workspace_connection),
        origin->database.c_str(), nullptr, nullptr));
    GtkWindow* window = make(G_OBJECT(session.get()));
    // Without a window there is no destroy signal to close the session later, so it is closed
    // here; the Ref drops the reference on return.
    if (!window) {
        corvane_brennic_contracts_database_iconnection_close(session.get());
        return nullptr;
    }
    // The release passes the session's reference to the signal connection. Destroying the window
    // closes the session, and the closure's notify function drops the reference when the handler
    // goes away, so the object is still valid when it is closed.
    g_signal_connect_data(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer held) {
        corvane_brennic_contracts_database_iconnection_close(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(held));
    }), session.release(), [](gpointer held, GClosure*) { g_object_unref(held); }, GConnectFlags(0));
    return window;
}

// Returns the workspace's own connection; handlers pass it on without releasing it.
GObject* connection_of(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    return ws ? corvane_interface_contracts_ide_iworkspace_get_connection(ws) : nullptr;
}

// Takes over the caller's reference to the window. A null window means that the tool could not be
// made, and nothing is shown.
void present(gpointer group, GtkWindow* window) {
    if (!window) return;
    // With no workbench the parent is null, which GTK accepts, and the window then stands alone.
    gtk_window_set_transient_for(window, main_window(group));
    gtk_window_present(window);
    // Gives back the reference taken by the window function; GTK's own keeps the window alive
    // while it is open.
    g_object_unref(window);
}

void import_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* ws = current_workspace(group);
    GObject* connection = connection_of(ws);
    // Import needs a connection, so without one the command ends before the tree is read.
    if (!connection) return;
    Selection s = selection_of(ws);
    // The lambda can capture the selection by reference because with_connection calls it before
    // returning. It uses the connection it is given, which may be the window's own session and not
    // the workspace's.
    present(group, with_connection(connection, [&](GObject* c) {
        return s.selected ? import_window(c, s.db(), s.sc(), s.nm()) : import_window(c, "", "", "");
    }));
}

// Takes the same path as import: connection first, then selection, then a window made on the
// connection that with_connection chooses.
void export_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* ws = current_workspace(group);
    GObject* connection = connection_of(ws);
    if (!connection) return;
    Selection s = selection_of(ws);
    present(group, with_connection(connection, [&](GObject* c) {
        return s.selected ? export_window(c, s.db(), s.sc(), s.nm()) : export_window(c, "", "", "");
    }));
}

// The three commands below share one assistant and differ in its mode: 0 transfers, 1 synchronises
// data and 2 synchronises structure.
void transform(gpointer group, int mode) { present(group, transform_window(mode)); }
void transfer_activated(GSimpleAction*, GVariant*, gpointer group) { transform(group, 0); }
void sync_data_activated(GSimpleAction*, GVariant*, gpointer group) { transform(group, 1); }
void sync_structure_activated(GSimpleAction*, GVariant*, gpointer group) { transform(group, 2); }

void dumper_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* ws = current_workspace(group);
    Selection s = selection_of(ws);
    // A dump needs something to start on: unlike import and export, it does not open when nothing
    // is selected. A tool started from a page passes this test, as selection_of then reports a
    // selection.
    if (!s.selected) return;
    present(group, dumper_window(connection_of(ws), s.db(), s.sc(), s.nm()));
}

// A null connection is passed along on purpose, since this dialog can open without one.
void document_activated(GSimpleAction*, GVariant*, gpointer group) {
    present(group, with_connection(connection_of(current_workspace(group)), documents_window));
}

// False without a workspace, so the page commands below need no separate null test.
bool work_view(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    return ws && corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws);
}

void open_page(CorvaneInterfaceContractsIdeIWorkspace* ws, GType type, const char* title, const char* icon,
               const char* database, const char* schema, const char* object) {
    auto* page = corvane_interface_contracts_ide_iworkspace_build_page(ws, type, title, icon, database, schema, object, "", FALSE);
    // The reference returned by the build call is not needed here and is released; the page may be
    // null, for which there is nothing to release.
    if (page) g_object_unref(page);
}

void diagram_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* ws = current_workspace(group);
    if (!work_view(ws)) return;
    Selection s = selection_of(ws);
    // The model page needs a database object's names. The test also ensures that the name pointers
    // passed below are not null.
    if (!s.selected || !s.is_object) return;
    open_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, _("Model"), "corvane-file-model", s.db(), s.sc(), s.nm());
}

void history_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* ws = current_workspace(group);
    if (!work_view(ws)) return;
    // The history page does not depend on the tree, so fixed names are passed where the model page
    // gets those of the selected object.
    open_page(ws, CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW, _("History logs"), "corvane-feature-history", "Unknown", "Unknown", "Unknown");
}

// The names must match those in the availability table below, which refers to the same commands.
// As in the table group, the handlers expect the group itself as their user data.
const GActionEntry entries[] = {
    {"import", import_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"export", export_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"history", history_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"document", document_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"diagram", diagram_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"dumper", dumper_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"transfer", transfer_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sync-data", sync_data_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sync-structure", sync_structure_activated, nullptr, nullptr, nullptr, {0, 0, 0}}
};

// The tools' windows and pages. A tool that is not part of the program yet leaves its command
// insensitive; the tool that arrives switches its line to true.
const corvane::shell::Availability availability[] = {
    {"import", true},           // the import assistant
    {"export", true},           // the export assistant
    {"history", true},          // the history page
    {"document", true},         // the schema document dialog
    {"diagram", true},          // the model page
    {"dumper", true},           // the SQL dump window
    {"transfer", true},         // the transfer assistant
    {"sync-data", true},        // the data synchronisation assistant
    {"sync-structure", true},   // the structure synchronisation assistant
};

}  // namespace

// Makes the page's database the starting point for tools activated while this object lives.
corvane::tools::StartedFrom::StartedFrom(CorvaneInterfaceObjectsWorksheet* page) {
    const char* database = page ? corvane_interface_objects_worksheet_get_database(page) : nullptr;
    // A page without a database changes nothing, and tools then start from the tree. If another
    // instance has already set origin, that one stays in force and this one does not become an
    // owner.
    if (origin || !database || !*database) return;
    origin = new Origin{database, corvane::str_or(corvane_interface_objects_worksheet_get_schema(page))};
    owner_ = true;
}

corvane::tools::StartedFrom::~StartedFrom() {
    // An instance that did not set origin must leave it alone, or ending an inner one would remove
    // the outer one's page too early.
    if (!owner_) return;
    delete origin;
    // Resetting the pointer returns the tools to the tree's selection and lets the next
    // StartedFrom set it again.
    origin = nullptr;
}

static void corvane_interface_actions_tool_actions_class_init(CorvaneInterfaceActionsToolActionsClass*) {}

static void corvane_interface_actions_tool_actions_init(CorvaneInterfaceActionsToolActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "tools", _("Tools view"),
                                                 _("Tools view actions"), entries, G_N_ELEMENTS(entries));
    // Comes after the setup that receives the entries, since it sets which of those commands are
    // sensitive.
    corvane::shell::apply_availability(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), availability, G_N_ELEMENTS(availability));
}

// Construction goes through the base with this type, so the init above has run by the time the
// group is returned.
CorvaneInterfaceActionsToolActions* corvane_interface_actions_tool_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TOOL_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TOOL_ACTIONS));
}
