#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_SERVER_NOTICE (corvane_brennic_contracts_database_server_notice_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsDatabaseServerNotice, corvane_brennic_contracts_database_server_notice,
                     CORVANE_BRENNIC_CONTRACTS_DATABASE, SERVER_NOTICE, GObject)

// A message the server sent while statements ran without failing them: a NOTICE, a WARNING (for
// instance "there is no transaction in progress" for a COMMIT outside a transaction), an INFO...
// `severity` is the protocol's word ("WARNING"), `shown` the server's own wording of it, `text` the
// message. Texts are copied.
CorvaneBrennicContractsDatabaseServerNotice* corvane_brennic_contracts_database_server_notice_new(const gchar* severity,
                                                                                                 const gchar* shown,
                                                                                                 const gchar* text);
const gchar* corvane_brennic_contracts_database_server_notice_get_severity(CorvaneBrennicContractsDatabaseServerNotice* self);
const gchar* corvane_brennic_contracts_database_server_notice_get_shown(CorvaneBrennicContractsDatabaseServerNotice* self);
const gchar* corvane_brennic_contracts_database_server_notice_get_text(CorvaneBrennicContractsDatabaseServerNotice* self);
// Whether the server warns (WARNING): the user is told as of a fault, not as of news.
gboolean corvane_brennic_contracts_database_server_notice_is_warning(CorvaneBrennicContractsDatabaseServerNotice* self);

G_END_DECLS
