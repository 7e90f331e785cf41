/*
 * Shows a window with a tree of databases, schemas, tables, views and functions, and writes the
 * ticked ones as an SQL script on a worker thread. The ticks are stored on the meta objects
 * themselves, so the switches, the tree callbacks and the collecting of objects all read the same
 * marks. After initialize has set the connection and the tree, the start handler turns the ticks
 * and settings into a run host, and its worker writes definitions first and rows second. Window
 * and worker share a progress object, whose lock guards the counters, the messages and the failure
 * text. The worker writes to a replacement file and commits it at the very end, so a run that
 * fails leaves the target untouched.
 */
#include "Interface/Tools/dumper.hpp"

#include <glib/gi18n-lib.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Engines/sql_dump.hpp"
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Supports/Data/data_text.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Tools/script_run.hpp"
#include "Interface/Shell/thread_run_host.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

using namespace corvane;
namespace sr = corvane::ui::script_run;
namespace run_host = corvane::ui::run_host;
namespace sql = corvane::brennic::sql;
using Self = CorvaneInterfaceDumper;
using Progress = CorvaneBrennicContractsThreadProgress;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

namespace {

// Tells apart what a tree row can hold; Other stands for an object of no listed type, which has no
// children and shows its type name.
enum class Kind { Database, Schema, Table, View, Function, Other };

// The first matching test wins: the view test stands before the table test, so an object that
// passed both would count as a view.
Kind kind_of(gpointer object) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(object)) return Kind::Database;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object)) return Kind::Schema;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) return Kind::View;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) return Kind::Table;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) return Kind::Function;
    return Kind::Other;
}

// One collected object, by its names: the worker reads it afresh through its own connections.
using Item = brennic::dump::Item;
using Kinds = brennic::dump::Kinds;
using ItemKind = brennic::dump::Kind;

// Keys for data attached to GObjects. The first two are looked up on meta objects; kListItem is
// set on a selection switch and holds the row it currently shows.
constexpr const char* kSelection = "SELECTION";
constexpr const char* kFilled = "FILLED";
constexpr const char* kListItem = "ListItem";

// An object that was never marked has no data under the key, which reads as 0 and so as unticked.
// NULL is accepted too, which lets refresh_switches pass the missing item of a switch without a
// row.
bool ticked(gpointer object) { return object && GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), kSelection)) != 0; }
void set_tick(gpointer object, bool state) { g_object_set_data(G_OBJECT(object), kSelection, GINT_TO_POINTER(state ? 1 : 0)); }
// Any non-null value under the key counts as filled, unlike the tick, which is read as a number.
bool filled(gpointer object) { return object && g_object_get_data(G_OBJECT(object), kFilled) != nullptr; }
std::string name_of(gpointer object) { return str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(object))); }

// Calls f for the elements in order; a NULL list is the same as an empty one. Gee hands out a new
// reference per element, and it is dropped once f returns, so f must take its own to keep the
// object. The size is read once before the loop, so f must not add or remove elements.
template <typename F>
void each(GeeArrayList* list, F&& f) {
    if (!list) return;
    for (gint i = 0, n = gee_collection_get_size(GEE_COLLECTION(list)); i < n; i++) {
        auto item = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        f(item.get());
    }
}

std::string now_text() {
    CString now(corvane_brennic_helpers_date_time_helper_datetime_with_ms_normal());
    return now ? now.get() : "";
}

}  // namespace

// The window's C++ state. It is kept apart from the C struct below because GObject only zeroes
// instance memory and runs no constructors; init creates it with new and finalize deletes it.
struct DumperPrivate {
    std::string database, schema, object;
    Ref<Connection> connection;
    std::map<std::string, Ref<Connection>> browsing;  // connections of the tree to the other databases
    std::set<GtkWidget*> switches;                    // the bound selection switches
    // The run of the latest start, one reference owned. It stays after the run has ended, because
    // show_failure reads the failure text from it, and the next start replaces it.
    CorvaneInterfaceDumperThreadRunHost* host = nullptr;
    sr::RunView view;
};

// Plain pointers that GObject zeroes. The widgets are owned by their parents and the selection by
// the column view; `tree` is a reference of the window's own, released in dispose.
struct CorvaneInterfaceDumperPrivate {
    GtkColumnView* repository;
    GtkSingleSelection* selection;
    AdwExpanderRow* expander_parameters;
    AdwComboRow* combo_row_vendor;
    AdwEntryRow* entry_row_filepath;
    // The DDL switches in the order database, schema, table, view, function. The titles in init
    // and the words in update_expander_title use the same index, so the three lists must change
    // together.
    CorvaneInterfaceCompatSwitchRow* switch_dump_sql[5];
    GtkTreeListModel* tree;
    DumperPrivate* p;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceDumper, corvane_interface_dumper, GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDumper, corvane_interface_dumper)

// ---- The run host and its worker

namespace {

// What a run works with: the host's own fields, and the worker's state between its phases.
struct Run {
    Ref<GFile> file;
    std::string ddl_flags, vendor;
    Ref<Connection> connection;                    // the source the objects were collected from
    Ref<Connection> target;                        // its builder and statement generator write the script
    Ref<CorvaneProvidersContractsServer> profile;  // the worker's own connections are opened with it
    // Local wall-clock start, owned and freed in the destructor; it stays NULL until the worker
    // begins. Durations are measured from `started` instead.
    GDateTime* start = nullptr;
    gint64 started = 0;  // monotonic
    Ref<GeeArrayList> objects;  // the collected objects, in collection order
    std::vector<Item> items;    // the same, by their names: the worker reads them afresh
    Kinds kinds;
    // The window's progress object, with a reference of the run's own, so the worker can still
    // report after the window has gone.
    Progress* progress = nullptr;
    std::string failure;  // why the file could not be written (under the progress lock); "" when it was
    std::vector<std::string> left_out;  // what the script leaves out, said again at its end
    // Created by script_of and dropped by write_dump before it returns, so the script's life lies
    // within the worker's run.
    std::unique_ptr<brennic::dump::Script> script;
    // Stops the dump: the reading connections are closed (what runs stops on the server) and the
    // file keeps what it held.
    Ref<GCancellable> cancellable = adopt(g_cancellable_new());

    ~Run();
};

}  // namespace

// What the worker receives. `run` is a separate heap object made in construct, since its strings,
// vectors and references need a real C++ constructor.
struct _CorvaneInterfaceDumperThreadRunHost {
    CorvaneInterfaceThreadRunHostHead head;
    Run* run;
};

namespace {

GTimeSpan since(gint64 start) { return g_get_monotonic_time() - start; }

// Queues one message line, the time followed by the error's text. Both callers hold the progress
// lock when they call it.
void offer_error(Run* host, const GError* error) {
    CString line(g_strdup_printf("%s %s", now_text().c_str(), error ? error->message : ""));
    corvane_brennic_contracts_thread_progress_offer(host->progress, line.get());
}

// One step done: counted, and with a failure its message.
void step(Run* host, const GError* error) {
    // A failed step raises processed_count as well, so the count still reaches the total when some
    // objects could not be read. Counters and message change under one lock, so a reader that
    // takes it sees them together.
    Progress* p = host->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    p->processed_count++;
    p->elapsed = since(host->started);
    if (error) {
        p->error_count++;
        offer_error(host, error);
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
}

// Empty text succeeds without touching the stream. Success means the whole text was accepted; a
// partial write is reported as a failure through `error`.
bool write(GOutputStream* out, const std::string& text, GError** error) {
    return text.empty() || g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, error);
}

// The Ref members release themselves; these two are raw pointers and need it done by hand. `start`
// is still NULL if the worker never ran.
Run::~Run() {
    if (start) g_date_time_unref(start);
    if (progress) corvane_brennic_contracts_thread_progress_unref(progress);
}

// The objects by their names.
Item item_of(GObject* object) {
    // Reduces a meta object to strings, so that the worker needs neither the tree nor its objects.
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(object);
    const std::string name = name_of(object), database = str_or(corvane_brennic_meta_model_meta_object_get_database(meta));
    switch (kind_of(object)) {
    // The order is kind, database, schema, name. A database fills both database and name, and a
    // schema fills both schema and name: the schema "public" of "shop" becomes {Schema, "shop",
    // "public", "public"}.
    case Kind::Database: return {ItemKind::Database, name, "", name};
    case Kind::Schema: return {ItemKind::Schema, database, name, name};
    case Kind::View: return {ItemKind::View, database, str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)), name};
    case Kind::Function: return {ItemKind::Function, database, str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)), name};
    // Tables land here, and so would an object of kind Other, which is then treated as a table.
    default: return {ItemKind::Table, database, str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)), name};
    }
}

// The DDL kinds a flags text ("DATABASE, SCHEMA, TABLE, VIEW, FUNCTION") enables.
Kinds kinds_of(const std::string& flags) {
    // Starts with every kind off and turns on those that are named; the comparison is
    // case-sensitive and unknown words are ignored. An empty text splits into no words at all, so
    // everything stays off.
    Kinds kinds{false, false, false, false, false};
    StrV words(g_strsplit(flags.c_str(), ",", -1));
    for (gchar** w = words.get(); *w; w++) {
        // The flags are joined with a comma and a space but split at the comma, so "TABLE, VIEW"
        // yields "TABLE" and " VIEW"; without the trim the second word would match nothing.
        const std::string word(sql::trim(*w));
        if (word == "DATABASE") kinds.database = true;
        if (word == "SCHEMA") kinds.schema = true;
        if (word == "TABLE") kinds.table = true;
        if (word == "VIEW") kinds.view = true;
        if (word == "FUNCTION") kinds.function = true;
    }
    return kinds;
}

// The script of a run, made when its worker first needs it.
brennic::dump::Script& script_of(CorvaneInterfaceDumperThreadRunHost* host) {
    // The schema, data and table phases all go through here and so share one script: what the
    // first phase adds is what the later ones write. The profile must be set by then, which
    // write_dump checks before it starts the phases.
    Run* run = host->run;
    if (!run->script) {
        brennic::dump::Options options;
        options.kinds = run->kinds;
        options.page_size = 1000;
        // Lent as a plain pointer; the run holds the reference, and write_dump drops the script
        // while the run is still alive.
        options.cancellable = run->cancellable.get();
        run->script = std::make_unique<brennic::dump::Script>(run->profile.get(), options);
    }
    return *run->script;
}

// The dump itself. The script holds the DDL of every collected object (a database it creates is
// connected to), a blank line pair, then per database its rows and what comes after them. The file
// is replaced only when all of it was written: a failed write keeps the old file whole.
bool write_dump(CorvaneInterfaceDumperThreadRunHost* host, GError** error) {
    Run* run = host->run;
    // A GFile without a local path gives NULL here. That and an empty path end the run before
    // anything is opened.
    CString path(g_file_get_path(run->file.get()));
    if (!path || !path.get()[0]) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_FILENAME, _("No file to write the dump to."));
        return false;
    }
    // The profile is missing when the connection had no server to clone it from; the worker could
    // not open connections of its own.
    if (!run->profile) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, _("The connection has not been opened."));
        return false;
    }
    GCancellable* cancellable = run->cancellable.get();
    brennic::data::FileReplacement replacement;
    if (!replacement.open(path.get(), cancellable, error)) return false;
    // Gathers the many small pieces of a script into blocks of 64 KiB before they reach the file.
    auto out = adopt(g_buffered_output_stream_new_sized(replacement.stream(), 64 * 1024));
    // A filter stream normally closes the stream below it when it is closed or freed. That stream
    // belongs to `replacement`, which still has to commit it or drop it, so it must stay open.
    g_filter_output_stream_set_close_base_stream(G_FILTER_OUTPUT_STREAM(out.get()), FALSE);
    // The order matters: the schema phase fills the script that the data phase writes from. The
    // chain stops at the first failure, and `error` then holds the reason of that step.
    const bool ok = corvane_interface_dumper_thread_run_host_build_script_schema(host, out.get(), error) && write(out.get(), "\n\n", error) &&
                    corvane_interface_dumper_thread_run_host_build_script_data(host, out.get(), error);
    // Must be copied before the reset on the next line, as the list belongs to the script. It is
    // taken on failure too, so the closing messages can name what was left out either way.
    if (run->script) run->left_out = run->script->left_out();
    run->script.reset();  // its connections end with it
    // A dump stopped on the way (its window closed) keeps the old file: the new one is dropped.
    if (!ok) return false;
    // So does a dump that met an error on the way (an object or a table it could not read, a server
    // that went away or refused the connection): what it wrote is not the dump asked for, and a good
    // dump kept under that name would be lost.
    Progress* p = run->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    const guint64 errors = p->error_count;
    corvane_brennic_contracts_thread_progress_unlock(p);
    // Reached when the script was written to its end but some objects failed. The code
    // PARTIAL_INPUT is a signal to thread_func, which then knows that these errors are counted
    // already.
    if (errors > 0) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT,
                    g_dngettext("corvane", "%llu error on the way", "%llu errors on the way", gulong(errors)),
                    static_cast<unsigned long long>(errors));
        return false;
    }
    // Closing flushes what is still in the buffer, and a full disk may show only then. The commit
    // comes second and is skipped when the close fails, so a truncated script does not replace the
    // old file.
    return g_output_stream_close(out.get(), nullptr, error) && replacement.commit(cancellable, error);
}

// ---- The tree

Connection* connection_for(Self* self, const std::string& database, GError** error) {
    // Finds the connection through which a database's catalogue can be read; the result is not
    // owned by the caller. The window's own connection serves the server's initial database, and
    // others are opened once and kept in `browsing` until finalize.
    auto* p = priv(self)->p;
    auto* server = p->connection ? corvane_brennic_contracts_database_iconnection_get_server(p->connection.get()) : nullptr;
    if (!server || database == str_or(corvane_providers_contracts_server_get_initial(server))) return p->connection.get();
    // Another database's catalogue is read through a connection to it.
    auto found = p->browsing.find(database);
    if (found != p->browsing.end()) return found->second.get();
    // A failed attempt is not stored, so the next request for the same database tries to connect
    // again.
    auto c = brennic::open_own_connection(server, database.c_str(), error);
    if (!c) return nullptr;
    return p->browsing.emplace(database, std::move(c)).first->second.get();
}

// Writes straight into the message view, so it belongs on the main thread; the worker offers its
// lines through the progress object instead. Without an error the line holds just the time.
void append_message(Self* self, const GError* error) {
    std::string line = now_text() + " " + (error ? error->message : "") + "\n";
    corvane_interface_editor_code_view_append(priv(self)->p->view.messages, line.c_str());
}

// The callback GtkTreeListModel uses to get the rows below an item; `data` is the window. NULL
// makes the item a leaf, while a returned list passes to GTK. GTK may ask again for the same item,
// for instance when it is collapsed and reopened, and an item marked as filled is then not read
// from the server again.
GListModel* children(gpointer item, gpointer data) {
    auto* self = static_cast<Self*>(data);
    Kind kind = kind_of(item);
    if (kind != Kind::Database && kind != Kind::Schema) return nullptr;
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item);
    if (!filled(item)) {
        Error error;
        // A schema is read through the connection of the database it lies in, not by its own name.
        const std::string database = kind == Kind::Database ? name_of(item) : str_or(corvane_brennic_meta_model_meta_object_get_database(meta));
        Connection* c = connection_for(self, database, error.out());
        auto adapter = c ? adopt(corvane_brennic_contracts_database_iconnection_adapter(c)) : Ref<CorvaneBrennicContractsDatabaseIAdaptable>();
        bool ok = adapter && (kind == Kind::Database ? corvane_brennic_contracts_database_iadaptable_fill_meta_database(
                                                           adapter.get(), CORVANE_BRENNIC_META_MODEL_META_DATABASE(item), FALSE, error.out())
                                                     : corvane_brennic_contracts_database_iadaptable_fill_meta_schema(
                                                           adapter.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item), FALSE, error.out()));
        // A failed connection and a failed read both end here: the reason goes to the messages and
        // the item shows no children.
        if (!ok) {
            append_message(self, error.get());
            return nullptr;
        }
    }
    // The list is new for each call but holds the meta model's own objects, so ticks survive
    // collapsing and reopening a row.
    auto* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    // Ticking a database that is not loaded can mark only the database itself; its schemas take
    // over the tick here when they first appear. Under an unticked parent the children keep the
    // marks they have.
    bool state = ticked(item);
    auto add = [&](GObject* child) {
        if (state) set_tick(child, true);
        g_list_store_append(store, child);
    };
    if (kind == Kind::Database) {
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(item)), add);
    } else {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item);
        each(corvane_brennic_meta_model_meta_schema_get_tables(schema), add);
        each(corvane_brennic_meta_model_meta_schema_get_views(schema), add);
        each(corvane_brennic_meta_model_meta_schema_get_functions(schema), add);
    }
    return G_LIST_MODEL(store);
}

// Marks an object and whatever is already loaded below it: a database recurses into its schemas,
// and a schema marks its tables, views and functions. Parts not loaded yet get a tick from
// `children` later.
void travel_down(gpointer object, bool state) {
    set_tick(object, state);
    switch (kind_of(object)) {
    case Kind::Database:
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(object)),
             [&](GObject* s) { travel_down(s, state); });
        break;
    case Kind::Schema: {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(object);
        for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema), corvane_brennic_meta_model_meta_schema_get_views(schema),
                                   corvane_brennic_meta_model_meta_schema_get_functions(schema)})
            each(list, [&](GObject* o) { set_tick(o, state); });
        break;
    }
    default: break;
    }
}

// Declared ahead because refresh_switches needs the handler's address to block it, while the
// handler itself calls refresh_switches.
void selection_changed(GtkSwitch* widget, GParamSpec*, Self* self);

// Shows every bound switch's object mark again (a tick changes rows below and above it).
void refresh_switches(Self* self) {
    // Rows scrolled out of sight have no bound switch and are not touched; bind_selection reads
    // their mark when they come back.
    for (GtkWidget* w : priv(self)->p->switches) {
        auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(w), kListItem));
        gpointer item = row ? gtk_tree_list_row_get_item(row) : nullptr;
        // Without the block, setting the switch would run the handler as if the user had clicked.
        // After unticking one table, the switch of its database would go off, and its handler
        // would then clear the marks of all the other tables too.
        g_signal_handlers_block_by_func(w, reinterpret_cast<gpointer>(selection_changed), self);
        gtk_switch_set_active(GTK_SWITCH(w), ticked(item));
        g_signal_handlers_unblock_by_func(w, reinterpret_cast<gpointer>(selection_changed), self);
        // gtk_tree_list_row_get_item returns a new reference, which has to be given back.
        if (item) g_object_unref(item);
    }
}

// Carries one click through the tree: marks below, then above, then the visible switches. Say the
// table "orders" is unticked in the ticked schema "public" of the ticked database "shop":
// "orders", "public" and "shop" lose their marks, while the other loaded tables of "public" keep
// theirs and are later collected one by one.
void selection_changed(GtkSwitch* widget, GParamSpec*, Self* self) {
    auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(widget), kListItem));
    if (!row) return;
    const gboolean state = gtk_switch_get_active(widget);
    corvane_interface_dumper_travel_down_and_update_state(self, row, state);
    corvane_interface_dumper_travel_up_and_update_state(self, row, state);
    refresh_switches(self);
}

void setup_object(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* expander = gtk_tree_expander_new();
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(label), 30);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), label);
    gtk_list_item_set_child(item, expander);
}
void bind_object(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    // The tree model is made without passthrough, so a list item holds a GtkTreeListRow; the meta
    // object is one step further, behind gtk_tree_list_row_get_item.
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gtk_tree_expander_set_list_row(expander, row);
    gpointer object = gtk_tree_list_row_get_item(row);
    std::string text = CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object) ? name_of(object) : G_OBJECT_TYPE_NAME(object);
    gtk_label_set_text(GTK_LABEL(gtk_tree_expander_get_child(expander)), text.c_str());
    g_object_unref(object);
}
void setup_type(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(label), 15);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}
void bind_type(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gpointer object = gtk_tree_list_row_get_item(row);
    // The type name stays as the text for an object of kind Other; the listed kinds replace it
    // with a translated word.
    const char* text = G_OBJECT_TYPE_NAME(object);
    switch (kind_of(object)) {
    case Kind::Database: text = _("Database"); break;
    case Kind::Schema: text = _("Schema"); break;
    case Kind::Table: text = _("Table"); break;
    case Kind::View: text = _("View"); break;
    case Kind::Function: text = _("Function"); break;
    case Kind::Other: break;
    }
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), text);
    g_object_unref(object);
}
void setup_selection(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* sw = gtk_switch_new();
    gtk_widget_set_halign(sw, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
    gtk_list_item_set_child(item, sw);
}
void bind_selection(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    GtkWidget* sw = gtk_list_item_get_child(item);
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gpointer object = gtk_tree_list_row_get_item(row);
    // Set before the signal is connected, so that showing a stored mark is not taken for a click.
    // Swapping the two steps would start a walk through the tree whenever a reused switch had to
    // change.
    gtk_switch_set_active(GTK_SWITCH(sw), ticked(object));
    g_object_unref(object);
    // The switch holds a reference to its row until unbind, since the handler and refresh_switches
    // look the row up from the widget.
    g_object_set_data_full(G_OBJECT(sw), kListItem, g_object_ref(row), g_object_unref);
    g_signal_connect(sw, "notify::active", G_CALLBACK(selection_changed), self);
    priv(self)->p->switches.insert(sw);
}
// GTK reuses a list item for other rows, so everything bind added is taken back. A handler left
// connected would run twice per click after the next bind, and a switch left in the set could be
// used after the widget is gone.
void unbind_selection(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    GtkWidget* sw = gtk_list_item_get_child(item);
    g_signal_handlers_disconnect_by_func(sw, reinterpret_cast<gpointer>(selection_changed), self);
    g_object_set_data(G_OBJECT(sw), kListItem, nullptr);
    priv(self)->p->switches.erase(sw);
}

// Adds a column whose cells come from the given callbacks, each called with the window as its
// data; `unbind` may be NULL for cells that keep no connection to their row.
void add_column(Self* self, const char* title, bool expand, GCallback setup, GCallback bind, GCallback unbind) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", setup, self);
    g_signal_connect(factory, "bind", bind, self);
    if (unbind) g_signal_connect(factory, "unbind", unbind, self);
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_column_set_expand(column, expand);
    gtk_column_view_append_column(priv(self)->repository, column);
    // The column took over the factory, so that needs no unref; the view holds its own reference
    // to the column, so the one from creation is given up.
    g_object_unref(column);
}

// ---- The save dialog

void file_clicked(GtkButton*, Self* self) {
    // Choosing a path also refreshes the title, which shows the file name. The flags text that
    // comes back is not needed here and is freed.
    sr::choose_path(GTK_WINDOW(self), &priv(self)->p->view, priv(self)->entry_row_filepath, priv(self)->p->connection.get(), true,
                    [self] { g_free(corvane_interface_dumper_update_expander_title(self)); });
}

// A dump whose file could not be written says so over the window, not only among the messages.
void show_failure(Self* self) {
    // Called through view.ended, which init sets.
    if (!priv(self)->p->host) return;
    Run* run = priv(self)->p->host->run;
    corvane_brennic_contracts_thread_progress_lock(run->progress);
    // Copied under the lock, because the worker writes it under the same lock; the dialog is then
    // built without holding the worker up. An empty text means the dump was written.
    const std::string failure = run->failure;
    corvane_brennic_contracts_thread_progress_unlock(run->progress);
    if (failure.empty()) return;
    // What failed in the heading; why, and what became of the file, below it.
    auto alert = adopt(corvane_interface_compat_alert_dialog_new(_("The dump could not be written")));
    corvane_interface_compat_alert_dialog_set_detail(alert.get(), failure.c_str());
    corvane_interface_compat_alert_dialog_show(alert.get(), GTK_WINDOW(self));
}

// Refreshes the title after an edit of the path or a flipped switch; the returned flags are a new
// string and must be freed.
void changed(Self* self) { g_free(corvane_interface_dumper_update_expander_title(self)); }
void start_clicked(Self* self) { corvane_interface_dumper_button_start_handler(self); }

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_DUMPER(object);
    sr::stop_run(&priv(self)->p->view);  // a window that goes stops its dump
    priv(self)->p->view.disposed = true;
    // Emptied before the parent class destroys the child widgets, so no pointer to a dead switch
    // remains. An unbind that arrives during that teardown finds nothing to erase, which does no
    // harm, and `p` itself lives on until finalize.
    priv(self)->p->switches.clear();
    G_OBJECT_CLASS(corvane_interface_dumper_parent_class)->dispose(object);
    // Dispose can run more than once; clearing the pointer makes the second pass harmless.
    g_clear_object(&priv(self)->tree);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_DUMPER(object);
    // Gives up the window's reference. A worker that is still winding down has its own, which it
    // drops as its last act.
    if (priv(self)->p->host) corvane_interface_dumper_thread_run_host_unref(priv(self)->p->host);
    // These connections were opened by this window, so it closes them. The one passed to
    // initialize belongs to the caller as well and is just released, not closed.
    for (auto& [name, c] : priv(self)->p->browsing) corvane_brennic_contracts_database_iconnection_close(c.get());
    corvane_brennic_contracts_thread_progress_unref(priv(self)->p->view.progress);
    delete priv(self)->p;
    G_OBJECT_CLASS(corvane_interface_dumper_parent_class)->finalize(object);
}

CorvaneInterfaceCompatSwitchRow* switch_row(const char* title) {
    auto* row = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_action_row_add_prefix(ADW_ACTION_ROW(row), gtk_image_new_from_icon_name("media-playlist-shuffle-symbolic"));
    // The kinds start switched on, and since the "notify::active" handlers are connected later,
    // this first change triggers no title update.
    corvane_interface_compat_switch_row_set_active(row, TRUE);
    return row;
}

}  // namespace

static void corvane_interface_dumper_class_init(CorvaneInterfaceDumperClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->dispose = dispose;
    object_class->finalize = finalize;
    object_class->get_property = [](GObject* object, guint id, GValue* value, GParamSpec* pspec) {
        // The one property, read-only; it is NULL until initialize has run.
        if (id == 1) g_value_set_object(value, priv(CORVANE_INTERFACE_DUMPER(object))->p->connection.get());
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    };
    // The connection the window reads its objects from (set by initialize).
    g_object_class_install_property(object_class, 1,
                                    g_param_spec_object("connection", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                                        static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    // Escape closes the window as "Close" does (asking first while a dump runs).
    corvane::ui::close_on_escape(GTK_WIDGET_CLASS(klass));
}

static void corvane_interface_dumper_init(Self* self) {
    // Comes first, because the helpers called below reach their state through priv(self)->p.
    priv(self)->p = new DumperPrivate;
    auto* p = priv(self)->p;
    p->view.format = sr::summary_format();
    p->view.progress = corvane_brennic_contracts_thread_progress_new();
    p->view.ended = [self] { show_failure(self); };

    auto* window = GTK_WINDOW(self);
    GtkWidget* box = sr::window_box(window, _("Dump and Transform"), 600, 650);

    // Created without a model; initialize puts the tree in. The column view takes ownership of it
    // on the next line.
    priv(self)->selection = gtk_single_selection_new(nullptr);
    priv(self)->repository = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(priv(self)->selection)));
    gtk_column_view_set_show_column_separators(priv(self)->repository, TRUE);
    gtk_column_view_set_show_row_separators(priv(self)->repository, TRUE);
    gtk_column_view_set_enable_rubberband(priv(self)->repository, FALSE);
    gtk_column_view_set_reorderable(priv(self)->repository, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(priv(self)->repository), "data-table");
    add_column(self, _("Object"), true, G_CALLBACK(setup_object), G_CALLBACK(bind_object), nullptr);
    add_column(self, _("Type"), true, G_CALLBACK(setup_type), G_CALLBACK(bind_type), nullptr);
    add_column(self, _("Selection"), false, G_CALLBACK(setup_selection), G_CALLBACK(bind_selection), G_CALLBACK(unbind_selection));
    GtkWidget* tree_scroll = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(tree_scroll, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(tree_scroll), GTK_WIDGET(priv(self)->repository));
    gtk_box_append(GTK_BOX(box), tree_scroll);

    GtkWidget* settings = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    GtkWidget* group = adw_preferences_group_new();
    priv(self)->combo_row_vendor = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(priv(self)->combo_row_vendor), _("Database type"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(priv(self)->combo_row_vendor), "x-office-document-symbolic");
    const char* vendors[] = {"PostgreSQL", nullptr};
    auto* vendor_list = gtk_string_list_new(vendors);
    adw_combo_row_set_model(priv(self)->combo_row_vendor, G_LIST_MODEL(vendor_list));
    g_object_unref(vendor_list);
    adw_combo_row_set_selected(priv(self)->combo_row_vendor, 0);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(priv(self)->combo_row_vendor));

    priv(self)->expander_parameters = ADW_EXPANDER_ROW(adw_expander_row_new());
    adw_expander_row_set_icon_name(priv(self)->expander_parameters, "emblem-documents-symbolic");
    priv(self)->entry_row_filepath = sr::path_row(_("SQL filename"), "document-save-symbolic", _("Save file"), G_CALLBACK(file_clicked), self);
    g_signal_connect_swapped(priv(self)->entry_row_filepath, "changed", G_CALLBACK(changed), self);
    adw_expander_row_add_row(priv(self)->expander_parameters, GTK_WIDGET(priv(self)->entry_row_filepath));
    // Same order as switch_dump_sql and the flag words in update_expander_title.
    const char* titles[] = {_("DDL: Database"), _("DDL: Schema"), _("DDL: Table"), _("DDL: User view"), _("DDL: Function / Procedure")};
    for (int i = 0; i < 5; i++) {
        priv(self)->switch_dump_sql[i] = switch_row(titles[i]);
        g_signal_connect_swapped(priv(self)->switch_dump_sql[i], "notify::active", G_CALLBACK(changed), self);
        adw_expander_row_add_row(priv(self)->expander_parameters, GTK_WIDGET(priv(self)->switch_dump_sql[i]));
    }
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(priv(self)->expander_parameters));
    gtk_box_append(GTK_BOX(settings), group);
    gtk_box_append(GTK_BOX(settings), sr::summary_group(&p->view, false));
    gtk_box_append(GTK_BOX(settings), sr::message_group(&p->view));
    // The dump's messages are plain text (times, counts and the server's words), not SQL.
    corvane_interface_editor_code_view_set_language(p->view.messages, "");
    GtkWidget* settings_scroll = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(settings_scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(settings_scroll, -1, 350);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(settings_scroll), settings);
    gtk_box_append(GTK_BOX(box), settings_scroll);

    GtkWidget* buttons = sr::button_row(window, _("Dump"), G_CALLBACK(start_clicked));
    gtk_box_append(GTK_BOX(box), buttons);
    // Relies on the start button being the first child of the row. The start handler disables this
    // button, and the bindings below follow it.
    p->view.button = gtk_widget_get_first_child(buttons);
    // A one-way binding: the path and the DDL switches are locked whenever the start button is, so
    // the settings on screen stay those of the running dump.
    g_object_bind_property(p->view.button, "sensitive", priv(self)->entry_row_filepath, "sensitive", G_BINDING_SYNC_CREATE);
    for (auto* row : priv(self)->switch_dump_sql) g_object_bind_property(p->view.button, "sensitive", row, "sensitive", G_BINDING_SYNC_CREATE);
    sr::ask_before_close(window, &p->view, _("The dump is still running. Stop it and close the window?"),
                         _("The file keeps what it held before the dump."), _("The dump has finished. Close the window?"));
}

Self* corvane_interface_dumper_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_TYPE_DUMPER), nullptr);
    return CORVANE_INTERFACE_DUMPER(g_object_new(object_type, nullptr));
}

Self* corvane_interface_dumper_new(void) { return corvane_interface_dumper_construct(CORVANE_INTERFACE_TYPE_DUMPER); }

// Gives the window its connection and fills the top level of the tree with the server's databases.
// It is to be called after the window is made, since the start handler returns at once without a
// connection. The query runs in the calling thread.
void corvane_interface_dumper_initialize(Self* self, Connection* connection, const gchar* database, const gchar* schema, const gchar* object) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    auto* p = priv(self)->p;
    p->connection = retain(connection);
    p->database = database;
    p->schema = schema;
    p->object = object;
    g_object_notify(G_OBJECT(self), "connection");
    g_free(corvane_interface_dumper_update_expander_title(self));
    auto* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    Error error;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    // Filled in by show_databases: the column of the result that holds the database name.
    gint column = 0;
    CString sql_text(statement ? corvane_brennic_contracts_database_istatement_show_databases(statement.get(), &column) : nullptr);
    auto model = sql_text ? adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql_text.get(), FALSE, error.out()))
                          : Ref<CorvaneProvidersContractsTableModel>();
    // Without a statement or a result, the message view gets a line and the tree is still built,
    // just without rows.
    if (!model) {
        append_message(self, error.get());
    } else {
        std::string scratch;
        for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model.get())); r < n; r++) {
            // The text may point into the model or into `scratch`, so it is copied into a string
            // of its own before the C call, which needs a terminated text. A cell without text
            // gives an empty name.
            auto name = dravon::table_model_cell_text(model.get(), r, guint(column), scratch);
            // Carries just a name at this point; the schemas are read by `children` when the row
            // is asked for them.
            auto db = adopt(corvane_brennic_meta_model_meta_database_new_with_name(name ? std::string(*name).c_str() : ""));
            g_list_store_append(store, db.get());
        }
    }
    // Drops the tree of an earlier call, so initialize may be called again for another connection.
    g_clear_object(&priv(self)->tree);
    // The tree takes over `store`. The first FALSE makes its items GtkTreeListRow, on which the
    // bind functions and the travel functions depend; the second keeps rows collapsed, so
    // databases are not all opened at once.
    priv(self)->tree = gtk_tree_list_model_new(G_LIST_MODEL(store), FALSE, FALSE, children, self, nullptr);
    gtk_single_selection_set_model(priv(self)->selection, G_LIST_MODEL(priv(self)->tree));
}

Connection* corvane_interface_dumper_get_connection(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    return priv(self)->p->connection.get();
}

// Does two things at once: it shows the path and the enabled kinds in the expander, and it returns
// those kinds as a new string, for instance "TABLE, VIEW", which the caller must free. The start
// handler passes that string on to the run.
gchar* corvane_interface_dumper_update_expander_title(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    // These words are compared literally in kinds_of and are therefore not translated.
    const char* kinds[] = {"DATABASE", "SCHEMA", "TABLE", "VIEW", "FUNCTION"};
    std::string flags;
    for (int i = 0; i < 5; i++)
        if (corvane_interface_compat_switch_row_get_active(priv(self)->switch_dump_sql[i])) flags += std::string(kinds[i]) + ", ";
    // Cuts the separator after the last word: "TABLE, VIEW, " has 13 characters and becomes
    // "TABLE, VIEW" with 11. With no kind enabled the text is empty and stays so.
    if (flags.size() >= 2) flags.resize(flags.size() - 2);
    // The row reads its title as Pango markup, so a file name such as "a&b.sql" has to be escaped
    // or it would not be shown properly.
    CString title(g_markup_printf_escaped(_("SQL file: %s"), gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath))));
    CString subtitle(g_markup_printf_escaped(_("DDL: %s"), flags.c_str()));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(priv(self)->expander_parameters), title.get());
    adw_expander_row_set_subtitle(priv(self)->expander_parameters, subtitle.get());
    return g_strdup(flags.c_str());
}

// NULL before initialize; the tree stays owned by the window.
GtkTreeListModel* corvane_interface_dumper_get_tree(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    return priv(self)->tree;
}

void corvane_interface_dumper_travel_down_and_update_state(Self* self, GtkTreeListRow* row, gboolean state) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    g_return_if_fail(GTK_IS_TREE_LIST_ROW(row));
    // The rows below show the very objects the meta model holds: marking those marks the rows.
    auto object = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
    travel_down(object.get(), state);
}

void corvane_interface_dumper_travel_up_and_update_state(Self* self, GtkTreeListRow* row, gboolean state) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    g_return_if_fail(GTK_IS_TREE_LIST_ROW(row));
    if (state) return;  // ticking never marks what is above
    // Clears the marks of all rows above, up to the root. A parent left ticked would be collected
    // whole and bring the unticked object back into the dump.
    for (auto parent = adopt(gtk_tree_list_row_get_parent(row)); parent; parent = adopt(gtk_tree_list_row_get_parent(parent.get()))) {
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(parent.get())));
        set_tick(item.get(), false);
    }
}

// The objects to dump, in tree order: a ticked database whole; in an unticked but loaded database, a
// ticked schema whole, else its ticked tables, views and functions.
GeeArrayList* corvane_interface_dumper_collect_database_object(Self* self) {
    // Returns a new list that the caller must release; it holds a reference to each object.
    // Nothing appears twice, because the search does not go below an object that was added.
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    auto* out = gee_array_list_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT, reinterpret_cast<GBoxedCopyFunc>(g_object_ref), g_object_unref,
                                   nullptr, nullptr, nullptr);
    auto add = [&](GObject* object) { gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(out), object); };
    GListModel* roots = priv(self)->tree ? gtk_tree_list_model_get_model(priv(self)->tree) : nullptr;
    for (guint i = 0, n = roots ? g_list_model_get_n_items(roots) : 0; i < n; i++) {
        auto db = adopt(static_cast<GObject*>(g_list_model_get_item(roots, i)));
        if (ticked(db.get())) {
            add(db.get());
            // A ticked database stands for its whole content, loaded or not, so its schemas are
            // not looked at.
            continue;
        }
        // A database that was never loaded cannot have ticks below it, and reading it now is not
        // needed.
        if (!filled(db.get())) continue;
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(db.get())), [&](GObject* s) {
            if (ticked(s)) {
                add(s);
                // Leaves the lambda, which means going on to the next schema. With "public" ticked
                // and, in the unticked "audit", just the table "log" ticked, the result is
                // "public" and "log".
                return;
            }
            auto* meta = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(s);
            for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(meta), corvane_brennic_meta_model_meta_schema_get_views(meta),
                                       corvane_brennic_meta_model_meta_schema_get_functions(meta)})
                each(list, [&](GObject* o) {
                    if (ticked(o)) add(o);
                });
        });
    }
    return out;
}

// Takes a snapshot of ticks, path and kinds on the main thread and hands it to a new run host. The
// worker works from that, so ticks changed during the run do not affect it.
void corvane_interface_dumper_button_start_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    auto* p = priv(self)->p;
    if (!p->connection) return;
    // Prevents a second start during a run, and through the bindings from init also locks the path
    // and the DDL switches.
    gtk_widget_set_sensitive(p->view.button, FALSE);
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "wait");
    auto objects = adopt(corvane_interface_dumper_collect_database_object(self));
    CString flags(corvane_interface_dumper_update_expander_title(self));
    auto* vendor = GTK_STRING_OBJECT(adw_combo_row_get_selected_item(priv(self)->combo_row_vendor));
    auto file = adopt(g_file_new_for_path(gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath))));
    // Each run counts from zero.
    corvane_brennic_contracts_thread_progress_reset(p->view.progress);
    corvane_brennic_contracts_thread_progress_lock(p->view.progress);
    // A first figure, the number of collected objects. The worker raises it by the number of
    // tables once the script knows them.
    p->view.progress->total_count = guint64(gee_collection_get_size(GEE_COLLECTION(objects.get())));
    corvane_brennic_contracts_thread_progress_unlock(p->view.progress);
    auto* host = corvane_interface_dumper_thread_run_host_construct(CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, p->view.progress,
                                                                    p->connection.get(), objects.get(),
                                                                    vendor ? gtk_string_object_get_string(vendor) : "", file.get(), flags.get());
    // The host of the previous run was kept for its failure text and is no longer needed.
    if (p->host) corvane_interface_dumper_thread_run_host_unref(p->host);
    p->host = host;
    // Gives the view the means to stop the run, and does so before the worker starts, so a stop
    // request has something to act on from the beginning.
    sr::hold_run(&p->view, host->run->cancellable.get());
    corvane_interface_dumper_thread_run_host_run(host);
    sr::watch(GTK_WINDOW(self), &p->view);
}

Progress* corvane_interface_dumper_get_progress(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    return priv(self)->p->view.progress;
}

// ---- The run host

using Host = CorvaneInterfaceDumperThreadRunHost;

GType corvane_interface_dumper_thread_run_host_get_type(void) { return sr::host_type<Host>("CorvaneInterfaceDumperThreadRunHost"); }

// Copies what the worker needs out of the window's objects; it is called on the main thread by the
// start handler, and the reference it returns belongs to the caller.
Host* corvane_interface_dumper_thread_run_host_construct(GType object_type, Progress* data, Connection* connection, GeeArrayList* list_objects,
                                                         const gchar* vendor, GFile* file, const gchar* ddl_flags) {
    g_return_val_if_fail(data != NULL, nullptr);
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(list_objects != NULL, nullptr);
    g_return_val_if_fail(vendor != NULL, nullptr);
    g_return_val_if_fail(file != NULL, nullptr);
    g_return_val_if_fail(ddl_flags != NULL, nullptr);
    auto* self = static_cast<Host*>(run_host::create(object_type));
    auto* run = self->run = new Run;
    run->progress = corvane_brennic_contracts_thread_progress_ref(data);
    run->connection = retain(connection);
    // Only PostgreSQL is offered: the source's own builder and statement generator write the script.
    run->target = retain(connection);
    if (auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection))
        run->profile = adopt(corvane_providers_contracts_server_clone(server, FALSE));
    run->objects = retain(list_objects);
    // Done here and not in the worker, since the meta objects are also used by the tree on the
    // main thread.
    each(list_objects, [&](GObject* object) { run->items.push_back(item_of(object)); });
    run->vendor = vendor;
    run->file = retain(file);
    run->ddl_flags = ddl_flags;
    run->kinds = kinds_of(ddl_flags);
    return self;
}

Host* corvane_interface_dumper_thread_run_host_ref(Host* self) { return static_cast<Host*>(run_host::ref(self)); }

void corvane_interface_dumper_thread_run_host_unref(Host* self) { run_host::unref(self); }

void corvane_interface_dumper_thread_run_host_run(Host* self) {
    g_return_if_fail(self != NULL);
    run_host::run(self, "SQL Dump", reinterpret_cast<GThreadFunc>(corvane_interface_dumper_thread_run_host_thread_func));
}

// Runs the dump in the worker thread and then reports how it ended. All that the window reads
// afterwards is stored under a single hold of the lock, so whoever sees `finished` also finds the
// last messages and the failure text.
gpointer corvane_interface_dumper_thread_run_host_thread_func(Host* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    Run* run = self->run;
    run->start = g_date_time_new_now_local();
    run->started = g_get_monotonic_time();
    Progress* p = run->progress;
    Error error;
    // Called without the lock, because the steps inside take it themselves.
    const bool ok = write_dump(self, error.out());
    corvane_brennic_contracts_thread_progress_lock(p);
    p->finished = TRUE;
    p->elapsed = since(run->started);
    // What the script leaves out is said again at its end: nothing ends as done with something
    // missing unsaid.
    if (!run->left_out.empty()) {
        // Joins the names with a comma and a space; the separator goes in front of each name but
        // the first.
        std::string list;
        for (const auto& l : run->left_out) list += (list.empty() ? "" : ", ") + l;
        CString line(g_strdup_printf(_("%s Left out of the dump: %s"), now_text().c_str(), list.c_str()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    }
    if (ok) {
        CString line(g_strdup_printf(_("%s Dump work finished"), now_text().c_str()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    } else {
        // The errors met on the way are counted already; a failure that ends the dump is one more.
        if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT)) p->error_count++;
        // The sentence built below adds its own full stop, so "Disk full." is cut to "Disk full"
        // first and does not end in two.
        std::string reason = error ? error->message : "";
        while (!reason.empty() && (reason.back() == '.' || g_ascii_isspace(reason.back()))) reason.pop_back();
        CString path(g_file_get_path(run->file.get()));
        CString kept(g_strdup_printf(_("%s. The file “%s” was not written; a file there before is kept as it was."), reason.c_str(),
                                     path ? path.get() : ""));
        CString line(g_strdup_printf(_("%s Dump failed: %s"), now_text().c_str(), kept.get()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
        // Being non-empty is what makes show_failure open its dialog.
        run->failure = kept.get();
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
    // Comes last, after the unlock: this may free the host together with its run, so neither may
    // be used after it.
    corvane_interface_dumper_thread_run_host_unref(self);
    return nullptr;
}

// The first phase. It adds the objects to the script one by one and then writes all definitions.
// It has to run before the data phase, which would otherwise find an empty script.
gboolean corvane_interface_dumper_thread_run_host_build_script_schema(Host* self, GOutputStream* stream, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(stream), FALSE);
    Run* run = self->run;
    Progress* p = run->progress;
    brennic::dump::Script& script = script_of(self);
    for (const auto& item : run->items) {
        // Checked between objects, so a stop takes effect before the next one is read; the error
        // set here ends the dump.
        if (g_cancellable_set_error_if_cancelled(run->cancellable.get(), error)) return FALSE;
        Error failed;
        // A failure here is counted and reported, and the remaining objects are still tried. The
        // count makes write_dump give up the file at the end.
        script.add(item, failed.out());
        step(run, failed.get());
    }
    // Each table of the data phase is one step more.
    corvane_brennic_contracts_thread_progress_lock(p);
    // With 3 objects holding 12 tables between them the total becomes 15, of which the 3 steps
    // above are already done.
    p->total_count = run->items.size() + script.tables();
    corvane_brennic_contracts_thread_progress_unlock(p);
    return script.write_definitions(stream,
                                    [run](const GError* failed) {
                                        // Counts the error without using `step`, because
                                        // processed_count covers objects and tables, and a failed
                                        // definition on top would push it past the total.
                                        corvane_brennic_contracts_thread_progress_lock(run->progress);
                                        run->progress->error_count++;
                                        offer_error(run, failed);
                                        corvane_brennic_contracts_thread_progress_unlock(run->progress);
                                    },
                                    error);
}

// The second phase: the script goes through its tables and calls back for the rows of each, so
// counting and error handling stay in build_script_table.
gboolean corvane_interface_dumper_thread_run_host_build_script_data(Host* self, GOutputStream* stream, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(stream), FALSE);
    return script_of(self).write_rows(stream,
                                      [self](const std::string& database, const std::string& schema, const std::string& table, GOutputStream* out,
                                             GError** e) {
                                          // Built from names alone, as a carrier for the three
                                          // strings that build_script_table takes apart again.
                                          auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names(database.c_str(), schema.c_str(),
                                                                                                                  table.c_str()));
                                          return bool(corvane_interface_dumper_thread_run_host_build_script_table(self, meta.get(), out, e));
                                      },
                                      error);
}

gboolean corvane_interface_dumper_thread_run_host_build_script_table(Host* self, CorvaneBrennicMetaModelMetaTable* table, GOutputStream* stream,
                                                                     GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table), FALSE);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(stream), FALSE);
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(table);
    // Kept apart from `error`, because its domain decides below whether the dump goes on.
    Error failed;
    script_of(self).write_table(str_or(corvane_brennic_meta_model_meta_object_get_database(meta)),
                                str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)), name_of(table), stream, failed.out());
    // A table whose rows cannot be read is reported and the dump goes on; one that cannot be
    // written ends it.
    if (failed && failed->domain == G_IO_ERROR) {
        // Release hands the error over to the caller, so it is not freed a second time here. The
        // FALSE that follows ends the data phase.
        g_propagate_error(error, failed.release());
        return FALSE;
    }
    // A table counts as one step, read or not. TRUE is returned even after a read error, so the
    // next tables are still tried and their errors listed as well, although write_dump will then
    // not replace the file.
    step(self->run, failed.get());
    return TRUE;
}
