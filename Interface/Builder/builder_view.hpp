#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Builder/expression_view.hpp"
#include "Interface/Editor/code_view.hpp"

G_BEGIN_DECLS

// The visual query builder as one widget: a notebook with one page per clause (FROM, SELECT, WHERE,
// GROUP BY, HAVING, ORDER BY, LIMIT) beside a SQL editor that shows the SELECT statement assembled
// from the pages, rebuilt whenever a page changes. The view owns the "builder" action group through
// which the pages' menus act on the page in front.
//
// Properties: "active" (the page in front, read-only), "child" (the one widget it lays out).
#define CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW (corvane_interface_builder_builder_view_get_type())
#define CORVANE_INTERFACE_BUILDER_BUILDER_VIEW(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, CorvaneInterfaceBuilderBuilderView))
#define CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW))

typedef struct _CorvaneInterfaceBuilderBuilderView CorvaneInterfaceBuilderBuilderView;
typedef struct _CorvaneInterfaceBuilderBuilderViewClass CorvaneInterfaceBuilderBuilderViewClass;

struct _CorvaneInterfaceBuilderBuilderView {
    GtkWidget parent_instance;
    // Public members (owned by the view): the paned of the pages and the statement editor, and the
    // statement editor itself, which the dialog shows or hides.
    GtkPaned* paned;
    CorvaneInterfaceEditorCodeView* statement;
};

struct _CorvaneInterfaceBuilderBuilderViewClass {
    GtkWidgetClass parent_class;
    gpointer padding[4];
};

GType corvane_interface_builder_builder_view_get_type(void) G_GNUC_CONST;
G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceBuilderBuilderView, g_object_unref)

CorvaneInterfaceBuilderBuilderView* corvane_interface_builder_builder_view_new(void);
CorvaneInterfaceBuilderBuilderView* corvane_interface_builder_builder_view_construct(GType object_type);
// Keeps the connection (not NULL) and initializes every page with it (the FROM page as the one that
// lists tables); the picker of the page in front is filled at once.
void corvane_interface_builder_builder_view_initialize(CorvaneInterfaceBuilderBuilderView* self,
                                                       CorvaneBrennicContractsDatabaseIConnection* connection);
// The statement (a new string): "SELECT" and "FROM" always, WHERE, GROUP BY, HAVING, ORDER BY and
// the LIMIT lines once their page was changed; each keyword alone on its line with the items
// indented below it.
gchar* corvane_interface_builder_builder_view_build_statements(CorvaneInterfaceBuilderBuilderView* self);
// The page in front (borrowed), or NULL.
CorvaneInterfaceBuilderExpressionView* corvane_interface_builder_builder_view_get_active(CorvaneInterfaceBuilderBuilderView* self);
// Borrowed.
GtkWidget* corvane_interface_builder_builder_view_get_child(CorvaneInterfaceBuilderBuilderView* self);
// Only keeps `child` (may be NULL) and notifies "child"; it neither parents nor unparents a widget.
void corvane_interface_builder_builder_view_set_child(CorvaneInterfaceBuilderBuilderView* self, GtkWidget* child);

G_END_DECLS

#ifdef __cplusplus
#include <string>

namespace corvane::builder {
// Whether the user edited the statement pane by hand: it holds another text than the statement the
// pages last built (an emptied pane counts as no edit).
bool statement_edited(CorvaneInterfaceBuilderBuilderView* view);
// The statement the user made: the pane's text when edited by hand, otherwise the pages' statement.
std::string statement_made(CorvaneInterfaceBuilderBuilderView* view);
// Whether the FROM page names a table (or anything to select from).
bool has_table(CorvaneInterfaceBuilderBuilderView* view);
}  // namespace corvane::builder
#endif
