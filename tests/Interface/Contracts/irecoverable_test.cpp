/*
 * Exercises the backup and restore contract for recoverable pages. One test creates real backup
 * files in a temporary folder and checks their names and the failure path. The other builds a bare
 * GObject that implements the interface without filling a slot, starts a backup and a restore on
 * it, and waits until both callbacks have reported an empty answer.
 */
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <regex>
#include <set>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

TEST(IRecoverable, BackupFilesOfOneSecondGetNamesOfTheirOwn) {
    test::TempDir dir;
    std::set<std::string> names;
    // Calls this close together can get the same ten digits, so the pattern also allows a -N
    // suffix. The set must end with five names; a repeated one would collapse and leave fewer.
    for (int i = 0; i < 5; i++) {
        Error error;
        CString path(corvane_interface_contracts_irecoverable_create_backup_file(dir.path().c_str(), "query", "sql",
                                                                                error.out()));
        ASSERT_TRUE(path) << error->message;
        ASSERT_TRUE(g_file_test(path.get(), G_FILE_TEST_IS_REGULAR));
        CString base(g_path_get_basename(path.get()));
        EXPECT_TRUE(std::regex_match(base.get(), std::regex(R"(corvane-query-\d{10}(-\d+)?\.sql)"))) << base.get();
        names.insert(base.get());
    }
    EXPECT_EQ(names.size(), 5u);

    Error error;
    // The parent folder does not exist, so the call has to return null and set the error.
    std::string missing = dir.file("no/such/folder");
    EXPECT_EQ(corvane_interface_contracts_irecoverable_create_backup_file(missing.c_str(), "view", "sql", error.out()),
              nullptr);
    EXPECT_TRUE(error);
}

// An implementer that leaves every slot empty still completes.
#define TEST_TYPE_BARE_PAGE (test_bare_page_get_type())
G_DECLARE_FINAL_TYPE(TestBarePage, test_bare_page, TEST, BARE_PAGE, GObject)
struct _TestBarePage { GObject parent_instance; };
static void test_bare_page_iface_init(CorvaneInterfaceContractsIRecoverableInterface*) {}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestBarePage, test_bare_page, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IRECOVERABLE, test_bare_page_iface_init))
static void test_bare_page_class_init(TestBarePageClass*) {}
static void test_bare_page_init(TestBarePage*) {}

TEST(IRecoverable, EmptySlotsAnswerEmpty) {
    auto page = adopt(G_OBJECT(g_object_new(TEST_TYPE_BARE_PAGE, nullptr)));
    auto* self = CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(page.get());
    // Neither start value is an expected answer, so a change shows that the callback ran. The
    // callbacks write into these locals, so the test has to wait for both before it returns.
    std::string path = "unset";
    int restored = -1;
    corvane_interface_contracts_irecoverable_backup(self, "/tmp", [](GObject* src, GAsyncResult* res, gpointer data) {
        CString p(corvane_interface_contracts_irecoverable_backup_finish(CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(src), res));
        *static_cast<std::string*>(data) = p.get();
    }, &path);
    corvane_interface_contracts_irecoverable_restore(self, "/tmp/x", TRUE, [](GObject* src, GAsyncResult* res, gpointer data) {
        *static_cast<int*>(data) = corvane_interface_contracts_irecoverable_restore_finish(
            CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE(src), res);
    }, &restored);
    ASSERT_TRUE(test::spin_until([&] { return path != "unset" && restored != -1; }));
    EXPECT_EQ(path, "");
    EXPECT_EQ(restored, FALSE);
}
