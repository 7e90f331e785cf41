// A PostgreSQL lexer that knows quotes, E'' strings, dollar quotes and comments (C++ only). It
// serves the formatter, the catalogue filler and the parameter binding of the connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::brennic::sql {

enum class TokenKind { Space, LineComment, BlockComment, String, Dollar, QuotedIdent, Word, Number, Param, Operator, Punct };

struct Token {
    TokenKind kind;
    std::string_view text;
};

// Tokens of `text`, covering it entirely (concatenating them gives the text back). An unclosed
// string, quoted name, dollar body or comment runs to the end of the text.
std::vector<Token> tokenize(std::string_view text);

}  // namespace corvane::brennic::sql
