// What the role and user makers (RoleActionsPostgreSQL, UserActionsPostgreSQL) have in common
// besides their SQL (role_sql.hpp): the state initialize leaves, the read-only "connection",
// "database" and "dbschema" properties, the interface slots that do the same in both, and the
// public privilege makers' bodies. C++ only, internal to libquillet.
#pragma once

#include <gio/gio.h>
#include <gee.h>
#include <string>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_role.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_sql.hpp"

namespace corvane::ui::roles {

// A maker's instance data: its private struct derives from this.
struct ActionsState {
    std::string database, dbschema;
    CorvaneBrennicContractsDatabaseIConnection* connection = nullptr;  // not owned: the editor keeps it alive
    Ref<GeeHashMap> supported;  // the privileges the maker supports (empty today)
    ActionsState();
};

// Overrides the interface's three read-only properties on a maker's class and answers them.
void override_properties(GObjectClass* klass);
void get_property(const ActionsState& state, GObject* object, guint id, GValue* value, GParamSpec* pspec);

// initialize: keeps the connection, database and schema, and completes at once.
void initialize(ActionsState& state, gpointer source, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                const gchar* schema, GAsyncReadyCallback callback, gpointer user_data);
void initialize_finish(GAsyncResult* result);

// A new reference to the supported-privilege map.
GeeHashMap* supported_privileges(const ActionsState& state);

// A statement list as the interface returns it (NULL when `ok` is false).
gchar** listed(bool ok, const Statements& list);

// The membership and object-privilege statements between two roles (or users).
gchar** relation_sql(Role* old_role, Role* new_role, GError** error);
gchar** privilege_sql(Role* old_role, Role* new_role, GError** error);

// The public privilege makers: a script ("stmt;\n" each), NULL with the reason.
gchar* grant_script(const gchar* role, const gchar* type_with_name, const gchar* privileges, GError** error);
gchar* revoke_script(const gchar* role, const gchar* type_with_name, const gchar* privileges, GError** error);
gchar* update_script(const gchar* role, const gchar* type_with_name, const gchar* privileges_old, const gchar* privileges_new,
                     GError** error);
gchar* privilege_list(const gchar* acl, const gchar* role);

// Fills the interface slots that both makers answer alike. `Actions` is the interface instance type,
// `Meta` the meta type its statements take (MetaRole or MetaUser, which is a MetaRole), and `State`
// finds a maker's ActionsState.
template <typename Actions, typename Meta, ActionsState* (*State)(Actions*), typename Interface>
void share_interface(Interface* iface) {
    iface->initialize = [](Actions* a, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                           GAsyncReadyCallback callback, gpointer user_data) {
        initialize(*State(a), a, connection, database, schema, callback, user_data);
    };
    iface->initialize_finish = [](Actions*, GAsyncResult* result) { initialize_finish(result); };
    iface->build_relation_sql = [](Actions*, Meta* o, Meta* n, GError** e) {
        return relation_sql(CORVANE_BRENNIC_META_MODEL_META_ROLE(o), CORVANE_BRENNIC_META_MODEL_META_ROLE(n), e);
    };
    iface->build_privilege_sql = [](Actions*, Meta* o, Meta* n, GError** e) {
        return privilege_sql(CORVANE_BRENNIC_META_MODEL_META_ROLE(o), CORVANE_BRENNIC_META_MODEL_META_ROLE(n), e);
    };
    iface->get_connection = [](Actions* a) { return State(a)->connection; };
    iface->get_database = [](Actions* a) -> const gchar* { return State(a)->database.c_str(); };
    iface->get_dbschema = [](Actions* a) -> const gchar* { return State(a)->dbschema.c_str(); };
}

}  // namespace corvane::ui::roles
