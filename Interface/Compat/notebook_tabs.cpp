#include "Interface/Compat/notebook_tabs.hpp"

namespace {

constexpr const char* kTabKey = "corvane-notebook-tab-label";

// Whether the toolkit loses the tab label's reference: a label given to a page is still alive,
// held by nothing else and in no widget, once the page has gone.
bool toolkit_loses_tab_labels() {
    GtkWidget* book = g_object_ref_sink(gtk_notebook_new());
    GtkWidget* tab = gtk_label_new(nullptr);
    GtkWidget* child = gtk_label_new(nullptr);
    g_object_ref(tab);
    gtk_notebook_append_page(GTK_NOTEBOOK(book), child, tab);
    gtk_notebook_remove_page(GTK_NOTEBOOK(book), 0);
    // Ours, and one more if the notebook lost its own.
    const bool lost = G_OBJECT(tab)->ref_count > 1 && !gtk_widget_get_parent(tab);
    if (lost) g_object_unref(tab);
    g_object_unref(tab);
    g_object_unref(book);
    return lost;
}

void clear_weak(gpointer data) {
    auto* ref = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(ref);
    g_free(ref);
}

// A page came in: its child remembers the label its tab shows (without keeping it).
gboolean page_added(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
    if (n_values < 2) return TRUE;
    auto* book = GTK_NOTEBOOK(g_value_get_object(&values[0]));
    auto* child = GTK_WIDGET(g_value_get_object(&values[1]));
    GtkWidget* tab = child ? gtk_notebook_get_tab_label(book, child) : nullptr;
    if (!tab) return TRUE;
    auto* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, tab);
    g_object_set_data_full(G_OBJECT(child), kTabKey, ref, clear_weak);
    return TRUE;
}

// A page went: the reference the notebook lost with it is given back.
gboolean page_removed(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
    if (n_values < 2) return TRUE;
    auto* child = G_OBJECT(g_value_get_object(&values[1]));
    auto* ref = child ? static_cast<GWeakRef*>(g_object_steal_data(child, kTabKey)) : nullptr;
    if (!ref) return TRUE;
    if (GObject* tab = G_OBJECT(g_weak_ref_get(ref))) {
        // Ours from the weak reference, then the lost one, unless the label is still in a widget
        // (a notebook that kept count has unparented it by now).
        if (!gtk_widget_get_parent(GTK_WIDGET(tab))) g_object_unref(tab);
        g_object_unref(tab);
    }
    clear_weak(ref);
    return TRUE;
}

}  // namespace

void corvane_interface_compat_release_notebook_tab_labels(void) {
    static bool done = false;
    if (done) return;
    done = true;
    if (!toolkit_loses_tab_labels()) return;
    // The class stays for the life of the program, and so do the hooks.
    g_type_class_ref(GTK_TYPE_NOTEBOOK);
    g_signal_add_emission_hook(g_signal_lookup("page-added", GTK_TYPE_NOTEBOOK), 0, page_added, nullptr, nullptr);
    g_signal_add_emission_hook(g_signal_lookup("page-removed", GTK_TYPE_NOTEBOOK), 0, page_removed, nullptr, nullptr);
}
