#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// A box holding a SQL editor (200 pixels wide at least, without line numbers) in a scrolled window.
#define CORVANE_INTERFACE_BUILDER_TYPE_STATEMENT_VIEW (corvane_interface_builder_statement_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderStatementView, corvane_interface_builder_statement_view, CORVANE_INTERFACE_BUILDER,
                         STATEMENT_VIEW, GtkBox)

struct _CorvaneInterfaceBuilderStatementViewClass {
    GtkBoxClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderStatementView* corvane_interface_builder_statement_view_new(void);
CorvaneInterfaceBuilderStatementView* corvane_interface_builder_statement_view_construct(GType object_type);

G_END_DECLS
