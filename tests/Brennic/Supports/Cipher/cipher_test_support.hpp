// Sealing and opening texts with a cipher's encrypt and decrypt calls, for the cipher tests.
#pragma once

#include <gtest/gtest.h>
#include <glib.h>
#include <string>

#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"
#include "Common/ref.hpp"

namespace corvane::test {

inline std::string text_of(GBytes* b) {
    gsize n = 0;
    auto* p = static_cast<const char*>(g_bytes_get_data(b, &n));
    return std::string(p ? p : "", n);
}

inline Bytes bytes(const std::string& s) { return Bytes(g_bytes_new(s.data(), s.size())); }

// Encrypts `plain` with `encrypt`; fails the test on error.
template <typename Cipher>
std::string seal_with(GBytes* (*encrypt)(Cipher*, GBytes*, GError**), Cipher* cipher, const std::string& plain) {
    GError* error = nullptr;
    Bytes in = bytes(plain);
    Bytes out(encrypt(cipher, in.get(), &error));
    EXPECT_TRUE(out) << (error ? error->message : "");
    g_clear_error(&error);
    return out ? text_of(out.get()) : std::string();
}

// What decrypting gave: the text, or the error (of the cipher domain) it failed with.
struct Opened { bool ok; std::string text; int code; std::string message; };

template <typename Cipher>
Opened open_with(GBytes* (*decrypt)(Cipher*, GBytes*, GError**), Cipher* cipher, const std::string& sealed) {
    GError* error = nullptr;
    Bytes in = bytes(sealed);
    Bytes out(decrypt(cipher, in.get(), &error));
    if (out) return {true, text_of(out.get()), 0, ""};
    EXPECT_EQ(error->domain, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR);
    Opened r{false, "", error->code, error->message};
    g_error_free(error);
    return r;
}

}  // namespace corvane::test
