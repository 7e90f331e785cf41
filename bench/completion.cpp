// Completion while typing: one keystroke to an updated proposal list, with a 500,000-member
// metadata host. Headless: the SQL goes into a text buffer and each keystroke runs what the
// database provider does for a population or a refilter (the lookup word around the cursor, at
// most three host lookups, the rows of the proposal store, the prefix filter on the toolkit's word)
// and counts the rows shown. Printed per keystroke: p50, p99, mean and max, the mean as a share of a
// 60 Hz frame (16.7 ms, the goal: within one frame on average), and as the anchor the host lookups
// alone for the same words (what bench/datahost measures), alone and while a writer keeps filling
// the host as the collector does.
#include <gee.h>
#include <gtk/gtk.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Editor/completion_mechanics.hpp"
#include "Interface/IntelliSense/data_host.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using DataHost = CorvaneInterfaceIntelliSenseDataHost;
namespace completion = corvane::editor::completion;

const char* const kWords[] = {"order", "customer", "invoice", "product", "account", "payment", "shipment", "stock",
                              "price", "region", "employee", "supplier", "category", "address", "contact", "event",
                              "session", "audit", "ledger", "budget"};
const char* const kColumns[] = {"id", "name", "created_at", "updated_at", "status", "amount", "total", "customer_id",
                                "order_id", "product_id", "quantity", "price", "note", "code", "kind", "owner",
                                "valid_from", "valid_to", "deleted"};

void append(DataHost* host, gint8 target, guint category, gint index, const char* schema, const char* entity,
            const char* name, const char* type) {
    auto* m = corvane_interface_intelli_sense_member_detail_new_with_args(target, category, index, "bench", schema,
                                                                           entity, name, type, type, "");
    corvane_interface_intelli_sense_data_host_append(host, m);
    g_object_unref(m);
}

// Key words, functions, then schemas "public", s01... of tables with 19 columns each.
void fill(DataHost* host, int total) {
    char schema[16], tab[64], fn[64];
    for (int k = 0; k < 800; ++k) {
        g_snprintf(fn, sizeof fn, "KW%03d", k);
        append(host, 1, 32, k, "SQL", "", fn, "");
    }
    for (int f = 0; f < 3000; ++f) {
        g_snprintf(fn, sizeof fn, "%s_fn_%d", kWords[f % 20], f);
        append(host, 2, 64, 0, "FUN", "", fn, "int4");
    }
    int made = 3800;
    for (int t = 0; made < total; ++t) {
        if (t % 1000 == 0) g_snprintf(schema, sizeof schema, t == 0 ? "public" : "s%02d", t / 1000);
        g_snprintf(tab, sizeof tab, "%ss_%d", kWords[t % 20], t);
        append(host, 4, 4, 0, schema, "", tab, "BASE TABLE");
        ++made;
        for (int c = 0; c < int(G_N_ELEMENTS(kColumns)) && made < total; ++c, ++made)
            append(host, 4, 16, c, schema, tab, kColumns[c], "integer");
    }
}

struct Stats {
    std::vector<double> ms;
    void add(Clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    double pct(double p) {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
    }
    double mean() const {
        double sum = 0;
        for (double v : ms) sum += v;
        return ms.empty() ? 0 : sum / double(ms.size());
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The word characters before the cursor (what GtkSourceView filters by).
std::string toolkit_word(GtkTextBuffer* buffer) {
    GtkTextIter end, start;
    gtk_text_buffer_get_iter_at_mark(buffer, &end, gtk_text_buffer_get_insert(buffer));
    start = end;
    while (!gtk_text_iter_is_start(&start)) {
        GtkTextIter prev = start;
        gtk_text_iter_backward_char(&prev);
        gunichar ch = gtk_text_iter_get_char(&prev);
        if (!g_unichar_isalnum(ch) && ch != '_') break;
        start = prev;
    }
    corvane::CString text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return text.get();
}

// What people type: words of a statement, dotted names among them.
const char* const kStatements[] = {
    "SELECT o.id, customer_id FROM public.orders_0 o JOIN customers_1 c ON c.id = o.customer_id",
    "SELECT * FROM s03.invoices_3002 WHERE status = 1 AND total > 10",
    "UPDATE products_3 SET price = price * 1.1 WHERE category_id = 12",
    "SELECT count(*) FROM payments_5.amount, ledgers_18.note, public.stocks_7.quantity",
    "INSERT INTO addresses_13 (contact_id, region) SELECT id, region FROM contacts_14",
};

void run(DataHost* host, bool writer) {
    std::atomic<bool> stop{false};
    std::thread w;
    if (writer)
        w = std::thread([&] {
            char tab[64];
            for (long t = 0; !stop.load(); ++t) {
                g_snprintf(tab, sizeof tab, "late_%ld", t);
                append(host, 4, 4, 0, "late", "", tab, "BASE TABLE");
                for (const char* c : kColumns) append(host, 4, 16, 0, "late", tab, c, "integer");
            }
        });
    auto buffer = corvane::adopt(gtk_text_buffer_new(nullptr));
    auto store = corvane::adopt(g_list_store_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL));
    auto model = corvane::adopt(completion::filtered(store.get(), ""));
    Stats keystroke, lookups;
    size_t shown = 0;
    for (int round = 0; round < 6; ++round) {
        for (const char* statement : kStatements) {
            gtk_text_buffer_set_text(buffer.get(), "", -1);
            for (const char* p = statement; *p; p = g_utf8_next_char(p)) {
                char ch[8] = {};
                g_unichar_to_utf8(g_utf8_get_char(p), ch);
                gtk_text_buffer_insert_at_cursor(buffer.get(), ch, -1);
                auto t0 = Clock::now();
                std::string word = completion::strip_quotes(completion::context_word(buffer.get()));
                auto members = completion::lookup_members(host, word, 24 * 7);
                auto t1 = Clock::now();
                completion::fill_member_store(store.get(), members.get());
                std::string filter_word = toolkit_word(buffer.get());
                auto filter = corvane::adopt(completion::create_filter(filter_word.c_str()));
                gtk_filter_list_model_set_filter(GTK_FILTER_LIST_MODEL(model.get()), GTK_FILTER(filter.get()));
                shown += g_list_model_get_n_items(model.get());
                keystroke.add(Clock::now() - t0);
                lookups.add(t1 - t0);
            }
        }
    }
    stop = true;
    if (w.joinable()) w.join();
    std::printf("  %-12s %zu keystrokes: p50 %.3f ms  p99 %.3f ms  mean %.3f ms (%.0f%% of a frame)  max %.3f ms"
                "  | anchor, host lookups alone: p50 %.3f ms  p99 %.3f ms  mean %.3f ms  (ratio %.2f)  [%zu rows shown]\n",
                writer ? "with writer" : "alone", keystroke.ms.size(), keystroke.pct(0.5), keystroke.pct(0.99),
                keystroke.mean(), 100.0 * keystroke.mean() / (1000.0 / 60.0), keystroke.max(), lookups.pct(0.5),
                lookups.pct(0.99), lookups.mean(), lookups.mean() > 0 ? keystroke.mean() / lookups.mean() : 0.0, shown);
}

}  // namespace

int main() {
    const int size = 500000;
    std::printf("completion: keystroke to proposal list, host of %d members (limit 168 rows)\n", size);
    auto* host = corvane_interface_intelli_sense_data_host_new("bench");
    auto t0 = Clock::now();
    fill(host, size);
    std::printf("  fill: %.0f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    run(host, false);
    run(host, true);
    g_object_unref(host);
    return 0;
}
