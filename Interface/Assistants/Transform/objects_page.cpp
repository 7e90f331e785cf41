/*
 * Lets the user tick which objects of the source database a transfer takes and, for a ticked table
 * or view, adjust how it is taken. The tree is built lazily: a row asks children_of, which reads
 * the catalogue and sets ticks from the assistant's option map. That map is the shared record: an
 * object's MODE key means it is chosen, "true" standing for the advanced settings and "false" for
 * the automatic ones. Selecting a row copies its settings from the map into the right-hand
 * controls, whose handlers write edits back under the selected object's keys. The "loading" flag
 * keeps that copying from being written back as edits.
 */
#include "Interface/Assistants/Transform/objects_page.hpp"

#include <glib/gi18n-lib.h>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_job.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Widgets/cell_release.hpp"
#include "Providers/Contracts/db_object.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsTransformObjectsPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Meta = CorvaneBrennicMetaModelMetaObject;
using Connection = CorvaneBrennicContractsDatabaseIConnection;

namespace {
// Kept apart from the GObject instance because these are C++ objects: GObject hands out
// zero-filled memory and runs no constructors, so the page creates this with new in its init and
// deletes it in dispose. A null priv therefore means that dispose has run.
struct Private {
    // Connections of the page's own to the source's other databases: the source connection's
    // catalogue lists only its own database's schemas.
    std::map<std::string, Ref<Connection>> browsers;
    // The database the tree lists: the source database of the connection page, the one the run
    // reads. The object keys name no database, so the tree offers that one alone.
    std::string listed;
    // The job reading the columns of the table whose editors are being filled, while it runs.
    Ref<GCancellable> reading;
};
}  // namespace

// The widget pointers are borrowed: the page's widget tree owns them. The tree model is different,
// since the page holds a reference of its own that build_databases replaces and dispose drops.
struct _CorvaneInterfaceAssistantsTransformObjectsPage {
    // Has to stay the first member, because GObject casts between the page and its parent type
    // rely on both starting at the same address.
    CorvaneInterfaceAssistantsBasePage parent_instance;
    // Null until the _new function sets it, and null again once the window is gone. Signals can
    // arrive in both periods, so handlers test it before they reach for the options.
    Assistant* assistant;  // owns the page
    GtkTreeListModel* tree;
    GtkSingleSelection* selection;
    GtkListView* view_objects;
    GtkWidget* switch_transfer_mode;
    GtkWidget* area_table;
    GtkWidget* area_view;
    GtkWidget* entry_table_name;
    GtkWidget* entry_view_name;
    GtkWidget* expander_fields;
    GtkWidget* expander_recordsets;
    GtkWidget* view_fields;
    GtkWidget* view_recordsets;
    GtkWidget* spin_table_batch;
    GtkWidget* spin_view_batch;
    GtkWidget* switch_transfer_table;
    GtkWidget* button_preview;
    gboolean loading;  // widgets being filled from the map: their handlers write nothing
    Private* priv;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformObjectsPage, corvane_interface_assistants_transform_objects_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

constexpr auto kDatabase = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE;
constexpr auto kSchema = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA;
constexpr auto kTable = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE;
constexpr auto kView = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW;
constexpr auto kFunction = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION;

// Borrowed from the assistant and asked for anew on each use, so no pointer to the map is kept in
// the page. Needs a non-null assistant.
GeeHashMap* options_of(Self* self) { return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant)); }
Connection* source_of(Self* self) { return corvane_interface_assistants_transform_transform_assistant_get_server_source(self->assistant); }

// The tick lives as data on the catalogue object itself, not on the row, so it outlasts rows that
// are scrolled away or collapsed. An object that never got a mark reads as null, which converts to
// 0 and counts as unticked.
bool marked(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "SELECTION")) == 1; }
void set_mark(gpointer object, bool on) { g_object_set_data(G_OBJECT(object), "SELECTION", GINT_TO_POINTER(on ? 1 : 0)); }

// The nick is the part of an option key that tells a table from a view or function of the same
// name. The text returned by the call is owned and freed here; a null one gives an empty nick.
std::string nick(CorvaneProvidersContractsDBObject kind) {
    CString text(corvane_providers_contracts_db_object_to_string(kind));
    return text ? text.get() : "";
}

// Builds the option key from kind, schema, name and setting. Databases and schemas have no schema
// above them, so that part is empty. Setting "NAME" of table "orders" in schema "sales" becomes
// object_key(table nick, "sales", "orders", "NAME"), while schema "sales" itself gives
// object_key(schema nick, "", "sales", "MODE"). Reading and writing both go through here, so the
// two cannot drift apart.
std::string key_of(Meta* meta, const char* setting) {
    const auto kind = corvane_brennic_meta_model_meta_object_character(meta);
    const char* name = str_or(corvane_brennic_meta_model_meta_object_get_name(meta));
    if (kind == kDatabase || kind == kSchema) return brennic::transfer::object_key(nick(kind), "", name, setting);
    return brennic::transfer::object_key(nick(kind), str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)), name, setting);
}

void show_error(Self* self, const char* message) {
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self->assistant), message ? message : "", "");
}

// The connection that reads `database`'s catalogue: the source connection for its own database, a
// connection of the page's own for another.
Connection* browser_for(Self* self, const char* database) {
    // The result is borrowed: either the assistant's source connection or one kept in browsers
    // until dispose. Null means there is no source or that opening failed, and a failure has
    // already been told to the user.
    Connection* source = source_of(self);
    if (!source) return nullptr;
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(source);
    const char* own = server ? corvane_providers_contracts_server_get_initial(server) : nullptr;
    // An object that names no database counts as belonging to the source's own, so it never leads
    // to opening a further connection.
    if (!database || !*database || g_strcmp0(own, database) == 0) return source;
    auto found = self->priv->browsers.find(database);
    if (found != self->priv->browsers.end()) return found->second.get();
    Error error;
    auto connection = brennic::open_own_connection(server, database, error.out());
    if (!connection) {
        // Nothing is stored in browsers on failure, so the next request for this database tries to
        // connect again.
        show_error(self, error ? error->message : "");
        return nullptr;
    }
    return (self->priv->browsers[database] = std::move(connection)).get();
}

// Null exactly when browser_for gives no connection. The adapter is owned by the caller, the
// connection beneath it is not.
Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter_for(Self* self, Meta* meta) {
    Connection* connection = browser_for(self, corvane_brennic_meta_model_meta_object_get_database(meta));
    return connection ? adopt(corvane_brennic_contracts_database_iconnection_adapter(connection)) : Ref<CorvaneBrennicContractsDatabaseIAdaptable>();
}

// Reads the object's part of the catalogue and waits for it, unlike the table read in
// prepare_table_editors, which runs in the background. An object carrying "FILLED" is taken as
// read and costs no query. On false the error has been shown where there was one, and callers
// carry on with whatever lists the object already has.
bool fill(Self* self, Meta* meta) {
    if (g_object_get_data(G_OBJECT(meta), "FILLED")) return true;
    auto adapter = adapter_for(self, meta);
    if (!adapter) return false;
    Error error;
    gboolean ok = FALSE;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(meta))
        ok = corvane_brennic_contracts_database_iadaptable_fill_meta_database(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_DATABASE(meta), FALSE, error.out());
    else if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(meta))
        ok = corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(meta), FALSE, error.out());
    else if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(meta))
        ok = corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(meta), FALSE, error.out());
    if (!ok) show_error(self, error ? error->message : "");
    return ok;
}

// A null list counts as empty. Gee returns a new reference for an element, which is released after
// each call of f, so f may keep the bare pointer only as long as the list itself holds the object.
template <typename F> void each(GeeArrayList* list, F f) {
    const gint n = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
    for (gint i = 0; i < n; i++) {
        auto item = adopt(static_cast<Meta*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        f(item.get());
    }
}

// The presence of a MODE key counts, not its value: "false" also means chosen, in automatic mode.
// The fallback is the parent's mark, so under a ticked schema a table without a key of its own
// still shows ticked.
void mark_from_map(Self* self, Meta* meta, bool fallback) { set_mark(meta, tw::has(options_of(self), key_of(meta, "MODE")) || fallback); }

// Gives GTK the child list of a tree item: a database lists its schemas, a schema lists folders, a
// folder lists its objects, and null makes the row a leaf. It can run again for the same item, as
// when a collapsed row is opened once more, so marks are worked out from the map each time. The
// caller takes over the returned list.
GListModel* children_of(gpointer item, gpointer data) {
    auto* self = static_cast<Self*>(data);
    if (G_OBJECT_TYPE(item) == CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE) {
        auto* database = CORVANE_BRENNIC_META_MODEL_META_DATABASE(item);
        const bool ok = fill(self, CORVANE_BRENNIC_META_MODEL_META_OBJECT(item));
        GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
        each(corvane_brennic_meta_model_meta_database_get_schemas(database), [&](Meta* schema) {
            // After a failed read the marks are left as they are; the schemas already known are
            // still listed.
            if (ok) mark_from_map(self, schema, marked(item));
            g_list_store_append(store, schema);
        });
        return G_LIST_MODEL(store);
    }
    if (G_OBJECT_TYPE(item) == CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA) {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item);
        auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item);
        const bool ok = fill(self, meta);
        GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
        // One entry per folder in the order shown. The title is marked for translation but kept
        // untranslated here, as it serves both as the label and as part of an option key.
        struct Folder { GeeArrayList* list; CorvaneProvidersContractsDBObject kind; const char* title; };
        const Folder folders[] = {{corvane_brennic_meta_model_meta_schema_get_tables(schema), kTable, N_("Tables")},
                                  {corvane_brennic_meta_model_meta_schema_get_views(schema), kView, N_("Views")},
                                  {corvane_brennic_meta_model_meta_schema_get_functions(schema), kFunction, N_("Functions")}};
        for (const auto& f : folders) {
            std::vector<Meta*> objects;
            each(f.list, [&](Meta* object) {
                if (ok) mark_from_map(self, object, marked(item));
                // Bare pointers are enough: the schema's own list keeps the objects alive until
                // the folder has been made from them.
                objects.push_back(object);
            });
            // A kind with no objects gets no folder, so a schema with tables alone shows a single
            // "Tables" row, and an empty schema opens to nothing.
            if (objects.empty()) continue;
            auto folder = adopt(corvane_brennic_meta_model_meta_classify_new_with_array(
                f.kind, corvane_brennic_meta_model_meta_object_get_database(meta), corvane_brennic_meta_model_meta_object_get_name(meta), _(f.title),
                objects.data(), gint(objects.size())));
            // Uses the untranslated title, so the key does not change with the language of the
            // interface. The schema name takes the schema part of the key and the title the name
            // part.
            const std::string folder_key = brennic::transfer::object_key(nick(f.kind), str_or(corvane_brennic_meta_model_meta_object_get_name(meta)), f.title, "MODE");
            set_mark(folder.get(), tw::has(options_of(self), folder_key) || marked(item));
            g_list_store_append(store, folder.get());
        }
        return G_LIST_MODEL(store);
    }
    if (G_OBJECT_TYPE(item) == CORVANE_BRENNIC_META_MODEL_TYPE_META_CLASSIFY)
        return G_LIST_MODEL(g_object_ref(corvane_brennic_meta_model_meta_classify_get_children(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(item))));
    return nullptr;
}

void reset(Self* self);

// Replaces the tree by a new one whose root is the source database alone, found by name among
// those the server lists. New objects are made each time, so ticks come from the option map and
// not from the old tree. If there is no source, the query fails or it returns no rows, the old
// tree and "listed" stay, and shown will try again the next time.
void build_databases(Self* self) {
    Connection* source = source_of(self);
    if (!source) return;
    const std::string wanted = tw::side_database(self->assistant, false);
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(source));
    if (!statement) return;
    // The statement builder reports which column of its result holds the database name; the loop
    // below reads that column.
    gint column = 0;
    CString sql(corvane_brennic_contracts_database_istatement_show_databases(statement.get(), &column));
    Error error;
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(source, sql.get(), FALSE, error.out()));
    if (!model) {
        show_error(self, error ? error->message : "");
        return;
    }
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
    if (rows == 0) {
        g_warning("the source lists no database");
        return;
    }
    GListStore* root = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    for (guint r = 0; r < rows; r++) {
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model.get(), column, gint(r)));
        CString name(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        // The other databases are skipped, since an option key carries no database name for its
        // tables: "sales.orders" of two databases would share one key.
        if (wanted != str_or(name.get())) continue;
        auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name(name ? name.get() : ""));
        mark_from_map(self, CORVANE_BRENNIC_META_MODEL_META_OBJECT(database.get()), false);
        g_list_store_append(root, database.get());
    }
    if (g_list_model_get_n_items(G_LIST_MODEL(root)) == 0) g_warning("the source lists no database %s", wanted.c_str());
    // Set even when no row matched, so a name the server does not know gives an empty tree once
    // instead of a new query on each showing.
    self->priv->listed = wanted;
    // The tree takes over the root list. With passthrough off its items are GtkTreeListRow
    // objects, which the rest of the page relies on, and with autoexpand off nothing below the
    // root is opened by itself. The bare page pointer handed to children_of means the tree must
    // not outlive the page.
    GtkTreeListModel* tree = gtk_tree_list_model_new(G_LIST_MODEL(root), FALSE, FALSE, children_of, self, nullptr);
    // The selection moves to the new tree before the page lets go of the old one.
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(tree));
    g_clear_object(&self->tree);
    self->tree = tree;
    // The settings on the right belonged to an object of the tree replaced.
    gtk_widget_set_sensitive(self->switch_transfer_mode, FALSE);
    reset(self);
}

Meta* selected_object(Self* self) {
    // The selection's items are tree rows, so the catalogue object has to be fetched from the row.
    // The result is borrowed and may be null, when nothing is selected.
    auto* row = GTK_TREE_LIST_ROW(gtk_single_selection_get_selected_item(self->selection));
    if (!row) return nullptr;
    auto* item = gtk_tree_list_row_get_item(row);
    if (item) g_object_unref(item);  // the tree keeps it
    return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item) ? CORVANE_BRENNIC_META_MODEL_META_OBJECT(item) : nullptr;
}

// The single way in which the setting editors write to the map. It does nothing while the controls
// are being filled, before the assistant is set or after it is gone, and for folders, which have
// no settings. The object is looked up at the moment of the edit, so the controls must show the
// selected object whenever loading is off.
void put_selected(Self* self, const char* setting, const std::string& value) {
    if (self->loading || !self->assistant) return;
    Meta* meta = selected_object(self);
    if (!meta || CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(meta)) return;
    tw::put(options_of(self), key_of(meta, setting), value);
}

bool switch_on(GtkWidget* w) { return corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(w)); }
void switch_set(GtkWidget* w, bool on) { corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(w), on); }
void spin_set(GtkWidget* w, double v) { corvane_interface_compat_spin_row_set_value(CORVANE_INTERFACE_COMPAT_SPIN_ROW(w), v); }

// Without a BATCH key the answer is 1000, the value a new spin row starts with. The stored text is
// parsed without regard to the locale, so "2500" reads the same everywhere.
double batch_of(Self* self, Meta* meta) {
    const std::string key = key_of(meta, "BATCH");
    return tw::has(options_of(self), key) ? g_ascii_strtod(tw::get(options_of(self), key).c_str(), nullptr) : 1000;
}

// Row titles are parsed as Pango markup, so the text is escaped before it goes inside the span; a
// bare "&" in a translation would otherwise spoil the title.
void red_title(GtkWidget* row, const char* text) {
    CString markup(g_markup_printf_escaped("<span foreground='red' weight='bold'>%s</span>", text));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), markup.get());
}

void set_editors_sensitive(Self* self, bool on) {
    gtk_widget_set_sensitive(self->view_fields, on);
    gtk_widget_set_sensitive(self->view_recordsets, on);
}

// Forgets the read of a table's columns under way: its editors are not filled when it ends.
void forget_reading(Self* self) {
    if (!self->priv || !self->priv->reading) return;
    // Cancelling does not take the callback away: it still runs, ends the job and then finds that
    // "reading" is no longer its own cancellable. Clearing the field is thus what keeps late
    // columns out of the editors.
    g_cancellable_cancel(self->priv->reading.get());
    self->priv->reading = nullptr;
    // The editors were locked for the read now forgotten, and its callback returns before
    // unlocking them, so it has to happen here.
    set_editors_sensitive(self, true);
}

// The table serves as source and target alike, so both sides offer the same columns and the
// initial pairs map each name to itself, such as "id=id". The connection goes to the row filters,
// and it may be null if the database could not be reached.
void fill_table_editors(Self* self, Meta* meta) {
    auto* table = CORVANE_BRENNIC_META_MODEL_META_TABLE(meta);
    corvane_interface_assistants_transform_field_mapping_initialize(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(self->view_fields), table,
                                                                   table, FALSE);
    corvane_interface_assistants_transform_recordset_initialize(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(self->view_recordsets),
                                                               browser_for(self, corvane_brennic_meta_model_meta_object_get_database(meta)), table);
}

// Fills the table's editors for the selected table, then runs `then`. The table's columns are read
// once, the first time, on a worker as a job of the window: a table of hundreds of columns takes a
// while to read. Meanwhile its editors are empty and take no input; another object chosen, or the
// mode switched back, forgets the read. A read that failed is told, and the editors are filled
// from what the table has.
void prepare_table_editors(Self* self, Meta* meta, std::function<void()> then = nullptr) {
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(meta)) return;
    // Comes first so that at most one read is current, the one whose cancellable is in "reading".
    forget_reading(self);
    // The pairs of the table shown before would otherwise stay visible during the read. Loading
    // emits no "changed", so this does not write an empty FIELDS for the new table.
    corvane_interface_assistants_transform_field_mapping_load(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(self->view_fields), "");
    // No adapter stands for two cases handled alike: the columns are already there, or the
    // database cannot be reached, which browser_for has told. Either way the editors are filled at
    // once and "then" runs before this function returns.
    auto adapter = g_object_get_data(G_OBJECT(meta), "FILLED") ? Ref<CorvaneBrennicContractsDatabaseIAdaptable>() : adapter_for(self, meta);
    if (!adapter) {
        fill_table_editors(self, meta);
        if (then) then();
        return;
    }
    set_editors_sensitive(self, false);
    self->priv->reading = pl::begin_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant),
                                        {_("The columns of the table are still being read. Stop reading and close the window?"),
                                         _("It only reads the database: nothing has been changed."), _("The columns have been read. Close the window?")});
    // What the callback needs, with its own references to the page and the table, so both outlive
    // the read even if the window closes or the tree is rebuilt meanwhile. The cancellable is this
    // read's identity.
    struct Reading {
        Ref<Self> page;
        Ref<Meta> meta;
        Ref<GCancellable> cancellable;
        std::function<void()> then;
    };
    corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(
        adapter.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(meta), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership back at once, so the early return below releases the references too.
            std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
            Error error;
            const bool ok = corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                                 result, error.out());
            Self* self = reading->page.get();
            // The job is ended before the check, because a forgotten read has to be signed off
            // from the window as well.
            pl::end_job(self->assistant ? CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant) : nullptr, reading->cancellable.get());
            // Being the same cancellable proves that no other object was chosen since. Selecting
            // table A and then B leaves B's in "reading", so A's callback stops here and B's fills
            // the editors.
            if (!self->assistant || !self->priv || self->priv->reading != reading->cancellable) return;  // forgotten, or the window went
            self->priv->reading = nullptr;
            set_editors_sensitive(self, true);
            if (!ok) show_error(self, error ? error->message : "");
            fill_table_editors(self, reading->meta.get());
            if (reading->then) reading->then();
        },
        new Reading{retain(self), retain(meta), self->priv->reading, std::move(then)});
}

// Shows the area that fits the object's kind and hides the other; with "on" false, or for a null
// or other kind of object, both are hidden.
void show_areas(Self* self, Meta* meta, bool on) {
    const auto kind = meta ? corvane_brennic_meta_model_meta_object_character(meta) : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASSIFIER;
    gtk_widget_set_visible(self->area_table, on && kind == kTable);
    gtk_widget_set_visible(self->area_view, on && kind == kView);
}

void reset(Self* self) {
    // Switching the mode off notifies mode_changed, which without the flag would write MODE
    // "false" for the object still selected.
    self->loading = TRUE;
    switch_set(self->switch_transfer_mode, false);
    gtk_widget_set_visible(self->area_table, FALSE);
    gtk_widget_set_visible(self->area_view, FALSE);
    self->loading = FALSE;
}

// Brings the right-hand side in line with the newly selected object. Settings exist for ticked
// objects below a schema; a database, a schema, a folder or an unticked object leaves the mode
// switch off and insensitive. The order matters: the old table's read is forgotten first, then the
// controls are filled under the loading flag.
void selection_changed(GtkSelectionModel*, guint, guint, Self* self) {
    if (!self->assistant) return;  // the window is going
    forget_reading(self);
    Meta* meta = selected_object(self);
    const auto kind = meta ? corvane_brennic_meta_model_meta_object_character(meta) : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASSIFIER;
    if (!meta || kind == kDatabase || kind == kSchema || !marked(meta) || CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(meta)) {
        gtk_widget_set_sensitive(self->switch_transfer_mode, FALSE);
        reset(self);
        return;
    }
    gtk_widget_set_sensitive(self->switch_transfer_mode, TRUE);
    GeeHashMap* options = options_of(self);
    // The setters below fire the same signals as a user's edit. Without the flag, merely selecting
    // a table would store values such as BATCH "1000" for it.
    self->loading = TRUE;
    const bool advanced = tw::get(options, key_of(meta, "MODE")) == "true";
    switch_set(self->switch_transfer_mode, advanced);
    // Not left to mode_changed, which runs on a notification of the switch: going from one
    // advanced object to another, the switch may not change although the kind does.
    show_areas(self, meta, advanced);
    auto* mapping = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(self->view_fields);
    auto* records = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(self->view_recordsets);
    if (advanced && kind == kTable) {
        gtk_editable_set_text(GTK_EDITABLE(self->entry_table_name), tw::get(options, key_of(meta, "NAME")).c_str());
        // "ALL" stands for a missing FIELDS key. With "id=id;name=title" the expander opens and
        // lists those two pairs; with "ALL" it stays closed with no pairs. RECORDS works the same
        // way below.
        const std::string fields = tw::has(options, key_of(meta, "FIELDS")) ? tw::get(options, key_of(meta, "FIELDS")) : "ALL";
        // The fields chosen replace the pairs by name once the editors are filled.
        prepare_table_editors(self, meta, [self, mapping, fields] {
            // This may run at once, with loading already on, or after the read, when
            // selection_changed has long turned it off. Saving and restoring the former value
            // suits both: the list is loaded without writing FIELDS back, and an enclosing fill
            // stays protected.
            const gboolean loading = self->loading;
            self->loading = TRUE;
            corvane_interface_assistants_transform_field_mapping_load(mapping, fields != "ALL" ? fields.c_str() : "");
            self->loading = loading;
        });
        adw_expander_row_set_expanded(ADW_EXPANDER_ROW(self->expander_fields), fields != "ALL");
        const std::string rows = tw::has(options, key_of(meta, "RECORDS")) ? tw::get(options, key_of(meta, "RECORDS")) : "ALL";
        adw_expander_row_set_expanded(ADW_EXPANDER_ROW(self->expander_recordsets), rows != "ALL");
        corvane_interface_assistants_transform_recordset_load(records, rows != "ALL" ? rows.c_str() : "");
        spin_set(self->spin_table_batch, batch_of(self, meta));
    } else if (advanced && kind == kView) {
        gtk_editable_set_text(GTK_EDITABLE(self->entry_view_name), tw::get(options, key_of(meta, "NAME")).c_str());
        switch_set(self->switch_transfer_table, tw::get(options, key_of(meta, "VIEW2TABLE")) == "true");
        spin_set(self->spin_view_batch, batch_of(self, meta));
    } else {
        // Also reached for a ticked object in automatic mode. Emptying the controls here means
        // that switching it to advanced later does not start with another object's name, filters
        // or batch size.
        gtk_editable_set_text(GTK_EDITABLE(self->entry_table_name), "");
        gtk_editable_set_text(GTK_EDITABLE(self->entry_view_name), "");
        adw_expander_row_set_expanded(ADW_EXPANDER_ROW(self->expander_fields), FALSE);
        adw_expander_row_set_expanded(ADW_EXPANDER_ROW(self->expander_recordsets), FALSE);
        corvane_interface_assistants_transform_field_mapping_load(mapping, "");
        corvane_interface_assistants_transform_recordset_load(records, "");
        spin_set(self->spin_table_batch, 1000);
        spin_set(self->spin_view_batch, 1000);
        switch_set(self->switch_transfer_table, false);
    }
    self->loading = FALSE;
}

void mode_changed(GObject*, GParamSpec*, Self* self) {
    if (!self->assistant) return;  // the window is going
    // The title and the visible area follow the switch even while the controls are being filled;
    // just the writing and the column read below are left to real user changes.
    const bool on = switch_on(self->switch_transfer_mode);
    red_title(self->switch_transfer_mode, on ? _("Advanced") : _("Automatic"));
    Meta* meta = selected_object(self);
    show_areas(self, meta, on);
    if (self->loading || !meta) return;
    put_selected(self, "MODE", on ? "true" : "false");
    // The area is visible here when the object is a table and the mode is advanced. During a fill
    // this line is not reached, as selection_changed prepares the editors itself.
    if (gtk_widget_get_visible(self->area_table)) prepare_table_editors(self, meta);
    else forget_reading(self);
}

// Serves the name entries of both tables and views: the key comes from the selected object, not
// from the entry that changed. The map is updated with each change of the text.
void name_changed(GtkEditable* entry, Self* self) { put_selected(self, "NAME", gtk_editable_get_text(entry)); }

void batch_changed(GObject* row, GParamSpec*, Self* self) {
    const double value = corvane_interface_compat_spin_row_get_value(CORVANE_INTERFACE_COMPAT_SPIN_ROW(row));
    // The cast drops the fraction, so 2500.0 is stored as "2500"; std::to_string on the double
    // would give "2500.000000".
    put_selected(self, "BATCH", std::to_string(static_cast<long>(value)));
}

void view_table_changed(GObject*, GParamSpec*, Self* self) {
    const bool on = switch_on(self->switch_transfer_table);
    // A batch size matters for a view when its rows are copied, so the spin row follows this
    // switch, also while the controls are being filled.
    gtk_widget_set_sensitive(self->spin_view_batch, on);
    put_selected(self, "VIEW2TABLE", on ? "true" : "false");
}

// Stores the complete list again after a change, as one text in the "source=target" form that
// selection_changed loads back.
void fields_changed(GObject*, Self* self) {
    CString text(corvane_interface_assistants_transform_field_mapping_save(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(self->view_fields)));
    put_selected(self, "FIELDS", text ? text.get() : "");
}

void records_changed(GObject*, Self* self) {
    CString text(corvane_interface_assistants_transform_recordset_save(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(self->view_recordsets)));
    put_selected(self, "RECORDS", text ? text.get() : "");
}

// Names the state in the title. It also runs when selection_changed opens or closes the expander,
// which keeps the title right without further calls.
void fields_expanded(GObject* row, GParamSpec*, Self*) {
    red_title(GTK_WIDGET(row), adw_expander_row_get_expanded(ADW_EXPANDER_ROW(row)) ? _("Custom fields") : _("All fields"));
}

void records_expanded(GObject* row, GParamSpec*, Self* self) {
    const bool on = adw_expander_row_get_expanded(ADW_EXPANDER_ROW(row));
    red_title(GTK_WIDGET(row), on ? _("Custom rowset") : _("All rows"));
    // With custom row filters the batch size does not apply, so its row is insensitive while the
    // expander is open.
    gtk_widget_set_sensitive(self->spin_table_batch, !on);
}

// ---- Marks

GtkTreeListRow* row_at(Self* self, guint position) {
    return self->tree ? gtk_tree_list_model_get_row(self->tree, position) : nullptr;
}

// Carries a tick down to what lies below the row and up to its ancestors. Ticking table "orders"
// in schema "sales" stores MODE "false" for the table, marks its folder, the schema and the
// database, and stores MODE for those last two. Unticking it clears those marks and keys again,
// while other ticked tables keep theirs.
void toggled(GtkCheckButton* check, Self* self) {
    auto* row = GTK_TREE_LIST_ROW(g_object_get_data(G_OBJECT(check), "LISTITEM"));
    if (!row) return;
    const bool on = gtk_check_button_get_active(check);
    auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())) return;
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get());
    // Returns when the object already has this mark, so redrawing a check button to match its
    // object changes nothing.
    if (marked(meta) == on) return;
    corvane_interface_assistants_transform_objects_page_update_object_handle_mode(self, meta, on);
    corvane_interface_assistants_transform_objects_page_travel_down_and_update_state(self, row, on);
    if (on) {
        // gtk_tree_list_row_get_parent returns a new reference at each step, so the next parent is
        // fetched before the current one is released. The toggled row itself is borrowed and is
        // not released here.
        for (GtkTreeListRow* parent = gtk_tree_list_row_get_parent(row); parent;) {
            auto up = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(parent)));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(up.get())) {
                auto* m = CORVANE_BRENNIC_META_MODEL_META_OBJECT(up.get());
                set_mark(m, true);
                const auto kind = corvane_brennic_meta_model_meta_object_character(m);
                // A folder is marked but gets no key, in keeping with update_object_handle_mode.
                if (kind == kDatabase || kind == kSchema) tw::put(options_of(self), key_of(m, "MODE"), "false");
            }
            GtkTreeListRow* next = gtk_tree_list_row_get_parent(parent);
            g_object_unref(parent);
            parent = next;
        }
    } else {
        // A database or schema (or folder) of which something is no longer chosen is no longer
        // chosen whole: its tick goes, and what is still ticked below it stays.
        for (GtkTreeListRow* parent = gtk_tree_list_row_get_parent(row); parent;) {
            auto up = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(parent)));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(up.get())) {
                auto* m = CORVANE_BRENNIC_META_MODEL_META_OBJECT(up.get());
                set_mark(m, false);
                const auto kind = corvane_brennic_meta_model_meta_object_character(m);
                if (kind == kDatabase || kind == kSchema) tw::unset(options_of(self), key_of(m, "MODE"));
            }
            GtkTreeListRow* next = gtk_tree_list_row_get_parent(parent);
            g_object_unref(parent);
            parent = next;
        }
    }
    // Every row shows its mark again.
    if (self->tree) {
        GListModel* model = G_LIST_MODEL(self->tree);
        // The rows themselves are unchanged; reporting them as replaced makes the list view bind
        // them anew, and binding is where the check buttons read the marks.
        g_list_model_items_changed(model, 0, g_list_model_get_n_items(model), g_list_model_get_n_items(model));
    }
    gtk_widget_set_sensitive(self->switch_transfer_mode, on);
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Builds an empty row for the list view to reuse. The check button has to be the first child of
// the box and the label the last, as binding and unbinding find them by position.
void row_setup(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* expander = gtk_tree_expander_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    GtkWidget* check = gtk_check_button_new();
    gtk_widget_set_valign(check, GTK_ALIGN_CENTER);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_append(GTK_BOX(box), check);
    gtk_box_append(GTK_BOX(box), label);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), box);
    gtk_list_item_set_child(item, expander);
}

void row_bind(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    // Links the expander to its tree row, which gives the indentation and the arrow for opening
    // it.
    gtk_tree_expander_set_list_row(expander, row);
    GtkWidget* box = gtk_tree_expander_get_child(expander);
    auto* check = GTK_CHECK_BUTTON(gtk_widget_get_first_child(box));
    auto* label = GTK_LABEL(gtk_widget_get_last_child(box));
    auto object = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
    // Set before the handler is connected, so showing a stored mark is not taken for a click by
    // the user.
    gtk_check_button_set_active(check, object && marked(object.get()));
    // No reference is added: the list item holds the row for as long as it is bound, and the
    // handler that reads this pointer is disconnected on unbinding.
    g_object_set_data(G_OBJECT(check), "LISTITEM", row);
    g_signal_connect(check, "toggled", G_CALLBACK(toggled), self);
    if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object.get()))
        gtk_label_set_text(label, str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(object.get()))));
    else
        gtk_label_set_text(label, object ? G_OBJECT_TYPE_NAME(object.get()) : "");
}

void row_unbind(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    GtkWidget* box = gtk_tree_expander_get_child(expander);
    // Widgets are recycled for other rows. A handler left connected would fire when the next
    // binding sets the check button, with the former row still stored, and further handlers would
    // pile up at each reuse.
    g_signal_handlers_disconnect_by_func(gtk_widget_get_first_child(box), reinterpret_cast<gpointer>(toggled), self);
}

// The base page's initialize hook: the first tree is built here and the page counts as initialized
// afterwards, which shown requires before it compares databases.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(page);
    build_databases(self);
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
}

// Shown again after the connection page chose another source database: the tree lists that one,
// the database the run reads.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(page);
    // A showing before the page has been initialized is left to real_initialize, so the tree is
    // not built twice.
    if (!self->assistant || !corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    if (self->priv->listed != tw::side_database(self->assistant, false)) build_databases(self);
}

// A loaded profile changes the option map beneath the tree. Since marks are taken from the map
// when objects are listed, the tree is rebuilt rather than updated in place.
void profile_loaded(Assistant*, Self* self) {
    build_databases(self);
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(object);
    // Detached first, while priv is still there, because a change of the selection can call
    // selection_changed, which uses it.
    if (self->selection) gtk_single_selection_set_model(self->selection, nullptr);
    // The catalogue the tree lists (with the columns of every table read) is freed a slice per
    // turn: the tree itself holds only the rows shown.
    if (self->tree) corvane::widgets::release_later(g_object_ref(gtk_tree_list_model_get_model(self->tree)));
    g_clear_object(&self->tree);
    if (self->priv) {
        // A read still under way holds the page through its Reading, so its callback may run after
        // this point; it finds priv null and leaves.
        if (self->priv->reading) g_cancellable_cancel(self->priv->reading.get());
        // These connections were opened by the page, so the page closes them. The source
        // connection is never put into this map and stays open for the assistant.
        for (auto& [name, connection] : self->priv->browsers) corvane_brennic_contracts_database_iconnection_close(connection.get());
        delete self->priv;
        self->priv = nullptr;
    }
    // The assistant may live on, and its weak pointer would later write null into this page's
    // memory. The removal has to come before the field is cleared, since the call needs the
    // assistant.
    if (self->assistant) g_object_remove_weak_pointer(G_OBJECT(self->assistant), reinterpret_cast<gpointer*>(&self->assistant));
    self->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_transform_objects_page_parent_class)->dispose(object);
}

GtkWidget* group(const char* title, const char* description) {
    GtkWidget* g = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(g), title);
    adw_preferences_group_set_description(ADW_PREFERENCES_GROUP(g), description);
    return g;
}

GtkWidget* entry_row(const char* title, Self* self) {
    GtkWidget* row = adw_entry_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    g_signal_connect(row, "changed", G_CALLBACK(name_changed), self);
    return row;
}

// Starts at 1000 and runs from 0 to 10000 in steps of 10, or 100 by page. The handler is connected
// after creation, so the starting value is not stored as a choice.
GtkWidget* batch_row(Self* self) {
    GtkAdjustment* adjustment = gtk_adjustment_new(1000, 0, 10000, 10, 100, 0);
    GtkWidget* row = corvane_interface_compat_spin_row_new(adjustment, 1, 0);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Row limit per batch"));
    corvane_interface_compat_spin_row_set_numeric(CORVANE_INTERFACE_COMPAT_SPIN_ROW(row), TRUE);
    g_signal_connect(row, "notify::value", G_CALLBACK(batch_changed), self);
    return row;
}

// The title passed in is the one for the closed state, matching what the notify::expanded handlers
// set later. Callers connect those handlers after this returns, so the initial collapse does not
// reach them.
GtkWidget* expander(const char* title, const char* subtitle, GtkWidget* child) {
    GtkWidget* row = adw_expander_row_new();
    red_title(row, title);
    adw_expander_row_set_subtitle(ADW_EXPANDER_ROW(row), subtitle);
    adw_expander_row_set_icon_name(ADW_EXPANDER_ROW(row), "applications-system-symbolic");
    adw_expander_row_set_show_enable_switch(ADW_EXPANDER_ROW(row), TRUE);
    adw_expander_row_set_enable_expansion(ADW_EXPANDER_ROW(row), TRUE);
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(row), FALSE);
    adw_expander_row_add_row(ADW_EXPANDER_ROW(row), child);
    return row;
}

}  // namespace

static void corvane_interface_assistants_transform_objects_page_class_init(CorvaneInterfaceAssistantsTransformObjectsPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    g_type_ensure(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_FIELD_MAPPING);
    g_type_ensure(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RECORDSET);
}

// Builds the widgets and connects their signals while the assistant is still null, which is why
// the handlers check for it. Nothing is read from the database here; that waits for
// real_initialize.
static void corvane_interface_assistants_transform_objects_page_init(Self* self) {
    self->priv = new Private();
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Choose objects"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_paned_set_position(GTK_PANED(paned), 200);
    gtk_widget_set_vexpand(paned, TRUE);

    // The selection starts without a model and the list view takes it over, so the page's pointer
    // is borrowed. Connecting selection-changed this early covers the trees that build_databases
    // sets later.
    self->selection = gtk_single_selection_new(nullptr);
    g_signal_connect(self->selection, "selection-changed", G_CALLBACK(selection_changed), self);
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", G_CALLBACK(row_setup), self);
    g_signal_connect(factory, "bind", G_CALLBACK(row_bind), self);
    g_signal_connect(factory, "unbind", G_CALLBACK(row_unbind), self);
    self->view_objects = GTK_LIST_VIEW(gtk_list_view_new(GTK_SELECTION_MODEL(self->selection), factory));
    gtk_widget_add_css_class(GTK_WIDGET(self->view_objects), "navigation-sidebar");
    GtkWidget* left = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(left), GTK_WIDGET(self->view_objects));
    gtk_paned_set_start_child(GTK_PANED(paned), left);

    GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_widget_set_margin_start(right, 10);
    gtk_widget_set_margin_end(right, 5);
    GtkWidget* mode_group = adw_preferences_group_new();
    self->switch_transfer_mode = corvane_interface_compat_switch_row_new();
    red_title(self->switch_transfer_mode, _("Automatic"));
    adw_action_row_set_subtitle(ADW_ACTION_ROW(self->switch_transfer_mode), _("Transfer mode"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->switch_transfer_mode), "preferences-other-symbolic");
    // No object is selected yet; selection_changed enables the switch for a ticked one.
    gtk_widget_set_sensitive(self->switch_transfer_mode, FALSE);
    g_signal_connect(self->switch_transfer_mode, "notify::active", G_CALLBACK(mode_changed), self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(mode_group), self->switch_transfer_mode);
    gtk_box_append(GTK_BOX(right), mode_group);

    // Table settings.
    GtkWidget* table_group = group(_("Transfer table customize"), _("Table structure and data options"));
    self->entry_table_name = entry_row(_("Target name"), self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(table_group), self->entry_table_name);
    self->view_fields = GTK_WIDGET(corvane_interface_assistants_transform_field_mapping_new());
    g_signal_connect(self->view_fields, "changed", G_CALLBACK(fields_changed), self);
    self->expander_fields = expander(_("All fields"), _("Fields mapping"), self->view_fields);
    g_signal_connect(self->expander_fields, "notify::expanded", G_CALLBACK(fields_expanded), self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(table_group), self->expander_fields);
    self->view_recordsets = GTK_WIDGET(corvane_interface_assistants_transform_recordset_new());
    g_signal_connect(self->view_recordsets, "changed", G_CALLBACK(records_changed), self);
    self->expander_recordsets = expander(_("All rows"), _("Data rows to transfer"), self->view_recordsets);
    g_signal_connect(self->expander_recordsets, "notify::expanded", G_CALLBACK(records_expanded), self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(table_group), self->expander_recordsets);
    self->spin_table_batch = batch_row(self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(table_group), self->spin_table_batch);
    GtkWidget* preview_row = adw_action_row_new();
    adw_action_row_set_icon_name(ADW_ACTION_ROW(preview_row), "appointment-soon-symbolic");
    self->button_preview = gtk_button_new_with_label(_("SQL preview"));
    gtk_widget_set_size_request(self->button_preview, 240, -1);
    gtk_widget_set_valign(self->button_preview, GTK_ALIGN_CENTER);
    // Nothing to preview yet: the button stands there, insensitive.
    gtk_widget_set_sensitive(self->button_preview, FALSE);
    adw_action_row_add_suffix(ADW_ACTION_ROW(preview_row), self->button_preview);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(table_group), preview_row);
    self->area_table = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(self->area_table, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(self->area_table), table_group);
    gtk_widget_set_visible(self->area_table, FALSE);
    gtk_box_append(GTK_BOX(right), self->area_table);

    // View settings.
    GtkWidget* view_group = group(_("Transfer view customize"), _("View structure and data options"));
    self->entry_view_name = entry_row(_("Target name"), self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(view_group), self->entry_view_name);
    self->switch_transfer_table = corvane_interface_compat_switch_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->switch_transfer_table), _("Transfer as table"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->switch_transfer_table), "preferences-other-symbolic");
    g_signal_connect(self->switch_transfer_table, "notify::active", G_CALLBACK(view_table_changed), self);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(view_group), self->switch_transfer_table);
    self->spin_view_batch = batch_row(self);
    // Matches "Transfer as table" being off at the start: view_table_changed would set this, but
    // it runs only once the switch changes.
    gtk_widget_set_sensitive(self->spin_view_batch, FALSE);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(view_group), self->spin_view_batch);
    self->area_view = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(self->area_view, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(self->area_view), view_group);
    gtk_widget_set_visible(self->area_view, FALSE);
    gtk_box_append(GTK_BOX(right), self->area_view);

    gtk_paned_set_end_child(GTK_PANED(paned), right);
    gtk_box_append(GTK_BOX(self), paned);
    tw::when_shown(GTK_WIDGET(self), shown);
}

Self* corvane_interface_assistants_transform_objects_page_new(Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OBJECTS_PAGE, nullptr));
    // Kept without a reference, because the assistant owns the page and a reference back would
    // keep both alive forever.
    self->assistant = assistant;
    // Cleared when the window goes, also while a pending callback still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&self->assistant));
    // Tied to the page as an object, so the connection ends with the page even if the assistant
    // lives longer.
    g_signal_connect_object(assistant, "changed", G_CALLBACK(profile_loaded), self, GConnectFlags(0));
    return self;
}

// Sets the mark and keeps the map in step with it. Ticking stores MODE "false" whatever was there,
// so an object starts in automatic mode; unticking removes MODE alone, leaving keys such as NAME
// or FIELDS in the map. For a folder the mark is enough.
void corvane_interface_assistants_transform_objects_page_update_object_handle_mode(Self* self, Meta* object, gboolean on) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OBJECTS_PAGE(self));
    set_mark(object, on);
    if (CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(object)) return;
    if (on) tw::put(options_of(self), key_of(object, "MODE"), "false");
    else tw::unset(options_of(self), key_of(object, "MODE"));
}

// Applies a tick to what lies below a row, the row itself being the caller's matter. Open rows are
// walked child by child through the tree. Closed rows have no child rows, so their objects are
// taken from the catalogue, which is read first if need be and may take a query per schema.
void corvane_interface_assistants_transform_objects_page_travel_down_and_update_state(Self* self, GtkTreeListRow* row, gboolean on) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OBJECTS_PAGE(self));
    // Leaves such as tables end the recursion here, since children_of gives null for them.
    if (!gtk_tree_list_row_is_expandable(row)) return;
    // The child model exists for an expanded row and is null for a collapsed one, which sends
    // collapsed rows to the part below.
    if (GListModel* children = gtk_tree_list_row_get_children(row)) {
        const guint n = g_list_model_get_n_items(children);
        for (guint i = 0; i < n; i++) {
            // The child row comes with a new reference, or null if the position no longer exists.
            auto child = adopt(GTK_TREE_LIST_ROW(gtk_tree_list_row_get_child_row(row, i)));
            if (!child) continue;
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(child.get())));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get()))
                corvane_interface_assistants_transform_objects_page_update_object_handle_mode(self, CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()), on);
            corvane_interface_assistants_transform_objects_page_travel_down_and_update_state(self, child.get(), on);
        }
        return;
    }
    auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
    auto objects_of_schema = [&](CorvaneBrennicMetaModelMetaSchema* schema) {
        // A collapsed schema has no folder rows yet, so its three object lists are updated
        // directly. The folders take their marks from the schema when children_of makes them.
        for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema), corvane_brennic_meta_model_meta_schema_get_views(schema),
                                   corvane_brennic_meta_model_meta_schema_get_functions(schema)})
            each(list, [&](Meta* o) { corvane_interface_assistants_transform_objects_page_update_object_handle_mode(self, o, on); });
    };
    if (G_OBJECT_TYPE(item.get()) == CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE) {
        // A database never expanded: its schemas come from the catalogue first.
        fill(self, CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()));
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(item.get())), [&](Meta* schema) {
            set_mark(schema, on);
            fill(self, schema);
            objects_of_schema(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(schema));
        });
    } else if (G_OBJECT_TYPE(item.get()) == CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA) {
        // Needed for unticking too: keys from a loaded profile can exist for objects the tree has
        // never listed, and their names must be known before those keys can be removed.
        fill(self, CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()));
        objects_of_schema(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item.get()));
    } else if (G_OBJECT_TYPE(item.get()) == CORVANE_BRENNIC_META_MODEL_TYPE_META_CLASSIFY) {
        set_mark(item.get(), on);
        // No catalogue read is needed: a folder is made with its objects already in it.
        GListModel* objects = G_LIST_MODEL(corvane_brennic_meta_model_meta_classify_get_children(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(item.get())));
        const guint n = g_list_model_get_n_items(objects);
        for (guint i = 0; i < n; i++) {
            auto o = adopt(static_cast<Meta*>(g_list_model_get_item(objects, i)));
            corvane_interface_assistants_transform_objects_page_update_object_handle_mode(self, o.get(), on);
        }
    }
}

// Ticks the row at a position of the flattened tree, in which collapsed children do not count. A
// position without a row is ignored.
void corvane_interface_assistants_transform_objects_page_toggle(Self* self, guint position, gboolean on) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OBJECTS_PAGE(self));
    auto row = adopt(row_at(self, position));
    if (!row) return;
    // The same path as the row's check button.
    GtkWidget* check = gtk_check_button_new();
    // The button is never put into a window, so its floating reference is taken over here and
    // dropped at the end. Its "toggled" signal is not connected, hence the direct call of the
    // handler.
    g_object_ref_sink(check);
    g_object_set_data(G_OBJECT(check), "LISTITEM", row.get());
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check), on);
    toggled(GTK_CHECK_BUTTON(check), self);
    g_object_unref(check);
}

// Moves the list's selection, which then runs selection_changed as a click on the row would.
void corvane_interface_assistants_transform_objects_page_select(Self* self, guint position) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OBJECTS_PAGE(self));
    gtk_single_selection_set_selected(self->selection, position);
}

// Borrowed, null before the first tree is built, and replaced by the next build_databases, so
// callers should fetch it anew rather than keep it.
GtkTreeListModel* corvane_interface_assistants_transform_objects_page_get_tree(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OBJECTS_PAGE(self), nullptr);
    return self->tree;
}

// Finds a setting widget by a fixed name, for example "table-batch" for the table's batch size.
// The widget is borrowed; a null or unknown name gives null.
GtkWidget* corvane_interface_assistants_transform_objects_page_get_widget(Self* self, const gchar* name) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OBJECTS_PAGE(self), nullptr);
    const std::map<std::string, GtkWidget*> widgets = {
        {"mode", self->switch_transfer_mode},       {"table-name", self->entry_table_name}, {"view-name", self->entry_view_name},
        {"fields", self->view_fields},              {"records", self->view_recordsets},     {"table-batch", self->spin_table_batch},
        {"view-batch", self->spin_view_batch},      {"view-as-table", self->switch_transfer_table},
        {"area-table", self->area_table},           {"area-view", self->area_view},
        {"expander-fields", self->expander_fields}, {"expander-records", self->expander_recordsets},
        {"sql-preview", self->button_preview}};
    auto found = widgets.find(name ? name : "");
    return found == widgets.end() ? nullptr : found->second;
}
