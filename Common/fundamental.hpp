// Reference-counted instance types of their own (fundamental GTypes rather than GObjects) with GValue
// and GParamSpec support. Such an instance starts with its GTypeInstance; the type's ref and unref
// functions are the template arguments, so one piece of code serves every such type: the value
// table, the parameter-spec checks, the value setters and the registration.
#pragma once

#include <glib-object.h>
#include <gobject/gvaluecollector.h>

namespace corvane::fundamental {

template <gpointer (*Ref)(gpointer), void (*Unref)(gpointer)>
struct Value {
    // A GValue of the type holds one reference. Refusals are worded as GLib words its own.
    static void init(GValue* value) { value->data[0].v_pointer = nullptr; }
    static void free(GValue* value) {
        if (value->data[0].v_pointer) Unref(value->data[0].v_pointer);
    }
    static void copy(const GValue* source, GValue* dest) {
        dest->data[0].v_pointer = source->data[0].v_pointer ? Ref(source->data[0].v_pointer) : nullptr;
    }
    static gpointer peek(const GValue* value) { return value->data[0].v_pointer; }
    static gchar* collect(GValue* value, guint, GTypeCValue* collect_values, guint) {
        auto* instance = static_cast<GTypeInstance*>(collect_values[0].v_pointer);
        if (!instance) {
            value->data[0].v_pointer = nullptr;
            return nullptr;
        }
        if (!instance->g_class)
            return g_strconcat("invalid unclassed object pointer for value type `", G_VALUE_TYPE_NAME(value), "'", nullptr);
        if (!g_value_type_compatible(G_TYPE_FROM_INSTANCE(instance), G_VALUE_TYPE(value)))
            return g_strconcat("invalid object type `", g_type_name(G_TYPE_FROM_INSTANCE(instance)), "' for value type `",
                               G_VALUE_TYPE_NAME(value), "'", nullptr);
        value->data[0].v_pointer = Ref(instance);
        return nullptr;
    }
    static gchar* lcopy(const GValue* value, guint, GTypeCValue* collect_values, guint flags) {
        auto** location = static_cast<gpointer*>(collect_values[0].v_pointer);
        if (!location) return g_strdup_printf("value location for `%s' passed as NULL", G_VALUE_TYPE_NAME(value));
        gpointer held = value->data[0].v_pointer;
        *location = !held || (flags & G_VALUE_NOCOPY_CONTENTS) ? held : Ref(held);
        return nullptr;
    }
    static inline const GTypeValueTable table = {init, free, copy, peek, "p", collect, "p", lcopy};

    // Parameter specs: validation drops a value of an incompatible type; values compare by address.
    static gboolean validate(GParamSpec* pspec, GValue* value) {
        gpointer held = value->data[0].v_pointer;
        if (held && !g_value_type_compatible(G_TYPE_FROM_INSTANCE(held), G_PARAM_SPEC_VALUE_TYPE(pspec))) {
            Unref(held);
            value->data[0].v_pointer = nullptr;
            return TRUE;
        }
        return FALSE;
    }
    static gint compare(GParamSpec*, const GValue* a, const GValue* b) {
        auto pa = reinterpret_cast<guintptr>(a->data[0].v_pointer);
        auto pb = reinterpret_cast<guintptr>(b->data[0].v_pointer);
        return pa < pb ? -1 : pa > pb ? 1 : 0;
    }

    // The value's instance becomes `instance` (of `type`): set adds a reference, take adopts the
    // caller's; the one held before is released.
    static void set(GValue* value, gpointer instance, GType type, bool take) {
        g_return_if_fail(G_TYPE_CHECK_VALUE_TYPE(value, type));
        if (instance) {
            g_return_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(instance, type));
            g_return_if_fail(g_value_type_compatible(G_TYPE_FROM_INSTANCE(instance), G_VALUE_TYPE(value)));
            if (!take) Ref(instance);
        }
        gpointer old = value->data[0].v_pointer;
        value->data[0].v_pointer = instance;
        if (old) Unref(old);
    }
    static gpointer get(const GValue* value, GType type) {
        g_return_val_if_fail(G_TYPE_CHECK_VALUE_TYPE(value, type), nullptr);
        return value->data[0].v_pointer;
    }

    // Registers the derivable fundamental type `name` with this value table.
    static GType register_type(const char* name, gsize class_size, GClassInitFunc class_init, gconstpointer class_data,
                               gsize instance_size, GInstanceInitFunc instance_init) {
        const GTypeInfo info = {static_cast<guint16>(class_size), nullptr, nullptr, class_init, nullptr, class_data,
                                static_cast<guint16>(instance_size), 0, instance_init, &table};
        const GTypeFundamentalInfo fundamental = {static_cast<GTypeFundamentalFlags>(
            G_TYPE_FLAG_CLASSED | G_TYPE_FLAG_INSTANTIATABLE | G_TYPE_FLAG_DERIVABLE | G_TYPE_FLAG_DEEP_DERIVABLE)};
        return g_type_register_fundamental(g_type_fundamental_next(), name, &info, &fundamental, static_cast<GTypeFlags>(0));
    }
    // Registers the parameter-spec type `name` for values of `value_type`.
    static GType register_param_spec(const char* name, GType value_type) {
        GParamSpecTypeInfo info = {};
        info.instance_size = sizeof(GParamSpec);
        info.value_type = value_type;
        info.value_validate = validate;
        info.values_cmp = compare;
        return g_param_type_register_static(name, &info);
    }
};

}  // namespace corvane::fundamental
