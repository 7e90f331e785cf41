/*
 * Takes apart and rebuilds the text of one index element: a column or expression with its
 * collation, operator class and ordering. The parser cuts the text into units, takes the ordering
 * words off the end and reads the rest from the front; composing joins the parts in the order SQL
 * expects. Changing one part runs both, so the other parts survive. Two further functions convert
 * between a bare column name and its SQL spelling. No state is kept between calls.
 */
#include "Interface/Objects/Index/index_element.hpp"

#include <glib.h>
#include <vector>
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::ui::index {

namespace {
namespace sql = corvane::brennic::sql;

// The element's units: runs of tokens at nesting depth 0 between blanks ("lower(a)" and "x.y" are one).
std::vector<std::string> units_of(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (const auto& t : sql::tokenize(text)) {
        const bool blank = t.kind == sql::TokenKind::Space || t.kind == sql::TokenKind::LineComment || t.kind == sql::TokenKind::BlockComment;
        if (t.kind == sql::TokenKind::Punct && t.text == "(") depth++;
        if (t.kind == sql::TokenKind::Punct && t.text == ")") depth--;
        // In "lower(a, b) DESC" the blank after the comma is at depth 1 and stays, giving
        // "lower(a, b)" and "DESC". Testing for 0 or less lets blanks still split after a stray
        // ")".
        if (blank && depth <= 0) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            continue;
        }
        cur.append(t.text);
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool is(const std::string& unit, const char* word) { return g_ascii_strcasecmp(unit.c_str(), word) == 0; }

// Words that need quotes as column names. They must be in lower case, since column_ref compares
// them exactly.
const char* const kReserved[] = {"all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "both", "case", "cast", "check",
                                 "collate", "column", "constraint", "create", "current_catalog", "current_date", "current_role",
                                 "current_time", "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do",
                                 "else", "end", "except", "false", "fetch", "for", "foreign", "from", "grant", "group", "having", "in",
                                 "initially", "intersect", "into", "lateral", "leading", "limit", "localtime", "localtimestamp", "not",
                                 "null", "offset", "on", "only", "or", "order", "placing", "primary", "references", "returning", "select",
                                 "session_user", "some", "symmetric", "table", "then", "to", "trailing", "true", "union", "unique", "user",
                                 "using", "variadic", "when", "where", "window", "with"};
}  // namespace

Element parse(const std::string& text) {
    std::vector<std::string> u = units_of(text);
    Element e;
    size_t end = u.size();
    // The end is read backwards, NULLS before ASC or DESC. With "a COLLATE c ops DESC NULLS LAST",
    // end goes from 7 to 5 to 4. The size checks leave at least one unit, so a lone "desc" is a
    // name.
    if (end >= 3 && is(u[end - 2], "NULLS") && (is(u[end - 1], "FIRST") || is(u[end - 1], "LAST"))) {
        e.null = u[end - 1];
        end -= 2;
    }
    if (end >= 2 && (is(u[end - 1], "ASC") || is(u[end - 1], "DESC"))) {
        e.order = u[end - 1];
        end -= 1;
    }
    if (end == 0) return e;
    // A row whose name is still empty may already hold its collation.
    size_t i = 0;
    if (!(end >= 2 && is(u[0], "COLLATE"))) e.name = u[i++];
    if (i + 1 < end && is(u[i], "COLLATE")) {
        e.rule = u[i + 1];
        i += 2;
    } else if (i + 1 == end && is(u[i], "COLLATE")) {
        i = end;  // a COLLATE without its collation is dropped
    }
    // Whatever is left belongs to the operator class, parameters included: "ops (siglen = 32)"
    // arrives as two units and is joined again.
    for (; i < end; i++) e.klass += (e.klass.empty() ? "" : " ") + u[i];
    return e;
}

std::string compose(const Element& e) {
    std::string out = e.name;
    auto add = [&](const std::string& piece) { out += (out.empty() ? "" : " ") + piece; };
    if (!e.rule.empty()) add("COLLATE " + e.rule);
    if (!e.klass.empty()) add(e.klass);
    if (!e.order.empty()) add(e.order);
    if (!e.null.empty()) add("NULLS " + e.null);
    return out;
}

// An empty value removes the part. Part::Null takes just FIRST or LAST, as compose adds NULLS.
// Comments and extra blanks outside parentheses are lost.
std::string with_part(const std::string& text, Part part, const std::string& value) {
    Element e = parse(text);
    std::string v(sql::trim(value));
    switch (part) {
    case Part::Name: e.name = v; break;
    case Part::Rule: e.rule = v; break;
    case Part::Class: e.klass = v; break;
    case Part::Order: e.order = v; break;
    case Part::Null: e.null = v; break;
    }
    return compose(e);
}

std::string column_ref(const std::string& name) {
    // PostgreSQL folds unquoted names to lower case, so "Name" needs quotes, as do "order", "1a"
    // and an empty name; "a_1" stays bare.
    bool plain = !name.empty() && (g_ascii_islower(name[0]) || name[0] == '_');
    for (char c : name) plain = plain && (g_ascii_islower(c) || g_ascii_isdigit(c) || c == '_');
    for (const char* word : kReserved) plain = plain && name != word;
    return plain ? name : sql::quote_ident(name);
}

std::string column_name(const std::string& part) {
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < part.size(); i++) {
            out.push_back(part[i]);
            // A doubled quote stands for one, so the second is skipped: "a""b" becomes a"b.
            if (part[i] == '"' && part[i + 1] == '"') i++;
        }
        return out;
    }
    return part;
}

}  // namespace corvane::ui::index
