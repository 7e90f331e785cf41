/*
 * Takes the text of one routine parameter apart into its fields and puts fields together again as
 * text. Parsing finds the "=>" first, then the "=" or DEFAULT in front of it, and reads what is
 * left at the start as mode, name and type. An edit is a parse, one replaced field and a
 * recomposition, so the parts come back joined by single blanks. The list functions apply the same
 * cuts to many parameter texts. Nothing is kept between calls.
 */
#include "Brennic/Supports/Database/routine_text.hpp"

#include <glib.h>
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::routine {

namespace {

using sql::TokenKind;

// The view is copied because g_ascii_strcasecmp needs a terminated string. A quoted identifier has
// another token kind and so never matches a keyword.
bool word_is(const sql::Token& t, const char* word) {
    return t.kind == TokenKind::Word && g_ascii_strcasecmp(std::string(t.text).c_str(), word) == 0;
}

// Blanks and comments between the tokens are kept as written, and only blanks at the two ends go.
// A range with `from` at or past `to` gives an empty string.
std::string joined(const std::vector<sql::Token>& tokens, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < tokens.size(); i++) out.append(tokens[i].text);
    return std::string(sql::trim(out));
}

// The index of the first token at parenthesis depth 0 that `match` accepts, or tokens.size().
template <typename F> size_t find_top(const std::vector<sql::Token>& tokens, size_t from, F match) {
    // The depth changes before `match` is asked, so an opening bracket already counts as inside.
    // In "a int = f(b => 1)" the "=>" is seen at depth 1 and passed over.
    int depth = 0;
    for (size_t i = from; i < tokens.size(); i++) {
        const auto& t = tokens[i];
        if (t.kind == TokenKind::Punct && (t.text == "(" || t.text == "[")) depth++;
        if (t.kind == TokenKind::Punct && (t.text == ")" || t.text == "]")) depth--;
        if (depth == 0 && match(t)) return i;
    }
    return tokens.size();
}

bool is_space(const sql::Token& t) {
    return t.kind == TokenKind::Space || t.kind == TokenKind::LineComment || t.kind == TokenKind::BlockComment;
}

// Second words of the built-in type names that are written with a blank ("double precision",
// "character varying", "timestamp with time zone", "bit varying"): after one of them the first
// word is part of the type, not a parameter name.
bool continues_type(const sql::Token& t) {
    for (const char* w : {"precision", "varying", "with", "without"})
        if (word_is(t, w)) return true;
    return false;
}

}  // namespace

Parameter parse(std::string_view text) {
    Parameter p;
    auto tokens = sql::tokenize(text);
    size_t arrow = find_top(tokens, 0, [](const sql::Token& t) { return t.kind == TokenKind::Operator && t.text == "=>"; });
    // For "a integer = 5 => 7" the arrow is token 8 and the "=" is token 4, which gives the value
    // "7" and the default "5".
    if (arrow < tokens.size()) {
        p.has_value = true;
        p.value = joined(tokens, arrow + 1, tokens.size());
    }
    size_t eq = find_top(tokens, 0, [](const sql::Token& t) {
        return (t.kind == TokenKind::Operator && t.text == "=") || word_is(t, "DEFAULT");
    });
    // An "=" behind the arrow belongs to the test value: "a boolean => b = 1" has no default. From
    // here on `eq` is where the declaration ends, whether or not there is a default.
    if (eq > arrow) eq = arrow;
    if (eq < arrow) p.default_value = joined(tokens, eq + 1, arrow);
    // The declaration: the meaningful tokens before the default.
    std::vector<size_t> parts;
    for (size_t i = 0; i < eq; i++)
        if (!is_space(tokens[i])) parts.push_back(i);
    size_t k = 0;
    // A parameter of a single word is a type even if that word is a mode, so a mode needs
    // something after it.
    if (parts.size() > 1) {
        for (const char* mode : {"IN", "OUT", "INOUT", "VARIADIC"}) {
            if (word_is(tokens[parts[0]], mode)) {
                p.mode = mode;
                k = 1;
                break;
            }
        }
    }
    // `k` is 1 only when there are at least two parts, so the unsigned subtraction cannot wrap.
    if (parts.size() - k > 1) {
        const auto& first = tokens[parts[k]];
        const auto& second = tokens[parts[k + 1]];
        bool nameable = first.kind == TokenKind::Word || first.kind == TokenKind::QuotedIdent;
        // "a.b" or "a(": the first word begins a type.
        bool type_goes_on = second.kind == TokenKind::Punct && parts[k + 1] == parts[k] + 1;
        if (nameable && !type_goes_on && !continues_type(second)) {
            p.name = std::string(first.text);
            k++;
        }
    }
    // The type runs from its first meaningful token up to the default, which keeps its inner
    // blanks: "numeric(10, 2)" stays as it is.
    if (k < parts.size()) p.type = joined(tokens, parts[k], eq);
    return p;
}

std::string signature_item(const Parameter& p) {
    std::string out;
    for (const auto* field : {&p.mode, &p.name, &p.type}) {
        if (field->empty()) continue;
        if (!out.empty()) out += " ";
        out += *field;
    }
    return out;
}

// A default written with DEFAULT comes out with "=", because parsing keeps only the expression.
std::string definition_item(const Parameter& p) {
    std::string out = signature_item(p);
    if (!p.default_value.empty()) out += " = " + p.default_value;
    return out;
}

bool is_input(const Parameter& p) { return p.mode != "OUT"; }

// Cuts the token list instead of recomposing fields, so DEFAULT and the inner blanks stay as
// written.
std::string without_value(std::string_view text) {
    auto tokens = sql::tokenize(text);
    size_t arrow = find_top(tokens, 0, [](const sql::Token& t) { return t.kind == TokenKind::Operator && t.text == "=>"; });
    return joined(tokens, 0, arrow);
}

std::string compose(const Parameter& p) {
    std::string out = definition_item(p);
    // The blanks around "=>" matter: the lexer takes a run of operator characters as one token,
    // and "=>-1" would hide the arrow.
    if (p.has_value && !p.value.empty()) out += (out.empty() ? "=> " : " => ") + p.value;
    return out;
}

std::string with_part(std::string_view text, Part part, std::string_view content) {
    const bool was_empty = sql::trim(text).empty();
    Parameter p = parse(text);
    std::string value(sql::trim(content));
    switch (part) {
    case Part::Mode: {
        // Upper case is needed because is_input compares with "OUT" exactly.
        std::string mode;
        for (char c : value) mode += static_cast<char>(g_ascii_toupper(c));
        p.mode = mode;
        break;
    }
    case Part::Name: p.name = value; break;
    case Part::Type: p.type = value; break;
    case Part::Default: p.default_value = value; break;
    case Part::Value:
        p.value = value;
        p.has_value = !value.empty();
        break;
    }
    // Setting the type of an empty text to "integer" gives "unnamed integer".
    if (was_empty && part != Part::Name && !value.empty()) p.name = "unnamed";
    return compose(p);
}

std::string parameter_list_text(const std::vector<std::string>& parameters) {
    std::string out;
    for (const auto& text : parameters) out += (out.empty() ? "" : ", ") + without_value(text);
    return "(" + out + ")";
}

std::string test_value_list_text(const std::vector<std::string>& parameters) {
    std::string out;
    for (const auto& text : parameters) {
        Parameter p = parse(text);
        // The placeholder keeps each value at the position of its parameter.
        out += (out.empty() ? "" : ", ") + (p.has_value && !p.value.empty() ? p.value : std::string("_"));
    }
    return "(" + out + ")";
}

}  // namespace corvane::brennic::routine
