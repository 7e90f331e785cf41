// A completion provider of nothing that keeps the completion context it is last asked with, so that
// a test can ask the other providers of that context what they offer. Include it in one file of a
// test executable.
#pragma once

#include <gtksourceview/gtksource.h>

// Registers a GObject class that answers a populate request at once with an empty list, recording
// the context it was given and counting the requests. The context is held through a weak pointer,
// and both a new request and dispose take the old registration off before the field changes.
G_BEGIN_DECLS
#define TEST_TYPE_CONTEXT_PROBE (test_context_probe_get_type())
G_DECLARE_FINAL_TYPE(TestContextProbe, test_context_probe, TEST, CONTEXT_PROBE, GObject)
G_END_DECLS

struct _TestContextProbe {
    GObject parent_instance;
    // GObject resets this to NULL when the context is disposed of, so check it before each use.
    GtkSourceCompletionContext* context;  // weak
    int populations;
};

static void test_context_probe_iface_init(GtkSourceCompletionProviderInterface* iface) {
    iface->populate_async = [](GtkSourceCompletionProvider* self, GtkSourceCompletionContext* context, GCancellable*,
                               GAsyncReadyCallback callback, gpointer data) {
        auto* probe = TEST_CONTEXT_PROBE(self);
        // The old context's registration names this field's address; left in place, that context's
        // end would set the field to NULL while it already holds the newer one.
        if (probe->context) g_object_remove_weak_pointer(G_OBJECT(probe->context), reinterpret_cast<gpointer*>(&probe->context));
        probe->context = context;
        g_object_add_weak_pointer(G_OBJECT(context), reinterpret_cast<gpointer*>(&probe->context));
        probe->populations++;
        GTask* task = g_task_new(self, nullptr, callback, data);
        // The task owns the new list until populate_finish hands it to the caller; g_object_unref
        // runs only if nobody collects it.
        g_task_return_pointer(task, g_list_store_new(G_TYPE_OBJECT), g_object_unref);
        g_object_unref(task);
    };
    iface->populate_finish = [](GtkSourceCompletionProvider*, GAsyncResult* result, GError** error) {
        return static_cast<GListModel*>(g_task_propagate_pointer(G_TASK(result), error));
    };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestContextProbe, test_context_probe, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROVIDER, test_context_probe_iface_init))
static void test_context_probe_class_init(TestContextProbeClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = [](GObject* obj) {
        auto* probe = TEST_CONTEXT_PROBE(obj);
        // A context that outlives the probe would otherwise write NULL into freed memory.
        if (probe->context) g_object_remove_weak_pointer(G_OBJECT(probe->context), reinterpret_cast<gpointer*>(&probe->context));
        probe->context = nullptr;
        G_OBJECT_CLASS(test_context_probe_parent_class)->dispose(obj);
    };
}
// Nothing to set: GObject zero-fills instances, so context starts as NULL and populations as 0.
static void test_context_probe_init(TestContextProbe*) {}
