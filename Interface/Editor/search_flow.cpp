#include "Interface/Editor/search_flow.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include "Common/log.hpp"
#include "Common/ref.hpp"

namespace corvane::editor {

namespace {

const char* entry_text(GtkEntry* entry) { return entry ? gtk_editable_get_text(GTK_EDITABLE(entry)) : ""; }

GtkSourceSearchSettings* settings_of(const SearchWidgets& w) { return gtk_source_search_context_get_settings(w.context); }

void selection_or_cursor(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end) {
    if (!gtk_text_buffer_get_selection_bounds(buffer, start, end)) {
        gtk_text_buffer_get_iter_at_mark(buffer, start, gtk_text_buffer_get_insert(buffer));
        *end = *start;
    }
}

void focus_view(const SearchWidgets& w) { gtk_widget_grab_focus(GTK_WIDGET(w.view)); }

// Reads an optionally signed decimal number, clamped to int; `p` moves past it.
bool read_int(const char*& p, int* out) {
    const char* q = p;
    while (g_ascii_isspace(*q)) ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (!g_ascii_isdigit(*q)) return false;
    long long v = 0;
    for (; g_ascii_isdigit(*q); ++q)
        if (v <= INT_MAX) v = v * 10 + (*q - '0');
    if (negative) v = -v;
    *out = int(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
    p = q;
    return true;
}

}  // namespace

bool is_case_sensitive(GtkSourceSearchSettings* settings, const char* text) {
    if (gtk_source_search_settings_get_case_sensitive(settings)) return true;
    if (!text || !*text) return false;
    CString upper(g_utf8_strup(text, -1));
    CString lower(g_utf8_strdown(text, -1));
    return std::strcmp(text, upper.get()) != 0 && std::strcmp(text, lower.get()) != 0;
}

static void select_match(const SearchWidgets& w, const GtkTextIter* start, const GtkTextIter* end) {
    gtk_text_buffer_select_range(w.buffer, start, end);
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(w.view), gtk_text_buffer_get_insert(w.buffer), 0.0, FALSE, 0.0, 0.0);
}

bool search_for_iter(const SearchWidgets& w, const GtkTextIter* start, GtkTextIter* end) {
    GtkTextIter ms, me;
    gboolean wrapped = FALSE;
    if (!gtk_source_search_context_forward(w.context, start, &ms, &me, &wrapped)) return false;
    select_match(w, &ms, &me);
    if (end) *end = me;
    return true;
}

bool search_for_iter_backward(const SearchWidgets& w, const GtkTextIter* start, GtkTextIter* end) {
    GtkTextIter ms, me;
    gboolean wrapped = FALSE;
    if (!gtk_source_search_context_backward(w.context, start, &ms, &me, &wrapped)) return false;
    select_match(w, &ms, &me);
    if (end) *end = me;
    return true;
}

bool search(const SearchWidgets& w) {
    gtk_source_search_context_set_highlight(w.context, FALSE);
    const char* text = gtk_source_search_settings_get_search_text(settings_of(w));
    if (gtk_text_buffer_get_char_count(w.buffer) == 0 || !text || !*text) {
        corvane_debug("Can't search anything in an inexistant buffer and/or without anything to search.");
        gtk_entry_set_icon_from_icon_name(w.entry_search, GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
        return false;
    }
    gtk_source_search_context_set_highlight(w.context, TRUE);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(w.buffer, &it, gtk_text_buffer_get_insert(w.buffer));
    bool found = search_for_iter(w, &it, nullptr);
    if (!found) {
        // Once more from the top, whatever the wrap-around option says.
        gtk_text_buffer_get_start_iter(w.buffer, &it);
        found = search_for_iter(w, &it, nullptr);
    }
    if (!found) {
        // The cursor and selection stay where they were, so nothing is lost of the user's place.
        corvane_debug("Not found: \"%s\"", text);
        gtk_entry_set_icon_from_icon_name(w.entry_search, GTK_ENTRY_ICON_PRIMARY, "dialog-error-symbolic");
        return false;
    }
    gtk_entry_set_icon_from_icon_name(w.entry_search, GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
    return true;
}

void search_next(const SearchWidgets& w) {
    GtkTextIter start, end;
    selection_or_cursor(w.buffer, &start, &end);
    if (!search_for_iter(w, &end, nullptr) && gtk_source_search_settings_get_wrap_around(settings_of(w))) {
        gtk_text_buffer_get_start_iter(w.buffer, &start);
        search_for_iter(w, &start, nullptr);
    }
    update_tool_arrows(w, entry_text(w.entry_search));
}

void search_previous(const SearchWidgets& w) {
    GtkTextIter start, end;
    selection_or_cursor(w.buffer, &start, &end);
    if (!search_for_iter_backward(w, &start, nullptr) && gtk_source_search_settings_get_wrap_around(settings_of(w))) {
        gtk_text_buffer_get_end_iter(w.buffer, &end);
        search_for_iter_backward(w, &end, nullptr);
    }
    update_tool_arrows(w, entry_text(w.entry_search));
}

void update_tool_arrows(const SearchWidgets& w, const char* text) {
    if (!text || !*text) {
        gtk_widget_set_sensitive(w.button_next, FALSE);
        gtk_widget_set_sensitive(w.button_previous, FALSE);
        return;
    }
    GtkTextIter start, end, ms, me, bound;
    gboolean wrapped = FALSE;
    selection_or_cursor(w.buffer, &start, &end);
    // Probes only: nothing is selected here.
    gtk_text_buffer_get_end_iter(w.buffer, &bound);
    bool next = !gtk_text_iter_equal(&end, &bound) &&
                gtk_source_search_context_forward(w.context, &end, &ms, &me, &wrapped);
    gtk_text_buffer_get_start_iter(w.buffer, &bound);
    bool previous = !gtk_text_iter_equal(&start, &bound) &&
                    gtk_source_search_context_backward(w.context, &start, &ms, &me, &wrapped);
    gtk_widget_set_sensitive(w.button_next, next);
    gtk_widget_set_sensitive(w.button_previous, previous);
}

void update_replace_tool_sensitivities(const SearchWidgets& w, const char* text, bool has_matches) {
    bool sensitive = has_matches && text && *text;
    gtk_widget_set_sensitive(w.button_replace, sensitive);
    gtk_widget_set_sensitive(w.button_replace_all, sensitive);
}

void search_text_changed(const SearchWidgets& w) {
    const char* text = entry_text(w.entry_search);
    GtkSourceSearchSettings* settings = settings_of(w);
    // Taken as typed; an empty text switches matching off.
    gtk_source_search_settings_set_search_text(settings, *text ? text : nullptr);
    gtk_source_search_settings_set_case_sensitive(settings, is_case_sensitive(settings, text));
    bool found = search(w);
    update_replace_tool_sensitivities(w, text, found);
    update_tool_arrows(w, text);
}

void replace(const SearchWidgets& w) {
    GtkTextIter cursor, match_end;
    gtk_text_buffer_get_iter_at_mark(w.buffer, &cursor, gtk_text_buffer_get_insert(w.buffer));
    if (!search_for_iter(w, &cursor, &match_end)) return;
    const char* with = entry_text(w.entry_replace);
    // Replaces only when the cursor sat at the start of the match; otherwise the match just found
    // stays selected and the next press replaces it.
    Error error;
    gtk_source_search_context_replace(w.context, &cursor, &match_end, with, -1, error.out());
    if (error) {
        // The replacement text comes from the user (a bad back-reference, say): reported, not fatal.
        corvane_warning("%s", error->message);
        return;
    }
    const char* text = entry_text(w.entry_search);
    bool found = search(w);
    update_replace_tool_sensitivities(w, text, found);
    update_tool_arrows(w, text);
    corvane_debug("Replace \"%s\" with \"%s\"", text, with);
}

namespace {

// A Replace All under way, kept on its search context.
constexpr const char* kReplaceAll = "corvane-replace-all";

struct ReplaceAll {
    SearchWidgets w;
    // What the widgets of `w` are, held while the replacing runs.
    Ref<GObject> view, buffer, context, entry_search, entry_replace, button_previous, button_next, button_replace,
        button_replace_all;
    std::string with;
    GtkTextMark* from = nullptr;  // where the next match is looked for
    guint source = 0;
    bool editable = true;
    gboolean highlight = FALSE;
    int replaced = 0;
    gint64 slice_end = 0;  // when the last slice ended
    bool started = false;  // the search context stopped following the buffer
    bool failed = false;   // the replacement text could not be used (nothing more replaced)
};

// The search context follows every change of its buffer, and counts and marks the matches of the
// changed part again. While a Replace All runs it follows none (as during its own replace-all),
// and finds the next match after each replacement where it marked them or by scanning on from
// there; it counts again once the replacing is done.
void context_follows(GtkSourceSearchContext* context, GtkTextBuffer* buffer, bool follows) {
    const auto mask = GSignalMatchType(G_SIGNAL_MATCH_DATA);
    if (follows) g_signal_handlers_unblock_matched(buffer, mask, 0, 0, nullptr, nullptr, context);
    else g_signal_handlers_block_matched(buffer, mask, 0, 0, nullptr, nullptr, context);
}

void count_again(GtkSourceSearchContext* context) {
    GtkSourceSearchSettings* settings = gtk_source_search_context_get_settings(context);
    const std::string text = str_or(gtk_source_search_settings_get_search_text(settings));
    gtk_source_search_settings_set_search_text(settings, nullptr);
    gtk_source_search_settings_set_search_text(settings, text.empty() ? nullptr : text.c_str());
}

Ref<GObject> hold(gpointer object) { return object ? retain(G_OBJECT(object)) : Ref<GObject>(); }

// Updates the arrows once the context has counted its matches.
void arrows_when_counted(const SearchWidgets& w) {
    struct Wait {
        SearchWidgets w;
        Ref<GObject> view, buffer, entry_search, button_previous, button_next;
        gulong handler = 0;
    };
    auto* wait = new Wait{w};
    wait->w.bulk = nullptr;
    wait->view = hold(w.view);
    wait->buffer = hold(w.buffer);
    wait->entry_search = hold(w.entry_search);
    wait->button_previous = hold(w.button_previous);
    wait->button_next = hold(w.button_next);
    wait->handler = g_signal_connect_data(
        w.context, "notify::occurrences-count",
        G_CALLBACK(+[](GtkSourceSearchContext* context, GParamSpec*, gpointer data) {
            auto* wait = static_cast<Wait*>(data);
            if (gtk_source_search_context_get_occurrences_count(context) < 0) return;
            update_tool_arrows(wait->w, entry_text(wait->w.entry_search));
            g_signal_handler_disconnect(context, wait->handler);  // frees `wait`
        }),
        wait, [](gpointer data, GClosure*) { delete static_cast<Wait*>(data); },
        GConnectFlags(0));
}

void finish_replace_all(ReplaceAll* job) {
    const SearchWidgets& w = job->w;
    g_object_set_data(G_OBJECT(w.context), kReplaceAll, nullptr);
    if (job->source) g_source_remove(job->source);
    job->source = 0;
    gtk_text_buffer_end_user_action(w.buffer);
    if (job->from) gtk_text_buffer_delete_mark(w.buffer, job->from);
    if (job->started) {
        context_follows(w.context, w.buffer, true);
        count_again(w.context);
    }
    gtk_source_search_context_set_highlight(w.context, job->highlight);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(w.view), job->editable);
    if (w.entry_replace) gtk_entry_set_progress_fraction(w.entry_replace, 0);
    // The arrows follow once the context has counted the text again (a search now would scan all
    // of a large text at once).
    gtk_widget_set_sensitive(w.button_next, FALSE);
    gtk_widget_set_sensitive(w.button_previous, FALSE);
    if (entry_text(w.entry_search)[0]) arrows_when_counted(w);
    // A replacement that could not be used may be mended and tried again; after a replacing that
    // went through, the buttons wait for a new search.
    gtk_widget_set_sensitive(w.button_replace, job->failed);
    gtk_widget_set_sensitive(w.button_replace_all, job->failed);
    corvane_debug("Replaced %d matches of \"%s\" with \"%s\"", job->replaced, entry_text(w.entry_search), job->with.c_str());
    auto bulk = std::move(job->w.bulk);
    delete job;
    if (bulk) bulk(false);
}

// One slice: matches replaced for a few milliseconds, from where the last slice stopped.
gboolean replace_some(gpointer data) {
    auto* job = static_cast<ReplaceAll*>(data);
    const SearchWidgets& w = job->w;
    // A slice takes about as long as the window took to draw since the last one (at least 8 ms, at
    // most 100 ms): on a large text each frame after edits costs as much as many replacements.
    const gint64 now = g_get_monotonic_time();
    const gint64 gap = job->slice_end ? now - job->slice_end : 0;
    const gint64 until = now + std::clamp<gint64>(gap, 8000, 100'000);
    const int total = std::max(1, gtk_text_buffer_get_char_count(w.buffer));
    if (!job->started) {
        job->started = true;
        context_follows(w.context, w.buffer, false);
    }
    do {
        GtkTextIter at, start, end;
        gtk_text_buffer_get_iter_at_mark(w.buffer, &at, job->from);
        gboolean wrapped = FALSE;
        if (!gtk_source_search_context_forward(w.context, &at, &start, &end, &wrapped) || wrapped ||
            gtk_text_iter_compare(&start, &at) < 0) {
            job->source = 0;
            finish_replace_all(job);
            return G_SOURCE_REMOVE;
        }
        const bool empty = gtk_text_iter_equal(&start, &end);
        Error error;
        if (!gtk_source_search_context_replace(w.context, &start, &end, job->with.c_str(), -1, error.out())) {
            // The replacement text comes from the user (a bad back-reference, say): reported, not fatal.
            if (error) corvane_warning("%s", error->message);
            job->failed = true;
            job->source = 0;
            finish_replace_all(job);
            return G_SOURCE_REMOVE;
        }
        job->replaced++;
        // The search goes on after the replacement (past an empty match, one character further).
        if (empty) {
            if (gtk_text_iter_is_end(&end)) {
                job->source = 0;
                finish_replace_all(job);
                return G_SOURCE_REMOVE;
            }
            gtk_text_iter_forward_char(&end);
        }
        gtk_text_buffer_move_mark(w.buffer, job->from, &end);
    } while (g_get_monotonic_time() < until);
    job->slice_end = g_get_monotonic_time();
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_mark(w.buffer, &at, job->from);
    if (w.entry_replace) gtk_entry_set_progress_fraction(w.entry_replace, double(gtk_text_iter_get_offset(&at)) / total);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void replace_all(const SearchWidgets& w) {
    if (replacing_all(w.context)) return;
    auto* job = new ReplaceAll{w};
    job->view = hold(w.view);
    job->buffer = hold(w.buffer);
    job->context = hold(w.context);
    job->entry_search = hold(w.entry_search);
    job->entry_replace = hold(w.entry_replace);
    job->button_previous = hold(w.button_previous);
    job->button_next = hold(w.button_next);
    job->button_replace = hold(w.button_replace);
    job->button_replace_all = hold(w.button_replace_all);
    job->with = entry_text(w.entry_replace);
    g_object_set_data(G_OBJECT(w.context), kReplaceAll, job);
    if (job->w.bulk) job->w.bulk(true);
    // The text takes no typing until all is replaced (what is typed would join the replacements'
    // undo step), and the matches are not painted while they change.
    job->editable = gtk_text_view_get_editable(GTK_TEXT_VIEW(w.view));
    gtk_text_view_set_editable(GTK_TEXT_VIEW(w.view), FALSE);
    job->highlight = gtk_source_search_context_get_highlight(w.context);
    gtk_source_search_context_set_highlight(w.context, FALSE);
    gtk_widget_set_sensitive(w.button_replace, FALSE);
    gtk_widget_set_sensitive(w.button_replace_all, FALSE);
    gtk_text_buffer_begin_user_action(w.buffer);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(w.buffer, &start);
    job->from = gtk_text_buffer_create_mark(w.buffer, nullptr, &start, FALSE);
    // The first slice at once: a short text is done before the window draws again.
    if (replace_some(job) == G_SOURCE_REMOVE) return;
    // Between the window's frames (which come first) and the views' layout of lines off screen
    // (which would take minutes for a large wrapped text, and starve anything below it).
    job->source = g_timeout_add_full(GDK_PRIORITY_REDRAW + 2, 0, replace_some, job, nullptr);
}

bool replacing_all(GtkSourceSearchContext* context) {
    return context && g_object_get_data(G_OBJECT(context), kReplaceAll) != nullptr;
}

void stop_replace_all(GtkSourceSearchContext* context) {
    if (!context) return;
    if (auto* job = static_cast<ReplaceAll*>(g_object_get_data(G_OBJECT(context), kReplaceAll))) finish_replace_all(job);
}

void set_entry_text(GtkEntry* entry, const char* text) {
    if (std::strcmp(gtk_editable_get_text(GTK_EDITABLE(entry)), text) != 0) gtk_editable_set_text(GTK_EDITABLE(entry), text);
}

static bool has_focus_within(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

bool search_entry_key(const SearchWidgets& w, guint keyval, GdkModifierType state) {
    switch (keyval) {
    case GDK_KEY_Tab:
        if (has_focus_within(GTK_WIDGET(w.entry_search))) gtk_widget_grab_focus(GTK_WIDGET(w.entry_replace));
        return true;
    case GDK_KEY_Return:
        if (state & GDK_SHIFT_MASK) search_previous(w);
        else search_next(w);
        return true;
    case GDK_KEY_Up:
        search_previous(w);
        return true;
    case GDK_KEY_Down:
        search_next(w);
        return true;
    case GDK_KEY_Escape:
        focus_view(w);
        return true;
    default:
        return false;
    }
}

bool replace_entry_key(const SearchWidgets& w, guint keyval, GdkModifierType) {
    if (!*entry_text(w.entry_search)) return false;
    switch (keyval) {
    case GDK_KEY_Tab:
        if (has_focus_within(GTK_WIDGET(w.entry_replace))) gtk_widget_grab_focus(GTK_WIDGET(w.entry_search));
        return true;
    case GDK_KEY_Escape:
        focus_view(w);
        return true;
    case GDK_KEY_Up:
        search_previous(w);
        return true;
    case GDK_KEY_Down:
        search_next(w);
        return true;
    default:
        return false;
    }
}

int parse_position(const char* text, int* line, int* column) {
    if (!text) return 0;
    const char* p = text;
    if (!read_int(p, line)) return 0;
    if (*p != ':') return 1;
    ++p;
    return read_int(p, column) ? 2 : 1;
}

void place_cursor(GtkTextView* view, GtkTextBuffer* buffer, int line, int column, bool skip_blanks) {
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_line_offset(buffer, &it, line < 0 ? 0 : line, column < 0 ? 0 : column);
    if (skip_blanks)
        while (!gtk_text_iter_ends_line(&it) && !gtk_text_iter_is_end(&it) && g_unichar_isspace(gtk_text_iter_get_char(&it)))
            gtk_text_iter_forward_char(&it);
    gtk_text_buffer_place_cursor(buffer, &it);
    gtk_text_view_scroll_to_mark(view, gtk_text_buffer_get_insert(buffer), 0.25, TRUE, 1.0, 0.5);
    keep_caret_in_sight(view);
}

namespace {

// A caret placed far into a long text with wrapped lines: the view scrolls to where the lines
// above it are estimated to end, and lands elsewhere once they have been measured. It looks again
// for a while after each frame and scrolls the caret back into the middle until it stays on screen
// (or the caret is moved). Only checks after a new frame count: on a busy machine the frames that
// measure the lines come later, not fewer.
struct Sight {
    Ref<GObject> view;
    int offset = 0;   // where the caret was put
    int steady = 0;   // checks in a row that found it on screen
    int checks = 0;   // after a new frame
    int waits = 0;    // without one
    gint64 frame = -1;
};

bool caret_on_screen(GtkTextView* view, GtkTextBuffer* buffer) {
    GdkRectangle visible, caret;
    gtk_text_view_get_visible_rect(view, &visible);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    gtk_text_view_get_iter_location(view, &it, &caret);
    return visible.height > 0 && caret.y >= visible.y && caret.y + caret.height <= visible.y + visible.height;
}

gboolean look_again(gpointer data) {
    auto* sight = static_cast<Sight*>(data);
    auto* view = GTK_TEXT_VIEW(sight->view.get());
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter it;
    if (!buffer || !gtk_widget_get_mapped(GTK_WIDGET(view))) return G_SOURCE_REMOVE;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    if (gtk_text_iter_get_offset(&it) != sight->offset) return G_SOURCE_REMOVE;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
    const gint64 frame = clock ? gdk_frame_clock_get_frame_counter(clock) : sight->frame + 1;
    if (frame == sight->frame) {
        if (caret_on_screen(view, buffer)) return ++sight->steady >= 3 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        if (++sight->waits > 600) return G_SOURCE_REMOVE;
        // No frame came of the last scroll (the view found nothing to move): ask again now and then.
        if (sight->waits % 10 == 0) gtk_text_view_scroll_to_mark(view, gtk_text_buffer_get_insert(buffer), 0.25, TRUE, 1.0, 0.5);
        return G_SOURCE_CONTINUE;
    }
    sight->frame = frame;
    if (++sight->checks > 60) return G_SOURCE_REMOVE;
    if (caret_on_screen(view, buffer)) return ++sight->steady >= 3 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    sight->steady = 0;
    gtk_text_view_scroll_to_mark(view, gtk_text_buffer_get_insert(buffer), 0.25, TRUE, 1.0, 0.5);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void keep_caret_in_sight(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    if (!buffer) return;
    constexpr const char* kKey = "corvane-caret-sight";
    if (auto source = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kKey))) g_source_remove(source);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    auto* sight = new Sight{retain(G_OBJECT(view)), gtk_text_iter_get_offset(&it)};
    // Just below the frames, so each look follows the layout the last frame made, and above the
    // view's own measuring of the lines, which on a long text would hold it off until the end.
    const guint source = g_timeout_add_full(GDK_PRIORITY_REDRAW + 1, 50, look_again, sight, [](gpointer data) {
        auto* sight = static_cast<Sight*>(data);
        g_object_set_data(sight->view.get(), kKey, nullptr);
        delete sight;
    });
    g_object_set_data(G_OBJECT(view), kKey, GUINT_TO_POINTER(source));
}

}  // namespace corvane::editor

