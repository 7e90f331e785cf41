#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE (corvane_brennic_meta_model_meta_rule_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaRule, corvane_brennic_meta_model_meta_rule, CORVANE_BRENNIC_META_MODEL,
                         META_RULE, CorvaneBrennicMetaModelMetaObject)

// A rewrite rule of a table: the event it answers ("SELECT", "INSERT", "UPDATE", "DELETE"), its action
// ("ALSO" or "INSTEAD"), when it applies ("ORIGIN", "REPLICA", "ALWAYS"), whether it is enabled, its
// condition (the WHERE text without the keyword) and its commands ("NOTHING", one statement, or several
// in parentheses separated by ";").
struct _CorvaneBrennicMetaModelMetaRuleClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaRule* corvane_brennic_meta_model_meta_rule_new(void);
CorvaneBrennicMetaModelMetaRule* corvane_brennic_meta_model_meta_rule_new_with_names(const gchar* database, const gchar* schema,
                                                                                     const gchar* name);
const gchar* corvane_brennic_meta_model_meta_rule_get_event(CorvaneBrennicMetaModelMetaRule* self);
void corvane_brennic_meta_model_meta_rule_set_event(CorvaneBrennicMetaModelMetaRule* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_rule_get_action(CorvaneBrennicMetaModelMetaRule* self);
void corvane_brennic_meta_model_meta_rule_set_action(CorvaneBrennicMetaModelMetaRule* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_rule_get_apply(CorvaneBrennicMetaModelMetaRule* self);
void corvane_brennic_meta_model_meta_rule_set_apply(CorvaneBrennicMetaModelMetaRule* self, const gchar* value);
gboolean corvane_brennic_meta_model_meta_rule_get_enable(CorvaneBrennicMetaModelMetaRule* self);
void corvane_brennic_meta_model_meta_rule_set_enable(CorvaneBrennicMetaModelMetaRule* self, gboolean value);
const gchar* corvane_brennic_meta_model_meta_rule_get_where(CorvaneBrennicMetaModelMetaRule* self);
void corvane_brennic_meta_model_meta_rule_set_where(CorvaneBrennicMetaModelMetaRule* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_rule_get_commands(CorvaneBrennicMetaModelMetaRule* self);
void corvane_brennic_meta_model_meta_rule_set_commands(CorvaneBrennicMetaModelMetaRule* self, const gchar* value);

G_END_DECLS
