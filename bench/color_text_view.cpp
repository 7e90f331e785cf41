// The message pane under a burst of lines: 10,000 appends to a ColorTextView (timestamp, colour
// markup, escaping, scroll to the end), against the same lines inserted as plain text into a bare
// GtkTextView. For each: the time of the appends, the time until the view has laid the text out and
// shows its end, and the longest the main loop went without turning meanwhile (what a user would
// feel as a stall).
//
//   bench_color_text_view [--lines N]     (needs a display: scripts/bench wraps it in xvfb-run)
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Interface/Widgets/color_text_view.hpp"

using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Figures {
    double append_ms = 0, settle_ms = 0, longest_stall_ms = 0;
};

bool at_end(GtkTextView* view) {
    GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    double bottom = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a);
    return bottom > 0 && gtk_adjustment_get_value(a) >= bottom - 1;
}

// Turns the main loop until `view` shows its end and its height has stopped changing.
void settle(GtkTextView* view, Figures& f, Clock::time_point start, bool scroll_plain) {
    GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    double last_upper = -1;
    int still = 0;
    auto last_turn = Clock::now();
    while (still < 20) {
        g_main_context_iteration(nullptr, FALSE);
        double gap = ms_since(last_turn);
        if (gap > f.longest_stall_ms) f.longest_stall_ms = gap;
        last_turn = Clock::now();
        if (scroll_plain) gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
        double upper = gtk_adjustment_get_upper(a);
        still = (upper == last_upper && at_end(view)) ? still + 1 : 0;
        last_upper = upper;
        g_usleep(1000);
    }
    f.settle_ms = ms_since(start);
}

GtkWindow* window_with(GtkWidget* child) {
    GtkWindow* w = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(w, 640, 400);
    gtk_window_set_child(w, child);
    gtk_window_present(w);
    auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) g_main_context_iteration(nullptr, FALSE);
    return w;
}

Figures plain(int lines) {
    GtkWidget* scrolled = gtk_scrolled_window_new();
    GtkWidget* view = gtk_text_view_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), view);
    GtkWindow* w = window_with(scrolled);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    Figures f;
    auto start = Clock::now();
    for (int i = 0; i < lines; i++) {
        char line[96];
        snprintf(line, sizeof line, "12:00:00.000   row %d: select * from t where a < b & c > d\n", i);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, line, -1);
    }
    f.append_ms = ms_since(start);
    settle(GTK_TEXT_VIEW(view), f, start, true);
    gtk_window_destroy(w);
    return f;
}

Figures pane(int lines) {
    auto* view = CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(corvane_interface_widgets_color_text_view_new());
    GtkWindow* w = window_with(GTK_WIDGET(view));
    Figures f;
    auto start = Clock::now();
    for (int i = 0; i < lines; i++)
        corvane_interface_widgets_color_text_view_append_colored_text(view, i % 2, "row %d: select * from t where a < b & c > d", i);
    f.append_ms = ms_since(start);
    settle(view->editor_message, f, start, false);
    gtk_window_destroy(w);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int lines = 10000;
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--lines") == 0) lines = std::atoi(argv[i + 1]);
    gtk_init();
    Figures a = plain(lines);
    Figures b = pane(lines);
    printf("%d lines            appends ms   until shown ms   longest stall ms\n", lines);
    printf("plain GtkTextView   %10.1f   %14.1f   %16.1f\n", a.append_ms, a.settle_ms, a.longest_stall_ms);
    printf("ColorTextView       %10.1f   %14.1f   %16.1f\n", b.append_ms, b.settle_ms, b.longest_stall_ms);
    printf("ratio               %10.2f   %14.2f   %16.2f\n", b.append_ms / a.append_ms, b.settle_ms / a.settle_ms,
           b.longest_stall_ms / (a.longest_stall_ms > 0 ? a.longest_stall_ms : 1));
    printf("goal: appends <= 2x the plain view\n");
    return 0;
}
