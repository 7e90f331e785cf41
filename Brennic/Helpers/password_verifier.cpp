/*
 * Computes a role's password verifier through the provider behind a connection, handing back the
 * string or NULL with the error.
 */
#include "Brennic/Helpers/password_verifier.hpp"

#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_copy.hpp"

gchar* corvane_brennic_helpers_password_verifier_make(CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* role,
                                                     const gchar* password, GError** error) {
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(role != NULL, nullptr);
    g_return_val_if_fail(password != NULL, nullptr);
    gchar* verifier = nullptr;
    bool ok = corvane::brennic::pg::connection_with_provider(
        connection,
        [&](CorvaneProvidersContractsIProvider* provider, GError** e) {
            // The string leaves the callback through the captured variable, while the returned
            // bool only says whether there is one.
            verifier = corvane::dravon::postgre_sql_provider_encrypt_password(provider, role, password, e);
            return verifier != nullptr;
        },
        error);
    if (!ok) {
        // Covers a failure reported after a string was already made; g_free accepts NULL
        // otherwise.
        g_free(verifier);
        return nullptr;
    }
    return verifier;
}
