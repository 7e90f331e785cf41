/*
 * Turns the text around the editor's cursor into popup rows, and an accepted row back into text. A
 * word is cut from the buffer and split into names, then looked up in the metadata host or matched
 * against snippet triggers. The results become proposals that replace a list store's contents in
 * one splice, and a prefix filter over that store narrows them as typing goes on. Member rows for
 * database objects carry a mark, set when the row is built and read when its name is written,
 * which decides whether the name may be quoted.
 */
#include "Interface/Editor/completion_mechanics.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include "Interface/IntelliSense/code_unit_text_unit.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Interface/IntelliSense/member_type.hpp"

namespace corvane::editor::completion {

namespace {

// The full stop and the quote characters are not in this set, so public.users.na counts as one
// word; is_range_delimiter adds them where a single part is wanted.
constexpr std::string_view kWordDelimiters = " ,;:?{}[]()+-=&|<>*/\n\t\r";

// Marks the rows of database objects (not key words): their names are written as SQL identifiers.
constexpr const char* kIdentifierData = "corvane-names-an-object";

// The range test must come before the cast: U+012C cut down to a char is 0x2C, a comma, and would
// otherwise pass for a delimiter.
bool is_ascii_in(gunichar ch, std::string_view set) { return ch < 0x80 && set.find(char(ch)) != std::string_view::npos; }

gboolean range_delimiter_pred(gunichar ch, gpointer) { return is_range_delimiter(ch); }

// From the delimiter before `cursor` to the one after it.
void bounds_around(const GtkTextIter* cursor, bool (*delimiter)(gunichar), GtkTextCharPredicate pred, GtkTextIter* start,
                   GtkTextIter* end) {
    *start = *cursor;
    *end = *cursor;
    // The backward search starts with the character before the iterator, so a delimiter right
    // under the cursor does not count here. When nothing is found, start ends up at the beginning
    // of the buffer.
    if (!gtk_text_iter_is_start(start)) gtk_text_iter_backward_find_char(start, pred, nullptr, nullptr);
    // A delimiter that was found is stepped over, as it is not part of the range. At the beginning
    // of the buffer there may be none, hence the test.
    if (delimiter(gtk_text_iter_get_char(start))) gtk_text_iter_forward_char(start);
    // The forward search skips the character it starts on, so that one is tested first. Without
    // this, a cursor standing just before a delimiter would run on to the next one.
    if (!gtk_text_iter_is_end(end) && !delimiter(gtk_text_iter_get_char(end)))
        gtk_text_iter_forward_find_char(end, pred, nullptr, nullptr);
    // A delimiter right at the start of the buffer under the cursor: nothing around it.
    if (gtk_text_iter_compare(start, end) > 0) *start = *end;
}

void cursor_iter(GtkTextBuffer* buffer, GtkTextIter* iter) {
    gtk_text_buffer_get_iter_at_mark(buffer, iter, gtk_text_buffer_get_insert(buffer));
}

// The name around `cursor` as the word delimiters bound it, except that a name in double quotes is
// one piece whatever it holds ("Sales Data".id): a delimiter inside quotes does not end it. The
// quotes are counted from the start of the cursor's line (a word never spans lines), or from 4096
// characters before the cursor on a longer line, so that a population stays quick.
void name_bounds(const GtkTextIter* cursor, GtkTextIter* start, GtkTextIter* end) {
    // Counted in characters, and used in both directions: as the furthest look back for quotes and
    // as the longest run forward from the cursor.
    constexpr int kReach = 4096;
    GtkTextIter at = *cursor;
    const int column = gtk_text_iter_get_line_offset(cursor);
    // With the cursor at column 5000 the scan starts at column 904; up to column 4096 it starts at
    // the line's beginning.
    gtk_text_iter_set_line_offset(&at, column > kReach ? column - kReach : 0);
    *start = at;
    bool quoted = false;
    // Each delimiter outside quotes moves start to just behind it, so the last one before the
    // cursor wins. In select "Sales Data".i the blank after select moves start, while the blank
    // inside the quotes does not. A doubled quote flips the state twice and so changes nothing.
    for (; gtk_text_iter_compare(&at, cursor) < 0; gtk_text_iter_forward_char(&at)) {
        const gunichar ch = gtk_text_iter_get_char(&at);
        if (ch == '"') quoted = !quoted;
        else if (!quoted && is_word_delimiter(ch)) {
            *start = at;
            gtk_text_iter_forward_char(start);
        }
    }
    *end = *cursor;
    // Goes on with the quote state reached at the cursor, so a cursor inside a quoted name runs on
    // to its closing quote and past it to the next delimiter.
    for (int n = 0; !gtk_text_iter_is_end(end) && n < kReach; n++) {
        const gunichar ch = gtk_text_iter_get_char(end);
        // Tested before the quote state, because an unclosed quote would otherwise carry the name
        // into the following lines.
        if (ch == '\n' || ch == '\r') break;
        if (ch == '"') quoted = !quoted;
        else if (!quoted && is_word_delimiter(ch)) break;
        gtk_text_iter_forward_char(end);
    }
}

// An empty prefix matches every text, which is how an empty word comes to offer all snippets up to
// the limit.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Null counts as empty text. Lowering is done on UTF-8 characters, not bytes, so accented letters
// compare without case too.
std::string lower(const char* text) {
    CString down(g_utf8_strdown(text ? text : "", -1));
    return down.get();
}

// Proposals are set in one step, so the popup's list changes once per population.
void replace_all(GListStore* store, std::vector<Ref<CorvaneInterfaceEditorProposal>>& rows) {
    // Borrowed pointers only: the store takes its own references in the splice, and rows must keep
    // the objects alive until then.
    std::vector<gpointer> items;
    items.reserve(rows.size());
    for (auto& r : rows) items.push_back(r.get());
    g_list_store_splice(store, 0, g_list_model_get_n_items(G_LIST_MODEL(store)), items.data(), guint(items.size()));
}

}  // namespace

bool is_word_delimiter(gunichar ch) { return is_ascii_in(ch, kWordDelimiters); }

bool is_range_delimiter(gunichar ch) { return is_word_delimiter(ch) || is_ascii_in(ch, ".`'\""); }

std::string context_word(GtkTextBuffer* buffer) {
    GtkTextIter cursor, start, end;
    cursor_iter(buffer, &cursor);
    name_bounds(&cursor, &start, &end);
    CString text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return text.get();
}

// Narrows the whole word to one part by walking it once from its start. In public.us|ers.id, with
// the bar as the cursor, the first full stop moves start behind it and the second sets end,
// leaving users.
void name_part_range(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end) {
    // Without a selection the call returns false and leaves both iterators at the cursor; they are
    // set anew below.
    if (gtk_text_buffer_get_selection_bounds(buffer, start, end)) return;
    GtkTextIter cursor, word_start, word_end;
    cursor_iter(buffer, &cursor);
    name_bounds(&cursor, &word_start, &word_end);
    // The part of the dotted name the cursor is in: full stops outside quotes part it.
    *start = word_start;
    *end = word_end;
    bool quoted = false;
    for (GtkTextIter at = word_start; gtk_text_iter_compare(&at, &word_end) < 0; gtk_text_iter_forward_char(&at)) {
        const gunichar ch = gtk_text_iter_get_char(&at);
        if (ch == '"') {
            quoted = !quoted;
        } else if (!quoted && ch == '.') {
            // A full stop before the cursor opens the cursor's part, and one at or after it closes
            // that part. So public|.users gives public, and public.|users gives users.
            if (gtk_text_iter_compare(&at, &cursor) < 0) {
                *start = at;
                gtk_text_iter_forward_char(start);
            } else {
                *end = at;
                break;
            }
        }
    }
}

void replace_name_part(GtkTextBuffer* buffer, const char* text) {
    GtkTextIter start, end;
    name_part_range(buffer, &start, &end);
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &end);
    // The deletion has made start valid again at the place where the text was, so it can be used
    // for the insertion although the buffer has changed.
    gtk_text_buffer_insert(buffer, &start, text, -1);
    gtk_text_buffer_end_user_action(buffer);
}

// Works on bytes: the characters tested are all ASCII and cannot occur inside a longer UTF-8
// sequence. For example "a""b".c gives the two parts a"b and c.
std::vector<std::string> name_parts(std::string_view word) {
    // Begins with one empty part, so the result is never empty and callers may use back(). An
    // empty word gives one empty part, and public. gives public and an empty part.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '"') {
            // A doubled quote inside quotes stands for one.
            if (quoted && i + 1 < word.size() && word[i + 1] == '"') {
                parts.back().push_back('"');
                // Skips the second quote of the pair; read again, it would end the quoted stretch
                // too early.
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == '.' && !quoted) {
            parts.emplace_back();
        } else if (c != '`' && c != '\'') {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// Unlike name_part_range this pays no heed to quoting: a quote character or a blank ends the range
// even inside a quoted name.
void proposal_range(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end) {
    if (gtk_text_buffer_get_selection_bounds(buffer, start, end)) return;
    GtkTextIter cursor;
    cursor_iter(buffer, &cursor);
    bounds_around(&cursor, is_range_delimiter, range_delimiter_pred, start, end);
}

void replace_range(GtkTextBuffer* buffer, const char* text) {
    GtkTextIter start, end;
    proposal_range(buffer, &start, &end);
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_text_buffer_insert(buffer, &start, text, -1);
    gtk_text_buffer_end_user_action(buffer);
}

// The full stop is no word delimiter, so typing it after a schema or table name asks for
// completion. The blank is printable but is ruled out as a delimiter.
bool is_trigger(gunichar ch) { return g_unichar_isprint(ch) && !is_word_delimiter(ch); }

void display(CorvaneInterfaceEditorProposal* proposal, GtkSourceCompletionCell* cell) {
    auto set_markup = [cell](const char* markup) {
        // Rows carry valid markup; anything else is shown as it stands rather than dropped.
        if (pango_parse_markup(markup, -1, 0, nullptr, nullptr, nullptr, nullptr))
            gtk_source_completion_cell_set_markup(cell, markup);
        else
            gtk_source_completion_cell_set_text(cell, markup);
    };
    // Schema and name go in as plain text, so characters such as < need no escaping there. Type,
    // comment and detail go in as markup, which is why the row builders escape them.
    switch (gtk_source_completion_cell_get_column(cell)) {
    case GTK_SOURCE_COMPLETION_COLUMN_ICON:
        gtk_source_completion_cell_set_icon_name(cell, corvane_interface_editor_proposal_get_icon(proposal));
        break;
    case GTK_SOURCE_COMPLETION_COLUMN_BEFORE:
        gtk_source_completion_cell_set_text(cell, corvane_interface_editor_proposal_get_schema(proposal));
        break;
    case GTK_SOURCE_COMPLETION_COLUMN_TYPED_TEXT:
        gtk_source_completion_cell_set_text(cell, corvane_interface_editor_proposal_get_name(proposal));
        break;
    case GTK_SOURCE_COMPLETION_COLUMN_AFTER: set_markup(corvane_interface_editor_proposal_get_type_name(proposal)); break;
    case GTK_SOURCE_COMPLETION_COLUMN_COMMENT: set_markup(corvane_interface_editor_proposal_get_comment(proposal)); break;
    case GTK_SOURCE_COMPLETION_COLUMN_DETAILS: set_markup(corvane_interface_editor_proposal_get_detail(proposal)); break;
    default: break;
    }
}

GtkStringFilter* create_filter(const char* word) {
    GtkExpression* name = gtk_property_expression_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL, nullptr, "name");
    // The filter takes over the reference to the expression, so it is not released here.
    GtkStringFilter* filter = gtk_string_filter_new(name);
    gtk_string_filter_set_match_mode(filter, GTK_STRING_FILTER_MATCH_MODE_PREFIX);
    gtk_string_filter_set_ignore_case(filter, TRUE);
    // An empty search lets every row through.
    gtk_string_filter_set_search(filter, word ? word : "");
    return filter;
}

GListModel* filtered(GListStore* store, const char* word) {
    // The filter model takes over the references to both the store and the filter. This extra one
    // makes up for the store's, so the caller keeps its own.
    g_object_ref(store);
    return G_LIST_MODEL(gtk_filter_list_model_new(G_LIST_MODEL(store), GTK_FILTER(create_filter(word))));
}

void refilter(GtkSourceCompletionContext* context, GListModel* model) {
    if (!GTK_IS_FILTER_LIST_MODEL(model)) return;
    std::string word = filter_word(context);
    // Setting a filter on an existing model takes a new reference, unlike building the model in
    // filtered, so ours has to be dropped here.
    auto filter = adopt(create_filter(word.c_str()));
    gtk_filter_list_model_set_filter(GTK_FILTER_LIST_MODEL(model), GTK_FILTER(filter.get()));
}

std::string toolkit_word(GtkSourceCompletionContext* context) {
    CString word(gtk_source_completion_context_get_word(context));
    return str_or(word.get());
}

std::string filter_word(GtkSourceCompletionContext* context) {
    GtkSourceBuffer* source = gtk_source_completion_context_get_buffer(context);
    GtkTextBuffer* buffer = source ? GTK_TEXT_BUFFER(source) : nullptr;
    // With a selection, the range would be the selected text rather than a name being typed, so
    // the toolkit's word is used.
    if (!buffer || gtk_text_buffer_get_has_selection(buffer)) return toolkit_word(context);
    GtkTextIter start, end, cursor;
    name_part_range(buffer, &start, &end);
    cursor_iter(buffer, &cursor);
    if (gtk_text_iter_compare(&start, &cursor) > 0) return toolkit_word(context);
    // Reads only up to the cursor: what follows it is replaced on accepting but has not been typed
    // as a prefix. With "Order Li|nes" the text is "Order Li with its opening quote.
    CString typed(gtk_text_buffer_get_text(buffer, &start, &cursor, TRUE));
    const std::string text = str_or(typed.get());
    // A name being typed in quotes: the toolkit's word stops at a blank inside them.
    if (text.find('"') == std::string::npos) return toolkit_word(context);
    // The unclosed quote is dropped and the blank kept, so "Order Li filters by Order Li.
    return name_parts(text).back();
}

int page_size(GtkSourceCompletionContext* context) {
    GtkSourceCompletion* completion = gtk_source_completion_context_get_completion(context);
    return completion ? int(gtk_source_completion_get_page_size(completion)) : 0;
}

// Drops every quote character without looking at pairs: "a""b" becomes ab, where name_parts would
// give a"b.
std::string strip_quotes(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (char c : word)
        if (c != '`' && c != '\'' && c != '"') out.push_back(c);
    return out;
}

// Empty pieces are kept, so a..b gives three parts and a trailing separator gives an empty last
// one. There is at least one part, so back() may be used on the result.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        parts.emplace_back(text.substr(from, at - from));
    parts.emplace_back(text.substr(from));
    return parts;
}

std::string escape(const char* text) {
    CString escaped(g_markup_escape_text(text ? text : "", -1));
    return escaped.get();
}

std::string label_markup(const char* label) {
    return "<span foreground=\"red\"><b>" + escape(label) + "</b></span>";
}

// ---- database rows ----

Ref<GeeArrayList> lookup_members(CorvaneInterfaceIntelliSenseDataHost* host, const std::string& word, int limit) {
    // The list holds a reference to each member it is given and releases it when the list goes.
    auto members = adopt(gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref),
                                            g_object_unref, nullptr, nullptr, nullptr));
    // Without a host the result is an empty list, not null, so it can be passed straight on to
    // fill_member_store.
    if (!host) return members;
    GeeArrayList* list = members.get();
    auto parts = name_parts(word);
    if (parts.size() == 1) {
        corvane_interface_intelli_sense_data_host_get_members(host, list, parts[0].c_str(), limit);
    } else if (parts.size() == 2) {
        // In users.na the first name may be a table or a schema. It is tried as a table, then as a
        // schema, and last the second name is looked up alone; each step runs only if the one
        // before reported nothing.
        const char* a = parts[0].c_str();
        const char* b = parts[1].c_str();
        if (!corvane_interface_intelli_sense_data_host_get_members_by_table(host, list, a, b, limit) &&
            !corvane_interface_intelli_sense_data_host_get_members_by_schema(host, list, a, b, limit))
            corvane_interface_intelli_sense_data_host_get_members(host, list, b, limit);
    } else {
        // Only the last three names count: db.public.users.na looks up schema public, table users
        // and prefix na.
        const size_t n = parts.size();
        const char* schema = parts[n - 3].c_str();
        const char* table = parts[n - 2].c_str();
        const char* prefix = parts[n - 1].c_str();
        if (!corvane_interface_intelli_sense_data_host_get_members_by_fullname(host, list, schema, table, prefix, limit) &&
            !corvane_interface_intelli_sense_data_host_get_members_by_table(host, list, table, prefix, limit))
            corvane_interface_intelli_sense_data_host_get_members(host, list, prefix, limit);
    }
    return members;
}

Ref<CorvaneInterfaceEditorProposal> member_proposal(CorvaneInterfaceIntelliSenseMemberDetail* m) {
    const char* schema = corvane_interface_intelli_sense_member_detail_get_schema(m);
    // The starting values describe a key word; the cases below override what differs, and a
    // category without a case keeps them all.
    const char* icon = "corvane-object-keyword";
    const char* before = schema;
    std::string type = label_markup(_("KEYWORD"));
    // Server type names are escaped, because this field is later read as markup.
    auto own_type = [&] { type = escape(corvane_interface_intelli_sense_member_detail_get_type_name(m)); };
    switch (corvane_interface_intelli_sense_member_detail_get_category(m)) {
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_DATABASE:
        icon = "corvane-object-database";
        before = "";
        type = label_markup(_("DATABASE"));
        break;
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_SCHEMA:
        icon = "corvane-object-schema";
        before = corvane_interface_intelli_sense_member_detail_get_database(m);
        type = label_markup(_("SCHEMA"));
        break;
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE: {
        // Relations are collected as tables with the server's table type: views and materialized
        // views are labelled as views.
        const char* kind = corvane_interface_intelli_sense_member_detail_get_type_name(m);
        if (g_strcmp0(kind, "VIEW") == 0 || g_strcmp0(kind, "MATERIALIZED VIEW") == 0) {
            icon = g_strcmp0(kind, "VIEW") == 0 ? "corvane-object-view" : "corvane-object-materialized";
            type = label_markup(_("VIEW"));
            // Leaves the switch, not just the if, so the table icon and label below are not
            // applied to a view.
            break;
        }
        icon = "corvane-object-table";
        type = label_markup(_("TABLE"));
        break;
    }
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VIEW:
        icon = "corvane-object-view";
        type = label_markup(_("VIEW"));
        break;
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN:
        icon = "corvane-object-column";
        before = corvane_interface_intelli_sense_member_detail_get_entity(m);
        own_type();
        break;
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION:
        icon = "corvane-object-function";
        own_type();
        break;
    case CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VARIABLE:
        icon = "corvane-object-variable";
        own_type();
        break;
    default: break;  // key words, procedures and anything else look like key words
    }
    // Type is already markup at this point and is passed as it is, while signature and comment are
    // escaped here. The name stays raw, since it is shown as plain text and also written into the
    // buffer.
    auto row = adopt(corvane_interface_editor_proposal_new_with_detail(
        icon, before, corvane_interface_intelli_sense_member_detail_get_name(m), type.c_str(),
        escape(corvane_interface_intelli_sense_member_detail_get_signature(m)).c_str(),
        escape(corvane_interface_intelli_sense_member_detail_get_comment(m)).c_str()));
    // The icon decides whether the row names an object. A new category with an icon of its own is
    // therefore marked, and its name quoted when needed, unless it is excluded here; renaming
    // either icon above means renaming it here as well.
    if (g_strcmp0(icon, "corvane-object-keyword") != 0 && g_strcmp0(icon, "corvane-object-variable") != 0)
        g_object_set_data(G_OBJECT(row.get()), kIdentifierData, GINT_TO_POINTER(1));
    return row;
}

// A null proposal and a row without the mark, such as a snippet's, both give false.
bool names_an_object(CorvaneInterfaceEditorProposal* proposal) {
    return proposal && g_object_get_data(G_OBJECT(proposal), kIdentifierData) != nullptr;
}

std::string written_name(CorvaneInterfaceEditorProposal* proposal) {
    const char* name = corvane_interface_editor_proposal_get_name(proposal);
    // Key words and variables must go in unchanged: in double quotes a key word would be read as
    // an identifier.
    return names_an_object(proposal) ? brennic::sql::quote_ident_if_needed(str_or(name)) : std::string(str_or(name));
}

void fill_member_store(GListStore* store, GeeArrayList* members) {
    std::vector<Ref<CorvaneInterfaceEditorProposal>> rows;
    std::unordered_set<std::string> seen;
    const int n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(members));
    for (int i = 0; i < n; ++i) {
        // The list hands out a reference of its own for each element, and adopt releases it at the
        // end of the round.
        auto member = adopt(static_cast<CorvaneInterfaceIntelliSenseMemberDetail*>(
            gee_abstract_list_get(GEE_ABSTRACT_LIST(members), i)));
        // The first member of a name wins, and case counts. A column id found in two tables gives
        // one row, showing the first table, while ID would get a row of its own.
        if (!seen.insert(corvane_interface_intelli_sense_member_detail_get_name(member.get())).second) continue;
        rows.push_back(member_proposal(member.get()));
    }
    // Also runs with no rows, which clears what an earlier word left in the store.
    replace_all(store, rows);
}

// ---- snippet rows ----

std::vector<Ref<CorvaneInterfaceIntelliSenseCodeUnit>> match_snippets(GListModel* snippets, const std::string& word,
                                                                      int limit) {
    std::vector<Ref<CorvaneInterfaceIntelliSenseCodeUnit>> found;
    if (!snippets || limit <= 0) return found;
    const std::string wanted = lower(strip_quotes(word).c_str());
    // The quotes are already gone, so every full stop parts the word here: public.se matches
    // triggers that start with se.
    const std::string prefix = wanted.find('.') == std::string::npos ? wanted : split(wanted, '.').back();
    const guint n = g_list_model_get_n_items(snippets);
    for (guint i = 0; i < n && int(found.size()) < limit; ++i) {
        // The model returns a new reference. It is dropped after each round, so a match is
        // retained separately for the result.
        auto item = adopt(G_OBJECT(g_list_model_get_item(snippets, i)));
        if (!CORVANE_INTERFACE_INTELLI_SENSE_IS_CODE_UNIT(item.get())) continue;
        auto* unit = CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(item.get());
        if (starts_with(lower(corvane_interface_intelli_sense_code_unit_get_trigger(unit)), prefix))
            found.push_back(retain(unit));
    }
    return found;
}

Ref<CorvaneInterfaceEditorProposal> snippet_proposal(CorvaneInterfaceIntelliSenseCodeUnit* unit) {
    auto proposal = adopt(corvane_interface_editor_proposal_new_with_detail(
        "corvane-pane-snippet", corvane_interface_intelli_sense_code_unit_get_database(unit),
        corvane_interface_intelli_sense_code_unit_get_trigger(unit),
        label_markup(corvane_interface_intelli_sense_code_unit_get_category(unit)).c_str(),
        escape(corvane_interface_intelli_sense_code_unit_get_text(unit)).c_str(),
        escape(corvane_interface_intelli_sense_code_unit_get_description(unit)).c_str()));
    // Ties the row to its snippet, so that proposal_code_unit can get back from an accepted row to
    // the text and placeholders.
    corvane_interface_editor_proposal_set_source(proposal.get(), G_OBJECT(unit));
    return proposal;
}

CorvaneInterfaceIntelliSenseCodeUnit* proposal_code_unit(CorvaneInterfaceEditorProposal* proposal) {
    GObject* unit = corvane_interface_editor_proposal_get_source(proposal);
    // The type test is also false for null, so a row with no source gives null just like one with
    // a source of another type.
    return CORVANE_INTERFACE_INTELLI_SENSE_IS_CODE_UNIT(unit) ? CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(unit) : nullptr;
}

void fill_snippet_store(GListStore* store, const std::vector<Ref<CorvaneInterfaceIntelliSenseCodeUnit>>& units) {
    std::vector<Ref<CorvaneInterfaceEditorProposal>> rows;
    // Triggers are not made distinct, unlike member names: two snippets with the same trigger give
    // two rows.
    for (const auto& unit : units) rows.push_back(snippet_proposal(unit.get()));
    replace_all(store, rows);
}

GtkSourceSnippet* expansion(CorvaneInterfaceIntelliSenseCodeUnit* unit) {
    const char* text = corvane_interface_intelli_sense_code_unit_get_text(unit);
    // Counted in characters, because the placeholder ranges are character offsets; a byte length
    // would let ranges past the end through when the text is not plain ASCII.
    const glong length = g_utf8_strlen(text, -1);
    std::vector<std::pair<gint, gint>> ranges;
    GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(unit);
    const int n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (int i = 0; i < n; ++i) {
        auto* range = static_cast<CorvaneInterfaceIntelliSenseCodeUnitTextUnit*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        // Ranges are half open, so end may equal the length. Only the two numbers are kept, as the
        // element itself is freed on the next line.
        if (range->start >= 0 && range->start < range->end && range->end <= length) ranges.emplace_back(range->start, range->end);
        corvane_interface_intelli_sense_code_unit_text_unit_free(range);
    }
    // Sorts by start, then by end, which the overlap test below relies on: it compares each range
    // with the last one kept only.
    std::stable_sort(ranges.begin(), ranges.end());
    std::vector<std::pair<gint, gint>> stops;
    // From the ranges 2-4, 2-8 and 5-9 the second is dropped, as it starts before 4, and the other
    // two stay. Ranges that merely touch, such as 2-4 and 4-6, are both kept.
    for (const auto& r : ranges)
        if (stops.empty() || r.first >= stops.back().second) stops.push_back(r);
    if (stops.empty()) return nullptr;

    GtkSourceSnippet* snippet = gtk_source_snippet_new(nullptr, nullptr);
    auto add = [&](glong from, glong to, gint focus) {
        // Nothing lies between two touching stops, or before a stop at offset 0, and no chunk is
        // made for it.
        if (from >= to) return;
        // Turns character offsets into byte positions, since the piece is copied as bytes.
        const char* a = g_utf8_offset_to_pointer(text, from);
        const char* b = g_utf8_offset_to_pointer(text, to);
        std::string piece(a, size_t(b - a));
        // The snippet takes a reference of its own and leaves the floating one: ours, dropped below.
        GtkSourceSnippetChunk* chunk = GTK_SOURCE_SNIPPET_CHUNK(g_object_ref_sink(gtk_source_snippet_chunk_new()));
        // Plain text: the chunk's spec language ($1, ${…}) must not apply to SQL.
        gtk_source_snippet_chunk_set_text(chunk, piece.c_str());
        // Tells the snippet that this text is set, so that it is not worked out from the chunk's
        // spec, which is empty.
        gtk_source_snippet_chunk_set_text_set(chunk, TRUE);
        gtk_source_snippet_chunk_set_focus_position(chunk, focus);
        gtk_source_snippet_add_chunk(snippet, chunk);
        g_object_unref(chunk);
    };
    glong at = 0;
    // Starts at 1 because GtkSourceView takes 0 for the final position; -1 marks a chunk that the
    // Tab key does not stop at.
    gint focus = 1;
    // SELECT cols FROM tbl with stops 7-11 and 17-20 gives four chunks: "SELECT " at -1, "cols" at
    // 1, " FROM " at -1 and "tbl" at 2.
    for (const auto& [start, end] : stops) {
        add(at, start, -1);
        add(start, end, focus++);
        at = end;
    }
    // Adds the text behind the last stop, or nothing when that stop ends the text.
    add(at, length, -1);
    return snippet;
}

}  // namespace corvane::editor::completion
