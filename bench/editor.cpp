// The SQL editor with big files: load and save of a 20 MB SQL script, and highlighting every match of
// a common word in 100,000 lines.
//
// Anchors measured in the same run: `cat` of the same file, and GtkSourceView's own file loader and
// saver alone (a bare buffer without views or language; the loader with its default candidate
// encodings, that is, with encoding detection, and with UTF-8 only). The editor's figures are the
// widget's full path in a shown window with SQL highlighting: decoding with its encoding, the text
// handed to the buffer, line-ending detection; saving with its encoding and line ending. Each figure
// is the best and the worst of three runs: later runs meet the views' background work on the text
// loaded before.
//
//   bench_editor [--mb N] [--lines N]
#include <adwaita.h>
#include <glib/gstdio.h>
#include <gtksourceview/gtksource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Editor/code_view.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 3;

struct Range {
    double best = 1e300, worst = 0;
};

Range runs(const std::function<double()>& run) {
    Range r;
    for (int i = 0; i < kRuns; ++i) {
        double t = run();
        r.best = std::min(r.best, t);
        r.worst = std::max(r.worst, t);
    }
    return r;
}

double best_of(const std::function<double()>& run) { return runs(run).best; }

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void spin_until(const bool& done) {
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

// A script of plain statements with some accented literals, `bytes` long or a little more.
std::string make_script(size_t bytes) {
    static const char* kLines[] = {
        "SELECT o.id, o.customer_id, o.total, o.created_at FROM public.orders o WHERE o.status = 'open';\n",
        "INSERT INTO public.customers (id, name, city) VALUES (%zu, 'Ren\xc3\xa9 M\xc3\xbcller', 'Z\xc3\xbcrich');\n",
        "UPDATE public.orders SET total = total * 1.05 WHERE id = %zu AND status <> 'closed';\n",
        "-- select the latest rows of each customer\n",
        "SELECT c.name, count(*) FROM public.customers c JOIN public.orders o ON o.customer_id = c.id GROUP BY c.name;\n",
    };
    std::string out;
    out.reserve(bytes + 256);
    char line[256];
    for (size_t i = 0; out.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, kLines[i % 5], i);
        out += line;
    }
    return out;
}

std::string make_lines(size_t lines) {
    std::string all = make_script(lines * 110);
    size_t n = 0, pos = 0;
    while (n < lines && (pos = all.find('\n', pos)) != std::string::npos) ++n, ++pos;
    all.resize(pos == std::string::npos ? all.size() : pos);
    return all;
}

double time_cat(const std::string& path) {
    auto start = Clock::now();
    gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), const_cast<gchar*>("cat \"$0\" > /dev/null"),
                     const_cast<gchar*>(path.c_str()), nullptr};
    gint status = 0;
    g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    return seconds_since(start);
}

// GtkSourceView's loader alone, into a fresh buffer; `encoding` NULL keeps its default candidates.
double time_source_load(const std::string& path, const GtkSourceEncoding* encoding) {
    auto buffer = adopt(gtk_source_buffer_new(nullptr));
    gtk_source_buffer_set_implicit_trailing_newline(buffer.get(), FALSE);
    auto file = adopt(gtk_source_file_new());
    auto location = adopt(g_file_new_for_path(path.c_str()));
    gtk_source_file_set_location(file.get(), location.get());
    auto loader = adopt(gtk_source_file_loader_new(buffer.get(), file.get()));
    if (encoding) {
        GSList* candidates = g_slist_prepend(nullptr, const_cast<GtkSourceEncoding*>(encoding));
        gtk_source_file_loader_set_candidate_encodings(loader.get(), candidates);
        g_slist_free(candidates);
    }
    bool done = false;
    auto start = Clock::now();
    gtk_source_file_loader_load_async(loader.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            Error error;
            if (!gtk_source_file_loader_load_finish(GTK_SOURCE_FILE_LOADER(source), result, error.out()))
                std::fprintf(stderr, "load: %s\n", error->message);
            *static_cast<bool*>(data) = true;
        }, &done);
    spin_until(done);
    return seconds_since(start);
}

// GtkSourceView's saver alone, from a bare buffer holding the text.
double time_source_save(const std::string& text, const std::string& path) {
    auto buffer = adopt(gtk_source_buffer_new(nullptr));
    gtk_source_buffer_set_implicit_trailing_newline(buffer.get(), FALSE);
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer.get()), text.data(), gssize(text.size()));
    auto file = adopt(gtk_source_file_new());
    auto location = adopt(g_file_new_for_path(path.c_str()));
    gtk_source_file_set_location(file.get(), location.get());
    auto saver = adopt(gtk_source_file_saver_new(buffer.get(), file.get()));
    bool done = false;
    auto start = Clock::now();
    gtk_source_file_saver_save_async(saver.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            Error error;
            if (!gtk_source_file_saver_save_finish(GTK_SOURCE_FILE_SAVER(source), result, error.out()))
                std::fprintf(stderr, "save: %s\n", error->message);
            *static_cast<bool*>(data) = true;
        }, &done);
    spin_until(done);
    return seconds_since(start);
}

double time_view_io(CorvaneInterfaceEditorCodeView* view, const std::string& path, bool loading) {
    bool done = false;
    auto start = Clock::now();
    auto finish = [](GObject* source, GAsyncResult* result, gpointer data) {
        Error error;
        auto* v = CORVANE_INTERFACE_EDITOR_CODE_VIEW(source);
        auto* state = static_cast<std::pair<bool*, bool>*>(data);
        if (state->second) corvane_interface_editor_code_view_load_finish(v, result, error.out());
        else corvane_interface_editor_code_view_save_finish(v, result, error.out());
        if (error) std::fprintf(stderr, "%s: %s\n", state->second ? "load" : "save", error->message);
        *state->first = true;
    };
    std::pair<bool*, bool> state{&done, loading};
    if (loading) corvane_interface_editor_code_view_load(view, path.c_str(), finish, &state);
    else corvane_interface_editor_code_view_save(view, path.c_str(), finish, &state);
    spin_until(done);
    return seconds_since(start);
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
    size_t mb = 20, lines = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--mb")) mb = std::strtoul(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--lines")) lines = std::strtoul(argv[++i], nullptr, 10);
    }
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    gtk_init();
    adw_init();

    gchar* dir = g_dir_make_tmp("corvane-bench-editor-XXXXXX", nullptr);
    const std::string script = std::string(dir) + "/script.sql";
    const std::string saved = std::string(dir) + "/saved.sql";
    const std::string text = make_script(mb * 1024 * 1024);
    g_file_set_contents(script.c_str(), text.data(), gssize(text.size()), nullptr);

    auto* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 900, 700);
    auto* view = corvane_interface_editor_code_view_new();
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);

    const double cat = best_of([&] { return time_cat(script); });
    const double source_detect = best_of([&] { return time_source_load(script, nullptr); });
    const double source_utf8 = best_of([&] { return time_source_load(script, gtk_source_encoding_get_utf8()); });
    const double source_save = best_of([&] { return time_source_save(text, saved); });
    const Range view_load = runs([&] { return time_view_io(view, script, true); });
    const Range view_save = runs([&] { return time_view_io(view, saved, false); });
    gchar* written = nullptr;
    gsize written_len = 0;
    g_file_get_contents(saved.c_str(), &written, &written_len, nullptr);
    const bool same = written_len == text.size() && std::memcmp(written, text.data(), text.size()) == 0;
    g_free(written);

    std::printf("editor: %.1f MB SQL script, %zu lines\n", text.size() / 1048576.0,
                size_t(std::count(text.begin(), text.end(), '\n')));
    std::printf("  cat of the file                          %8.3f s\n", cat);
    std::printf("  GtkSourceView loader, encoding detection %8.3f s\n", source_detect);
    std::printf("  GtkSourceView loader, UTF-8 only         %8.3f s\n", source_utf8);
    std::printf("  GtkSourceView saver, UTF-8               %8.3f s\n", source_save);
    std::printf("  CodeView load (+ line-ending detection)  %8.3f s   (worst %.3f s)  %.2fx the bare loader\n",
                view_load.best, view_load.worst, view_load.best / source_utf8);
    std::printf("  CodeView save                            %8.3f s   (worst %.3f s)  %.2fx the bare saver\n",
                view_save.best, view_save.worst, view_save.best / source_save);
    std::printf("  saved file: %s the script\n", same ? "byte for byte" : "DIFFERS from");

    // Highlighting every match of a common word: the bar's search from the cursor (first match
    // selected), then the search context's scan of the whole buffer that highlighting runs on.
    const std::string hundred_k = make_lines(lines);
    corvane_interface_editor_code_view_set_text(view, hundred_k.c_str());
    GtkEntry* entry = GTK_ENTRY(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW,
                                                              "entry_search"));
    const double first_match = best_of([&] {
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(view->buffer), &start);
        gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(view->buffer), &start);
        gtk_editable_set_text(GTK_EDITABLE(entry), "");
        auto t0 = Clock::now();
        gtk_editable_set_text(GTK_EDITABLE(entry), "select");
        return seconds_since(t0);
    });
    gtk_editable_set_text(GTK_EDITABLE(entry), "");
    int occurrences = 0;
    const double scan = best_of([&] {
        auto buffer = adopt(gtk_source_buffer_new(nullptr));
        gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer.get()), hundred_k.c_str(), -1);
        auto settings = adopt(gtk_source_search_settings_new());
        gtk_source_search_settings_set_search_text(settings.get(), "select");
        auto t0 = Clock::now();
        auto context = adopt(gtk_source_search_context_new(buffer.get(), settings.get()));
        gtk_source_search_context_set_highlight(context.get(), TRUE);
        while ((occurrences = gtk_source_search_context_get_occurrences_count(context.get())) < 0)
            g_main_context_iteration(nullptr, TRUE);
        return seconds_since(t0);
    });
    std::printf("\nhighlight \"select\" in %zu lines (%d matches, case-insensitive)\n", lines, occurrences);
    std::printf("  type into the search bar, first match selected %8.4f s\n", first_match);
    std::printf("  scan of the whole buffer for highlighting      %8.3f s\n", scan);

    gtk_window_destroy(window);
    g_remove(saved.c_str());
    g_remove(script.c_str());
    g_rmdir(dir);
    g_free(dir);
    return same ? 0 : 1;
}
