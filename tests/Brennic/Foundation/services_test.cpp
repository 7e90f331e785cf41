/*
 * Checks the process-wide service container, the shared objects served through it, and the log
 * files behind the logging service. A throwaway interface and a class that counts its own
 * constructions show when the container builds an instance and who holds references to it. The
 * container and the counter outlive a single test, so what one test registers is still there for
 * the next. The logging test writes into a temporary folder and reads the files back only after
 * shutdown.
 */
#include <gtest/gtest.h>

#include <string>
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Foundation/services.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Log/log_manager.hpp"
#include "Common/ref.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

// A small service contract and two implementations of it.
G_DECLARE_INTERFACE(TestGreeter, test_greeter, TEST, GREETER, GObject)
struct _TestGreeterInterface {
    GTypeInterface parent_iface;
};
G_DEFINE_INTERFACE(TestGreeter, test_greeter, G_TYPE_OBJECT)
static void test_greeter_default_init(TestGreeterInterface*) {}

// Counts the constructions of TestPolite. It is never reset, so the 0 and 1 expected below hold
// for the first use of the class in the process.
static int made = 0;
G_DECLARE_FINAL_TYPE(TestPolite, test_polite, TEST, POLITE, GObject)
struct _TestPolite {
    GObject parent_instance;
};
static void test_polite_greeter_init(TestGreeterInterface*) {}
G_DEFINE_TYPE_WITH_CODE(TestPolite, test_polite, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(test_greeter_get_type(), test_polite_greeter_init))
static void test_polite_class_init(TestPoliteClass*) {}
static void test_polite_init(TestPolite*) { ++made; }

TEST(Services, OneLazilyMadeInstancePerService) {
    corvane_brennic_foundation_services_initialize();
    EXPECT_FALSE(corvane_brennic_foundation_services_is_registered(test_greeter_get_type()));
    corvane_brennic_foundation_services_register_type(test_greeter_get_type(), test_polite_get_type());
    corvane_brennic_foundation_services_initialize();  // keeps the registration
    EXPECT_TRUE(corvane_brennic_foundation_services_is_registered(test_greeter_get_type()));
    // Registering only ties the interface type to the class. The count goes from 0 to 1 at the
    // first lookup, and the second lookup leaves it there.
    EXPECT_EQ(made, 0);
    // With g_object_ref as the dup function the caller gets a reference of its own, which adopt
    // takes over and releases at the end of the test.
    auto first = adopt(G_OBJECT(corvane_brennic_foundation_services_get(test_greeter_get_type(),
                                                                         GBoxedCopyFunc(g_object_ref), g_object_unref)));
    auto second = adopt(G_OBJECT(corvane_brennic_foundation_services_get(test_greeter_get_type(),
                                                                          GBoxedCopyFunc(g_object_ref), g_object_unref)));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(TEST_IS_POLITE(first.get()));
    // The container keeps its own reference besides the two handed out.
    EXPECT_EQ(G_OBJECT(first.get())->ref_count, 3u);
    // Lent without a dup function.
    EXPECT_EQ(corvane_brennic_foundation_services_get(test_greeter_get_type(), nullptr, nullptr), first.get());
}

TEST(Services, SharedSettingAndLogManager) {
    auto a = adopt(corvane_brennic_helpers_service_helper_setting());
    auto b = adopt(corvane_brennic_helpers_service_helper_setting());
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    auto servers = adopt(corvane_brennic_helpers_service_helper_servers());
    ASSERT_TRUE(servers);
    EXPECT_EQ(servers.get(), corvane_brennic_foundation_services_get(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING,
                                                                      nullptr, nullptr));
    // The manager is borrowed, unlike the adopted settings above, so the test must not release it.
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    EXPECT_TRUE(CORVANE_BRENNIC_SUPPORTS_LOG_IS_LOG_MANAGER(manager));
    EXPECT_EQ(manager, corvane_brennic_foundation_logging_service_get_manager());
}

TEST(LoggingService, WritesTheMainAndConnectionLogsUntilShutdown) {
    test::TempDir dir;
    // At level 1 the info and error messages below are written and the debug message is dropped.
    corvane_brennic_foundation_logging_service_initialize("org.gnome.Corvane", 1, dir.path().c_str(), 1048576);
    // The closing NULL that callers may write after the arguments is ignored.
    corvane_brennic_foundation_logging_service_error(nullptr, "Failed to cache content: %s", "disk full", nullptr);
    // The first argument picks the file: this message goes to 0A1B-UUID.log, while a null one goes
    // to the main log, which is named after the first argument of initialize.
    corvane_brennic_foundation_logging_service_info("0A1B-UUID", "opened %d connection(s)", 1);
    corvane_brennic_foundation_logging_service_debug(nullptr, "not written at level %d", 1);
    corvane_brennic_foundation_logging_service_shutdown();
    corvane_brennic_foundation_logging_service_info(nullptr, "after shutdown");
    std::string main = test::read_file(dir.file("org.gnome.Corvane.log"));
    EXPECT_NE(main.find("[ERROR] Failed to cache content: disk full\n"), std::string::npos) << main;
    EXPECT_EQ(main.find("not written"), std::string::npos);
    EXPECT_EQ(main.find("after shutdown"), std::string::npos);
    EXPECT_NE(test::read_file(dir.file("0A1B-UUID.log")).find("[INFO] opened 1 connection(s)"), std::string::npos);
}
