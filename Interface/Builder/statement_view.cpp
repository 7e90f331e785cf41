/*
 * Builds a box around a scrolled SQL editor. The whole widget tree is made while the instance is
 * initialised, so both constructors only check the type and create the object.
 */
#include "Interface/Builder/statement_view.hpp"

#include "Common/private.hpp"
#include "Interface/Editor/code_view.hpp"

struct CorvaneInterfaceBuilderStatementViewPrivate {
    CorvaneInterfaceEditorCodeView* editor = nullptr;  // a child of the box
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderStatementView, corvane_interface_builder_statement_view, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderStatementView, corvane_interface_builder_statement_view)

static void finalize(GObject* obj) {
    // The private data goes first, because the parent's finalize ends the instance it belongs to.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_BUILDER_STATEMENT_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_statement_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_statement_view_class_init(CorvaneInterfaceBuilderStatementViewClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_builder_statement_view_init(CorvaneInterfaceBuilderStatementView* self) {
    // GObject hands out zeroed memory and runs no C++ constructors, so the private struct is
    // constructed here before its first use.
    auto* p = corvane::priv_construct(priv(self));
    p->editor = corvane_interface_editor_code_view_new();
    // The -1 leaves the height unset; only the width gets a minimum.
    gtk_widget_set_size_request(GTK_WIDGET(p->editor), 200, -1);
    corvane_interface_editor_code_view_set_show_line_numbers(p->editor, FALSE);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    // Expanding both ways gives the editor the space left in the box.
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(p->editor));
    gtk_box_append(GTK_BOX(self), scrolled);
}

CorvaneInterfaceBuilderStatementView* corvane_interface_builder_statement_view_new(void) {
    return corvane_interface_builder_statement_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_STATEMENT_VIEW);
}

CorvaneInterfaceBuilderStatementView* corvane_interface_builder_statement_view_construct(GType object_type) {
    // Subclasses may pass their own type; an unrelated type logs a critical and returns null.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_STATEMENT_VIEW), nullptr);
    return CORVANE_INTERFACE_BUILDER_STATEMENT_VIEW(g_object_new(object_type, nullptr));
}
