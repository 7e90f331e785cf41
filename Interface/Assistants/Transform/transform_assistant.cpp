/*
 * Builds the assistant window for data transfer, data synchronization or structure synchronization
 * and holds what its pages share: the options map, the two connections and the engine. The mode
 * picks a table entry that supplies the title, the middle pages and the engine; the connection
 * page is always first and the output page last. Connection changes pass through one setter, which
 * keeps the engine and the property listeners in step. Profiles are JSON objects of strings:
 * loading merges one into the options and emits "changed", saving writes the whole map out. The
 * file dialogs are asynchronous, and a GTask carried as user data links each dialog's callback
 * back to the caller of load, save or save_prompt.
 */
#include "Interface/Assistants/Transform/transform_assistant.hpp"

#include <glib/gi18n-lib.h>
#include <json-glib/json-glib.h>
#include <memory>
#include <string>

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Brennic/Transform/transfer.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/objects_page.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/schema_page.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Assistants/Transform/summary_page.hpp"
#include "Interface/Assistants/Transform/tables_page.hpp"
#include "Interface/Assistants/Transform/result_page.hpp"
#include "Brennic/Transform/userdata_synchronizer.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "Providers/Contracts/server.hpp"

using namespace corvane;
using Self = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Page = CorvaneInterfaceAssistantsBasePage;

// The instance owns a reference to the transformer and to each connection. Either connection may
// be NULL, which means that side is not open.
struct _CorvaneInterfaceAssistantsTransformTransformAssistant {
    CorvaneInterfaceAssistantsAssistant parent_instance;
    // Set to "" at init, which means that no profile has been loaded yet; save() then asks for a
    // file name.
    gchar* profile_path;
    CorvaneInterfaceAssistantsTransformTransformMode mode;
    // NULL until the constructor has built the pages, so code that runs while they are being made
    // must expect that.
    CorvaneBrennicTransformITransform* transformer;
    Connection* server_source;
    Connection* server_target;
    GPtrArray* pages;  // the carousel's pages (references)
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformTransformAssistant, corvane_interface_assistants_transform_transform_assistant,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_ASSISTANT)

GType corvane_interface_assistants_transform_transform_mode_get_type(void) {
    // g_once_init_enter lets one thread register the type while others wait, and a non-zero value
    // marks it as done. The values array is static because GLib keeps the pointer instead of
    // copying the table.
    static gsize type = 0;
    if (g_once_init_enter(&type)) {
        static const GEnumValue values[] = {
            {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER, "CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER",
             "transfer"},
            {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA,
             "CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA", "synchronizedata"},
            {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE,
             "CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE", "synchronizestructure"},
            {0, nullptr, nullptr}};
        g_once_init_leave(&type, g_enum_register_static("CorvaneInterfaceAssistantsTransformTransformMode", values));
    }
    return type;
}

namespace {

// GObject reserves property id 0, so PROP_0 fills that slot and the real ids start at 1. The same
// ids index props.
enum { PROP_0, PROP_MODE, PROP_TRANSFORMER, PROP_SERVER_SOURCE, PROP_SERVER_TARGET, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, N_SIGNALS };
guint signals[N_SIGNALS];

#define ASSISTANT(o) CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(o)

// What each mode brings: its title, the pages between the connection page and the output page, and
// its engine. The synchronisation modes add theirs when their pages and engines are built.
struct ModeInfo {
    // Marked with N_() in the table and translated with _() at the point of use, because the table
    // is built once and must hold the untranslated text.
    const char* title;
    // Appends the mode's own pages; it runs between the connection page and the output page, so it
    // must add nothing else.
    void (*middle_pages)(Self* self);
    // Returns a new engine whose reference belongs to the caller.
    CorvaneBrennicTransformITransform* (*engine)(GeeHashMap* options);
};

// A new widget has a floating reference. Sinking it here gives the array a reference of its own,
// which lasts until dispose empties the array, whatever the carousel does with the page.
void add_page(Self* self, Page* page) {
    g_ptr_array_add(self->pages, g_object_ref_sink(page));
    corvane_interface_assistants_assistant_append_page(ASSISTANT(self), page);
}

// The order of the add_page calls is the order in which the pages are appended to the carousel;
// the same holds for the other page functions.
void transfer_pages(Self* self) {
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_objects_page_new(self)));
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_summary_page_new(self)));
}

CorvaneBrennicTransformITransform* transfer_engine(GeeHashMap* options) {
    return CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(corvane_brennic_transform_transfer_new(options));
}

// The mapping of tables comes first, then the result page and the script page.
void sync_data_pages(Self* self) {
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_tables_page_new(self)));
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_result_page_new(self)));
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_script_page_new(self)));
}

CorvaneBrennicTransformITransform* sync_data_engine(GeeHashMap* options) {
    return CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(corvane_brennic_transform_userdata_synchronizer_new(options));
}

// Shares the script page type with data synchronization, but puts the schema page before it and
// has no result page.
void structure_pages(Self* self) {
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_schema_page_new(self)));
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_script_page_new(self)));
}

CorvaneBrennicTransformITransform* structure_engine(GeeHashMap* options) {
    return CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(corvane_brennic_transform_structure_synchronizer_new(options));
}

// The enum value is the index, so the rows must stay in the order transfer, data, structure. A
// mode above 2 falls back to row 0: a value of 3 gives "Data transfer". A new mode needs a row
// here and a higher limit both here and in the constructor.
const ModeInfo& mode_info(CorvaneInterfaceAssistantsTransformTransformMode mode) {
    static const ModeInfo modes[] = {
        {N_("Data transfer"), transfer_pages, transfer_engine},
        {N_("Data synchronization"), sync_data_pages, sync_data_engine},
        {N_("Structure synchronization"), structure_pages, structure_engine},
    };
    return modes[mode <= 2 ? mode : 0];
}

// The one place where a connection slot changes while the window is in use. Setting the same
// pointer again does nothing and sends no notification. NULL is accepted and empties the slot. The
// new connection is referenced before the old one is released, and the slot is updated before the
// engine and the listeners hear of it, so a handler that reads the property gets the new value.
void set_connection(Self* self, Connection** slot, Connection* connection, int prop) {
    if (*slot == connection) return;
    if (connection) g_object_ref(connection);
    if (*slot) g_object_unref(*slot);
    *slot = connection;
    // During construction there is no engine yet; the connection is then just stored, and the
    // constructor hands it over later.
    if (self->transformer) {
        if (prop == PROP_SERVER_SOURCE) corvane_brennic_transform_itransform_set_server_source(self->transformer, connection);
        else corvane_brennic_transform_itransform_set_server_target(self->transformer, connection);
    }
    // The connection properties are declared with explicit notify, so g_object_set() sends nothing
    // by itself and listeners depend on this call.
    g_object_notify_by_pspec(G_OBJECT(self), props[prop]);
}

// Whether a workspace of the workbench works on `connection`.
bool held_by_workspace(Connection* connection) {
    // Without a main window that is a workbench there is nobody to share the connection with, so
    // the answer is false and close_server() closes it.
    GtkWindow* main = corvane::ui::main_window();
    if (!main || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(main)) return false;
    gint n = 0;
    auto** workspaces = corvane_interface_contracts_ide_iworkbench_get_workspaces(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(main), &n);
    bool held = false;
    // Compares object identity: another connection to the same database does not count. The loop
    // stops at the first match, and empty entries are skipped.
    for (gint i = 0; i < n && !held; i++)
        held = workspaces[i] && corvane_interface_contracts_ide_iworkspace_get_connection(workspaces[i]) == G_OBJECT(connection);
    // Frees the array alone; the workspaces in it are not released here.
    g_free(workspaces);
    return held;
}

// Returns TRUE on both paths, which stops GTK's default close handling. The window therefore goes
// away only through the explicit destroy below, after both connections have been given up.
gboolean close_request(GtkWindow* window, gpointer) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(window);
    // A run under way is asked about first; the window closes once it is stopped.
    if (corvane_interface_assistants_assistant_ask_before_close(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(window))) return TRUE;
    // FALSE stands for the source and TRUE for the target. This comes before the destroy because
    // dispose merely drops the references and never closes a connection.
    corvane_interface_assistants_transform_transform_assistant_close_server(self, FALSE);
    corvane_interface_assistants_transform_transform_assistant_close_server(self, TRUE);
    gtk_window_destroy(window);
    return TRUE;
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(object);
    switch (id) {
        // The mode and the transformer can be read here but have no case in set_property, since
        // the constructor fixes them.
        case PROP_MODE: g_value_set_enum(value, self->mode); break;
        case PROP_TRANSFORMER: g_value_set_object(value, self->transformer); break;
        case PROP_SERVER_SOURCE: g_value_set_object(value, self->server_source); break;
        case PROP_SERVER_TARGET: g_value_set_object(value, self->server_target); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// The object in the GValue is borrowed; set_connection takes its own reference when it stores it.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(object);
    switch (id) {
        case PROP_SERVER_SOURCE: set_connection(self, &self->server_source, static_cast<Connection*>(g_value_get_object(value)), PROP_SERVER_SOURCE); break;
        case PROP_SERVER_TARGET: set_connection(self, &self->server_target, static_cast<Connection*>(g_value_get_object(value)), PROP_SERVER_TARGET); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// May run more than once, so each step leaves a state that a second run can pass over: cleared
// pointers are NULL and the array is just emptied. The slots are cleared directly instead of
// through set_connection, so no notification goes out and the engine is not called during
// teardown.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(object);
    g_clear_object(&self->server_source);
    g_clear_object(&self->server_target);
    // Drops the array's references to the pages but keeps the array itself, which finalize frees.
    if (self->pages) g_ptr_array_set_size(self->pages, 0);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_transform_assistant_parent_class)->dispose(object);
}

// The engine is released here and not in dispose, so the transformer getter still returns a valid
// object while dispose gives up the pages.
void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(object);
    g_free(self->profile_path);
    g_clear_object(&self->transformer);
    g_clear_pointer(&self->pages, g_ptr_array_unref);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_transform_assistant_parent_class)->finalize(object);
}

// ---- Profiles

GListStore* profile_filters() {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, _("Database transform profile"));
    gtk_file_filter_add_pattern(filter, "*.dts");
    GListStore* store = g_list_store_new(GTK_TYPE_FILE_FILTER);
    g_list_store_append(store, filter);
    // The store took its own reference when the filter was appended, so the local one is dropped;
    // the caller owns the returned store.
    g_object_unref(filter);
    return store;
}

// Makes sure the name ends in ".dts": "daily" becomes "daily.dts", while "daily.dts" stays as it
// is. Loading and saving both use it, so a name typed without the suffix leads to the same file in
// either case.
std::string with_suffix(const char* path) {
    std::string p = path ? path : "";
    if (!g_str_has_suffix(p.c_str(), ".dts")) p += ".dts";
    return p;
}

// The `what` text is a printf format with exactly one %s, which takes the message; translations
// must keep that placeholder.
void report(Self* self, const char* what, const char* message) {
    CString text(g_strdup_printf(what, message));
    // The finished text goes in as an argument and not as the format, because a file name or error
    // message may contain percent signs.
    corvane_brennic_foundation_logging_service_error(nullptr, "%s", text.get());
    auto* alert = corvane_interface_compat_alert_dialog_new(text.get());
    corvane_interface_compat_alert_dialog_show(alert, GTK_WINDOW(self));
    g_object_unref(alert);
}

// A file dialog over the profile folder (created when missing); NULL with the error otherwise.
CorvaneInterfaceCompatFileDialog* profile_dialog(Self* self, const char* title, const char* accept, GError** error) {
    CString folder(corvane_interface_assistants_transform_transform_assistant_profile_folder(self));
    // Succeeds as well when the folder already exists. Folders it has to create are open to the
    // owner alone (mode 0700).
    if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
        // Saved at once, because the calls made while building the error may change errno.
        int code = errno;
        g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "%s: %s", folder.get(), g_strerror(code));
        return nullptr;
    }
    auto* dialog = corvane_interface_compat_file_dialog_new();
    corvane_interface_compat_file_dialog_set_title(dialog, title);
    corvane_interface_compat_file_dialog_set_accept_label(dialog, accept);
    GListStore* filters = profile_filters();
    corvane_interface_compat_file_dialog_set_filters(dialog, G_LIST_MODEL(filters));
    // g_list_model_get_item returns a new reference, hence the unref after the filter has been set
    // as the default.
    auto* first = GTK_FILE_FILTER(g_list_model_get_item(G_LIST_MODEL(filters), 0));
    corvane_interface_compat_file_dialog_set_default_filter(dialog, first);
    g_object_unref(first);
    g_object_unref(filters);
    auto file = adopt(g_file_new_for_path(folder.get()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog, file.get());
    corvane_interface_compat_file_dialog_set_modal(dialog, TRUE);
    // The caller owns the dialog. It stays alive during the asynchronous call and is released by
    // load_chosen or prompt_chosen, which receive it as their source.
    return dialog;
}

// Ends load(). The task in `data` holds a reference to the assistant, so the window object still
// exists however long the dialog stays open. Failures are shown here and the task returns TRUE in
// every case, so the caller learns that loading has ended, not whether it worked.
void load_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    auto* task = G_TASK(data);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(g_task_get_source_object(task));
    Error error;
    auto file = adopt(corvane_interface_compat_file_dialog_open_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result, error.out()));
    // No file means that the dialog was cancelled or failed, and the error is then already set.
    // With a file the error is still empty and can take the result of load_profile.
    if (file) {
        CString path(g_file_get_path(file.get()));
        corvane_interface_assistants_transform_transform_assistant_load_profile(self, with_suffix(path.get()).c_str(), error.out());
    }
    // Cancelling also arrives as an error, but it is the user's choice and shows no message.
    if (error && !corvane_interface_compat_dialog_error_is_cancel(error.get()))
        report(self, _("Failed to load the profile: %s"), error->message);
    // Gives up the reference that profile_dialog returned; the task created in load() is released
    // below.
    g_object_unref(source);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

// Ends save_prompt(). Unlike load_chosen it shows nothing itself: errors, cancelling included, go
// into the task, so the caller of save_prompt_finish decides what to report.
void prompt_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    auto* task = G_TASK(data);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(g_task_get_source_object(task));
    Error error;
    auto file = adopt(corvane_interface_compat_file_dialog_save_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result, error.out()));
    if (file) {
        CString path(g_file_get_path(file.get()));
        corvane_interface_assistants_transform_transform_assistant_save_profile(self, with_suffix(path.get()).c_str(), error.out());
    }
    g_object_unref(source);
    // g_task_return_error takes ownership of the error, so it is released from the wrapper to
    // avoid a double free.
    if (error) g_task_return_error(task, error.release());
    else g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

// Joins two tasks: `result` is the inner one of save_prompt(), `data` the outer one created in
// save(). The source is the assistant because save_prompt() creates its task with it. The outer
// task returns TRUE even after a failure, which has been shown by then.
void save_prompted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* task = G_TASK(data);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(source);
    Error error;
    if (!corvane_interface_assistants_transform_transform_assistant_save_prompt_finish(self, result, error.out()) &&
        !corvane_interface_compat_dialog_error_is_cancel(error.get()))
        report(self, _("Failed to save the profile: %s"), error ? error->message : "");
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

}  // namespace

static void corvane_interface_assistants_transform_transform_assistant_class_init(CorvaneInterfaceAssistantsTransformTransformAssistantClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // Read-only, and set by the constructor after g_object_new, so creating the type directly with
    // g_object_new leaves it at the default 0, without pages or an engine.
    props[PROP_MODE] = g_param_spec_enum("mode", nullptr, nullptr, CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_MODE, 0,
                                         GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_TRANSFORMER] = g_param_spec_object("transformer", nullptr, nullptr, CORVANE_BRENNIC_TRANSFORM_TYPE_ITRANSFORM,
                                                  GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_SERVER_SOURCE] = g_param_spec_object("server-source", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                                    GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_SERVER_TARGET] = g_param_spec_object("server-target", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                                    GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    // Entry 0 of props stays NULL; GObject expects that and starts with entry 1.
    g_object_class_install_properties(oc, N_PROPS, props);
    // Carries no arguments. It is emitted once a profile's values are all in the options map, so
    // handlers read the new values from there.
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

// Both fields must exist before the constructor adds the first page. The free function makes the
// array release each page when it is emptied.
static void corvane_interface_assistants_transform_transform_assistant_init(Self* self) {
    self->profile_path = g_strdup("");
    self->pages = g_ptr_array_new_with_free_func(g_object_unref);
}

// The order of steps matters: mode, pages, first page initialized, engine, connections, title. The
// pages are given the assistant while it is half built: they can read the mode, but the
// transformer is still NULL.
Self* corvane_interface_assistants_transform_transform_assistant_new(CorvaneInterfaceAssistantsTransformTransformMode mode) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_ASSISTANT(
        g_object_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_ASSISTANT, nullptr));
    // Limited in the same way as in mode_info, so the stored mode always agrees with the row in
    // use.
    self->mode = mode <= 2 ? mode : CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER;
    gtk_window_set_default_size(GTK_WINDOW(self), 800, 550);
    g_signal_connect(self, "close-request", G_CALLBACK(close_request), nullptr);
    const ModeInfo& info = mode_info(self->mode);
    auto* first = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_connection_page_new(self));
    add_page(self, first);
    if (info.middle_pages) info.middle_pages(self);
    add_page(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_output_page_new(self)));
    // Runs once all pages have been appended, and before the engine is made; a connection set
    // during this call waits in its slot.
    corvane_interface_assistants_base_page_initialize(first);
    corvane_interface_assistants_assistant_set_assistant_title(ASSISTANT(self), _(info.title));
    if (info.engine) {
        // This engine is given the assistant's own options map, whereas engine_for_run gives its
        // engine a copy.
        self->transformer = info.engine(corvane_interface_assistants_assistant_get_options(ASSISTANT(self)));
        // A connection that opened before the engine existed reaches it now.
        corvane_brennic_transform_itransform_set_server_source(self->transformer, self->server_source);
        corvane_brennic_transform_itransform_set_server_target(self->transformer, self->server_target);
    }
    corvane_interface_assistants_assistant_update_title(ASSISTANT(self), first);
    return self;
}

CorvaneInterfaceAssistantsTransformTransformMode corvane_interface_assistants_transform_transform_assistant_get_mode(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    return self->mode;
}

CorvaneBrennicTransformITransform* corvane_interface_assistants_transform_transform_assistant_get_transformer(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), nullptr);
    return self->transformer;
}

// Makes a separate engine for one run from a snapshot of the options, so changes made on the pages
// afterwards do not alter the map that the run was given. The caller owns the result.
CorvaneBrennicTransformITransform* corvane_interface_assistants_transform_transform_assistant_engine_for_run(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), nullptr);
    const ModeInfo& info = mode_info(self->mode);
    if (!info.engine) return nullptr;
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(ASSISTANT(self));
    // The string map duplicates and frees its keys and values with g_strdup and g_free, so the
    // copy shares no text with the original. The trailing NULLs leave hashing and comparison to
    // Gee's defaults.
    auto copy = corvane::adopt(gee_hash_map_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, G_TYPE_STRING,
                                                reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr));
    gee_map_set_all(GEE_MAP(copy.get()), GEE_MAP(options));
    return corvane_interface_assistants_transform_transform_assistant_engine_on(self, copy.get());
}

// Makes an engine on a map chosen by the caller and gives it the connections as they are now. It
// is not stored in the assistant, so later connection changes do not reach it: set_connection
// updates self->transformer alone. The caller owns the result.
CorvaneBrennicTransformITransform* corvane_interface_assistants_transform_transform_assistant_engine_on(Self* self, GeeHashMap* options) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), nullptr);
    g_return_val_if_fail(GEE_IS_HASH_MAP(options), nullptr);
    const ModeInfo& info = mode_info(self->mode);
    if (!info.engine) return nullptr;
    CorvaneBrennicTransformITransform* engine = info.engine(options);
    corvane_brennic_transform_itransform_set_server_source(engine, self->server_source);
    corvane_brennic_transform_itransform_set_server_target(engine, self->server_target);
    return engine;
}

// Borrowed, and NULL while no source is open; a caller that needs it beyond a connection change
// must take a reference. The same goes for the target.
Connection* corvane_interface_assistants_transform_transform_assistant_get_server_source(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), nullptr);
    return self->server_source;
}

Connection* corvane_interface_assistants_transform_transform_assistant_get_server_target(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), nullptr);
    return self->server_target;
}

void corvane_interface_assistants_transform_transform_assistant_set_server_source(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self));
    set_connection(self, &self->server_source, connection, PROP_SERVER_SOURCE);
}

void corvane_interface_assistants_transform_transform_assistant_set_server_target(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self));
    set_connection(self, &self->server_target, connection, PROP_SERVER_TARGET);
}

// Empties the slot first, so the engine and the listeners are told before the connection closes. A
// connection that a workspace is using is let go but left open. An empty slot is a no-op, so
// repeated calls do no harm.
void corvane_interface_assistants_transform_transform_assistant_close_server(Self* self, gboolean target) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self));
    Connection* connection = target ? self->server_target : self->server_source;
    if (!connection) return;
    // The slot may hold the last reference, and set_connection drops it; this one keeps the object
    // alive for the workspace check and the close.
    auto keep = retain(connection);
    set_connection(self, target ? &self->server_target : &self->server_source, nullptr, target ? PROP_SERVER_TARGET : PROP_SERVER_SOURCE);
    if (!held_by_workspace(keep.get())) corvane_brennic_contracts_database_iconnection_close(keep.get());
}

// Builds "<documents>/<provider>/Profiles" as a new string that the caller frees. With documents
// in /home/u/Documents, no source open and a provider name that needs no change, the result is
// /home/u/Documents/PostgreSQL/Profiles. Nothing is created here; profile_dialog does that.
gchar* corvane_interface_assistants_transform_transform_assistant_profile_folder(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), nullptr);
    const char* documents = nullptr;
    GApplication* app = g_application_get_default();
    // The type check is also false for NULL, so running without a default application goes on to
    // the fallbacks.
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app)) documents = corvane_interface_kapplication_get_document(CORVANE_INTERFACE_KAPPLICATION(app));
    // The application's own folder wins if it is not empty, then the user's documents folder. The
    // latter may be unset and give NULL, which is why the home folder comes last.
    if (!documents || !*documents) documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (!documents) documents = g_get_home_dir();
    // Before a source connection is open, the profiles of PostgreSQL, the only kind this program opens.
    const char* provider = "PostgreSQL";
    // An empty or missing provider name keeps the default, so the path never loses its middle
    // component.
    if (self->server_source)
        if (auto* server = corvane_brennic_contracts_database_iconnection_get_server(self->server_source))
            if (const char* p = corvane_providers_contracts_server_get_provider(server); p && *p) provider = p;
    std::string component = corvane::repository::safe_file_name(provider);
    return g_build_filename(documents, component.c_str(), "Profiles", nullptr);
}

const gchar* corvane_interface_assistants_transform_transform_assistant_get_profile_path(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), "");
    return self->profile_path;
}

// Works in two passes over the members: the first checks, the second writes. Until the check has
// passed, neither the profile path nor the options change, so a refused file leaves the assistant
// as it was.
gboolean corvane_interface_assistants_transform_transform_assistant_load_profile(Self* self, const gchar* filename, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    if (!g_file_test(filename, G_FILE_TEST_EXISTS)) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, filename);
        return FALSE;
    }
    // A special file, a huge one or one nested deeper than a profile is refused unread.
    JsonNode* parsed = corvane::dravon::read_json_file(filename, error);
    if (!parsed) return FALSE;
    // Frees the parsed tree on every later return. The object and its member names live inside
    // that tree, so it must outlast both passes.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> held(parsed, json_node_unref);
    JsonNode* root = parsed;
    if (!JSON_NODE_HOLDS_OBJECT(root)) {
        g_set_error(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA, _("%s is not a transfer profile."), filename);
        return FALSE;
    }
    JsonObject* object = json_node_get_object(root);
    // Only a whole profile changes the map: every member must be a string.
    GList* members = json_object_get_members(object);
    // The names belong to the JSON object; the list is the only thing freed, on the failure path
    // and after the second pass.
    for (GList* m = members; m; m = m->next) {
        JsonNode* node = json_object_get_member(object, static_cast<const char*>(m->data));
        // Holding a value is tested first, which rules out arrays, objects and null; the type test
        // then rules out numbers and booleans. So {"a": "1"} passes, while {"a": 1} and {"a":
        // null} are refused.
        if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING) {
            g_set_error(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA, _("%s is not a transfer profile: “%s” is not a text."),
                        filename, static_cast<const char*>(m->data));
            g_list_free(members);
            return FALSE;
        }
    }
    g_free(self->profile_path);
    self->profile_path = g_strdup(filename);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(ASSISTANT(self));
    // Merges instead of replacing: options that the profile does not mention keep their present
    // values.
    for (GList* m = members; m; m = m->next) {
        const char* name = static_cast<const char*>(m->data);
        gee_abstract_map_set(GEE_ABSTRACT_MAP(options), name, json_object_get_string_member(object, name));
    }
    g_list_free(members);
    // Comes after the last write, so no handler sees a half-loaded profile.
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
    return TRUE;
}

// Writes the whole options map as one flat JSON object, the form that load_profile accepts.
gboolean corvane_interface_assistants_transform_transform_assistant_save_profile(Self* self, const gchar* filename, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    auto builder = adopt(json_builder_new());
    json_builder_begin_object(builder.get());
    // The iterator starts before the first entry, so the first call of next moves onto it and an
    // empty map gives an empty object.
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(corvane_interface_assistants_assistant_get_options(ASSISTANT(self))));
    while (gee_map_iterator_next(it)) {
        // The iterator hands out copies of the key and the value, which are freed at the end of
        // each round.
        auto* key = static_cast<gchar*>(gee_map_iterator_get_key(it));
        auto* value = static_cast<gchar*>(gee_map_iterator_get_value(it));
        json_builder_set_member_name(builder.get(), key);
        // A NULL value is written as "", because load_profile would refuse the whole profile over
        // a JSON null.
        json_builder_add_string_value(builder.get(), value ? value : "");
        g_free(key);
        g_free(value);
    }
    g_object_unref(it);
    json_builder_end_object(builder.get());
    auto generator = adopt(json_generator_new());
    JsonNode* root = json_builder_get_root(builder.get());
    json_generator_set_root(generator.get(), root);
    // The builder returned its own reference to the root and the generator does not take it over,
    // so it is released here.
    json_node_unref(root);
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), 4);
    json_generator_set_indent_char(generator.get(), ' ');
    gsize length = 0;
    CString text(json_generator_to_data(generator.get(), &length));
    return corvane::dravon::replace_file(filename, std::string_view(text.get(), length), error);
}

// Lets the user choose a profile and loads it. The callback runs after success, failure and
// cancelling alike; "changed" is what tells of loaded options.
void corvane_interface_assistants_transform_transform_assistant_load(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    Error error;
    auto* dialog = profile_dialog(self, _("Open database transform profile"), _("Open"), error.out());
    // Without a dialog load_chosen will never run, so the task has to be completed and released
    // here.
    if (!dialog) {
        report(self, _("Failed to load the profile: %s"), error->message);
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    // From here on load_chosen is responsible for the dialog and the task, and it releases both.
    corvane_interface_compat_file_dialog_open(dialog, GTK_WINDOW(self), nullptr, load_chosen, task);
}

void corvane_interface_assistants_transform_transform_assistant_load_finish(Self*, GAsyncResult* result) {
    // The error argument can be NULL because the load task never returns an error.
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Asks for a file name and saves there. In contrast to save(), failures and cancelling come back
// through save_prompt_finish and nothing is shown.
void corvane_interface_assistants_transform_transform_assistant_save_prompt(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // A plain GError pointer, because g_task_return_error takes ownership of it.
    GError* error = nullptr;
    auto* dialog = profile_dialog(self, _("Save database transform profile"), _("Save"), &error);
    if (!dialog) {
        g_task_return_error(task, error);
        g_object_unref(task);
        return;
    }
    corvane_interface_compat_file_dialog_save(dialog, GTK_WINDOW(self), nullptr, prompt_chosen, task);
}

gboolean corvane_interface_assistants_transform_transform_assistant_save_prompt_finish(Self*, GAsyncResult* result, GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}

// Saves to the loaded profile's path without asking, or goes through save_prompt when there is
// none. Either way failures are shown here and the task itself succeeds.
void corvane_interface_assistants_transform_transform_assistant_save(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    if (!self->profile_path || !*self->profile_path) {
        // The outer task travels as user data, and save_prompted completes and releases it, hence
        // the return without doing so here.
        corvane_interface_assistants_transform_transform_assistant_save_prompt(self, save_prompted, task);
        return;
    }
    Error error;
    if (!corvane_interface_assistants_transform_transform_assistant_save_profile(self, self->profile_path, error.out()))
        report(self, _("Failed to save the profile: %s"), error->message);
    // The task was created in this same call, so GTask delivers the callback later from the main
    // loop and not before save() returns.
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void corvane_interface_assistants_transform_transform_assistant_save_finish(Self*, GAsyncResult* result) {
    g_task_propagate_boolean(G_TASK(result), nullptr);
}
