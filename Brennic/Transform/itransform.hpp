#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_ITRANSFORM (corvane_brennic_transform_itransform_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicTransformITransform, corvane_brennic_transform_itransform, CORVANE_BRENNIC_TRANSFORM, ITRANSFORM,
                    GObject)

// An engine that moves data or structure from a source connection to a target connection, reading
// its choices from the options map it was built on. The windows hand it the two connections they
// opened (only their profiles are used: the run opens connections of its own), initialise it when
// the choices are made, and run `handle` on a worker thread of their own, which reports into the
// progress record only.
struct _CorvaneBrennicTransformITransformInterface {
    GTypeInterface parent_iface;
    void (*set_server_source)(CorvaneBrennicTransformITransform* self, CorvaneBrennicContractsDatabaseIConnection* connection);
    void (*set_server_target)(CorvaneBrennicTransformITransform* self, CorvaneBrennicContractsDatabaseIConnection* connection);
    gboolean (*initialize)(CorvaneBrennicTransformITransform* self, GError** error);
    void (*set_progress)(CorvaneBrennicTransformITransform* self, CorvaneBrennicContractsThreadProgress* progress);
    void (*handle)(CorvaneBrennicTransformITransform* self);
};

void corvane_brennic_transform_itransform_set_server_source(CorvaneBrennicTransformITransform* self,
                                                            CorvaneBrennicContractsDatabaseIConnection* connection);
void corvane_brennic_transform_itransform_set_server_target(CorvaneBrennicTransformITransform* self,
                                                            CorvaneBrennicContractsDatabaseIConnection* connection);
// Takes the profiles of the two connections for the run; FALSE with the error when one is missing.
gboolean corvane_brennic_transform_itransform_initialize(CorvaneBrennicTransformITransform* self, GError** error);
void corvane_brennic_transform_itransform_set_progress(CorvaneBrennicTransformITransform* self,
                                                       CorvaneBrennicContractsThreadProgress* progress);
// Runs the job to its end (blocking: call it from a worker). Failures reach the progress record's
// error count and messages; the finished flag is set at the end.
void corvane_brennic_transform_itransform_handle(CorvaneBrennicTransformITransform* self);

// The run stops when `cancellable` is cancelled (from any thread): the connections of its own are
// closed, so the statement running is cancelled on the server and nothing more is written; the run
// then ends as a failed one does. Set before `handle`; NULL for a run that cannot be stopped.
void corvane_brennic_transform_itransform_set_cancellable(CorvaneBrennicTransformITransform* self, GCancellable* cancellable);
// The run's cancellable (borrowed), or NULL.
GCancellable* corvane_brennic_transform_itransform_get_cancellable(CorvaneBrennicTransformITransform* self);

G_END_DECLS
