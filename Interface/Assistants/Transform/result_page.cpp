/*
 * Compares the chosen table pairs and lets the user tick which kinds of change each pair
 * contributes. A comparison starts when the page is initialised, or on a later showing when the
 * signature of its options no longer matches, and runs asynchronously. Its completion callback
 * rebuilds the rows, refreshes the panes, keeps the engine for the script page and marks the page
 * completed. The toggles and the selection change only what is displayed, while the ticks are
 * written to the options map as one bit mask per pair. `comparing` decides which result may still
 * be shown: a completion that carries another cancellable is dropped.
 */
#include "Interface/Assistants/Transform/result_page.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <map>
#include <memory>
#include <string>

#include "Brennic/Transform/isynchronize.hpp"
#include "Brennic/Transform/userdata_synchronizer.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_job.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/value_int32.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsTransformResultPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Row = CorvaneProvidersContractsRowModel;
using Model = CorvaneProvidersContractsTableModel;
using Preview = CorvaneInterfaceAssistantsTransformDataPreview;

namespace {
// The column numbers of the result model. The four count columns stand side by side in the order
// of `kKinds`, so `kKinds[index - COL_INSERT]` gives a column's kind: COL_UPDATE gives entry 1,
// kUpdate. A column put between them would break these lookups.
enum { COL_SOURCE, COL_TARGET, COL_INSERT, COL_UPDATE, COL_DELETE, COL_IDENTICAL, COL_SUMMARY };
// T_INSERT to T_IDENTICAL keep the order of the count columns and of `kKinds`: T_DELETE - T_INSERT
// is 2, which picks kDelete, and COL_INSERT + 2 is COL_DELETE.
enum { T_ALL, T_INSERT, T_UPDATE, T_DELETE, T_IDENTICAL, N_TOGGLES };
// The kinds are used as bits: they are or-ed into the masks of the pane filters and into the
// stored ACTIONS number.
constexpr guint kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr guint kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr guint kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;
constexpr guint kIdentical = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL;
// The kind of each count column and of each kind toggle.
constexpr guint kKinds[] = {kInsert, kUpdate, kDelete, kIdentical};
// Indexed by the toggle enum. The names serve as widget names and as the names `get_toggle` looks
// up, so both lists must change together.
const char* const kToggleNames[] = {"all", "insert", "update", "delete", "identical"};
}  // namespace

// Ownership is mixed. The page holds its own references on `selection`, `model`, `preview`,
// `pairs` and `comparing` and owns the `signature` text. `shown` and `filter` are borrowed: the
// selection keeps the filtered list alive, and that list keeps the filter. The widgets belong to
// the widget tree.
struct CorvaneInterfaceAssistantsTransformResultPagePrivate {
    GtkColumnView* view_tables;
    Preview* view_source;
    Preview* view_target;
    GtkMultiSelection* selection;
    Model* model;
    CorvaneProvidersContractsDataSetModel* preview;
    Assistant* assistant;  // owns the page
    GtkFilterListModel* shown;
    GtkFilter* filter;
    GtkWidget* paned_preview;
    GtkToggleButton* toggles[N_TOGGLES];
    GtkWidget* sides;  // names the databases compared
    gchar* signature;  // the options the comparison shown was made with
    GHashTable* pairs;  // each row of `model` → the synchroniser's pair it shows (a reference); refilled with the rows
    GtkWidget* busy;  // says that the comparison runs
    GCancellable* comparing;  // stops the comparison under way (a reference), or NULL
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsTransformResultPage, corvane_interface_assistants_transform_result_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformResultPage, corvane_interface_assistants_transform_result_page)

namespace {

// Goes through `assistant` without a test, so callers must first know that it is not null.
GeeHashMap* options_of(Self* self) { return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant)); }

// The options a comparison depends on: the sides and the pairs with their mappings (not the ticks).
std::string signature_of(Self* self) {
    GeeHashMap* options = options_of(self);
    // Sorted by key, because the hash map's order is not fixed and a mere reordering must not look
    // like a change.
    std::map<std::string, std::string> parts;
    auto keys = adopt(gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options)));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(keys.get())));
    while (gee_iterator_next(it.get())) {
        CString raw(static_cast<gchar*>(gee_iterator_get(it.get())));
        std::string key = raw ? raw.get() : "";
        // The ACTIONS keys are left out because this page writes them itself: with them, a single
        // tick would start a new comparison at the next showing. So "table|a|ACTIONS" is skipped,
        // while other keys starting with "table|" count.
        const bool pair = key.rfind("table|", 0) == 0 && !g_str_has_suffix(key.c_str(), "|ACTIONS");
        const bool side = key.rfind("OPTION|SOURCE|", 0) == 0 || key.rfind("OPTION|TARGET|", 0) == 0;
        if (pair || side) parts[key] = tw::get(options, key);
    }
    std::string out;
    for (const auto& [k, v] : parts) out += k + '\x1f' + v + '\x1e';
    // A run since the comparison changed the databases it read.
    return out + std::to_string(tw::databases_changed(priv(self)->assistant));
}

bool toggle_on(Self* self, int t) { return gtk_toggle_button_get_active(priv(self)->toggles[t]); }

// The kinds of rows the kind toggles show.
guint shown_kinds(Self* self) {
    // With insert and update on and the other two off the result is kInsert | kUpdate. The "all"
    // toggle takes no part: it decides which pairs the table lists, not which data rows the panes
    // show.
    guint mask = 0;
    for (int t = T_INSERT; t <= T_IDENTICAL; t++)
        if (toggle_on(self, t)) mask |= kKinds[t - T_INSERT];
    return mask;
}

// Gives null when no row is selected or the row has no entry. The pair is borrowed from `pairs`
// and is released there at the next fill.
Model* pair_of(Self* self, Row* row) { return row ? static_cast<Model*>(g_hash_table_lookup(priv(self)->pairs, row)) : nullptr; }

// A cell that holds no 32-bit integer counts as 0, so it never makes a pair match a kind toggle.
gint count_at(Row* row, gint index) {
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    return CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_INT32(value.get()) ? corvane_providers_contracts_value_int32_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT32(value.get())) : 0;
}

// The filter behind `shown`. With "all" on, every pair passes, even one without differing rows.
// Otherwise one matching count is enough: with only "update" on, a pair with 5 inserts and 0
// updates is hidden, and one with a single update stays.
gboolean row_shown(gpointer item, gpointer data) {
    auto* self = static_cast<Self*>(data);
    if (toggle_on(self, T_ALL)) return TRUE;
    // Only the pairs that have rows of a kind shown.
    auto* row = static_cast<Row*>(item);
    for (int t = T_INSERT; t <= T_IDENTICAL; t++)
        if (toggle_on(self, t) && count_at(row, COL_INSERT + (t - T_INSERT)) > 0) return TRUE;
    return FALSE;
}

// The rows of `model` whose version is in `mask` (a new list). They are sorted out a batch per
// main-loop turn: a pair may hold thousands of differing rows, and the window goes on answering.
GListModel* rows_of(GListModel* model, guint mask) {
    // The mask travels inside the data pointer itself, so there is nothing to free with the
    // filter. A mask of 0 lets no row through.
    auto* filter = gtk_custom_filter_new(
        [](gpointer item, gpointer data) -> gboolean {
            return (guint(corvane_providers_contracts_row_model_get_version(static_cast<Row*>(item))) & GPOINTER_TO_UINT(data)) != 0;
        },
        GUINT_TO_POINTER(mask), nullptr);
    auto* rows = gtk_filter_list_model_new(nullptr, GTK_FILTER(filter));
    // Set before the model is attached, so that the first pass over a long model is already split
    // into batches.
    gtk_filter_list_model_set_incremental(rows, TRUE);
    gtk_filter_list_model_set_model(rows, model);
    return G_LIST_MODEL(rows);
}

Row* selected_row(Self* self) {
    // The selection may hold several rows; the one at the lowest position is the one the panes
    // follow.
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(priv(self)->selection));
    Row* row = nullptr;
    // Positions count in the filtered list, not in `model`. With the first pair filtered out,
    // position 0 is the second pair.
    if (!gtk_bitset_is_empty(set)) row = static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(priv(self)->shown), gtk_bitset_get_minimum(set)));
    gtk_bitset_unref(set);
    if (row) g_object_unref(row);  // the result model keeps it
    return row;
}

// The panes show the selected pair: the source's rows to insert and update, the target's rows to
// update and delete, as far as their kinds are shown.
void update_panes(Self* self) {
    auto* d = priv(self);
    if (!d->assistant) return;
    gtk_widget_set_visible(d->paned_preview, tw::get(options_of(self), "OPTION|RESULT|PREVIEW") != "false");
    Model* pair = pair_of(self, selected_row(self));
    // Without a pair a fresh, empty table stands in. The calls below then need no null case, and
    // the panes drop the rows of the pair shown before.
    auto empty = adopt(corvane_providers_contracts_table_model_new());
    Model* columns = pair ? pair : empty.get();
    // Both panes get the pair as their table here; the rows are handed over separately below,
    // because each side shows a different part of them.
    corvane_interface_assistants_transform_data_preview_preview(d->view_source, _("Source"), "corvane-object-table", columns);
    corvane_interface_assistants_transform_data_preview_preview(d->view_target, _("Target"), "corvane-object-table", columns);
    const guint kinds = shown_kinds(self);
    // The intersection keeps only the source side's kinds whose toggle is on: with insert and
    // delete on, `kinds` holds both bits and the mask here is kInsert alone.
    auto source_rows = adopt(rows_of(G_LIST_MODEL(columns), kinds & (kInsert | kUpdate)));
    corvane_interface_assistants_transform_data_preview_show_rows(d->view_source, source_rows.get());
    // The target side joins two lists. The rows to delete lie in the pair itself, while the rows
    // to update come from its separate target rows; where it has none, only the deletions are
    // listed.
    GListStore* parts = g_list_store_new(G_TYPE_LIST_MODEL);
    auto deleted = adopt(rows_of(G_LIST_MODEL(columns), kinds & kDelete));
    g_list_store_append(parts, deleted.get());
    if (Model* before = pair ? corvane_brennic_transform_userdata_synchronizer_pair_get_target_rows(pair) : nullptr) {
        auto updated = adopt(rows_of(G_LIST_MODEL(before), kinds & kUpdate));
        g_list_store_append(parts, updated.get());
    }
    // The flattened list takes over the reference to `parts`, so it is not released here. The
    // store holds its own references to the lists inside it, which is why `deleted` and `updated`
    // may go out of scope.
    auto target_rows = adopt(G_LIST_MODEL(gtk_flatten_list_model_new(G_LIST_MODEL(parts))));
    corvane_interface_assistants_transform_data_preview_show_rows(d->view_target, target_rows.get());
}

// ---- Ticks

bool tick_of(GObject* object, const char* name) { return GPOINTER_TO_INT(g_object_get_data(object, name)) != 0; }
// An off tick is stored as a null pointer, the same as no data at all, so an object that never had
// a tick reads as off.
void set_tick_of(GObject* object, const char* name, bool on) { g_object_set_data(object, name, GINT_TO_POINTER(on ? 1 : 0)); }

// Turns the row's ticks into the number kept under the pair's ACTIONS key. The row's own tick
// comes first: when it is off the mask is 0, whatever the cells say. When it is on and the insert
// and delete cells are ticked, the mask is kInsert | kDelete. The Identical cell is not asked.
void write_actions(Self* self, Row* row) {
    if (!priv(self)->assistant) return;
    guint mask = 0;
    if (tick_of(G_OBJECT(row), "ROW_SELECTION"))
        for (gint index : {COL_INSERT, COL_UPDATE, COL_DELETE})
            if (corvane_interface_assistants_transform_result_page_get_tick(row, index)) mask |= kKinds[index - COL_INSERT];
    tw::put(options_of(self), "table|" + pl::text_at(row, COL_SOURCE) + "|ACTIONS", std::to_string(mask));
}

void row_check_toggled(GtkCheckButton* check, Self* self) {
    // Check buttons are reused for other rows while the list scrolls, so the row is looked up at
    // the moment of the click. The index -1 stands for the row's own tick.
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(check), "LISTITEM"));
    if (row) corvane_interface_assistants_transform_result_page_set_tick(self, row, -1, gtk_check_button_get_active(check));
}

// What a count cell's check button works with: the page and the cell's count column. Each
// connection owns its copy.
struct CountLink {
    Self* self;
    gint index;
};

void cell_check_toggled(GtkCheckButton* check, CountLink* link) {
    // The tick ends up on the row's value object, not on the button, so it survives the button
    // being bound to another row.
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(check), "LISTITEM"));
    if (row) corvane_interface_assistants_transform_result_page_set_tick(link->self, row, link->index, gtk_check_button_get_active(check));
}

// ---- Filling

void fill(Self* self) {
    auto* d = priv(self);
    // The rows and their links are emptied together: `pairs` is keyed by the row's address, and a
    // new row could get the address of an old one and find the wrong pair.
    corvane_providers_contracts_table_model_clear(d->model, FALSE);
    g_hash_table_remove_all(d->pairs);
    GeeHashMap* options = options_of(self);
    GeeArrayList* tables = corvane_providers_contracts_data_set_model_get_tables(d->preview);
    // A comparison without a table list counts as one with no pairs and leaves the table empty.
    const gint n = tables ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(tables)) : 0;
    for (gint i = 0; i < n; i++) {
        auto pair = adopt(static_cast<Model*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(tables), i)));
        const std::string source = corvane_brennic_transform_userdata_synchronizer_pair_get_source(pair.get());
        auto row = adopt(pl::blank_row(d->model));
        pl::set_text_at(row.get(), COL_SOURCE, source);
        pl::set_text_at(row.get(), COL_TARGET, corvane_brennic_transform_userdata_synchronizer_pair_get_target(pair.get()));
        for (gint index = COL_INSERT; index <= COL_IDENTICAL; index++) {
            const guint64 count = corvane_brennic_transform_userdata_synchronizer_pair_get_count(
                pair.get(), CorvaneProvidersContractsDataVersion(kKinds[index - COL_INSERT]));
            // The pair counts in 64 bits and the cell holds 32: a count of 3000000000 is shown as
            // 2147483647 instead of wrapping to a negative number, which `row_shown` would take
            // for no rows.
            auto value = adopt(corvane_providers_contracts_value_int32_new(gint32(MIN(count, guint64(G_MAXINT32)))));
            corvane_providers_contracts_row_model_set_value_at(row.get(), index, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value.get()));
        }
        pl::set_text_at(row.get(), COL_SUMMARY, corvane_brennic_transform_userdata_synchronizer_pair_get_summary(pair.get()));
        g_hash_table_insert(d->pairs, row.get(), g_object_ref(pair.get()));
        // The ticks say what the pair's ACTIONS key says (all three kinds when it is absent); identical
        // rows need no statement, so theirs stays off.
        const std::string key = "table|" + source + "|ACTIONS";
        const bool stored = tw::has(options, key);
        // A stored text that does not start with a number reads as 0, which means no action for
        // this pair.
        const guint mask = stored ? guint(g_ascii_strtoull(tw::get(options, key).c_str(), nullptr, 10)) : (kInsert | kUpdate | kDelete);
        set_tick_of(G_OBJECT(row.get()), "ROW_SELECTION", mask != 0);
        for (gint index = COL_INSERT; index <= COL_DELETE; index++) {
            // The tick is attached to the value object in the cell, so it has to be set after the
            // count: putting another value into the cell would lose it.
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), index));
            // A mask of 0 shows the row unticked but its three kinds ticked, so that ticking the
            // row alone brings all three back. With a mask of kInsert | kDelete the update cell is
            // the only one of the three left off.
            set_tick_of(G_OBJECT(value.get()), "CELL_SELECTION", mask == 0 || (mask & kKinds[index - COL_INSERT]));
        }
        // Appended last: adding the row makes the filter read its counts, and a cell bound to it
        // reads its ticks, so both must be in place.
        corvane_providers_contracts_table_model_append(d->model, row.get());
    }
}

// Declared ahead because `compared` has to name this handler to block it.
void selection_changed(GtkSelectionModel*, guint, guint, Self* self);

// Stops the comparison under way; what it would have shown never comes.
void stop_comparing(Self* self) {
    auto* d = priv(self);
    if (!d->comparing) return;
    // Cancelling is only a request, and the worker may already have finished. Clearing `comparing`
    // as well is what makes `compared` drop a result that still arrives.
    g_cancellable_cancel(d->comparing);
    g_clear_object(&d->comparing);
    tw::show_busy(d->busy, nullptr);
}

// What a comparison under way holds until it ends.
struct Comparison {
    // A reference, so that the page's fields can still be read in `compared` when the window was
    // closed during the run.
    Ref<Self> page;
    tw::EngineRef engine;
    Ref<GCancellable> cancellable;
    // Taken at the start, because the options may change while the worker is busy.
    std::string signature;  // the options it was made with
};

void compared(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership at once, so that each return below frees the holder and the references in
    // it.
    std::unique_ptr<Comparison> c(static_cast<Comparison*>(data));
    // Reset before the first return, so that a stopped or failed run does not leave the engine
    // marked as busy.
    c->engine->busy = false;
    Error error;
    auto preview = adopt(corvane_brennic_transform_isynchronize_preview_finish(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(source), result, error.out()));
    Self* self = c->page.get();
    auto* d = priv(self);
    // The job is ended whatever becomes of its result. The cancellable tells which job is meant,
    // as a newer comparison may have begun its own by now.
    if (d->assistant) pl::end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), c->cancellable.get());
    // A page gone, a comparison stopped or one that a newer one took over shows nothing.
    if (!tw::in_window(GTK_WIDGET(self), d->assistant) || d->comparing != c->cancellable.get()) return;
    g_clear_object(&d->comparing);
    tw::show_busy(d->busy, nullptr);
    // On this path the earlier preview, rows and signature stay as they were, and the page is not
    // marked completed.
    if (!preview) {
        // A cancelled run was stopped on purpose and is not reported as an error.
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        corvane_uncaught(error.get());
        // The user is told too: otherwise Next only says the page is not completed.
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(d->assistant), error ? error->message : "", "");
        return;
    }
    g_clear_object(&d->preview);
    d->preview = CORVANE_PROVIDERS_CONTRACTS_DATA_SET_MODEL(preview.release());
    g_free(d->signature);
    // The signature of the start is stored, not that of the options as they are now: a choice
    // changed during the run then still differs at the next showing and is compared anew.
    d->signature = g_strdup(c->signature.c_str());
    fill(self);
    // The panes are made once, for the first pair.
    g_signal_handlers_block_by_func(d->selection, reinterpret_cast<gpointer>(selection_changed), self);
    // The list can be empty, with no pairs or with all of them filtered out. Nothing is selected
    // then, and `update_panes` falls back to its empty table. TRUE drops an earlier selection.
    if (g_list_model_get_n_items(G_LIST_MODEL(d->shown)) > 0)
        gtk_selection_model_select_item(GTK_SELECTION_MODEL(d->selection), 0, TRUE);
    g_signal_handlers_unblock_by_func(d->selection, reinterpret_cast<gpointer>(selection_changed), self);
    update_panes(self);
    // The script page writes its statements from this comparison.
    tw::keep_compared(d->assistant, c->engine);
    // Comes last, so that the page does not count as completed before its rows are filled and its
    // engine is kept for the script page.
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Compares the pairs on a worker, as a job of the window; the page shows the result once it is
// there (and completes then).
void compare(Self* self) {
    auto* d = priv(self);
    if (!d->assistant) return;
    // Only one comparison is current at a time; the one stopped here still reaches `compared`,
    // where its cancellable no longer matches.
    stop_comparing(self);
    auto engine = tw::new_engine(d->assistant);
    // Tested before the job begins and the busy row appears, so this return leaves neither of them
    // open.
    if (!engine || !CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(engine->engine.get())) {
        g_critical("the transformer of this mode cannot compare");
        return;
    }
    auto cancellable = pl::begin_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), {_("The comparison is still running. Stop it and close the window?"),
                                                    _("It only reads the two databases: nothing has been changed."),
                                                    _("The comparison has finished. Close the window?")});
    // The page's own reference beside the one in the holder. `compared` matches the two by address
    // to see whether its run is still the current one.
    d->comparing = G_CANCELLABLE(g_object_ref(cancellable.get()));
    tw::show_busy(d->busy, _("Comparing the rows of the tables…"));
    engine->busy = true;
    // The call below passes the holder to `compared`, which frees it; nothing here may use it
    // afterwards.
    auto* c = new Comparison{retain(self), engine, cancellable, signature_of(self)};
    corvane_brennic_transform_isynchronize_preview_async(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(engine->engine.get()), cancellable.get(), compared, c);
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) { compare(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(page)); }

// Leaving the page stops its comparison; coming back makes it again.
void real_leave(CorvaneInterfaceAssistantsBasePage* page) { stop_comparing(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(page)); }

// The counts on show are those of an earlier comparison while a new one runs: Next waits for it.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    // Returns a new string while a comparison is under way and null otherwise.
    return priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(page))->comparing ? g_strdup(_("The comparison is still running.")) : nullptr;
}

// Shown again (the carousel's pages all stay mapped) after the pairs or sides changed: the counts
// are compared anew.
void page_shown(Self* self) {
    // The names of the sides are refreshed at each showing, also when the page returns early
    // below.
    tw::show_sides(priv(self)->sides, priv(self)->assistant);
    // At the first showing the assistant has just initialised the page, so its comparison runs and
    // the page is not completed. Without this test the missing signature would differ, and the run
    // would be stopped and started a second time.
    if (!priv(self)->assistant || !corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    // The option that shows or hides the panes is not part of the signature: a change of it needs
    // only the refresh of the panes, not a new comparison.
    if (g_strcmp0(priv(self)->signature, signature_of(self).c_str()) != 0) compare(self);
    else if (!priv(self)->comparing) update_panes(self);
}

void toggled(GtkToggleButton*, Self* self) {
    // A toggle can widen the choice or narrow it, so the filter is told to ask all rows again.
    // This comes before the panes, because the selected pair may be filtered out by it.
    gtk_filter_changed(priv(self)->filter, GTK_FILTER_CHANGE_DIFFERENT);
    update_panes(self);
}

void selection_changed(GtkSelectionModel*, guint, guint, Self* self) { update_panes(self); }

// ---- Cells

void label_setup(GtkListItem* item, gint, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}
void label_bind(GtkListItem* item, gint index, gpointer) {
    auto* row = static_cast<Row*>(gtk_list_item_get_item(item));
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), row ? pl::text_at(row, index).c_str() : "");
}

void row_setup(GtkListItem* item, gint, gpointer) {
    GtkWidget* check = gtk_check_button_new();
    gtk_widget_set_halign(check, GTK_ALIGN_CENTER);
    gtk_list_item_set_child(item, check);
}
void row_bind(GtkListItem* item, gint, gpointer self) {
    GtkWidget* check = gtk_list_item_get_child(item);
    auto* row = gtk_list_item_get_item(item);
    // The button holds a reference on its row until the next bind replaces it.
    g_object_set_data_full(G_OBJECT(check), "LISTITEM", row ? g_object_ref(row) : nullptr, g_object_unref);
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check), row && tick_of(G_OBJECT(row), "ROW_SELECTION"));
    // Connected after the state was set: otherwise binding a reused button would count as a click
    // and write the options.
    g_signal_connect(check, "toggled", G_CALLBACK(row_check_toggled), self);
}
void row_unbind(GtkListItem* item, gint, gpointer self) {
    // Without this a reused button would collect one handler per bind, and setting its state for
    // the next row would already fire the old ones.
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(row_check_toggled), self);
}

void count_setup(GtkListItem* item, gint, gpointer) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    GtkWidget* check = gtk_check_button_new();
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // The order matters: `count_bind` and `count_unbind` find the check button as the first child
    // and the label as the last.
    gtk_box_append(GTK_BOX(box), check);
    gtk_box_append(GTK_BOX(box), label);
    gtk_list_item_set_child(item, box);
}
void count_bind(GtkListItem* item, gint index, gpointer self) {
    GtkWidget* box = gtk_list_item_get_child(item);
    GtkWidget* check = gtk_widget_get_first_child(box);
    auto* row = static_cast<Row*>(gtk_list_item_get_item(item));
    g_object_set_data_full(G_OBJECT(check), "LISTITEM", row ? g_object_ref(row) : nullptr, g_object_unref);
    // Set before the handler is connected, as in `row_bind`, so that showing a stored tick does
    // not write it again.
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check), row && corvane_interface_assistants_transform_result_page_get_tick(row, index));
    // Identical rows need no statement: nothing to choose.
    gtk_widget_set_sensitive(check, index != COL_IDENTICAL);
    gtk_label_set_text(GTK_LABEL(gtk_widget_get_last_child(box)), row ? pl::text_at(row, index).c_str() : "");
    // Each bind makes a new link with the cell's column; the closure deletes it when the handler
    // is disconnected.
    g_signal_connect_data(check, "toggled", G_CALLBACK(cell_check_toggled), new CountLink{static_cast<Self*>(self), index},
                          [](gpointer link, GClosure*) { delete static_cast<CountLink*>(link); }, GConnectFlags(0));
}
void count_unbind(GtkListItem* item, gint, gpointer) {
    // Matched by function alone, since the link passed as data at bind time is not known here.
    // Disconnecting also frees that link.
    g_signal_handlers_disconnect_matched(gtk_widget_get_first_child(gtk_list_item_get_child(item)), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(cell_check_toggled), nullptr);
}

// The page itself becomes the user data of the cell handlers. `unbind` is null for the text
// columns, whose cells connect nothing.
GtkColumnViewColumn* add_column(Self* self, const char* title, gint index, pl::CellHandler setup, pl::CellHandler bind, pl::CellHandler unbind) {
    return pl::add_factory_column(priv(self)->view_tables, title, index, setup, bind, unbind, self);
}

GtkToggleButton* toggle(Self* self, int t, const char* icon, const char* label, const char* tooltip, bool on) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(icon));
    gtk_box_append(GTK_BOX(box), gtk_label_new(label));
    GtkWidget* button = gtk_toggle_button_new();
    gtk_widget_set_name(button, kToggleNames[t]);
    gtk_button_set_child(GTK_BUTTON(button), box);
    gtk_button_set_has_frame(GTK_BUTTON(button), FALSE);
    gtk_widget_set_tooltip_text(button, tooltip);
    // Set before "toggled" is connected: the buttons are made before `filter` exists, and the
    // handler would use it.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), on);
    g_signal_connect(button, "toggled", G_CALLBACK(toggled), self);
    priv(self)->toggles[t] = GTK_TOGGLE_BUTTON(button);
    return GTK_TOGGLE_BUTTON(button);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(object);
    auto* d = priv(self);
    // Dispose may run more than once, so each step leaves null behind. A comparison under way
    // keeps the page's memory alive and may still call `compared` afterwards; with `comparing`
    // cleared it finds no match and shows nothing.
    if (d->comparing) g_cancellable_cancel(d->comparing);
    g_clear_object(&d->comparing);
    // The assistant may live longer than the page. Left registered, the weak pointer would write
    // null into freed memory when the assistant goes.
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_transform_result_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(object);
    auto* d = priv(self);
    // This is the page's own reference; the column view has another. `shown` and `filter` are not
    // released here because they go with the selection.
    g_clear_object(&d->selection);
    g_clear_object(&d->model);
    g_clear_object(&d->preview);
    g_free(d->signature);
    g_clear_pointer(&d->pairs, g_hash_table_unref);
    priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_result_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_result_page_class_init(CorvaneInterfaceAssistantsTransformResultPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->leave = real_leave;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
}

static void corvane_interface_assistants_transform_result_page_init(Self* self) {
    auto* d = priv_construct(priv(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Result preview"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    // The keys are plain row addresses without a reference, the values are owned: removing an
    // entry or emptying the table releases its pair.
    d->pairs = g_hash_table_new_full(g_direct_hash, g_direct_equal, nullptr, g_object_unref);
    // The columns must stand in the order of the COL_ numbers, because cells are read and written
    // by position. `titles` below follows the same order.
    d->model = pl::new_list({{"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"insert", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32},
                                {"update", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32},
                                {"delete", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32},
                                {"identical", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32},
                                {"summary", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});
    const char* titles[] = {_("Source"), _("Target"), _("Insert"), _("Update"), _("Delete"), _("Identical"), _("Summary")};
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(d->model);
    // The bound is the number of columns made above. A further column needs its enum entry, its
    // title and this number changed together.
    for (gint i = 0; i < 7; i++) {
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        corvane_providers_contracts_column_model_set_title(column.get(), titles[i]);
    }

    GtkWidget* bar = tw::toolbar();
    gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
    gtk_box_append(GTK_BOX(bar), GTK_WIDGET(toggle(self, T_ALL, "edit-select-all-symbolic", _("All objects"), _("Show all objects"), true)));
    // An empty label that takes the spare width: it leaves "All objects" at the start of the bar
    // and pushes the four kind toggles to its end.
    GtkWidget* spacer = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(spacer, TRUE);
    gtk_box_append(GTK_BOX(bar), spacer);
    gtk_box_append(GTK_BOX(bar), GTK_WIDGET(toggle(self, T_INSERT, "document-new-symbolic", _("Insert"), _("Show insert rows"), true)));
    gtk_box_append(GTK_BOX(bar), GTK_WIDGET(toggle(self, T_UPDATE, "document-edit-symbolic", _("Update"), _("Show update rows"), true)));
    gtk_box_append(GTK_BOX(bar), GTK_WIDGET(toggle(self, T_DELETE, "edit-delete-symbolic", _("Delete"), _("Show delete rows"), true)));
    gtk_box_append(GTK_BOX(bar), GTK_WIDGET(toggle(self, T_IDENTICAL, "edit-copy-symbolic", _("Identical"), _("Show identical rows"), false)));
    corvane_interface_widgets_toolbar_set_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(bar), GTK_ICON_SIZE_LARGE);

    // Made after the toggles, because `row_shown` reads their state as soon as there is a row to
    // judge.
    d->filter = GTK_FILTER(gtk_custom_filter_new(row_shown, self, nullptr));
    // The filtered list takes over both references it is given. The model is referenced once more
    // because the page keeps it too; the filter is handed over, and the page only remembers its
    // address.
    d->shown = gtk_filter_list_model_new(G_LIST_MODEL(g_object_ref(d->model)), d->filter);
    d->selection = gtk_multi_selection_new(G_LIST_MODEL(d->shown));
    g_signal_connect(d->selection, "selection-changed", G_CALLBACK(selection_changed), self);
    // The column view takes over a reference as well, hence the extra one for the page's own
    // field.
    d->view_tables = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(g_object_ref(d->selection))));
    gtk_column_view_set_show_column_separators(d->view_tables, TRUE);
    gtk_column_view_set_show_row_separators(d->view_tables, TRUE);
    gtk_column_view_set_enable_rubberband(d->view_tables, FALSE);
    gtk_column_view_set_reorderable(d->view_tables, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(d->view_tables), "list");
    // This column stands for no cell of the model; its handlers work with the row's own tick,
    // which `set_tick` also addresses as -1.
    GtkColumnViewColumn* ticks = add_column(self, "", -1, row_setup, row_bind, row_unbind);
    gtk_column_view_column_set_resizable(ticks, FALSE);
    gtk_column_view_column_set_expand(ticks, FALSE);
    gtk_column_view_column_set_fixed_width(ticks, 40);
    add_column(self, titles[COL_SOURCE], COL_SOURCE, label_setup, label_bind, nullptr);
    add_column(self, titles[COL_TARGET], COL_TARGET, label_setup, label_bind, nullptr);
    // The four count columns share their handlers; the index passed to them tells which cell to
    // show and which tick to change.
    for (gint index = COL_INSERT; index <= COL_IDENTICAL; index++)
        add_column(self, titles[index], index, count_setup, count_bind, count_unbind);
    add_column(self, titles[COL_SUMMARY], COL_SUMMARY, label_setup, label_bind, nullptr);

    GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_paned_set_position(GTK_PANED(paned), 200);
    gtk_widget_set_vexpand(paned, TRUE);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_widget_set_size_request(scrolled, -1, 160);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(d->view_tables));
    gtk_paned_set_start_child(GTK_PANED(paned), scrolled);
    d->paned_preview = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_paned_set_position(GTK_PANED(d->paned_preview), 390);
    gtk_widget_set_hexpand(d->paned_preview, TRUE);
    d->view_source = corvane_interface_assistants_transform_data_preview_new();
    d->view_target = corvane_interface_assistants_transform_data_preview_new();
    gtk_paned_set_start_child(GTK_PANED(d->paned_preview), GTK_WIDGET(d->view_source));
    gtk_paned_set_end_child(GTK_PANED(d->paned_preview), GTK_WIDGET(d->view_target));
    gtk_paned_set_end_child(GTK_PANED(paned), d->paned_preview);
    d->sides = tw::sides_label();
    gtk_box_append(GTK_BOX(self), d->sides);
    // Stands above the table and is switched by `show_busy`: a text when a comparison starts, null
    // when it ends or is stopped.
    d->busy = tw::busy_row();
    gtk_box_append(GTK_BOX(self), d->busy);
    gtk_box_append(GTK_BOX(self), paned);
    gtk_box_append(GTK_BOX(self), bar);
    // Registered while the page has no parent yet: `when_shown` finds the carousel through the
    // change of parent that follows. The lambda holds no page pointer, since it gets the page as
    // its argument.
    tw::when_shown(GTK_WIDGET(self), [](GtkWidget* page) { page_shown(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(page)); });
}

Self* corvane_interface_assistants_transform_result_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    d->assistant = assistant;
    // No reference is taken, as the assistant owns the page and the two would keep each other
    // alive. The weak pointer sets the field to null when the assistant goes, which is what the
    // null tests in the other functions look for.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    return self;
}

Self* corvane_interface_assistants_transform_result_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_result_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE, assistant);
}

Model* corvane_interface_assistants_transform_result_page_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RESULT_PAGE(self), nullptr);
    // Borrowed, and not filtered: a position in this model need not be the same in `get_shown`.
    return priv(self)->model;
}

GListModel* corvane_interface_assistants_transform_result_page_get_shown(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RESULT_PAGE(self), nullptr);
    // Borrowed too. Its positions are the ones that `select` takes.
    return G_LIST_MODEL(priv(self)->shown);
}

Preview* corvane_interface_assistants_transform_result_page_get_pane(Self* self, const gchar* name) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RESULT_PAGE(self), nullptr);
    // A name other than "target", null included, gives the source pane.
    return g_strcmp0(name, "target") == 0 ? priv(self)->view_target : priv(self)->view_source;
}

GtkToggleButton* corvane_interface_assistants_transform_result_page_get_toggle(Self* self, const gchar* name) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RESULT_PAGE(self), nullptr);
    // An unknown or null name matches none of the toggles and gives null.
    for (int t = 0; t < N_TOGGLES; t++)
        if (g_strcmp0(name, kToggleNames[t]) == 0) return priv(self)->toggles[t];
    return nullptr;
}

void corvane_interface_assistants_transform_result_page_set_tick(Self* self, Row* row, gint index, gboolean on) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RESULT_PAGE(self));
    g_return_if_fail(row != NULL);
    // A negative index means the row's own tick, a count column the tick of that cell. Only the
    // stored tick changes here; a check button reads it when it is bound.
    if (index < 0) {
        set_tick_of(G_OBJECT(row), "ROW_SELECTION", on);
    } else {
        // A column without a count returns here, before a tick or the options are touched.
        g_return_if_fail(index >= COL_INSERT && index <= COL_IDENTICAL);
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
        set_tick_of(G_OBJECT(value.get()), "CELL_SELECTION", on);
    }
    // Written after the tick is stored, since the mask is read back from the ticks. Taking update
    // off a fully ticked row writes kInsert | kDelete; a change in the Identical column writes the
    // same mask as before.
    write_actions(self, row);
}

gboolean corvane_interface_assistants_transform_result_page_get_tick(Row* row, gint index) {
    g_return_val_if_fail(row != NULL, FALSE);
    if (index < 0) return tick_of(G_OBJECT(row), "ROW_SELECTION");
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    // A cell without a value counts as not ticked.
    return value && tick_of(G_OBJECT(value.get()), "CELL_SELECTION");
}

void corvane_interface_assistants_transform_result_page_select(Self* self, guint position) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_RESULT_PAGE(self));
    // The position counts in the filtered list, and TRUE replaces the earlier selection. The
    // change signal then refreshes the panes, just as a click does.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(priv(self)->selection), position, TRUE);
}
