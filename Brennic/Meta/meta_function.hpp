#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_FUNCTION (corvane_brennic_meta_model_meta_function_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaFunction, corvane_brennic_meta_model_meta_function, CORVANE_BRENNIC_META_MODEL,
                         META_FUNCTION, CorvaneBrennicMetaModelMetaObject)

// A function or procedure ("is-function" tells which, and so its character): its return type, its
// parameters ("[mode] name type [= default]", one entry each) and its body; attributes OWNER,
// LANGUAGE, "EXTERNAL SECURITY" and ARGUMENTS (the types of the identity arguments, "integer, text",
// which tell overloaded routines apart: the statement maker takes the name followed by them in
// parentheses).
struct _CorvaneBrennicMetaModelMetaFunctionClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaFunction* corvane_brennic_meta_model_meta_function_new(void);
CorvaneBrennicMetaModelMetaFunction* corvane_brennic_meta_model_meta_function_new_with_names(const gchar* database, const gchar* schema,
                                                                                          const gchar* name);
gboolean corvane_brennic_meta_model_meta_function_get_is_function(CorvaneBrennicMetaModelMetaFunction* self);
void corvane_brennic_meta_model_meta_function_set_is_function(CorvaneBrennicMetaModelMetaFunction* self, gboolean value);
const gchar* corvane_brennic_meta_model_meta_function_get_return_type(CorvaneBrennicMetaModelMetaFunction* self);
void corvane_brennic_meta_model_meta_function_set_return_type(CorvaneBrennicMetaModelMetaFunction* self, const gchar* value);
// The live list of parameter texts.
GeeArrayList* corvane_brennic_meta_model_meta_function_get_parameters(CorvaneBrennicMetaModelMetaFunction* self);
const gchar* corvane_brennic_meta_model_meta_function_get_body(CorvaneBrennicMetaModelMetaFunction* self);
void corvane_brennic_meta_model_meta_function_set_body(CorvaneBrennicMetaModelMetaFunction* self, const gchar* value);

G_END_DECLS
