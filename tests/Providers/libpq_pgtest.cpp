// The disposable server of the test run answers libpq, and scratch databases are private.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"

using namespace corvane::test;

TEST(TestServer, AnswersAndIsolatesScratchDatabases) {
    ScratchDb a, b;
    EXPECT_NE(a.name(), b.name());
    a.exec("CREATE TABLE t(x int)");
    a.exec("INSERT INTO t VALUES (1), (2)");
    EXPECT_EQ(a.exec("SELECT count(*) FROM t"), "2");
    EXPECT_EQ(b.exec("SELECT to_regclass('t') IS NULL"), "t");
    EXPECT_EQ(a.exec("SHOW server_version_num").substr(0, 2), "15");
}
