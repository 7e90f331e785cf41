/*
 * Exercises a store that keeps server profiles in a JSON file, arranged under organizations and
 * groups. Some tests save a small tree and look at the result as a parsed document and as a tree
 * loaded into a fresh store; others give load a damaged file and check that neither tree nor file
 * is touched. A store gets its file name from load, so a successful save to a file follows a load,
 * even one that failed because the file was missing. The function that seals passwords is shared
 * by the whole process, and the fixture puts the earlier one back after each test.
 */
#include <gtest/gtest.h>
#include <gee.h>
#include <json-glib/json-glib.h>
#include <sys/stat.h>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::TempDir;
using corvane::test::read_file;
using corvane::test::write_file;

namespace {

using Server = CorvaneProvidersContractsServer;
using Store = CorvaneProvidersContractsServerSetting;

gint size_of(GeeArrayList* list) { return gee_collection_get_size(GEE_COLLECTION(list)); }

// gee_list_get returns a reference that belongs to the caller, so it is adopted and not referenced
// again. A temporary from this function lives until the end of the full expression, which is long
// enough to pass its get() as an argument.
template <typename T> Ref<T> item(GeeArrayList* list, gint i) {
    return adopt(static_cast<T*>(gee_list_get(GEE_LIST(list), i)));
}

// The list takes its own reference, so the caller keeps the one it had.
void add(GeeArrayList* list, gpointer obj) { gee_collection_add(GEE_COLLECTION(list), obj); }

// The title is what tells the sample profiles apart.
Ref<Server> profile(const char* title) {
    auto s = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(s.get(), title);
    return s;
}

// Organization "Org" with group "G1" (profiles a, b), top-level group "G2" (profile c), top-level profile d.
struct Tree {
    // The tree keeps its own reference to every node next to those held by the lists, so tests can
    // compare by identity and change a profile after it was added.
    Ref<Store> store = adopt(corvane_providers_contracts_server_setting_new());
    Ref<Server> a = profile("a"), b = profile("b"), c = profile("c"), d = profile("d");
    Ref<CorvaneProvidersContractsOrganization> org = adopt(corvane_providers_contracts_organization_new_with_name("Org"));
    Ref<CorvaneProvidersContractsServerGroup> g1 = adopt(corvane_providers_contracts_server_group_new_with_name("G1"));
    Ref<CorvaneProvidersContractsServerGroup> g2 = adopt(corvane_providers_contracts_server_group_new_with_name("G2"));
    Tree() {
        // The getters give the live lists, not copies: adding to what they return is what builds
        // the tree. The order of the additions is the order the save and unite_servers tests
        // expect.
        add(corvane_providers_contracts_organization_get_groups(org.get()), g1.get());
        add(corvane_providers_contracts_server_group_get_servers(g1.get()), a.get());
        add(corvane_providers_contracts_server_group_get_servers(g1.get()), b.get());
        add(corvane_providers_contracts_server_group_get_servers(g2.get()), c.get());
        add(corvane_providers_contracts_server_setting_get_organizations(store.get()), org.get());
        add(corvane_providers_contracts_server_setting_get_groups(store.get()), g2.get());
        add(corvane_providers_contracts_server_setting_get_servers(store.get()), d.get());
    }
};

// Compares two profiles property by property through the class's own list, so a property added to
// the class later is covered without a change here. Null and the empty string count as different.
void expect_same_profile(Server* a, Server* b) {
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(a), &n);
    for (guint i = 0; i < n; ++i) {
        Value va, vb;
        g_value_init(&va, specs[i]->value_type);
        g_value_init(&vb, specs[i]->value_type);
        g_object_get_property(G_OBJECT(a), specs[i]->name, &va);
        g_object_get_property(G_OBJECT(b), specs[i]->name, &vb);
        // g_param_values_cmp compares boxed values by address, so two equal string arrays in
        // different objects would look different. The contents are compared instead; with a null
        // on either side, the two match when both are null.
        if (specs[i]->value_type == G_TYPE_STRV) {
            auto** x = static_cast<gchar**>(g_value_get_boxed(&va));
            auto** y = static_cast<gchar**>(g_value_get_boxed(&vb));
            EXPECT_TRUE(x && y ? g_strv_equal(x, y) : x == y) << specs[i]->name;
        } else {
            EXPECT_EQ(g_param_values_cmp(specs[i], &va, &vb), 0) << specs[i]->name;
        }
    }
    // Frees the array alone; the GParamSpecs in it belong to the class.
    g_free(specs);
}

// Keeps the members in the order json-glib gives them, as the tests check the order of the
// document. The names belong to the JSON object and are copied; just the list itself is freed.
std::vector<std::string> member_names(JsonObject* object) {
    std::vector<std::string> out;
    GList* members = json_object_get_members(object);
    for (GList* l = members; l; l = l->next) out.emplace_back(static_cast<const char*>(l->data));
    g_list_free(members);
    return out;
}

// Seal functions standing in for the core library's cipher.
gchar* test_seal(const gchar* secret, GError**) {
    // Text that is already sealed comes back unchanged, though as a new string, because the caller
    // frees the result either way. This is what makes a second save give the same file.
    if (g_str_has_prefix(secret, "sealed:")) return g_strdup(secret);
    // Reversing keeps the plain text out of the result while leaving it predictable: "pw-b"
    // becomes "sealed:b-wp".
    gchar* reversed = g_utf8_strreverse(secret, -1);
    gchar* out = g_strconcat("sealed:", reversed, nullptr);
    g_free(reversed);
    return out;
}
// Follows the GError convention for failure: a null result together with an error.
gchar* failing_seal(const gchar*, GError** error) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "no key");
    return nullptr;
}

// The seal function is set without a store instance, so a test that changes it would affect the
// tests after it. SetUp remembers the current one and TearDown restores it, also when an ASSERT
// has ended the test early.
class ServerSettingTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = corvane_providers_contracts_server_setting_get_seal_func(); }
    void TearDown() override { corvane_providers_contracts_server_setting_set_seal_func(saved_); }
    TempDir dir;
    // Just a name at first: no file exists there until a test writes one. It is declared after dir
    // because it is built from it.
    std::string path = dir.file("servers.json");
private:
    CorvaneProvidersContractsServerSettingSealFunc saved_ = nullptr;
};

}  // namespace

TEST_F(ServerSettingTest, RoundTripOfATreeLeavesDefaultsOut) {
    // Saving works without a seal function here because no profile in this tree has a password.
    // With one set, the same null function makes the save fail, as a later test shows.
    corvane_providers_contracts_server_setting_set_seal_func(nullptr);
    Tree t;
    // a holds every default; b and c change the members that are left out by default.
    g_object_set(t.b.get(), "port", 5432u, "ssh-port", 2022u, "ssh-using", TRUE, "ssl-using", TRUE, "driver", nullptr,
                 "host", "db.example.org", "ssl-mode", "verify-full", nullptr);
    const gchar* dbs[] = {"postgres", "sales"};
    // The length is passed along because the array has no closing null.
    corvane_providers_contracts_server_set_databases(t.c.get(), const_cast<gchar**>(dbs), 2);
    // The quotes and the accented letter have to survive JSON escaping and come back unchanged.
    corvane_providers_contracts_server_set_title(t.d.get(), "d \"quoted\" \u00e9");
    // Loading the still-missing file sets the file name and keeps the tree.
    ASSERT_FALSE(corvane_providers_contracts_server_setting_load(t.store.get(), path.c_str(), nullptr));
    EXPECT_EQ(size_of(corvane_providers_contracts_server_setting_get_servers(t.store.get())), 1);

    GError* error = nullptr;
    // The message is read when the assertion has failed, so error is not dereferenced after a
    // successful save.
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(t.store.get(), &error)) << error->message;
    std::string text = read_file(path);
    // rfind with position 0 can match at the very start and nowhere else, which makes this a test
    // for the prefix. It also fixes the two-space indentation.
    EXPECT_EQ(text.rfind("{\n  \"organizations\" : [", 0), 0u) << text;

    // The document: member order and omitted defaults.
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.data(), gssize(text.size()), nullptr));
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    EXPECT_EQ(member_names(root), (std::vector<std::string>{"organizations", "groups", "servers"}));
    JsonObject* org = json_array_get_object_element(json_object_get_array_member(root, "organizations"), 0);
    EXPECT_EQ(member_names(org), (std::vector<std::string>{"name", "groups"}));
    JsonObject* g1 = json_array_get_object_element(json_object_get_array_member(org, "groups"), 0);
    EXPECT_EQ(member_names(g1), (std::vector<std::string>{"name", "servers"}));
    JsonArray* g1_servers = json_object_get_array_member(g1, "servers");
    // Compared with the full set of members, "port", "ssh-port", "ssh-using" and "ssl-using" are
    // left out. The strings are written even when empty, because their declared default is null
    // and not the value a new profile starts with. So "driver" appears for a, where it is empty,
    // and not for b, where it is null.
    std::vector<std::string> all_but_defaults = {
        "uuid", "provider", "driver", "title", "host", "username", "password", "initial", "filename", "location",
        "extensions", "databases", "options", "ssh-process", "ssh-host", "ssh-auth-type", "ssh-username",
        "ssh-password", "ssh-key-private-file", "ssl-ca-file", "ssl-cert-file", "ssl-key-file", "ssl-mode",
        "ssl-password"};
    EXPECT_EQ(member_names(json_array_get_object_element(g1_servers, 0)), all_but_defaults);
    JsonObject* b = json_array_get_object_element(g1_servers, 1);
    EXPECT_EQ(json_object_get_int_member(b, "port"), 5432);
    EXPECT_EQ(json_object_get_int_member(b, "ssh-port"), 2022);
    EXPECT_TRUE(json_object_get_boolean_member(b, "ssh-using"));
    EXPECT_TRUE(json_object_get_boolean_member(b, "ssl-using"));
    EXPECT_FALSE(json_object_has_member(b, "driver"));  // null is the declared default
    // Without "driver" the members begin with uuid, provider, title, host and port. This shows
    // that a port that is written takes its place after the host and is not put at the end.
    EXPECT_EQ(member_names(b)[3], "host");
    EXPECT_EQ(member_names(b)[4], "port");

    // Read back into a fresh store: the same tree.
    auto back = adopt(corvane_providers_contracts_server_setting_new());
    ASSERT_TRUE(corvane_providers_contracts_server_setting_load(back.get(), path.c_str(), &error)) << error->message;
    auto orgs = corvane_providers_contracts_server_setting_get_organizations(back.get());
    ASSERT_EQ(size_of(orgs), 1);
    auto org_back = item<CorvaneProvidersContractsOrganization>(orgs, 0);
    EXPECT_STREQ(corvane_providers_contracts_organization_get_name(org_back.get()), "Org");
    auto g1_back = item<CorvaneProvidersContractsServerGroup>(corvane_providers_contracts_organization_get_groups(org_back.get()), 0);
    EXPECT_STREQ(corvane_providers_contracts_server_group_get_name(g1_back.get()), "G1");
    auto g1_list = corvane_providers_contracts_server_group_get_servers(g1_back.get());
    ASSERT_EQ(size_of(g1_list), 2);
    expect_same_profile(t.a.get(), item<Server>(g1_list, 0).get());
    // A null string is not written, so it reads back as the new-profile value.
    EXPECT_STREQ(corvane_providers_contracts_server_get_driver(item<Server>(g1_list, 1).get()), "");
    // b still holds null while the loaded profile holds "". Bringing b in line lets the comparison
    // cover all the other properties.
    corvane_providers_contracts_server_set_driver(t.b.get(), "");
    expect_same_profile(t.b.get(), item<Server>(g1_list, 1).get());
    auto groups = corvane_providers_contracts_server_setting_get_groups(back.get());
    ASSERT_EQ(size_of(groups), 1);
    auto g2_back = item<CorvaneProvidersContractsServerGroup>(groups, 0);
    EXPECT_STREQ(corvane_providers_contracts_server_group_get_name(g2_back.get()), "G2");
    expect_same_profile(t.c.get(), item<Server>(corvane_providers_contracts_server_group_get_servers(g2_back.get()), 0).get());
    auto servers = corvane_providers_contracts_server_setting_get_servers(back.get());
    ASSERT_EQ(size_of(servers), 1);
    expect_same_profile(t.d.get(), item<Server>(servers, 0).get());

    // Only the user may read the file.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ServerSettingTest, MissingFileThenFirstSaveCreatesIt) {
    auto store = adopt(corvane_providers_contracts_server_setting_new());
    GError* error = nullptr;
    EXPECT_FALSE(corvane_providers_contracts_server_setting_save(store.get(), &error));  // no file name yet
    EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT));
    g_clear_error(&error);
    // The load fails but still leaves the store with the path, which is why the save that failed
    // above succeeds below.
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(store.get(), path.c_str(), &error));
    EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) << error->message;
    // A GError pointer has to be null again before it is passed to the next call.
    g_clear_error(&error);
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(store.get(), &error));
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_file(parser.get(), path.c_str(), nullptr));
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    EXPECT_EQ(member_names(root), (std::vector<std::string>{"organizations", "groups", "servers"}));
    // Empty lists are written as empty arrays and not left out.
    for (const char* m : {"organizations", "groups", "servers"})
        EXPECT_EQ(json_array_get_length(json_object_get_array_member(root, m)), 0u);
    // A missing file is not an unreadable one, so there was nothing to keep aside.
    EXPECT_FALSE(g_file_test((path + ".damaged").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(ServerSettingTest, ReadingIsLenientOnlyWhereTheFormatAllows) {
    // Only "servers"; unknown members anywhere; members in any order; a port above 16 bits; null strings.
    write_file(path, R"({"future": {"x": [1, 2]},
        "servers": [{"title": "t", "unknown": [{}], "port": 70000, "uuid": "U", "ssh-using": true, "driver": null}]})");
    auto store = adopt(corvane_providers_contracts_server_setting_new());
    int notified = 0;
    // Connected without a property name, so changes of all the store's properties are counted
    // together.
    on(store.get(), "notify", [&](GObject*, GParamSpec*) { ++notified; });
    int changed = 0;
    on(store.get(), "changed", [&](Store*) { ++changed; });
    GError* error = nullptr;
    ASSERT_TRUE(corvane_providers_contracts_server_setting_load(store.get(), path.c_str(), &error)) << error->message;
    // Three notifications come although the file holds just "servers", and the two lists it lacks
    // end up empty. "changed" stays silent on load; append and remove emit it.
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(size_of(corvane_providers_contracts_server_setting_get_organizations(store.get())), 0);
    EXPECT_EQ(size_of(corvane_providers_contracts_server_setting_get_groups(store.get())), 0);
    auto s = item<Server>(corvane_providers_contracts_server_setting_get_servers(store.get()), 0);
    EXPECT_STREQ(corvane_providers_contracts_server_get_title(s.get()), "t");
    EXPECT_STREQ(corvane_providers_contracts_server_get_uuid(s.get()), "U");
    // The port is cut to 16 bits: 70000 - 65536 = 4464. Numbers outside the unsigned 32-bit range
    // are refused instead, as the next test shows.
    EXPECT_EQ(corvane_providers_contracts_server_get_port(s.get()), 4464);
    EXPECT_TRUE(corvane_providers_contracts_server_get_ssh_using(s.get()));
    // A null in the file is stored as null, while a member that is missing leaves the value a new
    // profile starts with.
    EXPECT_EQ(corvane_providers_contracts_server_get_driver(s.get()), nullptr);
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssl_mode(s.get()), "require");  // missing: new-profile value
    EXPECT_EQ(corvane_providers_contracts_server_get_ssh_port(s.get()), 22);
}

TEST_F(ServerSettingTest, DamagedOrHostileFilesAreRefusedAndLeftAlone) {
    // Marks rows whose error code is not compared. It cannot be mistaken for the codes in use, -2
    // for a refusal and 0 for a file that loads.
    const int any = G_MININT;
    const GQuark setting = CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR;
    // One byte more than 64 KiB: refused as a title, but accepted inside an unknown member.
    const std::string long_text(64 * 1024 + 1, 'x');
    // Valid JSON, but 200000 arrays deep, which could exhaust the stack of a parser that calls
    // itself for each level. It is refused even though it sits in an unknown member.
    const std::string deep = "{\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    struct Case { const char* name; std::string content; GQuark domain; int code; };
    // Text that is not JSON reports the parser's own error domain. An empty file, text that is not
    // UTF-8 and well-formed JSON of the wrong shape report the store's domain with -2. The wrong
    // types stand at different depths, down to a host inside a group inside an organization, so a
    // check of the top level alone would not pass.
    const Case cases[] = {
        {"empty file", "", setting, -2},
        {"blank file", " \n\t ", setting, -2},
        {"array root", "[]", setting, -2},
        {"string root", "\"servers\"", setting, -2},
        {"not JSON", "{\"servers\": [", JSON_PARSER_ERROR, any},
        {"garbage", "\x01\x02servers", JSON_PARSER_ERROR, any},
        {"not UTF-8", "{\"servers\": [{\"title\": \"\xff\xfe\"}]}", setting, -2},
        {"servers not an array", R"({"servers": 5})", setting, -2},
        {"groups an object", R"({"groups": {"name": "g"}})", setting, -2},
        {"profile not an object", R"({"servers": [5]})", setting, -2},
        {"group not an object", R"({"groups": ["g"]})", setting, -2},
        {"port as text", R"({"servers": [{"port": "5432"}]})", setting, -2},
        {"port negative", R"({"servers": [{"port": -1}]})", setting, -2},
        {"port beyond 32 bits", R"({"servers": [{"port": 4294967296}]})", setting, -2},
        {"port fractional", R"({"servers": [{"port": 5432.5}]})", setting, -2},
        {"switch as text", R"({"servers": [{"ssl-using": "true"}]})", setting, -2},
        {"title a number", R"({"servers": [{"title": 1}]})", setting, -2},
        {"password an object", R"({"servers": [{"password": {"a": 1}}]})", setting, -2},
        {"databases a string", R"({"servers": [{"databases": "postgres"}]})", setting, -2},
        {"database a number", R"({"servers": [{"databases": ["a", 2]}]})", setting, -2},
        {"group name a number", R"({"groups": [{"name": 3, "servers": []}]})", setting, -2},
        {"group servers a string", R"({"groups": [{"name": "g", "servers": "x"}]})", setting, -2},
        {"nested profile damaged", R"({"organizations": [{"name": "o", "groups": [{"servers": [{"host": []}]}]}]})",
         setting, -2},
        {"huge title", "{\"servers\": [{\"title\": \"" + long_text + "\"}]}", setting, -2},
        {"long text in an unknown member is ignored", "{\"servers\": [], \"x\": \"" + long_text + "\"}", setting, 0},
        {"deep nesting", deep, setting, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, c.content);
        // A new tree for each row, so that nothing one file might have changed carries over to the
        // next.
        Tree t;
        // Borrowed from the store. The address is compared after the load to show that the list
        // was not even swapped for an equal one.
        GeeArrayList* before = corvane_providers_contracts_server_setting_get_servers(t.store.get());
        GError* error = nullptr;
        gboolean ok = corvane_providers_contracts_server_setting_load(t.store.get(), path.c_str(), &error);
        if (c.code == 0) {  // unknown members are ignored whatever they hold
            EXPECT_TRUE(ok);
            g_clear_error(&error);
            continue;
        }
        // ASSERT ends the whole test here, so the rows after a file that was wrongly accepted are
        // not run.
        ASSERT_FALSE(ok);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain, c.domain) << error->message;
        if (c.code != any) {
            EXPECT_EQ(error->code, c.code);
        }
        // The message is the same whatever was wrong with the file.
        if (c.domain == setting) {
            EXPECT_STREQ(error->message, "Failed to load database setting file.");
        }
        g_clear_error(&error);
        // The tree and the file are as they were.
        EXPECT_EQ(corvane_providers_contracts_server_setting_get_servers(t.store.get()), before);
        EXPECT_EQ(item<Server>(before, 0).get(), t.d.get());
        EXPECT_EQ(size_of(corvane_providers_contracts_server_setting_get_organizations(t.store.get())), 1);
        EXPECT_EQ(read_file(path), c.content);
    }
}

TEST_F(ServerSettingTest, SpecialAndOversizedFilesAreRefusedWithoutReadingThem) {
    auto store = adopt(corvane_providers_contracts_server_setting_new());
    GError* error = nullptr;
    // A FIFO would block a plain read; a folder is not a file.
    std::string fifo = dir.file("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(store.get(), fifo.c_str(), &error));
    // Just the domain is fixed here, not the code within it.
    EXPECT_EQ(error->domain, G_FILE_ERROR);
    g_clear_error(&error);
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(store.get(), dir.path().c_str(), &error));
    EXPECT_EQ(error->domain, G_FILE_ERROR);
    g_clear_error(&error);
    // More than a profile file could ever hold.
    std::string big = "{\"servers\": []}" + std::string(17 * 1024 * 1024, ' ');
    write_file(path, big);
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(store.get(), path.c_str(), &error));
    EXPECT_TRUE(g_error_matches(error, CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR, -2));
    g_clear_error(&error);
    EXPECT_EQ(read_file(path).size(), big.size());
}

TEST_F(ServerSettingTest, SaveAfterAFailedLoadKeepsTheUnreadableFile) {
    // Breaks off in the middle of a profile, like a file whose writing was interrupted.
    const std::string damaged = "{\"servers\": [{\"title\": \"precious\", ";
    write_file(path, damaged);
    Tree t;
    // The failed load gives the store its file name and also makes the next save keep the old
    // content under a second name before it replaces the file.
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(t.store.get(), path.c_str(), nullptr));
    GError* error = nullptr;
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(t.store.get(), &error)) << error->message;
    EXPECT_EQ(read_file(path + ".damaged"), damaged);
    // Later saves overwrite as usual and the kept copy stays.
    write_file(path + ".damaged", "kept");
    // The marker text would be replaced if this save kept a copy again. It stays because the first
    // save already put a readable file in place.
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(t.store.get(), &error));
    EXPECT_EQ(read_file(path + ".damaged"), "kept");
    auto back = adopt(corvane_providers_contracts_server_setting_new());
    EXPECT_TRUE(corvane_providers_contracts_server_setting_load(back.get(), path.c_str(), nullptr));
    // The one top-level profile of the tree, which shows that the damaged file was replaced by the
    // store's own content.
    EXPECT_EQ(size_of(corvane_providers_contracts_server_setting_get_servers(back.get())), 1);
}

TEST_F(ServerSettingTest, PasswordsAreSealedOrNothingIsWritten) {
    Tree t;
    // Loading comes before the file is written: the store gets its name from a missing file, and
    // the text written next is then the old content that a failed save must leave alone.
    ASSERT_FALSE(corvane_providers_contracts_server_setting_load(t.store.get(), path.c_str(), nullptr));
    write_file(path, "{\"servers\": []}");
    // Sets each of the three kinds of password, in a profile deep in the tree and in one at the
    // top, so that sealing has to reach both places.
    g_object_set(t.b.get(), "password", "pw-b", "ssl-password", "pw-ssl", nullptr);
    g_object_set(t.d.get(), "ssh-password", "pw-ssh", nullptr);
    GError* error = nullptr;

    // Without a seal function, and with one that fails: an error, and the old file stays.
    for (auto func : {CorvaneProvidersContractsServerSettingSealFunc(nullptr), failing_seal}) {
        corvane_providers_contracts_server_setting_set_seal_func(func);
        EXPECT_FALSE(corvane_providers_contracts_server_setting_save(t.store.get(), &error));
        ASSERT_NE(error, nullptr);
        g_clear_error(&error);
        EXPECT_EQ(read_file(path), "{\"servers\": []}");
    }

    corvane_providers_contracts_server_setting_set_seal_func(test_seal);
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(t.store.get(), &error));
    std::string text = read_file(path);
    // The reversed form contains none of these texts, so finding one would mean that a password
    // was written as it stands.
    for (const char* secret : {"pw-b", "pw-ssl", "pw-ssh"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("sealed:b-wp"), std::string::npos);
    EXPECT_STREQ(corvane_providers_contracts_server_get_password(t.b.get()), "pw-b");  // the tree is not changed
    // Empty passwords stay empty, sealed ones are not sealed again.
    auto back = adopt(corvane_providers_contracts_server_setting_new());
    ASSERT_TRUE(corvane_providers_contracts_server_setting_load(back.get(), path.c_str(), nullptr));
    auto d = item<Server>(corvane_providers_contracts_server_setting_get_servers(back.get()), 0);
    // "pw-ssh" reversed is "hss-wp". Loading does not undo the seal; the store holds the sealed
    // text from then on.
    EXPECT_STREQ(corvane_providers_contracts_server_get_ssh_password(d.get()), "sealed:hss-wp");
    EXPECT_STREQ(corvane_providers_contracts_server_get_password(d.get()), "");
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(back.get(), nullptr));
    // Byte for byte the same: sealing the loaded text once more would have changed it.
    EXPECT_EQ(read_file(path), text);
}

TEST_F(ServerSettingTest, AppendAndRemoveChooseTheListByName) {
    Tree t;
    Store* store = t.store.get();
    int changed = 0;
    on(store, "changed", [&](Store*) { ++changed; });
    GeeArrayList* top = corvane_providers_contracts_server_setting_get_servers(store);
    GeeArrayList* g1 = corvane_providers_contracts_server_group_get_servers(t.g1.get());
    GeeArrayList* g2 = corvane_providers_contracts_server_group_get_servers(t.g2.get());
    // The list is where a profile has to land for that pair of group and organization names.
    struct Case { const char* group; const char* org; GeeArrayList* list; };
    const Case cases[] = {
        {"G1", "Org", g1},   // group of the organization
        {"G2", "", g2},      // top-level group
        {"", "Org", top},    // no group name: top level even with an organization
        {"G2", "Org", top},  // a top-level group is not tried when the organization was found
        {"G2", "None", g2},  // an unknown organization falls back to the top-level groups
        {"G9", "", top},     // unknown group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.org);
        auto s = profile("new");
        // The size before the append is also the index at which the new profile must appear.
        gint before = size_of(c.list);
        changed = 0;
        corvane_providers_contracts_server_setting_append(store, s.get(), c.group, c.org);
        EXPECT_EQ(changed, 1);
        ASSERT_EQ(size_of(c.list), before + 1);
        EXPECT_EQ(item<Server>(c.list, before).get(), s.get());
        // Removing by identity: an equal copy is not removed, and "changed" comes all the same.
        auto copy = adopt(corvane_providers_contracts_server_clone(s.get(), FALSE));
        corvane_providers_contracts_server_setting_remove(store, copy.get(), c.group, c.org);
        EXPECT_EQ(size_of(c.list), before + 1);
        corvane_providers_contracts_server_setting_remove(store, s.get(), c.group, c.org);
        EXPECT_EQ(size_of(c.list), before);
        // One from the append and two from the removals, including the one that found nothing.
        EXPECT_EQ(changed, 3);
    }
}

TEST_F(ServerSettingTest, UniteServersListsTheTreeInOrder) {
    auto empty = adopt(corvane_providers_contracts_server_setting_new());
    // Starts at -1, so a zero afterwards must have been written by the call.
    gint n = -1;
    auto** none = corvane_providers_contracts_server_setting_unite_servers(empty.get(), &n);
    EXPECT_EQ(n, 0);
    // Even an empty tree gives an array that the caller has to free, not null.
    ASSERT_NE(none, nullptr);
    g_free(none);

    Tree t;
    // Puts a in the top-level list as well as in its group, so the result shows that duplicates
    // are kept.
    add(corvane_providers_contracts_server_setting_get_servers(t.store.get()), t.a.get());  // a stands twice
    auto** all = corvane_providers_contracts_server_setting_unite_servers(t.store.get(), &n);
    ASSERT_EQ(n, 5);
    // The organization's groups come first, then the top-level groups, then the top-level
    // profiles.
    Server* expected[] = {t.a.get(), t.b.get(), t.c.get(), t.d.get(), t.a.get()};
    for (gint i = 0; i < n; ++i) EXPECT_EQ(all[i], expected[i]) << i;
    EXPECT_EQ(G_OBJECT(t.b.get())->ref_count, 3u);  // ours, the group's, the array's
    // The array holds a reference to each element, so the elements are released one by one before
    // the array itself. The count above is read before this loop, while the array's reference is
    // still there.
    for (gint i = 0; i < n; ++i) g_object_unref(all[i]);
    g_free(all);
}

TEST_F(ServerSettingTest, JsonSerializableGivesTheSameTree) {
    Tree t;
    gsize length = 0;
    // Goes through json-glib's general object functions instead of the store's own save and load,
    // so no file or file name is involved.
    gchar* data = json_gobject_to_data(G_OBJECT(t.store.get()), &length);
    GError* error = nullptr;
    auto back = adopt(CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING(
        json_gobject_from_data(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING, data, gssize(length), &error)));
    g_free(data);
    // The message is read when the result is null, which is when json-glib has set the error.
    ASSERT_TRUE(back) << error->message;
    gint n = 0, m = 0;
    auto** a = corvane_providers_contracts_server_setting_unite_servers(t.store.get(), &n);
    auto** b = corvane_providers_contracts_server_setting_unite_servers(back.get(), &m);
    ASSERT_EQ(n, m);
    // Both trees are flattened in the same order, so profiles at equal positions must match. Each
    // array owns its references, so both are released here.
    for (gint i = 0; i < n; ++i) {
        expect_same_profile(a[i], b[i]);
        g_object_unref(a[i]);
        g_object_unref(b[i]);
    }
    g_free(a);
    g_free(b);
}
