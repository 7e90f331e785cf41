#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// The head of every run host of the data tools (the executor's, the dump tool's and the transform
// output page's): an instance of a reference-counted fundamental type of its own (not a GObject),
// made with one reference, with the thread of its run. The window (or page) keeps one reference
// and the worker thread another until it ends; the last unref finalizes and frees the host. Values
// of these types hold a reference.
typedef struct _CorvaneInterfaceThreadRunHostHead {
    GTypeInstance parent_instance;
    volatile int ref_count;
    GThread* thread;  // the worker of the last run (never joined)
} CorvaneInterfaceThreadRunHostHead;

G_END_DECLS

#ifdef __cplusplus
namespace corvane::ui::run_host {

// Registers the fundamental type `name`, whose instances are `instance_size` bytes beginning with
// the head; `finalize` releases what follows the head when the last reference goes. Its GValue
// table: a fresh value holds NULL, free drops a reference, copy adds one, peek gives the pointer,
// collect and lcopy complain as GLib does of a NULL location, an unclassed pointer or another type.
GType register_type(const char* name, gsize instance_size, void (*finalize)(gpointer host));
// A new instance of `type` (a registered run host type or one derived from it), with one reference.
gpointer create(GType type);
gpointer ref(gpointer host);
void unref(gpointer host);
// Starts `func` with `host` on a new thread named `name`: the thread holds a reference of its own,
// which `func` drops when it ends. The host keeps the thread in place of an earlier one.
void run(gpointer host, const char* name, GThreadFunc func);

}  // namespace corvane::ui::run_host
#endif
