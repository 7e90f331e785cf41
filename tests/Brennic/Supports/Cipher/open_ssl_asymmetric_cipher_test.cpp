#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include "Brennic/Supports/Cipher/open_ssl_asymmetric_cipher.hpp"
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

using Cipher = CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher;

Ref<Cipher> cipher_in(const std::string& folder) {
    auto c = adopt(corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_new());
    corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_set_key_folder(c.get(), folder.c_str());
    return c;
}

CorvaneBrennicContractsCipherIAsymmetricCipher* iface(const Ref<Cipher>& c) {
    return CORVANE_BRENNIC_CONTRACTS_CIPHER_IASYMMETRIC_CIPHER(c.get());
}

std::string seal(const Ref<Cipher>& c, const std::string& plain) {
    return seal_with(corvane_brennic_contracts_cipher_iasymmetric_cipher_encrypt, iface(c), plain);
}

Opened open_sealed(const Ref<Cipher>& c, const std::string& sealed) {
    return open_with(corvane_brennic_contracts_cipher_iasymmetric_cipher_decrypt, iface(c), sealed);
}

// Format byte, one-time public key, nonce and tag.
constexpr size_t kOverhead = 1 + 32 + 12 + 16;

}  // namespace

// Texts sealed with the user's key pair open again with it, and only with it; the private key is
// made once, kept private, and never shows in what is sealed.
TEST(OpenSSLAsymmetricCipher, RoundTripWithTheUsersOwnKeyPair) {
    TempDir dir;
    const std::string folder = dir.file("profile");  // made on first use
    auto c = cipher_in(folder);
    const std::string binary("\0\x01\xff secret \xe2\x82\xac", 14);
    for (const std::string& plain : {std::string(), std::string("p@ss word"), binary, std::string(100000, 'z')}) {
        const std::string sealed = seal(c, plain);
        EXPECT_EQ(sealed.size(), plain.size() + kOverhead);
        if (plain.size() >= 4) {
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        const Opened o = open_sealed(c, sealed);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.text, plain);
    }
    // A one-time key pair and a fresh nonce each time.
    const std::string first = seal(c, "same"), second = seal(c, "same");
    EXPECT_NE(first.substr(1, 32), second.substr(1, 32));
    EXPECT_NE(first, second);

    const std::string key_path = folder + "/" CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME;
    struct stat st {};
    ASSERT_EQ(stat(key_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    const std::string private_key = read_file(key_path);
    EXPECT_EQ(first.find(private_key), std::string::npos);

    // Another instance on the same folder opens it; the key pair of another folder does not.
    EXPECT_EQ(open_sealed(cipher_in(folder), first).text, "same");
    TempDir other;
    auto stranger = cipher_in(other.path());
    seal(stranger, "x");
    const Opened o = open_sealed(stranger, first);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA);
}

// A damaged box is refused whichever part was changed, as is a cut one or one of another form;
// without its key file nothing opens, and opening never makes a key.
TEST(OpenSSLAsymmetricCipher, RefusesDamagedBoxesAndMissingKeys) {
    TempDir dir, empty_dir;
    auto c = cipher_in(dir.path());
    const std::string sealed = seal(c, "a secret text");
    struct Case { const char* part; size_t at; };
    for (const Case& k : {Case{"format", 0}, Case{"one-time key", 1}, Case{"one-time key end", 32}, Case{"nonce", 33},
                          Case{"cipher text", 45}, Case{"tag", sealed.size() - 1}}) {
        std::string altered = sealed;
        altered[k.at] ^= 0x01;
        const Opened o = open_sealed(c, altered);
        EXPECT_FALSE(o.ok) << k.part;
        EXPECT_EQ(o.code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA) << k.part;
    }
    EXPECT_EQ(open_sealed(c, sealed.substr(0, kOverhead - 1)).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA);
    EXPECT_EQ(open_sealed(c, sealed.substr(0, sealed.size() - 1)).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA);
    EXPECT_EQ(open_sealed(c, "").code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA);

    auto none = cipher_in(empty_dir.path());
    const Opened o = open_sealed(none, sealed);
    EXPECT_EQ(o.code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING);
    EXPECT_FALSE(g_file_test(empty_dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME).c_str(), G_FILE_TEST_EXISTS));

    // A damaged key file is reported and never replaced.
    const std::string key_path = dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME);
    const std::string key = read_file(key_path);
    write_file(key_path, key.substr(0, 31));
    EXPECT_EQ(open_sealed(c, sealed).code, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID);
    EXPECT_EQ(read_file(key_path), key.substr(0, 31));
    write_file(key_path, key);
    EXPECT_EQ(open_sealed(c, sealed).text, "a secret text");
}

// Without a folder of its own the cipher keeps its key pair where the password cipher keeps its key
// (the profile folder the application sets at start-up), next to it and apart from it.
TEST(OpenSSLAsymmetricCipher, UsesTheProfilesKeyFolderByDefault) {
    auto c = adopt(static_cast<Cipher*>(g_object_new(CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_ASYMMETRIC_CIPHER, nullptr)));
    GError* error = nullptr;
    Bytes in = bytes("x");
    EXPECT_EQ(corvane_brennic_contracts_cipher_iasymmetric_cipher_encrypt(iface(c), in.get(), &error), nullptr);
    EXPECT_TRUE(g_error_matches(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER));
    g_clear_error(&error);

    TempDir dir;
    auto* symmetric = corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default();
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(symmetric, dir.path().c_str());
    const std::string sealed = seal(c, "in the profile");
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(symmetric, "");
    EXPECT_TRUE(g_file_test(dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME).c_str(), G_FILE_TEST_EXISTS));
    EXPECT_FALSE(g_file_test(dir.file(CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME).c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(open_sealed(cipher_in(dir.path()), sealed).text, "in the profile");
}
