#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// A placeholder range of a snippet's text, in characters: start is the first, end the one after the last.
typedef struct {
    gint start;
    gint end;
} CorvaneInterfaceIntelliSenseCodeUnitTextUnit;

GType corvane_interface_intelli_sense_code_unit_text_unit_get_type(void);
#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT_TEXT_UNIT (corvane_interface_intelli_sense_code_unit_text_unit_get_type())

CorvaneInterfaceIntelliSenseCodeUnitTextUnit* corvane_interface_intelli_sense_code_unit_text_unit_dup(
    const CorvaneInterfaceIntelliSenseCodeUnitTextUnit* self);
void corvane_interface_intelli_sense_code_unit_text_unit_free(CorvaneInterfaceIntelliSenseCodeUnitTextUnit* self);

G_END_DECLS
