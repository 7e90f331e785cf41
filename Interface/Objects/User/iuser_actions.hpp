/*
 * Contract between the user editor and the class that writes and runs its SQL, as a table of slots
 * with one C function for each. Callers use the functions, which check arguments and cope with
 * empty slots, while implementers fill the table. Only initialize is asynchronous, in the GIO
 * style, and it is completed by initialize_finish. The remaining calls return their result
 * directly, and those that can fail report it through a GError. Changes to a user are described by
 * an old and a new MetaUser, and the immediate actions by a user name.
 */
#pragma once

#include <gio/gio.h>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_role.hpp"

// Gives the functions C linkage, so their names are not mangled when a C++ compiler reads this
// header.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_IUSER_ACTIONS (corvane_interface_objects_iuser_actions_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIUserActions, corvane_interface_objects_iuser_actions, CORVANE_INTERFACE_OBJECTS, IUSER_ACTIONS,
                    GObject)

// The SQL maker of the user editor: the role maker's contract (see IRoleActions) over MetaUser, and
// four statements run at once on the connection: lock (NOLOGIN), unlock (LOGIN), delete and
// rename. delete_meta_user and rename_meta_user have defaults over the connection's statement
// generator (DROP ROLE IF EXISTS, ALTER ROLE … RENAME TO, names quoted).
struct _CorvaneInterfaceObjectsIUserActionsInterface {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to a
    // GTypeInterface.
    GTypeInterface parent_iface;
    // An implementer calls `callback` once its set-up is done, and the caller then passes the
    // result to initialize_finish.
    void (*initialize)(CorvaneInterfaceObjectsIUserActions* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                       const gchar* schema, GAsyncReadyCallback callback, gpointer user_data);
    void (*initialize_finish)(CorvaneInterfaceObjectsIUserActions* self, GAsyncResult* result);
    // TRUE means the action was done. An implementer that returns FALSE should set the error, as
    // the default delete and rename do.
    gboolean (*lock_meta_user)(CorvaneInterfaceObjectsIUserActions* self, const gchar* username, GError** error);
    gboolean (*unlock_meta_user)(CorvaneInterfaceObjectsIUserActions* self, const gchar* username, GError** error);
    // The result is a vector of strings, ended by NULL as usual in GLib. This is the one build
    // slot that takes `masked`.
    gchar** (*build_userinfo_sql)(CorvaneInterfaceObjectsIUserActions* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                  CorvaneBrennicMetaModelMetaUser* user_new, gboolean masked, GError** error);
    // Compares the same pair of users as build_userinfo_sql; the editor's parts are built
    // separately, each with its own vector and error.
    gchar** (*build_relation_sql)(CorvaneInterfaceObjectsIUserActions* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                  CorvaneBrennicMetaModelMetaUser* user_new, GError** error);
    gchar** (*build_privilege_sql)(CorvaneInterfaceObjectsIUserActions* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                   CorvaneBrennicMetaModelMetaUser* user_new, GError** error);
    // May be left empty; the calling function then returns NULL without setting an error.
    GeeHashMap* (*load_supported_privileges)(CorvaneInterfaceObjectsIUserActions* self, GError** error);
    // This slot and the next are filled before an implementer's init runs, so assigning NULL there
    // would switch the default off.
    gboolean (*delete_meta_user)(CorvaneInterfaceObjectsIUserActions* self, const gchar* username, GError** error);
    gboolean (*rename_meta_user)(CorvaneInterfaceObjectsIUserActions* self, const gchar* username, const gchar* new_name, GError** error);
    // The default delete and rename run on this connection and do not release it, so the
    // implementer keeps ownership and returns a borrowed pointer.
    CorvaneBrennicContractsDatabaseIConnection* (*get_connection)(CorvaneInterfaceObjectsIUserActions* self);
    // The const result stays the implementer's property. The defaults turn NULL from this slot or
    // from get_dbschema into an empty string.
    const gchar* (*get_database)(CorvaneInterfaceObjectsIUserActions* self);
    const gchar* (*get_dbschema)(CorvaneInterfaceObjectsIUserActions* self);
};

// Returns before the set-up has finished; wait for the callback before relying on what it
// prepares.
void corvane_interface_objects_iuser_actions_initialize(CorvaneInterfaceObjectsIUserActions* self,
                                                        CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                                                        const gchar* schema, GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_iuser_actions_initialize_finish(CorvaneInterfaceObjectsIUserActions* self, GAsyncResult* result);
// Like the other calls here that take a name, refuses NULL with a GLib critical message and FALSE,
// leaving `error` untouched.
gboolean corvane_interface_objects_iuser_actions_lock_meta_user(CorvaneInterfaceObjectsIUserActions* self, const gchar* username,
                                                                GError** error);
gboolean corvane_interface_objects_iuser_actions_unlock_meta_user(CorvaneInterfaceObjectsIUserActions* self, const gchar* username,
                                                                  GError** error);
gchar** corvane_interface_objects_iuser_actions_build_userinfo_sql(CorvaneInterfaceObjectsIUserActions* self,
                                                                   CorvaneBrennicMetaModelMetaUser* user_old,
                                                                   CorvaneBrennicMetaModelMetaUser* user_new, gboolean masked,
                                                                   GError** error);
gchar** corvane_interface_objects_iuser_actions_build_relation_sql(CorvaneInterfaceObjectsIUserActions* self,
                                                                   CorvaneBrennicMetaModelMetaUser* user_old,
                                                                   CorvaneBrennicMetaModelMetaUser* user_new, GError** error);
gchar** corvane_interface_objects_iuser_actions_build_privilege_sql(CorvaneInterfaceObjectsIUserActions* self,
                                                                    CorvaneBrennicMetaModelMetaUser* user_old,
                                                                    CorvaneBrennicMetaModelMetaUser* user_new, GError** error);
GeeHashMap* corvane_interface_objects_iuser_actions_load_supported_privileges(CorvaneInterfaceObjectsIUserActions* self, GError** error);
gboolean corvane_interface_objects_iuser_actions_delete_meta_user(CorvaneInterfaceObjectsIUserActions* self, const gchar* username,
                                                                  GError** error);
gboolean corvane_interface_objects_iuser_actions_rename_meta_user(CorvaneInterfaceObjectsIUserActions* self, const gchar* username,
                                                                  const gchar* new_name, GError** error);
// Borrowed by the caller, who takes a reference to keep it longer than the actions object.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_iuser_actions_get_connection(CorvaneInterfaceObjectsIUserActions* self);
const gchar* corvane_interface_objects_iuser_actions_get_database(CorvaneInterfaceObjectsIUserActions* self);
const gchar* corvane_interface_objects_iuser_actions_get_dbschema(CorvaneInterfaceObjectsIUserActions* self);

G_END_DECLS
