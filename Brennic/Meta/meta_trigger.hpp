/*
 * Declares a derivable GObject class for a database trigger, together with the C functions that
 * create one and read or change its attributes. The type macro and the declare macro give the cast
 * and type check macros that the accessors use to guard their self argument. An object is made by
 * one of the two constructors, then filled in through the setters, in any order, as no setter
 * declared here depends on another. Database, schema and name are not repeated here, because they
 * belong to the base class.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

// Gives the functions C linkage, so C code can call them. The definitions in the .cpp file take
// that linkage from these declarations, which is why it must include this header.
G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER (corvane_brennic_meta_model_meta_trigger_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaTrigger, corvane_brennic_meta_model_meta_trigger, CORVANE_BRENNIC_META_MODEL,
                         META_TRIGGER, CorvaneBrennicMetaModelMetaObject)

// A trigger: the kind of relation it is attached to ("TABLE", "VIEW", …) and that relation (`target`),
// whether it is a constraint trigger with its deferrable and deferred settings and referenced table,
// the level ("ROW" or "STATEMENT"), the time ("BEFORE", "AFTER", "INSTEAD OF"), the events
// ("INSERT,UPDATE" or "INSERT OR UPDATE"), the columns of UPDATE OF ("a,b"), whether it is enabled,
// its WHEN condition, the function it runs ("schema.name") with its arguments, and a body.
struct _CorvaneBrennicMetaModelMetaTriggerClass {
    // Must stay the first member: GObject treats a class pointer as a pointer to its parent class,
    // and class_init relies on that to set the inherited character slot.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Spare room for later virtual methods. Replacing one entry with a function pointer and
    // lowering the count to 3 keeps the struct size, so subclasses already built against it still
    // fit.
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaTrigger* corvane_brennic_meta_model_meta_trigger_new(void);
// All three names must be non-null; otherwise the result is null, so check it when the names come
// from outside.
CorvaneBrennicMetaModelMetaTrigger* corvane_brennic_meta_model_meta_trigger_new_with_names(const gchar* database, const gchar* schema,
                                                                                           const gchar* name);
// The string getters return const text that the caller must not free.
const gchar* corvane_brennic_meta_model_meta_trigger_get_kind(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_kind(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_target(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_target(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
// Returns gboolean, GLib's int type, so test it for zero or non-zero instead of comparing it with
// TRUE.
gboolean corvane_brennic_meta_model_meta_trigger_get_constraint(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_constraint(CorvaneBrennicMetaModelMetaTrigger* self, gboolean value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_deferrable(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_deferrable(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_deferred(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_deferred(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_refer_table(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_refer_table(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_for_each(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_for_each(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_timing(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_timing(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_event(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_event(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
// One string for the whole list, so a caller that needs single columns has to split it.
const gchar* corvane_brennic_meta_model_meta_trigger_get_columns(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_columns(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
gboolean corvane_brennic_meta_model_meta_trigger_get_enable(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_enable(CorvaneBrennicMetaModelMetaTrigger* self, gboolean value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_when(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_when(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_function(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_function(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_arguments(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_arguments(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_trigger_get_body(CorvaneBrennicMetaModelMetaTrigger* self);
void corvane_brennic_meta_model_meta_trigger_set_body(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value);

G_END_DECLS
