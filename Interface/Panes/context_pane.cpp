/*
 * A template widget that carries one counted reference to a connection: it is NULL from
 * construction until initialize stores one, and the last one stored is held until finalize.
 */
#include "Interface/Panes/context_pane.hpp"

struct _CorvaneInterfacePanesContextPane {
    AdwBin parent_instance;
    GObject* connection;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfacePanesContextPane, corvane_interface_panes_context_pane, ADW_TYPE_BIN)

static void finalize(GObject* obj) {
    // Does nothing when initialize was never called and the field is still NULL.
    g_clear_object(&CORVANE_INTERFACE_PANES_CONTEXT_PANE(obj)->connection);
    G_OBJECT_CLASS(corvane_interface_panes_context_pane_parent_class)->finalize(obj);
}

static void dispose(GObject* obj) {
    // Undoes init's gtk_widget_init_template, before the parent's dispose. The connection is left
    // alone here, so get_connection still answers on a disposed pane.
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_PANES_TYPE_CONTEXT_PANE);
    G_OBJECT_CLASS(corvane_interface_panes_context_pane_parent_class)->dispose(obj);
}

static void corvane_interface_panes_context_pane_class_init(CorvaneInterfacePanesContextPaneClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    G_OBJECT_CLASS(klass)->dispose = dispose;
    gtk_widget_class_set_template_from_resource(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Panes/context.ui");
}

static void corvane_interface_panes_context_pane_init(CorvaneInterfacePanesContextPane* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
}

GtkWidget* corvane_interface_panes_context_pane_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_PANES_TYPE_CONTEXT_PANE, nullptr));
}

void corvane_interface_panes_context_pane_initialize(CorvaneInterfacePanesContextPane* self, GObject* connection) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(connection != NULL);
    // Passing the connection already held changes nothing; a different one is referenced before
    // the old one is released.
    g_set_object(&self->connection, connection);
}

GObject* corvane_interface_panes_context_pane_get_connection(CorvaneInterfacePanesContextPane* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Adds no reference, so a caller that outlives the pane must take its own.
    return self->connection;
}
