// What the editor's two completion providers share: the word at the cursor, the text an accepted
// row replaces, the trigger test, the popup's cells, the filtering of a population, and the
// lookups that turn a word into rows (members of the connection's metadata host, user snippets).
#pragma once

#include <gee.h>
#include <gtksourceview/gtksource.h>
#include <string>
#include <string_view>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Editor/proposal.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/IntelliSense/data_host.hpp"

namespace corvane::editor::completion {

// The 23 word delimiters: " ,;:?{}[]()+-=&|<>*/" and line feed, tab, carriage return.
bool is_word_delimiter(gunichar ch);
// The word delimiters and the full stop, backquote, apostrophe and double quote.
bool is_range_delimiter(gunichar ch);

// The lookup word around the buffer's cursor: from the delimiter before the cursor to the one after
// it, dotted names whole ("public.users.na"), a name in double quotes whole whatever it holds
// ("Sales Data".ord); "" right after a delimiter.
std::string context_word(GtkTextBuffer* buffer);
// The text an accepted row replaces: the selection, or the last dotted part around the cursor.
void proposal_range(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end);
// Replaces that range with `text` as one user action (one undo step).
void replace_range(GtkTextBuffer* buffer, const char* text);
// The part of the dotted name around the cursor that an accepted name replaces: the selection, or
// the part between the full stops around the cursor, a part in double quotes with its quotes
// ("Order Li|" is replaced whole by the quoted name).
void name_part_range(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end);
// Replaces that range with `text` as one user action.
void replace_name_part(GtkTextBuffer* buffer, const char* text);
// The names of a dotted name as written: parts at the full stops outside double quotes, each
// without its quotes (a doubled quote inside quotes stands for one), backquotes and apostrophes.
std::vector<std::string> name_parts(std::string_view word);
// A typed character asks for completion when it is printable and not a word delimiter.
bool is_trigger(gunichar ch);

// Fills one popup cell from the proposal's field for the cell's column.
void display(CorvaneInterfaceEditorProposal* proposal, GtkSourceCompletionCell* cell);
// A prefix filter on the proposals' "name", case ignored.
GtkStringFilter* create_filter(const char* word);
// A filter model over `store` with the filter for `word` (a new reference).
GListModel* filtered(GListStore* store, const char* word);
// Gives a filter model the filter for the context's current word; other models are left alone.
void refilter(GtkSourceCompletionContext* context, GListModel* model);

// The word GtkSourceView completes (the word characters before the cursor).
std::string toolkit_word(GtkSourceCompletionContext* context);
// The word rows are filtered by: the toolkit's word, or, for a name being typed in double quotes,
// what is typed of it without the quotes ("Order Li|" filters by "Order Li").
std::string filter_word(GtkSourceCompletionContext* context);
// The completion's page size.
int page_size(GtkSourceCompletionContext* context);

std::string strip_quotes(std::string_view word);
// Splits on `separator`; an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator);
// Text made safe for Pango markup.
std::string escape(const char* text);
// The red bold label of a row kind; the label is escaped.
std::string label_markup(const char* label);

// Database rows.
// The members for a lookup word (its names as name_parts gives them): by table, schema or full name
// for dotted words, each falling back to the next only when it found nothing; `limit` is the host's
// limit.
Ref<GeeArrayList> lookup_members(CorvaneInterfaceIntelliSenseDataHost* host, const std::string& word, int limit);
// The row of one member.
Ref<CorvaneInterfaceEditorProposal> member_proposal(CorvaneInterfaceIntelliSenseMemberDetail* member);
// Whether a row names a database object (a database, schema, table, view, column or function), not
// a key word or a variable.
bool names_an_object(CorvaneInterfaceEditorProposal* proposal);
// What accepting a row writes: an object's name as an SQL identifier (in double quotes when the
// server would not read it back bare), anything else as it stands.
std::string written_name(CorvaneInterfaceEditorProposal* proposal);
// Replaces the store's rows by one row per distinct member name, in list order.
void fill_member_store(GListStore* store, GeeArrayList* members);

// Snippet rows.
// The snippets of `snippets` (CodeUnit items) whose trigger starts with the word (lower case, quotes
// removed; the last dotted part of a dotted word), in list order, at most `limit`.
std::vector<Ref<CorvaneInterfaceIntelliSenseCodeUnit>> match_snippets(GListModel* snippets, const std::string& word,
                                                                      int limit);
// The row of one snippet; the snippet rides along as the proposal's source.
Ref<CorvaneInterfaceEditorProposal> snippet_proposal(CorvaneInterfaceIntelliSenseCodeUnit* unit);
CorvaneInterfaceIntelliSenseCodeUnit* proposal_code_unit(CorvaneInterfaceEditorProposal* proposal);
// Replaces the store's rows by one row per snippet.
void fill_snippet_store(GListStore* store, const std::vector<Ref<CorvaneInterfaceIntelliSenseCodeUnit>>& units);

}  // namespace corvane::editor::completion

namespace corvane::editor::completion {
// The snippet as GtkSourceView chunks with its placeholder ranges as tab stops in text order
// (ranges out of the text, empty or overlapping an earlier one are left as plain text); NULL when
// the snippet has no usable placeholder. A new reference.
GtkSourceSnippet* expansion(CorvaneInterfaceIntelliSenseCodeUnit* unit);
}  // namespace corvane::editor::completion
