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
