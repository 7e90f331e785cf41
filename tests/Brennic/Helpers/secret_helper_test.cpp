#include <gtest/gtest.h>

#include <string>
#include "Brennic/Helpers/secret_helper.hpp"
#include "Common/ref.hpp"

using namespace corvane;

namespace {
std::string redact(const std::string& text) {
    CString out(corvane_brennic_helpers_secret_helper_redact(text.c_str()));
    return out.get();
}
}  // namespace

TEST(SecretHelper, RedactionTable) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        // SQL password literals
        {"ALTER ROLE bob PASSWORD 'hunter2'", "ALTER ROLE bob PASSWORD '********'"},
        {"alter user bob with password 'it''s; x' valid until 'infinity'",
         "alter user bob with password '********' valid until 'infinity'"},
        {"CREATE USER u WITH ENCRYPTED PASSWORD E'a\\'b' LOGIN", "CREATE USER u WITH ENCRYPTED PASSWORD '********' LOGIN"},
        {"CREATE ROLE r LOGIN PASSWORD $pw$s;e'c$pw$ CREATEDB", "CREATE ROLE r LOGIN PASSWORD '********' CREATEDB"},
        {"CREATE ROLE r PASSWORD\n  'multi\nline'", "CREATE ROLE r PASSWORD\n  '********'"},
        {"ALTER ROLE r PASSWORD U&'d\\0061t'", "ALTER ROLE r PASSWORD '********'"},
        {"SQL: ALTER ROLE x PASSWORD 'unterminated", "SQL: ALTER ROLE x PASSWORD '********'"},
        {"ALTER ROLE bob PASSWORD NULL", "ALTER ROLE bob PASSWORD NULL"},
        // connection strings and settings text
        {"host=db port=5432 password=s3cret dbname=app", "host=db port=5432 password=******** dbname=app"},
        {"host=db password = 'sec ret\\'x' user=bob", "host=db password = '********' user=bob"},
        {"sslpassword=keypass sslmode=require", "sslpassword=******** sslmode=require"},
        {"Driver={x};Server=h;PWD=abc;UID=u", "Driver={x};Server=h;PWD=********;UID=u"},
        {"PGPASSWORD=topsecret psql", "PGPASSWORD=******** psql"},
        {"{\"ssh-password\": \"p\\\"w\", \"host\": \"h\"}", "{\"ssh-password\": \"********\", \"host\": \"h\"}"},
        {"postgresql://bob:secret@db.example.com:5432/app", "postgresql://bob:********@db.example.com:5432/app"},
        {"postgres://db/app?user=bob&password=secret&sslmode=require",
         "postgres://db/app?user=bob&password=********&sslmode=require"},
        // left alone
        {"postgresql://bob@db/app", "postgresql://bob@db/app"},
        {"password authentication failed for user \"bob\"", "password authentication failed for user \"bob\""},
        {"SELECT password_hint FROM users", "SELECT password_hint FROM users"},
        {"the passwords table has 3 rows", "the passwords table has 3 rows"},
    };
    for (auto& c : cases) EXPECT_EQ(redact(c.in), c.out) << c.in;
}

// A password literal is masked wherever the statement names PASSWORD before it: behind a comment
// or a line break, as the argument of format() in a function body or a DO block, inside the text of
// an EXECUTE. Where the statement names PASSWORD in a way that leaves the literal's place unsure,
// every later literal of that statement is masked; the next statement is read afresh.
TEST(SecretHelper, PasswordLiteralsAreMaskedWhereverTheStatementNamesPassword) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ALTER ROLE bob PASSWORD /* c */ 'x1'", "ALTER ROLE bob PASSWORD /* c */ '********'"},
        {"ALTER ROLE bob PASSWORD -- note\n'x1'", "ALTER ROLE bob PASSWORD -- note\n'********'"},
        {"ALTER ROLE bob PASSWORD\n\n  /* a */ -- b\n  E'x1'", "ALTER ROLE bob PASSWORD\n\n  /* a */ -- b\n  '********'"},
        {"DO $$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', 'bob', 'x1'); END $$",
         "DO $$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', '********', '********'); END $$"},
        {"DO $body$BEGIN\n  EXECUTE format(\n    'ALTER ROLE %I WITH PASSWORD %L',\n    'bob',\n    'x1');\nEND$body$",
         "DO $body$BEGIN\n  EXECUTE format(\n    'ALTER ROLE %I WITH PASSWORD %L',\n    '********',\n    '********');\nEND$body$"},
        {"SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', 'bob', 'x1')",
         "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', '********', '********')"},
        {"DO $$BEGIN EXECUTE 'ALTER ROLE bob PASSWORD ''x1'''; END$$",
         "DO $$BEGIN EXECUTE 'ALTER ROLE bob PASSWORD ''********'''; END$$"},
        {"SELECT set_config('x', 'x1', false) /* the password */", "SELECT set_config('********', '********', false) /* the password */"},
        // The next statement is read afresh.
        {"ALTER ROLE a PASSWORD 'x1'; SELECT 'shown'", "ALTER ROLE a PASSWORD '********'; SELECT 'shown'"},
        {"SELECT format('... PASSWORD %L', 'x1'); SELECT 'shown'", "SELECT format('... PASSWORD %L', '********'); SELECT 'shown'"},
        // A literal right after PASSWORD is all that is sure; what follows it stays.
        {"CREATE ROLE r PASSWORD 'x1' VALID UNTIL 'infinity'", "CREATE ROLE r PASSWORD '********' VALID UNTIL 'infinity'"},
    };
    for (auto& c : cases) EXPECT_EQ(redact(c.in), c.out) << c.in;
}

TEST(SecretHelper, RegisteredSecretsAreMaskedWhileRegistered) {
    const char* secret = "Tr0ub4dor&3";
    corvane_brennic_helpers_secret_helper_protect(secret);
    corvane_brennic_helpers_secret_helper_protect(secret);
    EXPECT_EQ(redact("connect failed with Tr0ub4dor&3 as the key"), "connect failed with ******** as the key");
    corvane_brennic_helpers_secret_helper_unprotect(secret);
    EXPECT_EQ(redact("still Tr0ub4dor&3"), "still ********");  // registered twice
    corvane_brennic_helpers_secret_helper_unprotect(secret);
    EXPECT_EQ(redact("now Tr0ub4dor&3"), "now Tr0ub4dor&3");
}

TEST(SecretHelper, ShortSecretsAreMaskedOnlyAsWholeWords) {
    corvane_brennic_helpers_secret_helper_protect("ab1");
    EXPECT_EQ(redact("key ab1 used; table tab12 kept"), "key ******** used; table tab12 kept");
    corvane_brennic_helpers_secret_helper_unprotect("ab1");
}
