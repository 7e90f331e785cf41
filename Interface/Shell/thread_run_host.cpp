/*
 * Keeps a host alive for as long as either its owner or its worker thread needs it, by an atomic
 * reference count. The caller's finalizer travels as class data into the class struct, where unref
 * finds it when the count reaches zero. run starts the worker with a reference of its own, so the
 * side that lets go last frees the host.
 */
#include "Interface/Shell/thread_run_host.hpp"

#include "Common/fundamental.hpp"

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

}  // namespace

GType register_type(const char* name, gsize instance_size, void (*finalize)(gpointer host)) {
    // GLib keeps an instance size in 16 bits, so a larger one could not be registered whole.
    g_return_val_if_fail(instance_size >= sizeof(Head) && instance_size <= G_MAXUINT16, G_TYPE_INVALID);
    return corvane::fundamental::Value<ref, unref>::register_type(name, sizeof(HostClass), class_init, reinterpret_cast<gconstpointer>(finalize),
                                                                   instance_size, instance_init);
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
    // The reference is taken before the thread starts, so the caller may drop its own at once.
    GThread* thread = g_thread_new(name, func, ref(host));
    if (head->thread) g_thread_unref(head->thread);
    head->thread = thread;
}

}  // namespace corvane::ui::run_host
