#pragma once

#include <glib.h>

G_BEGIN_DECLS

// Masks the secrets in a text meant for a log, a message pane or a history; a new string.
// Masked: the literal after the SQL keyword PASSWORD (quoted, E'', U&'', dollar-quoted), whatever
// blanks, line breaks and comments stand between; every literal of a statement that names PASSWORD
// inside a literal or a comment (format('... PASSWORD %L', ...), an EXECUTE of a string, a DO body),
// the literal naming it masked inside in turn;
// the value of any key ending in "password"/"passwd" or named "pwd" in key=value and JSON text
// (connection strings, URI queries, settings), the password part of "scheme://user:password@host",
// and every secret registered with `protect`. Each masked value reads "********".
gchar* corvane_brennic_helpers_secret_helper_redact(const gchar* text);
// Registers a secret (for example a connection's password while the connection is open) so that it
// is masked wherever it appears. Registrations are counted; an empty secret is ignored.
void corvane_brennic_helpers_secret_helper_protect(const gchar* secret);
// Drops one registration of the secret.
void corvane_brennic_helpers_secret_helper_unprotect(const gchar* secret);

G_END_DECLS
