/*
 * Checks how passwords are encrypted and decrypted as single texts, as the secrets of one profile,
 * and in the saved servers file. The fixture points the process-wide cipher at a temporary key
 * folder, where the first encryption makes a key file that later calls read. Tests then delete
 * that file or switch folders between steps to play out a lost or a different key. The order of
 * steps therefore matters: something must be encrypted before there is a key to lose, and a store
 * must be given its path by a load before it can save.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <gee.h>
#include <glib/gstdio.h>

#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::TempDir;
using corvane::test::read_file;

namespace {

using Server = CorvaneProvidersContractsServer;

// Points the process-wide cipher at a private key folder for the test.
class PasswordHelperTest : public ::testing::Test {
protected:
    // A new fixture object is made for each test, so each starts with its own folder and no key
    // from the test before.
    void SetUp() override { use_key_folder(keys.path()); }
    // Runs before the fixture's members are destroyed, so the cipher is turned away from the
    // folder while that still exists.
    void TearDown() override { use_key_folder(""); }
    // Also called in the middle of a test; the next encryption or decryption then uses the new
    // folder.
    static void use_key_folder(const std::string& folder) {
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
            corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), folder.c_str());
    }
    std::string key_file() const { return keys.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME); }
    TempDir keys;
};

// A failure is recorded but does not end the test: the caller gets "" and goes on. The message is
// read only when there is no result, which is when the error is set.
std::string encrypt(const char* plain) {
    GError* error = nullptr;
    CString out(corvane_brennic_helpers_password_helper_encrypt_text(plain, &error));
    EXPECT_TRUE(out) << error->message;
    g_clear_error(&error);
    return out ? out.get() : "";
}

std::string decrypt(const std::string& stored) {
    GError* error = nullptr;
    CString out(corvane_brennic_helpers_password_helper_decrypt_text(stored.c_str(), &error));
    EXPECT_TRUE(out) << error->message;
    g_clear_error(&error);
    return out ? out.get() : "";
}

// Holds copies, so a set taken before a change can be compared with one taken after it. A
// std::string cannot be made from a null pointer, so the profile must have all three secrets set.
struct Secrets { std::string db, ssh, ssl; };
Secrets secrets_of(Server* s) {
    return {corvane_providers_contracts_server_get_password(s), corvane_providers_contracts_server_get_ssh_password(s),
            corvane_providers_contracts_server_get_ssl_password(s)};
}

Ref<Server> profile(const char* title, const char* db, const char* ssh, const char* ssl) {
    auto s = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    // These arguments are variadic and are not converted, so each must be written in the type its
    // property expects, and the list must end with a null pointer.
    g_object_set(s.get(), "title", title, "host", "db.example.org", "port", 5432u, "password", db, "ssh-password", ssh,
                 "ssl-password", ssl, nullptr);
    return s;
}

}  // namespace

// The last text begins like an encrypted value but is too short to be one, so it must count as
// plain and be encrypted like the others.
TEST_F(PasswordHelperTest, TextRoundTripNeverEncryptsTwice) {
    for (const char* plain : {"p", "correct horse battery staple", "\u00e4\u00f6\u00fc \u5bc6\u7801", "$AES256GCM$short"}) {
        std::string stored = encrypt(plain);
        EXPECT_TRUE(g_str_has_prefix(stored.c_str(), CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX)) << stored;
        // A single letter such as "p" may turn up in the encrypted text by chance, so only texts
        // longer than 3 bytes are searched for.
        if (std::strlen(plain) > 3) {
            EXPECT_EQ(stored.find(plain), std::string::npos);
        }
        EXPECT_TRUE(corvane_brennic_helpers_password_helper_is_encrypted(stored.c_str()));
        EXPECT_FALSE(corvane_brennic_helpers_password_helper_is_encrypted(plain));
        EXPECT_EQ(encrypt(stored.c_str()), stored);  // already encrypted: unchanged
        EXPECT_EQ(decrypt(stored), plain);
    }
    // Values from older files (in the clear) and empty values pass through.
    EXPECT_EQ(decrypt("plain old password"), "plain old password");
    EXPECT_EQ(encrypt(""), "");
    EXPECT_EQ(decrypt(""), "");
}

TEST_F(PasswordHelperTest, ProfileSecretsChangeTogetherInPlace) {
    auto s = profile("p", "db-secret", "ssh-secret", "");
    ASSERT_TRUE(corvane_brennic_helpers_password_helper_encrypt_password(s.get(), nullptr));
    Secrets stored = secrets_of(s.get());
    EXPECT_TRUE(corvane_brennic_helpers_password_helper_is_encrypted(stored.db.c_str()));
    EXPECT_TRUE(corvane_brennic_helpers_password_helper_is_encrypted(stored.ssh.c_str()));
    EXPECT_EQ(stored.ssl, "");
    ASSERT_TRUE(corvane_brennic_helpers_password_helper_encrypt_password(s.get(), nullptr));
    EXPECT_EQ(secrets_of(s.get()).db, stored.db);  // not encrypted twice

    auto copy = adopt(corvane_providers_contracts_server_clone(s.get(), FALSE));
    ASSERT_TRUE(corvane_brennic_helpers_password_helper_decrypt_password(copy.get(), nullptr));
    Secrets plain = secrets_of(copy.get());
    EXPECT_EQ(plain.db, "db-secret");
    EXPECT_EQ(plain.ssh, "ssh-secret");
    EXPECT_EQ(secrets_of(s.get()).db, stored.db);  // the saved profile keeps its stored form

    // Without the key, decrypting fails clearly and changes nothing.
    g_unlink(key_file().c_str());
    GError* error = nullptr;
    EXPECT_FALSE(corvane_brennic_helpers_password_helper_decrypt_password(s.get(), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING));
    // GLib expects a null error on entry, so it is cleared before the next call that may set it.
    g_clear_error(&error);
    Secrets after = secrets_of(s.get());
    EXPECT_EQ(after.db, stored.db);
    EXPECT_EQ(after.ssh, stored.ssh);
    CString text(corvane_brennic_helpers_password_helper_decrypt_text(stored.db.c_str(), &error));
    EXPECT_FALSE(text);
    g_clear_error(&error);
}

TEST_F(PasswordHelperTest, ServersJsonHoldsNoPasswordInTheClear) {
    TempDir profile_dir;
    std::string path = profile_dir.file("servers.json");
    auto store = adopt(corvane_providers_contracts_server_setting_new());
    // The file does not exist yet, so the load fails, but it is what gives the store its path. The
    // save further down takes no path and writes to this one.
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(store.get(), path.c_str(), nullptr));

    // One profile encrypted by the dialog's route, two still in the clear in memory.
    auto a = profile("a", "alpha-db-pw", "alpha-ssh-pw", "alpha-ssl-pw");
    auto b = profile("b", "bravo-db-pw", "", "bravo-ssl-pw");
    auto c = profile("c", "charlie-db-pw", "charlie-ssh-pw", "");
    ASSERT_TRUE(corvane_brennic_helpers_password_helper_encrypt_password(a.get(), nullptr));
    auto org = adopt(corvane_providers_contracts_organization_new_with_name("Org"));
    auto group = adopt(corvane_providers_contracts_server_group_new_with_name("G"));
    // The collections keep references of their own, so the adopted ones can be released at the end
    // of the test. Both containers are in the tree before append names them.
    gee_collection_add(GEE_COLLECTION(corvane_providers_contracts_server_setting_get_organizations(store.get())), org.get());
    gee_collection_add(GEE_COLLECTION(corvane_providers_contracts_organization_get_groups(org.get())), group.get());
    corvane_providers_contracts_server_setting_append(store.get(), a.get(), "G", "Org");
    corvane_providers_contracts_server_setting_append(store.get(), b.get(), "", "");
    corvane_providers_contracts_server_setting_append(store.get(), c.get(), "G", "Org");

    GError* error = nullptr;
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(store.get(), &error)) << error->message;
    // The raw bytes are searched, not the parsed values, so a password would be found wherever in
    // the file it stood. The last pattern, "-pw", ends every password used here.
    const std::string bytes = read_file(path);
    for (const char* pw : {"alpha-db-pw", "alpha-ssh-pw", "alpha-ssl-pw", "bravo-db-pw", "bravo-ssl-pw",
                           "charlie-db-pw", "charlie-ssh-pw", "-pw"})
        EXPECT_EQ(bytes.find(pw), std::string::npos) << pw;
    EXPECT_EQ(secrets_of(b.get()).db, "bravo-db-pw");  // saving does not change the tree

    // Read back: the same profiles, the secrets in their stored form and decrypting to the originals.
    auto back = adopt(corvane_providers_contracts_server_setting_new());
    // A fresh store is used, so everything checked below must have come from the file.
    ASSERT_TRUE(corvane_providers_contracts_server_setting_load(back.get(), path.c_str(), &error)) << error->message;
    gint n = 0;
    // The caller owns the array and a reference to each profile in it: the loop releases the
    // profiles one by one, and the array is freed after it.
    auto** all = corvane_providers_contracts_server_setting_unite_servers(back.get(), &n);
    ASSERT_EQ(n, 3);
    Server* originals[] = {a.get(), c.get(), b.get()};  // organization's group first, then the top level
    for (gint i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(corvane_providers_contracts_server_get_uuid(all[i]), corvane_providers_contracts_server_get_uuid(originals[i]));
        EXPECT_STREQ(corvane_providers_contracts_server_get_host(all[i]), "db.example.org");
        EXPECT_EQ(corvane_providers_contracts_server_get_port(all[i]), 5432);
        // Only the first profile was encrypted before the save, so only its stored text can be
        // compared. The other two are still in the clear in memory and were encrypted on the way
        // to the file.
        if (i == 0) {
            Secrets held = secrets_of(a.get()), read = secrets_of(all[i]);
            EXPECT_EQ(read.db, held.db);  // already encrypted values are written as they are
            EXPECT_EQ(read.ssl, held.ssl);
        }
        // A clone is decrypted so that the original stays as it is. For the two profiles held in
        // the clear this changes nothing, as plain values pass through.
        auto expected = adopt(corvane_providers_contracts_server_clone(originals[i], FALSE));
        ASSERT_TRUE(corvane_brennic_helpers_password_helper_decrypt_password(expected.get(), nullptr));
        ASSERT_TRUE(corvane_brennic_helpers_password_helper_decrypt_password(all[i], nullptr));
        Secrets want = secrets_of(expected.get()), got = secrets_of(all[i]);
        EXPECT_EQ(got.db, want.db);
        EXPECT_EQ(got.ssh, want.ssh);
        EXPECT_EQ(got.ssl, want.ssl);
        g_object_unref(all[i]);
    }
    g_free(all);

    // With another key the stored passwords give an error, not garbage.
    TempDir other_keys;
    use_key_folder(other_keys.path());
    // Needed so that the new folder has a key at all. Without it the decryption below would fail
    // because the key is missing, not because it is the wrong one.
    encrypt("makes the other key");
    auto again = adopt(corvane_providers_contracts_server_setting_new());
    ASSERT_TRUE(corvane_providers_contracts_server_setting_load(again.get(), path.c_str(), nullptr));
    auto** reread = corvane_providers_contracts_server_setting_unite_servers(again.get(), &n);
    // The first profile is again the one from the organization's group, whose passwords were
    // encrypted with the key in the first folder.
    EXPECT_FALSE(corvane_brennic_helpers_password_helper_decrypt_password(reread[0], &error));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error->message).find("key does not match"), std::string::npos) << error->message;
    g_clear_error(&error);
    for (gint i = 0; i < n; ++i) g_object_unref(reread[i]);
    g_free(reread);
}

// The save must fail as a whole: the error names the key folder, and no file is left behind that
// could hold the password in the clear.
TEST_F(PasswordHelperTest, WithoutAKeyFolderNothingIsSaved) {
    use_key_folder("");
    TempDir profile_dir;
    std::string path = profile_dir.file("servers.json");
    auto store = adopt(corvane_providers_contracts_server_setting_new());
    // Expected to fail, as there is no file yet; it is called to give the store its path.
    EXPECT_FALSE(corvane_providers_contracts_server_setting_load(store.get(), path.c_str(), nullptr));
    auto s = profile("p", "pw-in-clear", "", "");
    corvane_providers_contracts_server_setting_append(store.get(), s.get(), "", "");
    GError* error = nullptr;
    EXPECT_FALSE(corvane_providers_contracts_server_setting_save(store.get(), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER);
    g_clear_error(&error);
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

// The key file went missing while servers.json holds passwords sealed with it: they are found and
// named, no key is made for looking, and a save keeps them byte for byte (never sealed again).
TEST_F(PasswordHelperTest, PasswordsOfALostKeyAreReportedAndKeptAsTheyAre) {
    TempDir profile_dir;
    std::string path = profile_dir.file("servers.json");
    auto store = adopt(corvane_providers_contracts_server_setting_new());
    corvane_providers_contracts_server_setting_load(store.get(), path.c_str(), nullptr);
    auto sealed = profile("old", "pw-old", "", "");
    auto plain = profile("none", "", "", "");
    corvane_providers_contracts_server_setting_append(store.get(), sealed.get(), "", "");
    corvane_providers_contracts_server_setting_append(store.get(), plain.get(), "", "");
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(store.get(), nullptr));
    // The save made the key file when it encrypted "pw-old", so deleting it must succeed;
    // otherwise the rest would not test a lost key.
    ASSERT_EQ(g_unlink(key_file().c_str()), 0);

    auto loaded = adopt(corvane_providers_contracts_server_setting_new());
    ASSERT_TRUE(corvane_providers_contracts_server_setting_load(loaded.get(), path.c_str(), nullptr));
    gint n = 0;
    auto** all = corvane_providers_contracts_server_setting_unite_servers(loaded.get(), &n);
    ASSERT_EQ(n, 2);
    // Copied before anything is saved again, to be looked for in the new file afterwards.
    std::string stored = corvane_providers_contracts_server_get_password(all[0]);
    gchar* reason = nullptr;
    // Returns a list that ends with a null pointer and is freed by its holder. The profile without
    // a password has nothing to decrypt and is not named. The reason is a separate string that the
    // test must free.
    StrV titles(corvane_brennic_helpers_password_helper_unreadable_profiles(all, n, &reason));
    ASSERT_TRUE(titles.get()[0]);
    EXPECT_STREQ(titles.get()[0], "old");
    EXPECT_EQ(titles.get()[1], nullptr);
    ASSERT_TRUE(reason);
    EXPECT_NE(std::string(reason).find("missing"), std::string::npos) << reason;
    g_free(reason);
    EXPECT_FALSE(g_file_test(key_file().c_str(), G_FILE_TEST_EXISTS));
    // Saved again (a new key is made for the new password), the old value is written as it was.
    corvane_providers_contracts_server_set_password(all[1], "pw-new");
    ASSERT_TRUE(corvane_providers_contracts_server_setting_save(loaded.get(), nullptr));
    EXPECT_NE(read_file(path).find(stored), std::string::npos);
    // A key exists again, but not the one that sealed "pw-old", so the profile is still reported,
    // now with a key that does not fit in place of a missing one. The reason may be left out by
    // passing null, and reset frees the earlier list.
    titles.reset(corvane_brennic_helpers_password_helper_unreadable_profiles(all, n, nullptr));
    ASSERT_TRUE(titles.get()[0]);
    EXPECT_STREQ(titles.get()[0], "old");
    for (gint i = 0; i < n; i++) g_object_unref(all[i]);
    g_free(all);
}
