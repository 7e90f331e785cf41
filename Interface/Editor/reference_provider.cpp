/*
 * Shows the signature of a call in the editor's hover popup. On each hover, populate looks up the
 * signature for the connection, stores it, builds markup from it together with the arguments typed
 * so far, and puts the result into one label that is reused for every display. The asynchronous
 * entry point does the same work at once and only reports completion through a task. initialize
 * must run first, because it sets the connection and creates the label.
 */
#include "Interface/Editor/reference_provider.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/call_signature.hpp"

namespace signature = corvane::editor::signature;
using Self = CorvaneInterfaceEditorReferenceProvider;

struct _CorvaneInterfaceEditorReferenceProvider {
    GObject parent_instance;
};

struct CorvaneInterfaceEditorReferenceProviderPrivate {
    // Empty until initialize. The provider keeps its own reference, so the label survives being
    // taken out of a display.
    corvane::Ref<GtkLabel> label;
    std::string uuid_conn;
    // The result of the latest lookup, written by populate and read by update_calltip_text.
    std::string signature;
};

static void hover_iface_init(GtkSourceHoverProviderInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceEditorReferenceProvider, corvane_interface_editor_reference_provider,
                              G_TYPE_OBJECT, G_ADD_PRIVATE(CorvaneInterfaceEditorReferenceProvider)
                              G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_HOVER_PROVIDER, hover_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorReferenceProvider, corvane_interface_editor_reference_provider)

namespace {

GtkTextBuffer* buffer_of(GtkSourceHoverContext* context) {
    GtkSourceBuffer* buffer = gtk_source_hover_context_get_buffer(context);
    return buffer ? GTK_TEXT_BUFFER(buffer) : nullptr;
}

gboolean populate(GtkSourceHoverProvider* provider, GtkSourceHoverContext* context, GtkSourceHoverDisplay* display,
                  GError**) {
    auto* self = CORVANE_INTERFACE_EDITOR_REFERENCE_PROVIDER(provider);
    auto* p = priv(self);
    corvane::CString found(corvane_interface_editor_reference_provider_analyze_and_get_signature(self, context));
    // Must be stored before the markup is built, since update_calltip_text reads this field and
    // does no lookup of its own.
    p->signature = corvane::str_or(found.get());
    // Without initialize there is no label to show, yet the hover still counts as handled.
    if (!p->label) return TRUE;
    GtkWidget* label = GTK_WIDGET(p->label.get());
    corvane::CString text(corvane_interface_editor_reference_provider_update_calltip_text(self, context));
    gtk_label_set_markup(p->label.get(), text.get());
    // The one label moves from the display of an earlier hover to this one.
    if (GtkWidget* earlier = gtk_widget_get_ancestor(label, GTK_SOURCE_TYPE_HOVER_DISPLAY))
        gtk_source_hover_display_remove(GTK_SOURCE_HOVER_DISPLAY(earlier), label);
    // A GTK widget can have only one parent, so the label must have left its earlier display by
    // now. The provider's reference keeps it alive between the removal and this call.
    gtk_source_hover_display_append(display, label);
    return TRUE;
}

void populate_async(GtkSourceHoverProvider* provider, GtkSourceHoverContext* context, GtkSourceHoverDisplay* display,
                    GCancellable*, GAsyncReadyCallback callback, gpointer user_data) {
    // Runs to the end on the calling thread before the task is even made, so the cancellable has
    // nothing to interrupt.
    populate(provider, context, display, nullptr);
    GTask* task = g_task_new(provider, nullptr, callback, user_data);
    // The task was created in this same main loop iteration, so GTask delivers the callback from a
    // later one and not from inside this call. It holds the references it needs until then, which
    // is why ours can be dropped right away.
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

gboolean populate_finish(GtkSourceHoverProvider* provider, GAsyncResult* result, GError** error) {
    return corvane_interface_editor_reference_provider_populate_finish(CORVANE_INTERFACE_EDITOR_REFERENCE_PROVIDER(provider),
                                                                       result, error);
}

}  // namespace

static void hover_iface_init(GtkSourceHoverProviderInterface* iface) {
    iface->populate = populate;
    iface->populate_async = populate_async;
    iface->populate_finish = populate_finish;
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_EDITOR_REFERENCE_PROVIDER(obj));
    if (p->label) {
        GtkWidget* label = GTK_WIDGET(p->label.get());
        // A display that still shows the label holds a reference to it as its parent, so releasing
        // ours alone would leave the label there. This has to happen before the private data, and
        // the label pointer with it, is destroyed.
        if (GtkWidget* display = gtk_widget_get_ancestor(label, GTK_SOURCE_TYPE_HOVER_DISPLAY))
            gtk_source_hover_display_remove(GTK_SOURCE_HOVER_DISPLAY(display), label);
    }
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_editor_reference_provider_parent_class)->finalize(obj);
}

static void corvane_interface_editor_reference_provider_class_init(CorvaneInterfaceEditorReferenceProviderClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_editor_reference_provider_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_editor_reference_provider_new(void) {
    return CORVANE_INTERFACE_EDITOR_REFERENCE_PROVIDER(g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_REFERENCE_PROVIDER, nullptr));
}

void corvane_interface_editor_reference_provider_initialize(Self* self, const gchar* uuid_conn) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid_conn != NULL);
    auto* p = priv(self);
    p->uuid_conn = uuid_conn;
    // A repeated call only switches the connection; the existing label stays, even if a display is
    // showing it.
    if (p->label) return;
    GtkWidget* label = gtk_label_new(nullptr);
    // A new widget has a floating reference. Sinking it makes it the provider's own, which adopt
    // then takes over. Otherwise the first display would claim it, and removing the label from
    // that display would destroy it.
    g_object_ref_sink(label);
    gtk_widget_add_css_class(label, "calltip");
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_LEFT);
    gtk_label_set_use_markup(GTK_LABEL(label), TRUE);
    // No mnemonics: signatures are full of underscores ("array_length").
    gtk_label_set_use_underline(GTK_LABEL(label), FALSE);
    // Places the text block close to the left edge, where 0 is left and 1 is right. The
    // justification set above only aligns the lines of a multi-line text with each other.
    gtk_label_set_xalign(GTK_LABEL(label), 0.05f);
    p->label = corvane::adopt(GTK_LABEL(label));
}

gchar* corvane_interface_editor_reference_provider_analyze_and_get_signature(Self* self, GtkSourceHoverContext* context) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(context != NULL, nullptr);
    GtkTextBuffer* buffer = buffer_of(context);
    // Returns a new string for the caller to free, "" when the context has no buffer. It does not
    // touch the stored signature; populate does that. The copy is made while the temporary string
    // from find still exists.
    return g_strdup(buffer ? signature::find(priv(self)->uuid_conn.c_str(), buffer).c_str() : "");
}

gchar* corvane_interface_editor_reference_provider_update_calltip_text(Self* self, GtkSourceHoverContext* context) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(context != NULL, nullptr);
    GtkTextBuffer* buffer = buffer_of(context);
    if (!buffer) return g_strdup("");
    // Combines the signature stored by the last populate with the arguments read from the buffer
    // now, so calling this alone does not refresh the signature.
    return g_strdup(signature::markup(priv(self)->signature, signature::typed_arguments(buffer)).c_str());
}

gboolean corvane_interface_editor_reference_provider_populate_finish(Self* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    // Takes the result out of the task. populate_async puts nothing but TRUE in it, which is also
    // what is returned here.
    g_task_propagate_boolean(G_TASK(result), error);
    return TRUE;
}
