/*
 * Sends preview, generate and set_shown to the implementing class through its interface table, and
 * gives the first two a worker-thread form. Both asynchronous calls go through call_async, which
 * makes an outer task for the caller and an inner one for the worker. The worker makes the
 * synchronous call, worked moves the result from the inner task to the outer, and the matching
 * finish takes it out through call_finish. A synchroniser that is also an ITransform holds the
 * call's cancellable from before the worker starts until worked runs.
 */
#include "Brennic/Transform/isynchronize.hpp"

#include <functional>
#include "Brennic/Transform/itransform.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"

// The default init fills in no methods, so a slot the class leaves unset stays NULL and the
// wrappers test for it before calling.
G_DEFINE_INTERFACE(CorvaneBrennicTransformISynchronize, corvane_brennic_transform_isynchronize, G_TYPE_OBJECT)

static void corvane_brennic_transform_isynchronize_default_init(CorvaneBrennicTransformISynchronizeInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE_GET_IFACE(self)

using Sync = CorvaneBrennicTransformISynchronize;

static void not_supported(GError** error) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "This engine does not compare.");
}

GObject* corvane_brennic_transform_isynchronize_preview(Sync* self, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    if (!IFACE(self)->preview) {
        not_supported(error);
        return nullptr;
    }
    return IFACE(self)->preview(self, error);
}

GeeArrayList* corvane_brennic_transform_isynchronize_generate(Sync* self, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    if (!IFACE(self)->generate) {
        not_supported(error);
        return nullptr;
    }
    return IFACE(self)->generate(self, error);
}

void corvane_brennic_transform_isynchronize_set_shown(Sync* self, GeeArrayList* statements) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self));
    if (IFACE(self)->set_shown) IFACE(self)->set_shown(self, statements);
}

namespace {

// The synchronous call made on the worker: a new object, or NULL with the error.
using Call = std::function<GObject*(Sync* self, GError** error)>;

// The worker's task completes the caller's: the engine lets go of the call's cancellable first, on
// the caller's context, once nothing of the call runs any more.
void worked(GObject* source, GAsyncResult* result, gpointer data) {
    auto outer = corvane::adopt(G_TASK(data));
    if (CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(source))
        corvane_brennic_transform_itransform_set_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(source), nullptr);
    GError* error = nullptr;
    // The inner task carries the cancellable too, so a cancel that comes after the worker returned
    // still turns its result into G_IO_ERROR_CANCELLED here.
    auto* object = static_cast<GObject*>(g_task_propagate_pointer(G_TASK(result), &error));
    if (object) g_task_return_pointer(outer.get(), object, g_object_unref);
    else g_task_return_error(outer.get(), error);
}

// The cancellable is set on the engine before the worker starts, so it is in place before the call
// can open a connection. Both tasks are made on the caller's thread, which is why worked and
// `callback` run on its context.
void call_async(Sync* self, GCancellable* cancellable, gpointer tag, Call call, GAsyncReadyCallback callback, gpointer user_data) {
    GTask* outer = g_task_new(self, cancellable, callback, user_data);
    g_task_set_source_tag(outer, tag);
    // What stops the call stops the engine's own connections.
    if (CORVANE_BRENNIC_TRANSFORM_IS_ITRANSFORM(self))
        corvane_brennic_transform_itransform_set_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(self), cancellable);
    // `outer` goes along as user data and is not released here: worked takes over that reference
    // and completes the task.
    GTask* inner = g_task_new(self, cancellable, worked, outer);
    // The closure holds its own reference to the synchroniser, so the object lasts until the call
    // ends even when the caller lets go of it.
    corvane::run_in_thread(inner, [self = corvane::retain(self), call = std::move(call)](GTask* task, GCancellable* stop) {
        GError* error = nullptr;
        GObject* object = call(self.get(), &error);
        // Work that was stopped gives nothing, also when what it had read by then sufficed.
        if (g_cancellable_is_cancelled(stop)) {
            // The object has no other taker, and an error that came from the closed connection is
            // replaced, so the caller meets one code for every stopped call.
            if (object) g_object_unref(object);
            g_clear_error(&error);
            g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The work was stopped.");
        } else if (object) {
            g_task_return_pointer(task, object, g_object_unref);
        } else {
            g_task_return_error(task, error);
        }
    });
    g_object_unref(inner);
}

// The tag is the address of the asynchronous function that began the call. A preview result given
// to generate's finish carries the other tag and is refused with NULL and no error set, so it is
// not taken for a list.
gpointer call_finish(Sync* self, GAsyncResult* result, gpointer tag, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag, nullptr);
    return g_task_propagate_pointer(G_TASK(result), error);
}

}  // namespace

void corvane_brennic_transform_isynchronize_preview_async(Sync* self, GCancellable* cancellable, GAsyncReadyCallback callback,
                                                          gpointer user_data) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self));
    call_async(self, cancellable, reinterpret_cast<gpointer>(corvane_brennic_transform_isynchronize_preview_async),
               [](Sync* s, GError** e) { return corvane_brennic_transform_isynchronize_preview(s, e); }, callback, user_data);
}

GObject* corvane_brennic_transform_isynchronize_preview_finish(Sync* self, GAsyncResult* result, GError** error) {
    return static_cast<GObject*>(call_finish(self, result, reinterpret_cast<gpointer>(corvane_brennic_transform_isynchronize_preview_async), error));
}

void corvane_brennic_transform_isynchronize_generate_async(Sync* self, GCancellable* cancellable, GAsyncReadyCallback callback,
                                                           gpointer user_data) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self));
    // The list travels as a plain GObject so that both calls fit `Call` and can be released with
    // g_object_unref; generate's finish casts it back.
    call_async(self, cancellable, reinterpret_cast<gpointer>(corvane_brennic_transform_isynchronize_generate_async),
               [](Sync* s, GError** e) { return reinterpret_cast<GObject*>(corvane_brennic_transform_isynchronize_generate(s, e)); }, callback, user_data);
}

GeeArrayList* corvane_brennic_transform_isynchronize_generate_finish(Sync* self, GAsyncResult* result, GError** error) {
    return static_cast<GeeArrayList*>(call_finish(self, result, reinterpret_cast<gpointer>(corvane_brennic_transform_isynchronize_generate_async), error));
}
