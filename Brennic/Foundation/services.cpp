/*
 * Maps each service type to its implementation type and to the single instance made from it.
 * Registering records only the type; the first request constructs the object, and later requests
 * return the same one. One mutex guards the map and stays held while a constructor runs. It is
 * recursive so that a constructor can request other services on its own thread, but a constructor
 * that waits for another thread which needs the container would deadlock.
 */
#include "Brennic/Foundation/services.hpp"

#include <map>
#include <mutex>

namespace {

// An implementation of G_TYPE_INVALID counts as not registered in both lookups below.
struct Entry {
    GType implementation = G_TYPE_INVALID;
    GObject* instance = nullptr;  // owned for the life of the process
};

std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}
std::map<GType, Entry>& entries() {
    static auto* map = new std::map<GType, Entry>();  // never destroyed: instances outlive exit handlers
    return *map;
}

// An interface fails the first test because it is not a GObject class. That is how `get` can offer
// a service as its own implementation and accept only concrete classes.
bool can_provide(GType service, GType implementation) {
    return G_TYPE_IS_OBJECT(implementation) && G_TYPE_IS_INSTANTIATABLE(implementation) &&
           !G_TYPE_IS_ABSTRACT(implementation) && g_type_is_a(implementation, service);
}

}  // namespace

// Only builds the map early; the other calls build it on demand, so none of them depends on this
// one.
void corvane_brennic_foundation_services_initialize(void) {
    std::lock_guard guard(lock());
    (void)entries();
}

void corvane_brennic_foundation_services_register_type(GType service, GType implementation) {
    g_return_if_fail(service != G_TYPE_INVALID);
    g_return_if_fail(can_provide(service, implementation));
    std::lock_guard guard(lock());
    Entry& e = entries()[service];
    if (e.instance && e.implementation != implementation) {
        g_warning("Service %s already has an instance of %s; %s is not registered.", g_type_name(service),
                  g_type_name(e.implementation), g_type_name(implementation));
        return;
    }
    e.implementation = implementation;
}

gboolean corvane_brennic_foundation_services_is_registered(GType service) {
    std::lock_guard guard(lock());
    auto it = entries().find(service);
    return it != entries().end() && it->second.implementation != G_TYPE_INVALID;
}

gpointer corvane_brennic_foundation_services_get(GType service, GBoxedCopyFunc dup_func, GDestroyNotify) {
    g_return_val_if_fail(service != G_TYPE_INVALID, nullptr);
    std::lock_guard guard(lock());
    auto it = entries().find(service);
    if (it == entries().end() || it->second.implementation == G_TYPE_INVALID) {
        if (!can_provide(service, service)) {
            g_warning("No implementation is registered for the service %s.", g_type_name(service));
            return nullptr;
        }
        it = entries().insert_or_assign(service, Entry{service, nullptr}).first;
    }
    Entry& e = it->second;
    if (!e.instance) {
        GObject* made = G_OBJECT(g_object_new(e.implementation, nullptr));
        // A floating reference belongs to nobody. Sinking it gives the container a real one, which
        // a caller cannot claim by sinking the object later.
        if (g_object_is_floating(made)) g_object_ref_sink(made);
        // The constructor may have asked for services itself; the map may have changed.
        Entry& again = entries()[service];
        // If the constructor's own requests already stored an instance of this service, that one
        // wins and the new object is dropped, so all callers share one.
        if (again.instance) {
            g_object_unref(made);
        } else {
            again.instance = made;
        }
        return dup_func ? dup_func(again.instance) : again.instance;
    }
    return dup_func ? dup_func(e.instance) : e.instance;
}
