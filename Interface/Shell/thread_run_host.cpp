#include "Interface/Shell/thread_run_host.hpp"

#include <gobject/gvaluecollector.h>

namespace corvane::ui::run_host {

namespace {

using Head = CorvaneInterfaceThreadRunHostHead;

struct HostClass {
    GTypeClass parent_class;
    void (*finalize)(gpointer host);
};

void class_init(gpointer klass, gpointer data) { static_cast<HostClass*>(klass)->finalize = reinterpret_cast<void (*)(gpointer)>(data); }

void instance_init(GTypeInstance* instance, gpointer) {
    auto* head = reinterpret_cast<Head*>(instance);
    head->ref_count = 1;
    head->thread = nullptr;
}

void value_init(GValue* value) { value->data[0].v_pointer = nullptr; }

void value_free(GValue* value) {
    if (value->data[0].v_pointer) unref(value->data[0].v_pointer);
}

void value_copy(const GValue* source, GValue* dest) {
    dest->data[0].v_pointer = source->data[0].v_pointer ? ref(source->data[0].v_pointer) : nullptr;
}

gpointer value_peek_pointer(const GValue* value) { return value->data[0].v_pointer; }

gchar* value_collect(GValue* value, guint, GTypeCValue* collect_values, guint) {
    auto* host = static_cast<Head*>(collect_values[0].v_pointer);
    if (!host) {
        value->data[0].v_pointer = nullptr;
        return nullptr;
    }
    if (!host->parent_instance.g_class)
        return g_strconcat("invalid unclassed object pointer for value type `", G_VALUE_TYPE_NAME(value), "'", nullptr);
    if (!g_value_type_compatible(G_TYPE_FROM_INSTANCE(host), G_VALUE_TYPE(value)))
        return g_strconcat("invalid object type `", g_type_name(G_TYPE_FROM_INSTANCE(host)), "' for value type `", G_VALUE_TYPE_NAME(value), "'",
                           nullptr);
    value->data[0].v_pointer = ref(host);
    return nullptr;
}

gchar* value_lcopy(const GValue* value, guint, GTypeCValue* collect_values, guint collect_flags) {
    auto** location = static_cast<gpointer*>(collect_values[0].v_pointer);
    if (!location) return g_strdup_printf("value location for `%s' passed as NULL", G_VALUE_TYPE_NAME(value));
    if (!value->data[0].v_pointer) *location = nullptr;
    else if (collect_flags & G_VALUE_NOCOPY_CONTENTS) *location = value->data[0].v_pointer;
    else *location = ref(value->data[0].v_pointer);
    return nullptr;
}

const GTypeValueTable kValueTable = {value_init, value_free, value_copy, value_peek_pointer, "p", value_collect, "p", value_lcopy};

}  // namespace

GType register_type(const char* name, gsize instance_size, void (*finalize)(gpointer host)) {
    g_return_val_if_fail(instance_size >= sizeof(Head) && instance_size <= G_MAXUINT16, G_TYPE_INVALID);
    const GTypeInfo info = {sizeof(HostClass), nullptr, nullptr, class_init, nullptr, reinterpret_cast<gconstpointer>(finalize),
                            static_cast<guint16>(instance_size), 0, instance_init, &kValueTable};
    const GTypeFundamentalInfo fundamental = {static_cast<GTypeFundamentalFlags>(G_TYPE_FLAG_CLASSED | G_TYPE_FLAG_INSTANTIATABLE |
                                                                                 G_TYPE_FLAG_DERIVABLE | G_TYPE_FLAG_DEEP_DERIVABLE)};
    return g_type_register_fundamental(g_type_fundamental_next(), name, &info, &fundamental, static_cast<GTypeFlags>(0));
}

gpointer create(GType type) { return g_type_create_instance(type); }

gpointer ref(gpointer host) {
    g_return_val_if_fail(host != nullptr, nullptr);
    g_atomic_int_inc(&static_cast<Head*>(host)->ref_count);
    return host;
}

void unref(gpointer host) {
    g_return_if_fail(host != nullptr);
    auto* head = static_cast<Head*>(host);
    if (!g_atomic_int_dec_and_test(&head->ref_count)) return;
    reinterpret_cast<HostClass*>(head->parent_instance.g_class)->finalize(host);
    if (head->thread) g_thread_unref(head->thread);  // never joined: nothing waits for the worker
    g_type_free_instance(static_cast<GTypeInstance*>(host));
}

void run(gpointer host, const char* name, GThreadFunc func) {
    g_return_if_fail(host != nullptr);
    auto* head = static_cast<Head*>(host);
    GThread* thread = g_thread_new(name, func, ref(host));
    if (head->thread) g_thread_unref(head->thread);
    head->thread = thread;
}

}  // namespace corvane::ui::run_host
