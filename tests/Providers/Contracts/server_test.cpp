/*
 * Exercises the C API of the server profile and of the group, organization and vendor types around
 * it: starting values, property ids, uuid creation, cloning, port width, change notifications and
 * list ownership. Objects come from the C constructors and go straight into adopt, which takes
 * over the returned reference, so the tests share no state and can run in any order. Notifications
 * are tallied by a NotifyCounter that has to be connected before the setters under test run.
 * Clones are compared by walking the class's own property list, so a property added later is
 * compared without a change here.
 */
#include <gtest/gtest.h>
#include <gee.h>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/organization.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_group.hpp"
#include "Providers/Contracts/server_vendors.hpp"

using namespace corvane;

namespace {

// Counts "notify::<property>" emissions.
struct NotifyCounter {
    // The handler connected in the constructor writes through a pointer to this object, so a
    // counter must stay where it was built: a copy would keep its number while the original went
    // on counting.
    int count = 0;
    // Uses the detailed form of the signal, such as "notify::title", so changes of other
    // properties are not counted. Emissions from before the counter was built are missed.
    NotifyCounter(gpointer obj, const char* property) {
        std::string signal = std::string("notify::") + property;
        on(obj, signal.c_str(), [this](GObject*, GParamSpec*) { ++count; });
    }
};

// Reads each property by name from both objects and compares the values, leaving out the one named
// by skip; a null skip compares all of them. The list comes from the class of a, so b must have
// the same properties.
void expect_same_properties(CorvaneProvidersContractsServer* a, CorvaneProvidersContractsServer* b, const char* skip) {
    guint n = 0;
    // The returned array is the caller's to free, but the specs in it belong to the class and are
    // only borrowed.
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(a), &n);
    for (guint i = 0; i < n; ++i) {
        if (skip && g_strcmp0(specs[i]->name, skip) == 0) continue;
        // A fresh pair for each property, because g_value_init demands a value that holds no type
        // yet.
        Value va, vb;
        g_value_init(&va, specs[i]->value_type);
        g_value_init(&vb, specs[i]->value_type);
        g_object_get_property(G_OBJECT(a), specs[i]->name, &va);
        g_object_get_property(G_OBJECT(b), specs[i]->name, &vb);
        // String arrays need their own comparison: for boxed types g_param_values_cmp compares the
        // pointers, and two equal arrays at different addresses would count as different.
        if (specs[i]->value_type == G_TYPE_STRV) {
            auto** x = static_cast<gchar**>(g_value_get_boxed(&va));
            auto** y = static_cast<gchar**>(g_value_get_boxed(&vb));
            // g_strv_equal does not accept null, so if either side is null the pointers are
            // compared: two nulls are equal, a null and an empty array are not.
            EXPECT_TRUE(x && y ? g_strv_equal(x, y) : x == y) << specs[i]->name;
        } else {
            EXPECT_EQ(g_param_values_cmp(specs[i], &va, &vb), 0) << specs[i]->name;
        }
    }
    g_free(specs);
}

}  // namespace

// The plain constructor makes no uuid and leaves it empty; new_with_provider, tested next, is the
// one that generates it.
TEST(Server, NewProfileValues) {
    auto s = adopt(corvane_providers_contracts_server_new());
    EXPECT_STREQ(corvane_providers_contracts_server_get_uuid(s.get()), "");
    EXPECT_STREQ(corvane_providers_contracts_server_get_provider(s.get()), "UNKNOWN");
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssh_auth_type(s.get()), "password");
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssl_mode(s.get()), "require");
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssl_password(s.get()), "");
    EXPECT_EQ(corvane_providers_contracts_server_get_port(s.get()), 0);
    EXPECT_EQ(corvane_providers_contracts_server_get_ssh_port(s.get()), 22);
    EXPECT_FALSE(corvane_providers_contracts_server_get_ssh_using(s.get()));
    EXPECT_FALSE(corvane_providers_contracts_server_get_ssl_using(s.get()));
    // Starts at -1 so that a 0 afterwards proves the getter wrote the length.
    gint count = -1;
    gchar** dbs = corvane_providers_contracts_server_get_databases(s.get(), &count);
    // An empty list is an array holding just its null terminator, not a null pointer, so callers
    // can walk it without a check.
    ASSERT_NE(dbs, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dbs[0], nullptr);

    // 28 properties in the order of the file, declared defaults null / 0 / 22 / false.
    guint n = 0;
    // The order in which GObject lists properties is not relied on, so the specs are sorted into
    // slots by id. Ids start at 1, hence 29 slots for 28 properties, with slot 0 left null.
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(s.get()), &n);
    ASSERT_EQ(n, 28u);
    GParamSpec* by_id[29] = {};
    for (guint i = 0; i < n; ++i) by_id[specs[i]->param_id] = specs[i];
    g_free(specs);
    EXPECT_STREQ(by_id[1]->name, "uuid");
    EXPECT_STREQ(by_id[13]->name, "databases");
    EXPECT_STREQ(by_id[22]->name, "ssh-key-private-file");
    EXPECT_STREQ(by_id[28]->name, "ssl-password");
    EXPECT_EQ(G_PARAM_SPEC_UINT(by_id[18])->default_value, 22u);
    // The declared maximum is the full unsigned range although the port is kept in 16 bits, so a
    // larger number passes validation and is cut down when stored.
    EXPECT_EQ(G_PARAM_SPEC_UINT(by_id[6])->maximum, G_MAXUINT);
    EXPECT_EQ(G_PARAM_SPEC_STRING(by_id[2])->default_value, nullptr);
}

// Checks the textual form of a uuid: 36 characters with dashes at 8, 13, 18 and 23, and at
// position 14 the version digit, which is 4 for a random uuid. Two profiles made in a row must
// differ.
TEST(Server, NewWithProviderGivesUpperCaseV4Uuid) {
    auto a = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    auto b = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    std::string uuid = corvane_providers_contracts_server_get_uuid(a.get());
    // Stops the test on a wrong length, since the checks below index up to position 23.
    ASSERT_EQ(uuid.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[i], '-');
    EXPECT_EQ(uuid[14], '4');
    EXPECT_TRUE(g_uuid_string_is_valid(uuid.c_str()));
    // A separate check, because the GLib validity test accepts hexadecimal digits of either case.
    for (char c : uuid) EXPECT_FALSE(g_ascii_islower(c)) << uuid;
    EXPECT_NE(uuid, corvane_providers_contracts_server_get_uuid(b.get()));
    EXPECT_STREQ(corvane_providers_contracts_server_get_provider(a.get()), "PostgreSQL");
}

TEST(Server, CloneCopiesEveryPropertyAndOwnsItsDatabaseList) {
    auto src = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    // This array has no null terminator; the length passed with it is what says that it holds two
    // names.
    const gchar* dbs[] = {"one", "two"};
    corvane_providers_contracts_server_set_databases(src.get(), const_cast<gchar**>(dbs), 2);
    // After "driver" the first nullptr is the property's value and the second ends the argument
    // list. The u suffixes matter as well, since a variadic call does not convert its arguments to
    // the property's type.
    g_object_set(src.get(), "title", "T", "host", "h", "port", 5432u, "ssh-using", TRUE, "ssh-port", 2222u,
                 "ssl-password", "k", "driver", nullptr, nullptr);

    // Both modes are run: FALSE keeps the uuid, TRUE gives a new one. The casts give both elements
    // one type, because in C++ TRUE is defined as !FALSE, which is a bool while FALSE is an int,
    // and the list type could not be deduced.
    for (gboolean new_uuid : {gboolean(FALSE), gboolean(TRUE)}) {
        auto copy = adopt(corvane_providers_contracts_server_clone(src.get(), new_uuid));
        // The uuid is left out here because it differs in the second pass; the next check compares
        // it according to new_uuid.
        expect_same_properties(src.get(), copy.get(), "uuid");
        EXPECT_EQ(g_strcmp0(corvane_providers_contracts_server_get_uuid(src.get()),
                            corvane_providers_contracts_server_get_uuid(copy.get())) == 0,
                  !new_uuid);
        // A null string stays null in the clone and does not turn into "".
        EXPECT_EQ(corvane_providers_contracts_server_get_driver(copy.get()), nullptr);
        gint n = 0;
        gchar** copied = corvane_providers_contracts_server_get_databases(copy.get(), &n);
        // The clone has an array of its own. Replacing the clone's list below must therefore leave
        // both names in the source.
        EXPECT_NE(copied, corvane_providers_contracts_server_get_databases(src.get(), nullptr));
        const gchar* other[] = {"x"};
        corvane_providers_contracts_server_set_databases(copy.get(), const_cast<gchar**>(other), 1);
        gchar** kept = corvane_providers_contracts_server_get_databases(src.get(), &n);
        EXPECT_EQ(n, 2);
        EXPECT_STREQ(kept[1], "two");
    }
}

// Ports are reduced modulo 65536 when set: 70000 - 65536 = 4464, and 65536 + 22 becomes 22.
TEST(Server, PortsKeepTheirLow16Bits) {
    auto s = adopt(corvane_providers_contracts_server_new());
    g_object_set(s.get(), "port", 70000u, "ssh-port", 65536u + 22u, nullptr);
    EXPECT_EQ(corvane_providers_contracts_server_get_port(s.get()), 4464);
    guint port = 0;
    // The property is an unsigned int even though the getter returns 16 bits, so the variable has
    // to be a full guint for g_object_get to write into.
    g_object_get(s.get(), "port", &port, nullptr);
    EXPECT_EQ(port, 4464u);
    EXPECT_EQ(corvane_providers_contracts_server_get_ssh_port(s.get()), 22);
    // 65536 + 22 equals 22 in 16 bits: no change, so no notification.
    NotifyCounter ssh_port(s.get(), "ssh-port");
    g_object_set(s.get(), "ssh-port", 65536u + 22u, nullptr);
    EXPECT_EQ(ssh_port.count, 0);
}

// Setters compare the new value with the stored one and notify on a difference. Strings are
// compared by content, the database list by the address of its array.
TEST(Server, SettersNotifyOnlyOnChange) {
    auto s = adopt(corvane_providers_contracts_server_new());
    NotifyCounter title(s.get(), "title"), dbs(s.get(), "databases"), ssl(s.get(), "ssl-using");
    // A new profile already has "" as its title, so this changes nothing.
    corvane_providers_contracts_server_set_title(s.get(), "");
    EXPECT_EQ(title.count, 0);
    corvane_providers_contracts_server_set_title(s.get(), nullptr);  // null and "" differ
    EXPECT_EQ(title.count, 1);
    EXPECT_EQ(corvane_providers_contracts_server_get_title(s.get()), nullptr);
    corvane_providers_contracts_server_set_title(s.get(), nullptr);
    g_object_set(s.get(), "title", "a", nullptr);
    g_object_set(s.get(), "title", "a", nullptr);
    // The two emissions are "" to null and null to "a"; setting null again and "a" again added
    // none.
    EXPECT_EQ(title.count, 2);

    // The flag starts as FALSE, so of these three calls only the middle one is a change.
    corvane_providers_contracts_server_set_ssl_using(s.get(), FALSE);
    corvane_providers_contracts_server_set_ssl_using(s.get(), TRUE);
    corvane_providers_contracts_server_set_ssl_using(s.get(), TRUE);
    EXPECT_EQ(ssl.count, 1);

    // The length argument may be null. The getter hands out the profile's own array, which is what
    // makes the next call a call with the same address.
    gchar** held = corvane_providers_contracts_server_get_databases(s.get(), nullptr);
    corvane_providers_contracts_server_set_databases(s.get(), held, 0);  // the held array itself
    EXPECT_EQ(dbs.count, 0);
    const gchar* same[] = {nullptr};
    corvane_providers_contracts_server_set_databases(s.get(), const_cast<gchar**>(same), 0);  // equal, but another array
    EXPECT_EQ(dbs.count, 1);
}

// Group and organization start with an empty list rather than a null one. The getter lends out the
// container's own list, so what is added to it is in the container at once.
TEST(ServerContainers, NamesListsAndNotifications) {
    auto group = adopt(corvane_providers_contracts_server_group_new());
    auto org = adopt(corvane_providers_contracts_organization_new_with_name("Org"));
    EXPECT_STREQ(corvane_providers_contracts_server_group_get_name(group.get()), "");
    EXPECT_STREQ(corvane_providers_contracts_organization_get_name(org.get()), "Org");
    GeeArrayList* servers = corvane_providers_contracts_server_group_get_servers(group.get());
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(servers)), 0);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_organization_get_groups(org.get()))), 0);

    // The list keeps one reference to each profile; the container keeps the list it is given.
    auto server = adopt(corvane_providers_contracts_server_new());
    gee_collection_add(GEE_COLLECTION(servers), server.get());
    // One reference is held by the adopted handle and one by the list.
    EXPECT_EQ(G_OBJECT(server.get())->ref_count, 2u);
    NotifyCounter notified(group.get(), "servers");
    // Setting the list the group already has is no change, so no notification follows.
    corvane_providers_contracts_server_group_set_servers(group.get(), servers);
    EXPECT_EQ(notified.count, 0);
    // The copy and destroy functions make the list take a reference when an element goes in and
    // drop it when the element leaves; without them it would store bare pointers.
    auto other = adopt(gee_array_list_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER, GBoxedCopyFunc(g_object_ref),
                                          g_object_unref, nullptr, nullptr, nullptr));
    corvane_providers_contracts_server_group_set_servers(group.get(), other.get());
    EXPECT_EQ(notified.count, 1);
    EXPECT_EQ(corvane_providers_contracts_server_group_get_servers(group.get()), other.get());
    EXPECT_EQ(G_OBJECT(server.get())->ref_count, 1u);  // the old list went with its last owner
}

// G_N_ELEMENTS works on real arrays and not on pointers, so the header must declare these with
// their bounds. Reading the last element, such as index 7 of 8, checks that the initializer fills
// the array to its end.
TEST(ServerVendors, ArraysHaveFixedLengths) {
    EXPECT_EQ(G_N_ELEMENTS(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT), 1u);
    EXPECT_EQ(G_N_ELEMENTS(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_STRUCTURE), 5u);
    EXPECT_EQ(G_N_ELEMENTS(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_DATABASE), 8u);
    EXPECT_EQ(G_N_ELEMENTS(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_LOCAL), 3u);
    EXPECT_STREQ(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[0], "PostgreSQL");
    EXPECT_STREQ(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_STRUCTURE[4], "SQLServer");
    EXPECT_STREQ(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_DATABASE[0], "Access");
    EXPECT_STREQ(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_DATABASE[7], "SQLServer");
    EXPECT_STREQ(CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_LOCAL[2], "SQLite");
    auto v = adopt(corvane_providers_contracts_server_vendors_new());
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(v.get()), "CorvaneProvidersContractsServerVendors");
}
