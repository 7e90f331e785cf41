/*
 * Checks, through the process-wide manager, how data hosts and snippet collections are registered
 * under text keys, looked up, and closed. The manager outlives each test, so the tests use keys of
 * their own and close what they register. Hosts are replaced by a later registration, while
 * snippet collections keep the first one and are written to snippets.json in their folder. The
 * last test covers the function that turns a server and a mode into the key and folder such a
 * collection is registered with.
 */
#include <gtest/gtest.h>

#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Manager = CorvaneInterfaceIntelliSenseDataHostManager;
using Server = CorvaneProvidersContractsServer;

Manager* manager() { return corvane_interface_intelli_sense_data_host_manager_get_singleton(); }

// A null model counts as zero, so a failed lookup shows as a wrong number.
guint count(GListModel* m) { return m ? g_list_model_get_n_items(m) : 0; }

// The model must be a GListStore. The store takes its own reference on append, so the unit
// survives when u drops its reference at the end of the scope.
void add_snippet(GListModel* m, const char* trigger) {
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    corvane_interface_intelli_sense_code_unit_set_trigger(u.get(), trigger);
    g_list_store_append(G_LIST_STORE(m), u.get());
}

}  // namespace

TEST(DataHostManager, HostsAreRegisteredReplacedAndCleared) {
    EXPECT_EQ(manager(), corvane_interface_intelli_sense_data_host_manager_get_singleton());
    auto first = adopt(corvane_interface_intelli_sense_data_host_new("db"));
    auto second = adopt(corvane_interface_intelli_sense_data_host_new("db"));
    // Gives the second host a member that the prefix "S" would find; without it the zero after
    // shutdown would prove nothing.
    corvane_interface_intelli_sense_data_host_append(second.get(), keyword("db", "SELECT").get());
    corvane_interface_intelli_sense_data_host_manager_register_datahost(manager(), "HOSTS-1", first.get());
    corvane_interface_intelli_sense_data_host_manager_register_datahost(manager(), "HOSTS-1", second.get());
    auto got = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(manager(), "HOSTS-1"));
    EXPECT_EQ(got.get(), second.get());
    corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(manager(), "HOSTS-1");
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_manager_get_datahost(manager(), "HOSTS-1"), nullptr);
    auto list = member_list();
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_get_members(second.get(), list.get(), "S", 10), 0) << "cleared";
    // Closing a key that was not registered must pass quietly.
    corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(manager(), "HOSTS-none");
}

TEST(DataHostManager, SnippetCollectionsKeepTheFirstRegistrationAndSaveOnShutdown) {
    TempDir one, two;
    corvane_interface_intelli_sense_data_host_manager_register_snippets(manager(), "KEY-A", one.path().c_str());
    // The second call for the key is ignored: no snippets.json appears in its folder, and the
    // entries stay tied to the first one.
    corvane_interface_intelli_sense_data_host_manager_register_snippets(manager(), "KEY-A", two.path().c_str());
    EXPECT_TRUE(g_file_test(one.file("snippets.json").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_FALSE(g_file_test(two.file("snippets.json").c_str(), G_FILE_TEST_EXISTS));
    auto model = adopt(corvane_interface_intelli_sense_data_host_manager_get_snippets(manager(), "KEY-A"));
    ASSERT_TRUE(model);
    EXPECT_EQ(count(model.get()), 3u);
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_manager_get_snippets(manager(), "KEY-none"), nullptr);

    add_snippet(model.get(), "AT_SHUTDOWN");
    // A full shutdown saves but keeps the collection registered: the same model object comes back
    // afterwards.
    corvane_interface_intelli_sense_data_host_manager_shutdown(manager());
    EXPECT_NE(read_file(one.file("snippets.json")).find("AT_SHUTDOWN"), std::string::npos);
    auto still = adopt(corvane_interface_intelli_sense_data_host_manager_get_snippets(manager(), "KEY-A"));
    EXPECT_EQ(still.get(), model.get());

    add_snippet(model.get(), "AT_CLOSE");
    // Closing by key saves and also forgets the collection, so the next lookup is null and a
    // repeated close has nothing to do.
    corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(manager(), "KEY-A");
    EXPECT_NE(read_file(one.file("snippets.json")).find("AT_CLOSE"), std::string::npos);
    EXPECT_EQ(corvane_interface_intelli_sense_data_host_manager_get_snippets(manager(), "KEY-A"), nullptr);
    corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(manager(), "KEY-A");
}

TEST(DataHostManager, SnippetKeysFollowTheModeAndTheSavedProfile) {
    TempDir docs;
    const std::string d = docs.path();
    auto saved = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(saved.get(), "../Sales/2024");
    auto copy = adopt(corvane_providers_contracts_server_clone(saved.get(), TRUE));
    // The copy has a uuid of its own; this link leads back to the saved profile, whose uuid is the
    // expected key for mode 2.
    g_object_set_data_full(G_OBJECT(copy.get()), "SERVER", g_object_ref(saved.get()), g_object_unref);
    const std::string uuid = corvane_providers_contracts_server_get_uuid(saved.get());
    ASSERT_NE(uuid, corvane_providers_contracts_server_get_uuid(copy.get()));
    // Another saved profile of the same title: its own folder, as its workspace has.
    auto twin = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(twin.get(), "../Sales/2024");
    const std::string twin_uuid = corvane_providers_contracts_server_get_uuid(twin.get());

    struct Case { guint mode; Server* server; std::string key; std::string folder; };
    // Modes 0 and 7 both give GLOBAL and the root folder. In mode 2 slashes become underscores, so
    // "../Sales/2024" gives ".._Sales_2024" and stays inside the provider's folder; the twin's
    // uuid is added after a space.
    const Case cases[] = {
        {0, copy.get(), "GLOBAL", d},
        {7, saved.get(), "GLOBAL", d},
        {1, copy.get(), "PostgreSQL", d + "/PostgreSQL"},
        {2, copy.get(), uuid, d + "/PostgreSQL/.._Sales_2024"},
        {2, saved.get(), uuid, d + "/PostgreSQL/.._Sales_2024"},
        {2, twin.get(), twin_uuid, d + "/PostgreSQL/.._Sales_2024 " + twin_uuid},
    };
    for (const auto& c : cases) {
        gchar* folder = nullptr;
        gchar* key = corvane_interface_intelli_sense_data_host_manager_snippet_key(c.server, c.mode, d.c_str(), &folder);
        EXPECT_EQ(key, c.key) << c.mode;
        EXPECT_EQ(folder, c.folder) << c.mode;
        g_free(key);
        g_free(folder);
    }
    // Only the saved profile is renamed while the copy is passed in, so the title is read through
    // the link at call time. A bare ".." would name the parent folder and gets an underscore in
    // front.
    corvane_providers_contracts_server_set_title(saved.get(), "..");
    gchar* folder = nullptr;
    g_free(corvane_interface_intelli_sense_data_host_manager_snippet_key(copy.get(), 2, d.c_str(), &folder));
    EXPECT_EQ(folder, d + "/PostgreSQL/_..");
    g_free(folder);
}
