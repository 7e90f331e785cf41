/*
 * Declares a GObject type that makes and partly runs the SQL for PostgreSQL users, and that other
 * types can derive from. Four operations are class slots with a public function in front of each,
 * which checks its arguments for null and then calls the slot of the object's real type. The
 * remaining functions produce privilege texts and cannot be overridden.
 */
#pragma once

#include <glib-object.h>
#include "Interface/Objects/User/iuser_actions.hpp"

// C linkage, so C code can call these functions and use the class struct.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_ACTIONS_POSTGRE_SQL (corvane_interface_objects_user_actions_postgre_sql_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsUserActionsPostgreSQL, corvane_interface_objects_user_actions_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                         USER_ACTIONS_POSTGRE_SQL, GObject)

// The PostgreSQL SQL maker of the user editor (IUserActions): the role maker's statements for a
// MetaUser (a new user is created with LOGIN), and lock (NOLOGIN) and unlock (LOGIN) run at once.
struct _CorvaneInterfaceObjectsUserActionsPostgreSQLClass {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to its
    // parent class.
    GObjectClass parent_class;
    // A derived type replaces a slot in its class_init; one it leaves alone keeps the default
    // inherited from here. Returning FALSE goes with an error in the defaults.
    gboolean (*lock_meta_user)(CorvaneInterfaceObjectsUserActionsPostgreSQL* self, const gchar* username, GError** error);
    gboolean (*unlock_meta_user)(CorvaneInterfaceObjectsUserActionsPostgreSQL* self, const gchar* username, GError** error);
    // Compares the user before and after the edit and returns the statements as a string list.
    gchar** (*alter_meta_user)(CorvaneInterfaceObjectsUserActionsPostgreSQL* self, CorvaneBrennicMetaModelMetaUser* user_old,
                               CorvaneBrennicMetaModelMetaUser* meta_user, gboolean masked, GError** error);
    GeeHashMap* (*load_supported_privileges)(CorvaneInterfaceObjectsUserActionsPostgreSQL* self, GError** error);
    // Room for later slots: a new one can take a place from here without changing the struct's
    // size, which keeps derived types built earlier working.
    gpointer padding[4];
};

// The caller owns the returned object and releases it with g_object_unref.
CorvaneInterfaceObjectsUserActionsPostgreSQL* corvane_interface_objects_user_actions_postgre_sql_new(void);
// For derived types: the type must be this one or one derived from it.
CorvaneInterfaceObjectsUserActionsPostgreSQL* corvane_interface_objects_user_actions_postgre_sql_construct(GType type);
// Takes effect on the server immediately, so there is no statement to preview or save afterwards.
gboolean corvane_interface_objects_user_actions_postgre_sql_lock_meta_user(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                          const gchar* username, GError** error);
gboolean corvane_interface_objects_user_actions_postgre_sql_unlock_meta_user(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                            const gchar* username, GError** error);
// Both users are required here; a null one gives null without an error.
gchar** corvane_interface_objects_user_actions_postgre_sql_alter_meta_user(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                          CorvaneBrennicMetaModelMetaUser* user_old,
                                                                          CorvaneBrennicMetaModelMetaUser* meta_user, gboolean masked,
                                                                          GError** error);
GeeHashMap* corvane_interface_objects_user_actions_postgre_sql_load_supported_privileges(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                                        GError** error);
// This function and the two after it return a script as text. They do not run it.
gchar* corvane_interface_objects_user_actions_postgre_sql_grant_privileges(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                          const gchar* username, const gchar* type_with_name,
                                                                          const gchar* privileges, GError** error);
gchar* corvane_interface_objects_user_actions_postgre_sql_revoke_privileges(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                           const gchar* username, const gchar* type_with_name,
                                                                           const gchar* privileges, GError** error);
gchar* corvane_interface_objects_user_actions_postgre_sql_update_privileges(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                           const gchar* username, const gchar* type_with_name,
                                                                           const gchar* privileges_old, const gchar* privileges_new,
                                                                           GError** error);
// Has no error parameter, so a null self shows only as a null result.
gchar* corvane_interface_objects_user_actions_postgre_sql_extract_and_translate_privilege(CorvaneInterfaceObjectsUserActionsPostgreSQL* self,
                                                                                         const gchar* privileges, const gchar* username);

G_END_DECLS
