#pragma once

#include <glib.h>
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

// Marker in front of a password in its stored (encrypted) form; base64 of the cipher's output follows.
#define CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX "$AES256GCM$"

// Passwords at rest: encrypted with the process-wide OpenSSL symmetric cipher (AES-256-GCM, random key in
// the key folder the application gives it), kept as the prefix above and base64.
// An empty password stays empty; a value already in the stored form is never encrypted twice; a value not
// in the stored form decrypts to itself (files of older builds held passwords in the clear).

// True when text is in the stored form.
gboolean corvane_brennic_helpers_password_helper_is_encrypted(const gchar* text);
// A new string in the stored form, or null with an error.
gchar* corvane_brennic_helpers_password_helper_encrypt_text(const gchar* plain, GError** error);
// A new string in the clear, or null with an error (missing or wrong key, damaged value); never garbage.
gchar* corvane_brennic_helpers_password_helper_decrypt_text(const gchar* stored, GError** error);

// Turn the profile's "password", "ssh-password" and "ssl-password" into the stored form (before saving) or
// into the clear (before connecting), in place. All three change or, on failure, none does.
gboolean corvane_brennic_helpers_password_helper_encrypt_password(CorvaneProvidersContractsServer* server,
                                                                  GError** error);
gboolean corvane_brennic_helpers_password_helper_decrypt_password(CorvaneProvidersContractsServer* server,
                                                                  GError** error);

// The titles of the profiles (NULL-terminated, a new array) holding a stored password that the current
// key cannot decrypt: sealed with another key, or the key file is missing. Nothing is changed and no
// key is made; such values stay as they are until the user enters the password again. `reason` (may
// be NULL) receives the first failure's message.
gchar** corvane_brennic_helpers_password_helper_unreadable_profiles(CorvaneProvidersContractsServer** servers, gint count,
                                                                    gchar** reason);

G_END_DECLS
