#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <gee.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_ISYNCHRONIZE (corvane_brennic_transform_isynchronize_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicTransformISynchronize, corvane_brennic_transform_isynchronize, CORVANE_BRENNIC_TRANSFORM,
                    ISYNCHRONIZE, GObject)

// A synchroniser compares a source with a target and writes the script that makes the target match.
// Both calls are synchronous and read the two databases; they fail with an error the caller shows.
struct _CorvaneBrennicTransformISynchronizeInterface {
    GTypeInterface parent_iface;
    GObject* (*preview)(CorvaneBrennicTransformISynchronize* self, GError** error);
    GeeArrayList* (*generate)(CorvaneBrennicTransformISynchronize* self, GError** error);
    void (*set_shown)(CorvaneBrennicTransformISynchronize* self, GeeArrayList* statements);
};

// The comparison (a new reference): a DataSetModel for the data synchroniser, a MetaSchema of the
// compared objects for the structure synchroniser (see their headers). It replaces the one an
// earlier call kept, and generate then works from it.
GObject* corvane_brennic_transform_isynchronize_preview(CorvaneBrennicTransformISynchronize* self, GError** error);
// The whole synchronisation script as a new GeeArrayList of statement texts, each a complete
// statement ending in ";". Works from the last preview, or compares first when there is none.
GeeArrayList* corvane_brennic_transform_isynchronize_generate(CorvaneBrennicTransformISynchronize* self, GError** error);
// The script the user was shown, as generate gave it (a GeeArrayList of statement texts, copied).
// A run of a synchroniser that also implements ITransform then sends exactly these statements: it
// compares the databases again as it starts, and when they no longer give this very script (they
// changed since the comparison the user saw), it sends nothing and says so. Items that are only SQL
// line comments (notes to the reader) send nothing and are left out of that match. NULL: the run sends
// what it generates.
void corvane_brennic_transform_isynchronize_set_shown(CorvaneBrennicTransformISynchronize* self, GeeArrayList* statements);

// preview and generate on a worker thread; the callback runs on the caller's thread-default main
// context, where the _finish gives what the synchronous call returns. While the worker runs, the
// caller calls nothing else on the synchroniser and leaves the options map it was built on as it is
// (the worker reads both). `cancellable` (may be NULL) stops the work from any thread: a synchroniser
// that also implements ITransform takes it as its cancellable for the call (see
// corvane_brennic_transform_itransform_set_cancellable), so the connections of its own are closed,
// the statement running on them is cancelled on the server and nothing more is read; the finish then
// fails with G_IO_ERROR_CANCELLED.
void corvane_brennic_transform_isynchronize_preview_async(CorvaneBrennicTransformISynchronize* self, GCancellable* cancellable,
                                                          GAsyncReadyCallback callback, gpointer user_data);
GObject* corvane_brennic_transform_isynchronize_preview_finish(CorvaneBrennicTransformISynchronize* self, GAsyncResult* result,
                                                               GError** error);
void corvane_brennic_transform_isynchronize_generate_async(CorvaneBrennicTransformISynchronize* self, GCancellable* cancellable,
                                                           GAsyncReadyCallback callback, gpointer user_data);
GeeArrayList* corvane_brennic_transform_isynchronize_generate_finish(CorvaneBrennicTransformISynchronize* self, GAsyncResult* result,
                                                                     GError** error);

G_END_DECLS
