// The holder types of the application's constants (AppIcons, AppCursors, …): reference-counted
// fundamental types without fields, with GValue and GParamSpec support. Internal to libquillet.
#pragma once

#include <glib-object.h>
#include "Common/fundamental.hpp"

// Declarations, for a public header: CORVANE_DECLARE_APP_CONSTANT_TYPE(AppIcons, app_icons)
#define CORVANE_DECLARE_APP_CONSTANT_TYPE(Name, name)                                                         \
    typedef struct _CorvaneInterface##Name CorvaneInterface##Name;                                            \
    typedef struct _CorvaneInterface##Name##Class CorvaneInterface##Name##Class;                              \
    struct _CorvaneInterface##Name { GTypeInstance parent_instance; volatile int ref_count; };                 \
    struct _CorvaneInterface##Name##Class { GTypeClass parent_class; };                                       \
    GType corvane_interface_##name##_get_type(void) G_GNUC_CONST;                                             \
    CorvaneInterface##Name* corvane_interface_##name##_new(void);                                             \
    gpointer corvane_interface_##name##_ref(gpointer instance);                                               \
    void corvane_interface_##name##_unref(gpointer instance);                                                 \
    GParamSpec* corvane_interface_param_spec_##name(const gchar* name_, const gchar* nick, const gchar* blurb,  \
                                                    GType object_type, GParamFlags flags);                    \
    void corvane_interface_value_set_##name(GValue* value, gpointer v_object);                                \
    void corvane_interface_value_take_##name(GValue* value, gpointer v_object);                               \
    gpointer corvane_interface_value_get_##name(const GValue* value);

// Definitions, for the source file: CORVANE_DEFINE_APP_CONSTANT_TYPE(AppIcons, app_icons)
#define CORVANE_DEFINE_APP_CONSTANT_TYPE(Name, name)                                                          \
    namespace {                                                                                               \
    using Name##Value = corvane::fundamental::Value<corvane_interface_##name##_ref, corvane_interface_##name##_unref>; \
    }                                                                                                         \
    GType corvane_interface_##name##_get_type(void) {                                                         \
        static gsize type_id = 0;                                                                             \
        if (g_once_init_enter(&type_id)) {                                                                    \
            GType id = Name##Value::register_type("CorvaneInterface" #Name, sizeof(CorvaneInterface##Name##Class), \
                                                  nullptr, nullptr, sizeof(CorvaneInterface##Name), nullptr); \
            g_once_init_leave(&type_id, id);                                                                  \
        }                                                                                                     \
        return type_id;                                                                                       \
    }                                                                                                         \
    CorvaneInterface##Name* corvane_interface_##name##_new(void) {                                            \
        auto* self = reinterpret_cast<CorvaneInterface##Name*>(                                               \
            g_type_create_instance(corvane_interface_##name##_get_type()));                                   \
        self->ref_count = 1;                                                                                  \
        return self;                                                                                          \
    }                                                                                                         \
    gpointer corvane_interface_##name##_ref(gpointer instance) {                                              \
        g_return_val_if_fail(instance != NULL, nullptr);                                                      \
        g_atomic_int_inc(&static_cast<CorvaneInterface##Name*>(instance)->ref_count);                         \
        return instance;                                                                                      \
    }                                                                                                         \
    void corvane_interface_##name##_unref(gpointer instance) {                                                \
        g_return_if_fail(instance != NULL);                                                                   \
        auto* self = static_cast<CorvaneInterface##Name*>(instance);                                          \
        if (g_atomic_int_dec_and_test(&self->ref_count)) g_type_free_instance(&self->parent_instance);        \
    }                                                                                                         \
    GParamSpec* corvane_interface_param_spec_##name(const gchar* name_, const gchar* nick, const gchar* blurb, \
                                                    GType object_type, GParamFlags flags) {                   \
        g_return_val_if_fail(g_type_is_a(object_type, corvane_interface_##name##_get_type()), nullptr);       \
        auto* spec = static_cast<GParamSpec*>(g_param_spec_internal(G_TYPE_PARAM_OBJECT, name_, nick, blurb,  \
                                                                    flags));                                  \
        spec->value_type = object_type;                                                                       \
        return spec;                                                                                          \
    }                                                                                                         \
    void corvane_interface_value_set_##name(GValue* value, gpointer v_object) {                               \
        Name##Value::set(value, v_object, corvane_interface_##name##_get_type(), false);                      \
    }                                                                                                         \
    void corvane_interface_value_take_##name(GValue* value, gpointer v_object) {                              \
        Name##Value::set(value, v_object, corvane_interface_##name##_get_type(), true);                       \
    }                                                                                                         \
    gpointer corvane_interface_value_get_##name(const GValue* value) {                                        \
        return Name##Value::get(value, corvane_interface_##name##_get_type());                                \
    }
