/*
 * Declares the origins of completion members as single bits, so that one value can hold several.
 */
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// Where a completion member comes from.
typedef enum {
    // Each origin needs its own bit: KEYWORDS | STRUCTURE is 1 + 4 = 5, and all five together make
    // 31, which still fits the gint8 targets of the host.
    CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_KEYWORDS = 1 << 0,
    CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STANDARD = 1 << 1,
    CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE = 1 << 2,
    CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_CUSTOMIZE = 1 << 3,
    CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_TEMPORARY = 1 << 4,
} CorvaneInterfaceIntelliSenseDataTarget;

GType corvane_interface_intelli_sense_data_target_get_type(void);
#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_TARGET (corvane_interface_intelli_sense_data_target_get_type())

G_END_DECLS
