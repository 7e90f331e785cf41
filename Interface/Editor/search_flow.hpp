// The search and replace steps shared by the editor's floating search bar and the stand-alone
// CodeSearch bar: both hand their own widgets and search context to these functions.
#pragma once

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>

#include <functional>

namespace corvane::editor {

enum class BulkStep { Began, Ended, TakenBack };
enum class Away { Replacing, Undoing, Redoing };

struct SearchWidgets {
    GtkSourceView* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
    GtkSourceSearchContext* context = nullptr;
    GtkEntry* entry_search = nullptr;
    GtkEntry* entry_replace = nullptr;
    GtkWidget* button_previous = nullptr;
    GtkWidget* button_next = nullptr;
    GtkWidget* button_replace = nullptr;
    GtkWidget* button_replace_all = nullptr;
    // Told when a Replace All starts and when it has ended (or was taken back, leaving the text as
    // it was): a host that follows every change of the text can take the replacements as one.
    std::function<void(BulkStep)> bulk;
    // Asked to take the views away from the text while a Replace All, or the undo or redo of one,
    // changes it (`away`, saying which), and to give it back (not `away`); none: the views follow
    // each change. `progress` says how far the change got meanwhile (0 to 1).
    std::function<void(bool away, Away why)> views;
    // Whether the views asked away are away (they may take a few turns of the main loop), so that
    // the text may change; `now`: they go at once. None: at once.
    std::function<bool(bool now)> views_settled;
    std::function<void(double fraction)> progress;
    explicit operator bool() const { return view && buffer && context; }
};

// Smart case: already case-sensitive, or the text mixes upper and lower case.
bool is_case_sensitive(GtkSourceSearchSettings* settings, const char* text);
// One search step from `start` forward (backward); selects and scrolls to a match; `end` gets its end.
bool search_for_iter(const SearchWidgets& w, const GtkTextIter* start, GtkTextIter* end);
bool search_for_iter_backward(const SearchWidgets& w, const GtkTextIter* start, GtkTextIter* end);
// A search from the cursor, then from the top; a miss leaves the cursor and selection where they were.
bool search(const SearchWidgets& w);
void search_next(const SearchWidgets& w);
void search_previous(const SearchWidgets& w);
void update_tool_arrows(const SearchWidgets& w, const char* text);
void update_replace_tool_sensitivities(const SearchWidgets& w, const char* text, bool has_matches);
// The search entry's "changed": search text, smart case, search, then the buttons.
void search_text_changed(const SearchWidgets& w);
void replace(const SearchWidgets& w);
// Replaces every match from the top of the text without holding the window for a script of many
// megabytes: the text is read a slice at a time, the matches and their replacements are found on
// a worker thread, and the text changes a slice at a time (the views away from it meanwhile, when
// the host says how). The text takes no typing meanwhile, the replace entry shows how far it got,
// and all the replacements are one step of undo. The replacements are those the search context's
// own replace-all makes. A window that closes meanwhile stops it first, and the text is as it was.
void replace_all(const SearchWidgets& w);
// Whether a Replace All runs on `context`; stops it (`take_back`: what it replaced so far is
// undone; otherwise it stays, one step of undo).
bool replacing_all(GtkSourceSearchContext* context);
void stop_replace_all(GtkSourceSearchContext* context, bool take_back = true);
// Brings what changes the text a slice at a time (a Replace All changing it, the undo or redo of
// one) to its end at once: what reads the whole text then reads it whole.
void settle(GtkTextBuffer* buffer, GtkSourceSearchContext* context);
// The host of `buffer` goes: nothing of it is called any more.
void forget_host(GtkTextBuffer* buffer);
// Sets an entry's text only when it differs: GTK's entry reports a change (and so the search would
// run again) even when the same text is set.
void set_entry_text(GtkEntry* entry, const char* text);
// Keys of the search and replace entries; true when consumed.
bool search_entry_key(const SearchWidgets& w, guint keyval, GdkModifierType state);
bool replace_entry_key(const SearchWidgets& w, guint keyval, GdkModifierType state);

// Reads "line[:column]" the way "%d:%d" does (leading blanks allowed, the numbers clamped to int);
// returns how many numbers were read (0, 1 or 2). Values not read are left alone.
int parse_position(const char* text, int* line, int* column);
// Puts the cursor at a line and character offset (both from 0; a line past the end gives the end
// of the buffer, an offset past the line's end gives the line's end, negatives give 0), optionally
// skipping white space forward on the line, and scrolls it into view.
void place_cursor(GtkTextView* view, GtkTextBuffer* buffer, int line, int column, bool skip_blanks);
// Scrolls the caret back into the middle of `view` for a moment after it was placed, until the
// lines above it have been measured and it stays on screen (a long text of wrapped lines).
void keep_caret_in_sight(GtkTextView* view);
// Scrolls the view so that the caret's line is in its middle, without gliding there.
void center_caret(GtkTextView* view);
// As gtk_text_view_scroll_to_mark, but the view is put in its place at once instead of gliding
// there (vertically), and the overview map shows the lines around the mark.
void scroll_at_once(GtkTextView* view, GtkTextMark* mark, double within_margin, bool use_align, double xalign, double yalign);
// The overview map beside `view` (a view of the same text that follows its scrolling).
void set_overview(GtkTextView* view, GtkTextView* overview);

}  // namespace corvane::editor
