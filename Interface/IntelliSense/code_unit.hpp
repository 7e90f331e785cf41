/*
 * Declares a GObject with five plain text properties and a list of placeholder ranges that refer
 * to positions in its text. The texts are read and replaced through accessor pairs, while the list
 * is fetched once and edited in place, as it has no setter.
 */
#pragma once

#include <glib-object.h>
#include "Interface/IntelliSense/code_unit_text_unit.hpp"

G_BEGIN_DECLS

typedef struct _GeeArrayList GeeArrayList;

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT (corvane_interface_intelli_sense_code_unit_get_type())
// The type is final, so the instance struct stays in the implementation and no other type can
// derive from it.
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseCodeUnit, corvane_interface_intelli_sense_code_unit,
                     CORVANE_INTERFACE_INTELLI_SENSE, CODE_UNIT, GObject)

// One snippet. database starts as "SQL" and category as "DQL"; the other texts start empty.
CorvaneInterfaceIntelliSenseCodeUnit* corvane_interface_intelli_sense_code_unit_new(void);

// The text getters lend a string owned by the object. Copy it if it must survive the next change
// of the same text.
const gchar* corvane_interface_intelli_sense_code_unit_get_trigger(CorvaneInterfaceIntelliSenseCodeUnit* self);
// The text setters copy the value, treat NULL as an empty string and emit "notify" only if the
// text differs.
void corvane_interface_intelli_sense_code_unit_set_trigger(CorvaneInterfaceIntelliSenseCodeUnit* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_code_unit_get_database(CorvaneInterfaceIntelliSenseCodeUnit* self);
void corvane_interface_intelli_sense_code_unit_set_database(CorvaneInterfaceIntelliSenseCodeUnit* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_code_unit_get_category(CorvaneInterfaceIntelliSenseCodeUnit* self);
void corvane_interface_intelli_sense_code_unit_set_category(CorvaneInterfaceIntelliSenseCodeUnit* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_code_unit_get_description(CorvaneInterfaceIntelliSenseCodeUnit* self);
void corvane_interface_intelli_sense_code_unit_set_description(CorvaneInterfaceIntelliSenseCodeUnit* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_code_unit_get_text(CorvaneInterfaceIntelliSenseCodeUnit* self);
void corvane_interface_intelli_sense_code_unit_set_text(CorvaneInterfaceIntelliSenseCodeUnit* self, const gchar* value);
// The snippet's own list of TextUnit (boxed; reading an element gives a copy).
GeeArrayList* corvane_interface_intelli_sense_code_unit_get_placeholders(CorvaneInterfaceIntelliSenseCodeUnit* self);

G_END_DECLS
