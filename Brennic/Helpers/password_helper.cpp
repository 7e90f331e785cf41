/*
 * Converts a profile's secrets between clear text and a stored form, the prefix followed by base64
 * of what the symmetric cipher returns. One test for the stored form steers both directions:
 * encrypting copies a value that passes it unchanged, and decrypting does the same with one that
 * fails it. The whole-profile calls run either direction over a shared table of getters and
 * setters, computing every new value before setting any. The encrypting function is also
 * registered as the server settings' seal function during static initialisation.
 */
#include "Brennic/Helpers/password_helper.hpp"

#include <cstring>
#include <glib/gi18n-lib.h>
#include <openssl/crypto.h>

#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Providers/Contracts/server_setting.hpp"

namespace {

// sizeof counts the terminating NUL, so one is taken off: 12 - 1 = 11 characters.
constexpr gsize kPrefixLength = sizeof(CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX) - 1;
// The cipher adds a format byte, a 12-byte nonce and a 16-byte tag, so nothing it writes is shorter.
constexpr gsize kMinSealed = 29;

CorvaneBrennicContractsCipherISymmetricCipher* cipher() {
    return CORVANE_BRENNIC_CONTRACTS_CIPHER_ISYMMETRIC_CIPHER(
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default());
}

// Checked strictly because g_base64_decode skips characters it does not know instead of failing. A
// true result also means at least four characters, which lets the caller index the last two.
bool is_base64(const char* text, gsize length) {
    if (length == 0 || length % 4 != 0) return false;
    for (gsize i = 0; i < length; ++i) {
        char c = text[i];
        // '=' may stand only in the last two places, and in the last but one only when another
        // follows: "QQ==" passes, "QQ=A" and "Q===" do not.
        bool pad = c == '=' && i >= length - 2 && (i == length - 1 || text[length - 1] == '=');
        if (!(g_ascii_isalnum(c) || c == '+' || c == '/' || pad)) return false;
    }
    return true;
}

// The profile members that hold secrets.
struct Secret {
    const gchar* (*get)(CorvaneProvidersContractsServer*);
    void (*set)(CorvaneProvidersContractsServer*, const gchar*);
};
// Both passes of transform and the search for unreadable profiles walk this table, so a secret
// added here is covered by all of them.
constexpr Secret kSecrets[] = {
    {corvane_providers_contracts_server_get_password, corvane_providers_contracts_server_set_password},
    {corvane_providers_contracts_server_get_ssh_password, corvane_providers_contracts_server_set_ssh_password},
    {corvane_providers_contracts_server_get_ssl_password, corvane_providers_contracts_server_set_ssl_password},
};

void wipe_free(gchar* text) {
    if (!text) return;
    // A plain memset just before the free could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(text, std::strlen(text));
    g_free(text);
}

// Works in two passes so that a failure on the last secret leaves the first ones untouched in the
// profile.
gboolean transform(CorvaneProvidersContractsServer* server, gchar* (*fn)(const gchar*, GError**), GError** error) {
    // The slots must start as null: the failure path below walks all of them, including those not
    // reached yet.
    gchar* values[G_N_ELEMENTS(kSecrets)] = {};
    for (gsize i = 0; i < G_N_ELEMENTS(kSecrets); ++i) {
        const gchar* held = kSecrets[i].get(server);
        // A missing or empty secret leaves its slot null, and the second pass then skips its
        // setter.
        if (!held || !*held) continue;
        values[i] = fn(held, error);
        if (!values[i]) {
            for (auto* v : values) wipe_free(v);
            return FALSE;
        }
    }
    for (gsize i = 0; i < G_N_ELEMENTS(kSecrets); ++i) {
        if (values[i]) kSecrets[i].set(server, values[i]);
        // The string is gone once its setter returns, so a setter must not keep the pointer it was
        // given.
        wipe_free(values[i]);
    }
    return TRUE;
}

// Every "servers.json" this library's process writes goes through here.
gchar* seal_for_store(const gchar* secret, GError** error) {
    return corvane_brennic_helpers_password_helper_encrypt_text(secret, error);
}
// The variable exists only so that its initialiser runs the registration.
[[maybe_unused]] const bool seal_installed = [] {
    corvane_providers_contracts_server_setting_set_seal_func(seal_for_store);
    return true;
}();

}  // namespace

gboolean corvane_brennic_helpers_password_helper_is_encrypted(const gchar* text) {
    if (!text || std::strncmp(text, CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX, kPrefixLength) != 0) return FALSE;
    const gchar* body = text + kPrefixLength;
    gsize length = std::strlen(body);
    if (!is_base64(body, length)) return FALSE;
    gsize padding = (body[length - 1] == '=') + (body[length - 2] == '=');
    // Sizes the decoded data without decoding it: 40 characters with one '=' give 40 / 4 * 3 - 1 =
    // 29 and pass, while with two they give 28 and fail.
    return length / 4 * 3 - padding >= kMinSealed;
}

gchar* corvane_brennic_helpers_password_helper_encrypt_text(const gchar* plain, GError** error) {
    g_return_val_if_fail(plain != NULL, nullptr);
    if (!*plain || corvane_brennic_helpers_password_helper_is_encrypted(plain)) return g_strdup(plain);
    // The bytes borrow the caller's string, so no further clear copy is left here to wipe. The NUL
    // is not counted and so is not sealed.
    GBytes* in = g_bytes_new_static(plain, std::strlen(plain));
    GBytes* sealed = corvane_brennic_contracts_cipher_isymmetric_cipher_encrypt(cipher(), in, error);
    g_bytes_unref(in);
    if (!sealed) return nullptr;
    gsize size = 0;
    auto* data = static_cast<const guchar*>(g_bytes_get_data(sealed, &size));
    gchar* encoded = g_base64_encode(data, size);
    g_bytes_unref(sealed);
    gchar* out = g_strconcat(CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX, encoded, nullptr);
    g_free(encoded);
    return out;
}

gchar* corvane_brennic_helpers_password_helper_decrypt_text(const gchar* stored, GError** error) {
    g_return_val_if_fail(stored != NULL, nullptr);
    if (!corvane_brennic_helpers_password_helper_is_encrypted(stored)) return g_strdup(stored);
    gsize size = 0;
    guchar* raw = g_base64_decode(stored + kPrefixLength, &size);
    // Takes over the decoded buffer, which the unref below then releases.
    GBytes* sealed = g_bytes_new_take(raw, size);
    GBytes* plain = corvane_brennic_contracts_cipher_isymmetric_cipher_decrypt(cipher(), sealed, error);
    g_bytes_unref(sealed);
    if (!plain) return nullptr;
    gsize length = 0;
    auto* data = static_cast<const gchar*>(g_bytes_get_data(plain, &length));
    gchar* out = nullptr;
    // Empty data is handled apart because its pointer may be null. For the rest, validation with
    // an explicit length also refuses embedded NULs, so g_strndup cannot cut the password short.
    if (length == 0) out = g_strdup("");
    else if (g_utf8_validate(data, gssize(length), nullptr)) out = g_strndup(data, length);
    else
        g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA,
                            _("The decrypted password is not valid text."));
    if (length) OPENSSL_cleanse(const_cast<gchar*>(data), length);  // the only reference: ours
    g_bytes_unref(plain);
    return out;
}

gboolean corvane_brennic_helpers_password_helper_encrypt_password(CorvaneProvidersContractsServer* server,
                                                                  GError** error) {
    g_return_val_if_fail(server != NULL, FALSE);
    return transform(server, corvane_brennic_helpers_password_helper_encrypt_text, error);
}

gboolean corvane_brennic_helpers_password_helper_decrypt_password(CorvaneProvidersContractsServer* server,
                                                                  GError** error) {
    g_return_val_if_fail(server != NULL, FALSE);
    return transform(server, corvane_brennic_helpers_password_helper_decrypt_text, error);
}

gchar** corvane_brennic_helpers_password_helper_unreadable_profiles(CorvaneProvidersContractsServer** servers, gint count,
                                                                    gchar** reason) {
    if (reason) *reason = nullptr;
    GPtrArray* titles = g_ptr_array_new();
    for (gint i = 0; servers && i < count; ++i) {
        for (const auto& secret : kSecrets) {
            const gchar* held = secret.get(servers[i]);
            if (!held || !corvane_brennic_helpers_password_helper_is_encrypted(held)) continue;
            // A local error keeps one unreadable secret from ending the search; each failure is
            // examined and freed here.
            GError* error = nullptr;
            gchar* plain = corvane_brennic_helpers_password_helper_decrypt_text(held, &error);
            wipe_free(plain);
            if (!error) continue;
            if (reason && !*reason) *reason = g_strdup(error->message);
            g_error_free(error);
            g_ptr_array_add(titles, g_strdup(corvane_providers_contracts_server_get_title(servers[i])));
            // One failure is enough, so a profile with several unreadable secrets is listed once.
            break;
        }
    }
    g_ptr_array_add(titles, nullptr);
    // Frees only the array's header; the terminated block of titles passes to the caller.
    return reinterpret_cast<gchar**>(g_ptr_array_free(titles, FALSE));
}
