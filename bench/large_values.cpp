// Large values without a held window: the longest main-loop stall (a 1 ms timer; BENCH_STALLS=1 prints
// each stall over 50 ms) and the time until the text is in place, while
//  - the cell viewer's text viewer shows a text cell of 5 MB in lines of 100 characters, and one of
//    5 MB on a single line;
//  - a worksheet's editor loads a script holding a line of 1 MB;
//  - a data grid opens on rows each holding a text cell of 5 MB on one line, and a click selects
//    each row in turn (anchor: the same grid on the same rows with a short text in that cell).
// Anchor, in the same run: a bare GtkTextView in the same window taking the same text
// (gtk_text_buffer_set_text), with word wrapping as the viewer has it, and its stall until it has
// laid the text out.
//
//   bench_large_values [--mb N] [--line-mb N]
#include <adwaita.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/DataGrid/icopyable.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The longest time the main loop did not come round while `work` ran and until `settled` (or 20 s).
struct Stall {
    double longest_ms = 0, done_ms = 0;
};

Stall measure(const std::function<void()>& work, const std::function<bool()>& settled) {
    struct Ticks {
        Clock::time_point last = Clock::now();
        double longest = 0;
        bool print = g_getenv("BENCH_STALLS") != nullptr;
    } ticks;
    guint timer = g_timeout_add(1, [](gpointer data) -> gboolean {
        auto* t = static_cast<Ticks*>(data);
        const double gap = ms_since(t->last);
        if (t->print && gap > 50) std::printf("    stall %.0f ms\n", gap);
        t->longest = std::max(t->longest, gap);
        t->last = Clock::now();
        return G_SOURCE_CONTINUE;
    }, &ticks);
    for (int i = 0; i < 5; ++i) g_main_context_iteration(nullptr, FALSE);
    ticks.longest = 0;
    const auto start = Clock::now();
    ticks.last = start;
    work();
    while (!settled() && ms_since(start) < 20000) g_main_context_iteration(nullptr, TRUE);
    Stall out;
    out.done_ms = ms_since(start);
    // What the views do after the text is in (layout, highlighting) counts as well.
    const auto after = Clock::now();
    while (ms_since(after) < 1500) g_main_context_iteration(nullptr, TRUE);
    // A stall that began in the window and ended after it counts whole.
    out.longest_ms = std::max(ticks.longest, ms_since(ticks.last));
    g_source_remove(timer);
    return out;
}

std::string lines_of(size_t bytes, size_t width) {
    std::string out;
    out.reserve(bytes + width);
    const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "caf\xc3\xa9 ", "{x: 1} ", "na\xc3\xafve "};
    size_t line = 0, i = 0;
    while (out.size() < bytes) {
        const char* w = words[i++ % 8];
        out += w;
        line += std::strlen(w);
        if (width && line >= width) {
            out += '\n';
            line = 0;
        }
    }
    return out;
}

struct Window {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    explicit Window(GtkWidget* child) {
        gtk_window_set_default_size(window, 1000, 700);
        gtk_window_set_child(window, child);
        gtk_window_present(window);
        for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    }
    ~Window() { gtk_window_destroy(window); }
};

Stall bare_view(const std::string& text) {
    GtkWidget* scroller = gtk_scrolled_window_new();
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), view);
    Window w(scroller);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    return measure([&] { gtk_text_buffer_set_text(buffer, text.data(), gssize(text.size())); },
                   [&] { return gtk_text_buffer_get_char_count(buffer) > 0; });
}

Stall cell_viewer(const std::string& text) {
    auto* pane = corvane_interface_data_grid_cell_viewer_new();
    Window w(GTK_WIDGET(pane));
    corvane_interface_data_grid_cell_viewer_set_active(pane, "text");
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto column = adopt(corvane_providers_contracts_column_model_new_full("t", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING));
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get())), column.get());
    auto row = adopt(corvane_providers_contracts_table_model_create(model.get(), nullptr));
    auto value = adopt(corvane_providers_contracts_value_string_new(text.c_str()));
    corvane_providers_contracts_row_model_set_value_at(row.get(), 0, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value.get()));
    GtkWidget* shown = nullptr;
    return measure([&] { corvane_interface_data_grid_cell_viewer_bind(pane, row.get(), 0); },
                   [&] {
                       if (!shown) {
                           for (GtkWidget* w = GTK_WIDGET(pane); w;) {
                               if (CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w)) shown = w;
                               GtkWidget* next = gtk_widget_get_first_child(w);
                               if (!next) {
                                   while (w && w != GTK_WIDGET(pane) && !gtk_widget_get_next_sibling(w)) w = gtk_widget_get_parent(w);
                                   next = w && w != GTK_WIDGET(pane) ? gtk_widget_get_next_sibling(w) : nullptr;
                               }
                               w = next;
                           }
                       }
                       if (!shown) return true;
                       return gtk_text_buffer_get_char_count(GTK_TEXT_BUFFER(CORVANE_INTERFACE_EDITOR_CODE_VIEW(shown)->buffer)) > 0;
                   });
}

Stall worksheet_load(const std::string& path) {
    auto* view = corvane_interface_editor_code_view_new();
    Window w(GTK_WIDGET(view));
    bool done = false;
    return measure([&] {
        corvane_interface_editor_code_view_load(view, path.c_str(), [](GObject* source, GAsyncResult* result, gpointer data) {
            Error error;
            corvane_interface_editor_code_view_load_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            if (error) std::fprintf(stderr, "load: %s\n", error->message);
            *static_cast<bool*>(data) = true;
        }, &done);
    }, [&] { return done; });
}

// A data grid opened on `rows` rows of an id and a text cell of `text`, then a click on each row
// (the selection follows it): the longest stall of both, until the grid has drawn its rows.
Stall grid_of(const std::string& text, int rows) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()));
    auto id = adopt(corvane_providers_contracts_column_model_new_full("id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32));
    auto body = adopt(corvane_providers_contracts_column_model_new_full("body", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING));
    gee_abstract_collection_add(columns, id.get());
    gee_abstract_collection_add(columns, body.get());
    for (int i = 0; i < rows; ++i) {
        auto row = adopt(corvane_providers_contracts_table_model_create(model.get(), nullptr));
        auto n = adopt(corvane_providers_contracts_value_string_new(std::to_string(i + 1).c_str()));
        auto value = adopt(corvane_providers_contracts_value_string_new(text.c_str()));
        corvane_providers_contracts_row_model_set_value_at(row.get(), 0, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(n.get()));
        corvane_providers_contracts_row_model_set_value_at(row.get(), 1, CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value.get()));
    }
    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    auto* view = corvane_interface_data_grid_data_grid_view_new();
    corvane_interface_data_grid_data_grid_view_initialize(view, setting.get(), TRUE);
    Window w(GTK_WIDGET(view));
    GtkMultiSelection* selection = corvane_interface_data_grid_icopyable_get_selection(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(view));
    int clicked = -1;
    return measure([&] { corvane_interface_data_grid_data_grid_view_load(view, model.get()); },
                   [&] {
                       // Each turn once the rows are in: the next row is clicked, until each has been.
                       if (g_list_model_get_n_items(G_LIST_MODEL(selection)) < guint(rows)) return false;
                       if (clicked + 1 >= rows) return true;
                       gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection), guint(++clicked), TRUE);
                       return false;
                   });
}

void report(const char* what, const Stall& view, const Stall& anchor, const char* anchor_name = "bare view") {
    std::printf("%-44s longest stall %8.1f ms (%s %8.1f ms, ratio %.2f); in place after %8.1f ms\n", what, view.longest_ms,
                anchor_name, anchor.longest_ms, anchor.longest_ms > 0 ? view.longest_ms / anchor.longest_ms : 0.0, view.done_ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (!g_getenv("DISPLAY") && !g_getenv("CORVANE_UNDER_XVFB")) {
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        for (int i = 0; i < argc; i++) args.push_back(argv[i]);
        args.push_back(nullptr);
        g_setenv("CORVANE_UNDER_XVFB", "1", TRUE);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    size_t mb = 5, line_mb = 1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--mb")) mb = std::strtoul(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--line-mb")) line_mb = std::strtoul(argv[++i], nullptr, 10);
    }
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    gtk_init();
    adw_init();

    const std::string lines = lines_of(mb << 20, 100);
    const std::string one_line = lines_of(mb << 20, 0);
    report("cell viewer, text of lines", cell_viewer(lines), bare_view(lines));
    report("cell viewer, text of one line", cell_viewer(one_line), bare_view(one_line));

    const std::string short_text = lines_of(100, 0);
    report("grid, rows with a text cell of one line", grid_of(one_line, 5), grid_of(short_text, 5),
           "short text");

    gchar* dir = g_dir_make_tmp("corvane-bench-large-XXXXXX", nullptr);
    const std::string script = std::string(dir) + "/long_line.sql";
    const std::string text = "SELECT 1;\nSELECT '" + lines_of(line_mb << 20, 0) + "';\nSELECT 2;\n";
    g_file_set_contents(script.c_str(), text.data(), gssize(text.size()), nullptr);
    report("worksheet, script with a long line", worksheet_load(script), bare_view(text));
    g_remove(script.c_str());
    g_rmdir(dir);
    g_free(dir);
    return 0;
}
