#pragma once

#include <glib.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

// The verifier of a role's new password as the connection's server stores it (by its
// password_encryption: "SCRAM-SHA-256$…", or "md5…"), computed on this side so the password never
// travels or lands in a statement, a preview or a log. Blocking (one round trip for the setting).
// A new string, or NULL with the error (not a PostgreSQL connection, not open).
gchar* corvane_brennic_helpers_password_verifier_make(CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* role,
                                                     const gchar* password, GError** error);

G_END_DECLS
