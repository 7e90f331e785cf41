#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// The service container: one shared instance per registered service type, made on first request.
// Safe from any thread.

// Prepares the container; calling it again keeps what is registered.
void corvane_brennic_foundation_services_initialize(void);
// Registers `implementation` (an instantiable GObject type, not abstract, that is or implements
// `service`) as the provider of `service`. Registering again before the instance is made replaces the
// implementation; once the instance exists it is kept and a different implementation is refused.
void corvane_brennic_foundation_services_register_type(GType service, GType implementation);
// Whether `service` has a registered implementation.
gboolean corvane_brennic_foundation_services_is_registered(GType service);
// The shared instance of `service`. A concrete class that was never registered is registered for
// itself; an unregistered interface gives NULL with a warning. With `dup_func` the result is
// `dup_func(instance)` (g_object_ref gives the caller a reference of its own); without it the
// instance is lent. The container keeps its own reference for the life of the process, so
// `destroy_func` is not needed and not called.
gpointer corvane_brennic_foundation_services_get(GType service, GBoxedCopyFunc dup_func, GDestroyNotify destroy_func);

G_END_DECLS
