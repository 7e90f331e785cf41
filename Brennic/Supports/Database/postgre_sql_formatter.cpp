#include "Brennic/Supports/Database/postgre_sql_formatter.hpp"
#include "Brennic/Supports/Database/sql_lexer.hpp"

#include <cctype>
#include <string>
#include <unordered_set>

struct _CorvaneBrennicSupportsDatabasePostgreSQLFormatter {
    GObject parent_instance;
};

static void iformattable_iface_init(CorvaneBrennicContractsDatabaseIFormattableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLFormatter, corvane_brennic_supports_database_postgre_sql_formatter,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IFORMATTABLE, iformattable_iface_init))

static void corvane_brennic_supports_database_postgre_sql_formatter_class_init(CorvaneBrennicSupportsDatabasePostgreSQLFormatterClass*) {}
static void corvane_brennic_supports_database_postgre_sql_formatter_init(CorvaneBrennicSupportsDatabasePostgreSQLFormatter*) {}

CorvaneBrennicSupportsDatabasePostgreSQLFormatter* corvane_brennic_supports_database_postgre_sql_formatter_new(void) {
    return static_cast<CorvaneBrennicSupportsDatabasePostgreSQLFormatter*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_FORMATTER, nullptr));
}

namespace {

using corvane::brennic::sql::Token;
using corvane::brennic::sql::TokenKind;

std::string upper(std::string_view w) {
    std::string out(w);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

const std::unordered_set<std::string>& keywords() {
    static const std::unordered_set<std::string> set = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLUMN",
        "COMMIT", "CONSTRAINT", "CREATE", "CROSS", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "EXCEPT",
        "EXISTS", "EXPLAIN", "FALSE", "FETCH", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GROUP", "HAVING", "IF", "ILIKE", "IN",
        "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "LATERAL", "LEFT", "LIKE", "LIMIT", "NOT", "NULL",
        "NULLS", "OFFSET", "ON", "OR", "ORDER", "OUTER", "OVER", "PARTITION", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT",
        "ROLLBACK", "SCHEMA", "SELECT", "SET", "TABLE", "THEN", "TO", "TRUE", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "USING",
        "VALUES", "VIEW", "WHEN", "WHERE", "WINDOW", "WITH"};
    return set;
}

// Words that start a clause on a line of its own.
bool clause_word(const std::string& w) {
    static const std::unordered_set<std::string> set = {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET",
                                                        "UNION", "INTERSECT", "EXCEPT", "VALUES", "SET", "RETURNING", "WINDOW",
                                                        "JOIN", "LEFT", "RIGHT", "INNER", "FULL", "CROSS", "FETCH"};
    return set.count(w) > 0;
}

bool wordlike(TokenKind k) {
    return k == TokenKind::Word || k == TokenKind::Number || k == TokenKind::QuotedIdent || k == TokenKind::String ||
           k == TokenKind::Dollar || k == TokenKind::Param;
}

// Whether two tokens need a blank between them to stay two tokens.
bool needs_blank(const Token& a, const Token& b) {
    if (wordlike(a.kind) && wordlike(b.kind)) return true;
    // "- -" must not become a comment, nor "* /" anything else.
    return a.kind == TokenKind::Operator && b.kind == TokenKind::Operator;
}

std::string minify(std::string_view text) {
    std::string out;
    const Token* last = nullptr;
    bool gap = false;
    bool gap_newline = false;
    auto tokens = corvane::brennic::sql::tokenize(text);
    for (const auto& tok : tokens) {
        if (tok.kind == TokenKind::Space || tok.kind == TokenKind::LineComment || tok.kind == TokenKind::BlockComment) {
            gap = true;
            if (tok.kind == TokenKind::Space && tok.text.find('\n') != std::string_view::npos) gap_newline = true;
            continue;
        }
        // A string continued on the next line stays continued ('a''b' would be another string).
        if (last && last->kind == TokenKind::String && tok.kind == TokenKind::String && gap_newline) out.push_back('\n');
        else if (last && gap && needs_blank(*last, tok)) out.push_back(' ');
        gap_newline = false;
        out.append(tok.text);
        last = &tok;
        gap = false;
    }
    return out;
}

// Only the layout between tokens changes: every token is written as it stands (key words in capitals,
// which the server reads alike), comments with all their blanks, and a string continued on the next
// line ('foo' newline 'bar', which reads 'foobar') stays continued on a line of its own.
std::string beautify(std::string_view text) {
    std::string out;
    int depth = 0;
    bool line_start = true;
    const Token* last = nullptr;
    const Token* last_string = nullptr;  // the last token written, when it is a string
    bool gap = false;
    bool gap_newline = false;  // the source's gap before this token held a line break
    size_t written = 0;        // the end of the last token written: blanks before it are its own
    std::string last_word;
    auto tokens = corvane::brennic::sql::tokenize(text);
    auto newline = [&] {
        while (out.size() > written && out.back() == ' ') out.pop_back();
        if (!out.empty()) out.push_back('\n');
        out.append(static_cast<size_t>(depth) * 2, ' ');
        line_start = true;
    };
    for (size_t i = 0; i < tokens.size(); i++) {
        const Token& tok = tokens[i];
        if (tok.kind == TokenKind::Space) {
            gap = true;
            if (tok.text.find('\n') != std::string_view::npos) gap_newline = true;
            continue;
        }
        // A string after a string with a line break between them continues it: the break stays.
        if (tok.kind == TokenKind::String && last_string && gap_newline && !line_start) newline();
        std::string piece(tok.text);
        if (tok.kind == TokenKind::Word) {
            std::string w = upper(tok.text);
            if (keywords().count(w)) piece = w;
            bool joins = (w == "JOIN" && last_word != "LEFT" && last_word != "RIGHT" && last_word != "INNER" && last_word != "FULL" &&
                          last_word != "CROSS" && last_word != "OUTER") ||
                         (w != "JOIN" && clause_word(w) && w != "OUTER");
            if (joins && !line_start) newline();
            last_word = w;
        } else if (tok.kind != TokenKind::LineComment && tok.kind != TokenKind::BlockComment) {
            last_word.clear();
        }
        // One blank where the source had space (or the tokens would merge), none inside
        // parentheses or before a comma; always one after a comma.
        bool closing = tok.kind == TokenKind::Punct && (tok.text == "," || tok.text == ")" || tok.text == ";");
        bool opened = last && last->kind == TokenKind::Punct && last->text == "(";
        bool comma = last && last->kind == TokenKind::Punct && last->text == ",";
        if (!line_start && last && (needs_blank(*last, tok) || comma || (gap && !closing && !opened))) out.push_back(' ');
        out.append(piece);
        written = out.size();
        line_start = false;
        gap = false;
        if (tok.kind != TokenKind::LineComment && tok.kind != TokenKind::BlockComment) {
            gap_newline = false;
            last_string = tok.kind == TokenKind::String ? &tok : nullptr;
        }
        last = &tok;
        if (tok.kind == TokenKind::LineComment) {
            // The comment ends its line (the break is part of the gap after it).
            gap_newline = true;
            newline();
            last = nullptr;
            continue;
        }
        if (tok.kind == TokenKind::Punct) {
            if (tok.text == "(") depth++;
            else if (tok.text == ")" && depth > 0) depth--;
            else if (tok.text == ";") {
                depth = 0;
                out.push_back('\n');
                newline();
                last = nullptr;
            }
        }
    }
    while (out.size() > written && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    return out;
}

gchar* do_beautify(CorvaneBrennicContractsDatabaseIFormattable*, const gchar* sql) { return g_strdup(beautify(sql).c_str()); }
gchar* do_minify(CorvaneBrennicContractsDatabaseIFormattable*, const gchar* sql) { return g_strdup(minify(sql).c_str()); }

}  // namespace

static void iformattable_iface_init(CorvaneBrennicContractsDatabaseIFormattableInterface* iface) {
    iface->beautify = do_beautify;
    iface->minify = do_minify;
}
