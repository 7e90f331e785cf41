/*
 * Writes names and literals as SQL, and reads just enough of a statement, list or routine
 * signature to act on it. The transaction functions look only at a statement's leading words,
 * which the lexer supplies without blanks and comments; whether it ends a transaction is decided
 * in one place, and the questions about chaining, failure and a commit that was rolled back build
 * on that answer. The splitting functions work on characters and track double quotes themselves.
 * No state is kept between calls.
 */
#include "Brennic/Supports/Database/sql_text.hpp"

#include <cctype>

#include "Brennic/Supports/Database/sql_lexer.hpp"

namespace corvane::brennic::sql {

// Quotes in every case and doubles inner quotes: a"b becomes "a""b".
std::string quote_ident(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

namespace {
// The keywords a bare name cannot be: reserved ones, and those that may not stand as a column or
// type name or as a function's name (the server quotes all but its unreserved keywords).
const char* const kKeywords[] = {
    "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization", "between", "bigint", "binary", "bit",
    "boolean", "both", "case", "cast", "char", "character", "check", "coalesce", "collate", "collation", "column", "concurrently",
    "constraint", "create", "cross", "current_catalog", "current_date", "current_role", "current_schema", "current_time",
    "current_timestamp", "current_user", "dec", "decimal", "default", "deferrable", "desc", "distinct", "do", "else", "end", "except",
    "exists", "extract", "false", "fetch", "float", "for", "foreign", "freeze", "from", "full", "grant", "greatest", "group", "grouping",
    "having", "ilike", "in", "initially", "inner", "inout", "int", "integer", "intersect", "interval", "into", "is", "isnull", "join",
    "json_array", "json_arrayagg", "json_object", "json_objectagg", "lateral", "leading", "least", "left", "like", "limit", "localtime",
    "localtimestamp", "national", "natural", "nchar", "none", "normalize", "not", "notnull", "null", "nullif", "numeric", "offset", "on",
    "only", "or", "order", "out", "outer", "overlaps", "overlay", "placing", "position", "precision", "primary", "real", "references",
    "returning", "right", "row", "select", "session_user", "setof", "similar", "smallint", "some", "substring", "symmetric",
    "system_user", "table", "tablesample", "then", "time", "timestamp", "to", "trailing", "treat", "trim", "true", "union", "unique",
    "user", "using", "values", "varchar", "variadic", "verbose", "when", "where", "window", "with", "xmlattributes", "xmlconcat",
    "xmlelement", "xmlexists", "xmlforest", "xmlnamespaces", "xmlparse", "xmlpi", "xmlroot", "xmlserialize", "xmltable"};
}  // namespace

std::string quote_ident_if_needed(std::string_view name) {
    // The server folds unquoted names to lower case, so a name with a capital must be quoted to
    // survive. An empty name, or one starting with a digit or "$", is quoted too.
    bool plain = !name.empty() && ((name[0] >= 'a' && name[0] <= 'z') || name[0] == '_');
    for (char c : name) plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$');
    // An exact comparison is enough, because a name with capitals is no longer plain at this
    // point.
    for (const char* word : kKeywords) plain = plain && name != word;
    return plain ? std::string(name) : quote_ident(name);
}

// Gives the name the server would store: a quoted one loses its outer quotes and keeps its case,
// an unquoted one is folded to lower case. Only A to Z are folded; other bytes stay as they are.
std::string ident_name(std::string_view written) {
    std::string out;
    if (written.size() >= 2 && written.front() == '"' && written.back() == '"') {
        for (size_t i = 1; i + 1 < written.size(); i++) {
            out.push_back(written[i]);
            // One quote of a doubled pair has just been copied, so the other is skipped. The bound
            // keeps the closing quote from being taken as half of a pair.
            if (written[i] == '"' && i + 2 < written.size() && written[i + 1] == '"') i++;
        }
        return out;
    }
    for (char c : written) out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return out;
}

// Stops at the first token that is neither a word nor a quoted name, so the result may be shorter
// than `count` and callers must check its size.
std::vector<std::string> leading_words(std::string_view statement, size_t count) {
    std::vector<std::string> words;
    if (count == 0) return words;
    for (const auto& token : tokenize(statement)) {
        if (token.kind == TokenKind::Space || token.kind == TokenKind::LineComment || token.kind == TokenKind::BlockComment) continue;
        if (token.kind == TokenKind::Word) words.push_back(ident_name(token.text));
        else if (token.kind == TokenKind::QuotedIdent) words.emplace_back(token.text);
        else break;
        if (words.size() == count) break;
    }
    return words;
}

TransactionEnd transaction_end(std::string_view statement) {
    const auto words = leading_words(statement, 2);
    const std::string first = words.empty() ? "" : words[0], second = words.size() > 1 ? words[1] : "";
    // COMMIT PREPARED settles a transaction prepared earlier, not the one now open, so it does not
    // count as an end.
    if ((first == "commit" || first == "end") && second != "prepared") return TransactionEnd::Keeping;
    // ROLLBACK TO returns to a savepoint and leaves the transaction open.
    if ((first == "rollback" || first == "abort") && second != "to" && second != "prepared") {
        // ROLLBACK WORK TO and ROLLBACK TRANSACTION TO go back to a savepoint as well.
        if (second == "work" || second == "transaction") {
            const auto more = leading_words(statement, 3);
            if (more.size() > 2 && more[2] == "to") return TransactionEnd::None;
        }
        return TransactionEnd::Dropping;
    }
    // After PREPARE TRANSACTION the session is no longer in the transaction, though the statement
    // neither commits it nor rolls it back.
    if (first == "prepare" && second == "transaction") return TransactionEnd::Dropping;
    return TransactionEnd::None;
}

bool chains_transaction(std::string_view statement) {
    if (transaction_end(statement) == TransactionEnd::None) return false;
    // Four words cover the longest form looked for, COMMIT WORK AND CHAIN. With AND NO CHAIN the
    // word after "and" is "no", and the answer is false.
    const auto words = leading_words(statement, 5);
    size_t at = 1;
    if (at < words.size() && (words[at] == "work" || words[at] == "transaction")) at++;
    if (at >= words.size() || words[at] != "and") return false;
    return at + 1 < words.size() && words[at + 1] == "chain";
}

bool failure_ends_transaction(std::string_view statement) {
    const auto words = leading_words(statement, 2);
    // Tested on its own because transaction_end reports this statement as Dropping, while only
    // Keeping counts below.
    if (words.size() > 1 && words[0] == "prepare" && words[1] == "transaction") return true;
    return transaction_end(statement) == TransactionEnd::Keeping;
}

// The server answers the COMMIT of a failed transaction with the status ROLLBACK and no error, so
// the status is the only sign that the work was lost.
bool commit_rolled_back(std::string_view statement, std::string_view status) {
    return trim(status) == "ROLLBACK" && transaction_end(statement) == TransactionEnd::Keeping;
}

// `name` is written only when a move is returned; otherwise it keeps what the caller had in it.
// `at` ends up as the index of the savepoint's name among the words.
SavepointMove savepoint_move(std::string_view statement, std::string& name) {
    // Five words are needed for the longest form: in ROLLBACK WORK TO SAVEPOINT a the name is word
    // 4, counted from 0.
    const auto words = leading_words(statement, 5);
    size_t at = 0;
    SavepointMove move = SavepointMove::None;
    if (words.size() > 1 && words[0] == "savepoint") {
        move = SavepointMove::Make;
        at = 1;
    } else if (!words.empty() && words[0] == "release") {
        move = SavepointMove::Release;
        // SAVEPOINT is optional here. With only two words, the second is the name, even if it is
        // "savepoint".
        at = words.size() > 2 && words[1] == "savepoint" ? 2 : 1;
    } else if (!words.empty() && (words[0] == "rollback" || words[0] == "abort")) {
        at = 1;
        if (at < words.size() && (words[at] == "work" || words[at] == "transaction")) at++;
        if (at >= words.size() || words[at] != "to") return SavepointMove::None;
        at++;
        if (at + 1 < words.size() && words[at] == "savepoint") at++;
        move = SavepointMove::Back;
    }
    if (move == SavepointMove::None || at >= words.size()) return SavepointMove::None;
    // An unquoted word is already folded and passes unchanged; a quoted one loses its quotes here.
    name = ident_name(words[at]);
    return move;
}

// Drops every semicolon at the end, also those with blanks or comments between them, and keeps the
// comments. "SELECT 1; -- x" becomes "SELECT 1 -- x" and a line break.
std::string without_final_semicolon(std::string_view statement) {
    auto tokens = tokenize(statement);
    std::vector<bool> dropped(tokens.size(), false);
    for (size_t i = tokens.size(); i-- > 0;) {
        const auto kind = tokens[i].kind;
        if (kind == TokenKind::Space || kind == TokenKind::LineComment || kind == TokenKind::BlockComment) continue;
        // A semicolon inside a string, a dollar body or a comment is part of that token and is not
        // seen here.
        if (kind == TokenKind::Punct && tokens[i].text == ";") {
            dropped[i] = true;
            continue;
        }
        break;
    }
    std::string out;
    for (size_t i = 0; i < tokens.size(); i++)
        if (!dropped[i]) out.append(tokens[i].text);
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    // If the last token kept, blanks aside, is a line comment, a line break is put back, or text
    // appended by a caller would become part of the comment.
    for (size_t i = tokens.size(); i-- > 0;) {
        if (dropped[i] || tokens[i].kind == TokenKind::Space) continue;
        if (tokens[i].kind == TokenKind::LineComment) out.push_back('\n');
        break;
    }
    return out;
}

std::string quote_qualified(std::string_view qualifier, std::string_view name) {
    // An empty qualifier must give the bare name, since an empty quoted one is not a valid
    // identifier.
    if (qualifier.empty()) return quote_ident(name);
    return quote_ident(qualifier) + "." + quote_ident(name);
}

std::string quote_literal(std::string_view text) {
    // The E form is used only when there is a backslash, and then backslashes are doubled as well,
    // so the literal reads the same whatever standard_conforming_strings is. a\b becomes E'a\\b',
    // and it's becomes 'it''s'.
    bool backslash = text.find('\\') != std::string_view::npos;
    std::string out;
    out.reserve(text.size() + 3);
    if (backslash) out.push_back('E');
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'' || (backslash && c == '\\')) out.push_back(c);
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

bool is_number(std::string_view t) {
    size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) i++;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers and "."
    // is not.
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { i++; digits++; }
    if (i < n && t[i] == '.') {
        i++;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { i++; digits++; }
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        i++;
        if (i < n && (t[i] == '+' || t[i] == '-')) i++;
        size_t exp = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { i++; exp++; }
        // An exponent without digits, as in "1e" or "1e+", is refused.
        if (exp == 0) return false;
    }
    // The whole text has to be used up, so surrounding blanks, "0x1F" and "NaN" are not numbers.
    return i == n;
}

// The result is a view into the argument and lives no longer than its text.
std::string_view trim(std::string_view t) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    return t;
}

std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : list) {
        // A doubled quote flips the state twice and leaves it as it was. The quotes stay in the
        // piece: a, "b,c",,d gives a, "b,c" and d, and the empty piece is dropped.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            auto piece = trim(cur);
            if (!piece.empty()) out.emplace_back(piece);
            cur.clear();
            continue;
        }
        cur.push_back(c);
    }
    // No comma follows the last piece, so it is added here.
    auto piece = trim(cur);
    if (!piece.empty()) out.emplace_back(piece);
    return out;
}

// Whether `t` is exactly one double-quoted identifier with its inner quotes doubled.
static bool is_quoted_ident(std::string_view t) {
    // Two quotes with nothing between them are not accepted, since an identifier cannot be empty.
    if (t.size() < 3 || t.front() != '"' || t.back() != '"') return false;
    for (size_t i = 1; i + 1 < t.size(); i++) {
        if (t[i] != '"') continue;
        if (i + 2 < t.size() && t[i + 1] == '"') { i++; continue; }
        // A single quote inside means the text is more than one name: "a"."b" fails here.
        return false;
    }
    return true;
}

// Anything that is not exactly one quoted name is quoted as a whole, so a.b becomes the single
// name "a.b" and capitals are kept.
std::string ident_from_list_item(std::string_view item) {
    return is_quoted_ident(item) ? std::string(item) : quote_ident(item);
}

RoutineName split_routine(std::string_view text) {
    RoutineName r;
    // Without a final ")" the whole text is the name, and has_args is not set.
    if (text.empty() || text.back() != ')') {
        r.name = std::string(text);
        return r;
    }
    // The argument list is the group the final ")" closes, found from the end: the name itself may
    // hold parentheses ("p(x)" is a name), the arguments only balanced ones and quoted type names.
    size_t open = std::string_view::npos;
    // Going backwards, ")" raises the depth and "(" lowers it. In "p(x)(integer)" the depth is 1
    // after the last character and 0 again at index 4, so the name is "p(x)" and the arguments are
    // "integer".
    int depth = 0;
    bool quoted = false;
    for (size_t i = text.size(); i-- > 0;) {
        char c = text[i];
        if (quoted) {
            if (c == '"') quoted = false;  // a doubled quote closes and opens again
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == ')') depth++;
        else if (c == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    r.has_args = true;
    // No "(" matches the final ")", so the text is handed back whole as the name and marked as not
    // ok.
    if (open == std::string_view::npos) {
        r.name = std::string(text);
        r.ok = false;
        return r;
    }
    r.name = std::string(trim(text.substr(0, open)));
    // The length leaves out both parentheses: for "f()" it is 3 - 1 - 2 = 0, an empty argument
    // list, which is valid.
    r.args = std::string(trim(text.substr(open + 1, text.size() - open - 2)));
    if (r.name.empty()) {
        r.ok = false;
        return r;
    }
    // Identity arguments are type names ("integer", "character varying", "public.t[]",
    // "double precision", "timestamp(3) with time zone") and argument modes/names.
    depth = 0;
    // Only characters a type name or argument name can need are let through. A semicolon, a single
    // quote or a "-" outside double quotes ends the check with ok false.
    for (size_t i = 0; i < r.args.size(); i++) {
        char c = r.args[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ' || c == ',' || c == '.' ||
            c == '[' || c == ']' || static_cast<unsigned char>(c) >= 0x80)
            continue;
        if (c == '(') { depth++; continue; }
        // A ")" with no "(" open before it fails this test and falls through to the refusal below.
        if (c == ')' && depth > 0) { depth--; continue; }
        if (c == '"') {
            // A quoted name: up to its closing quote, doubled quotes allowed.
            size_t j = i + 1;
            for (; j < r.args.size(); j++) {
                if (r.args[j] != '"') continue;
                if (j + 1 < r.args.size() && r.args[j + 1] == '"') { j++; continue; }
                break;
            }
            // A quoted name that is never closed makes the whole signature not ok.
            if (j >= r.args.size()) { r.ok = false; return r; }
            i = j;
            continue;
        }
        r.ok = false;
        return r;
    }
    if (depth != 0) r.ok = false;
    return r;
}

}  // namespace corvane::brennic::sql
