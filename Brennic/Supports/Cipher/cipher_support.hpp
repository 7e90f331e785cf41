// What the ciphers share. Their key files: a fixed number of random bytes in a file of the key
// folder, mode 0600, made once and never replaced, read only when it is a plain file of this user.
// Their sealing: AES-256-GCM with a random nonce, written as nonce, cipher text and tag.
#pragma once

#include <glib.h>
#include <string>

namespace corvane::brennic::cipher {

enum class KeyRead { Ok, Missing, Failed };

// Sets an error of CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR about a key file or folder: `format` has
// one %s for the path; a nonzero `err` adds its reason. Always false.
gboolean key_error(GError** error, int code, const char* format, const std::string& path, int err = 0);

// Reads the key file `path` of exactly `size` bytes into `key`. Missing when there is none; Failed
// with an error (CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR) for a link, a special file, a file of
// another user or one of the wrong size. A mode loosened by hand is tightened again.
KeyRead read_key_file(const std::string& path, unsigned char* key, gsize size, GError** error);

// Makes `size` random bytes and publishes them as the key file `name` in `folder` (made with mode
// 0700 when missing) without ever replacing a key file that exists: when another instance or
// process wins the race, its key is the one read back into `key`.
bool create_key_file(const std::string& folder, const char* name, unsigned char* key, gsize size, GError** error);

constexpr gsize kGcmKeySize = 32;    // AES-256
constexpr gsize kGcmNonceSize = 12;  // the GCM standard nonce
constexpr gsize kGcmTagSize = 16;
// What sealing adds to the plain text.
constexpr gsize kGcmOverhead = kGcmNonceSize + kGcmTagSize;

// Seals the `size` bytes of `plain` under `key` (kGcmKeySize bytes), authenticating `aad` with
// them, into `out` (size + kGcmOverhead bytes: nonce, cipher text, tag). False when the crypto
// library fails.
bool gcm_seal(const unsigned char* key, const unsigned char* aad, gsize aad_size, const unsigned char* plain, gsize size,
              unsigned char* out);
// Opens what gcm_seal wrote (`size` bytes, at least kGcmOverhead) into `out` (size -
// kGcmOverhead bytes, plus one spare). False, with `out` wiped, when the key or `aad` does not
// match or the bytes were altered.
bool gcm_open(const unsigned char* key, const unsigned char* aad, gsize aad_size, const unsigned char* sealed, gsize size,
              unsigned char* out);

}  // namespace corvane::brennic::cipher
