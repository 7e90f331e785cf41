/*
 * Lets the user choose source and target of a transform: a connection, a database and a schema on
 * each side, kept in the assistant's options. A choice runs down a chain: a connection row opens
 * its profile asynchronously, the answer fills the database list, a chosen database fills the
 * schema list, and the database and schema handlers write their options. Each side counts its
 * opens, so a late answer cannot replace a newer choice. The target database is left for the user
 * to pick, and Next waits for it. Handlers test the assistant pointer, which is cleared when the
 * window goes.
 */
#include "Interface/Assistants/Transform/connection_page.hpp"

#include <algorithm>
#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/options_dialog.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Providers/Contracts/server_vendors.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
using Self = CorvaneInterfaceAssistantsTransformConnectionPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Server = CorvaneProvidersContractsServer;

// The order is relied on: within a side, database and schema follow the connection, so the code
// reaches them as base + 1 and base + 2, and kKeys lists its keys in the same order.
enum { SOURCE_CONNECTION, SOURCE_DATABASE, SOURCE_SCHEMA, TARGET_CONNECTION, TARGET_DATABASE, TARGET_SCHEMA, N_ROWS };

// GObject allocates this as zeroed memory and runs no C++ constructors, which is why the strings
// are pointers, created in the init function and deleted in finalize.
struct _CorvaneInterfaceAssistantsTransformConnectionPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    Assistant* assistant;  // owns the page
    AdwComboRow* rows[N_ROWS];
    // The profiles offered on each side. The target's differ by mode: in mode 0 a blank entry and
    // all saved profiles, in other modes those with the source's provider.
    GListStore* servers_source;
    GListStore* servers_target;
    GtkStringList* lists[N_ROWS];  // the database and schema lists (NULL for the connection rows)
    // Two groups of five value labels, 0 to 4 for the source and 5 to 9 for the target, each in
    // the order provider, title, host, port, version.
    GtkLabel* info[10];
    // Insensitive at first; opened() enables it once a target connection is there.
    GtkWidget* button_customize;
    // Zero until real_initialize has filled the lists for the first time. Kept so that the handler
    // can be blocked while the target list is rebuilt.
    gulong target_handler;
    // Maps a database name to the schema to select for it; filled by fill_database, read by
    // fill_schemas. It owns its keys and values.
    GHashTable* first_schemas;
    GtkWidget* button_switch;  // database -> the schema it shows first, from the database listing
    guint opening[2];          // the latest open asked for, per side (0 source, 1 target)
    // Where the workspace that opened the assistant is: its profile and the database and schema
    // it works in; the source starts there.
    CorvaneProvidersContractsServer* start_profile;
    std::string* start_database;
    std::string* start_schema;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformConnectionPage, corvane_interface_assistants_transform_connection_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// The option names, indexed by the row enum. The connection rows store the profile's title under
// their key.
const char* const kKeys[N_ROWS] = {"OPTION|SOURCE|CHANNEL", "OPTION|SOURCE|DATABASE", "OPTION|SOURCE|SCHEMA",
                                   "OPTION|TARGET|CHANNEL", "OPTION|TARGET|DATABASE", "OPTION|TARGET|SCHEMA"};

// Needs a live assistant, so handlers that may run while the window goes test the pointer first.
GeeHashMap* options_of(Self* self) { return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant)); }
// In mode 0 both sides offer the same profiles; in other modes the target is narrowed to the
// source's provider, and mode 2 also limits the source to the vendors listed for structure.
int mode_of(Self* self) { return corvane_interface_assistants_transform_transform_assistant_get_mode(self->assistant); }
void set_state(Self* self, CorvaneInterfaceAssistantsBasePagePageState state) {
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), state);
}

// The text of a row's selected item: the profile title of a connection row, the string otherwise.
std::string selected_text(Self* self, int row) {
    gpointer item = adw_combo_row_get_selected_item(self->rows[row]);
    // No selection and an item with an empty text both give ""; callers that must tell them apart
    // ask has_selection.
    if (!item) return "";
    if (GTK_IS_STRING_OBJECT(item)) return gtk_string_object_get_string(GTK_STRING_OBJECT(item));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item)) return str_or(corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item)));
    return "";
}

bool has_selection(Self* self, int row) { return adw_combo_row_get_selected_item(self->rows[row]) != nullptr; }

// Each profile's reference passes from the returned array to the vector, after which just the
// array itself is freed. Without the settings service the result is empty.
std::vector<Ref<Server>> saved_profiles() {
    std::vector<Ref<Server>> out;
    auto setting = adopt(corvane_brennic_helpers_service_helper_servers());
    if (!setting) return out;
    gint n = 0;
    Server** servers = corvane_providers_contracts_server_setting_unite_servers(setting.get(), &n);
    for (gint i = 0; i < n; i++) out.push_back(adopt(servers[i]));
    g_free(servers);
    return out;
}

// Where the current workspace works: the profile of its connection (its connection's copy), the
// database the connection is on, and the schema of the object selected in its tree there (else the
// one its object list shows there; else none).
struct WorkspacePlace {
    Ref<Server> profile;
    std::string database, schema;
};

// Fills the place as far as it can: without a workbench, a workspace, a connection or a profile it
// returns early with everything empty, and the page then has no place to start from.
WorkspacePlace workspace_place() {
    WorkspacePlace place;
    GtkWindow* main = corvane::ui::main_window();
    if (!main || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(main)) return place;
    auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(main));
    GObject* object = ws ? corvane_interface_contracts_ide_iworkspace_get_connection(ws) : nullptr;
    if (!CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(object)) return place;
    auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(object);
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (!server) return place;
    place.profile = retain(server);
    // The profile's own initial database comes first; only when it names none is the connection
    // asked.
    place.database = str_or(corvane_providers_contracts_server_get_initial(server));
    if (place.database.empty()) place.database = corvane::brennic::pg::connection_database(connection);
    GtkTreeListRow* row = nullptr;
    auto* tree = corvane_interface_contracts_ide_iworkspace_get_repository(ws);
    if (tree && corvane_interface_contracts_ide_irepository_tree_list_selected(tree, &row) && row) {
        // Both the item and the row come with a reference: adopt takes care of the first, the line
        // below drops the second.
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
        g_object_unref(row);
        if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())) {
            auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get());
            // A schema counts only if it lies in the connection's database. With the connection on
            // "crm" and a table of "sales" selected in the tree, the schema stays empty, as it
            // would name a schema of the wrong database.
            if (place.database == str_or(corvane_brennic_meta_model_meta_object_get_database(meta)))
                place.schema = str_or(corvane_brennic_meta_model_meta_object_get_schema(meta));
        }
    }
    // The object list is a fallback, looked at only when the tree gave no schema; a null explorer
    // makes the lambda below return "".
    auto* explorer = place.schema.empty() ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
    auto data = [&](const char* key) { return std::string(str_or(explorer ? static_cast<const char*>(g_object_get_data(G_OBJECT(explorer), key)) : nullptr)); };
    // The same rule as for the tree: the list's schema is used only when its database is the
    // connection's.
    if (explorer && data("object-database") == place.database) place.schema = data("object-schema");
    return place;
}

// Compares provider and uuid rather than pointers, since a connection works on its own copy of the
// profile. A null on either side is never a match.
bool same_profile(Server* a, Server* b) {
    return a && b && g_strcmp0(corvane_providers_contracts_server_get_provider(a), corvane_providers_contracts_server_get_provider(b)) == 0 &&
           g_strcmp0(corvane_providers_contracts_server_get_uuid(a), corvane_providers_contracts_server_get_uuid(b)) == 0;
}

// Writes one side's five labels, starting at `first`: 0 for the source, 5 for the target. With 5
// the host goes to label 7. The order has to match the captions in info_grid.
void set_info(Self* self, int first, Connection* connection) {
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    // Profile texts are the user's: shown as text inside the bold markup.
    auto bold = [](GtkLabel* label, const std::string& text) {
        CString markup(g_markup_printf_escaped("<b>%s</b>", text.c_str()));
        gtk_label_set_markup(label, markup.get());
    };
    bold(self->info[first], str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr));
    bold(self->info[first + 1], str_or(server ? corvane_providers_contracts_server_get_title(server) : nullptr));
    bold(self->info[first + 2], str_or(server ? corvane_providers_contracts_server_get_host(server) : nullptr));
    // Without a profile the port shows as 0, while the texts show as empty.
    bold(self->info[first + 3], std::to_string(server ? unsigned(corvane_providers_contracts_server_get_port(server)) : 0u));
    bold(self->info[first + 4], str_or(corvane_brennic_contracts_database_iconnection_get_version(connection)));
}

void show_error(Self* self, const char* message) {
    // A null message becomes an empty one.
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self->assistant), message ? message : "", "");
}

// Selects the first item of the row whose text is `value`; leaves the row alone when none is.
void select_text(Self* self, int row, const std::string& value) {
    // Selecting a new position notifies the row's handler before this returns, so choosing a
    // database here also refills the schema list and a schema can be selected right after.
    GListModel* model = adw_combo_row_get_model(self->rows[row]);
    const guint n = model ? g_list_model_get_n_items(model) : 0;
    for (guint i = 0; i < n; i++) {
        auto item = adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
        std::string text;
        if (GTK_IS_STRING_OBJECT(item.get())) text = gtk_string_object_get_string(GTK_STRING_OBJECT(item.get()));
        else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item.get()))
            text = str_or(corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item.get())));
        if (text == value) {
            adw_combo_row_set_selected(self->rows[row], i);
            return;
        }
    }
}

// Next goes on only once a target database is chosen: the target is the user's choice.
void update_next(Self* self) {
    // Next belongs to the assistant and serves all its pages, so it is touched only while the page
    // at index 0 is shown; a connection that answers later must not change it for another page.
    if (!self->assistant) return;
    GtkWidget* next = corvane_interface_assistants_assistant_get_button_next(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant));
    if (next && corvane_interface_assistants_assistant_get_index(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant)) == 0)
        gtk_widget_set_sensitive(next, has_selection(self, TARGET_DATABASE));
}

// What a pending open carries to its callback. The reference keeps the page alive until the answer
// comes, and the serial tells whether that answer is still wanted.
struct Opening {
    Ref<Self> page;
    bool target;
    guint serial;
};

// Receives the connection that open_profile asked for, and makes it the assistant's source or
// target. The unique_ptr frees the Opening, and with it the page reference, on every way out.
void opened(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Opening> opening(static_cast<Opening*>(data));
    Self* self = opening->page.get();
    Error error;
    auto connection = adopt(corvane_interface_business_connection_manager_open_finish(CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source),
                                                                                      result, error.out()));
    // The window went meanwhile, or a later choice of the same side superseded this one: nobody
    // will use the connection (a late answer must not replace the later choice's lists).
    if (!self->assistant || opening->serial != self->opening[opening->target ? 1 : 0]) {
        if (connection) corvane_brennic_contracts_database_iconnection_close(connection.get());
        return;
    }
    // An open may end without an error and still give no usable connection: a missing one, or a
    // status other than 2, is reported as a failure.
    if (!error && (!connection || corvane_brennic_contracts_database_iconnection_get_status(connection.get()) != 2)) {
        if (opening->target) gtk_widget_set_sensitive(self->button_customize, FALSE);
        show_error(self, _("Failed to open connection"));
        return;
    }
    if (error) {
        show_error(self, error->message);
        return;
    }
    // A choice made while an earlier one was opening: the earlier connection goes.
    corvane_interface_assistants_transform_transform_assistant_close_server(self->assistant, opening->target);
    if (opening->target) {
        // The connection is handed to the assistant before the lists are filled, because the
        // handlers of the rows ask the assistant for it.
        corvane_interface_assistants_transform_transform_assistant_set_server_target(self->assistant, connection.get());
        set_info(self, 5, connection.get());
        corvane_interface_assistants_transform_connection_page_fill_database(self, connection.get(), self->lists[TARGET_DATABASE]);
        gtk_widget_set_sensitive(self->button_customize, TRUE);
    } else {
        // Set before fill_database: filling the source list selects a database, and
        // database_changed then fetches this connection to list the schemas.
        corvane_interface_assistants_transform_transform_assistant_set_server_source(self->assistant, connection.get());
        set_info(self, 0, connection.get());
        corvane_interface_assistants_transform_connection_page_fill_database(self, connection.get(), self->lists[SOURCE_DATABASE]);
        // The workspace's own profile starts on the database and schema the workspace is in.
        auto* chosen = static_cast<Server*>(adw_combo_row_get_selected_item(self->rows[SOURCE_CONNECTION]));
        // Applies only while the chosen profile is the one the workspace uses; another profile
        // keeps the selection its lists came up with.
        if (chosen && same_profile(chosen, self->start_profile)) {
            // The database goes first, as selecting it rebuilds the schema list and would undo a
            // schema chosen before it.
            if (!self->start_database->empty()) select_text(self, SOURCE_DATABASE, *self->start_database);
            // If the database is not in the list, select_text leaves the row alone; the check then
            // keeps a schema of the same name in another database from being chosen.
            if (!self->start_schema->empty() && selected_text(self, SOURCE_DATABASE) == *self->start_database)
                select_text(self, SOURCE_SCHEMA, *self->start_schema);
        }
    }
}

void open_profile(Self* self, Server* server, bool target) {
    auto* manager = corvane_interface_business_connection_manager_get_singleton();
    // Raising the serial makes an open still pending on this side out of date, even before the new
    // one answers.
    const guint serial = ++self->opening[target ? 1 : 0];
    // The Opening is handed over as user data and is deleted by opened().
    corvane_interface_business_connection_manager_open_async(manager, server, FALSE, opened, new Opening{retain(self), target, serial});
}

// Runs as the row's handler and is also called directly by source_connection_changed, which is why
// it takes nothing from its first two arguments.
void target_connection_changed(GObject*, GParamSpec*, Self* self) {
    if (!self->assistant) return;  // the window is going
    // The earlier target is closed at once, not when the new one answers, so the assistant does
    // not keep a connection the row no longer shows.
    corvane_interface_assistants_transform_transform_assistant_close_server(self->assistant, TRUE);
    auto* server = static_cast<Server*>(adw_combo_row_get_selected_item(self->rows[TARGET_CONNECTION]));
    if (!server) return;
    // The provider "UNKNOWN" marks the blank entry that stands for "no target yet": there is
    // nothing to open, and no options to customize.
    if (g_strcmp0(corvane_providers_contracts_server_get_provider(server), "UNKNOWN") == 0) {
        gtk_widget_set_sensitive(self->button_customize, FALSE);
        return;
    }
    open_profile(self, server, true);
}

// Opens the chosen source and, outside mode 0, rebuilds the target list from the profiles with the
// same provider.
void source_connection_changed(GObject*, GParamSpec*, Self* self) {
    if (!self->assistant) return;  // the window is going
    corvane_interface_assistants_transform_transform_assistant_close_server(self->assistant, FALSE);
    auto* server = static_cast<Server*>(adw_combo_row_get_selected_item(self->rows[SOURCE_CONNECTION]));
    if (!server) return;
    open_profile(self, server, false);
    // In mode 0 the target list does not depend on the source and stays as real_initialize filled
    // it.
    if (mode_of(self) == 0) return;
    // Blocked so that emptying and refilling the list does not open a connection for each passing
    // selection. The id is still 0 when real_initialize calls this for the first time, hence the
    // test. The same test guards the unblock below.
    if (self->target_handler) g_signal_handler_block(self->rows[TARGET_CONNECTION], self->target_handler);
    // The blank entry goes too, so in these modes the target starts on a real profile.
    g_list_store_remove_all(self->servers_target);
    for (auto& profile : saved_profiles())
        if (g_strcmp0(corvane_providers_contracts_server_get_provider(profile.get()), corvane_providers_contracts_server_get_provider(server)) == 0)
            g_list_store_append(self->servers_target, profile.get());
    if (self->target_handler) g_signal_handler_unblock(self->rows[TARGET_CONNECTION], self->target_handler);
    // The rebuilt list selects its first profile without a notification: open it as a choice would,
    // or the target shown stays closed (no databases, nothing for the engine).
    target_connection_changed(nullptr, nullptr, self);
}

// Serves both database rows and tells them apart by the row itself. fill_database also calls it
// directly, after it has cleared the target's selection.
void database_changed(GObject* row, GParamSpec*, Self* self) {
    if (!self->assistant) return;  // the window is going
    const bool target = ADW_COMBO_ROW(row) == self->rows[TARGET_DATABASE];
    const int index = target ? TARGET_DATABASE : SOURCE_DATABASE;
    // Done before the early return below, so that losing the selection also turns Next off.
    if (target) update_next(self);
    if (!has_selection(self, index)) {
        // No target chosen (yet): nothing is written to a database the page does not show.
        if (target) {
            tw::unset(options_of(self), kKeys[TARGET_DATABASE]);
            tw::unset(options_of(self), kKeys[TARGET_SCHEMA]);
            // A null list of additions just removes the items, so the schema row shows nothing
            // left from the former database.
            gtk_string_list_splice(self->lists[TARGET_SCHEMA], 0, g_list_model_get_n_items(G_LIST_MODEL(self->lists[TARGET_SCHEMA])), nullptr);
        }
        return;
    }
    std::string name = selected_text(self, index);
    // Stored before the schemas are listed, so the database option is right even if that listing
    // fails.
    tw::put(options_of(self), kKeys[index], name);
    Connection* connection = target ? corvane_interface_assistants_transform_transform_assistant_get_server_target(self->assistant)
                                    : corvane_interface_assistants_transform_transform_assistant_get_server_source(self->assistant);
    // No connection means there is nothing to list from: the option is kept and the schema list
    // stays as it is.
    if (connection)
        corvane_interface_assistants_transform_connection_page_fill_schemas(self, connection, self->lists[index + 1], name.c_str());
    // Only the target completes the page, since the source gets its selection without the user.
    if (target) set_state(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

void schema_changed(GObject* row, GParamSpec*, Self* self) {
    if (!self->assistant) return;  // the window is going
    const int index = ADW_COMBO_ROW(row) == self->rows[TARGET_SCHEMA] ? TARGET_SCHEMA : SOURCE_SCHEMA;
    // An emptied list writes nothing here; for the target, database_changed has already removed
    // the key.
    if (!has_selection(self, index)) return;
    tw::put(options_of(self), kKeys[index], selected_text(self, index));
}

// Selects the first item of the row whose text is `value` unless it is selected already.
void reselect(Self* self, int row, const std::string& value) {
    // select_text takes the first match, so with two profiles of the same title it would move a
    // selection from the second to the first and open that one. has_selection is needed because an
    // empty value also equals the text of a row with no selection.
    if (selected_text(self, row) == value && has_selection(self, row)) return;
    select_text(self, row, value);
}

// Follows the assistant's "changed" signal. Rows are set in enum order, so a database is selected
// before its schema; keys missing from the options leave their row alone.
void profile_loaded(Assistant*, Self* self) {
    GeeHashMap* options = options_of(self);
    for (int row = 0; row < N_ROWS; row++)
        if (tw::has(options, kKeys[row])) reselect(self, row, tw::get(options, kKeys[row]));
    set_state(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

void load_clicked(GtkButton*, Self* self) { corvane_interface_assistants_transform_transform_assistant_load(self->assistant, nullptr, nullptr); }

void options_clicked(GtkButton*, Self* self) {
    auto* dialog = corvane_interface_assistants_transform_options_dialog_new(self->assistant);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Mode 0 offers the same profiles on both sides (the target after its blank entry): the two
// connection choices change places.
void switch_clicked(GtkButton*, Self* self) {
    const guint source = adw_combo_row_get_selected(self->rows[SOURCE_CONNECTION]);
    const guint target = adw_combo_row_get_selected(self->rows[TARGET_CONNECTION]);
    // Position 0 of the target is the blank entry, which the source list does not have, so there
    // is nothing to swap in.
    if (source == GTK_INVALID_LIST_POSITION || target == GTK_INVALID_LIST_POSITION || target == 0) return;
    // The blank entry shifts the target's positions by one. With source 2 and target 1, the source
    // goes to 0 and the target to 3: the same two profiles, changed over. Both positions were read
    // beforehand, as the first change already runs a handler.
    adw_combo_row_set_selected(self->rows[SOURCE_CONNECTION], target - 1);
    adw_combo_row_set_selected(self->rows[TARGET_CONNECTION], source + 1);
}

// Fills the connection lists, picks the source the workspace is on and starts opening it. The
// lists are emptied first, so running it again does not double them.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page);
    WorkspacePlace place = workspace_place();
    Ref<Server> current = place.profile;
    *self->start_database = place.database;
    *self->start_schema = place.schema;
    auto profiles = saved_profiles();
    g_list_store_remove_all(self->servers_source);
    g_list_store_remove_all(self->servers_target);
    // Placed first in the target list, so that no real profile is taken as the target just by
    // being at the top.
    auto blank = adopt(corvane_providers_contracts_server_new_with_provider("UNKNOWN"));
    g_list_store_append(self->servers_target, blank.get());
    const int mode = mode_of(self);
    // `position` counts the profiles offered, not those saved. If the first of three is not
    // offered and the second matches, `chosen` is 0, its place in the source list. Without a match
    // it stays 0 as well.
    guint chosen = 0, position = 0;
    for (auto& profile : profiles) {
        const char* provider = corvane_providers_contracts_server_get_provider(profile.get());
        bool offered = true;
        // In mode 2 a provider missing from the vendor array is left out of the source list.
        if (mode == 2)
            offered = std::any_of(std::begin(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_STRUCTURE),
                                  std::end(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_STRUCTURE),
                                  [&](const char* v) { return g_strcmp0(v, provider) == 0; });
        if (offered) {
            // The workspace's connection carries its saved profile as "SERVER".
            Server* saved = current ? static_cast<Server*>(g_object_get_data(G_OBJECT(current.get()), "SERVER")) : nullptr;
            // Falls back to the connection's own profile when it carries no saved one; without a
            // workspace connection both are null and nothing matches.
            if (same_profile(profile.get(), saved ? saved : current.get())) {
                chosen = position;
                // Remembered so that opened() can tell whether to go to the workspace's database
                // and schema.
                g_set_object(&self->start_profile, profile.get());
            }
            g_list_store_append(self->servers_source, profile.get());
            position++;
        }
        // Mode 0 offers every profile on both sides in the same order, which the position
        // arithmetic of switch_clicked depends on.
        if (mode == 0) g_list_store_append(self->servers_target, profile.get());
    }
    // Setting a position that is already selected sends no notification, so the handler is called
    // directly in that case; otherwise the change itself runs it. Without this a source at
    // position 0 might never be opened.
    if (position > 0) {
        if (adw_combo_row_get_selected(self->rows[SOURCE_CONNECTION]) == chosen) source_connection_changed(nullptr, nullptr, self);
        else adw_combo_row_set_selected(self->rows[SOURCE_CONNECTION], chosen);
    }
    // Only the transfer offers the same profiles on both sides, so only it can swap them.
    if (self->button_switch) gtk_widget_set_sensitive(self->button_switch, mode == 0);
    // Connected after the lists are filled, so filling them opens no target, and only once, so a
    // second initialize does not make each choice run the handler twice.
    if (!self->target_handler)
        self->target_handler = g_signal_connect(self->rows[TARGET_CONNECTION], "notify::selected", G_CALLBACK(target_connection_changed), self);
    // Turns Next off at the start, as no target database is selected yet.
    update_next(self);
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
}

gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page);
    // Null means the page may be left; a message is a new string. It tests the same condition as
    // update_next, so the button and the refusal agree.
    return has_selection(self, TARGET_DATABASE) ? nullptr : g_strdup(_("Choose the target database first."));
}

// Writes the final choices, then prepares the transformer, and reports completion only if that
// worked.
void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page);
    GeeHashMap* options = options_of(self);
    // Taken from the rows once more, which also stores the connection titles that the change
    // handlers do not write. Rows without a selection keep whatever the options hold.
    for (int row = 0; row < N_ROWS; row++)
        if (has_selection(self, row)) tw::put(options, kKeys[row], selected_text(self, row));
    corvane_interface_assistants_transform_options_dialog_make_options_as_default(self->assistant);
    auto* transformer = corvane_interface_assistants_transform_transform_assistant_get_transformer(self->assistant);
    Error error;
    // Runs after the options are written. On failure the function returns without the completed
    // state and without the signal. A missing transformer is no failure here.
    if (transformer && !corvane_brennic_transform_itransform_initialize(transformer, error.out())) {
        corvane_uncaught(error.get());
        return;
    }
    set_state(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
    g_signal_emit_by_name(self, "completed");
}

AdwComboRow* combo_row(const char* title, const char* icon, GListModel* model, GtkExpression* expression) {
    auto* row = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), icon);
    // Says how to get an item's text and is set before the model, so items never show without it.
    // The string lists pass null, as the row can read their items by itself.
    if (expression) adw_combo_row_set_expression(row, expression);
    adw_combo_row_set_model(row, model);
    return row;
}

// Builds the three rows of one side. The stores must exist already, while the string lists are
// made here and stay owned by the page until finalize.
GtkWidget* side(Self* self, bool target) {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), target ? _("Target") : _("Source"));
    gtk_widget_set_hexpand(group, TRUE);
    const int base = target ? TARGET_CONNECTION : SOURCE_CONNECTION;
    // The connection rows hold profile objects, so their shown text comes from the "title"
    // property, the same text selected_text returns.
    GtkExpression* title = gtk_property_expression_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER, nullptr, "title");
    self->rows[base] = combo_row(_("Connection"), "corvane-object-server", G_LIST_MODEL(target ? self->servers_target : self->servers_source), title);
    self->lists[base + 1] = gtk_string_list_new(nullptr);
    self->lists[base + 2] = gtk_string_list_new(nullptr);
    self->rows[base + 1] = combo_row(_("Database"), "corvane-object-database", G_LIST_MODEL(self->lists[base + 1]), nullptr);
    self->rows[base + 2] = combo_row(_("Schema"), "corvane-object-schema", G_LIST_MODEL(self->lists[base + 2]), nullptr);
    for (int i = 0; i < 3; i++) adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(self->rows[base + i]));
    // The target's connection handler is left out on purpose of order: real_initialize connects it
    // once its list is filled.
    if (!target) g_signal_connect(self->rows[base], "notify::selected", G_CALLBACK(source_connection_changed), self);
    g_signal_connect(self->rows[base + 1], "notify::selected", G_CALLBACK(database_changed), self);
    g_signal_connect(self->rows[base + 2], "notify::selected", G_CALLBACK(schema_changed), self);
    return group;
}

GtkWidget* info_grid(Self* self, bool target) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 5);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 10);
    gtk_widget_set_hexpand(grid, TRUE);
    GtkWidget* heading = gtk_label_new(target ? _("Target information") : _("Source information"));
    gtk_widget_add_css_class(heading, "heading");
    gtk_grid_attach(GTK_GRID(grid), heading, 0, 0, 2, 1);
    // In the order in which set_info writes the values; a change in one needs the same change in
    // the other.
    const char* captions[] = {_("Connection type"), _("Connection name"), _("Host"), _("Port"), _("Server version")};
    for (int i = 0; i < 5; i++) {
        GtkWidget* caption = gtk_label_new(captions[i]);
        gtk_label_set_xalign(GTK_LABEL(caption), 1);
        // Row 0 holds the heading, so caption i goes to row i + 1.
        gtk_grid_attach(GTK_GRID(grid), caption, 0, i + 1, 1, 1);
        // Shown until a connection of this side has opened.
        auto* value = GTK_LABEL(gtk_label_new("-"));
        gtk_label_set_xalign(value, 0);
        gtk_label_set_selectable(value, TRUE);
        gtk_label_set_use_markup(value, TRUE);
        // A long host or version text is cut, so the window keeps its width while connections open.
        gtk_label_set_ellipsize(value, PANGO_ELLIPSIZE_END);
        gtk_widget_set_hexpand(GTK_WIDGET(value), TRUE);
        gtk_grid_attach(GTK_GRID(grid), GTK_WIDGET(value), 1, i + 1, 1, 1);
        // For example, the target's port (i = 3) is label 8.
        self->info[(target ? 5 : 0) + i] = value;
    }
    return grid;
}

// After this the null assistant makes the row handlers and opened() return early, which matters as
// a pending open can still hold the page. The weak pointer is removed only while set, because
// dispose can run twice.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(object);
    if (self->assistant) g_object_remove_weak_pointer(G_OBJECT(self->assistant), reinterpret_cast<gpointer*>(&self->assistant));
    self->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_transform_connection_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(object);
    g_clear_object(&self->servers_source);
    g_clear_object(&self->servers_target);
    // The two connection entries are null, which g_clear_object accepts.
    for (auto*& list : self->lists) g_clear_object(&list);
    g_clear_pointer(&self->first_schemas, g_hash_table_unref);
    g_clear_object(&self->start_profile);
    delete self->start_database;
    delete self->start_schema;
    G_OBJECT_CLASS(corvane_interface_assistants_transform_connection_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_connection_page_class_init(CorvaneInterfaceAssistantsTransformConnectionPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
}

static void corvane_interface_assistants_transform_connection_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Connections"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    // Given free functions for both key and value, so whatever is inserted has to be allocated and
    // is handed over.
    self->first_schemas = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    self->start_database = new std::string();
    self->start_schema = new std::string();
    // Created before side() is called below, which passes them to the connection rows as models.
    self->servers_source = g_list_store_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER);
    self->servers_target = g_list_store_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER);

    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_valign(top, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(top), side(self, false));
    GtkWidget* swap = gtk_button_new_from_icon_name("object-flip-horizontal-symbolic");
    gtk_button_set_has_frame(GTK_BUTTON(swap), FALSE);
    gtk_widget_set_valign(swap, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(swap, _("Switch source and target"));
    g_signal_connect(swap, "clicked", G_CALLBACK(switch_clicked), self);
    self->button_switch = swap;
    gtk_box_append(GTK_BOX(top), swap);
    gtk_box_append(GTK_BOX(top), side(self, true));
    gtk_box_append(GTK_BOX(self), top);

    GtkWidget* infos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_margin_top(infos, 20);
    gtk_widget_set_vexpand(infos, TRUE);
    gtk_widget_set_valign(infos, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(infos), info_grid(self, false));
    gtk_box_append(GTK_BOX(infos), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
    gtk_box_append(GTK_BOX(infos), info_grid(self, true));
    gtk_box_append(GTK_BOX(self), infos);

    GtkWidget* bar = tw::toolbar();
    GtkWidget* load = tw::tool_button("document-open-symbolic", _("Load profile"), _("Load profile from file"));
    g_signal_connect(load, "clicked", G_CALLBACK(load_clicked), self);
    gtk_box_append(GTK_BOX(bar), load);
    self->button_customize = tw::tool_button("emblem-system-symbolic", _("Options"), _("Customize options"));
    // There are no options to customize until a target is open.
    gtk_widget_set_sensitive(self->button_customize, FALSE);
    g_signal_connect(self->button_customize, "clicked", G_CALLBACK(options_clicked), self);
    gtk_box_append(GTK_BOX(bar), self->button_customize);
    corvane_interface_widgets_toolbar_set_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(bar), GTK_ICON_SIZE_LARGE);
    gtk_box_append(GTK_BOX(self), bar);
}

// The assistant is stored once g_object_new has returned, so the init function builds the widgets
// without using it.
Self* corvane_interface_assistants_transform_connection_page_new(Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_CONNECTION_PAGE, nullptr));
    self->assistant = assistant;
    // Cleared when the window goes, also while a pending callback still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&self->assistant));
    // Tied to the page's lifetime: GObject drops the handler when the page goes, so the assistant
    // cannot call into a freed one.
    g_signal_connect_object(assistant, "changed", G_CALLBACK(profile_loaded), self, GConnectFlags(0));
    return self;
}

// Lists the server's databases into `list` and notes each one's first schema. On failure it shows
// the reason and leaves the list as it was.
void corvane_interface_assistants_transform_connection_page_fill_database(Self* self, Connection* connection, GtkStringList* list) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_CONNECTION_PAGE(self));
    Error error;
    auto map = adopt(corvane_interface_helpers_data_helper_list_databases(connection, error.out()));
    if (!map) {
        CString text(g_strdup_printf(_("Load database failed: %s"), error ? error->message : ""));
        show_error(self, text.get());
        return;
    }
    std::vector<std::string> names;
    GeeSet* keys = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(map.get()));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(keys));
    // gee_iterator_get and the map's get both return new strings. The name is copied first, then
    // key and value pass to the table, so neither is freed here.
    while (gee_iterator_next(it)) {
        auto* key = static_cast<gchar*>(gee_iterator_get(it));
        names.emplace_back(key ? key : "");
        auto* first = static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(map.get()), key));
        // A missing schema is stored as "", which fill_schemas takes as no preference.
        g_hash_table_insert(self->first_schemas, key, first ? first : g_strdup(""));
    }
    g_object_unref(it);
    g_object_unref(keys);
    // The map's order is not one to show, so the names are sorted, by bytes: "Zeta" comes before
    // "alpha".
    std::sort(names.begin(), names.end());
    std::vector<const char*> items;
    for (const auto& n : names) items.push_back(n.c_str());
    // The splice needs a null at the end. The pointers refer to the strings in `names`, which must
    // stay unchanged until the list has copied them.
    items.push_back(nullptr);
    // The source may take the selection the new list brings, and its handler goes on to the
    // schemas.
    if (list != self->lists[TARGET_DATABASE]) {
        gtk_string_list_splice(list, 0, g_list_model_get_n_items(G_LIST_MODEL(list)), items.data());
        return;
    }
    // The target database waits for the user's choice: the list selects none of its names.
    AdwComboRow* row = self->rows[TARGET_DATABASE];
    // Blocked because the refilled list may select its first name, which would otherwise be stored
    // as if the user had chosen it.
    g_signal_handlers_block_by_func(row, reinterpret_cast<gpointer>(database_changed), self);
    gtk_string_list_splice(list, 0, g_list_model_get_n_items(G_LIST_MODEL(list)), items.data());
    g_signal_handlers_unblock_by_func(row, reinterpret_cast<gpointer>(database_changed), self);
    adw_combo_row_set_selected(row, GTK_INVALID_LIST_POSITION);
    // Called directly, so that the options, the schema list and Next are brought in line with
    // "nothing chosen" whether or not the row notified.
    database_changed(G_OBJECT(row), nullptr, self);
}

void corvane_interface_assistants_transform_connection_page_fill_schemas(Self* self, Connection* connection, GtkStringList* list,
                                                                         const gchar* database) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_CONNECTION_PAGE(self));
    Error error;
    // An error here leaves the former schemas in the list, and the user sees the reason.
    auto schemas = adopt(corvane_interface_helpers_data_helper_list_schemas(connection, database, error.out()));
    if (!schemas) {
        CString text(g_strdup_printf(_("Load database failed: %s"), error ? error->message : ""));
        show_error(self, text.get());
        return;
    }
    std::vector<std::string> names;
    const gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(schemas.get()));
    for (gint i = 0; i < n; i++) {
        // The list returns a new string for each item, so it is freed once copied. The order of
        // the listing is kept, unlike that of the databases.
        auto* name = static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas.get()), i));
        names.emplace_back(name ? name : "");
        g_free(name);
    }
    std::vector<const char*> items;
    for (const auto& s : names) items.push_back(s.c_str());
    items.push_back(nullptr);
    gtk_string_list_splice(list, 0, g_list_model_get_n_items(G_LIST_MODEL(list)), items.data());
    // The schema the database shows first ("public" as a rule) rather than the first by name.
    const char* first = database ? static_cast<const char*>(g_hash_table_lookup(self->first_schemas, database)) : nullptr;
    // Finds the row that shows `list`, as the caller passes just the list. An unknown or empty
    // first schema skips the loop and leaves the selection as the refill made it.
    for (guint row = 0; first && *first && row < N_ROWS; row++) {
        if (self->lists[row] != list) continue;
        // With the names "audit" and "public" and "public" as first, position 1 is selected, and
        // schema_changed stores it.
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == first) adw_combo_row_set_selected(self->rows[row], guint(i));
    }
}

AdwComboRow* corvane_interface_assistants_transform_connection_page_get_row(Self* self, guint index) {
    // Valid from 0 to 5 in the order of the row enum; a larger index gives null. The page keeps
    // the row.
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_CONNECTION_PAGE(self) && index < N_ROWS, nullptr);
    return self->rows[index];
}

const gchar* corvane_interface_assistants_transform_connection_page_get_info(Self* self, guint index) {
    // Indexes 0 to 4 are the source's values, 5 to 9 the target's.
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_CONNECTION_PAGE(self) && index < 10, nullptr);
    // Returns the text without the bold markup. It belongs to the label and lasts until the next
    // connection of that side changes it.
    return gtk_label_get_text(self->info[index]);
}

GtkWidget* corvane_interface_assistants_transform_connection_page_get_button_customize(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_CONNECTION_PAGE(self), nullptr);
    return self->button_customize;
}
