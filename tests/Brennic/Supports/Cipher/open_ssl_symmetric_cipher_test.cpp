/*
 * Seals and opens texts through the cipher's interface and checks both the results and the key
 * file it leaves on disk. Each test points an instance at a folder of its own, encrypts first so
 * that a key exists there, then decrypts with the same instance, another one, or after changing
 * the key file. Instances share state only through that folder, or through the default instance
 * when they were given none, so the order of sealing, altering and opening decides which error is
 * expected.
 */
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <thread>

#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Common/ref.hpp"
#include "tests/Brennic/Supports/Cipher/cipher_test_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::TempDir;
using corvane::test::read_file;
using corvane::test::write_file;
using corvane::test::bytes;
using corvane::test::Opened;
using corvane::test::open_with;
using corvane::test::seal_with;

namespace {

using Cipher = CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher;

Ref<Cipher> cipher_in(const std::string& folder) {
    auto c = adopt(corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_new());
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(c.get(), folder.c_str());
    return c;
}

// The result is borrowed from c and is usable only while that reference lives.
CorvaneBrennicContractsCipherISymmetricCipher* iface(const Ref<Cipher>& c) {
    return CORVANE_BRENNIC_CONTRACTS_CIPHER_ISYMMETRIC_CIPHER(c.get());
}

std::string seal(const Ref<Cipher>& c, const std::string& plain) {
    return seal_with(corvane_brennic_contracts_cipher_isymmetric_cipher_encrypt, iface(c), plain);
}

Opened open_sealed(const Ref<Cipher>& c, const std::string& sealed) {
    return open_with(corvane_brennic_contracts_cipher_isymmetric_cipher_decrypt, iface(c), sealed);
}

// The default instance is shared by the whole process, so its folder is reset after each test;
// otherwise the next test that counts on having no folder would find this one's.
class DefaultFolder : public ::testing::Test {
protected:
    void TearDown() override {
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
            corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(), "");
    }
};

}  // namespace

TEST(OpenSSLSymmetricCipher, RoundTripWithARandomPrivateKey) {
    TempDir dir;
    std::string folder = dir.file("profile");  // made on first use
    auto c = cipher_in(folder);
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: 11 bytes up to the second space and 3 for the last character make 14.
    std::string binary("\0\x01\xff secret \xe2\x82\xac", 14);
    for (const std::string& plain : {std::string(), std::string("p@ss word"), binary, std::string(100000, 'z')}) {
        std::string sealed = seal(c, plain);
        // The sealed form is longer by a fixed amount whatever the input: the empty text gives 29
        // bytes, the 14-byte one 43.
        EXPECT_EQ(sealed.size(), plain.size() + 29);
        // Searching for the empty text finds it at position 0, so that input has to skip this
        // check.
        if (plain.size() >= 4) {
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        Opened o = open_sealed(c, sealed);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.text, plain);
    }
    // A fresh nonce each time.
    EXPECT_NE(seal(c, "same"), seal(c, "same"));

    std::string key_path = folder + "/" CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME;
    struct stat st {};
    ASSERT_EQ(stat(key_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // No leftovers from writing the key.
    GDir* d = g_dir_open(folder.c_str(), 0, nullptr);
    // g_dir_read_name leaves out the dot entries, so a count of 1 means the key file is alone.
    int entries = 0;
    while (g_dir_read_name(d)) ++entries;
    g_dir_close(d);
    EXPECT_EQ(entries, 1);

    // Another instance on the same folder uses the same key; one on another folder has its own.
    EXPECT_TRUE(open_sealed(cipher_in(folder), seal(c, "shared")).ok);
    TempDir other;
    // Sealed only for its effect: the first encryption creates the key that the next line
    // compares.
    seal(cipher_in(other.path()), "x");
    EXPECT_NE(read_file(other.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME)), read_file(key_path));
}

TEST(OpenSSLSymmetricCipher, WrongMissingOrDamagedKeysGiveClearErrors) {
    TempDir dir, other_dir, empty_dir;
    auto c = cipher_in(dir.path());
    std::string sealed = seal(c, "secret");
    std::string key_path = dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME);
    const std::string key = read_file(key_path);

    // Another folder's key.
    auto other = cipher_in(other_dir.path());
    // Gives this folder a key of its own; without it the decryption below would fail for a missing
    // key, not a wrong one.
    seal(other, "x");
    Opened o = open_sealed(other, sealed);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA);
    EXPECT_NE(o.message.find("key does not match"), std::string::npos) << o.message;

    // No key at all: an error, and decrypting never makes a key.
    auto none = cipher_in(empty_dir.path());
    o = open_sealed(none, sealed);
    EXPECT_EQ(o.code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING);
    EXPECT_NE(o.message.find("missing"), std::string::npos) << o.message;
    EXPECT_FALSE(g_file_test(empty_dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME).c_str(), G_FILE_TEST_EXISTS));

    // Altered or cut data.
    for (size_t at : {size_t(0), size_t(5), sealed.size() - 1}) {
        std::string altered = sealed;
        altered[at] ^= 0x01;
        EXPECT_EQ(open_sealed(c, altered).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA) << at;
    }
    // 20 bytes are fewer than the 29 that even an empty text takes.
    EXPECT_EQ(open_sealed(c, sealed.substr(0, 20)).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA);

    // A damaged key file is reported and never replaced, neither by decrypting nor by encrypting.
    write_file(key_path, key.substr(0, 31));
    // This instance has already used the good key, so the error also shows that the file is looked
    // at again on a later call.
    EXPECT_EQ(open_sealed(c, sealed).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID);
    GError* error = nullptr;
    Bytes in = bytes("new");
    EXPECT_EQ(corvane_brennic_contracts_cipher_isymmetric_cipher_encrypt(iface(c), in.get(), &error), nullptr);
    EXPECT_EQ(error->code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID);
    g_clear_error(&error);
    EXPECT_EQ(read_file(key_path), key.substr(0, 31));

    // A key file that is a link is not followed.
    g_unlink(key_path.c_str());
    std::string elsewhere = other_dir.file("moved.key");
    // The target holds the right key, so being a link is the only reason left for the refusal.
    write_file(elsewhere, key);
    ASSERT_EQ(symlink(elsewhere.c_str(), key_path.c_str()), 0);
    EXPECT_EQ(open_sealed(c, sealed).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID);

    // The real key back, with a mode others may read: it works and is made private again.
    g_unlink(key_path.c_str());
    write_file(key_path, key);
    g_chmod(key_path.c_str(), 0644);
    // Decrypting alone is enough to bring the mode from 0644 back to 0600.
    o = open_sealed(c, sealed);
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.text, "secret");
    struct stat st {};
    stat(key_path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DefaultFolder, InstancesWithoutAFolderShareTheDefaultOne) {
    auto c = adopt(corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_new());
    GError* error = nullptr;
    Bytes in = bytes("x");
    // Neither this instance nor the default one has a folder yet, so there is nowhere to keep a
    // key.
    EXPECT_EQ(corvane_brennic_contracts_cipher_isymmetric_cipher_encrypt(iface(c), in.get(), &error), nullptr);
    EXPECT_TRUE(g_error_matches(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER));
    g_clear_error(&error);

    TempDir dir;
    auto* def = corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default();
    EXPECT_EQ(def, corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default());
    // The folder is set after c was made, and c still uses it below: the default is looked up when
    // needed, not at construction.
    g_object_set(def, "key-folder", dir.path().c_str(), nullptr);
    std::string sealed = seal(c, "via default folder");
    EXPECT_TRUE(g_file_test(dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME).c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(open_sealed(cipher_in(dir.path()), sealed).text, "via default folder");
    // The service container makes its instance with g_object_new; it behaves the same.
    auto made = adopt(static_cast<Cipher*>(g_object_new(CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_SYMMETRIC_CIPHER, nullptr)));
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(made.get(), CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_ISYMMETRIC_CIPHER));
    EXPECT_EQ(open_sealed(made, sealed).text, "via default folder");
}

TEST(OpenSSLSymmetricCipher, ConcurrentFirstUseAgreesOnOneKey) {
    TempDir dir;
    constexpr int kThreads = 8;
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<std::string> sealed(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            auto c = cipher_in(dir.path());  // separate instances, as separate processes would be
            sealed[i] = seal(c, "t" + std::to_string(i));
        });
    for (auto& t : threads) t.join();
    // A new instance takes the key that ended up on disk; a thread that had sealed with a
    // different one would leave a text that does not open here.
    auto c = cipher_in(dir.path());
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(open_sealed(c, sealed[i]).text, "t" + std::to_string(i));
}
