// Row commands of the list contract on long lists with every other row selected: the contract's
// delete and move-up against a row-by-row removal (the anchor) on the same list, at growing sizes.
// A linear command keeps its time per row flat as the list grows.
//
//   bench_row_actions [--rows N]   (N is the largest size; the run also takes N/4 and N/2)
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Contracts/ilist_actions.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

#define BENCH_TYPE_PAGE (bench_page_get_type())
G_DECLARE_FINAL_TYPE(BenchPage, bench_page, BENCH, PAGE, GObject)
struct _BenchPage {
    GObject parent_instance;
    GListStore* store;
    GtkMultiSelection* selection;
};
static void bench_page_iface_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    iface->get_model = [](CorvaneInterfaceContractsIListActions* self) { return BENCH_PAGE(self)->selection; };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(BenchPage, bench_page, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, bench_page_iface_init))
static void bench_page_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    g_value_set_object(value, BENCH_PAGE(obj)->selection);
}
static void bench_page_finalize(GObject* obj) {
    g_object_unref(BENCH_PAGE(obj)->selection);
    G_OBJECT_CLASS(bench_page_parent_class)->finalize(obj);
}
static void bench_page_class_init(BenchPageClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = bench_page_get_property;
    G_OBJECT_CLASS(klass)->finalize = bench_page_finalize;
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "model");
}
static void bench_page_init(BenchPage* self) {
    self->store = g_list_store_new(GTK_TYPE_STRING_OBJECT);
    self->selection = gtk_multi_selection_new(G_LIST_MODEL(self->store));
}

namespace {

Ref<BenchPage> make_page(guint rows) {
    auto page = adopt(BENCH_PAGE(g_object_new(BENCH_TYPE_PAGE, nullptr)));
    std::vector<gpointer> items;
    for (guint i = 0; i < rows; i++) items.push_back(gtk_string_object_new(std::to_string(i).c_str()));
    g_list_store_splice(page->store, 0, 0, items.data(), rows);
    for (auto* i : items) g_object_unref(i);
    GtkBitset* every_other = gtk_bitset_new_empty();
    for (guint i = 1; i < rows; i += 2) gtk_bitset_add(every_other, i);
    GtkBitset* mask = gtk_bitset_new_range(0, rows);
    gtk_selection_model_set_selection(GTK_SELECTION_MODEL(page->selection), every_other, mask);
    gtk_bitset_unref(mask);
    gtk_bitset_unref(every_other);
    return page;
}

double ms(const std::function<void()>& fn) {
    auto start = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    guint largest = 40000;
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--rows") == 0) largest = guint(std::strtoul(argv[i + 1], nullptr, 10));
    std::printf("%10s %14s %14s %18s %10s\n", "rows", "move up (ms)", "delete (ms)", "row by row (ms)", "ratio");
    for (guint rows : {largest / 4, largest / 2, largest}) {
        auto moved = make_page(rows);
        double up = ms([&] { corvane_interface_contracts_ilist_actions_rows_move_up(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(moved.get())); });
        auto deleted = make_page(rows);
        double del = ms([&] { corvane_interface_contracts_ilist_actions_rows_delete(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(deleted.get())); });
        // The anchor: the selected rows removed one by one, highest first, through the store.
        auto anchor = make_page(rows);
        double naive = ms([&] {
            for (guint p = rows - (rows % 2 ? 2 : 1); p < rows; p -= 2) {
                g_list_store_remove(anchor->store, p);
                if (p < 2) break;
            }
        });
        std::printf("%10u %14.2f %14.2f %18.2f %10.1fx\n", rows, up, del, naive, naive / (del > 0 ? del : 1e-3));
    }
    return 0;
}
