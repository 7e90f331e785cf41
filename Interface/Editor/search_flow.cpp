#include "Interface/Editor/search_flow.hpp"

#include <climits>
#include <cstring>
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

void replace_all(const SearchWidgets& w) {
    Error error;
    gtk_source_search_context_replace_all(w.context, entry_text(w.entry_replace), -1, error.out());
    if (error) {
        corvane_warning("%s", error->message);
        return;
    }
    update_tool_arrows(w, entry_text(w.entry_search));
    gtk_widget_set_sensitive(w.button_replace, FALSE);
    gtk_widget_set_sensitive(w.button_replace_all, FALSE);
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
}

}  // namespace corvane::editor
