#include "Interface/Widgets/cell_release.hpp"

#include <deque>

#include "Common/ref.hpp"

namespace corvane::widgets {
namespace {

struct Waiting {
    Ref<GtkWidget> cell;
    Ref<GObject> owner;
};

std::deque<Waiting>& waiting() {
    static auto* list = new std::deque<Waiting>();
    return *list;
}

guint source = 0;

constexpr const char* kHeld = "corvane-held-cell";

// What one turn of the main loop spends freeing cells: well within a frame.
constexpr gint64 kBudget = 6 * G_TIME_SPAN_MILLISECOND;

// Frees the oldest cell (and then, if it held the last reference, its owner).
void free_one() {
    Waiting w = std::move(waiting().front());
    waiting().pop_front();
    w.cell.reset();
    w.owner.reset();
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
    waiting().push_back({adopt(cell), owner ? retain(owner) : Ref<GObject>()});
    // After drawing and input: the window answers between slices.
    if (!source) source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, release_slice, nullptr, nullptr);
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
