#include "Interface/Editor/search_flow.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include "Common/main_loop.hpp"
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"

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

// One replacement: where the match starts in the text as it was read (in characters), how many
// characters it holds, and what takes its place (an index into the replacements made from
// back-references, or -1 for the replace text as typed).
struct Edit {
    gint64 offset = 0;
    int chars = 0;
    int with = -1;
};

// What a Replace All does, in turn: it reads the text a slice at a time (the text takes no typing
// from the start), finds every match and builds its replacement on a worker thread, then changes
// the text a slice at a time, each slice a step of undo that is undone and redone with the others.
enum class Phase { Reading, Searching, Applying };

struct ReplaceAll {
    SearchWidgets w;
    // What the widgets of `w` are, held while the replacing runs.
    Ref<GObject> view, buffer, context, entry_search, entry_replace, button_previous, button_next, button_replace,
        button_replace_all;
    std::string with;
    Phase phase = Phase::Reading;
    guint source = 0;
    bool editable = true;
    gboolean highlight = FALSE;
    gboolean brackets = FALSE;
    bool failed = false;     // the replacement text could not be used (nothing replaced)
    bool views_away = false;
    bool hurry = false;      // the rest is done at once (see settle)
    int id = 0;              // which Replace All this is, in the marks of its steps (see History)
    int groups = 0;          // the steps of undo made so far
    // Reading: the text so far and the next line to read.
    std::string text;
    int next_line = 0;
    int lines_per_slice = 2000;
    gulong changed_handler = 0;
    bool changed = false;  // the text changed while it was read or searched (by the program)
    // Searching.
    Ref<GCancellable> cancel;
    // Applying: the edits, the next one, and how far the text has moved since it was read.
    std::vector<Edit> edits;
    std::vector<std::string> withs;
    int with_chars = 0;
    size_t next = 0;
    gint64 delta = 0;
};

// Every Replace All under way, so that a window closing stops those it shows.
std::vector<ReplaceAll*>& running() {
    static std::vector<ReplaceAll*> all;
    return all;
}

// The steps of undo of Replace Alls, kept on their buffer. A Replace All changes the text in
// steps of a few milliseconds, each a step of undo of its own: undoing (or redoing) all of it at
// once would hold the window for seconds. Each step holds a mark: a short text put in at its start
// and taken out at its end, which names the Replace All and the step; undoing or redoing a step puts
// it in again for a moment, and so tells which step it was. Undo of the last step of a Replace All
// (as Control+Z asks) goes on with the steps before it, a few at a time, the views away from the
// text meanwhile; redo of its first step goes on with the steps after it.
constexpr const char* kMarkStart = "\xEE\x80\x80";  // U+E000, a character of private use
constexpr const char* kHistory = "corvane-replace-history";

// A Replace All of more matches than this, and its undo and redo, change the text with the host's
// views away from it; fewer go by with the views following each change.
constexpr size_t kViewsAwayMatches = 2000;

struct History {
    int last_id = 0;
    std::map<int, int> groups;  // the steps of each Replace All that went through
    std::set<int> went_away;    // those that changed the text with the views away: so do their replays
    // What a step undone or redone said in its mark: -1 when none.
    bool watching = false;
    int seen_id = -1, seen_group = -1;
    bool replaying = false;  // undo and redo called from here
    // A replay under way: the Replace All, the next step and how it goes.
    int replay_id = -1, replay_next = -1;
    bool replay_undo = true;
    guint replay_source = 0;
    bool away = false;  // the host took its views away for the replay
    SearchWidgets w;  // the host's callbacks, from the last Replace All
};

std::string step_mark(int id, int group) { return std::string(kMarkStart) + std::to_string(id) + ":" + std::to_string(group) + kMarkStart; }

// Reads a mark in `text`: the Replace All and the step it names.
bool read_mark(const char* text, gint length, int* id, int* group) {
    const std::string_view all(text, size_t(length));
    const size_t at = all.find(kMarkStart);
    if (at == std::string_view::npos) return false;
    const std::string rest(all.substr(at + 3));
    return std::sscanf(rest.c_str(), "%d:%d", id, group) == 2;
}

void replay_some_later(GtkTextBuffer* buffer);
void context_follows(GtkSourceSearchContext* context, GtkTextBuffer* buffer, bool follows);
void count_again(GtkSourceSearchContext* context);

// The buffers whose Replace All is being undone or redone.
std::vector<GtkTextBuffer*>& replaying() {
    static std::vector<GtkTextBuffer*> all;
    return all;
}

History& history_of(GtkTextBuffer* buffer) {
    if (auto* h = static_cast<History*>(g_object_get_data(G_OBJECT(buffer), kHistory))) return *h;
    auto* h = new History;
    g_object_set_data_full(G_OBJECT(buffer), kHistory, h, [](gpointer data) {
        auto* h = static_cast<History*>(data);
        if (h->replay_source) g_source_remove(h->replay_source);
        delete h;
    });
    using Inserted = void (*)(GtkTextBuffer*, GtkTextIter*, const char*, gint, gpointer);
    Inserted inserted = [](GtkTextBuffer* b, GtkTextIter*, const char* text, gint length, gpointer) {
        History& h = history_of(b);
        int id = 0, group = 0;
        if (h.watching && h.seen_id < 0 && read_mark(text, length, &id, &group)) {
            h.seen_id = id;
            h.seen_group = group;
        }
    };
    g_signal_connect(buffer, "insert-text", G_CALLBACK(inserted), nullptr);
    using Step = void (*)(GtkTextBuffer*, gpointer);
    Step watch = [](GtkTextBuffer* b, gpointer) {
        History& h = history_of(b);
        h.watching = true;
        h.seen_id = h.seen_group = -1;
    };
    Step follow = [](GtkTextBuffer* b, gpointer data) {
        History& h = history_of(b);
        h.watching = false;
        if (h.replaying || h.replay_source) return;
        const bool undo = GPOINTER_TO_INT(data) != 0;
        const auto found = h.groups.find(h.seen_id);
        if (h.seen_id < 0 || found == h.groups.end()) return;
        const int next = undo ? h.seen_group - 1 : h.seen_group + 1;
        if (next < 0 || next >= found->second) return;
        // The rest of the Replace All follows, a few steps at a time.
        h.replay_id = h.seen_id;
        h.replay_next = next;
        h.replay_undo = undo;
        if (h.w.bulk) h.w.bulk(BulkStep::Began);
        // A replay of a Replace All of a few matches goes by with the views on the text (taking them
        // away and giving it back would cost more, and blink).
        if (h.w.views && h.went_away.count(h.replay_id)) {
            h.w.views(true, undo ? Away::Undoing : Away::Redoing);
            h.away = true;
        }
        // The search context follows none of the replayed changes (it would scan each changed
        // place again), as during the Replace All; it counts again at the end.
        if (GTK_SOURCE_IS_SEARCH_CONTEXT(h.w.context)) context_follows(h.w.context, b, false);
        replay_some_later(b);
    };
    for (const char* step : {"undo", "redo"}) {
        g_signal_connect(buffer, step, G_CALLBACK(watch), nullptr);
        g_signal_connect_data(buffer, step, G_CALLBACK(follow), GINT_TO_POINTER(std::strcmp(step, "undo") == 0 ? 1 : 0), nullptr,
                              G_CONNECT_AFTER);
    }
    return *h;
}

// A step's mark goes in at the end of the text as the step begins, after every place the step
// changes, and comes out as the step ends: taken out at once, where it went in, the history could
// join the two into nothing.
int put_mark(GtkTextBuffer* buffer, int id, int group) {
    const std::string mark = step_mark(id, group);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, mark.data(), gssize(mark.size()));
    return int(g_utf8_strlen(mark.data(), gssize(mark.size())));
}

void take_mark(GtkTextBuffer* buffer, int chars) {
    GtkTextIter at, end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    at = end;
    gtk_text_iter_backward_chars(&at, chars);
    gtk_text_buffer_delete(buffer, &at, &end);
}

// Ends a replay: the views take the text back and the host hears of one change.
void end_replay(GtkTextBuffer* buffer) {
    History& h = history_of(buffer);
    auto& all = replaying();
    all.erase(std::remove(all.begin(), all.end(), buffer), all.end());
    if (h.replay_source) g_source_remove(h.replay_source);
    h.replay_source = 0;
    h.replay_id = h.replay_next = -1;
    if (GTK_SOURCE_IS_SEARCH_CONTEXT(h.w.context)) {
        context_follows(h.w.context, buffer, true);
        count_again(h.w.context);
    }
    if (h.away && h.w.views) h.w.views(false, h.replay_undo ? Away::Undoing : Away::Redoing);
    h.away = false;
    if (h.w.bulk) h.w.bulk(BulkStep::Ended);
}

// One step of the replay; false when it is done (or the history holds not what it should: the
// step undone or redone was not the one expected).
bool replay_step(GtkTextBuffer* buffer) {
    History& h = history_of(buffer);
    const auto found = h.groups.find(h.replay_id);
    if (found == h.groups.end() || h.replay_next < 0 || h.replay_next >= found->second) return false;
    const bool can = h.replay_undo ? gtk_text_buffer_get_can_undo(buffer) : gtk_text_buffer_get_can_redo(buffer);
    if (!can) return false;
    h.replaying = true;
    h.watching = true;
    h.seen_id = h.seen_group = -1;
    if (h.replay_undo) gtk_text_buffer_undo(buffer);
    else gtk_text_buffer_redo(buffer);
    h.watching = false;
    h.replaying = false;
    if (h.seen_id != h.replay_id || h.seen_group != h.replay_next) return false;
    h.replay_next += h.replay_undo ? -1 : 1;
    return h.replay_next >= 0 && h.replay_next < found->second;
}

// A replay under way goes to its end at once.
void finish_replay(GtkTextBuffer* buffer) {
    History& h = history_of(buffer);
    if (!h.replay_source) return;
    if (h.away && h.w.views_settled) h.w.views_settled(true);
    while (replay_step(buffer)) {
    }
    end_replay(buffer);
}

gboolean replay_some(gpointer data) {
    auto* buffer = GTK_TEXT_BUFFER(data);
    // The views first go away, which takes a few turns of the main loop.
    if (History& h = history_of(buffer); h.away && h.w.views_settled && !h.w.views_settled(false)) return G_SOURCE_CONTINUE;
    const gint64 until = g_get_monotonic_time() + 8000;
    bool more = true;
    do more = replay_step(buffer);
    while (more && g_get_monotonic_time() < until);
    if (more) {
        History& h = history_of(buffer);
        const auto found = h.groups.find(h.replay_id);
        if (h.w.progress && found != h.groups.end() && found->second > 0) {
            const int done = h.replay_undo ? found->second - 1 - h.replay_next : h.replay_next;
            h.w.progress(double(done) / double(found->second));
        }
        return G_SOURCE_CONTINUE;
    }
    history_of(buffer).replay_source = 0;
    end_replay(buffer);
    return G_SOURCE_REMOVE;
}

void replay_some_later(GtkTextBuffer* buffer) {
    replaying().push_back(buffer);
    // Between the window's frames and the views' layout of lines off screen, as the replacing.
    history_of(buffer).replay_source = corvane::add_slices(GDK_PRIORITY_REDRAW + 2, replay_some, buffer);
}

// The search context follows every change of its buffer, and counts and marks the matches of the
// changed part again. While a Replace All changes the text it follows none (as during its own
// replace-all), and it counts again once the replacing is done.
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
    wait->w.views = nullptr;
    wait->w.views_settled = nullptr;
    wait->w.progress = nullptr;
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

// Ends a Replace All. `take_back`: what it replaced so far is undone, and the text is as it was
// before it began.
void finish_replace_all(ReplaceAll* job, bool take_back) {
    const SearchWidgets& w = job->w;
    auto& all = running();
    all.erase(std::remove(all.begin(), all.end(), job), all.end());
    g_object_set_data(G_OBJECT(w.context), kReplaceAll, nullptr);
    if (job->source) g_source_remove(job->source);
    job->source = 0;
    if (job->cancel) g_cancellable_cancel(job->cancel.get());
    if (job->changed_handler) g_signal_handler_disconnect(w.buffer, job->changed_handler);
    job->changed_handler = 0;
    bool taken_back = take_back && job->next == 0;
    if (take_back && job->groups > 0) {
        // The replacements made so far go, step by step.
        History& h = history_of(w.buffer);
        h.replaying = true;
        for (int g = job->groups - 1; g >= 0; g--) gtk_text_buffer_undo(w.buffer);
        h.replaying = false;
        taken_back = true;
    } else if (job->groups > 0) {
        history_of(w.buffer).groups[job->id] = job->groups;
        if (job->views_away) history_of(w.buffer).went_away.insert(job->id);
    }
    if (job->phase == Phase::Applying) {
        context_follows(w.context, w.buffer, true);
        count_again(w.context);
        if (GTK_SOURCE_IS_BUFFER(w.buffer)) gtk_source_buffer_set_highlight_matching_brackets(GTK_SOURCE_BUFFER(w.buffer), job->brackets);
    }
    if (job->views_away && w.views) w.views(false, Away::Replacing);
    job->views_away = false;
    gtk_source_search_context_set_highlight(w.context, job->highlight);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(w.view), job->editable);
    // The view offers undo and redo (Control+Z) as the history's state changes, which it did while
    // the text took no typing: it is told again now, or its undo would stay off.
    gtk_widget_action_set_enabled(GTK_WIDGET(w.view), "text.undo", job->editable && gtk_text_buffer_get_can_undo(w.buffer));
    gtk_widget_action_set_enabled(GTK_WIDGET(w.view), "text.redo", job->editable && gtk_text_buffer_get_can_redo(w.buffer));
    if (w.entry_replace) gtk_entry_set_progress_fraction(w.entry_replace, 0);
    // The arrows follow once the context has counted the text again (a search now would scan all
    // of a large text at once).
    gtk_widget_set_sensitive(w.button_next, FALSE);
    gtk_widget_set_sensitive(w.button_previous, FALSE);
    if (entry_text(w.entry_search)[0]) arrows_when_counted(w);
    // A replacement that could not be used, or a Replace All stopped before it was done, may be
    // tried again; after a replacing that went through, the buttons wait for a new search.
    const bool again = job->failed || taken_back || job->changed;
    gtk_widget_set_sensitive(w.button_replace, again);
    gtk_widget_set_sensitive(w.button_replace_all, again);
    corvane_debug("Replaced %zu matches of \"%s\" with \"%s\"%s", taken_back ? size_t(0) : job->next, entry_text(w.entry_search),
                  job->with.c_str(), taken_back ? " (taken back)" : "");
    auto bulk = std::move(job->w.bulk);
    delete job;
    if (bulk) bulk(taken_back ? BulkStep::TakenBack : BulkStep::Ended);
}

gboolean replace_some(gpointer data);

// Worker thread: every match of the text as read, in order, and what replaces it, as the search
// context finds and replaces them: a regular expression (multi-line, case as set, whole words
// within \b) with back-references in the replacement when it holds any, or the search text as
// typed (case as set; whole words: starting and ending a word, where a word is letters, digits
// and underscores).
struct Find {
    std::string pattern;  // the search text
    bool regex = false, caseless = false, words = false, references = false;
    std::string with;
};

bool is_word_char(gunichar c) { return c == '_' || g_unichar_isalnum(c); }

bool find_edits(const Find& find, const std::string& text, std::vector<Edit>& edits, std::vector<std::string>& withs,
                GCancellable* cancel, GError** error) {
    std::string pattern;
    if (find.regex) pattern = find.words ? "\\b" + find.pattern + "\\b" : find.pattern;
    else pattern = CString(g_regex_escape_string(find.pattern.c_str(), -1)).get();
    const auto flags = GRegexCompileFlags(G_REGEX_MULTILINE | G_REGEX_OPTIMIZE | (find.caseless ? G_REGEX_CASELESS : 0));
    GRegex* re = g_regex_new(pattern.c_str(), flags, G_REGEX_MATCH_NOTEMPTY, error);
    if (!re) return false;
    const char* base = text.c_str();
    const gssize length = gssize(text.size());
    gint64 chars = 0;    // characters before `counted`
    gssize counted = 0;  // bytes counted so far
    gssize from = 0;
    bool ok = true;
    while (from < length) {
        if ((edits.size() & 1023) == 0 && g_cancellable_is_cancelled(cancel)) {
            ok = false;
            break;
        }
        GMatchInfo* info = nullptr;
        if (!g_regex_match_full(re, base, length, from, GRegexMatchFlags(G_REGEX_MATCH_NEWLINE_ANY), &info, error)) {
            g_match_info_free(info);
            if (error && *error) ok = false;
            break;
        }
        gint start = 0, end = 0;
        g_match_info_fetch_pos(info, 0, &start, &end);
        if (!find.regex && find.words) {
            const char* s = base + start;
            const char* e = base + end;
            const bool starts = is_word_char(g_utf8_get_char(s)) && (s == base || !is_word_char(g_utf8_get_char(g_utf8_prev_char(s))));
            const bool ends = e > s && is_word_char(g_utf8_get_char(g_utf8_prev_char(e))) && (e == base + length || !is_word_char(g_utf8_get_char(e)));
            if (!starts || !ends) {
                g_match_info_free(info);
                from = end;  // as the search context goes on: after the word that was no match
                continue;
            }
        }
        chars += g_utf8_strlen(base + counted, start - counted);
        counted = start;
        Edit edit;
        edit.offset = chars;
        edit.chars = int(g_utf8_strlen(base + start, end - start));
        if (find.references) {
            CString expanded(g_match_info_expand_references(info, find.with.c_str(), error));
            if (!expanded) {
                g_match_info_free(info);
                ok = false;
                break;
            }
            edit.with = int(withs.size());
            withs.emplace_back(expanded.get());
        }
        edits.push_back(edit);
        g_match_info_free(info);
        from = end;
    }
    g_regex_unref(re);
    return ok;
}

// What the worker found (the task's cancellable stops it; a cancelled task reports that, whatever
// the worker returned, and the job it belonged to is gone then).
struct Found {
    std::vector<Edit> edits;
    std::vector<std::string> withs;
};

void searched(GObject*, GAsyncResult* result, gpointer data);

// Reading: the text a slice of lines at a time; then the search on a worker thread.
gboolean read_some(gpointer data) {
    auto* job = static_cast<ReplaceAll*>(data);
    const SearchWidgets& w = job->w;
    // The window went (the program quits): nothing more is done.
    if (!gtk_widget_get_root(GTK_WIDGET(w.view)) || job->changed) {
        job->source = 0;
        finish_replace_all(job, true);
        return G_SOURCE_REMOVE;
    }
    const int lines = gtk_text_buffer_get_line_count(w.buffer);
    const gint64 until = g_get_monotonic_time() + 6000;
    do {
        const gint64 t0 = g_get_monotonic_time();
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_line(w.buffer, &a, job->next_line);
        const int to = std::min(lines, job->next_line + job->lines_per_slice);
        if (to >= lines) gtk_text_buffer_get_end_iter(w.buffer, &b);
        else gtk_text_buffer_get_iter_at_line(w.buffer, &b, to);
        CString part(gtk_text_buffer_get_text(w.buffer, &a, &b, TRUE));
        job->text += part.get();
        job->next_line = to;
        const gint64 took = std::max<gint64>(1, g_get_monotonic_time() - t0);
        job->lines_per_slice = int(std::clamp<gint64>(gint64(job->lines_per_slice) * 3000 / took, 100, 200000));
    } while (job->next_line < lines && g_get_monotonic_time() < until);
    if (w.entry_replace) gtk_entry_set_progress_fraction(w.entry_replace, 0.3 * job->next_line / std::max(1, lines));
    if (job->next_line < lines) return G_SOURCE_CONTINUE;
    job->source = 0;
    job->phase = Phase::Searching;
    GtkSourceSearchSettings* settings = gtk_source_search_context_get_settings(w.context);
    Find find;
    find.pattern = str_or(gtk_source_search_settings_get_search_text(settings));
    find.regex = gtk_source_search_settings_get_regex_enabled(settings);
    find.caseless = !gtk_source_search_settings_get_case_sensitive(settings);
    find.words = gtk_source_search_settings_get_at_word_boundaries(settings);
    find.with = job->with;
    if (find.regex) {
        // A replacement that can't be used is said before anything is searched.
        gboolean references = FALSE;
        Error error;
        if (!g_regex_check_replacement(find.with.c_str(), &references, error.out())) {
            corvane_warning("%s", error->message);
            job->failed = true;
            finish_replace_all(job, true);
            return G_SOURCE_REMOVE;
        }
        find.references = references;
    }
    job->cancel = adopt(g_cancellable_new());
    auto task = adopt(g_task_new(nullptr, job->cancel.get(), searched, job));
    corvane::run_in_thread(task.get(), [find, text = std::move(job->text)](GTask* t, GCancellable* cancel) {
        auto found = std::make_unique<Found>();
        GError* error = nullptr;
        if (find_edits(find, text, found->edits, found->withs, cancel, &error))
            g_task_return_pointer(t, found.release(), [](gpointer d) { delete static_cast<Found*>(d); });
        else if (error)
            g_task_return_error(t, error);
        else
            g_task_return_new_error(t, G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled");
    });
    job->text = std::string();
    if (w.entry_replace) gtk_entry_set_progress_fraction(w.entry_replace, 0.35);
    return G_SOURCE_REMOVE;
}

// The matches are found: the text changes, a slice at a time.
void searched(GObject*, GAsyncResult* result, gpointer data) {
    Error error;
    std::unique_ptr<Found> found(static_cast<Found*>(g_task_propagate_pointer(G_TASK(result), error.out())));
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // stopped: `data` is gone
    auto* job = static_cast<ReplaceAll*>(data);
    const SearchWidgets& w = job->w;
    if (!found || job->changed || !gtk_widget_get_root(GTK_WIDGET(w.view))) {
        if (error) corvane_warning("%s", error->message);
        job->failed = bool(error);
        finish_replace_all(job, true);
        return;
    }
    job->cancel.reset();
    job->edits = std::move(found->edits);
    job->withs = std::move(found->withs);
    job->with_chars = int(g_utf8_strlen(job->with.c_str(), -1));
    if (job->edits.empty()) {
        finish_replace_all(job, false);
        return;
    }
    g_signal_handler_disconnect(w.buffer, job->changed_handler);
    job->changed_handler = 0;
    job->phase = Phase::Applying;
    if (w.views && job->edits.size() > kViewsAwayMatches) {
        w.views(true, Away::Replacing);
        job->views_away = true;
    }
    context_follows(w.context, w.buffer, false);
    if (GTK_SOURCE_IS_BUFFER(w.buffer)) {
        job->brackets = gtk_source_buffer_get_highlight_matching_brackets(GTK_SOURCE_BUFFER(w.buffer));
        gtk_source_buffer_set_highlight_matching_brackets(GTK_SOURCE_BUFFER(w.buffer), FALSE);
    }
    job->id = ++history_of(w.buffer).last_id;
    if (replace_some(job) == G_SOURCE_REMOVE) return;
    // Between the window's frames (which come first) and the views' layout of lines off screen
    // (which would take minutes for a large wrapped text, and starve anything below it).
    job->source = corvane::add_slices(GDK_PRIORITY_REDRAW + 2, replace_some, job);
}

// Applying: replacements for a few milliseconds, from where the last slice stopped.
gboolean replace_some(gpointer data) {
    auto* job = static_cast<ReplaceAll*>(data);
    const SearchWidgets& w = job->w;
    if (!gtk_widget_get_root(GTK_WIDGET(w.view))) {
        job->source = 0;
        finish_replace_all(job, true);
        return G_SOURCE_REMOVE;
    }
    // The views first go away, which takes a few turns of the main loop.
    if (job->views_away && w.views_settled && !w.views_settled(job->hurry)) return G_SOURCE_CONTINUE;
    const gint64 until = g_get_monotonic_time() + 8000;
    gtk_text_buffer_begin_user_action(w.buffer);
    const int mark = put_mark(w.buffer, job->id, job->groups);
    // The first step and the last hold one change each: undo (as Control+Z asks) takes back the
    // last step, and redo does the first again, with the views still on the text, before the
    // steps that follow go with the views away.
    const bool first_step = job->groups == 0;
    job->groups++;
    // Matches close together (a few characters apart) are replaced as one change of the text from
    // the first to the last: the buffer, the views and the undo history (which replays every change
    // of a step) then take one change where there were many. Matches further apart are changed one
    // by one, so that the views lay out again only the lines that changed.
    constexpr gint64 kGap = 64;          // characters between two matches of one change at the most
    constexpr gint64 kSpan = 16 * 1024;  // characters one change covers at the most
    constexpr size_t kRun = 512;         // matches one change takes at the most
    size_t changes = 0;
    do {
        const size_t first = job->next;
        const gint64 from = job->edits[first].offset;
        size_t last = first;
        while (last + 1 < job->edits.size() && last + 1 - first < kRun &&
               job->edits[last + 1].offset - (job->edits[last].offset + job->edits[last].chars) <= kGap &&
               job->edits[last + 1].offset + job->edits[last + 1].chars - from <= kSpan)
            last++;
        if (changes > 0 && last + 1 == job->edits.size()) break;  // the last change: a step of its own
        const gint64 to = job->edits[last].offset + job->edits[last].chars;
        GtkTextIter start, end;
        gtk_text_buffer_get_iter_at_offset(w.buffer, &start, int(from + job->delta));
        gtk_text_buffer_get_iter_at_offset(w.buffer, &end, int(to + job->delta));
        // Hidden text (a long line's folded end) and objects in the text are counted as the search
        // counted them.
        CString old(gtk_text_buffer_get_slice(w.buffer, &start, &end, TRUE));
        std::string replaced;
        const char* p = old.get();
        gint64 at = from;
        gint64 moved = 0;
        for (size_t i = first; i <= last; i++) {
            const Edit& e = job->edits[i];
            const char* match = g_utf8_offset_to_pointer(p, glong(e.offset - at));
            replaced.append(p, size_t(match - p));
            p = g_utf8_offset_to_pointer(match, e.chars);
            at = e.offset + e.chars;
            const std::string& with = e.with < 0 ? job->with : job->withs[size_t(e.with)];
            replaced += with;
            moved += (e.with < 0 ? job->with_chars : gint64(g_utf8_strlen(with.data(), gssize(with.size())))) - e.chars;
        }
        replaced += p;
        gtk_text_buffer_delete(w.buffer, &start, &end);
        gtk_text_buffer_insert(w.buffer, &start, replaced.data(), gssize(replaced.size()));
        job->delta += moved;
        job->next = last + 1;
        changes++;
    } while (!first_step && job->next < job->edits.size() && g_get_monotonic_time() < until);
    take_mark(w.buffer, mark);
    gtk_text_buffer_end_user_action(w.buffer);
    if (job->next < job->edits.size()) {
        const double done = double(job->next) / double(job->edits.size());
        if (w.entry_replace) gtk_entry_set_progress_fraction(w.entry_replace, 0.35 + 0.65 * done);
        if (w.progress) w.progress(done);
        return G_SOURCE_CONTINUE;
    }
    job->source = 0;
    finish_replace_all(job, false);
    return G_SOURCE_REMOVE;
}

// A window about to close stops every Replace All it shows, before anything of it is saved or
// asked about: what was replaced so far is taken back.
gboolean window_closing(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    auto* window = GTK_WIDGET(g_value_get_object(&params[0]));
    std::vector<ReplaceAll*> stopping;
    for (ReplaceAll* job : running())
        if (GTK_WIDGET(gtk_widget_get_root(GTK_WIDGET(job->w.view))) == window) stopping.push_back(job);
    for (ReplaceAll* job : stopping) finish_replace_all(job, true);
    // An undo or redo of a Replace All goes to its end: the text is never left half undone.
    std::vector<GtkTextBuffer*> buffers;
    for (GtkTextBuffer* buffer : replaying()) {
        GtkTextView* view = history_of(buffer).w.view ? GTK_TEXT_VIEW(history_of(buffer).w.view) : nullptr;
        if (view && GTK_WIDGET(gtk_widget_get_root(GTK_WIDGET(view))) == window) buffers.push_back(buffer);
    }
    for (GtkTextBuffer* buffer : buffers) finish_replay(buffer);
    return TRUE;
}

}  // namespace

void replace_all(const SearchWidgets& w) {
    if (replacing_all(w.context)) return;
    static const bool hooked = [] {
        g_signal_add_emission_hook(g_signal_lookup("close-request", GTK_TYPE_WINDOW), 0, window_closing, nullptr, nullptr);
        return true;
    }();
    (void)hooked;
    auto* job = new ReplaceAll{w};
    history_of(w.buffer).w = w;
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
    running().push_back(job);
    if (job->w.bulk) job->w.bulk(BulkStep::Began);
    // The text takes no typing until all is replaced (what is typed would join the replacements'
    // undo step, or be missed by the search), and the matches are not painted while they change.
    job->editable = gtk_text_view_get_editable(GTK_TEXT_VIEW(w.view));
    gtk_text_view_set_editable(GTK_TEXT_VIEW(w.view), FALSE);
    job->highlight = gtk_source_search_context_get_highlight(w.context);
    gtk_source_search_context_set_highlight(w.context, FALSE);
    gtk_widget_set_sensitive(w.button_replace, FALSE);
    gtk_widget_set_sensitive(w.button_replace_all, FALSE);
    // A change the program makes meanwhile (the text replaced, say) stops it before it replaces.
    job->changed_handler = g_signal_connect(w.buffer, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer data) {
        static_cast<ReplaceAll*>(data)->changed = true;
    }), job);
    // The first slice at once: a short text is read before the window draws again.
    if (read_some(job) == G_SOURCE_REMOVE) return;
    job->source = corvane::add_slices(GDK_PRIORITY_REDRAW + 2, read_some, job);
}

void settle(GtkTextBuffer* buffer, GtkSourceSearchContext* context) {
    if (context)
        if (auto* job = static_cast<ReplaceAll*>(g_object_get_data(G_OBJECT(context), kReplaceAll)); job && job->phase == Phase::Applying) {
            if (job->source) g_source_remove(job->source);
            job->source = 0;
            job->hurry = true;
            // The slices that are left, one after the other (the last one ends the job).
            while (replace_some(job) == G_SOURCE_CONTINUE) {
            }
        }
    if (buffer && g_object_get_data(G_OBJECT(buffer), kHistory)) finish_replay(buffer);
}

void forget_host(GtkTextBuffer* buffer) {
    if (!buffer || !g_object_get_data(G_OBJECT(buffer), kHistory)) return;
    History& h = history_of(buffer);
    h.w = SearchWidgets();
    finish_replay(buffer);
}

bool replacing_all(GtkSourceSearchContext* context) {
    return context && g_object_get_data(G_OBJECT(context), kReplaceAll) != nullptr;
}

void stop_replace_all(GtkSourceSearchContext* context, bool take_back) {
    if (!context) return;
    if (auto* job = static_cast<ReplaceAll*>(g_object_get_data(G_OBJECT(context), kReplaceAll))) finish_replace_all(job, take_back);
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
    center_caret(view);
    keep_caret_in_sight(view);
}

namespace {

// The view's own scroll glides to its place over a few frames. Far into a long text whose lines
// are not all measured yet, each of those frames shows other lines halfway (laid out anew, in the
// view and in the overview map), and the measuring of the lines above ends the glide before it
// arrives, so that the view scrolls again and again. So once the view has measured the lines around
// the place (the scroll asks for that first), it is put there at once.
struct Landing {
    Ref<GObject> view;
    GtkTextMark* mark = nullptr;  // the place, in the view's text
    double margin = 0, yalign = 0;
    bool align = false;
    ~Landing() {
        if (mark && !gtk_text_mark_get_deleted(mark)) gtk_text_buffer_delete_mark(gtk_text_mark_get_buffer(mark), mark);
        if (mark) g_object_unref(mark);
    }
};

constexpr const char* kLanding = "corvane-view-landing";

gboolean land(gpointer data) {
    auto* landing = static_cast<Landing*>(data);
    auto* view = GTK_TEXT_VIEW(landing->view.get());
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    if (!buffer || buffer != gtk_text_mark_get_buffer(landing->mark) || !adjustment || !gtk_widget_get_mapped(GTK_WIDGET(view)))
        return G_SOURCE_REMOVE;
    GdkRectangle visible, place;
    gtk_text_view_get_visible_rect(view, &visible);
    if (visible.height <= 0) return G_SOURCE_REMOVE;
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, landing->mark);
    gtk_text_view_get_iter_location(view, &it, &place);
    // Where the scroll asked for it: aligned, or just on screen inside the margin.
    const int margin = int(visible.height * landing->margin);
    int top = visible.y;
    if (landing->align) {
        top = int(place.y + place.height * landing->yalign - (visible.height - 2 * margin) * landing->yalign) - margin;
        if (std::abs(top - visible.y) <= place.height) top = visible.y;
    } else if (place.y < visible.y + margin) {
        top = place.y - margin;
    } else if (place.y + place.height > visible.y + visible.height - margin) {
        top = place.y + place.height - visible.height + margin;
    }
    if (top != visible.y) gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) + (top - visible.y));
    return G_SOURCE_REMOVE;
}

}  // namespace

void set_overview(GtkTextView* view, GtkTextView* overview) {
    g_object_set_data(G_OBJECT(view), "corvane-overview", overview);
}

void scroll_at_once(GtkTextView* view, GtkTextMark* mark, double within_margin, bool use_align, double xalign, double yalign) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    if (!buffer || gtk_text_mark_get_buffer(mark) != buffer) return;
    gtk_text_view_scroll_to_mark(view, mark, within_margin, use_align, xalign, yalign);
    // The overview map places itself by the share of the view's height above the top, over the
    // lines it has measured; the lines it has not measured yet take no room. Shown over the edge of
    // those it measured, it would find the lines on screen to span the rest of the text, and ask
    // for all of them to be highlighted in one frame (seconds on a text of a million lines). Its
    // own scroll to the place measures the lines around it first, so that it shows them there.
    auto* overview = static_cast<GtkTextView*>(g_object_get_data(G_OBJECT(view), "corvane-overview"));
    if (overview && gtk_widget_get_visible(GTK_WIDGET(overview)) && gtk_text_view_get_buffer(overview) == buffer)
        gtk_text_view_scroll_to_mark(overview, mark, 0.0, TRUE, 0.0, 0.5);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, mark);
    auto* landing = new Landing{retain(G_OBJECT(view))};
    landing->mark = GTK_TEXT_MARK(g_object_ref(gtk_text_buffer_create_mark(buffer, nullptr, &it, TRUE)));
    landing->margin = within_margin;
    landing->align = use_align;
    landing->yalign = yalign;
    // Right after the view measured the lines around the place (GTK_PRIORITY_RESIZE - 2), before
    // the next frame; the last place asked for wins.
    if (auto source = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kLanding))) g_source_remove(source);
    const guint source = g_idle_add_full(GTK_PRIORITY_RESIZE - 1, land, landing, [](gpointer data) {
        auto* landing = static_cast<Landing*>(data);
        g_object_set_data(landing->view.get(), kLanding, nullptr);
        delete landing;
    });
    g_object_set_data(G_OBJECT(view), kLanding, GUINT_TO_POINTER(source));
}

void center_caret(GtkTextView* view) {
    if (GtkTextBuffer* buffer = gtk_text_view_get_buffer(view))
        scroll_at_once(view, gtk_text_buffer_get_insert(buffer), 0.25, true, 1.0, 0.5);
}

namespace {

// A caret placed far into a long text with wrapped lines: the view scrolls to where the lines
// above it are estimated to end, and lands elsewhere once they have been measured. It looks again
// after each frame and scrolls the caret back into the middle until it stays on screen while the
// text's height stays the same (or the caret is moved, or the user scrolls away from it). How many
// frames that takes depends on the machine (a slow one measures fewer lines between frames), so it
// looks for a while of time, not a number of frames.
struct Sight {
    Ref<GObject> view;
    int offset = 0;      // where the caret was put
    int steady = 0;      // checks after a new frame in a row that found it on screen
    int waits = 0;       // checks without a new frame
    gint64 frame = -1;
    gint64 until = 0;    // when it stops looking
    double upper = -1;   // the text's height at the last check
};

constexpr gint64 kLookFor = 60 * G_USEC_PER_SEC;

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
    if (g_get_monotonic_time() > sight->until) return G_SOURCE_REMOVE;
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    const double upper = adjustment ? gtk_adjustment_get_upper(adjustment) : 0;
    const bool height_kept = upper == sight->upper;
    sight->upper = upper;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
    const gint64 frame = clock ? gdk_frame_clock_get_frame_counter(clock) : sight->frame + 1;
    if (frame == sight->frame) {
        if (caret_on_screen(view, buffer)) return G_SOURCE_CONTINUE;
        if (sight->steady > 0 && height_kept) return G_SOURCE_REMOVE;
        sight->steady = 0;
        // No frame came of the last scroll (the view found nothing to move): ask again now and then.
        if (++sight->waits % 10 == 0) center_caret(view);
        return G_SOURCE_CONTINUE;
    }
    sight->frame = frame;
    if (caret_on_screen(view, buffer)) {
        sight->steady = height_kept ? sight->steady + 1 : 1;
        return sight->steady >= 3 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }
    // Shown, then not, with the text's height unchanged: the user scrolled away, which it leaves be.
    if (sight->steady > 0 && height_kept) return G_SOURCE_REMOVE;
    sight->steady = 0;
    center_caret(view);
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
    sight->until = g_get_monotonic_time() + kLookFor;
    // Ahead of the frames and of the view's own measuring of the lines, which on a long text would
    // hold it off until the end. Behind the frames it would never run while the window is kept
    // drawing (the caret's blink, an animation) with frames slower than the screen's refresh: a
    // frame is then always due. Each look still follows the layout the last frame made, as it
    // compares the frame counter with the one it last saw.
    const guint source = g_timeout_add_full(GDK_PRIORITY_REDRAW - 1, 50, look_again, sight, [](gpointer data) {
        auto* sight = static_cast<Sight*>(data);
        g_object_set_data(sight->view.get(), kKey, nullptr);
        delete sight;
    });
    g_object_set_data(G_OBJECT(view), kKey, GUINT_TO_POINTER(source));
}

}  // namespace corvane::editor

