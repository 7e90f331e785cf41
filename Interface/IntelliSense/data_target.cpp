/*
 * Registers the DataTarget bits with GObject as a flags type on the first call and returns the
 * same type id afterwards.
 */
#include "Interface/IntelliSense/data_target.hpp"

GType corvane_interface_intelli_sense_data_target_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        // GLib keeps a pointer to this table instead of copying it, so it has to be static, and
        // the zero row marks its end.
        static const GFlagsValue values[] = {
            {CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_KEYWORDS, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_KEYWORDS", "keywords"},
            {CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STANDARD, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STANDARD", "standard"},
            {CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE", "structure"},
            {CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_CUSTOMIZE, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_CUSTOMIZE", "customize"},
            {CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_TEMPORARY, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_TEMPORARY", "temporary"},
            {0, nullptr, nullptr},
        };
        // Runs once per process, as a type name can be registered only once.
        GType t = g_flags_register_static(g_intern_static_string("CorvaneInterfaceIntelliSenseDataTarget"), values);
        g_once_init_leave(&type_id, t);
    }
    return type_id;
}
