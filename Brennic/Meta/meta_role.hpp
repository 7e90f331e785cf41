#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_ROLE (corvane_brennic_meta_model_meta_role_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaRole, corvane_brennic_meta_model_meta_role, CORVANE_BRENNIC_META_MODEL, META_ROLE,
                         CorvaneBrennicMetaModelMetaObject)

// A role of the server. Attributes OID, LOGIN, SUPER_USER, CREATE_DATABASE, CREATE_ROLE, INHERIT,
// REPLICATION, BYPASS ("true"/"false"), CONNECTION_LIMIT, VALID_UNTIL and COMMENT. The password is
// what an editor typed (a fill never reads one: it stays empty). Relations: "group=member" to
// "true"/"false" (the member holds the admin option). Privileges: "TYPE=title" (DATABASE=db,
// SCHEMA=db.schema, TABLE/FUNCTION/PROCEDURE=db.schema.name, other kinds schema.name or name) to
// "PRIVILEGE=true|false,…" (true: with grant option).
struct _CorvaneBrennicMetaModelMetaRoleClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaRole* corvane_brennic_meta_model_meta_role_new(void);
CorvaneBrennicMetaModelMetaRole* corvane_brennic_meta_model_meta_role_new_with_names(const gchar* database, const gchar* schema,
                                                                                  const gchar* name, const gchar* extend);
const gchar* corvane_brennic_meta_model_meta_role_get_password(CorvaneBrennicMetaModelMetaRole* self);
void corvane_brennic_meta_model_meta_role_set_password(CorvaneBrennicMetaModelMetaRole* self, const gchar* value);
// The live maps, owned by the role.
GeeHashMap* corvane_brennic_meta_model_meta_role_get_relations(CorvaneBrennicMetaModelMetaRole* self);
GeeHashMap* corvane_brennic_meta_model_meta_role_get_privileges(CorvaneBrennicMetaModelMetaRole* self);

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_USER (corvane_brennic_meta_model_meta_user_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicMetaModelMetaUser, corvane_brennic_meta_model_meta_user, CORVANE_BRENNIC_META_MODEL, META_USER,
                     CorvaneBrennicMetaModelMetaRole)

// A role that logs in (the user editor's object): the same content as a role.
CorvaneBrennicMetaModelMetaUser* corvane_brennic_meta_model_meta_user_new(void);
CorvaneBrennicMetaModelMetaUser* corvane_brennic_meta_model_meta_user_new_with_names(const gchar* database, const gchar* schema,
                                                                                  const gchar* name, const gchar* extend);
const gchar* corvane_brennic_meta_model_meta_user_get_password(CorvaneBrennicMetaModelMetaUser* self);
void corvane_brennic_meta_model_meta_user_set_password(CorvaneBrennicMetaModelMetaUser* self, const gchar* value);
GeeHashMap* corvane_brennic_meta_model_meta_user_get_relations(CorvaneBrennicMetaModelMetaUser* self);
GeeHashMap* corvane_brennic_meta_model_meta_user_get_privileges(CorvaneBrennicMetaModelMetaUser* self);

G_END_DECLS
