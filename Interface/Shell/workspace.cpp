/*
 * Implements a workspace tab: a widget that shows a start page until real_build_repository gives
 * it a connection, then a toolbar, side panes and a grid of page frames. real_build_page makes
 * pages and lists them in the private data, which saving, closing and the layout walk.
 * write_layout stores them in layout.json with unsaved text in backup files, and read_layout
 * brings them back, while a process-wide map tells which workspace holds which backup.
 * real_try_close settles transactions, asks about unsaved work, writes the layout and then runs
 * close_sequence. Asynchronous work goes through run_steps, one page at a time.
 */
#include "Interface/Shell/workspace.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Editor/code_utils.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/tab_ui_helper.hpp"
#include "Interface/Dialogs/message_box.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Common/log.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "Interface/Contracts/data_view.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Contracts/iwork_panel.hpp"
#include "Interface/Contracts/text_view.hpp"
#include "Interface/Contracts/workspace_layout.hpp"
#include "Interface/Helpers/folder_helper.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/tools_view.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Panes/context_pane.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Panes/snippet_pane.hpp"
#include "Interface/Starter/starter_view.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/open_transactions.hpp"
#include "Interface/Shell/workspace_save_delegate.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::Ref;

// The raw pointers are template children that gtk_widget_init_template fills in and the widget
// tree owns; the Ref members own what they point to. The strings, vectors and Refs need real C++
// construction and destruction, which is why the init function runs priv_construct before anything
// else and finalize runs priv_destroy.
struct CorvaneInterfaceWorkspacePrivate {
    GtkStack* stack = nullptr;
    CorvaneInterfaceStarterStarterView* view_starter = nullptr;
    GtkWidget* toolbar = nullptr;
    GtkWidget* button_object_new = nullptr;
    PanelToggleButton* dock_start = nullptr;
    PanelToggleButton* dock_right = nullptr;
    GtkLabel* client_message = nullptr;
    GtkMenuButton* editor_language = nullptr;
    GtkLabel* editor_language_label = nullptr;
    GtkMenuButton* editor_encoding = nullptr;
    GtkLabel* editor_encoding_label = nullptr;
    GtkMenuButton* editor_line_ending = nullptr;
    GtkLabel* editor_line_ending_label = nullptr;
    GtkToggleButton* editor_word_wrap = nullptr;
    GtkMenuButton* editor_indentation = nullptr;
    GtkLabel* editor_indentation_label = nullptr;
    GtkMenuButton* editor_position = nullptr;
    GtkLabel* editor_position_label = nullptr;
    GtkEntry* editor_position_entry = nullptr;
    GMenuModel* menu_page = nullptr;       // template objects
    GMenuModel* menu_transform = nullptr;
    // Both menus are built in constructed from what GtkSourceView knows at run time, so they
    // cannot come from the template as the two menus above do.
    Ref<GMenu> menu_encoding;
    Ref<GMenu> menu_language;

    // Both timers hold 0 when they are not running. The status timer repeats for as long as the
    // workspace is open, while the file timer fires once after a connection was set. Their
    // callbacks use the workspace without a reference, so both must be removed before it goes
    // away.
    guint status_timer = 0;
    guint file_timer = 0;
    std::string icon;
    // Null until real_build_repository runs. real_build_page refuses to build a page before that,
    // and server_of returns null. close_sequence closes the connection but leaves this reference
    // in place.
    Ref<GObject> connection;
    std::string folder;  // the connection's folder, once filled
    AdwTabView* tab_view = nullptr;  // not owned
    AdwTabPage* tab_page = nullptr;  // not owned
    // The list owns a reference to each page. The object list page that grid_create_frame_handler
    // puts into a new frame is not entered here, so saving, the unsaved-work check and the layout
    // pass it by.
    std::vector<Ref<GtkWidget>> worksheets;  // built pages, oldest first
    // The backup in the AutoSave folder that the layout on disk names for a page (restored from it,
    // or written for it by the last layout): kept until the page is saved or closed, or a newer
    // layout names a newer one. The workspace holds each of them while it lives (held_backups).
    std::vector<std::pair<GtkWidget*, std::string>> backups;
    // The backups the layout read at the start named for pages of this workspace (restored or not;
    // not those another workspace held then), by backup_key.
    std::vector<std::string> read_backups;
    // Set while a close is asking its questions or running, and taken back when the user stays.
    // While it is set a second close request is refused, pages close without asking about
    // transactions, remove_from_list leaves backup files on the disk, and read_layout stops
    // building pages.
    bool closing = false;
};

namespace {
// Identifiers of the properties that the workspace interface declares and class_init overrides
// here. GObject reserves 0, so the first value is a placeholder.
enum { PROP_0, PROP_ICON, PROP_TITLE, PROP_IS_WORK_VIEW, PROP_STARTER, PROP_EXPLORER, PROP_WORKSHEET, PROP_REPOSITORY,
       PROP_CONNECTION, N_PROPS };
// Milliseconds: the status bar is read afresh twice a second, and the file panes are filled 5
// seconds after the connection was set.
constexpr guint kStatusInterval = 500;
constexpr guint kFilePaneDelay = 5000;
// Name under which each grid frame stores the id of its page-closed handler, so that undock_pages
// can disconnect it later.
constexpr const char* kClosedHandlerKey = "corvane-workspace-page-closed";
}  // namespace

static void iworkspace_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface);

// The macro refers to iworkspace_init, which is why that function is declared above and defined
// after the methods it installs. G_ADD_PRIVATE only reserves zeroed memory for the private struct;
// it runs no C++ constructor.
G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceWorkspace, corvane_interface_workspace, ADW_TYPE_BIN,
                        G_ADD_PRIVATE(CorvaneInterfaceWorkspace)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE, iworkspace_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWorkspace, corvane_interface_workspace)

namespace {

using Self = CorvaneInterfaceContractsIdeIWorkspace;
CorvaneInterfaceWorkspace* W(gpointer s) { return CORVANE_INTERFACE_WORKSPACE(s); }
CorvaneInterfaceContractsIdeIWorksheet* sheet_of(gpointer w) { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(w); }
CorvaneBrennicContractsDatabaseIConnection* conn_of(GObject* o) { return CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(o); }

// --- Backups held.

// The backups that live workspaces hold, by path: restored into one of their pages, or written for
// one by their last layout. A backup one workspace holds is not restored by another workspace of
// the same connection, and is not taken for work that no layout names.
std::map<std::string, CorvaneInterfaceWorkspace*>& held_backups() {
    // Built on first use and shared by all workspaces of the process. The values are plain
    // pointers that keep nothing alive, so a workspace must take its entries out before it is
    // freed; close_sequence and dispose both do so through release_backups.
    static std::map<std::string, CorvaneInterfaceWorkspace*> held;
    return held;
}
// Gives one spelling for one path: "/d/AutoSave/./a.sql" and "/d/AutoSave/a.sql" both become
// "/d/AutoSave/a.sql". The file need not exist, because g_canonicalize_filename works on the text
// alone; it does not follow links. Every lookup in the map of held backups has to go through this
// key.
std::string backup_key(const std::string& path) {
    corvane::CString key(g_canonicalize_filename(path.c_str(), nullptr));
    return key.get();
}
// A path already in the map changes its holder to this workspace. An empty path means that no
// backup was written, and it is ignored, since its key would otherwise be the current folder.
void hold_backup(CorvaneInterfaceWorkspace* self, const std::string& path) {
    if (!path.empty()) held_backups()[backup_key(path)] = self;
}
// Removes the entry only when this workspace is the holder, so releasing a path that another
// workspace has taken since leaves that workspace's hold alone.
void release_backup(CorvaneInterfaceWorkspace* self, const std::string& path) {
    auto& held = held_backups();
    auto it = held.find(backup_key(path));
    if (it != held.end() && it->second == self) held.erase(it);
}
// Drops every hold of this workspace at once, without touching the files. After a close other
// workspaces may restore those backups; in dispose it keeps the map free of pointers to a freed
// object.
void release_backups(CorvaneInterfaceWorkspace* self) {
    std::erase_if(held_backups(), [self](const auto& entry) { return entry.second == self; });
}
// Whether a workspace still stands in a window of the program (a window destroyed without its
// close sequence, as a crash leaves it, takes its workspaces' work with it).
bool in_open_window(CorvaneInterfaceWorkspace* self) {
    // A workspace counts as open when its root is a window that GTK still lists among the
    // toplevels. A workspace taken out of any window has itself or nothing as its root and gives
    // false.
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    if (!GTK_IS_WINDOW(root)) return false;
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0, n = g_list_model_get_n_items(windows); i < n; i++) {
        // The list model hands out a new reference for each item, so each one is adopted and
        // dropped again at the end of the round.
        auto window = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(windows, i)));
        if (window.get() == G_OBJECT(root)) return true;
    }
    return false;
}
// The live workspace that holds `path`, or NULL.
CorvaneInterfaceWorkspace* holder_of(const std::string& path) {
    // An entry whose workspace no longer stands in an open window is erased during the lookup. Its
    // backup is then free for another workspace, as if the holder had closed in the ordinary way.
    auto& held = held_backups();
    auto it = held.find(backup_key(path));
    if (it == held.end()) return nullptr;
    if (!in_open_window(it->second)) {
        held.erase(it);
        return nullptr;
    }
    return it->second;
}

// --- Pages.

// A workspace page: a panel widget that is a worksheet.
bool is_worksheet(gpointer page) { return PANEL_IS_WIDGET(page) && CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(page); }

// Registers the page classes, so that a layout can name them before any such page was built.
void ensure_page_types() {
    // write_layout records a page by its GObject type name, and a type can be found by name only
    // after it was registered. A new page class that layouts should bring back belongs in this
    // list too.
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_TOOLS_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW);
}

// Writes the page's unsaved content into `folder`; `done` gets the path to restore from ("" when
// nothing was written).
void backup(CorvaneInterfaceContractsIRecoverable* page, const char* folder, std::function<void(std::string)> done) {
    // The C callback can carry just one pointer, so the function object moves to the heap and
    // travels as user data. The unique_ptr inside the callback frees it after the single call the
    // asynchronous operation makes.
    auto* fn = new std::function<void(std::string)>(std::move(done));
    corvane_interface_contracts_irecoverable_backup(page, folder, [](GObject* source, GAsyncResult* result, gpointer d) {
        std::unique_ptr<std::function<void(std::string)>> fn(static_cast<std::function<void(std::string)>*>(d));
        corvane::CString path(corvane_interface_contracts_irecoverable_backup_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(source), result));
        (*fn)(corvane::str_or(path.get()));
    }, fn);
}

// Loads the page from `path` and gives it the modified state `dirty`; `done` gets whether the
// content was loaded.
void restore(CorvaneInterfaceContractsIRecoverable* page, const char* path, bool dirty, std::function<void(bool)> done) {
    // Same heap hand-over as in backup: the completion callback takes ownership of the function
    // object, calls it once with the result and frees it.
    auto* fn = new std::function<void(bool)>(std::move(done));
    corvane_interface_contracts_irecoverable_restore(page, path, dirty, [](GObject* source, GAsyncResult* result, gpointer d) {
        std::unique_ptr<std::function<void(bool)>> fn(static_cast<std::function<void(bool)>*>(d));
        (*fn)(corvane_interface_contracts_irecoverable_restore_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(source), result));
    }, fn);
}

// --- Settings of the general group, read by property name.

bool read_general(const char* key, GType type, GValue* out) {
    // Returns false when there is no settings group, the group has no property of that name, or
    // its value cannot be converted to the wanted type. In the first two cases `out` is left
    // uninitialized, so a caller must look at the result before reading it. `out` must come in as
    // an empty GValue, because g_value_init accepts nothing else.
    GObject* group = corvane::shell::general_settings();
    GParamSpec* spec = group ? g_object_class_find_property(G_OBJECT_GET_CLASS(group), key) : nullptr;
    if (!spec) return false;
    corvane::Value v;
    g_value_init(&v, spec->value_type);
    g_object_get_property(group, key, &v);
    g_value_init(out, type);
    return g_value_transform(&v, out);
}
// Asks for a 64-bit integer, so settings of any narrower integer type or an enum can be read
// through GValue's conversions. The fallback covers a setting that is missing as well as one that
// does not convert.
gint64 general_int(const char* key, gint64 fallback) {
    corvane::Value v;
    return read_general(key, G_TYPE_INT64, &v) ? g_value_get_int64(&v) : fallback;
}

// --- The connection and its folders.

CorvaneProvidersContractsServer* server_of(CorvaneInterfaceWorkspace* self) {
    // The returned profile is borrowed from the connection. Callers have to expect null before a
    // connection was set.
    auto* p = priv(self);
    if (!p->connection) return nullptr;
    return corvane_brennic_contracts_database_iconnection_get_server(conn_of(p->connection.get()));
}

// The saved profile behind a connection's own copy, when the copy names it.
CorvaneProvidersContractsServer* saved_profile(CorvaneProvidersContractsServer* server) {
    // Follows the object stored under "SERVER" on the connection's copy; without one the copy
    // itself is returned, so the result is null only for a null argument. The snippet code goes
    // through here so that its keys come from the saved profile.
    if (!server) return nullptr;
    auto* saved = static_cast<GObject*>(g_object_get_data(G_OBJECT(server), "SERVER"));
    return CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(saved) ? CORVANE_PROVIDERS_CONTRACTS_SERVER(saved) : server;
}

// Prefers the application of the window the workspace stands in. A workspace that is not yet in a
// window, or whose window has no such application, uses the singleton instead. The result is
// borrowed and may be null, in which case real_build_repository sets no folder.
const char* document_of(CorvaneInterfaceWorkspace* self) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    GtkApplication* owner = GTK_IS_WINDOW(root) ? gtk_window_get_application(GTK_WINDOW(root)) : nullptr;
    auto* app = CORVANE_INTERFACE_IS_KAPPLICATION(owner) ? CORVANE_INTERFACE_KAPPLICATION(owner)
                                                          : corvane_interface_kapplication_get_singleton();
    return app ? corvane_interface_kapplication_get_document(app) : nullptr;
}

std::string join(const std::string& a, const std::string& b) {
    corvane::CString path(g_build_filename(a.c_str(), b.c_str(), nullptr));
    return path.get();
}

std::string dirname_of(const std::string& path) {
    corvane::CString folder(g_path_get_dirname(path.c_str()));
    return folder.get();
}

// Gives the absolute path with all links followed, or an empty string when the path does not
// exist. Two missing paths therefore compare equal, which matters where results are compared.
// realpath allocates its buffer with malloc, so it is released with free.
std::string real_path(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string out = resolved ? resolved : "";
    free(resolved);
    return out;
}

// Whether `path` names a file inside `folder` (after following links).
bool inside_folder(const std::string& path, const std::string& folder) {
    std::string file = real_path(path);
    std::string base = real_path(folder);
    // A path that does not exist resolves to "", so a missing backup fails here, and so does a
    // folder or any other file that is not regular.
    if (file.empty() || base.empty() || !g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    // The check for a slash right after the base keeps out neighbours with the same beginning.
    // With the base "/d/AutoSave", "/d/AutoSave/a.sql" passes, while "/d/AutoSaveOld/a.sql" has an
    // "O" where the slash must be and fails. Files in subfolders of the base pass as well.
    return file.size() > base.size() + 1 && file.compare(0, base.size(), base) == 0 && file[base.size()] == '/';
}

// An icon above a label, as the toolbar's buttons show them.
GtkWidget* button_content(const char* icon, const char* label) {
    return corvane_interface_helpers_tab_ui_helper_create_button_content(icon, label, GTK_ORIENTATION_VERTICAL, 0);
}

// --- Vendor and tool buttons of the toolbar.

struct VendorButton { const char* icon; const char* label; const char* action; const char* target; const char* tooltip; };
// A `kind` of "button" makes a plain button, and any other value a split button with the
// template's transform menu. As in the vendor rows, an empty `target` means that the action takes
// no parameter.
struct ToolButton { const char* kind; const char* icon; const char* label; const char* action; const char* target; const char* tooltip; };

// N_() only marks the texts for translation. These constants are set up before the locale is
// known, so the lookup with _() happens when the buttons are built.
const VendorButton kSchema = {"corvane-object-schema", N_("Schema"), "explorer.schema", "", N_("Data schema")};
const VendorButton kTable = {"corvane-object-table", N_("Table"), "explorer.table", "", N_("Data table")};
const VendorButton kView = {"corvane-object-view", N_("View"), "explorer.view", "", N_("Data view")};
const VendorButton kMaterialized = {"corvane-object-materialized", N_("materialized"), "explorer.materialized", "", N_("Materialized view")};
const VendorButton kRoutine = {"corvane-object-routine", N_("Routine"), "explorer.routine", "", N_("Function and Procedure")};
const VendorButton kUser = {"corvane-object-user", N_("User"), "explorer.user", "database", N_("Database users")};
const VendorButton kRole = {"corvane-object-role", N_("Role"), "explorer.role", "server", N_("Database roles")};
const VendorButton kIndex = {"corvane-object-index", N_("Index"), "explorer.index", "", N_("Data index")};
const VendorButton kTrigger = {"corvane-object-trigger", N_("Trigger"), "explorer.trigger", "", N_("Data trigger")};
const VendorButton kSynonym = {"corvane-object-synonym", N_("Synonym"), "explorer.synonym", "", N_("Database synonym")};
// For this provider users and roles belong to the database: the role button carries the target
// "database", where the common role row carries "server".
const VendorButton kSqlServerUser = {"corvane-object-user", N_("User"), "explorer.user", "database", N_("Database user")};
const VendorButton kSqlServerRole = {"corvane-object-role", N_("Role"), "explorer.role", "database", N_("Database role")};

// Rows are keyed by the exact provider name, including its capitals, and shown in the order
// listed. A provider that has no entry gets no object buttons, but still the tool buttons.
const std::map<std::string, std::vector<VendorButton>>& vendor_buttons() {
    static const std::map<std::string, std::vector<VendorButton>> table = {
        {"PostgreSQL", {kSchema, kTable, kView, kMaterialized, kRoutine, kUser, kRole}},
        {"ODBC", {kSchema, kTable, kView, kRoutine, kIndex}},
        {"SQLite", {kSchema, kTable, kView, kIndex, kTrigger}},
        {"MySQL", {kTable, kView, kRoutine, kUser, kRole}},
        {"MariaDB", {kTable, kView, kRoutine, kUser, kRole}},
        {"SQLServer", {kSchema, kTable, kView, kRoutine, kSqlServerUser, kSqlServerRole, kSynonym}},
    };
    return table;
}

// These buttons do not depend on the provider. fill_toolbar puts them after the separator, in this
// order.
const std::vector<ToolButton>& tool_buttons() {
    static const std::vector<ToolButton> table = {
        {"button", "corvane-feature-dump", N_("Dumper"), "tools.dumper", "", N_("Dump and transform to local file")},
        {"button", "corvane-feature-export", N_("Export"), "tools.export", "", N_("Export data to local file")},
        {"button", "corvane-feature-import", N_("Import"), "tools.import", "", N_("Import data into database")},
        {"button", "corvane-feature-document", N_("Document"), "tools.document", "", N_("Generate schema document")},
        {"split", "corvane-feature-transfer", N_("Transfer"), "tools.transfer", "", N_("Data transfer")},
        {"button", "corvane-file-model", N_("Model"), "tools.diagram", "", N_("Entity relationship diagram")},
        {"button", "corvane-feature-history", N_("History logs"), "tools.history", "", N_("History logs")},
    };
    return table;
}

// Attaches a toolbar button to its action by name, so no click handler is needed and the button is
// greyed out while the action is unavailable. The target variant is created floating and taken
// over by the button. An empty target is left unset, because an action without a parameter does
// not match a button that passes one.
void dress_button(GtkWidget* button, const char* action, const char* target, const char* tooltip) {
    gtk_actionable_set_action_name(GTK_ACTIONABLE(button), action);
    if (target && *target) gtk_actionable_set_action_target_value(GTK_ACTIONABLE(button), g_variant_new_string(target));
    gtk_widget_set_tooltip_text(button, _(tooltip));
    gtk_widget_add_css_class(button, "flat");
}

void append_toolbar(CorvaneInterfaceWorkspace* self, GtkWidget* widget) {
    gtk_box_append(GTK_BOX(priv(self)->toolbar), widget);
}

// Builds the connection's part of the toolbar behind the buttons of the template: the provider's
// object buttons, its menu of further objects, the tool buttons and a spacer. It appends and
// removes nothing, so it expects a toolbar that was not filled yet.
void fill_toolbar(CorvaneInterfaceWorkspace* self, const char* provider) {
    auto* p = priv(self);
    auto found = vendor_buttons().find(provider);
    GtkToggleButton* leader = nullptr;
    if (found != vendor_buttons().end()) {
        for (const auto& row : found->second) {
            GtkWidget* button = gtk_toggle_button_new();
            // All object buttons join the group of the first one, which makes them act like radio
            // buttons: pressing one releases the others, so the pressed button tells which kind of
            // object is listed.
            if (leader) gtk_toggle_button_set_group(GTK_TOGGLE_BUTTON(button), leader);
            else leader = GTK_TOGGLE_BUTTON(button);
            gtk_button_set_child(GTK_BUTTON(button), button_content(row.icon, _(row.label)));
            dress_button(button, row.action, row.target, row.tooltip);
            append_toolbar(self, button);
        }
    }
    // The menus come from a resource of their own. If it cannot be loaded the user sees an error
    // and the toolbar is finished without the "Others" button.
    Ref<GtkBuilder> builder = corvane::adopt(gtk_builder_new());
    corvane::Error error;
    if (!gtk_builder_add_from_resource(builder.get(), "/org/gnome/Corvane/gtk/workspace_menus.ui", error.out())) {
        corvane::CString text(g_strdup_printf(_("Failed to load database menu: %s"), error ? error->message : ""));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
    } else {
        // The menu is looked up by an id made from the provider name, so "PostgreSQL" leads to
        // "menu_postgresql". When the resource has no object with that id, no button is added.
        corvane::CString lower(g_ascii_strdown(provider, -1));
        std::string name = std::string("menu_") + lower.get();
        GObject* menu = gtk_builder_get_object(builder.get(), name.c_str());
        if (G_IS_MENU_MODEL(menu)) {
            GtkWidget* button = gtk_menu_button_new();
            gtk_menu_button_set_child(GTK_MENU_BUTTON(button), button_content("corvane-object-others", _("Others")));
            gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu));
            gtk_menu_button_set_always_show_arrow(GTK_MENU_BUTTON(button), TRUE);
            gtk_widget_add_css_class(button, "flat");
            append_toolbar(self, button);
        }
    }
    append_toolbar(self, gtk_separator_new(GTK_ORIENTATION_VERTICAL));
    for (const auto& row : tool_buttons()) {
        GtkWidget* button;
        if (g_strcmp0(row.kind, "button") == 0) {
            button = gtk_button_new();
            gtk_button_set_child(GTK_BUTTON(button), button_content(row.icon, _(row.label)));
        } else {
            button = adw_split_button_new();
            adw_split_button_set_child(ADW_SPLIT_BUTTON(button), button_content(row.icon, _(row.label)));
            adw_split_button_set_menu_model(ADW_SPLIT_BUTTON(button), p->menu_transform);
        }
        dress_button(button, row.action, row.target, row.tooltip);
        append_toolbar(self, button);
    }
    // An empty label that takes all the width left over and so keeps the buttons packed at the
    // start of the bar.
    GtkWidget* spacer = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(spacer, TRUE);
    gtk_widget_add_css_class(spacer, "empty");
    append_toolbar(self, spacer);
    // The new buttons take the look the template's buttons have now.
    auto* toolbar = CORVANE_INTERFACE_WIDGETS_TOOLBAR(p->toolbar);
    corvane_interface_widgets_toolbar_set_size(toolbar, corvane_interface_widgets_toolbar_get_size(toolbar));
    corvane_interface_widgets_toolbar_set_style(toolbar, corvane_interface_widgets_toolbar_get_style(toolbar));
}

// --- Frames and pages.

PanelFrame* recent_frame(CorvaneInterfaceWorkspace* self) {
    // The grid pointer is checked because it can be null outside the life of the template, for
    // instance once dispose has let the template go.
    return self->grid ? panel_grid_get_most_recent_frame(self->grid) : nullptr;
}

// The page the user is looking at: the one shown in the frame used last. Null when there is no
// frame or the frame is empty, and callers have to check for that.
PanelWidget* visible_page(CorvaneInterfaceWorkspace* self) {
    PanelFrame* frame = recent_frame(self);
    return frame ? panel_frame_get_visible_child(frame) : nullptr;
}

// The function travels by address through the C callback. That works because the grid calls back
// before panel_grid_foreach_frame returns, while `fn` still exists. The callback should not add or
// remove frames; undock_pages collects them first for that reason.
void for_each_frame(CorvaneInterfaceWorkspace* self, const std::function<void(PanelFrame*)>& fn) {
    if (!self->grid) return;
    panel_grid_foreach_frame(self->grid, [](PanelFrame* frame, gpointer data) {
        (*static_cast<const std::function<void(PanelFrame*)>*>(data))(frame);
    }, const_cast<std::function<void(PanelFrame*)>*>(&fn));
}

void forget_backup(CorvaneInterfaceWorkspace* self, GtkWidget* page, bool saved);

void remove_from_list(CorvaneInterfaceWorkspace* self, GtkWidget* page) {
    // A page the user closed needs its backup no more; a workspace that closes keeps what its
    // layout has just named.
    if (!priv(self)->closing) forget_backup(self, page, false);
    // With `closing` set the entry is still here, so it is dropped and its hold released while the
    // file stays on the disk for the next start. In the other case forget_backup has removed the
    // entry already.
    std::erase_if(priv(self)->backups, [self, page](const auto& b) {
        if (b.first != page) return false;
        release_backup(self, b.second);
        return true;
    });
    // Comes last because this may drop the final reference to the page, which the lines above
    // still compare against.
    std::erase_if(priv(self)->worksheets, [page](const Ref<GtkWidget>& w) { return w.get() == page; });
}

// The object tree's selected database object: true with its names, false when nothing is selected;
// `is_object` tells whether the selected row holds a database object.
bool selected_object(CorvaneInterfaceWorkspace* self, bool& is_object, std::string& database, std::string& schema,
                     std::string& name) {
    // There are three outcomes. False means that nothing is selected or there is no object tree;
    // true with `is_object` false means a row such as a group heading; true with `is_object` true
    // means that the names were filled in. The name arguments stay as they were in the first two
    // cases.
    is_object = false;
    GtkWidget* pane = self->pane_repository;
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(pane)) return false;
    GtkTreeListRow* row = nullptr;
    if (!corvane_interface_contracts_ide_irepository_tree_list_selected(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(pane), &row))
        return false;
    auto* item = row ? static_cast<GObject*>(gtk_tree_list_row_get_item(row)) : nullptr;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item)) {
        auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item);
        is_object = true;
        database = corvane::str_or(corvane_brennic_meta_model_meta_object_get_database(meta));
        schema = corvane::str_or(corvane_brennic_meta_model_meta_object_get_schema(meta));
        name = corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(meta));
    }
    if (item) g_object_unref(item);
    return true;
}

// Binds an object list page to the connection and the tree's selection (or the profile's initial
// database when nothing is selected); a selected row that is no database object changes nothing.
void initialize_explorer(CorvaneInterfaceWorkspace* self, GtkWidget* explorer) {
    auto* p = priv(self);
    // The first frame and its object list are made in constructed, before any connection exists,
    // so this returns without doing anything then. real_build_repository calls again for that page
    // once the connection is set; frames created later are bound right away.
    if (!p->connection || !CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(explorer)) return;
    bool is_object = false;
    std::string database, schema, name;
    if (selected_object(self, is_object, database, schema, name)) {
        if (is_object)
            corvane_interface_contracts_ide_iworksheet_initialize(sheet_of(explorer), p->connection.get(), database.c_str(),
                                                                  schema.c_str(), name.c_str(), "");
        return;
    }
    auto* server = server_of(self);
    const char* initial = server ? corvane_providers_contracts_server_get_initial(server) : nullptr;
    corvane_interface_contracts_ide_iworksheet_initialize(sheet_of(explorer), p->connection.get(), corvane::str_or(initial),
                                                          "", "", "");
}

// Matches the right side to the page in front: a SQL worksheet brings up the snippets, a model its
// inspector, and any other page, or none, hides the side. Every grid frame reports to this one
// handler, so the last frame whose page changed decides.
void frame_visible_child_handler(PanelFrame* frame, GParamSpec*, gpointer data) {
    auto* self = W(data);
    PanelWidget* child = panel_frame_get_visible_child(frame);
    if (child && CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(child)) {
        panel_frame_set_visible_child(self->frame_right, self->widget_snippet);
        panel_dock_set_reveal_end(self->dock, TRUE);
    } else if (child && CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(child)) {
        // The inspector is pointed at the diagram of this model before it is shown.
        // frame_page_closed_handler undoes the link when the model page closes.
        corvane_interface_model_inspector_initialize(CORVANE_INTERFACE_MODEL_INSPECTOR(self->pane_inspector),
                                                     CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(child)->diagram);
        panel_frame_set_visible_child(self->frame_right, self->widget_inspector);
        panel_dock_set_reveal_end(self->dock, TRUE);
    } else {
        panel_dock_set_reveal_end(self->dock, FALSE);
    }
}

// Lets go of a closed page in the order its parts need: the worksheet ends its own work, the
// inspector drops the diagram while that still exists, and the list gives up its reference last,
// which may free the page.
void frame_page_closed_handler(PanelFrame*, PanelWidget* widget, gpointer data) {
    auto* self = W(data);
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(widget)) return;
    if (CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(widget)) corvane_interface_objects_worksheet_closing(CORVANE_INTERFACE_OBJECTS_WORKSHEET(widget));
    if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(widget))
        corvane_interface_model_inspector_unbind(CORVANE_INTERFACE_MODEL_INSPECTOR(self->pane_inspector),
                                                 CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(widget)->diagram);
    remove_from_list(self, GTK_WIDGET(widget));
}

// A page whose own session is inside a transaction the user began asks before it closes (closing
// the session would end it): commit it, roll it back, or stay. The workspace's own close asked
// already.
gboolean page_close_ask(PanelFrame* frame, PanelWidget* widget, gpointer data) {
    // FALSE lets the page close at once. TRUE holds the close until panel_frame_resume_close is
    // called with the user's answer. Frame and page are kept by references in the callback,
    // because the answer comes after this function has returned.
    if (priv(W(data))->closing) return FALSE;
    auto open = corvane::workspace::page_transactions(G_OBJECT(widget));
    if (open.empty()) return FALSE;
    corvane::workspace::settle_transactions(GTK_WIDGET(widget), std::move(open),
                                            [frame = corvane::retain(frame), widget = corvane::retain(widget)](bool go_on) {
        corvane_interface_compat_panel_frame_resume_close(frame.get(), widget.get(), go_on);
    });
    return TRUE;
}

// Called by the grid whenever it needs a new frame. Each frame starts with a pinned object list as
// its page 0; real_get_explorer and the refresh of the object lists rely on finding it in that
// place.
PanelFrame* grid_create_frame_handler(PanelGrid*, gpointer data) {
    auto* self = W(data);
    GtkWidget* explorer = GTK_WIDGET(corvane_interface_objects_explorer_view_new());
    PanelFrame* frame = PANEL_FRAME(panel_frame_new());
    GtkWidget* header = panel_frame_tab_bar_new();
    panel_frame_tab_bar_set_expand_tabs(PANEL_FRAME_TAB_BAR(header), FALSE);
    panel_frame_set_header(frame, PANEL_FRAME_HEADER(header));
    corvane_interface_compat_panel_frame_leave_text_keys(frame);
    corvane_interface_compat_panel_frame_set_close_ask(frame, page_close_ask, self);
    if (PANEL_IS_WIDGET(explorer)) {
        panel_widget_set_needs_attention(PANEL_WIDGET(explorer), TRUE);
        initialize_explorer(self, explorer);
        panel_frame_add(frame, PANEL_WIDGET(explorer));
        // Pinned so that it keeps its place at the front and is not closed like an ordinary tab.
        // undock_pages has to take the pin away again before it can remove the page.
        corvane_interface_compat_panel_frame_set_child_pinned(frame, PANEL_WIDGET(explorer), TRUE);
    }
    g_signal_connect(frame, "notify::visible-child", G_CALLBACK(frame_visible_child_handler), self);
    // This connection has its own id and its own disconnect function, so the id is stored on the
    // frame. Disconnecting by the workspace pointer, which is enough for the handler above, is not
    // relied on for it.
    gulong id = corvane_interface_compat_panel_frame_connect_page_closed(frame, frame_page_closed_handler, self);
    g_object_set_data(G_OBJECT(frame), kClosedHandlerKey, GUINT_TO_POINTER(id));
    return frame;
}

void page_changed_handler(CorvaneInterfaceContractsIdeIWorksheet* sheet, gpointer) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(sheet));
    if (PANEL_IS_WIDGET(parent)) panel_widget_set_modified(PANEL_WIDGET(parent), TRUE);
}

// The file a page keeps its work in, as its layout record names it: a query's file, a view editor's
// view, a model's file ("" when it has none yet).
std::string own_file(GtkWidget* page) {
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page))
        return corvane::str_or(corvane_interface_objects_query_view_get_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page)));
    if (CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(page)) return corvane::str_or(corvane_interface_contracts_ide_iworksheet_get_object(sheet_of(page)));
    if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(page))
        return corvane::str_or(corvane_interface_model_diagram_get_filename(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(page)->diagram));
    return {};
}

// The backup a page's layout record restores from: the content of a text page's record when that
// is not the page's own file ("" for every other record).
std::string backup_of(CorvaneInterfaceContractsWorkView* record) {
    // Only text records can point at a backup; object pages use the content field for the name of
    // what they show.
    if (!CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(record)) return {};
    std::string content = corvane::str_or(corvane_interface_contracts_work_view_get_content(record));
    std::string filename = corvane::str_or(corvane_interface_contracts_file_view_get_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(record)));
    // A query kept in "/q/a.sql" whose content field says "/d/AutoSave/b.sql" gives the second
    // path. If both fields say "/q/a.sql", or both are empty, the page has no backup and the
    // result is "".
    return content != filename ? content : std::string();
}

// The layout on disk stops naming `backup`: the record of a saved page names its own file instead
// (or goes, when the page has none), the record of a closed page goes. False when the layout could
// not be rewritten (it then still names the backup).
bool unname_backup(CorvaneInterfaceWorkspace* self, const std::string& backup, GtkWidget* saved_page) {
    std::string target = join(priv(self)->folder, "layout.json");
    corvane::Error error;
    auto layout = corvane::adopt(corvane_interface_contracts_workspace_layout_load(target.c_str(), error.out()));
    // Without a layout file nothing names the backup, so the caller may delete it. Any other
    // failure to load leaves open what the file says, and the answer is false so that the backup
    // stays.
    if (!layout) return g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT);
    GeeArrayList* views = corvane_interface_contracts_workspace_layout_get_views(layout.get());
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(views));
    bool changed = false;
    // Walks from the end to the start, so that removing a record does not move the ones still to
    // be looked at.
    for (gint i = n - 1; i >= 0; i--) {
        auto record = corvane::adopt(static_cast<CorvaneInterfaceContractsWorkView*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(views), i)));
        if (backup_of(record.get()) != backup) continue;
        changed = true;
        std::string own = saved_page ? own_file(saved_page) : "";
        // Reached for a closed page and for a saved page that has no file of its own. The removed
        // record is adopted so that its reference is released here.
        if (own.empty()) {
            auto removed = corvane::adopt(static_cast<GObject*>(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(views), i)));
            continue;
        }
        // Content and file name become the same path, which is exactly the state in which
        // backup_of finds no backup in the record. Clearing the dirty mark below makes the page
        // come back unmodified.
        corvane_interface_contracts_work_view_set_content(record.get(), own.c_str());
        corvane_interface_contracts_work_view_set_title(record.get(), panel_widget_get_title(PANEL_WIDGET(saved_page)));
        if (CORVANE_INTERFACE_CONTRACTS_IS_FILE_VIEW(record.get()))
            corvane_interface_contracts_file_view_set_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(record.get()), own.c_str());
        if (CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(record.get()))
            corvane_interface_contracts_text_view_set_dirty(CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(record.get()), FALSE);
    }
    // The backup was not named, so the file on disk is already right and is not written again.
    if (!changed) return true;
    if (corvane_interface_contracts_workspace_layout_save(layout.get(), target.c_str(), error.out())) return true;
    corvane_brennic_foundation_logging_service_error(nullptr, "Failed to save workspace layout: %s", error ? error->message : target.c_str());
    return false;
}

// The page was saved (`saved`) or closed: its backup is needed no more. It is deleted once the
// layout on disk no longer names it, so that a crash later brings back the page's own file, or
// nothing for a closed page, and never a backup that is gone.
void forget_backup(CorvaneInterfaceWorkspace* self, GtkWidget* page, bool saved) {
    // Does nothing for a page without a backup, so it can be called on every save and every close.
    auto* p = priv(self);
    auto it = std::find_if(p->backups.begin(), p->backups.end(), [page](const auto& b) { return b.first == page; });
    if (it == p->backups.end()) return;
    // The path is copied before the entry is erased, since the steps below still need it. The
    // order matters: first the layout stops naming the file, then the file is deleted. If the
    // layout cannot be rewritten the function stops, and the file stays for the record that still
    // points to it.
    std::string backup = it->second;
    p->backups.erase(it);
    release_backup(self, backup);
    if (!unname_backup(self, backup, saved ? page : nullptr)) return;
    // A file that is already gone is what was wanted, so ENOENT is not reported. Any other failure
    // is only logged; the page itself is not affected.
    if (g_remove(backup.c_str()) != 0 && errno != ENOENT)
        corvane_warning("cannot delete the backup %s: %s", backup.c_str(), g_strerror(errno));
}

// A page whose modified mark went away was saved (or took its file's text again): its backup goes.
void page_modified_handler(GObject* page, GParamSpec*, gpointer data) {
    if (!panel_widget_get_modified(PANEL_WIDGET(page))) forget_backup(W(data), GTK_WIDGET(page), true);
}

// Runs when the user chooses to throw a page's changes away. The forced close skips the save
// question, which would otherwise come up again for a page that is still marked modified.
void delegate_discard_handler(PanelSaveDelegate* delegate, gpointer) {
    if (PanelWidget* page = corvane_interface_workspace_save_delegate_get_widget(CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(delegate)))
        panel_widget_force_close(page);
}

// Takes every page out of the frames, so that none is left in the dock when it goes away (the dock
// does not release the pages it still holds).
void undock_pages(CorvaneInterfaceWorkspace* self) {
    // The frames are collected before any page is touched, because taking pages out could change
    // the grid while it is being walked.
    std::vector<PanelFrame*> frames;
    for_each_frame(self, [&](PanelFrame* frame) { frames.push_back(frame); });
    for (PanelFrame* frame : frames) {
        // The handlers go first, so that the removals below do not reach frame_page_closed_handler
        // or move the side panes of a workspace that is being taken apart. The side frames join
        // the list afterwards, as they had none of these handlers connected here.
        g_signal_handlers_disconnect_by_data(frame, self);
        gulong id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(frame), kClosedHandlerKey));
        if (id) corvane_interface_compat_panel_frame_disconnect_page_closed(frame, id);
        g_object_set_data(G_OBJECT(frame), kClosedHandlerKey, nullptr);
    }
    if (self->frame_left) frames.push_back(self->frame_left);
    if (self->frame_right) frames.push_back(self->frame_right);
    for (PanelFrame* frame : frames) {
        // The pages are copied with references before the first one is removed. Removal shifts the
        // indexes in the frame, and a page might otherwise be freed while its turn is still to
        // come.
        std::vector<Ref<PanelWidget>> pages;
        for (guint i = 0, n = panel_frame_get_n_pages(frame); i < n; i++)
            if (PanelWidget* page = panel_frame_get_page(frame, i)) pages.push_back(corvane::retain(page));
        for (auto& page : pages) {
            // A pinned page would stay, and a modified one would ask to be saved.
            corvane_interface_compat_panel_frame_set_child_pinned(frame, page.get(), FALSE);
            panel_widget_set_save_delegate(page.get(), nullptr);
            panel_frame_remove(frame, page.get());
        }
    }
}

// --- Status bar.

// The SQL editor of a page that runs SQL, or NULL.
CorvaneInterfaceEditorCodeView* editor_of(GtkWidget* page) {
    // Accepts null, because a GObject type check on null is simply false. That is why callers can
    // pass visible_page straight in and test the result alone.
    return CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(page)
        ? corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page))
        : nullptr;
}

// Reads the state of the visible page and copies it to the status bar. The timer calls it twice a
// second, so no page has to announce a moved cursor or a changed setting, and the bar may lag
// behind by up to half a second.
void status_refresh(CorvaneInterfaceWorkspace* self) {
    auto* p = priv(self);
    GtkWidget* page = GTK_WIDGET(visible_page(self));
    CorvaneInterfaceEditorCodeView* editor = editor_of(page);
    bool show = editor != nullptr;
    for (GtkWidget* control : {GTK_WIDGET(p->editor_language), GTK_WIDGET(p->editor_encoding),
                               GTK_WIDGET(p->editor_line_ending), GTK_WIDGET(p->editor_word_wrap),
                               GTK_WIDGET(p->editor_indentation), GTK_WIDGET(p->editor_position)})
        gtk_widget_set_visible(control, show);
    // The message is shown for every kind of worksheet, also those without an editor. With no
    // worksheet in front the last text stays.
    if (page && CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(page))
        gtk_label_set_text(p->client_message, corvane::str_or(corvane_interface_contracts_ide_iworksheet_get_message(sheet_of(page))));
    GtkSourceView* view = editor ? editor->editor : nullptr;
    // Everything below describes an editor. For other pages the controls were hidden above, so
    // their old texts do not show.
    if (!view) return;
    corvane_interface_workspace_update_position_label(self, sheet_of(page));
    corvane_interface_workspace_update_indent_label(self, sheet_of(page));
    gtk_toggle_button_set_active(p->editor_word_wrap, gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view)) != GTK_WRAP_NONE);
    // Mixed endings are tested first, since a single name would be wrong for such a text.
    // Otherwise 0 stands for LF, 1 for CR and the remaining value for CRLF, in the order of
    // GtkSourceView's newline type.
    int ending = int(corvane_interface_editor_code_view_get_line_ending(editor));
    gtk_label_set_text(p->editor_line_ending_label, corvane_interface_editor_code_view_get_mixed_line_endings(editor) ? _("Mixed")
                                                    : ending == 0 ? "LF" : ending == 1 ? "CR" : "CRLF");
    const GtkSourceEncoding* encoding = corvane_interface_editor_code_view_get_encoding(editor);
    gtk_label_set_text(p->editor_encoding_label, encoding ? gtk_source_encoding_get_charset(encoding) : "");
    gtk_label_set_text(p->editor_language_label, corvane::str_or(corvane_interface_editor_code_view_get_language(editor)));
    // Counts as "space" only when Tab indents and inserts spaces; if either is off the menu shows
    // "tab".
    bool spaces = gtk_source_view_get_insert_spaces_instead_of_tabs(view) && gtk_source_view_get_indent_on_tab(view);
    // The indentation menu draws its marks from the state of these actions, so the values of the
    // visible editor are published to them. This only changes what the menu shows and leaves the
    // editor as it is.
    corvane_interface_helpers_action_helper_update_action_state("workspace.auto-indent", g_variant_new_boolean(gtk_source_view_get_auto_indent(view)));
    corvane_interface_helpers_action_helper_update_action_state("workspace.indent-style", g_variant_new_string(spaces ? "space" : "tab"));
    corvane_interface_helpers_action_helper_update_action_state("workspace.indent-width", g_variant_new_int32(gtk_source_view_get_indent_width(view)));
    corvane_interface_helpers_action_helper_update_action_state("workspace.tabkey-width", g_variant_new_int32(int(gtk_source_view_get_tab_width(view))));
}

// status_refresh hides the button on pages without an editor, so a missing editor is reported as a
// programming error. GTK_WRAP_WORD_CHAR breaks between words and falls back to breaking inside a
// word that is longer than a line.
void editor_word_wrap_toggled_handler(GtkToggleButton* button, gpointer data) {
    CorvaneInterfaceEditorCodeView* editor = editor_of(GTK_WIDGET(visible_page(W(data))));
    GtkSourceView* view = editor ? editor->editor : nullptr;
    if (!view) {
        g_critical("%s:%d: the visible page has no SQL editor", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), gtk_toggle_button_get_active(button) ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
}

void go_to(CorvaneInterfaceWorkspace* self) {
    CorvaneInterfaceEditorCodeView* editor = editor_of(GTK_WIDGET(visible_page(self)));
    if (!editor) {
        g_critical("%s:%d: the visible page has no SQL editor", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    // The entry owns its text, and g_strstrip changes a string in place, so it works on a copy.
    corvane::CString text(g_strdup(gtk_editable_get_text(GTK_EDITABLE(priv(self)->editor_position_entry))));
    // "Line:Column" as the status bar shows it, the column counted from 1; the editor's position
    // counts it from 0.
    std::string position = g_strstrip(text.get());
    // "12:5" becomes "12:4", and "12:0" stays "12:0" rather than dropping below zero. "12" alone,
    // "12:" and "12:x" are handed on unchanged, and the editor decides what to do with them.
    // corvane_interface_workspace_position_text makes the opposite conversion for display.
    if (size_t colon = position.find(':'); colon != std::string::npos) {
        std::string column = position.substr(colon + 1);
        if (!column.empty() && column.find_first_not_of("0123456789") == std::string::npos) {
            guint64 n = g_ascii_strtoull(column.c_str(), nullptr, 10);
            position = position.substr(0, colon + 1) + std::to_string(n > 0 ? n - 1 : 0);
        }
    }
    corvane_interface_editor_code_view_set_position(editor, position.c_str());
}
void editor_goto_changed_handler(GtkEditable*, gpointer data) { go_to(W(data)); }
void editor_goto_clicked_handler(GtkButton*, gpointer data) { go_to(W(data)); }

// The string target is what the action's state is compared with, so the item whose target equals
// the state gets the mark. The new variant is floating and the item takes it over; the caller owns
// the returned item.
GMenuItem* check_item(const char* label, const char* action, const char* target) {
    GMenuItem* item = g_menu_item_new(label, nullptr);
    g_menu_item_set_action_and_target_value(item, action, g_variant_new_string(target));
    g_menu_item_set_attribute(item, "role", "s", "check");
    return item;
}

// Builds a menu of three sections: UTF-8, a short list of common charsets, and a submenu that
// holds the rest grouped by encoding name. The caller owns the returned menu. The sections keep
// their own references, so the local ones can go at the end.
GMenu* build_encoding_menu() {
    GSList* all = gtk_source_encoding_get_all();
    std::vector<const GtkSourceEncoding*> encodings;
    for (GSList* l = all; l; l = l->next) encodings.push_back(static_cast<const GtkSourceEncoding*>(l->data));
    // Only the list cells belong to the caller; the encodings are owned by GtkSourceView and stay
    // valid.
    g_slist_free(all);
    // Sorting by name first means that the items of each group are added in a steady order. The
    // stable sort keeps charsets that share a name in the order the library gave them.
    std::stable_sort(encodings.begin(), encodings.end(), [](const GtkSourceEncoding* a, const GtkSourceEncoding* b) {
        return g_strcmp0(gtk_source_encoding_get_name(a), gtk_source_encoding_get_name(b)) < 0;
    });
    static const char* const common[] = {"UTF-16BE", "UTF-16LE", "GB18030", "GBK", "GB2312"};
    auto first = corvane::adopt(g_menu_new());
    auto second = corvane::adopt(g_menu_new());
    std::map<std::string, Ref<GMenu>> by_name;
    for (const GtkSourceEncoding* e : encodings) {
        const char* charset = gtk_source_encoding_get_charset(e);
        const char* name = corvane::str_or(gtk_source_encoding_get_name(e));
        corvane::CString label(g_strdup_printf("%s (%s)", name, charset));
        auto item = corvane::adopt(check_item(label.get(), "workspace.encoding", charset));
        corvane::CString upper(g_ascii_strup(charset, -1));
        if (g_ascii_strcasecmp(charset, "UTF-8") == 0) {
            g_menu_append_item(first.get(), item.get());
        } else if (std::find_if(std::begin(common), std::end(common), [&](const char* c) { return g_strcmp0(c, upper.get()) == 0; }) != std::end(common)) {
            g_menu_append_item(second.get(), item.get());
        } else {
            // Charsets that share a name land in one submenu, which is created when the first of
            // them is met. The map keeps the submenus sorted by name.
            auto& sub = by_name[name];
            if (!sub) sub = corvane::adopt(g_menu_new());
            g_menu_append_item(sub.get(), item.get());
        }
    }
    auto more = corvane::adopt(g_menu_new());
    for (auto& [name, sub] : by_name) g_menu_append_submenu(more.get(), name.c_str(), G_MENU_MODEL(sub.get()));
    auto last = corvane::adopt(g_menu_new());
    g_menu_append_submenu(last.get(), _("More encoding"), G_MENU_MODEL(more.get()));
    GMenu* menu = g_menu_new();
    g_menu_append_section(menu, _("Text encoding"), G_MENU_MODEL(first.get()));
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(second.get()));
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(last.get()));
    return menu;
}

// Built like the encoding menu, with SQL on top and a few common formats below it. The action gets
// the language id as its target, while the item shows the translated name.
GMenu* build_language_menu() {
    GtkSourceLanguageManager* manager = corvane_interface_editor_code_utils_language_manager();
    static const char* const common[] = {"XML", "HTML", "JSON", "YAML", "MARKDOWN"};
    auto first = corvane::adopt(g_menu_new());
    auto second = corvane::adopt(g_menu_new());
    // A vector with a linear search is used instead of a map because a map would reorder the
    // sections alphabetically. The number of sections is small, so the search costs little.
    std::vector<std::pair<std::string, Ref<GMenu>>> by_section;  // in the order sections first appear
    const gchar* const* ids = gtk_source_language_manager_get_language_ids(manager);
    for (const gchar* const* id = ids; id && *id; id++) {
        GtkSourceLanguage* language = gtk_source_language_manager_get_language(manager, *id);
        // Hidden languages are helper definitions that other languages include; they are no choice
        // for the user.
        if (!language || gtk_source_language_get_hidden(language)) continue;
        auto item = corvane::adopt(check_item(gtk_source_language_get_name(language), "workspace.language", *id));
        corvane::CString upper(g_ascii_strup(*id, -1));
        if (g_ascii_strcasecmp(*id, "SQL") == 0) {
            g_menu_append_item(first.get(), item.get());
        } else if (std::find_if(std::begin(common), std::end(common), [&](const char* c) { return g_strcmp0(c, upper.get()) == 0; }) != std::end(common)) {
            g_menu_append_item(second.get(), item.get());
        } else {
            std::string section = corvane::str_or(gtk_source_language_get_section(language));
            auto it = std::find_if(by_section.begin(), by_section.end(), [&](const auto& s) { return s.first == section; });
            if (it == by_section.end()) it = by_section.insert(by_section.end(), {section, corvane::adopt(g_menu_new())});
            g_menu_append_item(it->second.get(), item.get());
        }
    }
    auto more = corvane::adopt(g_menu_new());
    for (auto& [section, sub] : by_section) g_menu_append_submenu(more.get(), section.c_str(), G_MENU_MODEL(sub.get()));
    auto last = corvane::adopt(g_menu_new());
    g_menu_append_submenu(last.get(), _("More language"), G_MENU_MODEL(more.get()));
    GMenu* menu = g_menu_new();
    g_menu_append_section(menu, _("Highlight language"), G_MENU_MODEL(first.get()));
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(second.get()));
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(last.get()));
    return menu;
}

// --- Asynchronous steps in order.

// Runs `step(i, next)` for i = 0 .. n-1, each step calling `next` when done, then `done`.
void run_steps(size_t n, std::function<void(size_t, std::function<void()>)> step, std::function<void()> done) {
    // Each `next` that is handed out holds the shared chain, so the chain lives exactly as long as
    // a step can still continue it, even after run_steps has returned. For n = 2 the calls are
    // step(0), step(1), done; for n = 0 `done` runs at once.
    struct Chain {
        size_t n = 0, index = 0;
        std::function<void(size_t, std::function<void()>)> step;
        std::function<void()> done;
        static void next(std::shared_ptr<Chain> c) {
            if (c->index >= c->n) { c->done(); return; }
            // The index moves on before the step starts, because a step may call `next` before it
            // returns. A step has to call `next` exactly once on each of its paths: without the
            // call `done` is not reached, and a second call would run later steps twice.
            size_t i = c->index++;
            c->step(i, [c] { next(c); });
        }
    };
    auto chain = std::make_shared<Chain>();
    chain->n = n;
    chain->step = std::move(step);
    chain->done = std::move(done);
    Chain::next(chain);
}

// Finishes an asynchronous method with a plain number, in the form its finish function expects.
// The task holds a reference to the source until the callback has run, so the local reference can
// be dropped here.
void complete_int(gpointer source, GAsyncReadyCallback callback, gpointer user_data, gssize value) {
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    g_task_return_int(task, value);
    g_object_unref(task);
}

// Saves the modified pages, oldest first, and stops at the first that is not saved: `then` gets
// whether every one of them is saved.
void save_all(CorvaneInterfaceWorkspace* self, std::function<void(bool)> then) {
    corvane::workspace::save_pages(priv(self)->worksheets, std::move(then));
}

// --- Layout.

// Adds to `layout` the records of the layout at `target` that name unsaved work of another
// workspace of the connection: a backup still on the disk that is none of this workspace's pages'
// (`named`, and those it holds).
void carry_others_work(CorvaneInterfaceWorkspace* self, CorvaneInterfaceContractsWorkspaceLayout* layout, const std::string& target,
                       const std::vector<std::pair<GtkWidget*, std::string>>& named) {
    // No readable layout means that there is nothing to carry over. The error is not reported, as
    // the caller is about to write a new file in any case.
    auto old = corvane::adopt(corvane_interface_contracts_workspace_layout_load(target.c_str(), nullptr));
    if (!old) return;
    // Tells whether a backup belongs to this workspace: named by the layout being written, named
    // by its last one, held by it in the map, or read by it at the start. The last case covers a
    // page that was restored and then closed, whose old record must not come back by this way.
    auto ours = [&](const std::string& path) {
        const std::string key = backup_key(path);
        for (const auto& list : {std::cref(named), std::cref(priv(self)->backups)})
            for (const auto& [page, p] : list.get())
                if (backup_key(p) == key) return true;
        const auto& read = priv(self)->read_backups;
        return holder_of(path) == self || std::find(read.begin(), read.end(), key) != read.end();
    };
    GeeArrayList* views = corvane_interface_contracts_workspace_layout_get_views(old.get());
    GeeArrayList* into = corvane_interface_contracts_workspace_layout_get_views(layout);
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(views)); i < n; i++) {
        auto record = corvane::adopt(static_cast<CorvaneInterfaceContractsWorkView*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(views), i)));
        const std::string backup = backup_of(record.get());
        // Records of pages without unsaved work are dropped, as are those whose backup file is
        // gone. What is left names text that exists nowhere else, and losing the record would
        // leave that text without a title or a place.
        if (backup.empty() || ours(backup) || !g_file_test(backup.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(into), record.get());
    }
}

// Writes one record for each open page into layout.json, after its unsaved text has gone to a
// backup file. `then` runs in every case, also when there is no folder or the save fails, so a
// close that waits for it is not left hanging.
void write_layout(CorvaneInterfaceWorkspace* self, std::function<void()> then) {
    auto* p = priv(self);
    if (p->folder.empty()) { then(); return; }
    auto keep = corvane::retain(self);
    // The pages are copied with references, because backups are asynchronous and the user may
    // close a page while they run. The workspace itself is held by `keep` for the same reason.
    auto pages = std::make_shared<std::vector<Ref<GtkWidget>>>(p->worksheets);
    auto layout = corvane::adopt(corvane_interface_contracts_workspace_layout_new());
    std::string autosave = join(p->folder, "AutoSave");
    corvane::dravon::make_private_folder(autosave.c_str(), nullptr);
    // The backups the new layout names, by page.
    auto named = std::make_shared<std::vector<std::pair<GtkWidget*, std::string>>>();
    run_steps(pages->size(), [keep, pages, layout, autosave, named](size_t i, std::function<void()> next) {
        GtkWidget* page = (*pages)[i].get();
        auto* sheet = sheet_of(page);
        Ref<CorvaneInterfaceContractsWorkView> record;
        // The common end of every page's step: it fills in the fields all records share, adds the
        // record and moves on. A null record leaves the page out of the layout but still has to
        // call `next`.
        auto finish = [page, sheet, layout, named, next](Ref<CorvaneInterfaceContractsWorkView> record) {
            if (record) {
                // Notes each backup the new layout names. The end of write_layout compares these
                // with the previous ones to find out which files can be deleted.
                if (std::string backup = backup_of(record.get()); !backup.empty()) named->emplace_back(page, backup);
                auto* r = record.get();
                corvane_interface_contracts_work_view_set_view(r, G_OBJECT_TYPE_NAME(page));
                corvane_interface_contracts_work_view_set_icon(r, panel_widget_get_icon_name(PANEL_WIDGET(page)));
                corvane_interface_contracts_work_view_set_title(r, panel_widget_get_title(PANEL_WIDGET(page)));
                corvane_interface_contracts_work_view_set_database(r, corvane_interface_contracts_ide_iworksheet_get_database(sheet));
                corvane_interface_contracts_work_view_set_schema(r, corvane_interface_contracts_ide_iworksheet_get_schema(sheet));
                corvane_interface_contracts_work_view_set_extend(r, corvane_interface_contracts_ide_iworksheet_get_extend(sheet));
                GeeArrayList* views = corvane_interface_contracts_workspace_layout_get_views(layout.get());
                gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(views), r);
            }
            next();
        };
        bool dirty = corvane_interface_contracts_ide_iworksheet_get_dirty(sheet);
        // Unsaved content goes into a backup of the AutoSave folder (also after "Don't save", which
        // leaves the page's own file and the server as they are); the next start restores it.
        // A page whose new backup could not be written keeps the one the layout named before.
        std::string earlier;
        for (const auto& [p, path] : priv(keep.get())->backups)
            if (p == page) earlier = path;
        auto backed_up = [finish, earlier, keep](Ref<CorvaneInterfaceContractsWorkView> record, GtkWidget* page, const std::string& folder) {
            // A page that cannot be backed up is recorded without content, which is still enough
            // to open it again.
            if (!CORVANE_INTERFACE_CONTRACTS_IS_IRECOVERABLE(page)) { finish(record); return; }
            backup(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(page), folder.c_str(), [finish, record, earlier, keep](std::string path) {
                // An empty path means that no new backup was written. The earlier file is then
                // named again if it still exists, so older unsaved text is kept in preference to
                // none.
                if (path.empty() && !earlier.empty() && g_file_test(earlier.c_str(), G_FILE_TEST_EXISTS)) path = earlier;
                // Held from the moment it is on the disk: it is no work that no layout names.
                hold_backup(keep.get(), path);
                corvane_interface_contracts_work_view_set_content(record.get(), path.c_str());
                finish(record);
            });
        };
        std::string object = corvane::str_or(corvane_interface_contracts_ide_iworksheet_get_object(sheet));
        // Makes the record of a page that edits text. Position and dirty mark are taken before the
        // backup starts, so they describe the page at the moment the layout was asked for.
        auto text_record = [&](int position, const std::string& filename) {
            auto* t = corvane_interface_contracts_text_view_new();
            corvane_interface_contracts_text_view_set_position(t, position);
            corvane_interface_contracts_text_view_set_dirty(t, dirty);
            corvane_interface_contracts_file_view_set_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(t), filename.c_str());
            return corvane::adopt(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(t));
        };
        // Object lists are left out, because each new frame makes its own.
        if (CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page)) {
            finish(nullptr);
        } else if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page)) {
            auto* query = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page);
            record = text_record(corvane_interface_objects_query_view_get_position(query),
                                 corvane::str_or(corvane_interface_objects_query_view_get_filename(query)));
            // The backup (or the file itself) is written in the page's encoding: it is read back in it.
            if (const GtkSourceEncoding* encoding = corvane_interface_editor_code_view_get_encoding(editor_of(page)))
                corvane_interface_contracts_text_view_set_encoding(CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(record.get()),
                                                                   gtk_source_encoding_get_charset(encoding));
            backed_up(record, page, autosave);
        } else if (CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(page)) {
            record = text_record(corvane_interface_objects_standard_view_get_position(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(page)), object);
            // An unmodified view that has a name can be read from the server again, so its name
            // serves as both content and file name and no backup is made. A modified view, or one
            // that was not saved under a name yet, goes through the backup.
            if (!dirty && !object.empty()) {
                corvane_interface_contracts_work_view_set_content(record.get(), object.c_str());
                finish(record);
            } else {
                backed_up(record, page, autosave);
            }
        } else if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(page)) {
            auto* diagram = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(page)->diagram;
            backed_up(text_record(0, corvane::str_or(corvane_interface_model_diagram_get_filename(diagram))), page, autosave);
        } else if (CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(page)) {
            record = corvane::adopt(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(corvane_interface_contracts_data_view_new()));
            corvane_interface_contracts_work_view_set_content(record.get(), object.c_str());
            finish(record);
        } else if (CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(page)) {
            // A table page, like the other object pages below, is recorded by the name of its
            // object; the data is read anew when the page opens.
            record = corvane::adopt(corvane_interface_contracts_work_view_new());
            corvane_interface_contracts_work_view_set_content(record.get(), object.c_str());
            finish(record);
        } else if (CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(page)) {
            record = corvane::adopt(corvane_interface_contracts_work_view_new());
            corvane_interface_contracts_work_view_set_content(
                record.get(), corvane::str_or(corvane_interface_objects_search_view_get_keyword(CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(page))));
            finish(record);
        } else {
            // The object editors (function, index, trigger, schema, database, role, user) and the
            // other pages: the object they show, which a restart opens again.
            record = corvane::adopt(corvane_interface_contracts_work_view_new());
            corvane_interface_contracts_work_view_set_content(record.get(), object.c_str());
            finish(record);
        }
    }, [keep, layout, named, then] {
        // Runs after the last page was recorded. The old layout has to be read for other
        // workspaces' work before the save replaces it, and no backup file is deleted until the
        // save is known to have worked.
        auto* p = priv(keep.get());
        std::string target = join(p->folder, "layout.json");
        corvane::Error error;
        auto names = [](const std::vector<std::pair<GtkWidget*, std::string>>& list, const std::string& path) {
            return std::any_of(list.begin(), list.end(), [&](const auto& b) { return b.second == path; });
        };
        // The unsaved work of other workspaces of the connection that the layout on disk names (one
        // that lives and holds it, or one that closed before this one) stays named: the layout
        // written last does not drop it.
        carry_others_work(keep.get(), layout.get(), target, *named);
        if (corvane_interface_contracts_workspace_layout_save(layout.get(), target.c_str(), error.out())) {
            // The backups the old layout named and the new one does not are superseded.
            for (const auto& [page, path] : p->backups) {
                // A page whose new backup failed names its earlier file again, so that path stands
                // in both lists and must be kept.
                if (names(*named, path)) continue;
                release_backup(keep.get(), path);
                g_remove(path.c_str());
            }
            // From here on this list mirrors what the file on disk names for this workspace, which
            // forget_backup and the next write_layout depend on.
            p->backups = *named;
        } else {
            corvane_brennic_foundation_logging_service_error(nullptr, "Failed to save workspace layout: %s", error ? error->message : target.c_str());
            // The old layout stays, with the backups it names; the new ones are named nowhere.
            for (const auto& [page, path] : *named) {
                if (names(p->backups, path)) continue;
                release_backup(keep.get(), path);
                g_remove(path.c_str());
            }
        }
        then();
    });
}

// Brings one recorded page back: its unsaved content from a backup inside the AutoSave folder (or
// from its own file), its cursor, its file or object name. The backup is kept until the page is
// saved or closed (a newer layout names a newer one when the workspace closes). A backup that is
// missing or cannot be read is said in `missing`; a backup path outside the AutoSave folder is not
// read.
void restore_page(CorvaneInterfaceWorkspace* self, GtkWidget* page, CorvaneInterfaceContractsWorkView* record,
                  std::shared_ptr<std::vector<std::string>> missing, std::function<void()> next) {
    // Fills a page that build_page has just made with the text, cursor and names from its record.
    // Each path ends in exactly one call of `next`, whether or not anything could be loaded.
    bool query = CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page);
    bool standard = CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(page);  // materialized-view editors too
    bool model = CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(page);
    std::string content = corvane::str_or(corvane_interface_contracts_work_view_get_content(record));
    if (CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(page)) {
        corvane_interface_objects_search_view_set_keyword(CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(page), content.c_str());
        next();
        return;
    }
    // The other page kinds were fully set up when they were built, from the object name passed to
    // them.
    if (!query && !standard && !model) { next(); return; }
    auto* text = CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(record) ? CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(record) : nullptr;
    bool dirty = text && corvane_interface_contracts_text_view_get_dirty(text);
    int position = text ? corvane_interface_contracts_text_view_get_position(text) : 0;
    std::string filename = CORVANE_INTERFACE_CONTRACTS_IS_FILE_VIEW(record)
        ? corvane::str_or(corvane_interface_contracts_file_view_get_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(record))) : "";
    // Different content and file name mean that the text sits in a backup; equal ones mean that it
    // is read from the page's own file. A page without a file has an empty file name, so any
    // content it has counts as a backup.
    bool is_backup = content != filename;
    std::string autosave = join(priv(self)->folder, "AutoSave");
    std::string title = corvane::str_or(panel_widget_get_title(PANEL_WIDGET(page)));
    // Completes the page once the load has ended. It holds the workspace and the page by
    // reference, since loading is asynchronous. It also runs with `loaded` false, so that a page
    // whose text is gone still gets its file name.
    auto after = [keep = corvane::retain(self), page = corvane::retain(page), query, standard, model, position, filename, content,
                  is_backup, autosave, title, missing, next](bool loaded) {
        GObject* obj = G_OBJECT(page.get());
        // The cursor is set after loading, because a position only makes sense in the text it was
        // taken from.
        if (query) corvane_interface_objects_query_view_set_position(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(obj), position);
        if (standard) corvane_interface_objects_standard_view_set_position(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(obj), position);
        if (query && !filename.empty())
            corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(obj), filename.c_str());
        if (standard) corvane_interface_contracts_ide_iworksheet_set_object(sheet_of(obj), filename.c_str());
        if (model) corvane_interface_model_diagram_set_filename(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(obj)->diagram, filename.c_str());
        if (is_backup && loaded) {
            // The backup stays on the disk, and the layout there names it, until the page is saved
            // or closed: any end of the program before then brings the page back again. This
            // workspace holds it meanwhile, so no other workspace of the connection restores it.
            priv(keep.get())->backups.emplace_back(page.get(), content);
            hold_backup(keep.get(), content);
        } else if (is_backup && !content.empty() && real_path(dirname_of(content)) == real_path(autosave)) {
            // The text tells a deleted backup from one that is there but could not be read, since
            // the user may still be able to rescue the second by hand.
            const bool gone = !g_file_test(content.c_str(), G_FILE_TEST_EXISTS);
            corvane::CString line(g_strdup_printf(gone ? _("“%s”: its backup “%s” is missing.") : _("“%s”: its backup “%s” could not be read."),
                                                  title.c_str(), content.c_str()));
            missing->push_back(line.get());
        }
        next();
    };
    // A page's own file may lie anywhere, but a path that counts as a backup is read only when it
    // resolves to a regular file inside the AutoSave folder. A layout edited to name some other
    // file, or a link leading out of the folder, is turned away here.
    bool readable = !content.empty() && (!is_backup || inside_folder(content, autosave));
    // Compares the parent folders, which works for a file that no longer exists, where
    // inside_folder gives false. So a missing backup in the right folder is told to the user by
    // `after`, while a path elsewhere is only logged.
    const bool in_autosave = is_backup && !content.empty() && real_path(dirname_of(content)) == real_path(autosave);
    if (!content.empty() && !readable && !in_autosave)
        corvane_warning("layout backup ignored, it is not in %s: %s", autosave.c_str(), content.c_str());
    if (!readable || !CORVANE_INTERFACE_CONTRACTS_IS_IRECOVERABLE(page)) {
        after(false);
        return;
    }
    // A page's text comes back in the encoding its backup was written in, which stays the page's.
    const std::string encoding = text ? corvane::str_or(corvane_interface_contracts_text_view_get_encoding(text)) : "";
    if (query && !encoding.empty()) {
        // Set before the load, because it decides how the bytes are turned into text. A charset
        // name the library does not know gives null, and the page keeps the encoding it has.
        if (const GtkSourceEncoding* kept = gtk_source_encoding_get_from_charset(encoding.c_str()))
            corvane_interface_editor_code_view_use_encoding(editor_of(page), kept);
    }
    restore(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(page), content.c_str(), dirty, after);
}

// A copy of `path` beside it as "<path>.damaged" (or "-2", "-3"... when that name is taken, so that
// an earlier copy is never replaced), for the user to look at; the copy's name, or "" when none
// could be made.
std::string copy_aside(const std::string& path) {
    // Reads the whole file first, up to the limit for profile files. A file that is larger or
    // unreadable gives "", and the caller's message then names no copy.
    corvane::dravon::FileBytes bytes;
    if (!corvane::dravon::read_bounded(path.c_str(), corvane::dravon::kProfileFileMax, bytes, nullptr)) return {};
    for (int n = 1; n < 1000; n++) {
        // The names tried for "layout.json" are "layout.json.damaged", "layout.json.damaged-2",
        // "layout.json.damaged-3" and so on up to 999.
        std::string target = path + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
        // The second test catches a link that points nowhere: G_FILE_TEST_EXISTS follows the link
        // and reports it as absent, yet the name is taken.
        if (g_file_test(target.c_str(), G_FILE_TEST_EXISTS) || g_file_test(target.c_str(), G_FILE_TEST_IS_SYMLINK)) continue;
        corvane::Error error;
        // Mode 0600 lets only the owner read the copy. A failed write ends the search, as another
        // name in the same folder would most likely fail as well.
        if (corvane::dravon::replace_file(target.c_str(), bytes.view(), error.out(), 0600)) return target;
        corvane_warning("cannot keep a copy of %s: %s", path.c_str(), error->message);
        return {};
    }
    return {};
}

// The unsaved work of the AutoSave folder that no layout names and no live workspace holds: the
// backups a crash, a damaged layout or an older version left behind, oldest first, each with the
// page class that wrote it.
std::vector<std::pair<std::string, GType>> unnamed_backups(const std::string& autosave, const std::vector<std::string>& named) {
    // Paths are collected first and sorted at the end. The whole path is compared, so files of one
    // kind stand together and the time in the name orders them within that kind. A folder that
    // cannot be listed gives an empty result.
    std::vector<std::pair<std::string, GType>> out;
    auto dir = corvane::adopt(g_file_new_for_path(autosave.c_str()));
    auto children = corvane::adopt(g_file_enumerate_children(dir.get(), G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                                             G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
    if (!children) return out;
    // Ties the two ends of a file name to the page class that can load it. Files that match no row
    // are left alone. The type function is stored rather than the type, so that the type is asked
    // for when it is needed.
    static const struct { const char* prefix; const char* suffix; GType (*type)(); } kinds[] = {
        {"corvane-query-", ".sql", corvane_interface_objects_query_view_get_type},
        {"corvane-view-", ".sql", corvane_interface_objects_standard_view_get_type},
        {"corvane-model-", ".cvn", corvane_interface_objects_model_view_get_type},
    };
    while (GFileInfo* raw = g_file_enumerator_next_file(children.get(), nullptr, nullptr)) {
        auto info = corvane::adopt(raw);
        // Links are not followed when listing, so a link is seen as a link and skipped here,
        // whatever it points to.
        if (g_file_info_get_file_type(info.get()) != G_FILE_TYPE_REGULAR) continue;
        const char* name = g_file_info_get_name(info.get());
        for (const auto& kind : kinds) {
            if (!g_str_has_prefix(name, kind.prefix) || !g_str_has_suffix(name, kind.suffix)) continue;
            std::string path = join(autosave, name);
            const std::string key = backup_key(path);
            // A backup the layout names was dealt with by the layout's own record, and one held by
            // an open workspace is on screen there. Opening either again would show the same work
            // twice. The break leaves the table of kinds, and the next file follows.
            if (std::find(named.begin(), named.end(), key) != named.end() || holder_of(path) != nullptr) break;
            out.emplace_back(path, kind.type());
            break;
        }
    }
    // The names carry the time of the backup ("%m%d%H%M%S"): in that order, as they were written.
    std::sort(out.begin(), out.end());
    return out;
}

// Brings the saved pages back in three stages: the records of layout.json, then backups that no
// record names, then one or two messages about what was missing or recovered. The stages are
// nested because each has to wait for asynchronous loads. `done` gets the number of records read,
// whether or not each became a page.
void read_layout(CorvaneInterfaceWorkspace* self, std::function<void(gint)> done) {
    auto* p = priv(self);
    if (p->folder.empty()) {
        corvane_brennic_foundation_logging_service_error(nullptr, "Failed to load workspace layout: %s", "no connection");
        done(0);
        return;
    }
    std::string path = join(p->folder, "layout.json");
    const std::string autosave = join(p->folder, "AutoSave");
    // What the user is told of the layout, when it could not be read whole.
    struct Told {
        std::string heading;
        std::vector<std::string> lines;
        std::vector<std::string> recovered;
    };
    auto told = std::make_shared<Told>();
    corvane::Error error;
    auto layout = corvane::adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    auto records = std::make_shared<std::vector<Ref<CorvaneInterfaceContractsWorkView>>>();
    if (!layout) {
        // The first open of a connection has no layout yet: that is a first use, not a failure.
        const bool absent = error ? (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT) || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
                                  : !g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK);
        // With an error its code tells a missing file from a damaged one. Without an error the
        // disk is asked, and a link that points nowhere counts as present, so that it is reported
        // rather than taken for a first use.
        if (absent) {
            corvane_brennic_foundation_logging_service_debug(nullptr, "No workspace layout saved yet: %s", path.c_str());
        } else {
            const std::string reason = error ? error->message : _("it holds no list of pages");
            corvane_brennic_foundation_logging_service_error(nullptr, "Failed to load workspace layout: %s", reason.c_str());
            // A layout that cannot be read is said, and kept for the user under another name: the
            // workspace writes a new one when it closes.
            told->heading = _("The saved pages of this connection could not be read");
            std::string aside;
            corvane::Error moved;
            // The file is moved rather than copied, since write_layout would replace it when the
            // workspace closes. If the move fails the message says instead that the file is kept
            // as it is.
            if (corvane::dravon::move_aside(path.c_str(), &aside, moved.out()) && !aside.empty()) {
                told->lines.push_back(corvane::CString(g_strdup_printf(_("“%s” could not be read (%s). It is kept as “%s”."), path.c_str(),
                                                                       reason.c_str(), aside.c_str())).get());
            } else {
                told->lines.push_back(corvane::CString(g_strdup_printf(_("“%s” could not be read (%s). It is kept as it is."), path.c_str(),
                                                                       reason.c_str())).get());
            }
        }
    } else {
        GeeArrayList* views = corvane_interface_contracts_workspace_layout_get_views(layout.get());
        gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(views));
        for (gint i = 0; i < n; i++)
            records->push_back(corvane::adopt(static_cast<CorvaneInterfaceContractsWorkView*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(views), i))));
        // Records of a kind this version does not know are said (and the file kept as it was), not
        // dropped without a word when the workspace writes its layout again.
        std::vector<std::string> unknown;
        if (guint skipped = corvane_interface_contracts_workspace_layout_get_skipped(layout.get()))
            unknown.push_back(corvane::CString(g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%u record that is no page record",
                                                                           "%u records that are no page records", skipped), skipped)).get());
        for (const auto& record : *records) {
            const char* view = corvane_interface_contracts_work_view_get_view(record.get());
            // Unknown kinds are only collected here for the message. The page loop below passes
            // over them by the same test.
            if (corvane_interface_contracts_workspace_layout_page_type(view) != G_TYPE_INVALID) continue;
            unknown.push_back(corvane::CString(g_strdup_printf(_("“%s”, a page of the kind “%s”"),
                                                               corvane::str_or(corvane_interface_contracts_work_view_get_title(record.get())),
                                                               corvane::str_or(view))).get());
        }
        if (!unknown.empty()) {
            told->heading = _("Some saved pages of this connection could not be opened");
            // Copied and not moved, because the rest of this layout is valid and the file stays in
            // use.
            const std::string aside = copy_aside(path);
            told->lines.push_back(aside.empty()
                ? corvane::CString(g_strdup_printf(_("“%s” names pages of a kind this version does not know:"), path.c_str())).get()
                : corvane::CString(g_strdup_printf(_("“%s” names pages of a kind this version does not know (the file is kept as “%s”):"),
                                                   path.c_str(), aside.c_str())).get());
            for (const auto& line : unknown) told->lines.push_back("• " + line);
        }
    }
    // Every backup the layout names for a page it can bring back, whichever workspace holds it.
    auto named = std::make_shared<std::vector<std::string>>();
    for (const auto& record : *records) {
        // A backup that only an unknown kind of record names is not listed, so the search for
        // unnamed backups can still bring it back under the page class its file name stands for.
        if (corvane_interface_contracts_workspace_layout_page_type(corvane_interface_contracts_work_view_get_view(record.get())) == G_TYPE_INVALID)
            continue;
        if (std::string backup = backup_of(record.get()); !backup.empty()) named->push_back(backup_key(backup));
    }
    auto keep = corvane::retain(self);
    auto missing = std::make_shared<std::vector<std::string>>();
    // The pages are built one after another, each waiting for the load of the one before, so the
    // tabs come back in the order they were recorded.
    run_steps(records->size(), [keep, records, missing](size_t i, std::function<void()> next) {
        auto* self = keep.get();
        auto* record = (*records)[i].get();
        GType type = corvane_interface_contracts_workspace_layout_page_type(corvane_interface_contracts_work_view_get_view(record));
        // A workspace that began to close while loading builds no more pages; the remaining steps
        // run through without effect so that `done` is still reached.
        if (type == G_TYPE_INVALID || priv(self)->closing) { next(); return; }
        // Unsaved work that another live workspace of the connection restored is that workspace's.
        if (std::string backup = backup_of(record); !backup.empty()) {
            if (CorvaneInterfaceWorkspace* holder = holder_of(backup); holder && holder != self) {
                corvane_brennic_foundation_logging_service_debug(nullptr, "Workspace layout: %s is open in another workspace", backup.c_str());
                next();
                return;
            }
            // Remembered even if the restore fails later. carry_others_work uses this list to
            // recognise the backup as this workspace's own and not bring an old record of it back.
            priv(self)->read_backups.push_back(backup_key(backup));
        }
        // A view editor reopens on its view's name (its file name); its content may be a backup.
        // A worksheet or a model page stands for its own file, named as opening that file names it,
        // or for none yet: never for the backup its content is read from.
        const char* object = corvane_interface_contracts_work_view_get_content(record);
        // Holds the text that `object` may point to, so it has to outlive the build_page call
        // below.
        std::string own;
        if (CORVANE_INTERFACE_CONTRACTS_IS_FILE_VIEW(record)) {
            const char* file = corvane_interface_contracts_file_view_get_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(record));
            if (g_type_is_a(type, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW)) {
                object = file;
            } else if (g_type_is_a(type, CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW) || g_type_is_a(type, CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW)) {
                // A query kept in "/q/report.sql" is built with the object name "report.sql", and
                // one without a file with "". The full path is set later by restore_page.
                if (file && *file) own = corvane::CString(g_path_get_basename(file)).get();
                object = own.c_str();
            }
        }
        // Reuse is off, so every record gets a page of its own even if titles repeat;
        // real_build_page numbers them apart.
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(
            CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(self), type, corvane_interface_contracts_work_view_get_title(record),
            corvane_interface_contracts_work_view_get_icon(record), corvane_interface_contracts_work_view_get_database(record),
            corvane_interface_contracts_work_view_get_schema(record), corvane::str_or(object),
            corvane::str_or(corvane_interface_contracts_work_view_get_extend(record)), FALSE);
        if (!sheet) { next(); return; }
        auto page = corvane::adopt(GTK_WIDGET(sheet));
        // The page was given to us with a reference, which lasts through this call. restore_page
        // takes another one for as long as the load runs.
        restore_page(self, page.get(), record, missing, std::move(next));
    }, [keep, records, missing, done, told, named, autosave] {
        // Then the unsaved work that no layout names: back as pages marked modified, never left
        // in the folder without a word.
        auto found = std::make_shared<std::vector<std::pair<std::string, GType>>>(
            priv(keep.get())->closing ? std::vector<std::pair<std::string, GType>>{} : unnamed_backups(autosave, *named));
        // This second pass starts after all recorded pages were restored, so their backups are
        // held by then and do not turn up as unnamed.
        run_steps(found->size(), [keep, found, missing, told](size_t i, std::function<void()> next) {
            auto* self = keep.get();
            if (priv(self)->closing) { next(); return; }
            const std::string backup = (*found)[i].first;
            const GType type = (*found)[i].second;
            const bool model = g_type_is_a(type, CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW);
            const bool view = g_type_is_a(type, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW);
            const char* title = model ? _("Recovered model") : view ? _("Recovered view") : _("Recovered query");
            const char* icon = model ? "corvane-file-model" : view ? "corvane-object-view" : "corvane-object-query";
            auto* server = server_of(self);
            const char* database = server ? corvane_providers_contracts_server_get_initial(server) : nullptr;
            auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(self), type, title,
                                                                                icon, corvane::str_or(database), "", "", "", FALSE);
            if (!sheet) { next(); return; }
            auto page = corvane::adopt(GTK_WIDGET(sheet));
            auto* text = corvane_interface_contracts_text_view_new();
            // The record made here has no file name, so restore_page treats the content as a
            // backup and applies the folder check to it. The dirty mark makes the page come back
            // as modified, which prompts the user to save it.
            corvane_interface_contracts_text_view_set_dirty(text, TRUE);
            auto record = corvane::adopt(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(text));
            corvane_interface_contracts_work_view_set_content(record.get(), backup.c_str());
            restore_page(self, page.get(), record.get(), missing, [keep, page, backup, told, next] {
                // restore_page reports no result, but it takes hold of a backup only after loading
                // it. Not being the holder therefore means that the text was not read.
                if (holder_of(backup) != keep.get()) {
                    // Not read back (said with the pages whose unsaved text is gone): no empty page
                    // stands for it, and the backup stays where it is.
                    panel_widget_force_close(PANEL_WIDGET(page.get()));
                    next();
                    return;
                }
                corvane::CString base(g_path_get_basename(backup.c_str()));
                // The title is read from the page, because several recovered queries are numbered
                // apart: the second one is called "2 - Recovered query".
                told->recovered.push_back(corvane::CString(g_strdup_printf(_("“%s”, from “%s”"),
                                                                           panel_widget_get_title(PANEL_WIDGET(page.get())), base.get())).get());
                corvane_brennic_foundation_logging_service_warning(nullptr, "Unsaved work that no layout named was opened again: %s",
                                                                   backup.c_str());
                next();
            });
        }, [keep, records, missing, done, told, found] {
            // Pages whose unsaved text is gone say so, rather than coming back empty without a word.
            if (!missing->empty()) {
                std::string detail = _("These pages were opened without the unsaved text they had:");
                for (const auto& line : *missing) detail += "\n" + line;
                corvane_warning("%s", detail.c_str());
                corvane::shell::message_warning(GTK_WIDGET(keep.get()), _("Unsaved work could not be brought back"), detail.c_str());
            }
            // Problems with the layout file and the list of recovered pages share one message,
            // with an empty line between them when both are present. The heading about the layout
            // wins; the general one is used when only recovered work is reported.
            if (!told->lines.empty() || !told->recovered.empty()) {
                std::string detail;
                for (const auto& line : told->lines) detail += (detail.empty() ? "" : "\n") + line;
                if (!told->recovered.empty()) {
                    detail += std::string(detail.empty() ? "" : "\n\n") +
                              _("Unsaved work that no saved page named is open again, marked as modified:");
                    for (const auto& line : told->recovered) detail += "\n• " + line;
                }
                const std::string heading = told->heading.empty() ? _("Unsaved work was found and opened again") : told->heading;
                corvane_warning("%s\n%s", heading.c_str(), detail.c_str());
                corvane::shell::message_warning(GTK_WIDGET(keep.get()), heading.c_str(), detail.c_str());
            }
            done(gint(records->size()));
        });
    });
}

// --- Closing.

void close_sequence(CorvaneInterfaceWorkspace* self, AdwTabPage* page) {
    // Takes a workspace down after its layout was written. Pages end their work first, then the
    // timers, snippets and file panes stop, and the connection closes after everything that might
    // still use it. The tab is finished last, since that can lead to the widget being disposed.
    auto* p = priv(self);
    // Iterates over a copy with references, because a page that closes may lead to a change of the
    // list.
    for (auto& w : std::vector<Ref<GtkWidget>>(p->worksheets))
        if (CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(w.get())) corvane_interface_objects_worksheet_closing(CORVANE_INTERFACE_OBJECTS_WORKSHEET(w.get()));
    corvane::remove_source(p->status_timer);
    corvane::remove_source(p->file_timer);
    // Needs the server profile, which it gets through the connection, so it runs before the
    // connection is closed.
    corvane_interface_workspace_close_snippets(self);
    if (self->pane_query) corvane_interface_panes_file_pane_close(self->pane_query);
    if (self->pane_model) corvane_interface_panes_file_pane_close(self->pane_model);
    if (p->connection) corvane_brennic_contracts_database_iconnection_close(conn_of(p->connection.get()));
    // The layout just written names the backups: another workspace of the connection may take them.
    release_backups(self);
    g_signal_emit_by_name(self, "closed", self);
    if (p->tab_view && page) adw_tab_view_close_page_finish(p->tab_view, page, TRUE);
}

// AdwTabView waits for an answer to each request to close a tab: TRUE removes it, FALSE keeps it.
// Each end of real_try_close must lead to one such answer, or the tab could not be closed later.
// Without a tab view or page there is nobody to answer.
void answer_close(CorvaneInterfaceWorkspace* self, AdwTabPage* page, bool confirm) {
    auto* p = priv(self);
    if (p->tab_view && page) adw_tab_view_close_page_finish(p->tab_view, page, confirm);
}

// --- IWorkspace

void real_save(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    // The callback runs whether or not every page was saved, and the result is 0 in both cases. A
    // caller that has to know looks at the dirty state afterwards.
    auto keep = corvane::retain(W(self));
    save_all(W(self), [keep, callback, user_data](bool) { complete_int(keep.get(), callback, user_data, 0); });
}
void real_finish_void(Self*, GAsyncResult* result) {
    // Serves as the finish function of both saving and layout writing. The value carries no
    // meaning; taking it out merely completes the task in the regular way.
    if (G_IS_TASK(result)) g_task_propagate_int(G_TASK(result), nullptr);
}

// The steps go from cheap to final: the start page closes at once, a second request is refused,
// open transactions are settled, and only then is unsaved work asked about. Whatever the user
// declines leaves the workspace as it was, with `closing` cleared so that a later attempt can
// start again.
void real_try_close(Self* iface, AdwTabPage* page) {
    auto* self = W(iface);
    auto* p = priv(self);
    auto keep = corvane::retain(self);
    auto tab = corvane::retain(page);
    if (!corvane_interface_contracts_ide_iworkspace_get_is_work_view(iface)) {
        // The start page has no connection, pages or layout, so the workspace reports itself
        // closed and lets the tab go.
        g_signal_emit_by_name(self, "closed", self);
        corvane::remove_source(p->status_timer);
        answer_close(self, page, true);
        return;
    }
    if (p->closing) {
        answer_close(self, page, false);  // a close is under way already
        return;
    }
    // Open transactions first, each asked about as a click in the object tree asks: staying keeps
    // the workspace and everything in it.
    auto open = corvane::workspace::open_transactions(G_OBJECT(self));
    if (!open.empty()) {
        // Set during the question so that another click on the close button is refused. It is
        // cleared before the function calls itself again, because that call would otherwise take
        // itself for a second request. The new call looks for open transactions afresh.
        p->closing = true;
        corvane::workspace::settle_transactions(GTK_WIDGET(self), std::move(open), [keep, tab](bool go_on) {
            priv(keep.get())->closing = false;
            if (!go_on) {
                answer_close(keep.get(), tab.get(), false);
                return;
            }
            real_try_close(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(keep.get()), tab.get());
        });
        return;
    }
    // The layout is written while the pages and the connection are still whole; the taking down
    // starts when the last backup is on the disk.
    auto leave = [keep, tab] {
        write_layout(keep.get(), [keep, tab] { close_sequence(keep.get(), tab.get()); });
    };
    if (!corvane_interface_contracts_ide_iworkspace_get_dirty(iface)) {
        p->closing = true;
        leave();
        return;
    }
    p->closing = true;
    corvane::ui::ask_confirm(GTK_WIDGET(self), _("Do you want to save changes?"),
                             _("Warning: app will cache SQL only, not others."),
                             {_("Cancel"), _("Don't save"), _("Save")}, [keep, tab, leave](int answer) {
        auto* self = keep.get();
        // The number is the position of the button in the list above: 0 is Cancel, 1 is Don't save
        // and 2 is Save. Don't save still writes the layout, with the unsaved text in backups. Any
        // value other than 1 and 2 is treated as Cancel.
        if (answer == 1) {
            leave();
        } else if (answer == 2) {
            // A page whose save did not happen (its file dialog or name prompt cancelled, or a
            // failed save) keeps the workspace open, with its edits and its mark.
            save_all(self, [keep, tab, leave](bool saved) {
                if (saved) {
                    leave();
                    return;
                }
                priv(keep.get())->closing = false;
                answer_close(keep.get(), tab.get(), false);
            });
        } else {
            // Cancel, or the question failed: nothing is closed.
            priv(self)->closing = false;
            answer_close(self, tab.get(), false);
        }
    });
}

void real_show_worksheet(Self*, CorvaneInterfaceContractsIdeIWorksheet* sheet) {
    g_return_if_fail(PANEL_IS_WIDGET(sheet));
    panel_widget_raise(PANEL_WIDGET(sheet));
}

void real_close_worksheet(Self* iface, const gchar* name) {
    g_return_if_fail(name != NULL);
    auto* self = W(iface);
    auto& list = priv(self)->worksheets;
    // Searches from the newest page back and closes the first whose object name matches, so of
    // several pages for one object the one opened last goes. Nothing happens when no page matches.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        GtkWidget* page = it->get();
        if (g_strcmp0(corvane_interface_contracts_ide_iworksheet_get_object(sheet_of(page)), name) != 0) continue;
        // Closing can take the page out of the list at once, which would leave the iterator
        // invalid and might free the page. The reference keeps it alive through the call, and the
        // function returns without touching the iterator again.
        auto held = *it;
        // A page leaves the list when it has closed ("page-closed"): one that asks about its unsaved
        // work and is kept stays a page of the workspace.
        if (is_worksheet(page)) panel_widget_close(PANEL_WIDGET(page));
        else remove_from_list(self, page);
        return;
    }
}

template <typename T> T** to_array(const std::vector<Ref<GtkWidget>>& list, gint* length) {
    // The array gets one extra slot that stays null as an end mark. Each element carries a
    // reference of its own, so the caller releases both the elements and the array. The mark
    // allows reading the array without the length.
    auto** out = g_new0(T*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = reinterpret_cast<T*>(list[i].dup());
    if (length) *length = gint(list.size());
    return out;
}

// Returns the matching pages, newest first. G_TYPE_INVALID accepts any class, while a given type
// must match exactly, so subclasses are not found.
std::vector<Ref<GtkWidget>> find(CorvaneInterfaceWorkspace* self, const char* title, GType type) {
    std::vector<Ref<GtkWidget>> found;
    auto& list = priv(self)->worksheets;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        GtkWidget* page = it->get();
        if (!is_worksheet(page)) continue;
        // Compares the end of the title, so that numbered pages count as well: "Orders" finds both
        // "Orders" and "2 - Orders". It also finds any other title that ends that way, such as
        // "Old Orders".
        if (!g_str_has_suffix(corvane::str_or(panel_widget_get_title(PANEL_WIDGET(page))), title)) continue;
        if (type != G_TYPE_INVALID && G_OBJECT_TYPE(page) != type) continue;
        found.push_back(*it);
    }
    return found;
}

// Whether an open page other than `except` has the title `title`.
bool title_taken(CorvaneInterfaceWorkspace* self, const std::string& title, GtkWidget* except) {
    for (const auto& page : priv(self)->worksheets)
        if (page.get() != except && is_worksheet(page.get()) && title == corvane::str_or(panel_widget_get_title(PANEL_WIDGET(page.get()))))
            return true;
    return false;
}

// The title for a page of `title` that `matches` pages of its class already end with: the title
// itself for the first, "2 - title" for the second and so on, the next number up while an open page
// of any class has that title already, so that no two open pages share one.
std::string free_title(CorvaneInterfaceWorkspace* self, const std::string& title, size_t matches, GtkWidget* page) {
    // With no matches "Query" stays "Query" if it is free. With one match the first try is "2 -
    // Query", and if an open page has that title, "3 - Query". The loop ends because only finitely
    // many pages are open.
    for (size_t n = matches + 1;; n++) {
        std::string candidate = n == 1 ? title : std::to_string(n) + " - " + title;
        if (!title_taken(self, candidate, page)) return candidate;
    }
}

// A page titled anew (an editor that names the object it saved, say) with a title another open page
// has already takes the next free number of it.
void page_title_handler(GObject* page, GParamSpec*, gpointer data) {
    auto* self = W(data);
    const std::string title = corvane::str_or(panel_widget_get_title(PANEL_WIDGET(page)));
    // Setting the title below raises this signal again. That inner call finds the new title free
    // and returns here, so the handler does not run on without end. Counting starts from one
    // match, which makes "2 - title" the first candidate.
    if (title.empty() || !title_taken(self, title, GTK_WIDGET(page))) return;
    panel_widget_set_title(PANEL_WIDGET(page), free_title(self, title, 1, GTK_WIDGET(page)).c_str());
}

CorvaneInterfaceContractsIdeIWorksheet** real_find_worksheets(Self* self, const gchar* title, GType type, gint* length) {
    if (length) *length = 0;
    g_return_val_if_fail(title != NULL, nullptr);
    return to_array<CorvaneInterfaceContractsIdeIWorksheet>(find(W(self), title, type), length);
}

CorvaneInterfaceContractsIdeIWorksheet** real_get_worksheets(Self* self, gint* length) {
    return to_array<CorvaneInterfaceContractsIdeIWorksheet>(priv(W(self))->worksheets, length);
}

// A workspace keeps no panels of this kind, so the answer is an empty array that holds just the
// end mark, not a null pointer.
CorvaneInterfaceContractsIdeIWorkPanel** real_get_workpanels(Self*, gint* length) {
    if (length) *length = 0;
    return g_new0(CorvaneInterfaceContractsIdeIWorkPanel*, 1);
}

gboolean real_get_dirty(Self* self) {
    for (auto& w : priv(W(self))->worksheets)
        if (corvane_interface_contracts_ide_iworksheet_get_dirty(sheet_of(w.get()))) return TRUE;
    return FALSE;
}

// Turns the start page into a working view for the given connection. The connection is stored
// first, because the toolbar, the folder and the pages look it up; the snippet set is registered
// before the snippet pane asks for it.
void real_build_repository(Self* iface, GObject* connection) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    auto* self = W(iface);
    auto* p = priv(self);
    p->connection = corvane::retain(connection);
    // real_get_is_work_view reads this very stack, so from here on closing goes through the full
    // sequence.
    gtk_stack_set_visible_child_name(p->stack, "work");

    auto* server = server_of(self);
    const char* provider = server ? corvane_providers_contracts_server_get_provider(server) : nullptr;
    if (!provider || !*provider) g_critical("%s:%d: the connection has no provider", CORVANE_FILE_NAME, __LINE__);
    else fill_toolbar(self, provider);

    const char* document = document_of(self);
    // Without a profile or a document folder `folder` stays empty. read_layout and write_layout
    // then return early, and the file panes are not filled.
    if (server && document) {
        corvane::CString folder(corvane_interface_workspace_build_folder(document, server));
        p->folder = folder.get();
        // Mode 0700 keeps the folders that are created closed to other users. An existing folder
        // is not an error and keeps its rights.
        for (const char* sub : {"Queries", "Models"}) g_mkdir_with_parents(join(p->folder, sub).c_str(), 0700);
        corvane::dravon::make_private_folder(join(p->folder, "AutoSave").c_str(), nullptr);
    }

    // The snippet set of the workspace, by the snippet mode.
    auto* saved = saved_profile(server);
    if (saved && document) {
        // Mode 1 shares one snippet set among all connections of a provider, mode 2 gives each
        // profile its own set in the connection's folder, and any other value uses the single set
        // "GLOBAL" in the document folder. snippet_key chooses the key by the same rule, and the
        // two must stay in step, or the set registered here would not be found.
        gint64 mode = general_int("snippet-mode", 0);
        std::string key = "GLOBAL", folder = document;
        if (mode == 1) {
            key = corvane::str_or(corvane_providers_contracts_server_get_provider(saved));
            corvane::CString name(corvane_interface_helpers_folder_helper_safe_name(key.c_str()));
            folder = join(document, name.get());
        } else if (mode == 2) {
            key = corvane::str_or(corvane_providers_contracts_server_get_uuid(saved));
            folder = p->folder;
        }
        auto* manager = corvane_interface_intelli_sense_data_host_manager_get_singleton();
        corvane_interface_intelli_sense_data_host_manager_register_snippets(manager, key.c_str(), folder.c_str());
        // A snippets file that could not be read is said once, when it was read.
        corvane::CString problem(corvane_interface_intelli_sense_data_host_manager_take_snippets_problem(manager, key.c_str()));
        if (problem) {
            corvane::CString detail(g_strdup_printf(
                _("%s\n\nThe file is kept as it is and no snippets are shown. A snippet you add is saved in a new "
                  "file, and the old one is kept beside it as “snippets.json.damaged”."), problem.get()));
            corvane::shell::message_warning(GTK_WIDGET(self), _("The snippets could not be read"), detail.get());
        }
    }

    if (CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self->pane_repository))
        corvane_interface_contracts_ide_irepository_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(self->pane_repository),
                                                               iface, connection);
    if (auto snippets = corvane::adopt(corvane_interface_contracts_ide_iworkspace_get_snippets(iface)))
        corvane_interface_panes_snippet_pane_initialize(self->pane_snippet, snippets.get());
    corvane_interface_panes_context_pane_initialize(self->pane_context, connection);

    // This is the object list made in constructed, which could not be bound then for want of a
    // connection.
    if (auto* explorer = corvane_interface_contracts_ide_iworkspace_get_explorer(iface))
        initialize_explorer(self, GTK_WIDGET(explorer));

    // A timer from an earlier call is dropped first, so at most one is waiting.
    corvane::remove_source(p->file_timer);
    p->file_timer = corvane::timeout_once(kFilePaneDelay, [self] {
        auto* p = priv(self);
        // The source has fired and is gone, so its id is cleared before anything else; a later
        // remove_source must not act on an old id.
        p->file_timer = 0;
        if (p->folder.empty()) return;
        // A pane that shows its folder already keeps its listing: listing it again would empty it for
        // a moment and close what the user had expanded.
        for (auto [pane, name] : {std::pair{self->pane_query, "Queries"}, std::pair{self->pane_model, "Models"}}) {
            const std::string folder = join(p->folder, name);
            if (g_strcmp0(corvane_interface_panes_file_pane_get_location(pane), folder.c_str()) != 0)
                corvane_interface_panes_file_pane_initialize(pane, folder.c_str());
        }
    });
}

void real_load_layout(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    auto keep = corvane::retain(W(self));
    // The number is how many records the layout held, which can be more than the pages that were
    // opened. A connection without a layout gives 0.
    read_layout(W(self), [keep, callback, user_data](gint n) { complete_int(keep.get(), callback, user_data, n); });
}
gint real_load_layout_finish(Self*, GAsyncResult* result) {
    return G_IS_TASK(result) ? gint(g_task_propagate_int(G_TASK(result), nullptr)) : 0;
}

void real_save_layout(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    auto keep = corvane::retain(W(self));
    write_layout(W(self), [keep, callback, user_data] { complete_int(keep.get(), callback, user_data, 0); });
}

GtkWidget* real_get_frame(Self* iface, gint area) {
    auto* self = W(iface);
    // Area 2 is the left side and 3 the right; any other value gives null. The returned frame has
    // a reference of its own for the caller.
    PanelFrame* frame = area == 2 ? self->frame_left : area == 3 ? self->frame_right : nullptr;
    return frame ? GTK_WIDGET(g_object_ref(frame)) : nullptr;
}

// Names the snippet set that real_build_repository registered, by the same reading of the mode. It
// is empty while there is no connection, and real_get_snippets then returns null.
std::string snippet_key(CorvaneInterfaceWorkspace* self) {
    auto* saved = saved_profile(server_of(self));
    if (!saved) return {};
    gint64 mode = general_int("snippet-mode", 0);
    if (mode == 1) return corvane::str_or(corvane_providers_contracts_server_get_provider(saved));
    if (mode == 2) return corvane::str_or(corvane_providers_contracts_server_get_uuid(saved));
    return "GLOBAL";
}

GListModel* real_get_snippets(Self* self) {
    std::string key = snippet_key(W(self));
    return key.empty() ? nullptr
                       : corvane_interface_intelli_sense_data_host_manager_get_snippets(
                             corvane_interface_intelli_sense_data_host_manager_get_singleton(), key.c_str());
}

// The first widget under `widget`, in the order the keyboard goes, that `wanted` accepts.
GtkWidget* first_shown(GtkWidget* widget, bool (*wanted)(GtkWidget*)) {
    // A widget that is hidden or insensitive rules out everything below it. The child-visible test
    // is needed as well, because a stack leaves its other pages visible and only turns this flag
    // off, and a field on such a page cannot take the keyboard.
    if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget) || !gtk_widget_is_sensitive(widget))
        return nullptr;
    if (wanted(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = first_shown(child, wanted)) return found;
    return nullptr;
}

// A field the user can type in.
bool is_field(GtkWidget* w) {
    return (GTK_IS_EDITABLE(w) && gtk_editable_get_editable(GTK_EDITABLE(w))) ||
           (GTK_IS_TEXT_VIEW(w) && gtk_text_view_get_editable(GTK_TEXT_VIEW(w)));
}

// A list the user works in (an editor's list of columns, say).
bool is_list(GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w) || GTK_IS_LIST_VIEW(w) || GTK_IS_GRID_VIEW(w); }

// The widget a page opens with the keyboard on: a SQL worksheet's editor, a content page's grid,
// another page's first field, or its first list when it has no field.
GtkWidget* main_widget_of(GtkWidget* page) {
    // Each special case falls through to the general search when its widget is missing, and the
    // page itself is the last resort, so the result is not null for a page.
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(page)) {
        auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
        if (editor && editor->editor) return GTK_WIDGET(editor->editor);
    }
    if (CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(page)) {
        auto* grid = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page)->gridview;
        if (GtkColumnView* view = grid ? corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(grid)) : nullptr)
            return GTK_WIDGET(view);
    }
    if (GtkWidget* field = first_shown(page, is_field)) return field;
    GtkWidget* list = first_shown(page, is_list);
    return list ? list : page;
}

void focus_main_widget(GtkWidget* page) {
    if (GtkWidget* main = main_widget_of(page)) gtk_widget_grab_focus(main);
}

// Set on a page while it waits to be shown before it takes the keyboard.
constexpr const char* kFocusPending = "corvane-focus-on-map";

// Whether a pointer button is down on the window of `widget`: a page opened from a press (a double
// click, say) is shown while the widget pressed still waits for the release, on which it takes the
// keyboard (a list takes it for the row clicked). The window's own events say it (see
// watch_presses): the button may be up on the X server already while its release still waits to be
// handled here.
constexpr const char* kPressed = "corvane-button-pressed";

bool button_down(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    // The window's own record has the last word once watch_presses has set it up: 2 is down, 1 is
    // up. A stored 0 could not be told from no record at all, which is why the values start at 1.
    if (root && g_object_get_data(G_OBJECT(root), kPressed)) return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(root), kPressed)) == 2;
    // For a window that is not being watched the pointer device is asked for its present buttons.
    // Without a surface or a pointer the answer is that no button is down.
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!surface || !pointer) return false;
    GdkModifierType mask = GdkModifierType(0);
    gdk_surface_get_device_position(surface, pointer, nullptr, nullptr, &mask);
    return mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK);
}

// Follows the presses and releases of the window that holds `widget` as the window handles them
// (1: up, 2: down).
void watch_presses(GtkWidget* widget) {
    // The stored value also marks the window as watched, so several workspaces in one window add a
    // single controller. A widget that is not in a window yet has no root, and nothing is set up.
    GtkRoot* root = gtk_widget_get_root(widget);
    if (!root || g_object_get_data(G_OBJECT(root), kPressed)) return;
    g_object_set_data(G_OBJECT(root), kPressed, GINT_TO_POINTER(1));
    GtkEventController* watch = gtk_event_controller_legacy_new();
    // In the capture phase the window sees the event before the widget under the pointer does, so
    // the record is right by the time a click handler opens a page. The handler returns FALSE
    // throughout, which lets every event travel on.
    gtk_event_controller_set_propagation_phase(watch, GTK_PHASE_CAPTURE);
    g_signal_connect(watch, "event", G_CALLBACK(+[](GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) -> gboolean {
        const GdkEventType type = gdk_event_get_event_type(event);
        bool down = false;
        if (type == GDK_BUTTON_PRESS) down = true;
        else if (type == GDK_MOTION_NOTIFY)  // also ends a press whose release went elsewhere (a drag's)
            down = gdk_event_get_modifier_state(event) & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK);
        else if (type != GDK_BUTTON_RELEASE) return FALSE;
        GtkWidget* window = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        // Written to the window the controller sits on, with the same 1 and 2 that button_down
        // reads.
        g_object_set_data(G_OBJECT(window), kPressed, GINT_TO_POINTER(down ? 2 : 1));
        return FALSE;
    }), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(root), watch);
}

// Gives `page` the keyboard again once the button that is down comes up and the widget under it has
// done what it does on the release.
void focus_after_release(GtkWidget* page) {
    GtkRoot* root = gtk_widget_get_root(page);
    if (!root) return;
    GtkEventController* watch = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(watch, GTK_PHASE_CAPTURE);
    // A weak reference, because the page may be closed before the button comes up; it then reads
    // as null and no focus is moved.
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, page);
    g_signal_connect_data(watch, "event", G_CALLBACK(+[](GtkEventControllerLegacy* controller, GdkEvent* event, gpointer data) -> gboolean {
        if (gdk_event_get_event_type(event) != GDK_BUTTON_RELEASE) return FALSE;
        auto* target = static_cast<GWeakRef*>(data);
        auto page = corvane::adopt(static_cast<GtkWidget*>(g_weak_ref_get(target)));
        auto held = corvane::retain(GTK_EVENT_CONTROLLER(controller));
        // Waits for the main loop to be idle, so that the pressed widget has handled the release
        // and taken the keyboard before it is moved to the page. The controller is removed here
        // too, and not from inside its own handler. It is held by a reference until then.
        corvane::idle_once([page, held] {
            if (GtkWidget* w = gtk_event_controller_get_widget(held.get())) gtk_widget_remove_controller(w, held.get());
            if (page && gtk_widget_get_mapped(page.get())) focus_main_widget(page.get());
        });
        // Makes the handler run for one release only. The page and the controller were copied into
        // the idle function before this, since the weak reference is gone afterwards.
        g_signal_handlers_disconnect_by_data(controller, data);  // frees `data`
        return FALSE;
    }), weak, [](gpointer data, GClosure*) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
    }, GConnectFlags(0));
    gtk_widget_add_controller(GTK_WIDGET(root), watch);
}

// Gives `page` the keyboard on its main widget once it is on screen (a page just added to a frame
// is shown with the next frame; its widgets cannot take the keyboard before), so that what the user
// types next goes there, not to the button or row that opened the page.
void focus_page(GtkWidget* page) {
    // With a button down the focus is set both now and after the release, because the widget under
    // the pointer would take the keyboard back when the button comes up.
    if (button_down(page)) focus_after_release(page);
    if (gtk_widget_get_mapped(page)) {
        focus_main_widget(page);
        return;
    }
    // One waiting handler is enough. A page asked for twice before it is shown would otherwise be
    // given the keyboard twice.
    if (g_object_get_data(G_OBJECT(page), kFocusPending)) return;
    // The handler has to disconnect itself, but its id is known only once it is connected. The id
    // therefore lives on the heap, is filled in by the assignment and is freed together with the
    // closure.
    auto* handler = new gulong(0);
    *handler = g_signal_connect_data(page, "map", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
        // The mark is cleared first so that a later call can wait again. After the disconnect
        // `data` is freed and must not be read.
        g_object_set_data(G_OBJECT(w), kFocusPending, nullptr);
        g_signal_handler_disconnect(w, *static_cast<gulong*>(data));  // frees `data`
        focus_main_widget(w);
    }), handler, [](gpointer data, GClosure*) { delete static_cast<gulong*>(data); }, GConnectFlags(0));
    g_object_set_data(G_OBJECT(page), kFocusPending, handler);
}

// Makes a page of the given class, or brings an existing one to the front when `reuse` is set, and
// returns it with a reference for the caller. None of the texts may be null, though they may be
// empty. Null comes back when the type is not a concrete page class or there is no connection yet.
CorvaneInterfaceContractsIdeIWorksheet* real_build_page(Self* iface, GType type, const gchar* title, const gchar* icon,
                                                         const gchar* database, const gchar* schema, const gchar* object,
                                                         const gchar* extend, gboolean reuse) {
    g_return_val_if_fail(title != NULL, nullptr);
    g_return_val_if_fail(icon != NULL, nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(object != NULL, nullptr);
    g_return_val_if_fail(extend != NULL, nullptr);
    auto* self = W(iface);
    auto* p = priv(self);
    // Looked up before the new page exists, so the count used for its title covers the other pages
    // alone.
    auto matches = find(self, title, type);
    if (!matches.empty() && reuse) {
        GtkWidget* newest = matches.front().get();
        real_show_worksheet(iface, sheet_of(newest));
        focus_page(newest);
        // The extra reference makes both ways out alike: the caller releases what it gets, whether
        // the page is new or was open already.
        return sheet_of(g_object_ref(newest));
    }
    // The type may come from a layout file by name, so it is checked before use: g_object_new on
    // an abstract class or a class that is no panel widget would fail.
    if (!g_type_is_a(type, PANEL_TYPE_WIDGET) || !g_type_is_a(type, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET) ||
        G_TYPE_IS_ABSTRACT(type)) {
        corvane_warning("%s is no workspace page class", g_type_name(type));
        return nullptr;
    }
    if (!p->connection) {
        corvane_warning("no page is built before a connection is opened");
        return nullptr;
    }
    // A new widget has a floating reference. Sinking it gives this function a real one, which is
    // passed to the caller at the end.
    auto page = corvane::adopt(GTK_WIDGET(g_object_ref_sink(g_object_new(type, nullptr))));
    if (!page) return nullptr;
    auto* widget = PANEL_WIDGET(page.get());
    panel_widget_set_icon_name(widget, icon);
    panel_widget_set_menu_model(widget, p->menu_page);
    panel_widget_set_kind(widget, "document");
    corvane_interface_contracts_ide_iworksheet_initialize(sheet_of(widget), p->connection.get(), database, schema, object, extend);
    // The title is set after initialize, which may have set one of its own, and before the title
    // handler is connected, so that the handler does not act on the page's first title.
    panel_widget_set_title(widget, free_title(self, title, matches.size(), page.get()).c_str());
    g_signal_connect(widget, "changed", G_CALLBACK(page_changed_handler), self);
    // These two connections end by themselves when the workspace goes away, so a page that
    // outlives it does not call into freed memory.
    g_signal_connect_object(widget, "notify::title", G_CALLBACK(page_title_handler), self, G_CONNECT_DEFAULT);
    g_signal_connect_object(widget, "notify::modified", G_CALLBACK(page_modified_handler), self, G_CONNECT_DEFAULT);
    p->worksheets.push_back(page);
    // The delegate stands between the frame's close question and the page's own save. Its
    // "discard" signal leads to delegate_discard_handler, which closes the page without saving.
    auto delegate = corvane::adopt(corvane_interface_workspace_save_delegate_new(widget));
    g_signal_connect(delegate.get(), "discard", G_CALLBACK(delegate_discard_handler), nullptr);
    panel_widget_set_save_delegate(widget, delegate.get());
    panel_grid_add(self->grid, widget);
    panel_widget_raise(widget);
    focus_page(GTK_WIDGET(widget));
    // Hands the local reference over to the caller; the list of worksheets and the grid hold their
    // own.
    return sheet_of(page.release());
}

// The text belongs to the workspace and is valid until the icon is set again.
const gchar* real_get_icon(Self* self) { return priv(W(self))->icon.c_str(); }
// Null is stored as an empty text. The name is kept here as well as on the tab, so it can be read
// before the workspace has a tab.
void real_set_icon(Self* self, const gchar* value) {
    auto* p = priv(W(self));
    p->icon = value ? value : "";
    if (p->tab_page) {
        auto icon = corvane::adopt(g_themed_icon_new(p->icon.c_str()));
        adw_tab_page_set_icon(p->tab_page, icon.get());
    }
    g_object_notify(G_OBJECT(self), "icon");
}
const gchar* real_get_title(Self* self) {
    // The tab page is where the title is kept; there is no copy in the workspace. Before
    // corvane_interface_workspace_set_tab_view was called the title reads as "".
    auto* page = priv(W(self))->tab_page;
    return page ? adw_tab_page_get_title(page) : "";
}
void real_set_title(Self* self, const gchar* value) {
    auto* page = priv(W(self))->tab_page;
    if (page) adw_tab_page_set_title(page, value ? value : "");
    // Sent even when there is no tab to carry the title, so that listeners still learn of it.
    g_signal_emit_by_name(self, "titled", value ? value : "");
    g_object_notify(G_OBJECT(self), "title");
}
gboolean real_get_is_work_view(Self* self) {
    // The stack is the one record of the state: it shows "starter" from init on and "work" once a
    // connection was set.
    return g_strcmp0(gtk_stack_get_visible_child_name(priv(W(self))->stack), "work") == 0;
}
GtkWidget* real_get_starter(Self* self) { return GTK_WIDGET(priv(W(self))->view_starter); }
CorvaneInterfaceContractsIdeIWorksheet* real_get_explorer(Self* self) {
    // Relies on page 0 of a frame being its pinned object list. The returned page is borrowed, and
    // null comes back when the frame is empty or there is none.
    PanelFrame* frame = recent_frame(W(self));
    PanelWidget* first = frame && panel_frame_get_n_pages(frame) > 0 ? panel_frame_get_page(frame, 0) : nullptr;
    return CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(first) ? sheet_of(first) : nullptr;
}
CorvaneInterfaceContractsIdeIWorksheet* real_get_worksheet(Self* self) {
    PanelWidget* page = visible_page(W(self));
    return CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(page) ? sheet_of(page) : nullptr;
}
CorvaneInterfaceContractsIdeIRepository* real_get_repository(Self* self) {
    GtkWidget* pane = W(self)->pane_repository;
    return CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(pane) ? CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(pane) : nullptr;
}
GObject* real_get_connection(Self* self) { return priv(W(self))->connection.get(); }

}  // namespace

// Fills the interface's table with the functions above, which is how calls through the interface
// reach them. Both void finish entries use the same function, as neither operation has a result to
// report.
static void iworkspace_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface) {
    iface->save = real_save;
    iface->save_finish = real_finish_void;
    iface->try_close = real_try_close;
    iface->show_worksheet = real_show_worksheet;
    iface->close_worksheet = real_close_worksheet;
    iface->find_worksheets = real_find_worksheets;
    iface->get_worksheets = real_get_worksheets;
    iface->get_workpanels = real_get_workpanels;
    iface->get_dirty = real_get_dirty;
    iface->build_repository = real_build_repository;
    iface->load_layout = real_load_layout;
    iface->load_layout_finish = real_load_layout_finish;
    iface->save_layout = real_save_layout;
    iface->save_layout_finish = real_finish_void;
    iface->get_frame = real_get_frame;
    iface->get_snippets = real_get_snippets;
    iface->build_page = real_build_page;
    iface->get_icon = real_get_icon;
    iface->set_icon = real_set_icon;
    iface->get_title = real_get_title;
    iface->set_title = real_set_title;
    iface->get_is_work_view = real_get_is_work_view;
    iface->get_starter = real_get_starter;
    iface->get_explorer = real_get_explorer;
    iface->get_worksheet = real_get_worksheet;
    iface->get_repository = real_get_repository;
    iface->get_connection = real_get_connection;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // The getters return borrowed objects and texts, and the GValue setters take their own
    // reference or copy, so nothing has to be released here.
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(obj);
    switch (id) {
    case PROP_ICON: g_value_set_string(value, real_get_icon(self)); break;
    case PROP_TITLE: g_value_set_string(value, real_get_title(self)); break;
    case PROP_IS_WORK_VIEW: g_value_set_boolean(value, real_get_is_work_view(self)); break;
    case PROP_STARTER: g_value_set_object(value, real_get_starter(self)); break;
    case PROP_EXPLORER: g_value_set_object(value, real_get_explorer(self)); break;
    case PROP_WORKSHEET: g_value_set_object(value, real_get_worksheet(self)); break;
    case PROP_REPOSITORY: g_value_set_object(value, real_get_repository(self)); break;
    case PROP_CONNECTION: g_value_set_object(value, real_get_connection(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(obj);
    // Only the icon and the title can be written; for the other properties the state is decided by
    // the workspace itself.
    if (id == PROP_ICON) real_set_icon(self, g_value_get_string(value));
    else if (id == PROP_TITLE) real_set_title(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

// Does what needs the finished template: the menus are attached to their buttons, the grid gets
// its first frame, and the status timer starts.
static void constructed(GObject* obj) {
    G_OBJECT_CLASS(corvane_interface_workspace_parent_class)->constructed(obj);
    auto* self = CORVANE_INTERFACE_WORKSPACE(obj);
    auto* p = priv(self);
    p->menu_encoding = corvane::adopt(build_encoding_menu());
    p->menu_language = corvane::adopt(build_language_menu());
    gtk_menu_button_set_menu_model(p->editor_encoding, G_MENU_MODEL(p->menu_encoding.get()));
    gtk_menu_button_set_menu_model(p->editor_language, G_MENU_MODEL(p->menu_language.get()));
    // Asking for the first cell makes the grid create its first frame.
    PanelGridColumn* column = panel_grid_get_column(self->grid, 0);
    if (column) panel_grid_column_get_row(column, 0);
    // The timer holds no reference: it is removed when the workspace closes or goes away.
    p->status_timer = g_timeout_add_full(G_PRIORITY_DEFAULT, kStatusInterval, [](gpointer data) -> gboolean {
        status_refresh(W(data));
        return G_SOURCE_CONTINUE;
    }, self, nullptr);
}

// The timers stop first, because their callbacks use the template's widgets. The pages leave their
// frames before the list drops its references and before the template is released. GObject may run
// dispose more than once, and the null checks on the grid and the side frames allow for that.
static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_WORKSPACE(obj);
    auto* p = priv(self);
    corvane::remove_source(p->status_timer);
    corvane::remove_source(p->file_timer);
    undock_pages(self);
    p->worksheets.clear();
    release_backups(self);
    adw_bin_set_child(ADW_BIN(self), nullptr);  // the bin lets go of the stack before the template does
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_TYPE_WORKSPACE);
    G_OBJECT_CLASS(corvane_interface_workspace_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // Runs the C++ destructors of the private members, which GObject knows nothing about. It comes
    // before the parent's finalize, after which the memory is gone.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WORKSPACE(obj)));
    G_OBJECT_CLASS(corvane_interface_workspace_parent_class)->finalize(obj);
}

static void corvane_interface_workspace_class_init(CorvaneInterfaceWorkspaceClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->constructed = constructed;
    oc->dispose = dispose;
    oc->finalize = finalize;
    g_object_class_override_property(oc, PROP_ICON, "icon");
    g_object_class_override_property(oc, PROP_TITLE, "title");
    g_object_class_override_property(oc, PROP_IS_WORK_VIEW, "is-work-view");
    g_object_class_override_property(oc, PROP_STARTER, "starter");
    g_object_class_override_property(oc, PROP_EXPLORER, "explorer");
    g_object_class_override_property(oc, PROP_WORKSHEET, "worksheet");
    g_object_class_override_property(oc, PROP_REPOSITORY, "repository");
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");

    // The template names these classes in its XML, and the builder can create only types that are
    // registered. They have to be ensured before the first workspace is built.
    g_type_ensure(CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW);
    g_type_ensure(CORVANE_INTERFACE_PANES_TYPE_FILE_PANE);
    g_type_ensure(CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE);
    g_type_ensure(CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE);
    g_type_ensure(CORVANE_INTERFACE_PANES_TYPE_CONTEXT_PANE);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(PANEL_TYPE_DOCK);
    g_type_ensure(PANEL_TYPE_GRID);
    g_type_ensure(PANEL_TYPE_PANED);
    g_type_ensure(PANEL_TYPE_FRAME);
    g_type_ensure(PANEL_TYPE_WIDGET);
    g_type_ensure(PANEL_TYPE_STATUSBAR);
    g_type_ensure(PANEL_TYPE_TOGGLE_BUTTON);
    g_type_ensure(CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/workspace.ui");
// One name serves as both the struct field and the id in the UI file, so the two have to be
// renamed together. These children sit in the public struct, where other code can reach them.
#define PUBLIC_CHILD(name) gtk_widget_class_bind_template_child_full(wc, #name, FALSE, G_STRUCT_OFFSET(CorvaneInterfaceWorkspace, name))
    PUBLIC_CHILD(dock);
    PUBLIC_CHILD(grid);
    PUBLIC_CHILD(frame_left);
    PUBLIC_CHILD(frame_right);
    PUBLIC_CHILD(pane_repository);
    PUBLIC_CHILD(pane_query);
    PUBLIC_CHILD(pane_model);
    PUBLIC_CHILD(widget_snippet);
    PUBLIC_CHILD(pane_snippet);
    PUBLIC_CHILD(widget_context);
    PUBLIC_CHILD(pane_context);
    PUBLIC_CHILD(widget_inspector);
    PUBLIC_CHILD(pane_inspector);
#undef PUBLIC_CHILD
// The same for children kept in the private struct; the macro works out the offset within the
// private data itself.
#define PRIVATE_CHILD(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceWorkspace, name)
    PRIVATE_CHILD(stack);
    PRIVATE_CHILD(view_starter);
    PRIVATE_CHILD(toolbar);
    PRIVATE_CHILD(button_object_new);
    PRIVATE_CHILD(dock_start);
    PRIVATE_CHILD(dock_right);
    PRIVATE_CHILD(client_message);
    PRIVATE_CHILD(editor_language);
    PRIVATE_CHILD(editor_language_label);
    PRIVATE_CHILD(editor_encoding);
    PRIVATE_CHILD(editor_encoding_label);
    PRIVATE_CHILD(editor_line_ending);
    PRIVATE_CHILD(editor_line_ending_label);
    PRIVATE_CHILD(editor_word_wrap);
    PRIVATE_CHILD(editor_indentation);
    PRIVATE_CHILD(editor_indentation_label);
    PRIVATE_CHILD(editor_position);
    PRIVATE_CHILD(editor_position_label);
    PRIVATE_CHILD(editor_position_entry);
    PRIVATE_CHILD(menu_page);
    PRIVATE_CHILD(menu_transform);
#undef PRIVATE_CHILD
    // The UI file refers to these handlers by function name, and the macro registers them under
    // that name. Renaming one of them means changing the UI file as well.
    gtk_widget_class_bind_template_callback(wc, grid_create_frame_handler);
    gtk_widget_class_bind_template_callback(wc, editor_word_wrap_toggled_handler);
    gtk_widget_class_bind_template_callback(wc, editor_goto_changed_handler);
    gtk_widget_class_bind_template_callback(wc, editor_goto_clicked_handler);
}

static void corvane_interface_workspace_init(CorvaneInterfaceWorkspace* self) {
    // Must come before the template, because binding the children writes their pointers into the
    // private struct, and constructing it afterwards would wipe them out.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_compat_panel_frame_leave_text_keys(self->frame_left);
    corvane_interface_compat_panel_frame_leave_text_keys(self->frame_right);
    ensure_page_types();
    gtk_stack_set_visible_child_name(p->stack, "starter");
    corvane_interface_starter_starter_view_initialize(p->view_starter);
    // Opens the start page on the tab chosen in the settings, or on the first one when the setting
    // cannot be read.
    corvane_interface_starter_starter_view_scroll_to_page(p->view_starter, guint(general_int("starter-page", 0)));
    gtk_widget_grab_focus(GTK_WIDGET(p->view_starter));
    corvane_interface_widgets_toolbar_apply_user_setting(CORVANE_INTERFACE_WIDGETS_TOOLBAR(p->toolbar), TRUE);
    // Done at realize and not here, because the window the workspace will stand in is not known
    // yet. If the widget moves to another window it is realized again, and that window is then
    // watched too.
    g_signal_connect(self, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) { watch_presses(w); }), nullptr);
}

GtkWidget* corvane_interface_workspace_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_TYPE_WORKSPACE, nullptr));
}

// Tells the workspace which tab it sits in. Both pointers are borrowed from the window. Until this
// is called the title and the icon have no tab to show on, and a close is not passed on to a tab
// view.
void corvane_interface_workspace_set_tab_view(CorvaneInterfaceWorkspace* self, AdwTabView* view, AdwTabPage* page) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(view != NULL);
    g_return_if_fail(page != NULL);
    priv(self)->tab_view = view;
    priv(self)->tab_page = page;
}

gchar* corvane_interface_workspace_build_folder(const gchar* document, CorvaneProvidersContractsServer* server) {
    g_return_val_if_fail(document != NULL, nullptr);
    g_return_val_if_fail(server != NULL, nullptr);
    return corvane_interface_helpers_folder_helper_profile_folder(document, server);
}

void corvane_interface_workspace_action_tab_save(CorvaneInterfaceWorkspace* self) {
    g_return_if_fail(self != NULL);
    PanelWidget* page = visible_page(self);
    // Saves without waiting for the end: no callback is given, so a failure is not reported back
    // to this function.
    if (page && is_worksheet(page)) corvane_interface_contracts_ide_iworksheet_save(sheet_of(page), nullptr, nullptr);
}

void corvane_interface_workspace_action_tab_pin(CorvaneInterfaceWorkspace* self) {
    g_return_if_fail(self != NULL);
    PanelFrame* frame = recent_frame(self);
    PanelWidget* page = frame ? panel_frame_get_visible_child(frame) : nullptr;
    // The frame moves a pinned page itself. The page and the frame are read together, so the call
    // goes to the frame that really holds the page.
    if (page) corvane_interface_compat_panel_frame_set_child_pinned(frame, page, TRUE);
}

void corvane_interface_workspace_action_tab_unpin(CorvaneInterfaceWorkspace* self) {
    g_return_if_fail(self != NULL);
    PanelFrame* frame = recent_frame(self);
    PanelWidget* page = frame ? panel_frame_get_visible_child(frame) : nullptr;
    if (page) corvane_interface_compat_panel_frame_set_child_pinned(frame, page, FALSE);
}

void corvane_interface_workspace_action_tab_close_this(CorvaneInterfaceWorkspace* self) {
    g_return_if_fail(self != NULL);
    PanelWidget* page = visible_page(self);
    // Goes through the ordinary close, so a modified page asks to be saved and an open transaction
    // is settled first, unlike panel_widget_force_close.
    if (page && is_worksheet(page)) panel_widget_close(page);
}

// Not offered by any menu: these leave the pages as they are.
void corvane_interface_workspace_action_tab_close_others(CorvaneInterfaceWorkspace* self) { g_return_if_fail(self != NULL); }
void corvane_interface_workspace_action_tab_close_left(CorvaneInterfaceWorkspace* self) { g_return_if_fail(self != NULL); }
void corvane_interface_workspace_action_tab_close_right(CorvaneInterfaceWorkspace* self) { g_return_if_fail(self != NULL); }
void corvane_interface_workspace_action_tab_close_saved(CorvaneInterfaceWorkspace* self) { g_return_if_fail(self != NULL); }
void corvane_interface_workspace_action_tab_close_all(CorvaneInterfaceWorkspace* self) { g_return_if_fail(self != NULL); }

// Gives the page at a position of the frame used last, where 0 is normally the object list.
// Indexes outside the frame give null. The caller owns the returned reference.
GtkWidget* corvane_interface_workspace_get_page(CorvaneInterfaceWorkspace* self, gint index) {
    g_return_val_if_fail(self != NULL, nullptr);
    PanelFrame* frame = recent_frame(self);
    if (!frame || index < 0 || guint(index) >= panel_frame_get_n_pages(frame)) return nullptr;
    PanelWidget* page = panel_frame_get_page(frame, guint(index));
    return page ? GTK_WIDGET(g_object_ref(page)) : nullptr;
}

void corvane_interface_workspace_close_snippets(CorvaneInterfaceWorkspace* self) {
    g_return_if_fail(self != NULL);
    auto* saved = saved_profile(server_of(self));
    // Only the set that belongs to one profile (mode 2) is shut down. The sets shared by provider
    // or by the whole program may still be in use in other workspaces.
    if (!saved || general_int("snippet-mode", 0) != 2) return;
    if (const char* uuid = corvane_providers_contracts_server_get_uuid(saved))
        corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(
            corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid);
}

void corvane_interface_workspace_update_indent_label(CorvaneInterfaceWorkspace* self, CorvaneInterfaceContractsIdeIWorksheet* sheet) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(sheet != NULL);
    CorvaneInterfaceEditorCodeView* editor = editor_of(GTK_WIDGET(sheet));
    GtkSourceView* view = editor ? editor->editor : nullptr;
    if (!view) return;
    corvane::CString text(corvane_interface_workspace_indent_text(view));
    gtk_label_set_text(priv(self)->editor_indentation_label, text.get());
}

void corvane_interface_workspace_update_position_label(CorvaneInterfaceWorkspace* self, CorvaneInterfaceContractsIdeIWorksheet* sheet) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(sheet != NULL);
    CorvaneInterfaceEditorCodeView* editor = editor_of(GTK_WIDGET(sheet));
    GtkSourceView* view = editor ? editor->editor : nullptr;
    if (!view) return;
    corvane::CString position(corvane_interface_editor_code_view_get_position(editor));
    corvane::CString text(corvane_interface_workspace_position_text(view, corvane::str_or(position.get(), "1:0")));
    gtk_label_set_text(priv(self)->editor_position_label, text.get());
}

gchar* corvane_interface_workspace_indent_text(GtkSourceView* view) {
    g_return_val_if_fail(view != NULL, nullptr);
    // With indentation on Tab turned off the widths have no effect on typing, so they are not
    // shown.
    if (!gtk_source_view_get_indent_on_tab(view)) return g_strdup(_("Indent: Off"));
    const char* kind = gtk_source_view_get_insert_spaces_instead_of_tabs(view) ? _("Spaces") : _("Tabs");
    int tab = int(gtk_source_view_get_tab_width(view));
    int indent = gtk_source_view_get_indent_width(view);
    // GtkSourceView uses -1 for "the same as the tab width". A tab width of 4 with -1 gives
    // "Spaces: 4", while a tab width of 8 with an indent of 4 gives "Tabs: 8:4".
    if (indent <= 0) indent = tab;
    if (indent == tab) return g_strdup_printf("%s: %d", kind, tab);
    return g_strdup_printf("%s: %d:%d", kind, tab, indent);
}

gchar* corvane_interface_workspace_position_text(GtkSourceView* view, const gchar* position) {
    g_return_val_if_fail(view != NULL, nullptr);
    g_return_val_if_fail(position != NULL, nullptr);
    corvane::StrV parts(g_strsplit(position, ":", 2));
    // g_strsplit gives an empty array for an empty text, so the first part may be null. The second
    // part is read only after the first was found to have text, which keeps the access within the
    // array.
    const char* line = parts.get()[0] ? parts.get()[0] : "";
    // The editor counts columns from 0; the user counts them from 1, as lines.
    std::string column = line[0] && parts.get()[1] ? parts.get()[1] : "";
    // "12:4" from the editor is shown as "Ln 12, Col 5". A column that is missing or not a number
    // is shown as it came.
    if (!column.empty() && column.find_first_not_of("0123456789") == std::string::npos)
        column = std::to_string(g_ascii_strtoull(column.c_str(), nullptr, 10) + 1);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    if (gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) {
        corvane::CString selected(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
        int n = selected ? int(strlen(selected.get())) : 0;
        return g_strdup_printf("Ln %s, Col %s, Sel %d", line, column.c_str(), n);
    }
    int offset = 0;
    // Without a selection the label ends with the cursor's offset from the start of the text,
    // counted in characters from 0.
    g_object_get(buffer, "cursor-position", &offset, nullptr);
    return g_strdup_printf("Ln %s, Col %s, Pos %d", line, column.c_str(), offset);
}

// Lists the database objects again after something changed them. The selected node of the tree is
// refreshed first, and then the object lists of the frames that this did not reach. On the start
// page there is nothing to list.
void corvane_interface_workspace_refresh_objects(CorvaneInterfaceWorkspace* self) {
    g_return_if_fail(CORVANE_INTERFACE_IS_WORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(self);
    if (!corvane_interface_contracts_ide_iworkspace_get_is_work_view(iface)) return;
    // The node the user works in (nothing when no node is selected: the whole tree stays as it is).
    // The tree's refresh lists the workspace's object list again too.
    GObject* listed = nullptr;
    GtkWidget* pane = self->pane_repository;
    GtkTreeListRow* row = nullptr;
    if (CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(pane) &&
        corvane_interface_contracts_ide_irepository_tree_list_selected(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(pane), &row) && row) {
        auto held = corvane::adopt(row);
        // Remembers the object list that the tree's refresh brings up to date, so that the loop
        // below does not load it a second time. It stays null when no node is selected, and then
        // every frame's list is reloaded.
        listed = G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_explorer(iface));
        corvane_interface_contracts_ide_irepository_tree_list_refresh(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(pane), held.get());
    }
    for_each_frame(self, [listed](PanelFrame* frame) {
        PanelWidget* first = panel_frame_get_n_pages(frame) > 0 ? panel_frame_get_page(frame, 0) : nullptr;
        if (first && CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(first) && G_OBJECT(first) != listed)
            corvane_interface_objects_explorer_view_reload(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(first));
    });
}
