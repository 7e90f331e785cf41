/*
 * Turns the text of comma-separated SQL lists (names, index or partition elements, values) into
 * structures and back again. Reading cuts the text at its outer commas and interprets each piece
 * by its tokens; a piece that does not fit the expected form is kept as written instead of being
 * refused. Writing adds quotes and leaves out entries with an empty name or value. The element
 * parser works on tokens stripped of spaces and comments and goes back to the source text whenever
 * it must keep a stretch unchanged.
 */
#include "Interface/Dialogs/column_list_text.hpp"

#include <glib.h>

#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace sql = corvane::brennic::sql;
using sql::Token;
using sql::TokenKind;

namespace corvane::ui::column_list {

namespace {

// With spaces and comments gone, the parser can look at neighbouring tokens by index alone.
bool significant(const Token& t) {
    return t.kind != TokenKind::Space && t.kind != TokenKind::LineComment && t.kind != TokenKind::BlockComment;
}
bool punct(const Token& t, char c) { return t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == c; }
// Compares without regard to case. The token's text has no terminating null, so the length is
// checked through `w`: the token "AS" matches the first two letters of "ASC", but w[2] is 'C' and
// not the end, so the result is false.
bool word(const Token& t, const char* w) {
    return t.kind == TokenKind::Word && g_ascii_strncasecmp(t.text.data(), w, t.text.size()) == 0 && w[t.text.size()] == '\0';
}
// Unquoted keywords are words too and pass this test; where that matters the caller asks keyword()
// as well.
bool name_token(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdent; }

// A quoted identifier's name ("a""b" gives a"b); false for the Unicode form, which is kept as written.
bool unquote(std::string_view quoted, std::string& out) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < quoted.size(); i++) {
        out.push_back(quoted[i]);
        if (quoted[i] == '"') i++;  // the second of a doubled quote
    }
    return true;
}

// The name a token stands for: a quoted one without its quotes, a bare one folded to lower case.
bool name_of(const Token& t, std::string& out) {
    if (t.kind == TokenKind::QuotedIdent) return unquote(t.text, out);
    if (t.kind != TokenKind::Word) return false;
    // Folds ASCII letters only. A bare Total becomes total, while "Total" in quotes keeps its
    // capital.
    char* low = g_ascii_strdown(t.text.data(), gssize(t.text.size()));
    out = low;
    g_free(low);
    return true;
}

// Gives the source text from the first token to the last, both included, with the spaces and
// comments between them. This works because the tokens are views into one text; `first` must not
// come after `last`.
std::string_view span(const std::vector<Token>& toks, size_t first, size_t last) {
    const char* begin = toks[first].text.data();
    const char* end = toks[last].text.data() + toks[last].text.size();
    return std::string_view(begin, size_t(end - begin));
}

// The position of the ")" that closes the "(" at `open`, or toks.size().
size_t closing(const std::vector<Token>& toks, size_t open) {
    int depth = 0;
    for (size_t i = open; i < toks.size(); i++) {
        if (punct(toks[i], '(')) depth++;
        else if (punct(toks[i], ')') && --depth == 0) return i;
    }
    return toks.size();
}

// A name of one or two parts at `i` ("name" or "schema"."name"); moves `i` past it.
bool qualified(const std::vector<Token>& toks, size_t& i, std::string& schema, std::string& name) {
    // On failure `i` and both results stay as they were. At most two parts are taken: for a.b.c it
    // stops before the second dot, which parse_element then rejects.
    if (i >= toks.size() || !name_token(toks[i])) return false;
    std::string first;
    if (!name_of(toks[i], first)) return false;
    if (i + 1 < toks.size() && punct(toks[i + 1], '.')) {
        if (i + 2 >= toks.size() || !name_token(toks[i + 2])) return false;
        std::string second;
        if (!name_of(toks[i + 2], second)) return false;
        schema = first;
        name = second;
        i += 3;
        return true;
    }
    schema.clear();
    name = first;
    i += 1;
    return true;
}

// The words that open an optional part. Only bare words match, so a column written as "desc" in
// quotes is still a name.
bool keyword(const Token& t) {
    return word(t, "COLLATE") || word(t, "ASC") || word(t, "DESC") || word(t, "NULLS") || word(t, "WITH");
}

// One element from the significant tokens of a piece; false when the piece is not an element.
bool parse_element(const std::vector<Token>& toks, Element& e) {
    // `toks` must not be empty, because toks[0] is read unchecked. When the parse fails, `e` may
    // be partly filled and the caller has to reset it.
    size_t i = 0;
    // The column, a parenthesised expression or a function call.
    if (punct(toks[0], '(')) {
        size_t close = closing(toks, 0);
        if (close == toks.size()) return false;
        e.name = std::string(span(toks, 0, close));
        e.expression = true;
        i = close + 1;
    } else if (name_token(toks[0])) {
        // Walks over a dotted name to see whether a call follows. In pg_catalog.lower(x) `j` moves
        // from 0 to 2, toks[3] is the opening parenthesis, and the text up to its closing one
        // becomes the name.
        size_t j = 0;
        while (j + 2 < toks.size() && punct(toks[j + 1], '.') && name_token(toks[j + 2])) j += 2;
        if (j + 1 < toks.size() && punct(toks[j + 1], '(')) {
            size_t close = closing(toks, j + 1);
            if (close == toks.size()) return false;
            e.name = std::string(span(toks, 0, close));
            e.expression = true;
            i = close + 1;
        } else if (j == 0 && !keyword(toks[0])) {
            if (!name_of(toks[0], e.name)) return false;
            i = 1;
        } else {
            // A dotted name without a call, such as t.a, or a bare keyword is not a column of its
            // own, so the piece is kept whole.
            return false;
        }
    } else {
        return false;
    }
    // The optional parts, each at most once and in their order.
    int stage = 0;  // 1 collation, 2 operator class, 3 sort order, 4 nulls order
    // For name COLLATE "C" text_ops DESC NULLS LAST the stage goes 1, 2, 3, 4. A part that comes
    // late or twice fails its stage test: in a DESC COLLATE x the stage is already 3 at COLLATE,
    // so the piece is rejected.
    while (i < toks.size()) {
        const Token& t = toks[i];
        if (word(t, "COLLATE") && stage < 1) {
            i++;
            if (!qualified(toks, i, e.collation_schema, e.collation_name)) return false;
            stage = 1;
        } else if ((word(t, "ASC") || word(t, "DESC")) && stage < 3) {
            e.order = word(t, "ASC") ? "ASC" : "DESC";
            i++;
            stage = 3;
        } else if (word(t, "NULLS") && stage < 4) {
            if (i + 1 >= toks.size() || !(word(toks[i + 1], "FIRST") || word(toks[i + 1], "LAST"))) return false;
            e.nulls = word(toks[i + 1], "FIRST") ? "FIRST" : "LAST";
            i += 2;
            stage = 4;
        } else if (word(t, "WITH")) {
            if (i + 1 >= toks.size()) return false;
            // WITH is accepted at any stage and takes the rest of the piece unparsed, so nothing
            // can follow it.
            e.tail = std::string(span(toks, i, toks.size() - 1));
            return true;
        } else if (name_token(t) && !keyword(t) && stage < 2) {
            // A bare word that is no keyword can only be the operator class here. In a b c, b is
            // taken as the class and c then makes the parse fail.
            if (!qualified(toks, i, e.operator_schema, e.operator_class)) return false;
            if (i < toks.size() && punct(toks[i], '(')) return false;  // operator class parameters: kept whole
            stage = 2;
        } else {
            return false;
        }
    }
    return true;
}

// The pieces of a list: the significant tokens between the commas of the outer level.
std::vector<std::vector<Token>> pieces(std::string_view text) {
    // Starting with one piece gives one more piece than there are outer commas, and some may be
    // empty: a,,b gives three with an empty middle one, while (a, b), c gives two.
    std::vector<std::vector<Token>> out(1);
    int depth = 0;
    for (const Token& t : sql::tokenize(text)) {
        // A stray closing parenthesis does not take the depth below zero, so later commas still
        // separate. After an unclosed opening one they no longer do.
        if (punct(t, '(')) depth++;
        else if (punct(t, ')') && depth > 0) depth--;
        if (depth == 0 && punct(t, ',')) {
            out.emplace_back();
            continue;
        }
        if (significant(t)) out.back().push_back(t);
    }
    return out;
}

// Quotes are needed only where the plain name would read back differently: a comma would split it,
// a quote would be taken as quoting, and spaces at its ends would be trimmed.
bool needs_quotes(const std::string& name) {
    return name.find_first_of(",\"") != std::string::npos || std::string(sql::trim(name)) != name;
}

std::string qualified_text(const std::string& schema, const std::string& name) {
    return schema.empty() ? sql::quote_ident(name) : sql::quote_ident(schema) + "." + sql::quote_ident(name);
}

// The content of a string literal: '' doubled quotes, and in E'' the backslash escapes.
bool literal_value(std::string_view t, std::string& out) {
    bool escapes = false;
    if (!t.empty() && (t[0] == 'E' || t[0] == 'e')) {
        escapes = true;
        t.remove_prefix(1);
    }
    // A literal with another prefix or another kind of quoting fails here, and its caller keeps it
    // as written.
    if (t.size() < 2 || t.front() != '\'' || t.back() != '\'') return false;
    out.clear();
    for (size_t i = 1; i + 1 < t.size(); i++) {
        char c = t[i];
        if (c == '\'') {
            out.push_back('\'');
            i++;
        } else if (escapes && c == '\\' && i + 2 < t.size()) {
            char n = t[++i];
            switch (n) {
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            // Covers the escaped backslash and the escaped quote, which stand for themselves.
            default: out.push_back(n);
            }
        } else {
            out.push_back(c);
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> read_names(std::string_view text) {
    std::vector<std::string> out;
    for (auto& piece : sql::split_list(text)) {
        std::string name;
        const auto toks = sql::tokenize(piece);
        // Only a piece that is exactly one quoted identifier loses its quotes. Other pieces stay
        // as written, and a bare name keeps its case here, unlike in the element parser.
        if (toks.size() == 1 && toks[0].kind == TokenKind::QuotedIdent && unquote(toks[0].text, name)) out.push_back(name);
        else out.push_back(piece);
    }
    return out;
}

// The names a, an empty one and b,c give a,"b,c": the empty one is skipped and only the name with
// the comma is quoted.
std::string write_names(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        if (name.empty()) continue;
        if (!out.empty()) out += ",";
        out += needs_quotes(name) ? sql::quote_ident(name) : name;
    }
    return out;
}

std::vector<Element> read_elements(std::string_view text) {
    std::vector<Element> out;
    // Without this, blank text would give one empty element, because pieces() returns at least one
    // piece.
    if (sql::trim(text).empty()) return out;
    for (const auto& toks : pieces(text)) {
        Element e;
        if (!toks.empty() && !parse_element(toks, e)) {
            // Clears what the failed parse had already set. The whole piece then becomes the name,
            // marked as an expression so that write_elements puts it out without quoting it.
            e = Element{};
            e.name = std::string(span(toks, 0, toks.size() - 1));
            e.expression = true;
        }
        // An empty piece still yields an empty element, which write_elements skips.
        out.push_back(std::move(e));
    }
    return out;
}

std::string write_elements(const std::vector<Element>& elements, bool partition) {
    std::string out;
    for (const auto& e : elements) {
        if (e.name.empty()) continue;
        // Writes the parts in the order parse_element accepts them, so that the result can be read
        // again. An expression is already SQL text and must not be quoted.
        std::string piece = e.expression ? e.name : sql::quote_ident(e.name);
        if (!e.collation_name.empty()) piece += " COLLATE " + qualified_text(e.collation_schema, e.collation_name);
        if (!e.operator_class.empty()) piece += " " + qualified_text(e.operator_schema, e.operator_class);
        // A partition key has no sort or nulls order, so both are left out even when set.
        // Elsewhere a value other than the two known ones writes nothing.
        if (!partition) {
            if (g_ascii_strcasecmp(e.order.c_str(), "ASC") == 0) piece += " ASC";
            else if (g_ascii_strcasecmp(e.order.c_str(), "DESC") == 0) piece += " DESC";
            if (g_ascii_strcasecmp(e.nulls.c_str(), "FIRST") == 0) piece += " NULLS FIRST";
            else if (g_ascii_strcasecmp(e.nulls.c_str(), "LAST") == 0) piece += " NULLS LAST";
        }
        if (!e.tail.empty()) piece += " " + e.tail;
        if (!out.empty()) out += ", ";
        out += piece;
    }
    return out;
}

std::vector<std::string> read_values(std::string_view text) {
    std::vector<std::string> out;
    if (sql::trim(text).empty()) return out;
    for (const auto& toks : pieces(text)) {
        std::string value;
        // A single string literal gives its content, so 'it''s' becomes it's; a number or an
        // expression keeps its source text. An empty piece gives an empty string, so later values
        // keep their positions.
        if (toks.size() == 1 && toks[0].kind == TokenKind::String && literal_value(toks[0].text, value)) out.push_back(value);
        else out.push_back(toks.empty() ? std::string() : std::string(span(toks, 0, toks.size() - 1)));
    }
    return out;
}

std::string write_values(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& value : values) {
        if (value.empty()) continue;
        if (!out.empty()) out += ", ";
        // Each value is written as a string literal, numbers included: 1 and 2 give '1', '2'.
        out += sql::quote_literal(value);
    }
    return out;
}

}  // namespace corvane::ui::column_list
