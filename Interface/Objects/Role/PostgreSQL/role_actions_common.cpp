/*
 * Holds the part of the role and user makers that does not depend on which of the two is calling.
 * initialize stores its arguments in the ActionsState, and the property getter later reads them
 * from there. The SQL functions leave that state alone: each fills a fresh Statements list through
 * a maker from role_sql.hpp, then turns it into a string array or a single script if the maker
 * succeeded.
 */
#include "Interface/Objects/Role/PostgreSQL/role_actions_common.hpp"

#include "Brennic/Meta/meta_store.hpp"

namespace corvane::ui::roles {

namespace {
// PROP_0 takes up id 0, which GObject reserves, so the real properties start at 1.
enum { PROP_0, PROP_CONNECTION, PROP_DATABASE, PROP_DBSCHEMA };

// `list` is a reference, so callers can fill it in the same expression that yields `ok`: the
// argument is evaluated before this body reads the list. On failure, statements already collected
// are dropped.
gchar* scripted(bool ok, const Statements& list) { return ok ? join(list) : nullptr; }
}  // namespace

ActionsState::ActionsState() : supported(adopt(brennic::meta::new_string_map())) {}

// GObject looks up each name in the parent class and the interfaces, so the type must already
// implement the interface that declares them.
void override_properties(GObjectClass* klass) {
    g_object_class_override_property(klass, PROP_CONNECTION, "connection");
    g_object_class_override_property(klass, PROP_DATABASE, "database");
    g_object_class_override_property(klass, PROP_DBSCHEMA, "dbschema");
}

// The GValue takes its own reference or string copy, so it stays valid if the state changes later.
void get_property(const ActionsState& state, GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_CONNECTION: g_value_set_object(value, state.connection); break;
    case PROP_DATABASE: g_value_set_string(value, state.database.c_str()); break;
    case PROP_DBSCHEMA: g_value_set_string(value, state.dbschema.c_str()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void initialize(ActionsState& state, gpointer source, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                const gchar* schema, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    // The state is filled before the task completes, so the callback can already use it.
    state.connection = connection;
    state.database = database;
    state.dbschema = schema;
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    // The callback runs from a later main loop turn, not inside this call; the pending task keeps
    // itself alive after the unref below.
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void initialize_finish(GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

GeeHashMap* supported_privileges(const ActionsState& state) { return GEE_HASH_MAP(g_object_ref(state.supported.get())); }

gchar** listed(bool ok, const Statements& list) { return ok ? to_strv(list) : nullptr; }

gchar** relation_sql(Role* old_role, Role* new_role, GError** error) {
    Statements list;
    return listed(relation_statements(old_role, new_role, list, error), list);
}

gchar** privilege_sql(Role* old_role, Role* new_role, GError** error) {
    Statements list;
    return listed(privilege_statements(old_role, new_role, list, error), list);
}

gchar* grant_script(const gchar* role, const gchar* type_with_name, const gchar* privileges, GError** error) {
    g_return_val_if_fail(role != NULL, nullptr);
    g_return_val_if_fail(type_with_name != NULL, nullptr);
    g_return_val_if_fail(privileges != NULL, nullptr);
    Statements list;
    return scripted(grant_privileges(role, type_with_name, privileges, list, error), list);
}

gchar* revoke_script(const gchar* role, const gchar* type_with_name, const gchar* privileges, GError** error) {
    g_return_val_if_fail(role != NULL, nullptr);
    g_return_val_if_fail(type_with_name != NULL, nullptr);
    g_return_val_if_fail(privileges != NULL, nullptr);
    Statements list;
    return scripted(revoke_privileges(role, type_with_name, privileges, list, error), list);
}

gchar* update_script(const gchar* role, const gchar* type_with_name, const gchar* privileges_old, const gchar* privileges_new,
                     GError** error) {
    g_return_val_if_fail(role != NULL, nullptr);
    g_return_val_if_fail(type_with_name != NULL, nullptr);
    g_return_val_if_fail(privileges_old != NULL, nullptr);
    g_return_val_if_fail(privileges_new != NULL, nullptr);
    Statements list;
    return scripted(update_privileges(role, type_with_name, privileges_old, privileges_new, list, error), list);
}

gchar* privilege_list(const gchar* acl, const gchar* role) {
    g_return_val_if_fail(acl != NULL, nullptr);
    g_return_val_if_fail(role != NULL, nullptr);
    // The std::string is a temporary that dies with this statement, hence the copy, which the
    // caller frees with g_free.
    return g_strdup(extract_and_translate_privilege(acl, role).c_str());
}

}  // namespace corvane::ui::roles
