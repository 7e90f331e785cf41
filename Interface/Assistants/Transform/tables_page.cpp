/*
 * Lets the user pair each table of a source schema with a table of a target schema, and keeps the
 * pairs in the assistant's options map. A job lists the tables of both sides on a worker; back on
 * the main thread, the listings become the rows and the choices of the drop-downs. An edit in a
 * cell goes into its row first, and the row is then written to the map, so the map follows the
 * rows. A loaded profile takes the opposite way, from the map to the rows. The mapping editor
 * reads the columns in a second job and sends its text through the entry, along the same path as
 * typing.
 */
#include "Interface/Assistants/Transform/tables_page.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/Transform/options_dialog.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_job.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsTransformTablesPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Row = CorvaneProvidersContractsRowModel;

namespace {
// Column indexes into the row model. They must stay in the order in which the init function hands
// the columns to new_list, since cells are read and written by index only.
enum { COL_SOURCE, COL_SELECTED, COL_TARGET, COL_KEYS, COL_FIELDS };
}  // namespace

// Holds both plain pointers and C++ members. The page owns a reference to `selection`, `targets`
// and `model`, released in finalize; the view, the switch, `sides` and `busy` belong to the widget
// tree and are only borrowed.
struct CorvaneInterfaceAssistantsTransformTablesPagePrivate {
    GtkColumnView* view_tables;
    GtkMultiSelection* selection;
    // A weak pointer sets this to NULL when the window goes, so handlers that may run after that
    // test it first.
    Assistant* assistant;  // owns the page
    // Once filled, entry 0 is the blank choice "no target" and the table names start at 1, which
    // is why searches in this list begin at 1.
    GtkStringList* targets;
    CorvaneProvidersContractsTableModel* model;
    GtkSwitch* switch_preview;
    GtkWidget* sides;  // names the databases paired
    GtkWidget* busy;  // says that the tables are being read
    // Also tells which job is the current one: a finished job shows its result only while this
    // still points to its own cancellable.
    Ref<GCancellable> listing;  // stops the listing under way
    // Means something only while `listing` is set; it is not cleared when a listing ends.
    std::string listed_from;  // the sides the listing under way reads
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsTransformTablesPage, corvane_interface_assistants_transform_tables_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformTablesPage, corvane_interface_assistants_transform_tables_page)

namespace {

// Needs the assistant to be still there, as the map is reached through it.
GeeHashMap* options_of(Self* self) { return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant)); }
// Side "SOURCE" and field "DATABASE" read the key "OPTION|SOURCE|DATABASE".
std::string side_option(Self* self, const char* side, const char* field) { return tw::get(options_of(self), std::string("OPTION|") + side + "|" + field); }
// Source table "orders" and part "KEYS" give "table|orders|KEYS". Pairs are keyed by the source
// name, so a source table has at most one target.
std::string pair_key(const std::string& source, const char* part) { return "table|" + source + "|" + part; }

void show_error(Self* self, const char* message) {
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(priv(self)->assistant), message ? message : "", "");
}

// How a reading job reaches one side's chosen database: the side's connection when it is on that
// database, else a connection of the job's own to it (a connection reads only its own database's
// catalogue), opened and closed on the job's worker.
struct SideReader {
    // After side_reader has run, exactly one of `connection`, `profile` and `missing` is set, and
    // reach() decides by that what to do on the worker.
    std::string database, schema;
    Ref<Connection> connection;  // NULL: the job opens one with `profile`
    Ref<CorvaneProvidersContractsServer> profile;
    bool opened = false;  // `connection` is the job's own
    std::string missing;  // why the side cannot be read
    SideReader() = default;
    // A copy would share the job's own connection and close it a second time from its destructor.
    SideReader(const SideReader&) = delete;
    SideReader& operator=(const SideReader&) = delete;
    ~SideReader() { done(); }
    // Closes the job's own connection; on the worker, at the end of the job.
    void done() {
        // Only a connection that the job opened is closed; one borrowed from the window stays open
        // for the others who use it. Clearing `opened` makes a second call harmless, so the
        // destructor can follow an explicit done().
        if (opened && connection) corvane_brennic_contracts_database_iconnection_close(connection.get());
        if (opened) connection = nullptr;
        opened = false;
    }
};

// Runs on the main thread before the job starts. It takes the options and the connection out of
// the page, so that the worker has no need to touch the page or the map.
void side_reader(Self* self, bool target, SideReader& reader) {
    auto* d = priv(self);
    const char* side = target ? "TARGET" : "SOURCE";
    reader.database = side_option(self, side, "DATABASE");
    reader.schema = side_option(self, side, "SCHEMA");
    Connection* given = target ? corvane_interface_assistants_transform_transform_assistant_get_server_target(d->assistant)
                               : corvane_interface_assistants_transform_transform_assistant_get_server_source(d->assistant);
    if (!given) {
        reader.missing = target ? _("The target connection has not been opened.") : _("The source connection has not been opened.");
        return;
    }
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(given);
    const char* own = server ? corvane_providers_contracts_server_get_initial(server) : nullptr;
    // With a connection on "app", choosing "app" or no database shares that connection, while
    // choosing "sales" keeps just the server profile, from which reach() opens another one.
    // Without a server there is no profile to open from, so the given connection is used as it is.
    if (reader.database.empty() || !server || g_strcmp0(own, reader.database.c_str()) == 0) reader.connection = retain(given);
    else reader.profile = retain(server);
}

// On the job's worker: the side's connection, opening the job's own when the side's is on another
// database.
Connection* reach(SideReader& reader, GError** error) {
    // The reason found on the main thread becomes an ordinary error here, so an unopened side is
    // reported in the same way as a failed query.
    if (!reader.missing.empty()) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, reader.missing.c_str());
        return nullptr;
    }
    // A further call gets the connection already opened. When opening fails `opened` stays false,
    // and done() then has nothing to close.
    if (!reader.connection) {
        reader.connection = brennic::open_own_connection(reader.profile.get(), reader.database.c_str(), error);
        reader.opened = static_cast<bool>(reader.connection);
    }
    return reader.connection.get();
}

// On the job's worker: the side's table names, in the listing's order; false with the error when the
// listing failed.
bool list_tables(SideReader& reader, std::vector<std::string>& names, std::string& sql_out, GCancellable* cancellable, GError** error) {
    Connection* connection = reach(reader, error);
    if (!connection) return false;
    // A stop closes the job's own connection (a wait for a lock included); the side's connection is
    // the window's, which closing the window closes.
    brennic::pg::CloseOnCancel stop(reader.opened ? cancellable : nullptr, connection);
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    // The statement tells through `column` which column of its result holds the table name; the
    // loop below reads only that one.
    gint column = 0;
    CString sql(corvane_brennic_contracts_database_istatement_show_tables(statement.get(), reader.database.c_str(), reader.schema.c_str(), &column));
    // Handed out before the query runs, so the debug log has the text even when the query fails.
    sql_out = sql ? sql.get() : "";
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql_out.c_str(), FALSE, error));
    if (!model) return false;
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
    for (guint r = 0; r < rows; r++) {
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model.get(), column, gint(r)));
        CString name(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        // A value that is missing still adds a name, an empty one, so the names keep one entry per
        // result row.
        names.emplace_back(name ? name.get() : "");
    }
    return true;
}

// Compares names exactly, letter case included, and passes over the blank entry 0. It walks the
// whole list in the worst case, and filling the page calls it for the source rows one by one.
bool is_target(Self* self, const std::string& name) {
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(priv(self)->targets));
    for (guint i = 1; i < n; i++)
        if (name == gtk_string_list_get_string(priv(self)->targets, i)) return true;
    return false;
}

// Writes the row's pair into the options map: the pair takes part while it is ticked with a target.
void write_pair(Self* self, Row* row) {
    if (!priv(self)->assistant) return;
    GeeHashMap* options = options_of(self);
    const std::string source = pl::text_at(row, COL_SOURCE);
    const std::string target = pl::text_at(row, COL_TARGET);
    // A row that is unticked or has no target loses all three keys, but its texts stay in the row.
    // Unticking "orders" therefore removes "table|orders|KEYS" from the map, and ticking it again
    // writes the same key mapping back.
    if (!pl::bool_at(row, COL_SELECTED) || target.empty()) {
        for (const char* part : {"NAME", "KEYS", "FIELDS"}) tw::unset(options, pair_key(source, part));
        return;
    }
    tw::put(options, pair_key(source, "NAME"), target);
    // An empty mapping is kept as an absent key: removing it makes sure that an earlier text does
    // not outlive the user clearing the entry.
    for (auto [part, index] : {std::pair{"KEYS", COL_KEYS}, std::pair{"FIELDS", COL_FIELDS}}) {
        const std::string text = pl::text_at(row, index);
        if (text.empty()) tw::unset(options, pair_key(source, part));
        else tw::put(options, pair_key(source, part), text);
    }
}

// Whether the map holds any pair key (a profile, or this page's own earlier writes).
bool map_has_pairs(Self* self) {
    bool found = false;
    auto keys = adopt(gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options_of(self))));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(keys.get())));
    // One key is enough for the answer, so the walk ends at the first match. The iterator hands
    // out a string of its own for each key, which CString frees.
    while (!found && gee_iterator_next(it.get())) {
        CString key(static_cast<gchar*>(gee_iterator_get(it.get())));
        found = g_str_has_prefix(key.get(), "table|");
    }
    return found;
}

// Removes the pair keys of tables the source does not list.
void drop_stale_keys(Self* self, const std::set<std::string>& sources) {
    GeeHashMap* options = options_of(self);
    // The keys are gathered first and removed after the walk, because a Gee iterator does not
    // survive a change to its map.
    std::vector<std::string> stale;
    auto keys = adopt(gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options)));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(keys.get())));
    while (gee_iterator_next(it.get())) {
        CString raw(static_cast<gchar*>(gee_iterator_get(it.get())));
        std::string key = raw ? raw.get() : "";
        if (key.rfind("table|", 0) != 0) continue;
        // The table name lies between the prefix and the last bar. In "table|orders|NAME" that bar
        // is at 12, so six characters from position 6 give "orders". Taking the last bar keeps a
        // name that itself holds a bar whole: "table|a|b|KEYS" gives "a|b". A key with no name in
        // between is left alone.
        const size_t bar = key.rfind('|');
        if (bar <= 6 || sources.count(key.substr(6, bar - 6))) continue;
        stale.push_back(key);
    }
    for (const auto& key : stale) tw::unset(options, key);
}

// Sets a row from the pair keys in the map (a loaded profile); the row's own target must exist.
void row_from_map(Self* self, Row* row) {
    GeeHashMap* options = options_of(self);
    const std::string source = pl::text_at(row, COL_SOURCE);
    const std::string target = tw::get(options, pair_key(source, "NAME"));
    // A target that the target schema does not list unticks the row and blanks its target, though
    // the mapping texts are still loaded. The write_pair that follows in both callers then takes
    // such a pair out of the map.
    const bool on = !target.empty() && is_target(self, target);
    pl::set_bool_at(row, COL_SELECTED, on);
    pl::set_text_at(row, COL_TARGET, on ? target : "");
    pl::set_text_at(row, COL_KEYS, tw::get(options, pair_key(source, "KEYS")));
    pl::set_text_at(row, COL_FIELDS, tw::get(options, pair_key(source, "FIELDS")));
}

// Each row is read from the map and written straight back, which cleans the map of pairs whose
// target is not listed. The view is told once, after the last row is set.
void apply_map(Self* self) {
    auto* d = priv(self);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(d->model));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(pl::row_at(d->model, i));
        row_from_map(self, row.get());
        write_pair(self, row.get());
    }
    pl::announce_all(d->model);
}

// Fills the page from the two listings.
void fill(Self* self, const std::vector<std::string>& sources, const std::vector<std::string>& targets) {
    auto* d = priv(self);
    // The list is emptied and refilled rather than replaced, since the drop-downs already made
    // hold this very object. It has to be filled before the rows, because is_target looks the
    // names up in it.
    gtk_string_list_splice(d->targets, 0, g_list_model_get_n_items(G_LIST_MODEL(d->targets)), nullptr);
    gtk_string_list_append(d->targets, "");
    for (const auto& name : targets) gtk_string_list_append(d->targets, name.c_str());
    corvane_providers_contracts_table_model_clear(d->model, FALSE);
    // Asked once, before the loop: write_pair adds keys to the map as the rows are made, so asking
    // later would find the page's own new pairs and take them for given ones.
    const bool from_map = map_has_pairs(self);
    drop_stale_keys(self, std::set<std::string>(sources.begin(), sources.end()));
    for (const auto& name : sources) {
        auto row = adopt(pl::blank_row(d->model));
        pl::set_text_at(row.get(), COL_SOURCE, name);
        if (from_map) {
            row_from_map(self, row.get());
        } else if (is_target(self, name)) {
            // With no pairs in the map, tables of the same name are paired from the start:
            // "orders" goes to "orders", while a source table without a namesake stays unticked
            // and without a target.
            pl::set_bool_at(row.get(), COL_SELECTED, true);
            pl::set_text_at(row.get(), COL_TARGET, name);
        }
        corvane_providers_contracts_table_model_append(d->model, row.get());
        write_pair(self, row.get());
    }
}

// The sides a listing reads.
std::string sides_of(Self* self) { return tw::choices_of(priv(self)->assistant, "OPTION|SOURCE|") + tw::choices_of(priv(self)->assistant, "OPTION|TARGET|"); }

// Lists the tables of both sides on a worker, as a job of the window; the page fills (and completes)
// once both listings are there.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    // Returns at once; the page is filled later by the completion below. It leaves the page's
    // state alone until both listings have succeeded, so a stopped, failed or empty listing never
    // marks the page completed.
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(page);
    auto* d = priv(self);
    if (!d->assistant) return;
    // A listing of these very sides under way serves (shown again meanwhile); one of others is stopped.
    const std::string sides = sides_of(self);
    if (d->listing && d->listed_from == sides) return;
    // The stopped job still runs its completion, which finds another job in `listing` and leaves
    // the page alone.
    if (d->listing) g_cancellable_cancel(d->listing.get());
    d->listed_from = sides;
    struct Listing {
        SideReader source, target;
        std::vector<std::string> sources, targets;
        std::string source_sql, target_sql;
        bool ok = false;
        Error error;
    };
    // Shared by the worker and the completion, so the names and the error live until both are done
    // with them. The completion reads them only after the worker has finished.
    auto listing = std::make_shared<Listing>();
    side_reader(self, false, listing->source);
    side_reader(self, true, listing->target);
    tw::show_busy(d->busy, _("Reading the tables of the two schemas…"));
    // The completion must know its own job's cancellable, which run_job returns only after the
    // completion has been handed to it. This shared holder is captured empty and filled by the
    // assignment.
    auto job = std::make_shared<Ref<GCancellable>>();
    *job = pl::run_job(
        CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant),
        {_("The tables are still being read. Stop reading and close the window?"), _("It only reads the two databases: nothing has been changed."),
         _("The tables have been read. Close the window?")},
        [listing](GCancellable* cancellable) {
            auto& l = *listing;
            // Each step runs only if the one before it succeeded, so the error is set at most
            // once. The check in the middle keeps a stop that came during the source listing from
            // starting the one of the target.
            l.ok = list_tables(l.source, l.sources, l.source_sql, cancellable, l.error.out()) &&
                   !g_cancellable_set_error_if_cancelled(cancellable, l.error.out()) &&
                   list_tables(l.target, l.targets, l.target_sql, cancellable, l.error.out());
            // Closed here on the worker and not left to the destructor, which would run wherever
            // the last holder of the listing lets go, possibly on the main thread.
            l.source.done();
            l.target.done();
        },
        [self = retain(self), listing, job](bool stopped) {
            auto* d = priv(self.get());
            // A page gone, or a listing that a newer one took over, shows nothing.
            if (!tw::in_window(GTK_WIDGET(self.get()), d->assistant) || d->listing != *job) return;
            // Cleared before the result is looked at, so that after a stop or a failure the next
            // call to initialize starts a new listing.
            d->listing = nullptr;
            tw::show_busy(d->busy, nullptr);
            // Comes before the error test: a stop leaves an error behind as well, and the user who
            // asked for it needs no message box.
            if (stopped) return;
            // The listing queries are the program's own reads, not a fault: the main log keeps them at
            // debug level, and nothing reaches the terminal.
            corvane_brennic_foundation_logging_service_debug(nullptr, "%s:%d: Source: %s\nTarget: %s", __FILE__, __LINE__,
                                                             listing->source_sql.c_str(), listing->target_sql.c_str());
            if (!listing->ok) {
                show_error(self.get(), listing->error ? listing->error->message : "");
                return;
            }
            // Nothing to pair: the page stays incomplete and is read again the next time it shows.
            // An empty schema is the user's choice, not a fault of the program: a warning, never a
            // critical.
            if (listing->sources.empty()) {
                corvane_warning("the source schema lists no table");
                return;
            }
            // The rows and their keys in the map are in place before the page is marked completed,
            // so whoever acts on that state finds the pairs. A target schema without tables also
            // gets here, with all rows unticked.
            fill(self.get(), listing->sources, listing->targets);
            corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self.get()),
                                                             CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
        });
    d->listing = *job;
}

// A loaded profile: the rows show its pairs.
void profile_loaded(Assistant*, Self* self) {
    // With no rows yet there is nothing to set; the fill that comes later finds the profile's
    // pairs in the map by itself.
    if (g_list_model_get_n_items(G_LIST_MODEL(priv(self)->model)) > 0) apply_map(self);
}

// ---- Cells

Row* row_of(gpointer widget) { return static_cast<Row*>(g_object_get_data(G_OBJECT(widget), "LISTITEM")); }

// Cells are reused for other rows, so the row a widget stands for is stored anew at each bind. The
// widget holds a reference to it, and storing the next row releases the previous one.
void keep_row(GtkWidget* widget, GtkListItem* item) {
    auto* row = gtk_list_item_get_item(item);
    g_object_set_data_full(G_OBJECT(widget), "LISTITEM", row ? g_object_ref(row) : nullptr, g_object_unref);
}

void check_toggled(GtkCheckButton* check, Self* self) {
    Row* row = row_of(check);
    if (!row) return;
    // The row is set before write_pair, which reads the row and not the widget; the other cell
    // handlers keep the same order.
    pl::set_bool_at(row, COL_SELECTED, gtk_check_button_get_active(check));
    write_pair(self, row);
}

void target_selected(GtkDropDown* drop, GParamSpec*, Self* self) {
    Row* row = row_of(drop);
    if (!row) return;
    auto* item = GTK_STRING_OBJECT(gtk_drop_down_get_selected_item(drop));
    // The blank entry and no selection at all both give an empty target, which makes write_pair
    // remove the pair although the row may still be ticked. Choosing a target does not tick the
    // row.
    pl::set_text_at(row, COL_TARGET, item ? gtk_string_object_get_string(item) : "");
    write_pair(self, row);
}

// What a mapping entry's "changed" handler works with: the page and the entry's column (the key
// or the field mapping). Each connection owns its copy.
struct MappingLink {
    // Not a reference: the link lives only as long as the signal connection, which entry_unbind
    // ends.
    Self* self;
    gint index;
};

// Runs for typed text and also when the mapping editor sets the entry's text, so both reach the
// row and the map in the same way.
void mapping_changed(GtkEditable* entry, MappingLink* link) {
    Row* row = row_of(entry);
    if (!row) return;
    pl::set_text_at(row, link->index, gtk_editable_get_text(entry));
    write_pair(link->self, row);
}

void source_setup(GtkListItem* item, gint, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    gtk_list_item_set_child(item, label);
}
void source_bind(GtkListItem* item, gint, gpointer) {
    auto* row = static_cast<Row*>(gtk_list_item_get_item(item));
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), row ? pl::text_at(row, COL_SOURCE).c_str() : "");
}

void check_setup(GtkListItem* item, gint, gpointer) {
    GtkWidget* check = gtk_check_button_new();
    gtk_widget_set_halign(check, GTK_ALIGN_CENTER);
    gtk_list_item_set_child(item, check);
}
void check_bind(GtkListItem* item, gint, gpointer self) {
    GtkWidget* check = gtk_list_item_get_child(item);
    keep_row(check, item);
    if (Row* row = row_of(check)) gtk_check_button_set_active(GTK_CHECK_BUTTON(check), pl::bool_at(row, COL_SELECTED));
    // Connected after the state is set, so that showing a row does not count as the user ticking
    // it.
    g_signal_connect(check, "toggled", G_CALLBACK(check_toggled), self);
}
void check_unbind(GtkListItem* item, gint, gpointer self) {
    // Without this a reused check button would gather one handler per bind, and setting it for its
    // next row would fire the old ones. The match is on function and data, so `self` must be the
    // same pointer as in check_bind.
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(check_toggled), self);
}

void target_setup(GtkListItem* item, gint, gpointer data) {
    auto* self = static_cast<Self*>(data);
    GtkExpression* expression = gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string");
    // The drop-down takes over the reference to the list and the expression, hence the extra
    // reference for the list that the page keeps.
    GtkWidget* drop = gtk_drop_down_new(G_LIST_MODEL(g_object_ref(priv(self)->targets)), expression);
    gtk_widget_set_hexpand(drop, TRUE);
    gtk_list_item_set_child(item, drop);
}
void target_bind(GtkListItem* item, gint, gpointer data) {
    auto* self = static_cast<Self*>(data);
    GtkWidget* drop = gtk_list_item_get_child(item);
    keep_row(drop, item);
    // Position 0, the blank entry, stands unless the row's target is found. With the entries "",
    // "items" and "orders", the target "orders" selects 2.
    guint selected = 0;
    if (Row* row = row_of(drop)) {
        const std::string target = pl::text_at(row, COL_TARGET);
        const guint n = g_list_model_get_n_items(G_LIST_MODEL(priv(self)->targets));
        for (guint i = 1; i < n && !target.empty(); i++)
            if (target == gtk_string_list_get_string(priv(self)->targets, i)) {
                selected = i;
                break;
            }
    }
    gtk_drop_down_set_selected(GTK_DROP_DOWN(drop), selected);
    // Connected last, as in check_bind: selecting the row's present target must not be written
    // back as a new choice.
    g_signal_connect(drop, "notify::selected", G_CALLBACK(target_selected), self);
}
void target_unbind(GtkListItem* item, gint, gpointer self) {
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(target_selected), self);
}

// Serves both the key and the field column; `index` tells them apart for the tooltip and for the
// editor that opens.
void entry_setup(GtkListItem* item, gint index, gpointer data) {
    auto* self = static_cast<Self*>(data);
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_valign(entry, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(entry, TRUE);
    gtk_widget_add_css_class(entry, "success");
    // An empty mapping is the synchroniser's default: the entry says so while its text stays empty.
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), _("Default"));
    gtk_entry_set_icon_from_icon_name(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY, "mail-attachment-symbolic");
    gtk_entry_set_icon_tooltip_text(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY,
                                    index == COL_KEYS ? _("Click to enlarge key mapping editor...") : _("Click to enlarge field mapping editor..."));
    // Connected once for the life of the entry, unlike "changed": the row is looked up at the
    // click, so the handler holds good for whichever row the entry then shows.
    corvane::on(entry, "icon-press", [self, index](GtkEntry* e, GtkEntryIconPosition position) {
        if (position == GTK_ENTRY_ICON_SECONDARY) corvane_interface_assistants_transform_tables_page_do_field_mapping(self, e, index == COL_KEYS);
    });
    gtk_list_item_set_child(item, entry);
}
void entry_bind(GtkListItem* item, gint index, gpointer self) {
    GtkWidget* entry = gtk_list_item_get_child(item);
    keep_row(entry, item);
    Row* row = row_of(entry);
    gtk_editable_set_text(GTK_EDITABLE(entry), row ? pl::text_at(row, index).c_str() : "");
    // The text is set before the handler is connected, so binding writes nothing to the map. The
    // link is freed by the closure when the handler is disconnected.
    g_signal_connect_data(entry, "changed", G_CALLBACK(mapping_changed), new MappingLink{static_cast<Self*>(self), index},
                          [](gpointer link, GClosure*) { delete static_cast<MappingLink*>(link); }, GConnectFlags(0));
}
void entry_unbind(GtkListItem* item, gint, gpointer) {
    // Matched by function alone, because each connection has its own link as data and no pointer
    // to it is kept.
    g_signal_handlers_disconnect_matched(gtk_list_item_get_child(item), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(mapping_changed), nullptr);
}

GtkColumnViewColumn* add_column(Self* self, const char* title, gint index, pl::CellHandler setup, pl::CellHandler bind, pl::CellHandler unbind) {
    // The page is passed on as the data that the setup, bind and unbind handlers receive.
    return pl::add_factory_column(priv(self)->view_tables, title, index, setup, bind, unbind, self);
}

// ---- The mapping editor windows

struct MappingWindow {
    // Both references keep the page and the entry alive while an editor is open, even if the
    // assistant goes first. They are dropped when the editor's "changed" connection ends.
    Ref<Self> page;
    Ref<GtkEntry> entry;
};

// Puts the editor's whole mapping into the entry at each change. The entry's own "changed" signal
// then carries it on to the row and the map, so there is nothing to confirm on closing.
void editor_changed(CorvaneInterfaceAssistantsTransformFieldMapping* editor, MappingWindow* w) {
    CString text(corvane_interface_assistants_transform_field_mapping_save(editor));
    gtk_editable_set_text(GTK_EDITABLE(w->entry.get()), text ? text.get() : "");
}

// On a reading job's worker: fills `table` (its columns) through the side's connection.
bool fill_table(SideReader& reader, CorvaneBrennicMetaModelMetaTable* table, GCancellable* cancellable, GError** error) {
    Connection* connection = reach(reader, error);
    if (!connection) return false;
    brennic::pg::CloseOnCancel stop(reader.opened ? cancellable : nullptr, connection);
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    // Without an adapter the result is false with no error set, which is why the completion tests
    // for an error before it reads the message.
    return adapter && corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table, FALSE, error);
}

void open_editor(Self* self, GtkEntry* entry, Row* row, gboolean keys, CorvaneBrennicMetaModelMetaTable* source,
                 CorvaneBrennicMetaModelMetaTable* target);

void save_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save(assistant, nullptr, nullptr);
}
void save_as_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save_prompt(assistant, nullptr, nullptr);
}
void options_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant)
        gtk_window_present(GTK_WINDOW(corvane_interface_assistants_transform_options_dialog_new(assistant)));
}
void preview_switched(GtkSwitch* sw, GParamSpec*, Self* self) {
    // Runs only on a change. The switch is set on before this handler is connected, so the page
    // puts no preview option in the map until the user flips it.
    if (priv(self)->assistant) tw::put(options_of(self), "OPTION|RESULT|PREVIEW", gtk_switch_get_active(sw) ? "true" : "false");
}

// GObject may run dispose more than once, so each step leaves a null pointer behind that the next
// run skips.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(object);
    auto* d = priv(self);
    if (d->listing) g_cancellable_cancel(d->listing.get());
    d->listing = nullptr;
    // The assistant can outlive the page. Left registered, the weak pointer would later write NULL
    // into memory that has been freed.
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_transform_tables_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(object);
    auto* d = priv(self);
    g_clear_object(&d->selection);
    g_clear_object(&d->targets);
    g_clear_object(&d->model);
    // Runs the destructors of the C++ members, which GObject knows nothing about. The plain
    // pointers have none, so their references are given up just before, while the struct still
    // exists.
    priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_tables_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_tables_page_class_init(CorvaneInterfaceAssistantsTransformTablesPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

namespace {
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(page);
    tw::show_sides(priv(self)->sides, priv(self)->assistant);
}
}  // namespace

static void corvane_interface_assistants_transform_tables_page_init(Self* self) {
    // GObject hands out the private struct as zeroed memory without running constructors, so the
    // string and the Ref have to be built before the first use of a member.
    auto* d = priv_construct(priv(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Table mapping"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    d->model = pl::new_list({{"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"selected", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN},
                                {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"keys", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"fields", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});
    d->targets = gtk_string_list_new(nullptr);
    // The selection takes over the reference passed to it, and the column view below does the same
    // with the selection. The extra references are the page's own, which finalize releases.
    d->selection = gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(d->model)));
    d->view_tables = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(g_object_ref(d->selection))));
    gtk_column_view_set_show_column_separators(d->view_tables, TRUE);
    gtk_column_view_set_show_row_separators(d->view_tables, TRUE);
    gtk_column_view_set_enable_rubberband(d->view_tables, FALSE);
    // Moving a column on screen does not disturb the cells, as their handlers use the model index
    // given to add_column and not the place in the view.
    gtk_column_view_set_reorderable(d->view_tables, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(d->view_tables), "data-table");
    // Needs no unbind: its label has no signal connected, and the next bind simply overwrites the
    // text.
    add_column(self, _("Source"), COL_SOURCE, source_setup, source_bind, nullptr);
    GtkColumnViewColumn* selection = add_column(self, _("Selection"), COL_SELECTED, check_setup, check_bind,
                                                check_unbind);
    gtk_column_view_column_set_expand(selection, FALSE);
    gtk_column_view_column_set_fixed_width(selection, 80);
    add_column(self, _("Target"), COL_TARGET, target_setup, target_bind, target_unbind);
    add_column(self, _("Key mapping"), COL_KEYS, entry_setup, entry_bind, entry_unbind);
    add_column(self, _("Field mapping"), COL_FIELDS, entry_setup, entry_bind, entry_unbind);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(d->view_tables));
    d->sides = tw::sides_label();
    gtk_box_append(GTK_BOX(self), d->sides);
    d->busy = tw::busy_row();
    gtk_box_append(GTK_BOX(self), d->busy);
    gtk_box_append(GTK_BOX(self), scrolled);
    tw::when_shown(GTK_WIDGET(self), shown);

    GtkWidget* bar = tw::toolbar();
    gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
    GtkWidget* save = tw::tool_button("document-save-symbolic", _("Save profile"), _("Save profile to file"));
    g_signal_connect(save, "clicked", G_CALLBACK(save_clicked), self);
    gtk_box_append(GTK_BOX(bar), save);
    GtkWidget* save_as = tw::tool_button("document-save-as-symbolic", _("Save profile as"), _("Save profile to file"));
    g_signal_connect(save_as, "clicked", G_CALLBACK(save_as_clicked), self);
    gtk_box_append(GTK_BOX(bar), save_as);
    GtkWidget* options = tw::tool_button("emblem-system-symbolic", _("Options"), _("Customize options"));
    g_signal_connect(options, "clicked", G_CALLBACK(options_clicked), self);
    gtk_box_append(GTK_BOX(bar), options);
    GtkWidget* label = gtk_label_new(_("Preview result"));
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 1.0);
    gtk_box_append(GTK_BOX(bar), label);
    d->switch_preview = GTK_SWITCH(gtk_switch_new());
    gtk_switch_set_active(d->switch_preview, TRUE);
    gtk_widget_set_valign(GTK_WIDGET(d->switch_preview), GTK_ALIGN_CENTER);
    g_signal_connect(d->switch_preview, "notify::active", G_CALLBACK(preview_switched), self);
    gtk_box_append(GTK_BOX(bar), GTK_WIDGET(d->switch_preview));
    corvane_interface_widgets_toolbar_set_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(bar), GTK_ICON_SIZE_LARGE);
    gtk_box_append(GTK_BOX(self), bar);
}

Self* corvane_interface_assistants_transform_tables_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    // Kept without a reference: the assistant owns the page, and a reference back would keep both
    // alive for good.
    d->assistant = assistant;
    // Cleared when the window goes, also while an editor window still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    // Tied to the page's life: GObject drops the connection when the page goes, so a profile
    // loaded afterwards does not reach a dead page.
    g_signal_connect_object(assistant, "changed", G_CALLBACK(profile_loaded), self, GConnectFlags(0));
    return self;
}

Self* corvane_interface_assistants_transform_tables_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_tables_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TABLES_PAGE, assistant);
}

// Opens the editor for the row that the entry shows, with `keys` choosing between the key and the
// field mapping. It returns before the editor is there: the columns are read in a job first, and
// the window opens in that job's completion.
void corvane_interface_assistants_transform_tables_page_do_field_mapping(Self* self, GtkEntry* entry, gboolean keys) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TABLES_PAGE(self));
    g_return_if_fail(GTK_IS_ENTRY(entry));
    Row* row = row_of(entry);
    if (!row || !priv(self)->assistant) return;
    // Carries only names at this point, taken on the main thread; fill_table adds the columns on
    // the worker.
    auto source = adopt(corvane_brennic_meta_model_meta_table_new_with_names(
        side_option(self, "SOURCE", "DATABASE").c_str(), side_option(self, "SOURCE", "SCHEMA").c_str(), pl::text_at(row, COL_SOURCE).c_str()));
    auto target = adopt(corvane_brennic_meta_model_meta_table_new_with_names(
        side_option(self, "TARGET", "DATABASE").c_str(), side_option(self, "TARGET", "SCHEMA").c_str(), pl::text_at(row, COL_TARGET).c_str()));
    // Both tables are read on a worker, as a job of the window; the editor opens once they are there
    // (also when a read failed: it is then empty).
    struct Reading {
        SideReader source, target;
        Ref<CorvaneBrennicMetaModelMetaTable> source_table, target_table;
        bool ok = false;
        Error error;
    };
    auto reading = std::make_shared<Reading>();
    side_reader(self, false, reading->source);
    side_reader(self, true, reading->target);
    reading->source_table = std::move(source);
    reading->target_table = std::move(target);
    pl::run_job(
        CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant),
        {_("The columns of the tables are still being read. Stop reading and close the window?"),
         _("It only reads the two databases: nothing has been changed."), _("The columns have been read. Close the window?")},
        [reading](GCancellable* cancellable) {
            auto& r = *reading;
            // The target is read only after the source has succeeded, so at most one error is set
            // and the message names the first failure.
            r.ok = fill_table(r.source, r.source_table.get(), cancellable, r.error.out()) &&
                   fill_table(r.target, r.target_table.get(), cancellable, r.error.out());
            r.source.done();
            r.target.done();
        },
        [self = retain(self), entry = retain(entry), reading, keys](bool stopped) {
            // The references held here keep the page and the entry valid, but not in use: when the
            // job was stopped or the page has left its window, no editor may open.
            if (stopped || !tw::in_window(GTK_WIDGET(self.get()), priv(self.get())->assistant)) return;
            Row* row = row_of(entry.get());
            if (!row) return;
            if (!reading->ok) show_error(self.get(), reading->error ? reading->error->message : "");
            // After a failed read the source is passed as null, which makes open_editor leave the
            // editor empty: a half-read pair is never offered for mapping.
            open_editor(self.get(), entry.get(), row, keys, reading->ok ? reading->source_table.get() : nullptr, reading->target_table.get());
        });
}

namespace {

void open_editor(Self* self, GtkEntry* entry, Row* row, gboolean keys, CorvaneBrennicMetaModelMetaTable* source,
                 CorvaneBrennicMetaModelMetaTable* target) {
    auto* editor = corvane_interface_assistants_transform_field_mapping_new();
    if (source && target) {
        corvane_interface_assistants_transform_field_mapping_initialize(editor, source, target, keys);
        // What the entry holds already is what the editor shows; an empty one starts from the pairs by name.
        const std::string text = pl::text_at(row, keys ? COL_KEYS : COL_FIELDS);
        // Loaded after initialize, which gives the editor the columns of both tables that the text
        // refers to.
        if (!text.empty()) corvane_interface_assistants_transform_field_mapping_load(editor, text.c_str());
    }
    auto* w = new MappingWindow{retain(self), retain(entry)};
    // Connected only after the editor has been filled, so opening it does not touch the entry.
    // Pairs proposed by name thus reach the map only once the editor reports a change. The
    // references in the struct are freed with this connection.
    g_signal_connect_data(editor, "changed", G_CALLBACK(editor_changed), w, [](gpointer data, GClosure*) { delete static_cast<MappingWindow*>(data); },
                          GConnectFlags(0));
    GtkWidget* window = gtk_window_new();
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_deletable(GTK_WINDOW(window), TRUE);
    gtk_window_set_hide_on_close(GTK_WINDOW(window), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 300);
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(priv(self)->assistant));
    // A hidden window is done with: it goes, and the next click opens a new editor.
    g_signal_connect(window, "notify::visible", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, gpointer) {
                         if (!gtk_widget_get_visible(w)) gtk_window_destroy(GTK_WINDOW(w));
                     }), nullptr);
    CString title(g_strdup_printf("%s - %s", keys ? _("Primary key mapping") : _("Fields mapping"),
                                  corvane_interface_assistants_base_page_get_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))));
    gtk_window_set_title(GTK_WINDOW(window), title.get());
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(editor));
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_tables_page_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TABLES_PAGE(self), nullptr);
    // Borrowed: the page keeps its reference, so a caller that needs the model for longer than the
    // page lives takes its own.
    return priv(self)->model;
}

GtkStringList* corvane_interface_assistants_transform_tables_page_get_targets(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TABLES_PAGE(self), nullptr);
    // Borrowed as well. It is empty until the first listing has arrived, and from then on starts
    // with the blank choice, so a table's position is one more than its place in the listing.
    return priv(self)->targets;
}

GtkColumnView* corvane_interface_assistants_transform_tables_page_get_view(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TABLES_PAGE(self), nullptr);
    return priv(self)->view_tables;
}

GtkSwitch* corvane_interface_assistants_transform_tables_page_get_switch(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TABLES_PAGE(self), nullptr);
    return priv(self)->switch_preview;
}
