/*
 * Exercises the log manager from a record being logged to the places it ends up: the files in a
 * folder, the recent lines in memory and the attached handlers. The level given at initialization
 * decides what reaches files and memory, while a handler goes by its own threshold and is called
 * later on the main loop, so tests with handlers spin the loop before they look. Handlers here
 * write into a Sink on the test's stack, found through a plain GObject target. Tests that check
 * files give the manager a temporary folder and read the files back. The last test covers the
 * colours of the levels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Supports/Log/delegate_handler.hpp"
#include "Brennic/Supports/Log/file_logger.hpp"
#include "Brennic/Supports/Log/log_manager.hpp"
#include "Common/ref.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::TempDir;

namespace {

using Manager = CorvaneBrennicContractsLogILogManager;
using Logger = CorvaneBrennicContractsLogILogger;
using Handler = CorvaneBrennicContractsLogILogHandler;

Ref<Manager> new_manager() {
    return adopt(CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_MANAGER(corvane_brennic_supports_log_log_manager_new()));
}

// One call of the handler, with the thread it ran on, so a test can tell the main loop's thread
// from a worker.
struct Seen {
    GThread* thread;
    int level;
    std::string text;
};

struct Sink {
    std::vector<Seen> records;
};

// The handler's target carries the address of the sink under the key "sink". The list is not
// locked, which relies on the calls coming on the main loop's thread.
void record_cb(GObject* target, gint level, const gchar* text, gpointer) {
    auto* sink = static_cast<Sink*>(g_object_get_data(target, "sink"));
    sink->records.push_back({g_thread_self(), level, text});
}

// A handler that records into `sink`, held through a plain GObject target.
Ref<Handler> new_handler(GObject* target, Sink& sink, int threshold) {
    // Stored without a destroy notify: the target does not own the sink, so the sink has to
    // outlive the last record delivered to the target.
    g_object_set_data(target, "sink", &sink);
    auto h = adopt(CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_HANDLER(
        corvane_brennic_supports_log_delegate_handler_new(record_cb, nullptr, target)));
    corvane_brennic_contracts_log_ilog_handler_set_threshold(h.get(), threshold);
    return h;
}

// Empty pieces are skipped, so the line break at the end of a file does not count as another line.
std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    StrV parts(g_strsplit(test::read_file(path).c_str(), "\n", -1));
    for (gchar** p = parts.get(); *p; ++p)
        if (**p) out.emplace_back(*p);
    return out;
}

}  // namespace

// A record is a time of 23 characters, the level and a text of 38, at least 69 in all, so no more
// than five fit into 400 bytes. The four files kept can then hold 20 of the 40 records at most,
// which forces the oldest ones out and makes the files rotate several times.
TEST(LogManager, FilesRotateAtTheSizeLimit) {
    TempDir dir;
    auto manager = new_manager();
    const guint64 limit = 400;
    corvane_brennic_contracts_log_ilog_manager_initialize(manager.get(), "org.test.Corvane", 1, dir.path().c_str(), limit);
    Logger* main = corvane_brennic_contracts_log_ilog_manager_get_main(manager.get());
    for (int i = 0; i < 40; ++i) {
        gchar* text = g_strdup_printf("message number %02d of the rotation test", i);
        corvane_brennic_contracts_log_ilogger_log(main, G_LOG_LEVEL_INFO, text);
        g_free(text);
    }
    std::string base = dir.file("org.test.Corvane.log");
    std::vector<std::string> all;
    // The file with the highest number is the oldest and the one without a number is being
    // written, so reading in this order gives the records in the order they were logged.
    for (const char* suffix : {".3", ".2", ".1", ""}) {
        std::string path = base + suffix;
        ASSERT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << path;
        // The limit is kept before a record is written, not after: not even the last record may
        // push a file past it.
        EXPECT_LE(test::read_file(path).size(), limit) << path;
        for (auto& l : lines_of(path)) all.push_back(l);
    }
    // Three older files are kept at most; what would become the fourth is dropped.
    EXPECT_FALSE(g_file_test((base + ".4").c_str(), G_FILE_TEST_EXISTS));
    // The kept files hold the newest records, oldest first, none lost between them.
    ASSERT_FALSE(all.empty());
    EXPECT_NE(all.back().find("[INFO] message number 39 "), std::string::npos) << all.back();
    // Skips the 7 characters of "number " and reads the two digits, which %02d guarantees. How
    // many records survive is not fixed here, so the numbering starts from whatever the oldest
    // kept file begins with.
    int first = std::stoi(all.front().substr(all.front().find("number ") + 7, 2));
    // Line i must carry the number first + i, padded to two digits as it was logged, so a gap, a
    // repeat or a swap between files fails at the line where it happens.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_NE(all[i].find("number " + std::string(i + first < 10 ? "0" : "") + std::to_string(i + first)),
                  std::string::npos)
            << all[i];
    corvane_brennic_contracts_log_ilog_manager_shutdown(manager.get());
}

// Initialized with level 1, which lets INFO, WARNING and ERROR through and stops DEBUG, so four
// records leave three lines.
TEST(LogManager, LevelDecidesWhatIsWrittenAndConnectionLogsHaveTheirOwnFile) {
    TempDir dir;
    auto manager = new_manager();
    corvane_brennic_contracts_log_ilog_manager_initialize(manager.get(), "main", 1, dir.path().c_str(), 1 << 20);
    Logger* conn = corvane_brennic_contracts_log_ilog_manager_open(manager.get(), "8F3E-11AA");
    // Opening a name again returns the same logger, so there are never two writers for one name.
    EXPECT_EQ(conn, corvane_brennic_contracts_log_ilog_manager_open(manager.get(), "8F3E-11AA"));
    corvane_brennic_contracts_log_ilogger_log(conn, G_LOG_LEVEL_DEBUG, "a debug line");
    corvane_brennic_contracts_log_ilogger_log(conn, G_LOG_LEVEL_INFO, "an info line");
    corvane_brennic_contracts_log_ilogger_log(conn, G_LOG_LEVEL_WARNING, "a warning line");
    corvane_brennic_contracts_log_ilogger_log(conn, G_LOG_LEVEL_ERROR, "an error line");
    auto lines = lines_of(dir.file("8F3E-11AA.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("[INFO] an info line"), std::string::npos);
    EXPECT_NE(lines[1].find("[WARNING] a warning line"), std::string::npos);
    EXPECT_NE(lines[2].find("[ERROR] an error line"), std::string::npos);
    // The time has milliseconds and stands at the start of the line, followed by the level in
    // brackets.
    EXPECT_TRUE(g_regex_match_simple("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[INFO\\]", lines[0].c_str(),
                                     GRegexCompileFlags(0), GRegexMatchFlags(0)))
        << lines[0];
    EXPECT_TRUE(test::read_file(dir.file("main.log")).empty());

    // recent: the last lines kept in memory, the newest last.
    CString last_two(corvane_brennic_contracts_log_ilogger_recent(conn, 2));
    StrV two(g_strsplit(last_two.get(), "\n", -1));
    ASSERT_EQ(g_strv_length(two.get()), 3u);  // two lines and the empty text after the last "\n"
    EXPECT_NE(std::string(two.get()[0]).find("a warning line"), std::string::npos);
    EXPECT_NE(std::string(two.get()[1]).find("an error line"), std::string::npos);
    // A negative number asks for all the lines kept. The debug line is missing here as well, so
    // the level applies to the memory as it does to the file.
    CString all(corvane_brennic_contracts_log_ilogger_recent(conn, -1));
    EXPECT_EQ(std::string(all.get()).find("a debug line"), std::string::npos);
    EXPECT_NE(std::string(all.get()).find("an info line"), std::string::npos);

    // A name from outside stays one file inside the folder.
    Logger* odd = corvane_brennic_contracts_log_ilog_manager_open(manager.get(), "../../etc/x");
    corvane_brennic_contracts_log_ilogger_log(odd, G_LOG_LEVEL_INFO, "kept inside");
    EXPECT_NE(test::read_file(dir.file("_.._etc_x.log")).find("kept inside"), std::string::npos);
    corvane_brennic_contracts_log_ilog_manager_shutdown(manager.get());
}

// The manager is not initialized with a folder here; a handler gets its records all the same, down
// to DEBUG as its threshold asks.
TEST(LogManager, HandlerFedFromAWorkerThreadRunsOnTheMainLoop) {
    auto manager = new_manager();
    Logger* log = corvane_brennic_contracts_log_ilog_manager_open(manager.get(), "worker");
    auto target = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    Sink sink;
    auto handler = new_handler(target.get(), sink, CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG);
    corvane_brennic_contracts_log_ilogger_append_handler(log, handler.get());

    // The logger is passed as a plain pointer, which holds because the worker is joined while the
    // manager is still alive.
    GThread* worker = g_thread_new("log worker", [](gpointer data) -> gpointer {
        auto* logger = static_cast<Logger*>(data);
        for (int i = 0; i < 5; ++i) {
            gchar* text = g_strdup_printf("from worker %d", i);
            corvane_brennic_contracts_log_ilogger_log(logger, G_LOG_LEVEL_DEBUG, text);
            g_free(text);
        }
        return nullptr;
    }, log);
    g_thread_join(worker);
    // Nothing ran on the worker, even though the main loop was idle while it logged.
    EXPECT_TRUE(sink.records.empty());
    // Only now does the main loop run and deliver what the worker queued, in the order it was
    // logged and on this thread.
    ASSERT_TRUE(test::spin_until([&] { return sink.records.size() == 5; }));
    for (size_t i = 0; i < sink.records.size(); ++i) {
        EXPECT_EQ(sink.records[i].thread, g_thread_self());
        EXPECT_EQ(sink.records[i].level, CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG);
        EXPECT_EQ(sink.records[i].text, "from worker " + std::to_string(i));
    }
    corvane_brennic_contracts_log_ilogger_delete_handler(log, handler.get());
}

// Lower numbers are more serious: a warning arrives as 0, an info record as 1 and a debug record
// as 2. A handler gets the records whose level is not above its threshold, so the risky one sees
// only "w" and the debug one all three.
TEST(LogManager, ThresholdsDeletionAndAFinalizedTarget) {
    auto manager = new_manager();
    Logger* log = corvane_brennic_contracts_log_ilog_manager_get_main(manager.get());
    auto risky_target = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    auto debug_target = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    Sink risky, debug;
    auto risky_handler = new_handler(risky_target.get(), risky, CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY);
    auto debug_handler = new_handler(debug_target.get(), debug, CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG);
    corvane_brennic_contracts_log_ilogger_append_handler(log, risky_handler.get());
    corvane_brennic_contracts_log_ilogger_append_handler(log, debug_handler.get());
    // Were the same handler attached twice, it would have six records below instead of three.
    corvane_brennic_contracts_log_ilogger_append_handler(log, debug_handler.get());  // once only
    corvane_brennic_contracts_log_ilogger_log(log, G_LOG_LEVEL_DEBUG, "d");
    corvane_brennic_contracts_log_ilogger_log(log, G_LOG_LEVEL_INFO, "i");
    corvane_brennic_contracts_log_ilogger_log(log, G_LOG_LEVEL_WARNING, "w");
    // Spins for a fixed time instead of until a count is reached, because surplus records must
    // have the chance to arrive and be noticed.
    test::spin_for(20);
    ASSERT_EQ(risky.records.size(), 1u);
    EXPECT_EQ(risky.records[0].text, "w");
    ASSERT_EQ(debug.records.size(), 3u);
    EXPECT_EQ(debug.records[0].level, 2);
    EXPECT_EQ(debug.records[1].level, 1);
    EXPECT_EQ(debug.records[2].level, 0);

    corvane_brennic_contracts_log_ilogger_delete_handler(log, risky_handler.get());
    // The debug handler's target goes away while the handler stays attached: records are dropped.
    debug_target.reset();
    corvane_brennic_contracts_log_ilogger_log(log, G_LOG_LEVEL_ERROR, "e");
    test::spin_for(20);
    // Both counts stay as they were, for different reasons: one handler was detached and the other
    // lost its target. The sinks are still there, so a record delivered by mistake would show up
    // as a higher count.
    EXPECT_EQ(risky.records.size(), 1u);
    EXPECT_EQ(debug.records.size(), 3u);
    // Detaching must still work for a handler whose target is already gone.
    corvane_brennic_contracts_log_ilogger_delete_handler(log, debug_handler.get());
}

// Two forms of password are covered, the quoted one of an SQL statement and the key=value one of a
// connection text. Level 2 for both the manager and the handler keeps records from being filtered
// out, so the absence of the password can only come from masking.
TEST(LogManager, SecretsNeverReachTheFileTheRecentTextOrAHandler) {
    TempDir dir;
    auto manager = new_manager();
    corvane_brennic_contracts_log_ilog_manager_initialize(manager.get(), "main", 2, dir.path().c_str(), 1 << 20);
    Logger* log = corvane_brennic_contracts_log_ilog_manager_get_main(manager.get());
    auto target = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    Sink sink;
    auto handler = new_handler(target.get(), sink, 2);
    corvane_brennic_contracts_log_ilogger_append_handler(log, handler.get());
    corvane_brennic_contracts_log_ilogger_log(log, G_LOG_LEVEL_INFO, "SQL: ALTER ROLE bob PASSWORD 'Sw0rdfish'");
    corvane_brennic_contracts_log_ilogger_log(log, G_LOG_LEVEL_ERROR, "connect: host=db password=Sw0rdfish user=bob");
    ASSERT_TRUE(test::spin_until([&] { return sink.records.size() == 2; }));
    std::string file = test::read_file(dir.file("main.log"));
    CString recent(corvane_brennic_contracts_log_ilogger_recent(log, -1));
    // The three places a record goes to are checked alike. Each text holds both messages, so both
    // masked forms must be found in it; this also keeps an empty text from passing.
    for (const std::string& text : {file, std::string(recent.get()), sink.records[0].text + sink.records[1].text}) {
        EXPECT_EQ(text.find("Sw0rdfish"), std::string::npos) << text;
        EXPECT_NE(text.find("PASSWORD '********'"), std::string::npos) << text;
        EXPECT_NE(text.find("password=********"), std::string::npos) << text;
    }
    corvane_brennic_contracts_log_ilogger_delete_handler(log, handler.get());
    corvane_brennic_contracts_log_ilog_manager_shutdown(manager.get());
}

namespace {

// How many descriptors of this process are open on `path`.
int descriptors_on(const std::string& path) {
    // Reads the links in /proc/self/fd, as Linux offers them, and compares their targets with the
    // path. The kernel gives the resolved path, so one that runs through a symbolic link would not
    // match. Entries that are not links are passed over, and -1 means the folder could not be
    // read, which matches none of the counts expected by the test.
    int n = 0;
    GDir* dir = g_dir_open("/proc/self/fd", 0, nullptr);
    if (!dir) return -1;
    while (const char* name = g_dir_read_name(dir)) {
        CString link(g_file_read_link(("/proc/self/fd/" + std::string(name)).c_str(), nullptr));
        if (link && path == link.get()) n++;
    }
    g_dir_close(dir);
    return n;
}

}  // namespace

// A connection's log is held while the connection is open: the connections of one profile write
// to one file, appended to, through one descriptor; with the last hold let go the file is closed
// and the manager forgets the log.
TEST(LogManager, ConnectionLogsShareTheirProfilesFileAndCloseItWithTheLastConnection) {
    TempDir dir;
    auto manager = new_manager();
    corvane_brennic_contracts_log_ilog_manager_initialize(manager.get(), "main", 1, dir.path().c_str(), 1 << 20);
    const std::string file = dir.file("PROFILE-1.log");
    // The first text names the log and the second the file it writes to, so two names on one
    // profile give two loggers that share a file.
    Logger* first = corvane_brennic_contracts_log_ilog_manager_acquire(manager.get(), "CONN-A", "PROFILE-1");
    Logger* second = corvane_brennic_contracts_log_ilog_manager_acquire(manager.get(), "CONN-B", "PROFILE-1");
    ASSERT_NE(first, second);
    // A log nobody wrote to leaves no file.
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
    corvane_brennic_contracts_log_ilogger_log(first, G_LOG_LEVEL_INFO, "from the first connection");
    corvane_brennic_contracts_log_ilogger_log(second, G_LOG_LEVEL_INFO, "from the second connection");
    // One descriptor for both loggers: with separate ones, their writes and the closing of the
    // file would not be tied together.
    EXPECT_EQ(descriptors_on(file), 1);
    // The same name held twice (a tool's connection on the workspace's copy) is the same log.
    EXPECT_EQ(corvane_brennic_contracts_log_ilog_manager_acquire(manager.get(), "CONN-A", "PROFILE-1"), first);
    // CONN-A has been acquired twice, so this release takes away one hold only, and opening the
    // name still finds the same logger.
    corvane_brennic_contracts_log_ilog_manager_release(manager.get(), "CONN-A");
    EXPECT_EQ(corvane_brennic_contracts_log_ilog_manager_open(manager.get(), "CONN-A"), first);
    corvane_brennic_contracts_log_ilog_manager_release(manager.get(), "CONN-A");
    corvane_brennic_contracts_log_ilog_manager_release(manager.get(), "CONN-A");  // not held: nothing
    // CONN-A is no longer held and its extra release did not take away the hold of CONN-B, so the
    // file stays open.
    EXPECT_EQ(descriptors_on(file), 1);
    // This was the last hold on the file, so it is closed at once, without waiting for the
    // shutdown of the manager.
    corvane_brennic_contracts_log_ilog_manager_release(manager.get(), "CONN-B");
    EXPECT_EQ(descriptors_on(file), 0);
    // A later connection of the profile appends to the same file.
    Logger* third = corvane_brennic_contracts_log_ilog_manager_acquire(manager.get(), "CONN-C", "PROFILE-1");
    corvane_brennic_contracts_log_ilogger_log(third, G_LOG_LEVEL_INFO, "from the third connection");
    corvane_brennic_contracts_log_ilog_manager_release(manager.get(), "CONN-C");
    // Read after the file was closed and opened again: the earlier lines are still there, and the
    // third follows them.
    auto lines = lines_of(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("from the first connection"), std::string::npos);
    EXPECT_NE(lines[1].find("from the second connection"), std::string::npos);
    EXPECT_NE(lines[2].find("from the third connection"), std::string::npos);
    EXPECT_EQ(descriptors_on(file), 0);
    // No file of any connection's own name.
    for (const char* name : {"CONN-A.log", "CONN-B.log", "CONN-C.log"}) EXPECT_FALSE(g_file_test(dir.file(name).c_str(), G_FILE_TEST_EXISTS));
    corvane_brennic_contracts_log_ilog_manager_shutdown(manager.get());
}

// The levels 0, 1 and 2 have colours written as # and six hexadecimal digits in capitals. The
// warning colour and the debug colour both differ from the plain one, and a level outside the
// range, such as 9, falls back to the colour of level 1.
TEST(LogLevel, Colours) {
    CString risky(corvane_brennic_contracts_log_log_level_to_color(0));
    CString plain(corvane_brennic_contracts_log_log_level_to_color(1));
    CString debug(corvane_brennic_contracts_log_log_level_to_color(2));
    CString other(corvane_brennic_contracts_log_log_level_to_color(9));
    for (auto* c : {risky.get(), plain.get(), debug.get()})
        EXPECT_TRUE(g_regex_match_simple("^#[0-9A-F]{6}$", c, GRegexCompileFlags(0), GRegexMatchFlags(0))) << c;
    EXPECT_STRNE(risky.get(), plain.get());
    EXPECT_STRNE(plain.get(), debug.get());
    EXPECT_STREQ(other.get(), plain.get());
}
