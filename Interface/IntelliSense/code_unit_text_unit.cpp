/*
 * Registers a pair of integers as a boxed type, so that GObject and Gee containers can copy and
 * free it.
 */
#include "Interface/IntelliSense/code_unit_text_unit.hpp"

using TextUnit = CorvaneInterfaceIntelliSenseCodeUnitTextUnit;

// The struct has no pointers, so a flat byte copy is complete.
TextUnit* corvane_interface_intelli_sense_code_unit_text_unit_dup(const TextUnit* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return static_cast<TextUnit*>(g_memdup2(self, sizeof(TextUnit)));
}

// Pairs with the g_memdup2 allocation above; NULL is accepted.
void corvane_interface_intelli_sense_code_unit_text_unit_free(TextUnit* self) {
    g_free(self);
}

G_DEFINE_BOXED_TYPE(CorvaneInterfaceIntelliSenseCodeUnitTextUnit, corvane_interface_intelli_sense_code_unit_text_unit,
                    corvane_interface_intelli_sense_code_unit_text_unit_dup,
                    corvane_interface_intelli_sense_code_unit_text_unit_free)
