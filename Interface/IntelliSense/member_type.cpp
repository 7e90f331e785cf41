/*
 * Registers the member categories as a GLib flags type on the first call and returns the same type
 * id on later ones.
 */
#include "Interface/IntelliSense/member_type.hpp"

GType corvane_interface_intelli_sense_member_type_get_type(void) {
    static gsize type_id = 0;
    // Lets one thread register while others wait, since a type name can be registered only once.
    if (g_once_init_enter(&type_id)) {
#define CORVANE_MEMBER_TYPE_VALUE(NAME, nick) {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_##NAME, "CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_" #NAME, nick}
        // Static because GLib keeps using this table after registration; the zeroed entry marks
        // its end.
        static const GFlagsValue values[] = {
            CORVANE_MEMBER_TYPE_VALUE(DATABASE, "database"),
            CORVANE_MEMBER_TYPE_VALUE(SCHEMA, "schema"),
            CORVANE_MEMBER_TYPE_VALUE(TABLE, "table"),
            CORVANE_MEMBER_TYPE_VALUE(VIEW, "view"),
            CORVANE_MEMBER_TYPE_VALUE(COLUMN, "column"),
            CORVANE_MEMBER_TYPE_VALUE(KEYWORD, "keyword"),
            CORVANE_MEMBER_TYPE_VALUE(FUNCTION, "function"),
            CORVANE_MEMBER_TYPE_VALUE(PROCEDURE, "procedure"),
            CORVANE_MEMBER_TYPE_VALUE(VARIABLE, "variable"),
            {0, nullptr, nullptr},
        };
#undef CORVANE_MEMBER_TYPE_VALUE
        GType t = g_flags_register_static(g_intern_static_string("CorvaneInterfaceIntelliSenseMemberType"), values);
        g_once_init_leave(&type_id, t);
    }
    return type_id;
}
