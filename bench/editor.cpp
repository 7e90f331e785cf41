// The SQL editor with a script of 50 MB and 1,000,000 lines, used as a person uses it, in the
// program's own window: the script is opened from the Query pane of a connection's workspace into
// a worksheet page, then clicked into, gone to its last line with Go to Line (Control+G), searched
// by typing "needle" into the search bar letter by letter, its 100,000 matches replaced with
// Replace All, and that undone. For each step: the longest the main loop went without running (a
// 1 ms timer that did not get its turn) and how long the step took (until its outcome shows: the
// text in the page, the caret moved, the last line on screen, the match selected, the 100,000
// matches replaced, the text back byte for byte).
//
// Anchor, in the same run: GtkSourceView's own file loader reading the same file into a bare
// buffer (UTF-8, no views). Goals: no stall over 100 ms in any step, the page open within 2x the
// loader, Replace All and its undo each within 10 s.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
//
//   bench_editor [--mb N] [--lines N]      (defaults: 50 MB, 1,000,000 lines; a tenth hold "needle")
// With BENCH_STALLS=1 every stall over 100 ms is printed with the step it fell in, as it happens.
#include <adwaita.h>
#include <dlfcn.h>
#include <gdk/x11/gdkx.h>
#include <glib/gstdio.h>
#include <gtksourceview/gtksource.h>
#include <libpanel.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Providers/Contracts/server.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool spin_until(const std::function<bool()>& done, double limit_ms = 600000) {
    const auto start = Clock::now();
    while (!done()) {
        if (ms_since(start) > limit_ms) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

void spin_for(double ms) {
    const auto start = Clock::now();
    while (ms_since(start) < ms) g_main_context_iteration(nullptr, FALSE), g_usleep(500);
}

// The script: `lines` statements of about `bytes` in all, every tenth line holding "needle".
std::string make_script(size_t bytes, size_t lines) {
    static const char* kLines[] = {
        "SELECT o.id FROM orders o WHERE o.state = 1;",
        "INSERT INTO items VALUES (%zu, 'Ren\xc3\xa9');",
        "UPDATE orders SET total = 5 WHERE id = %zu;",
        "-- the latest rows of each item",
        "SELECT name, count(*) FROM items GROUP BY 1;",
    };
    const size_t per_line = std::max<size_t>(20, bytes / lines);
    std::string out;
    out.reserve(bytes + lines * 8);
    char line[512];
    for (size_t i = 0; i < lines; ++i) {
        int n = std::snprintf(line, sizeof line, "%s", i % 10 == 0 ? "-- needle " : "");
        n += std::snprintf(line + n, sizeof line - size_t(n), kLines[i % 5], i);
        std::string text(line, size_t(n));
        // Each line padded (or cut) to the length that gives the size asked for.
        if (text.size() + 1 < per_line) text += " --" + std::string(per_line - text.size() - 4, 'x');
        out += text;
        out += '\n';
    }
    return out;
}

size_t count(const char* text, const char* word) {
    size_t n = 0;
    for (const char* p = text; (p = std::strstr(p, word)); p += std::strlen(word)) n++;
    return n;
}

// GtkSourceView's loader alone, into a fresh buffer, UTF-8 only.
double time_source_load(const std::string& path) {
    auto buffer = adopt(gtk_source_buffer_new(nullptr));
    gtk_source_buffer_set_implicit_trailing_newline(buffer.get(), FALSE);
    auto file = adopt(gtk_source_file_new());
    auto location = adopt(g_file_new_for_path(path.c_str()));
    gtk_source_file_set_location(file.get(), location.get());
    auto loader = adopt(gtk_source_file_loader_new(buffer.get(), file.get()));
    GSList* candidates = g_slist_prepend(nullptr, const_cast<GtkSourceEncoding*>(gtk_source_encoding_get_utf8()));
    gtk_source_file_loader_set_candidate_encodings(loader.get(), candidates);
    g_slist_free(candidates);
    bool done = false;
    auto start = Clock::now();
    gtk_source_file_loader_load_async(loader.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            Error error;
            if (!gtk_source_file_loader_load_finish(GTK_SOURCE_FILE_LOADER(source), result, error.out()))
                std::fprintf(stderr, "load: %s\n", error->message);
            *static_cast<bool*>(data) = true;
        }, &done);
    spin_until([&] { return done; });
    return ms_since(start);
}

// The main loop's heartbeat: a 1 ms timer; the longest gap between its turns is the longest stall.
struct Heartbeat {
    Clock::time_point last = Clock::now();
    double longest = 0;
    const char* step = "";
    guint source = 0;
    Heartbeat() {
        source = g_timeout_add(1, [](gpointer data) -> gboolean {
            auto* b = static_cast<Heartbeat*>(data);
            b->beat();
            return G_SOURCE_CONTINUE;
        }, this);
    }
    ~Heartbeat() { g_source_remove(source); }
    void beat() {
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        if (gap > 100 && g_getenv("BENCH_STALLS")) std::fprintf(stderr, "  stall of %.0f ms in %s\n", gap, step);
        longest = std::max(longest, gap);
        last = now;
    }
};

struct Step {
    const char* name;
    double stall = 0, took = 0;
    bool ok = false;
};

// Runs `start`, then the main loop until `done` holds, and a further `settle_ms` (the frames and
// the work the step left count too).
Step measure(Heartbeat& beat, const char* name, const std::function<void()>& start, const std::function<bool()>& done,
             double settle_ms = 300) {
    Step s{name};
    beat.step = name;
    beat.last = Clock::now();
    beat.longest = 0;
    const auto t0 = Clock::now();
    start();
    s.ok = spin_until(done);
    s.took = ms_since(t0);
    spin_for(settle_ms);
    beat.beat();
    s.stall = beat.longest;
    return s;
}

// A click as the X server gives it (XTest, looked up at run time like the test programs do).
bool click_at(GtkWidget* widget, double x, double y) {
    using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using Translate = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
    using Sync = int (*)(Display*, Bool);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!xtst || !x11) return false;
    auto button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
    auto motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto translate = reinterpret_cast<Translate>(dlsym(x11, "XTranslateCoordinates"));
    auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    if (!button || !motion || !translate || !sync) return false;
    GtkNative* native = gtk_widget_get_native(widget);
    graphene_point_t at;
    const graphene_point_t from = GRAPHENE_POINT_INIT(float(x), float(y));
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &from, &at)) return false;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    GdkSurface* surface = gtk_native_get_surface(native);
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    Window child = 0;
    int rx = 0, ry = 0;
    translate(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display), int(at.x + sx), int(at.y + sy), &rx, &ry, &child);
    motion(display, -1, rx, ry, 0);
    button(display, 1, True, 0);
    button(display, 1, False, 0);
    sync(display, False);
    return true;
}

template <typename T> T* code_child(CorvaneInterfaceEditorCodeView* view, const char* name) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, name));
}

std::string whole_text(GtkTextBuffer* buffer) {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, TRUE));
    return text.get();
}

int caret_line(GtkTextBuffer* buffer) {
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    return gtk_text_iter_get_line(&it);
}

bool caret_on_screen(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GdkRectangle visible, caret;
    gtk_text_view_get_visible_rect(view, &visible);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    gtk_text_view_get_iter_location(view, &it, &caret);
    return visible.height > 0 && caret.y >= visible.y && caret.y + caret.height <= visible.y + visible.height;
}

}  // namespace

int main(int argc, char** argv) {
    if (!g_getenv("DISPLAY") && !g_getenv("CORVANE_UNDER_XVFB")) {
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; i++) args.push_back(argv[i]);
        args.push_back(nullptr);
        g_setenv("CORVANE_UNDER_XVFB", "1", TRUE);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    size_t mb = 50, lines = 1000000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--mb")) mb = std::strtoul(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--lines")) lines = std::strtoul(argv[++i], nullptr, 10);
    }
    // A home of its own, before GLib reads it: nothing touches the real profile.
    gchar* home = g_dir_make_tmp("corvane-bench-editor-XXXXXX", nullptr);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        g_setenv(name, home, TRUE);
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    gtk_init();
    adw_init();

    const std::string text = make_script(mb * 1000 * 1000, lines);
    const size_t needles = count(text.c_str(), "needle");
    const std::string anchor_file = std::string(home) + "/anchor.sql";
    g_file_set_contents(anchor_file.c_str(), text.data(), gssize(text.size()), nullptr);
    const double loader = time_source_load(anchor_file);
    g_remove(anchor_file.c_str());

    // The program, with a connection to the bench's server in a workspace of its window.
    const std::string app_home = std::string(home) + "/app";
    g_mkdir_with_parents(app_home.c_str(), 0700);
    g_file_set_contents((app_home + "/.profile-in-place").c_str(), "", 0, nullptr);
    auto app = adopt(CORVANE_INTERFACE_KAPPLICATION(g_object_new(CORVANE_INTERFACE_TYPE_KAPPLICATION, "application-id", "org.gnome.Corvane",
                                                                 "flags", G_APPLICATION_NON_UNIQUE, nullptr)));
    corvane_interface_kapplication_set_app_home(app.get(), app_home.c_str());
    g_application_register(G_APPLICATION(app.get()), nullptr, nullptr);
    g_application_activate(G_APPLICATION(app.get()));
    auto* window = corvane_interface_kapplication_get_workbench(app.get());
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 900);
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); });
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), "Bench");
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(std::atoi(env("PGPORT", "5432"))));
    corvane_providers_contracts_server_set_username(server.get(), env("PGUSER", "postgres"));
    // A database of its own, which the object tree selects as it opens.
    if (PGconn* admin = PQconnectdb("dbname=postgres"); PQstatus(admin) == CONNECTION_OK) {
        PQclear(PQexec(admin, "DROP DATABASE IF EXISTS bench_editor"));
        PQclear(PQexec(admin, "CREATE DATABASE bench_editor"));
        PQfinish(admin);
        // The tree selects the first table of the database it opens on.
        PGconn* c = PQconnectdb("dbname=bench_editor");
        PQclear(PQexec(c, "CREATE TABLE orders (id integer PRIMARY KEY, total numeric)"));
        PQfinish(c);
    } else {
        std::fprintf(stderr, "server: %s", PQerrorMessage(admin));
        PQfinish(admin);
        return 2;
    }
    corvane_providers_contracts_server_set_initial(server.get(), "bench_editor");
    Error error;
    auto conn = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                         server.get(), FALSE, error.out()));
    if (!conn) {
        std::fprintf(stderr, "connect: %s\n", error ? error->message : "?");
        return 2;
    }
    auto workspace = adopt(corvane_interface_workbench_create_workspace(window));
    corvane_interface_contracts_ide_iworkspace_build_repository(workspace.get(), G_OBJECT(conn.get()));
    auto* ws = CORVANE_INTERFACE_WORKSPACE(workspace.get());
    // A file opens on the database selected in the object tree: the tree selects its database first.
    if (!spin_until([&] {
            auto* tree = corvane_interface_contracts_ide_iworkspace_get_repository(workspace.get());
            return tree && corvane_interface_contracts_ide_irepository_tree_list_selected(tree, nullptr);
        }, 60000)) {
        std::fprintf(stderr, "the object tree selected nothing\n");
        return 2;
    }
    CString folder(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(app.get()),
                                                            corvane_brennic_contracts_database_iconnection_get_server(conn.get())));
    const std::string queries = std::string(folder.get()) + "/Queries";
    g_mkdir_with_parents(queries.c_str(), 0700);
    const std::string script = queries + "/big.sql";
    g_file_set_contents(script.c_str(), text.data(), gssize(text.size()), nullptr);
    auto* pane = ws->pane_query;
    corvane_interface_panes_file_pane_initialize(pane, queries.c_str());
    panel_frame_set_visible_child(ws->frame_left, PANEL_WIDGET(gtk_widget_get_ancestor(GTK_WIDGET(pane), PANEL_TYPE_WIDGET)));
    auto listed = [&]() -> guint {
        GListModel* rows = G_LIST_MODEL(pane->selection);
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
            auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
            auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row.get())));
            if (std::strcmp(g_file_info_get_name(info.get()), "big.sql") == 0) return i;
        }
        return GTK_INVALID_LIST_POSITION;
    };
    if (!spin_until([&] { return listed() != GTK_INVALID_LIST_POSITION; }, 30000)) {
        std::fprintf(stderr, "the Query pane does not list big.sql\n");
        return 2;
    }
    auto worksheets = [&] {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace.get(), &n);
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);
        return n;
    };
    const gint before = worksheets();
    spin_for(1000);

    Heartbeat beat;
    std::vector<Step> steps;
    const gint chars = gint(g_utf8_strlen(text.c_str(), gssize(text.size())));
    CorvaneInterfaceEditorCodeView* code = nullptr;
    GtkTextBuffer* buffer = nullptr;
    // Opening: the file chosen in the Query pane and opened, until the page shows all of its text.
    steps.push_back(measure(beat, "open from the Query pane", [&] {
        gtk_single_selection_set_selected(pane->selection, listed());
        gtk_widget_activate_action(GTK_WIDGET(window), "repository.file-open", nullptr);
    }, [&] {
        if (!code && worksheets() > before) {
            GtkWidget* page = GTK_WIDGET(corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace.get()));
            if (CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(page)) {
                code = corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
                buffer = GTK_TEXT_BUFFER(code->buffer);
            }
        }
        return code && gtk_text_buffer_get_char_count(buffer) == chars &&
               gtk_text_view_get_buffer(GTK_TEXT_VIEW(code->editor)) == buffer && gtk_widget_get_mapped(GTK_WIDGET(code->editor));
    }, 2000));
    if (!steps.back().ok) {
        std::fprintf(stderr, "the script did not open (after %.0f ms: %s page, %d of %d characters)\n", steps.back().took,
                     code ? "a" : "no", buffer ? gtk_text_buffer_get_char_count(buffer) : -1, chars);
        return 2;
    }
    GtkTextView* editor = GTK_TEXT_VIEW(code->editor);

    // The first click into the text: the caret goes where it was clicked.
    steps.push_back(measure(beat, "first click into the text", [&] {
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_place_cursor(buffer, &start);
        click_at(GTK_WIDGET(editor), gtk_widget_get_width(GTK_WIDGET(editor)) / 2.0, gtk_widget_get_height(GTK_WIDGET(editor)) / 2.0);
    }, [&] { return caret_line(buffer) > 0 && gtk_widget_has_focus(GTK_WIDGET(editor)); }));

    // Go to Line: Control+G, the last line's number, Return; until that line is on screen.
    auto* keys = code_child<GtkEventControllerKey>(code, "editor_keys");
    auto* goto_entry = code_child<GtkEntry>(code, "entry_goto_line");
    steps.push_back(measure(beat, "Go to Line, to the last", [&] {
        gboolean handled = FALSE;
        g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_g, 0u, GDK_CONTROL_MASK, &handled);
        gtk_editable_set_text(GTK_EDITABLE(goto_entry), std::to_string(lines).c_str());
        g_signal_emit_by_name(goto_entry, "activate");
    }, [&] { return caret_line(buffer) >= int(lines) - 1 && caret_on_screen(editor); }, 1000));

    // The search bar (Control+F), "needle" typed a letter at a time, until the first match is
    // selected.
    auto* search = code_child<GtkEntry>(code, "entry_search");
    steps.push_back(measure(beat, "search typed letter by letter", [&] {
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_place_cursor(buffer, &start);
        gboolean handled = FALSE;
        g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_f, 0u, GDK_CONTROL_MASK, &handled);
        const std::string word = "needle";
        for (size_t i = 1; i <= word.size(); i++) {
            gtk_editable_set_text(GTK_EDITABLE(search), word.substr(0, i).c_str());
            spin_for(60);
        }
    }, [&] {
        GtkTextIter a, b;
        if (!gtk_text_buffer_get_selection_bounds(buffer, &a, &b)) return false;
        CString selected(gtk_text_buffer_get_text(buffer, &a, &b, TRUE));
        return std::strcmp(selected.get(), "needle") == 0;
    }));

    // Replace All, until every match is replaced and the text takes typing again.
    auto* replace = code_child<GtkEntry>(code, "entry_replace");
    auto* replace_all = code_child<GtkButton>(code, "button_replace_all");
    const gint replaced_chars = chars - gint(needles) * 3;
    steps.push_back(measure(beat, "Replace All", [&] {
        gtk_editable_set_text(GTK_EDITABLE(replace), "pin");
        g_signal_emit_by_name(replace_all, "clicked");
    }, [&] {
        return gtk_text_buffer_get_char_count(buffer) == replaced_chars && gtk_text_view_get_buffer(editor) == buffer &&
               gtk_text_view_get_editable(editor);
    }));
    const std::string after = whole_text(buffer);
    const size_t pins = count(after.c_str(), "pin"), left = count(after.c_str(), "needle");

    // Its undo, as Control+Z asks for it.
    steps.push_back(measure(beat, "Undo of the Replace All", [&] {
        gtk_widget_activate_action(GTK_WIDGET(editor), "text.undo", nullptr);
    }, [&] { return gtk_text_buffer_get_char_count(buffer) == chars && gtk_text_view_get_buffer(editor) == buffer; }));
    const bool back = whole_text(buffer) == text;

    double longest = 0;
    std::printf("editor: %.1f MB SQL script, %zu lines, %zu of them with \"needle\"\n", text.size() / 1e6, lines, needles);
    std::printf("  GtkSourceView loader (anchor)          %9.0f ms\n", loader);
    for (const Step& s : steps) {
        longest = std::max(longest, s.stall);
        std::printf("  %-38s longest stall %7.0f ms   took %8.0f ms%s\n", s.name, s.stall, s.took, s.ok ? "" : "   (NOT DONE)");
    }
    std::printf("  open: %.2fx the loader (goal <= 2)\n", steps[0].took / loader);
    std::printf("  Replace All: %zu replaced, %zu left (goal: all, within 10 s); undo: %s (goal within 10 s)\n", pins, left,
                back ? "text back byte for byte" : "TEXT DIFFERS");
    std::printf("editor with a 50 MB script: longest stall %.0f ms (goal <= 100 ms)\n", longest);

    gtk_window_destroy(GTK_WINDOW(window));
    spin_for(200);
    if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    CString cleanup(g_strdup_printf("rm -rf '%s'", home));
    if (std::system(cleanup.get()) != 0) std::fprintf(stderr, "could not remove %s\n", home);
    g_free(home);
    return back && left == 0 ? 0 : 1;
}
