/*
 * Cuts SQL text into tokens in one pass from left to right, choosing the kind from the current
 * character and at most two after it. Each branch hands the end of its token to `push`, which
 * stores the piece and moves the position there, so no character is lost. The order of the
 * branches matters, since comments and prefixed strings begin with characters that operators and
 * words also use. Tokens are views, so the text must outlive them.
 */
#include "Brennic/Supports/Database/sql_lexer.hpp"

#include <cctype>

namespace corvane::brennic::sql {
namespace {

// Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one token.
bool ident_start(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool ident_char(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }
bool op_char(char c) { return std::string_view("+-*/<>=~!@#%^&|`?").find(c) != std::string_view::npos; }

// End of a quoted run starting at `i` (the opening quote), with doubled quotes inside; with
// `backslash`, a backslash escapes the next character.
size_t quoted_end(std::string_view t, size_t i, char q, bool backslash) {
    // Returns the index just past the closing quote, or the text's length when there is none. For
    // 'it''s' the quotes at 3 and 4 are a pair, the one at 6 closes, and the result is 7.
    size_t n = t.size();
    for (size_t j = i + 1; j < n; j++) {
        if (backslash && t[j] == '\\') { j++; continue; }
        if (t[j] == q) {
            if (j + 1 < n && t[j + 1] == q) { j++; continue; }
            return j + 1;
        }
    }
    return n;
}

}  // namespace

std::vector<Token> tokenize(std::string_view t) {
    std::vector<Token> out;
    size_t i = 0, n = t.size();
    auto push = [&](TokenKind k, size_t end) { out.push_back({k, t.substr(i, end - i)}); i = end; };
    while (i < n) {
        unsigned char c = t[i];
        if (std::isspace(c)) {
            size_t j = i;
            while (j < n && std::isspace(static_cast<unsigned char>(t[j]))) j++;
            push(TokenKind::Space, j);
        } else if (c == '-' && i + 1 < n && t[i + 1] == '-') {
            // The line break is left out of the comment and begins the next blank token.
            size_t j = t.find('\n', i);
            push(TokenKind::LineComment, j == std::string_view::npos ? n : j);
        } else if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            // Block comments nest in PostgreSQL.
            size_t j = i + 2;
            int depth = 1;
            while (j < n && depth > 0) {
                if (t[j] == '/' && j + 1 < n && t[j + 1] == '*') { depth++; j += 2; }
                else if (t[j] == '*' && j + 1 < n && t[j + 1] == '/') { depth--; j += 2; }
                else j++;
            }
            push(TokenKind::BlockComment, j);
        } else if (c == '\'') {
            push(TokenKind::String, quoted_end(t, i, '\'', false));
        } else if ((c == 'E' || c == 'e') && i + 1 < n && t[i + 1] == '\'') {
            // The prefixed forms have to be tried before plain words, or the prefix would become a
            // word of its own and the backslash rule would be lost.
            push(TokenKind::String, quoted_end(t, i + 1, '\'', true));
        } else if ((c == 'B' || c == 'b' || c == 'X' || c == 'x' || c == 'N' || c == 'n') && i + 1 < n && t[i + 1] == '\'') {
            push(TokenKind::String, quoted_end(t, i + 1, '\'', false));
        } else if ((c == 'U' || c == 'u') && i + 2 < n && t[i + 1] == '&' && (t[i + 2] == '\'' || t[i + 2] == '"')) {
            push(t[i + 2] == '\'' ? TokenKind::String : TokenKind::QuotedIdent, quoted_end(t, i + 2, t[i + 2], false));
        } else if (c == '"') {
            push(TokenKind::QuotedIdent, quoted_end(t, i, '"', false));
        } else if (c == '$') {
            size_t j = i + 1;
            if (j < n && std::isdigit(static_cast<unsigned char>(t[j]))) {
                while (j < n && std::isdigit(static_cast<unsigned char>(t[j]))) j++;
                push(TokenKind::Param, j);
                continue;
            }
            while (j < n && t[j] != '$' && (ident_char(static_cast<unsigned char>(t[j]))) && t[j] != '$') j++;
            // The tag includes both dollar signs, so a body opened by $fn$ runs past any $$ inside
            // it to the next $fn$. For $$ the tag is just those two characters.
            if (j < n && t[j] == '$') {
                std::string_view tag = t.substr(i, j - i + 1);
                size_t close = t.find(tag, j + 1);
                push(TokenKind::Dollar, close == std::string_view::npos ? n : close + tag.size());
            } else {
                // A dollar sign that opens neither a parameter nor a tag is taken alone, so the
                // scan still moves on.
                push(TokenKind::Operator, i + 1);
            }
        } else if (ident_start(c)) {
            size_t j = i;
            while (j < n && ident_char(static_cast<unsigned char>(t[j]))) j++;
            push(TokenKind::Word, j);
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(t[i + 1])))) {
            size_t j = i;
            // A sign belongs to the number only right after an "e": "1.5e-3" is one token, "1-2"
            // is three.
            while (j < n && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '.' || t[j] == '_' ||
                             ((t[j] == '+' || t[j] == '-') && (t[j - 1] == 'e' || t[j - 1] == 'E'))))
                j++;
            push(TokenKind::Number, j);
        } else if (op_char(static_cast<char>(c))) {
            size_t j = i;
            // The run stops where a comment begins, so "+--x" is the operator "+" and then a
            // comment.
            while (j < n && op_char(t[j]) && !(t[j] == '-' && j + 1 < n && t[j + 1] == '-') &&
                   !(t[j] == '/' && j + 1 < n && t[j + 1] == '*'))
                j++;
            push(TokenKind::Operator, j == i ? i + 1 : j);
        } else {
            // Brackets, commas and semicolons come one to a token, which lets callers count depth
            // and find a final semicolon.
            push(TokenKind::Punct, i + 1);
        }
    }
    return out;
}

}  // namespace corvane::brennic::sql
