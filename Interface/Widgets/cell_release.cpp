#include "Interface/Widgets/cell_release.hpp"

#include <gee.h>

#include <deque>

#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Common/ref.hpp"
#include "Common/main_loop.hpp"

namespace corvane::widgets {
namespace {

// A cell with the owner it holds, or an object let go of (release_later).
struct Waiting {
    Ref<GtkWidget> cell;
    Ref<GObject> owner;
    Ref<GObject> object;
};

std::deque<Waiting>& waiting() {
    static auto* list = new std::deque<Waiting>();
    return *list;
}

guint source = 0;

constexpr const char* kHeld = "corvane-held-cell";

// What one turn of the main loop spends freeing cells: well within a frame.
constexpr gint64 kBudget = 6 * G_TIME_SPAN_MILLISECOND;

void queue_object(gpointer object) { waiting().push_back({{}, {}, adopt(static_cast<GObject*>(object))}); }

// Queues what `list` holds and empties it, unless something else holds the list too.
void take_apart(GeeArrayList* list) {
    if (!list || G_OBJECT(list)->ref_count != 1) return;
    const gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        gpointer item = gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i);
        if (item && G_IS_OBJECT(item)) queue_object(item);
    }
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(list));
}

// Drops the queue's reference on `object`, having queued what it lists if that was the last one:
// each of those is then freed on its own, after what already waits.
void let_go(Ref<GObject> object) {
    GObject* o = object.get();
    if (GTK_IS_WINDOW(o)) {
        gtk_window_destroy(GTK_WINDOW(o));
        return;
    }
    if (o->ref_count != 1) return;
    if (G_IS_LIST_STORE(o)) {
        const guint n = g_list_model_get_n_items(G_LIST_MODEL(o));
        for (guint i = 0; i < n; i++) queue_object(g_list_model_get_item(G_LIST_MODEL(o), i));
        g_list_store_remove_all(G_LIST_STORE(o));
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(o)) {
        auto* table = CORVANE_BRENNIC_META_MODEL_META_TABLE(o);
        take_apart(corvane_brennic_meta_model_meta_table_get_columns(table));
        take_apart(corvane_brennic_meta_model_meta_table_get_constraints(table));
        take_apart(corvane_brennic_meta_model_meta_table_get_indexes(table));
        take_apart(corvane_brennic_meta_model_meta_table_get_rules(table));
        take_apart(corvane_brennic_meta_model_meta_table_get_triggers(table));
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(o)) {
        take_apart(corvane_brennic_meta_model_meta_view_get_columns(CORVANE_BRENNIC_META_MODEL_META_VIEW(o)));
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(o)) {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(o);
        take_apart(corvane_brennic_meta_model_meta_schema_get_tables(schema));
        take_apart(corvane_brennic_meta_model_meta_schema_get_views(schema));
        take_apart(corvane_brennic_meta_model_meta_schema_get_functions(schema));
        take_apart(corvane_brennic_meta_model_meta_schema_get_events(schema));
        take_apart(corvane_brennic_meta_model_meta_schema_get_sequences(schema));
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(o)) {
        take_apart(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(o)));
    }
}

// Frees the oldest cell (and then, if it held the last reference, its owner), or lets go of the
// oldest object.
void free_one() {
    Waiting w = std::move(waiting().front());
    waiting().pop_front();
    if (w.object) let_go(std::move(w.object));
    w.cell.reset();
    w.owner.reset();
}

gboolean release_slice(gpointer);

void schedule() {
    // After drawing and input: the window answers between slices.
    if (!source) source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, release_slice, nullptr, nullptr);
}

gboolean release_slice(gpointer) {
    const gint64 start = g_get_monotonic_time();
    do free_one();
    while (!waiting().empty() && g_get_monotonic_time() - start < kBudget);
    if (!waiting().empty()) return G_SOURCE_CONTINUE;
    source = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace

void hold_cell(GtkListItem* item) {
    GtkWidget* cell = item ? gtk_list_item_get_child(item) : nullptr;
    if (cell) g_object_set_data_full(G_OBJECT(item), kHeld, g_object_ref(cell), g_object_unref);
}

void release_cell_later(GtkListItem* item, GObject* owner) {
    auto* cell = item ? static_cast<GtkWidget*>(g_object_steal_data(G_OBJECT(item), kHeld)) : nullptr;
    if (!cell) return;
    waiting().push_back({adopt(cell), owner ? retain(owner) : Ref<GObject>(), {}});
    schedule();
}

void release_later(gpointer object) {
    if (!object) return;
    queue_object(object);
    schedule();
}

void release_cells_now() {
    if (source) {
        g_source_remove(source);
        source = 0;
    }
    // Freeing one may tear down a list that hands over more.
    while (!waiting().empty()) free_one();
}

guint cells_waiting() { return guint(waiting().size()); }

}  // namespace corvane::widgets
