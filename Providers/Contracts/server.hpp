/*
 * Declares the connection profile, a final GObject type, together with the C functions that
 * create, copy, read and change it. Each field is reachable through its typed functions here and
 * also as a GObject property, the route that cloning and server_json.cpp use. A null self is
 * reported through GLib's precondition check; the call then returns null, 0 or FALSE, or does
 * nothing. The setters are independent of each other: each one touches only its own field.
 */
#pragma once

#include <glib-object.h>

// Gives the functions C linkage, so the names stay unmangled and C callers can link to them.
G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER (corvane_providers_contracts_server_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsServer, corvane_providers_contracts_server,
                     CORVANE_PROVIDERS_CONTRACTS, SERVER, GObject)

// One connection profile. Getters lend the held value; setters copy and notify only on a change.
// The two ports are 16-bit numbers; their properties are declared as guint and keep the low 16 bits.
CorvaneProvidersContractsServer* corvane_providers_contracts_server_new(void);
// A new profile of the given vendor with a fresh upper-case uuid.
CorvaneProvidersContractsServer* corvane_providers_contracts_server_new_with_provider(const gchar* provider);
// A copy of every writable property; with new_uuid the copy gets a fresh uuid, without it the copy
// also keeps the saved profile that the original names as its "SERVER" object data.
CorvaneProvidersContractsServer* corvane_providers_contracts_server_clone(CorvaneProvidersContractsServer* self,
                                                                          gboolean new_uuid);

// The text getters return a pointer owned by the profile. It is valid until that same text changes
// or the profile is finalized, so duplicate it to keep it longer. The result can be null if null
// was set. The uuid is "" after plain new.
const gchar* corvane_providers_contracts_server_get_uuid(CorvaneProvidersContractsServer* self);
// The text setters accept null and store it as null, which is a different value from "". They do
// not check the content, so an uuid that is malformed or already in use is stored as given.
void corvane_providers_contracts_server_set_uuid(CorvaneProvidersContractsServer* self, const gchar* value);
// Reads "UNKNOWN" on a profile made by plain new, until a provider is set.
const gchar* corvane_providers_contracts_server_get_provider(CorvaneProvidersContractsServer* self);
// Changing the provider leaves the uuid, the ports and the other fields as they were.
void corvane_providers_contracts_server_set_provider(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_driver(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_driver(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_title(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_title(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_host(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_host(CorvaneProvidersContractsServer* self, const gchar* value);
// Returns 0 for a new profile, the same number that a null self gives.
guint16 corvane_providers_contracts_server_get_port(CorvaneProvidersContractsServer* self);
// Covers 0 to 65535. A wider number is cut by the conversion to guint16 before the call starts, so
// check the range beforehand.
void corvane_providers_contracts_server_set_port(CorvaneProvidersContractsServer* self, guint16 value);
const gchar* corvane_providers_contracts_server_get_username(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_username(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_password(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_password(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_initial(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_initial(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_filename(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_filename(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_location(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_location(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_extensions(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_extensions(CorvaneProvidersContractsServer* self, const gchar* value);
// The array belongs to the profile and must not be freed. It is null-terminated, so result_length
// may be null when the count is not needed. Null is returned, with length 0, after null was set; a
// new profile returns an empty array instead.
gchar** corvane_providers_contracts_server_get_databases(CorvaneProvidersContractsServer* self, gint* result_length);
// The names are copied and the caller keeps its own array. A negative length means that the array
// ends at its null entry. For {"a", "b", null}, both 2 and -1 store two names, while 1 stores only
// "a".
void corvane_providers_contracts_server_set_databases(CorvaneProvidersContractsServer* self, gchar** value, gint value_length);
const gchar* corvane_providers_contracts_server_get_options(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_options(CorvaneProvidersContractsServer* self, const gchar* value);
gboolean corvane_providers_contracts_server_get_ssh_using(CorvaneProvidersContractsServer* self);
// Any non-zero value counts as TRUE. Switching this off keeps the stored ssh host, port and
// credentials, so switching it on again finds them unchanged.
void corvane_providers_contracts_server_set_ssh_using(CorvaneProvidersContractsServer* self, gboolean value);
const gchar* corvane_providers_contracts_server_get_ssh_process(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_process(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_ssh_host(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_host(CorvaneProvidersContractsServer* self, const gchar* value);
// A new profile starts at 22, while a null self gives 0.
guint16 corvane_providers_contracts_server_get_ssh_port(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_port(CorvaneProvidersContractsServer* self, guint16 value);
// Starts as "password" in a new profile.
const gchar* corvane_providers_contracts_server_get_ssh_auth_type(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_auth_type(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_ssh_username(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_username(CorvaneProvidersContractsServer* self, const gchar* value);
// Returns the text as it is held in memory. Sealing takes place in server_json.cpp, on the copy
// that is being written out, and does not alter the profile.
const gchar* corvane_providers_contracts_server_get_ssh_password(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_password(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_ssh_key_private_file(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssh_key_private_file(CorvaneProvidersContractsServer* self, const gchar* value);
gboolean corvane_providers_contracts_server_get_ssl_using(CorvaneProvidersContractsServer* self);
// Works like the ssh switch: the certificate paths, mode and password stay as they are.
void corvane_providers_contracts_server_set_ssl_using(CorvaneProvidersContractsServer* self, gboolean value);
const gchar* corvane_providers_contracts_server_get_ssl_ca_file(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssl_ca_file(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_ssl_cert_file(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssl_cert_file(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_ssl_key_file(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssl_key_file(CorvaneProvidersContractsServer* self, const gchar* value);
// Starts as "require" in a new profile.
const gchar* corvane_providers_contracts_server_get_ssl_mode(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssl_mode(CorvaneProvidersContractsServer* self, const gchar* value);
const gchar* corvane_providers_contracts_server_get_ssl_password(CorvaneProvidersContractsServer* self);
void corvane_providers_contracts_server_set_ssl_password(CorvaneProvidersContractsServer* self, const gchar* value);

G_END_DECLS
