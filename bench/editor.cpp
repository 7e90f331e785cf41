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
// Stalls: in a shown editor holding the 20 MB script with 10,000 lines marked, the longest the
// main loop waited (a 1 ms timer) while the go-to bar opened (Control+G), while Replace All
// replaced the 10,000 marks, and while that was undone; anchor: a frame of the same window with
// nothing to do. Goal: Go to Line under 100 ms; the replace and its undo let the window draw.
//
//   bench_editor [--mb N] [--lines N] [--stalls]   (--stalls: the stalls only)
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
#include "Brennic/Contracts/Setting/editor_setting.hpp"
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


// The longest wait of a 1 ms main-loop timer while `start` runs and until `done` holds (ms), and
// the whole time (ms).
struct Stall {
    double longest = 0, total = 0;
};
Stall stall_while(const std::function<void()>& start, const std::function<bool()>& done) {
    struct Beat {
        Clock::time_point last;
        double longest = 0;
    } beat;
    beat.last = Clock::now();
    const guint timer = g_timeout_add(1, [](gpointer data) -> gboolean {
        auto* b = static_cast<Beat*>(data);
        const auto now = Clock::now();
        b->longest = std::max(b->longest, std::chrono::duration<double, std::milli>(now - b->last).count());
        b->last = now;
        return G_SOURCE_CONTINUE;
    }, &beat);
    const auto t0 = Clock::now();
    start();
    while (!done()) g_main_context_iteration(nullptr, TRUE);
    // The frames the work left to draw count too.
    for (int i = 0; i < 5; i++) g_main_context_iteration(nullptr, FALSE);
    const auto now = Clock::now();
    beat.longest = std::max(beat.longest, std::chrono::duration<double, std::milli>(now - beat.last).count());
    g_source_remove(timer);
    return {beat.longest, std::chrono::duration<double, std::milli>(now - t0).count()};
}

template <typename T> T* template_child(CorvaneInterfaceEditorCodeView* view, const char* name) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, name));
}

// The script of `bytes` with a mark ("zqxmark") on `marks` lines spread evenly.
std::string marked_script(size_t bytes, size_t marks) {
    std::string text = make_script(bytes);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    const size_t every = std::max<size_t>(1, lines / marks);
    std::string out;
    out.reserve(text.size() + marks * 10);
    size_t line = 0, placed = 0, start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, line++) {
        if (line % every == 0 && placed < marks) {
            out += "-- zqxmark ";
            placed++;
        }
        out.append(text, start, end + 1 - start);
    }
    return out;
}

void print_stalls(CorvaneInterfaceEditorCodeView* view, size_t mb) {
    // The editor as a worksheet shows it: the default editor settings (line numbers, the overview
    // map, wrapped lines, syntax highlighting, completion).
    auto setting = adopt(corvane_brennic_contracts_setting_editor_setting_new());
    corvane_interface_editor_code_view_initialize(view, setting.get());
    const std::string text = marked_script(mb * 1024 * 1024, 10000);
    corvane_interface_editor_code_view_set_text(view, text.c_str());
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(view->buffer);
    // The views take the new text first.
    for (int i = 0; i < 200; i++) g_main_context_iteration(nullptr, FALSE);
    const Stall frame = stall_while([&] { gtk_widget_queue_draw(GTK_WIDGET(view)); }, [] { return true; });

    // Go to Line: Control+G in the text, as the key reaches the editor.
    GtkTextIter middle;
    gtk_text_buffer_get_iter_at_line(buffer, &middle, gtk_text_buffer_get_line_count(buffer) / 2);
    gtk_text_buffer_place_cursor(buffer, &middle);
    auto* keys = template_child<GtkEventControllerKey>(view, "editor_keys");
    auto* revealer = template_child<GtkRevealer>(view, "revealer_goto");
    const Stall go = stall_while([&] {
        gboolean handled = FALSE;
        g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_g, 0u, GDK_CONTROL_MASK, &handled);
    }, [&] { return gtk_revealer_get_child_revealed(revealer); });
    gtk_revealer_set_reveal_child(revealer, FALSE);

    // Replace All of the 10,000 marks, then its undo.
    auto* search = template_child<GtkEntry>(view, "entry_search");
    auto* replace = template_child<GtkEntry>(view, "entry_replace");
    auto* replace_all = template_child<GtkButton>(view, "button_replace_all");
    gtk_editable_set_text(GTK_EDITABLE(search), "zqxmark");
    gtk_editable_set_text(GTK_EDITABLE(replace), "replaced");
    auto count = [&](const char* word) {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        corvane::CString all(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
        size_t n = 0;
        for (const char* p = all.get(); (p = std::strstr(p, word)); p++) n++;
        return n;
    };
    const Stall replaced = stall_while([&] { g_signal_emit_by_name(replace_all, "clicked"); },
                                       [&] { return bool(gtk_text_view_get_editable(GTK_TEXT_VIEW(view->editor))); });
    const size_t replacements = count("replaced");
    const Stall undone = stall_while([&] { gtk_text_buffer_undo(buffer); },
                                     [&] { return bool(gtk_text_view_get_editable(GTK_TEXT_VIEW(view->editor))); });
    const size_t back = count("zqxmark");
    std::printf("\nstalls of a 20 MB script (%zu lines), longest wait of a 1 ms timer\n",
                size_t(gtk_text_buffer_get_line_count(buffer)));
    std::printf("  a frame with nothing to do (anchor)        %8.1f ms\n", frame.longest);
    std::printf("  Go to Line (Control+G)                     %8.1f ms   (goal < 100 ms)\n", go.longest);
    std::printf("  Replace All, %zu matches                %8.1f ms   (done in %.2f s)\n", replacements, replaced.longest,
                replaced.total / 1000);
    std::printf("  its undo                                   %8.1f ms   (done in %.2f s, %zu marks back)\n", undone.longest,
                undone.total / 1000, back);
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
    bool stalls_only = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--stalls")) stalls_only = true;
        else if (i + 1 >= argc) break;
        else if (!std::strcmp(argv[i], "--mb")) mb = std::strtoul(argv[++i], nullptr, 10);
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
    if (stalls_only) {
        print_stalls(view, mb);
        gtk_window_destroy(window);
        return 0;
    }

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

    print_stalls(view, mb);

    gtk_window_destroy(window);
    g_remove(saved.c_str());
    g_remove(script.c_str());
    g_rmdir(dir);
    g_free(dir);
    return same ? 0 : 1;
}
