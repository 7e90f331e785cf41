// SQL text pieces for PostgreSQL (C++ only): the one quoting function for identifiers and the one
// for literals that every generator of this library goes through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::brennic::sql {

// "name" with inner double quotes doubled; always quoted, so case, reserved words and any
// character survive exactly.
std::string quote_ident(std::string_view name);
// The name as the server's quote_ident writes it: bare when the server reads the bare word back as
// this very name (lower-case letters, digits, "_" and "$", not starting with a digit, and no
// keyword that is not unreserved), quoted as quote_ident() does otherwise.
std::string quote_ident_if_needed(std::string_view name);
// The name an identifier as written stands for: a quoted one without its quotes (doubled quotes
// undone), a bare one folded to lower case as the server folds it.
std::string ident_name(std::string_view written);
// "qualifier"."name", or "name" alone when the qualifier is empty.
std::string quote_qualified(std::string_view qualifier, std::string_view name);
// 'text' with inner single quotes doubled; E'...' with backslashes doubled when the text holds a
// backslash, so the literal means the same whatever standard_conforming_strings says.
std::string quote_literal(std::string_view text);
// Whether `text` is a plain decimal number as SQL writes one (sign, digits, point, exponent).
bool is_number(std::string_view text);
// Splits a column list at the commas outside double quotes; pieces trimmed, empty ones dropped.
std::vector<std::string> split_list(std::string_view list);
// A name of the list as an identifier: kept when it is already one quoted identifier, quoted otherwise.
std::string ident_from_list_item(std::string_view item);
// A statement's text without the ";" that ends it (one or more, with only white space and comments
// after them) and without trailing white space; a text that then ends in a "--" comment ends with
// a line break, so that whatever follows it is not part of the comment.
std::string without_final_semicolon(std::string_view statement);
// The first `count` words of a statement as the server reads them, past white space and comments:
// plain words folded to lower case, quoted names as written (with their quotes); fewer when anything
// else comes first.
std::vector<std::string> leading_words(std::string_view statement, size_t count);
// How a statement ends the transaction it runs in: a COMMIT (or END) keeps what the transaction did
// (unless the transaction had failed: the server then rolls it back), a ROLLBACK (ABORT) or PREPARE
// TRANSACTION keeps nothing of it in this session. ROLLBACK TO a savepoint and the statements of
// prepared transactions end no transaction of their own.
enum class TransactionEnd { None, Keeping, Dropping };
TransactionEnd transaction_end(std::string_view statement);
// Whether a statement that ends its transaction (a COMMIT, END, ROLLBACK or ABORT) opens the next one
// as it does so: "AND CHAIN" (not "AND NO CHAIN") after its words.
bool chains_transaction(std::string_view statement);
// Whether a failure of `statement` ends the transaction it runs in: a COMMIT (END) or PREPARE
// TRANSACTION that fails rolls the transaction back and leaves the session outside one.
bool failure_ends_transaction(std::string_view statement);
// Whether the server's command status `status` (PQcmdStatus) for `statement` says that it rolled the
// transaction back where the statement asked to keep it: a COMMIT (or END) answered "ROLLBACK", as
// the server answers it for a transaction that had failed. Nothing of that transaction was kept.
bool commit_rolled_back(std::string_view statement, std::string_view status);
// What a statement does with a savepoint of the transaction it runs in, and the savepoint's name.
enum class SavepointMove { None, Make, Back, Release };
SavepointMove savepoint_move(std::string_view statement, std::string& name);
// Trims ASCII white space at both ends.
std::string_view trim(std::string_view text);
// A routine name that may carry its identity arguments, "f(integer, text)": the bare name and the
// argument text (without the parentheses). The arguments are the group the final ")" closes, so a
// name with parentheses of its own ("p(x)(integer)") keeps them. They are kept only when they hold
// nothing but type-name characters; otherwise, or when the parentheses do not pair up or leave no
// name, `ok` is false.
struct RoutineName { std::string name; std::string args; bool has_args = false; bool ok = true; };
RoutineName split_routine(std::string_view text);

}  // namespace corvane::brennic::sql
