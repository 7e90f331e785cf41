#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_CONNECTION_MANAGER (corvane_interface_business_connection_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessConnectionManager, corvane_interface_business_connection_manager,
                     CORVANE_INTERFACE_BUSINESS, CONNECTION_MANAGER, GObject)

// The owner of every connection the user interface opens, keyed by the uuid of the connection's own
// copy of the profile. Every open of a saved profile makes a new copy with a fresh uuid, so each
// caller gets a connection of its own; the copy (what the connection's get_server returns) carries
// the saved profile as object data "SERVER". A connection stays registered until it emits "closed".
//
// With `intellisense`, the connection's completion metadata is collected by a thread named
// "Intellisense" that starts 5 seconds after the open; closing the connection cancels the
// collection and waits for the thread, and drops the metadata of single databases held through it
// (hold_database_metadata).

// The process keeps the one instance: the caller gets no reference of its own.
CorvaneInterfaceBusinessConnectionManager* corvane_interface_business_connection_manager_get_singleton(void);

// Opens a connection for `server`. The callback runs on the caller's main loop, never inside this
// call. Errors: the core library's open errors unchanged; "UI" -1 "This database is not supported"
// for providers other than PostgreSQL.
void corvane_interface_business_connection_manager_open_async(CorvaneInterfaceBusinessConnectionManager* self,
                                                              CorvaneProvidersContractsServer* server,
                                                              gboolean intellisense, GAsyncReadyCallback callback,
                                                              gpointer user_data);
// The opened connection (a new reference), or NULL with the error.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_business_connection_manager_open_finish(
    CorvaneInterfaceBusinessConnectionManager* self, GAsyncResult* result, GError** error);
// The same, blocking the calling thread.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_business_connection_manager_open(
    CorvaneInterfaceBusinessConnectionManager* self, CorvaneProvidersContractsServer* server, gboolean intellisense,
    GError** error);
// Points `connection` at `database` of the same server in one step: its own profile copy takes the
// database as its initial one and the connection connects again in place. It emits no "closed" and
// stays registered under the same uuid, so whoever holds it (a workspace, its pages) keeps a
// working connection. When it was opened with `intellisense`, the metadata host registered under
// its uuid (the same object, which editors may hold) is emptied, pointed at that database and
// filled by a new collection; the old collection is cancelled and waited for first. On failure the previous database is put back and
// connected again, the error of the switch is passed on, and the metadata is collected anew.
// The callback runs on the caller's main loop, never inside this call.
void corvane_interface_business_connection_manager_switch_database_async(CorvaneInterfaceBusinessConnectionManager* self,
                                                                         CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                         const gchar* database, GAsyncReadyCallback callback,
                                                                         gpointer user_data);
gboolean corvane_interface_business_connection_manager_switch_database_finish(CorvaneInterfaceBusinessConnectionManager* self,
                                                                              GAsyncResult* result, GError** error);
// A connection of its own for work that stays on `database` while the one it comes from (a
// workspace's, which a click in the object tree moves) goes elsewhere: a new, unregistered
// connection with the profile of `connection` on `database` of the same server, writing to the log
// of the same saved profile. Its open is started: calls made on it wait for the open, and fail as a
// closed connection's when it failed; `callback` (may be NULL) hears the open's outcome
// (iconnection_open_finish). The caller closes it.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_business_connection_manager_open_on_database(
    CorvaneInterfaceBusinessConnectionManager* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
    GAsyncReadyCallback callback, gpointer user_data);
// The completion metadata of `database` of the server of `connection` (a registered connection
// opened with `intellisense`, a workspace's), for work that stays on that database while the
// connection goes elsewhere (a SQL worksheet). Every holder of the same connection and database
// shares one metadata host, registered with DataHostManager under the key returned (a new string, a
// fresh uuid): it is filled once, by a collection that starts as a connection's does (a thread named
// "Intellisense", after the same wait) and works over a short-lived connection of its own on that
// database, never over a session a page uses. NULL when the connection collects no metadata (or
// `database` is ""). Each hold is ended by one release.
gchar* corvane_interface_business_connection_manager_hold_database_metadata(CorvaneInterfaceBusinessConnectionManager* self,
                                                                            CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                            const gchar* database);
// Ends a hold of `key`. The last one cancels the collection (a running one ends at its next row),
// waits for its thread and drops the host. An unknown key (its connection closed meanwhile, which
// dropped its database metadata) changes nothing.
void corvane_interface_business_connection_manager_release_database_metadata(CorvaneInterfaceBusinessConnectionManager* self,
                                                                            const gchar* key);
// Closes every registered connection and forgets it; pending collections are cancelled and their
// threads waited for, and the metadata of single databases is dropped. Safe to call again.
void corvane_interface_business_connection_manager_close(CorvaneInterfaceBusinessConnectionManager* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::business {
// The catalogue of `connection`'s server was read again (the object tree's Refresh): its completion
// metadata, and that of the single databases held for it, is emptied and collected anew at once, so
// that completion offers the names the server has now. Nothing for a connection that collects none.
void recollect_metadata(CorvaneBrennicContractsDatabaseIConnection* connection);
}  // namespace corvane::business
#endif
