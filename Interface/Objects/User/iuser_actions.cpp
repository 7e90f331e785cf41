/*
 * Dispatches calls on the user-actions interface to the slots of the implementing class. Each
 * public function checks its object first, and falls back to FALSE, NULL or no action when the
 * slot is empty. Delete and rename are the two slots filled by default: they have the connection's
 * statement generator write the SQL and run it at once through run_generated. Those defaults fetch
 * the connection, database and schema through this interface's own getters, so a class that keeps
 * them has to supply get_connection.
 */
#include "Interface/Objects/User/iuser_actions.hpp"

#include "Brennic/Contracts/Database/istatement.hpp"
#include <functional>
#include "Common/ref.hpp"

namespace {

using Self = CorvaneInterfaceObjectsIUserActions;

// Runs the statement generator's `make` for the user kind on the actions' connection.
gboolean run_generated(Self* self, const std::function<gchar*(CorvaneBrennicContractsDatabaseIStatement*)>& make, GError** error) {
    // This pointer is borrowed, unlike the statement below, which is adopted. A class without a
    // get_connection slot gives NULL here and so ends in the first error.
    auto* connection = corvane_interface_objects_iuser_actions_get_connection(self);
    if (!connection) {
        g_set_error_literal(error, g_quark_from_static_string("UI"), -1, "The user actions have no connection.");
        return FALSE;
    }
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    // `make` runs only with a statement in hand. No statement, a NULL text and an empty text all
    // end in the same error, so nothing blank is sent to the server.
    corvane::CString sql(statement ? make(statement.get()) : nullptr);
    if (!sql || !*sql.get()) {
        g_set_error_literal(error, g_quark_from_static_string("UI"), -1, "This connection has no statement for users.");
        return FALSE;
    }
    // The caller may pass NULL for `error`, so failure is detected on a local one;
    // g_propagate_error then hands it over, or frees it when the caller wants none.
    GError* e = nullptr;
    corvane_brennic_contracts_database_iconnection_execute_no_query(connection, sql.get(), nullptr, &e);
    if (e) {
        g_propagate_error(error, e);
        return FALSE;
    }
    return TRUE;
}

// Getters may return NULL for a missing slot; the generator then gets an empty string instead.
const char* or_empty(const gchar* s) { return s ? s : ""; }

// The lambda captures its arguments by reference, which holds because run_generated calls it
// before returning and keeps no copy.
gboolean default_delete(Self* self, const gchar* username, GError** error) {
    return run_generated(self, [&](CorvaneBrennicContractsDatabaseIStatement* st) {
        return corvane_brennic_contracts_database_istatement_drop_object(st, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER,
                                                                         or_empty(corvane_interface_objects_iuser_actions_get_database(self)),
                                                                         or_empty(corvane_interface_objects_iuser_actions_get_dbschema(self)),
                                                                         username, "");
    }, error);
}

// Takes the same path as default_delete, with the new name as the generator's last argument.
gboolean default_rename(Self* self, const gchar* username, const gchar* new_name, GError** error) {
    return run_generated(self, [&](CorvaneBrennicContractsDatabaseIStatement* st) {
        return corvane_brennic_contracts_database_istatement_rename_object(st, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER,
                                                                           or_empty(corvane_interface_objects_iuser_actions_get_database(self)),
                                                                           or_empty(corvane_interface_objects_iuser_actions_get_dbschema(self)),
                                                                           username, new_name);
    }, error);
}

}  // namespace

// The G_TYPE_OBJECT prerequisite means that only GObject classes can implement the interface.
G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIUserActions, corvane_interface_objects_iuser_actions, G_TYPE_OBJECT)

static void corvane_interface_objects_iuser_actions_default_init(CorvaneInterfaceObjectsIUserActionsInterface* iface) {
    // GObject copies this default table into each implementing class before that class's own
    // interface init runs, so a class keeps these two by leaving them alone and replaces them by
    // assigning its own. Slots not set here start as NULL, which is why the functions below test
    // them.
    iface->delete_meta_user = default_delete;
    iface->rename_meta_user = default_rename;
    // An implementing class has to override the three properties installed here. They are
    // read-only, and the C getters below go through the slots, not through these properties.
    g_object_interface_install_property(iface, g_param_spec_object("connection", nullptr, nullptr, G_TYPE_OBJECT,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(iface, g_param_spec_string("database", nullptr, nullptr, nullptr,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(iface, g_param_spec_string("dbschema", nullptr, nullptr, nullptr,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

// Looks up the table of the object's own class, so `self` must be checked for NULL before this is
// used.
#define IFACE(self) CORVANE_INTERFACE_OBJECTS_IUSER_ACTIONS_GET_IFACE(self)

// Hands the callback and its data to the slot unchanged; reporting completion is the implementer's
// part.
void corvane_interface_objects_iuser_actions_initialize(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                                                        const gchar* schema, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IUSER_ACTIONS(self));
    if (IFACE(self)->initialize) IFACE(self)->initialize(self, connection, database, schema, callback, user_data);
}

// Takes the GAsyncResult that the callback of initialize received.
void corvane_interface_objects_iuser_actions_initialize_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IUSER_ACTIONS(self));
    if (IFACE(self)->initialize_finish) IFACE(self)->initialize_finish(self, result);
}

// FALSE can come back with `error` unset, namely when an argument is NULL or the slot is empty, so
// a caller tests `error` before reading its message.
gboolean corvane_interface_objects_iuser_actions_lock_meta_user(Self* self, const gchar* username, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(username != NULL, FALSE);
    return IFACE(self)->lock_meta_user ? IFACE(self)->lock_meta_user(self, username, error) : FALSE;
}

gboolean corvane_interface_objects_iuser_actions_unlock_meta_user(Self* self, const gchar* username, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(username != NULL, FALSE);
    return IFACE(self)->unlock_meta_user ? IFACE(self)->unlock_meta_user(self, username, error) : FALSE;
}

// Passes both users and `masked` on untouched. NULL stands for a missing slot or a NULL user as
// well as for an implementer's failure, so it does not imply that `error` is set.
gchar** corvane_interface_objects_iuser_actions_build_userinfo_sql(Self* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                                                   CorvaneBrennicMetaModelMetaUser* user_new, gboolean masked, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(user_old != NULL, nullptr);
    g_return_val_if_fail(user_new != NULL, nullptr);
    return IFACE(self)->build_userinfo_sql ? IFACE(self)->build_userinfo_sql(self, user_old, user_new, masked, error) : nullptr;
}

gchar** corvane_interface_objects_iuser_actions_build_relation_sql(Self* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                                                   CorvaneBrennicMetaModelMetaUser* user_new, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(user_old != NULL, nullptr);
    g_return_val_if_fail(user_new != NULL, nullptr);
    return IFACE(self)->build_relation_sql ? IFACE(self)->build_relation_sql(self, user_old, user_new, error) : nullptr;
}

gchar** corvane_interface_objects_iuser_actions_build_privilege_sql(Self* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                                                    CorvaneBrennicMetaModelMetaUser* user_new, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(user_old != NULL, nullptr);
    g_return_val_if_fail(user_new != NULL, nullptr);
    return IFACE(self)->build_privilege_sql ? IFACE(self)->build_privilege_sql(self, user_old, user_new, error) : nullptr;
}

// NULL is the result for a class without this slot, so callers check the map before looking
// anything up in it.
GeeHashMap* corvane_interface_objects_iuser_actions_load_supported_privileges(Self* self, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->load_supported_privileges ? IFACE(self)->load_supported_privileges(self, error) : nullptr;
}

// Reaches default_delete unless the class has put its own function in the slot.
gboolean corvane_interface_objects_iuser_actions_delete_meta_user(Self* self, const gchar* username, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(username != NULL, FALSE);
    return IFACE(self)->delete_meta_user ? IFACE(self)->delete_meta_user(self, username, error) : FALSE;
}

// Both names must be non-NULL; an empty one is passed on as it is.
gboolean corvane_interface_objects_iuser_actions_rename_meta_user(Self* self, const gchar* username, const gchar* new_name, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(username != NULL, FALSE);
    g_return_val_if_fail(new_name != NULL, FALSE);
    return IFACE(self)->rename_meta_user ? IFACE(self)->rename_meta_user(self, username, new_name, error) : FALSE;
}

// run_generated relies on the NULL returned here to report a missing connection.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_iuser_actions_get_connection(Self* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->get_connection ? IFACE(self)->get_connection(self) : nullptr;
}

const gchar* corvane_interface_objects_iuser_actions_get_database(Self* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->get_database ? IFACE(self)->get_database(self) : nullptr;
}

const gchar* corvane_interface_objects_iuser_actions_get_dbschema(Self* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->get_dbschema ? IFACE(self)->get_dbschema(self) : nullptr;
}
