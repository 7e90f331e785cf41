#pragma once

#include <glib-object.h>
#include "Providers/Contracts/organization.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_group.hpp"

G_BEGIN_DECLS

// Errors of the profile store: domain "ServerSetting".
#define CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR (corvane_providers_contracts_server_setting_error_quark())
GQuark corvane_providers_contracts_server_setting_error_quark(void);
typedef enum {
    // The file is not a profile tree ("Failed to load database setting file.").
    CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR_LOAD = -2,
    // A password could not be protected, so nothing was written.
    CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR_SEAL = -3,
} CorvaneProvidersContractsServerSettingError;

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING (corvane_providers_contracts_server_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsServerSetting, corvane_providers_contracts_server_setting,
                     CORVANE_PROVIDERS_CONTRACTS, SERVER_SETTING, GObject)

// The tree of connection profiles kept in "servers.json". Implements JsonSerializable.
// Signal "changed" (no arguments): emitted once by each append and remove.
CorvaneProvidersContractsServerSetting* corvane_providers_contracts_server_setting_new(void);

// Remembers filename (also when loading fails) and reads the tree from it. On any failure the lists keep
// their content and the file is left as it is.
gboolean corvane_providers_contracts_server_setting_load(CorvaneProvidersContractsServerSetting* self,
                                                         const gchar* filename, GError** error);
// Writes the tree to the remembered file name, replacing the file as a whole. Every non-empty password
// member ("password", "ssh-password", "ssl-password") passes through the seal function first; without one,
// a tree holding such a password is not written.
gboolean corvane_providers_contracts_server_setting_save(CorvaneProvidersContractsServerSetting* self,
                                                         GError** error);
// Why the last load could not read its file (a file that exists, left as it is), or NULL when it was
// read or there was none; it stays until the next load (what the tree holds is not what that file held).
const gchar* corvane_providers_contracts_server_setting_get_problem(CorvaneProvidersContractsServerSetting* self);
// Where the first save after such a load moved that file ("servers.json.damaged"), or NULL while it
// is where it was; the save emits "changed" once it has moved it.
const gchar* corvane_providers_contracts_server_setting_get_kept_as(CorvaneProvidersContractsServerSetting* self);
void corvane_providers_contracts_server_setting_append(CorvaneProvidersContractsServerSetting* self,
                                                       CorvaneProvidersContractsServer* server,
                                                       const gchar* group_name, const gchar* org_name);
void corvane_providers_contracts_server_setting_remove(CorvaneProvidersContractsServerSetting* self,
                                                       CorvaneProvidersContractsServer* server,
                                                       const gchar* group_name, const gchar* org_name);
// Every profile of the tree (organizations, then top-level groups, then top-level profiles), each with a
// new reference; the array is null-terminated and belongs to the caller.
CorvaneProvidersContractsServer** corvane_providers_contracts_server_setting_unite_servers(
    CorvaneProvidersContractsServerSetting* self, gint* result_length);

// The lists themselves (no new reference). Setters take a reference to the given list (null is refused).
GeeArrayList* corvane_providers_contracts_server_setting_get_organizations(CorvaneProvidersContractsServerSetting* self);
void corvane_providers_contracts_server_setting_set_organizations(CorvaneProvidersContractsServerSetting* self,
                                                                  GeeArrayList* value);
GeeArrayList* corvane_providers_contracts_server_setting_get_groups(CorvaneProvidersContractsServerSetting* self);
void corvane_providers_contracts_server_setting_set_groups(CorvaneProvidersContractsServerSetting* self,
                                                           GeeArrayList* value);
GeeArrayList* corvane_providers_contracts_server_setting_get_servers(CorvaneProvidersContractsServerSetting* self);
void corvane_providers_contracts_server_setting_set_servers(CorvaneProvidersContractsServerSetting* self,
                                                            GeeArrayList* value);

// Turns a password into the form kept on disk. Returns a new string (an already protected value comes back
// unchanged) or null with an error. The core library installs one for the whole process.
typedef gchar* (*CorvaneProvidersContractsServerSettingSealFunc)(const gchar* secret, GError** error);
void corvane_providers_contracts_server_setting_set_seal_func(CorvaneProvidersContractsServerSettingSealFunc func);
CorvaneProvidersContractsServerSettingSealFunc corvane_providers_contracts_server_setting_get_seal_func(void);

G_END_DECLS
