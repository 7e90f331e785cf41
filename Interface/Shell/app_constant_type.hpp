// The holder types of the application's constants (AppIcons, AppCursors, …): reference-counted
// fundamental types without fields, with GValue and GParamSpec support. Internal to libquillet.
#pragma once

#include <glib-object.h>
#include <gobject/gvaluecollector.h>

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
    struct Name##ParamSpec { GParamSpec parent_instance; };                                                   \
    void name##_value_init(GValue* value) { value->data[0].v_pointer = nullptr; }                             \
    void name##_value_free(GValue* value) {                                                                   \
        if (value->data[0].v_pointer) corvane_interface_##name##_unref(value->data[0].v_pointer);             \
    }                                                                                                         \
    void name##_value_copy(const GValue* src, GValue* dest) {                                                 \
        dest->data[0].v_pointer =                                                                             \
            src->data[0].v_pointer ? corvane_interface_##name##_ref(src->data[0].v_pointer) : nullptr;        \
    }                                                                                                         \
    gpointer name##_value_peek(const GValue* value) { return value->data[0].v_pointer; }                      \
    gchar* name##_value_collect(GValue* value, guint, GTypeCValue* cv, guint) {                               \
        auto* obj = static_cast<CorvaneInterface##Name*>(cv[0].v_pointer);                                    \
        if (!obj) { value->data[0].v_pointer = nullptr; return nullptr; }                                     \
        if (!obj->parent_instance.g_class)                                                                    \
            return g_strconcat("invalid unclassed object pointer for value type `", G_VALUE_TYPE_NAME(value), \
                               "'", nullptr);                                                                 \
        value->data[0].v_pointer = corvane_interface_##name##_ref(obj);                                       \
        return nullptr;                                                                                       \
    }                                                                                                         \
    gchar* name##_value_lcopy(const GValue* value, guint, GTypeCValue* cv, guint flags) {                     \
        auto** out = static_cast<CorvaneInterface##Name**>(cv[0].v_pointer);                                  \
        if (!out) return g_strdup_printf("value location for `%s' passed as NULL", G_VALUE_TYPE_NAME(value)); \
        auto* obj = static_cast<CorvaneInterface##Name*>(value->data[0].v_pointer);                           \
        if (!obj) *out = nullptr;                                                                             \
        else if (flags & G_VALUE_NOCOPY_CONTENTS) *out = obj;                                                 \
        else *out = static_cast<CorvaneInterface##Name*>(corvane_interface_##name##_ref(obj));                \
        return nullptr;                                                                                       \
    }                                                                                                         \
    }                                                                                                         \
    GType corvane_interface_##name##_get_type(void) {                                                         \
        static gsize type_id = 0;                                                                             \
        if (g_once_init_enter(&type_id)) {                                                                    \
            static const GTypeValueTable table = {name##_value_init, name##_value_free, name##_value_copy,    \
                                                  name##_value_peek, "p", name##_value_collect, "p",          \
                                                  name##_value_lcopy};                                        \
            static const GTypeInfo info = {sizeof(CorvaneInterface##Name##Class), nullptr, nullptr, nullptr,  \
                                           nullptr, nullptr, sizeof(CorvaneInterface##Name), 0, nullptr,      \
                                           &table};                                                           \
            static const GTypeFundamentalInfo finfo = {GTypeFundamentalFlags(                                 \
                G_TYPE_FLAG_CLASSED | G_TYPE_FLAG_INSTANTIATABLE | G_TYPE_FLAG_DERIVABLE |                    \
                G_TYPE_FLAG_DEEP_DERIVABLE)};                                                                 \
            GType id = g_type_register_fundamental(g_type_fundamental_next(), "CorvaneInterface" #Name, &info, \
                                                   &finfo, GTypeFlags(0));                                    \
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
        g_return_if_fail(G_TYPE_CHECK_VALUE_TYPE(value, corvane_interface_##name##_get_type()));              \
        gpointer old = value->data[0].v_pointer;                                                              \
        value->data[0].v_pointer = v_object ? corvane_interface_##name##_ref(v_object) : nullptr;             \
        if (old) corvane_interface_##name##_unref(old);                                                       \
    }                                                                                                         \
    void corvane_interface_value_take_##name(GValue* value, gpointer v_object) {                              \
        g_return_if_fail(G_TYPE_CHECK_VALUE_TYPE(value, corvane_interface_##name##_get_type()));              \
        gpointer old = value->data[0].v_pointer;                                                              \
        value->data[0].v_pointer = v_object;                                                                  \
        if (old) corvane_interface_##name##_unref(old);                                                       \
    }                                                                                                         \
    gpointer corvane_interface_value_get_##name(const GValue* value) {                                        \
        g_return_val_if_fail(G_TYPE_CHECK_VALUE_TYPE(value, corvane_interface_##name##_get_type()), nullptr); \
        return value->data[0].v_pointer;                                                                      \
    }
