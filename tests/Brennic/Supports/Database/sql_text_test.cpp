// Names written as the server writes them and read back as the server reads them, and statements
// without the ";" that ends them.
#include <gtest/gtest.h>
#include "Brennic/Supports/Database/sql_text.hpp"

using namespace corvane::brennic;

// Checks both directions: the name is written with quotes only where needed, and reading the
// written form gives the name back. Capitals, a leading digit, blanks, hyphens, letters outside
// ASCII and words of the language call for quotes, and a quote inside the name is doubled.
TEST(SqlText, NamesAreQuotedWhereTheBareWordWouldReadAsAnotherName) {
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"a", "a"},
        {"p_id2", "p_id2"},
        {"_x$", "_x$"},
        {"MyArg", "\"MyArg\""},
        {"x \"1\"", "\"x \"\"1\"\"\""},
        {"2nd", "\"2nd\""},
        {"select", "\"select\""},
        {"out", "\"out\""},
        {"integer", "\"integer\""},
        {"a-b", "\"a-b\""},
        {"é", "\"é\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sql::quote_ident_if_needed(c.name), c.written);
        EXPECT_EQ(sql::ident_name(c.written), c.name);
    }
    // A bare word stands for its lower-case form, as the server folds it.
    EXPECT_EQ(sql::ident_name("MyArg"), "myarg");
}

// Semicolons in texts, quoted names and comments stay, while all those at the very end go, with
// the blanks around them. When a line comment follows the semicolon, the comment is kept and a
// line break is added, so that whatever is put after the statement does not become part of the
// comment.
TEST(SqlText, AStatementLosesOnlyTheSemicolonThatEndsIt) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {" SELECT a\n   FROM t\n  WHERE b <> 'x;y'::text;", " SELECT a\n   FROM t\n  WHERE b <> 'x;y'::text"},
        {"SELECT 1 ;  \n", "SELECT 1"},
        {"SELECT 1;;", "SELECT 1"},
        {"SELECT ';'", "SELECT ';'"},
        {"SELECT 1; -- done", "SELECT 1 -- done\n"},
        {"SELECT 1 /* end; */ ;", "SELECT 1 /* end; */"},
        {"SELECT \"a;\"", "SELECT \"a;\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sql::without_final_semicolon(c.text), c.expected);
    }
}

// What a statement does to the transaction it runs in, read from its first words as the server reads
// them: past comments, in any case, with quoted savepoint names as written.
TEST(SqlText, AStatementsFirstWordsTellHowItEndsItsTransactionOrMovesASavepoint) {
    using End = sql::TransactionEnd;
    using Move = sql::SavepointMove;
    struct Case {
        const char* statement;
        End ends;
        Move move;
        const char* name;
    };
    // COMMIT PREPARED and ROLLBACK TO leave the current transaction open, so neither counts as an
    // end. PREPARE TRANSACTION does end it for the session, without its changes being committed,
    // and is listed as Dropping. The word SAVEPOINT is optional after RELEASE and TO, so in
    // "ROLLBACK TRANSACTION TO savepoint" it is the name itself. Unquoted names are folded to
    // lower case.
    const Case cases[] = {
        {"COMMIT", End::Keeping, Move::None, ""},
        {"/* done */ end work", End::Keeping, Move::None, ""},
        {"commit and chain", End::Keeping, Move::None, ""},
        {"COMMIT PREPARED 'x'", End::None, Move::None, ""},
        {"-- undo\nROLLBACK", End::Dropping, Move::None, ""},
        {"abort", End::Dropping, Move::None, ""},
        {"PREPARE TRANSACTION 'x'", End::Dropping, Move::None, ""},
        {"ROLLBACK TO SAVEPOINT s", End::None, Move::Back, "s"},
        {"rollback work to \"Mixed Sp\"", End::None, Move::Back, "Mixed Sp"},
        {"ROLLBACK TRANSACTION TO savepoint", End::None, Move::Back, "savepoint"},
        {"SAVEPOINT Before_Load", End::None, Move::Make, "before_load"},
        {"RELEASE SAVEPOINT s", End::None, Move::Release, "s"},
        {"release s", End::None, Move::Release, "s"},
        {"\"commit\"", End::None, Move::None, ""},
        {"SELECT 'COMMIT'", End::None, Move::None, ""},
        {"BEGIN", End::None, Move::None, ""},
    };
    // Which ends open the next transaction at once.
    for (const char* chaining : {"COMMIT AND CHAIN", "rollback work and chain", "/* next */ END TRANSACTION AND CHAIN", "abort and chain"})
        EXPECT_TRUE(sql::chains_transaction(chaining)) << chaining;
    // The words must belong to the statement's own ending: NO cancels the chain, and a savepoint
    // called chain or a quoted text with the same words must not count.
    for (const char* plain : {"COMMIT AND NO CHAIN", "ROLLBACK", "ROLLBACK TO SAVEPOINT chain", "SELECT 'and chain'", "commit prepared 'and chain'"})
        EXPECT_FALSE(sql::chains_transaction(plain)) << plain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(sql::transaction_end(c.statement), c.ends);
        EXPECT_EQ(sql::chains_transaction(c.statement), std::string(c.statement) == "commit and chain");
        // rfind with position 0 asks whether the statement starts with PREPARE. A commit or a
        // PREPARE TRANSACTION that fails leaves no transaction to go on with, unlike the other
        // statements of the table.
        EXPECT_EQ(sql::failure_ends_transaction(c.statement), c.ends == End::Keeping || std::string(c.statement).rfind("PREPARE", 0) == 0);
        std::string name;
        EXPECT_EQ(sql::savepoint_move(c.statement, name), c.move);
        // The name is compared only where a savepoint is moved; for other statements its content
        // is left open.
        if (c.move != Move::None) {
            EXPECT_EQ(name, c.name);
        }
    }
}
