// The data grid over a 1,000,000-row x 10-column result, on a real display (Xvfb when none is set).
//
// The TableModel is filled through the bulk path the PostgreSQL provider uses (texts as the server
// prints them). Figures: time to the first painted frame after `load`, scrolling (one jump to the end,
// then page by page), sorting by an int8, a double and a text column (until the new order is painted),
// and copying 100,000 selected rows as CSV. While the grid works, a 1 ms timer measures how long the
// main loop goes without turning: the longest such stall is what a user feels as a frozen window.
// Goals: first frame < 200 ms, every stall < 50 ms (scrolling, sorting, loading again), the text sort
// painted within 500 ms, CSV copy of 100k rows < 1 s.
//
//   bench_grid [--rows N]
#include <adwaita.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/DataGrid/sort_model.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

// Differences are taken on `steady_clock`, so a change of the system time cannot distort a figure.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Longest gap between turns of the main loop, measured with a 1 ms timer.
struct StallMeter {
    // Time of the last tick, or of the last reset. The next tick measures its gap from here.
    Clock::time_point last = Clock::now();
    // Longest gap in milliseconds since the last reset. An idle loop still shows about 1 ms, the
    // timer's own interval.
    double worst = 0;
    guint source = 0;
    StallMeter() {
        // High priority puts the tick ahead of GTK's event and redraw sources when several are
        // ready, so the gap reflects a blocked loop, not a queue of other work. A call that blocks
        // for 80 ms is recorded on the first turn after it returns. The timer holds `this`, so the
        // meter must stay at one address while it lives.
        source = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
            auto* m = static_cast<StallMeter*>(d);
            auto now = Clock::now();
            m->worst = std::max(m->worst, std::chrono::duration<double, std::milli>(now - m->last).count());
            m->last = now;
            return G_SOURCE_CONTINUE;
        }, this, nullptr);
    }
    // Removes the source, since a tick after destruction would write through a dangling pointer.
    ~StallMeter() { g_source_remove(source); }
    // Restarting `last` as well as `worst` keeps the time before the reset out of the next figure.
    void reset() { last = Clock::now(); worst = 0; }
};

// Turns the main loop until `done` holds. The condition is tested before each turn, so one that
// already holds returns without running the loop. Reaching the timeout returns the same way as
// success, and callers that need to tell them apart must test the condition again.
void spin_until(const std::function<bool()>& done, int timeout_ms = 120000) {
    auto start = Clock::now();
    while (!done() && ms_since(start) < timeout_ms) g_main_context_iteration(nullptr, TRUE);
}

// Waits for the next frame the window paints.
void wait_frame(GtkWidget* window) {
    // A widget has a frame clock only while it is realized, so the window must have been presented
    // before this runs.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    bool painted = false;
    // The handler is connected before the redraw is queued, so that the frame asked for cannot
    // slip past unseen.
    gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) { *static_cast<bool*>(d) = true; }),
                                 &painted);
    // Forces a frame even when nothing changed; an idle window would otherwise paint nothing and
    // the wait would run to its timeout.
    gtk_widget_queue_draw(window);
    spin_until([&] { return painted; });
    // `painted` lives on this stack frame, so the handler has to go before the function returns,
    // after a timeout too.
    g_signal_handler_disconnect(clock, id);
}

// Builds the same data on every run, because the generator starts from a fixed seed. The order of
// `cols` must match the order of `cell` and `spans`, which are filled by position.
Ref<CorvaneProvidersContractsTableModel> make_model(guint rows) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    struct Col { const char* name; CorvaneProvidersContractsDataType kind; gulong size; };
    const Col cols[] = {
        {"id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, 8},   {"small", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8, 1},
        {"flag", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, 1}, {"amount", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE, 8},
        {"name", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 40}, {"code", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 8},
        {"created", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME, 8}, {"ratio", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT, 4},
        {"note", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, 300}, {"ref", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID, 16},
    };
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
    for (const auto& c : cols) {
        auto column = adopt(corvane_providers_contracts_column_model_new_full_size(c.name, c.kind, c.size));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), column.get());
    }
    // Capitalised and lower-case words are mixed, so the text sort's result depends on how it
    // treats case.
    static const char* words[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel", "india", "Juliett"};
    guint64 seed = 0x9e3779b97f4a7c15ull;
    std::string cell[10];
    corvane::dravon::CellSpan spans[10];
    char buf[96];
    for (guint i = 0; i < rows; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Drops the 11 lowest bits, which repeat with short periods in a generator of this kind;
        // the remainders below would show that pattern.
        guint64 r = seed >> 11;
        cell[0] = std::to_string(i + 1);
        // Maps 0..255 to -128..127, the whole int8 range.
        cell[1] = std::to_string(int(r % 256) - 128);
        cell[2] = (r & 1) ? "t" : "f";
        std::snprintf(buf, sizeof buf, "%.4f", double(r % 10000000) / 97.0);
        cell[3] = buf;
        // For r = 1234567 this gives words[7], words[6] and 34567: "Hotel golf 34567".
        std::snprintf(buf, sizeof buf, "%s %s %llu", words[r % 10], words[(r / 10) % 10], (unsigned long long)(r % 100000));
        cell[4] = buf;
        std::snprintf(buf, sizeof buf, "C%05llu", (unsigned long long)(r % 99999));
        cell[5] = buf;
        // Taking the day modulo 28 keeps it valid in every month. For r = 125 the text is
        // "2023-06-14 05:05:02+00".
        std::snprintf(buf, sizeof buf, "2023-%02d-%02d %02d:%02d:%02d+00", int(r % 12) + 1, int(r % 28) + 1, int(r % 24),
                      int(r % 60), int((r / 60) % 60));
        cell[6] = buf;
        std::snprintf(buf, sizeof buf, "%.3f", double(r % 1000) / 1000.0);
        cell[7] = buf;
        cell[8] = (r % 7 == 0) ? std::string() : std::string("note ") + words[(r / 100) % 10];
        // The last group is the row index in hex, so the values are distinct whatever `r` gives:
        // row 255 ends in 0000000000ff.
        std::snprintf(buf, sizeof buf, "%08llx-0000-4000-8000-%012llx", (unsigned long long)(r & 0xffffffff),
                      (unsigned long long)(i));
        cell[9] = buf;
        // The spans point into the strings in `cell`, so they are set only after all ten are
        // written, and they hold only until the next row overwrites them.
        for (int c = 0; c < 10; ++c) spans[c] = {cell[c].data(), int(cell[c].size())};
        // A null pointer marks NULL, as opposed to an empty text with a valid pointer. It must
        // follow the loop above, which would overwrite it.
        if (r % 7 == 0) spans[8] = {nullptr, 0};  // some NULLs
        corvane::dravon::table_model_append_raw(model.get(), spans, 10);
    }
    corvane::dravon::table_model_bulk_commit(model.get());
    return model;
}

// Looks only at the direct parent and gives nullptr when that is not a scrolled window. The
// pointer is borrowed.
GtkScrolledWindow* scroller_of(GtkWidget* view) {
    GtkWidget* w = gtk_widget_get_parent(view);
    return GTK_IS_SCROLLED_WINDOW(w) ? GTK_SCROLLED_WINDOW(w) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    guint rows = 1000000;
    // Stopping one short of the end ignores a `--rows` without a value. When the option is
    // repeated, the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0) rows = guint(std::strtoul(argv[i + 1], nullptr, 10));
    // Without a display the program starts itself again under xvfb-run. The marker variable stops
    // the second run from doing so once more if it still finds no display.
    if (!g_getenv("DISPLAY") && !g_getenv("CORVANE_UNDER_XVFB")) {
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1600x1000x24")};
        for (int i = 0; i < argc; i++) args.push_back(argv[i]);
        args.push_back(nullptr);
        g_setenv("CORVANE_UNDER_XVFB", "1", TRUE);
        // Replaces this process on success, so the lines after it run only when xvfb-run could not
        // be started.
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 1;
    }
    // These must be set before `gtk_init`, which reads them. FALSE lets a value from the caller's
    // environment win; the backend is forced.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gtk_init();
    adw_init();

    auto t = Clock::now();
    auto model = make_model(rows);
    std::printf("model: %u rows x 10 columns filled in %.0f ms\n", rows, ms_since(t));

    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
    gtk_window_present(GTK_WINDOW(window));
    spin_until([&] { return gtk_widget_get_mapped(window); });
    // The empty window is mapped and painted first, so the cost of opening it stays out of the
    // first-frame figure.
    wait_frame(window);

    StallMeter stalls;
    // First frame: from building the view to the first frame that shows the loaded model.
    t = Clock::now();
    auto* view = corvane_interface_data_grid_data_grid_view_new();
    corvane_interface_data_grid_data_grid_view_initialize(view, setting.get(), TRUE);
    double built = ms_since(t);
    corvane_interface_data_grid_data_grid_view_load(view, model.get());
    // Counted from the same start as `built`, so it includes the time to build the view.
    double loaded = ms_since(t);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    wait_frame(window);
    double first = ms_since(t);
    std::printf("first frame: %.0f ms (goal < 200; view built %.0f ms, model loaded %.0f ms)\n", first, built, loaded);

    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(view));
    GtkScrolledWindow* scroller = scroller_of(GTK_WIDGET(grid));
    GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(scroller);
    GtkMultiSelection* selection = corvane_interface_data_grid_icopyable_get_selection(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(view));
    // The cast relies on the selection wrapping the sort model directly.
    auto* sorter = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(gtk_multi_selection_get_model(selection));
    auto settled = [&] { return !corvane_interface_data_grid_sort_model_get_pending(sorter); };
    // The rows below the first screens are shown over the next turns of the main loop.
    spin_until(settled);
    for (int i = 0; i < 3; ++i) wait_frame(window);

    stalls.reset();
    t = Clock::now();
    // The highest value an adjustment takes is `upper` less one page: with upper 1000 and a page
    // of 100, that is 900.
    gtk_adjustment_set_value(adj, gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj));
    wait_frame(window);
    wait_frame(window);
    std::printf("scroll to the end: %.0f ms, longest stall %.0f ms (goal < 50)\n", ms_since(t), stalls.worst);

    stalls.reset();
    t = Clock::now();
    const int pages = 200;
    for (int i = 0; i < pages; ++i) {
        // Starts from the end reached above. With few rows the value is clamped at the top, and
        // the remaining turns only repaint.
        gtk_adjustment_set_value(adj, gtk_adjustment_get_value(adj) - gtk_adjustment_get_page_size(adj));
        wait_frame(window);
    }
    std::printf("scroll %d pages back: %.1f ms per page, longest stall %.0f ms (goal < 50)\n", pages,
                ms_since(t) / pages, stalls.worst);
    gtk_adjustment_set_value(adj, 0);
    wait_frame(window);

    GListModel* columns = gtk_column_view_get_columns(grid);
    struct SortCase { guint column; const char* what; };
    // The numbers are positions in the `cols` table of `make_model`: small, amount and name.
    for (SortCase c : {SortCase{1, "int8"}, SortCase{3, "double"}, SortCase{4, "text"}}) {
        // `g_list_model_get_item` returns a new reference, which `adopt` takes over.
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, c.column)));
        stalls.reset();
        t = Clock::now();
        gtk_column_view_sort_by_column(grid, column.get(), GTK_SORT_ASCENDING);
        wait_frame(window);
        // `pending` is looked at only after one frame has passed; the frame after it clears is the
        // one that ends the timing.
        spin_until(settled);
        wait_frame(window);
        std::printf("sort by the %s column: %.0f ms until painted%s, longest stall %.0f ms (goal < 50)\n", c.what,
                    ms_since(t), std::strcmp(c.what, "text") == 0 ? " (goal < 500)" : "", stalls.worst);
    }

    {
        stalls.reset();
        t = Clock::now();
        corvane_interface_data_grid_data_grid_view_load(view, model.get());
        double again = ms_since(t);
        wait_frame(window);
        std::printf("load the model again (a new page): %.0f ms in load, %.0f ms until painted, longest stall %.0f ms (goal < 50)\n",
                    again, ms_since(t), stalls.worst);
    }
    // The new load may still have rows pending, and the selection and copy should not run
    // alongside that work.
    spin_until(settled);
    guint copied = std::min(rows, 100000u);
    // TRUE drops any earlier selection, so exactly the first `copied` rows are selected. The clock
    // starts afterwards, leaving the selection's cost out.
    gtk_selection_model_select_range(GTK_SELECTION_MODEL(selection), 0, copied, TRUE);
    t = Clock::now();
    corvane_interface_data_grid_icopyable_rows_copy_as_dsv(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(view), ",",
                                                           CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_DATA);
    // Taken before the clipboard is read back; the read only serves to report the size of the
    // copied text.
    double copy_ms = ms_since(t);
    std::string text;
    bool read = false;
    // The callback writes to `text` and `read` through pointers, so both must outlive the read. It
    // runs from the main loop, which the wait below keeps turning.
    gdk_clipboard_read_text_async(gtk_widget_get_clipboard(window), nullptr, [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* out = static_cast<std::pair<std::string*, bool*>*>(d);
        CString value(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(s), r, nullptr));
        *out->first = str_or(value.get());
        *out->second = true;
    }, new std::pair<std::string*, bool*>(&text, &read));
    spin_until([&] { return read; });
    std::printf("copy %u rows as CSV: %.0f ms, %.1f MB (goal < 1000)\n", copied, copy_ms, text.size() / 1e6);

    gtk_window_destroy(GTK_WINDOW(window));
    return 0;
}
