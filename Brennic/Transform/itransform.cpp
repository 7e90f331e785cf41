/*
 * Calls on a transform engine go through these wrappers, which check the instance and then forward
 * to the slot its class filled in the interface table. An empty slot turns the call into a no-op,
 * so an engine fills in just the steps it needs. The cancellable has no slot: it is kept as keyed
 * data on the GObject itself, which spares each engine a field for it.
 */
#include "Brennic/Transform/itransform.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicTransformITransform, corvane_brennic_transform_itransform, G_TYPE_OBJECT)

static void corvane_brennic_transform_itransform_default_init(CorvaneBrennicTransformITransformInterface*) {}

#define IFACE(o) CORVANE_BRENNIC_TRANSFORM_ITRANSFORM_GET_IFACE(o)

void corvane_brennic_transform_itransform_set_server_source(CorvaneBrennicTransformITransform* self,
                                                            CorvaneBrennicContractsDatabaseIConnection* connection) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self));
    if (IFACE(self)->set_server_source) IFACE(self)->set_server_source(self, connection);
}

void corvane_brennic_transform_itransform_set_server_target(CorvaneBrennicTransformITransform* self,
                                                            CorvaneBrennicContractsDatabaseIConnection* connection) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self));
    if (IFACE(self)->set_server_target) IFACE(self)->set_server_target(self, connection);
}

gboolean corvane_brennic_transform_itransform_initialize(CorvaneBrennicTransformITransform* self, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self), FALSE);
    // An engine without this slot counts as ready: the caller gets TRUE and `error` is left
    // untouched.
    return IFACE(self)->initialize ? IFACE(self)->initialize(self, error) : TRUE;
}

void corvane_brennic_transform_itransform_set_progress(CorvaneBrennicTransformITransform* self,
                                                       CorvaneBrennicContractsThreadProgress* progress) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self));
    if (IFACE(self)->set_progress) IFACE(self)->set_progress(self, progress);
}

void corvane_brennic_transform_itransform_handle(CorvaneBrennicTransformITransform* self) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self));
    if (IFACE(self)->handle) IFACE(self)->handle(self);
}

void corvane_brennic_transform_itransform_set_cancellable(CorvaneBrennicTransformITransform* self, GCancellable* cancellable) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self));
    // The engine holds a reference of its own, dropped when another value is set or the engine is
    // finalized. NULL removes the entry, so a reused engine does not keep the cancellable of an
    // earlier run.
    g_object_set_data_full(G_OBJECT(self), "corvane-run-cancellable", cancellable ? g_object_ref(cancellable) : nullptr, g_object_unref);
}

GCancellable* corvane_brennic_transform_itransform_get_cancellable(CorvaneBrennicTransformITransform* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self), nullptr);
    // No reference is added, so a caller that keeps the pointer past the next set or the engine's
    // end must take one.
    return static_cast<GCancellable*>(g_object_get_data(G_OBJECT(self), "corvane-run-cancellable"));
}
