// The disposable server of the test run answers libpq, scratch databases are private, and a test's
// private cluster goes with its test process.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <unistd.h>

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

// A private cluster goes with the test process that started it, also when that process ends without
// running its destructors: killed (as a test is on its timeout), aborted, or gone through _exit; also
// after the test started it again itself.
TEST(TestServer, APrivateClusterGoesWithItsTestProcessHoweverItEnds) {
    struct Ending {
        const char* name;
        void (*end)();
        std::function<bool(int)> expected;
    };
    const Ending endings[] = {
        {"killed", [] { kill(getpid(), SIGKILL); }, testing::KilledBySignal(SIGKILL)},
        {"aborted", [] { std::abort(); }, testing::KilledBySignal(SIGABRT)},
        {"_exit", [] { _exit(3); }, testing::ExitedWithCode(3)},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        // The test process: its cluster, crashed and started again from here, answers; it says
        // where, and it ends.
        EXPECT_EXIT(
            {
                PrivateServer server;
                if (!server.crash() || !server.restart()) _exit(100);
                const std::string info = "host=" + server.dir() + " port=" + std::to_string(server.port()) + " dbname=postgres";
                if (PQping(info.c_str()) == PQPING_OK) {
                    const std::string line = server.dir() + " " + std::to_string(server.port()) + "\n";
                    [[maybe_unused]] ssize_t n = write(said[1], line.data(), line.size());
                }
                ending.end();
            },
            ending.expected, "");
        close(said[1]);
        char line[512] = {};
        [[maybe_unused]] ssize_t n = read(said[0], line, sizeof line - 1);
        close(said[0]);
        std::string dir;
        int port = 0;
        std::istringstream(line) >> dir >> port;
        ASSERT_FALSE(dir.empty()) << "the test process had no cluster that answered";
        const std::string info = "host=" + dir + " port=" + std::to_string(port) + " dbname=postgres";
        EXPECT_TRUE(spin_until([&] { return PQping(info.c_str()) == PQPING_NO_RESPONSE && !g_file_test(dir.c_str(), G_FILE_TEST_EXISTS); },
                               60000))
            << dir << " is still there";
        // Not left behind by this test either.
        if (g_file_test(dir.c_str(), G_FILE_TEST_EXISTS)) {
            const std::string stop = std::string(source_dir()) + "/scripts/pg-server stop " + dir + " --remove >/dev/null 2>&1";
            [[maybe_unused]] int rc = std::system(stop.c_str());
        }
    }
}
