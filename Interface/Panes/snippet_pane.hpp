#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE (corvane_interface_panes_snippet_pane_get_type())
#define CORVANE_INTERFACE_PANES_SNIPPET_PANE(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE, CorvaneInterfacePanesSnippetPane))
#define CORVANE_INTERFACE_PANES_IS_SNIPPET_PANE(o) \
    (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE))

typedef struct _CorvaneInterfacePanesSnippetPane CorvaneInterfacePanesSnippetPane;
typedef struct _CorvaneInterfacePanesSnippetPaneClass CorvaneInterfacePanesSnippetPaneClass;

// The snippet panel of a workspace: the workspace's snippets with a search field and two filters
// (database and category).
struct _CorvaneInterfacePanesSnippetPane {
    AdwBin parent_instance;
    // The selection over the filtered snippets (CodeUnit items). Owned by the pane.
    GtkSingleSelection* selection;
};

struct _CorvaneInterfacePanesSnippetPaneClass {
    AdwBinClass parent_class;
};

GType corvane_interface_panes_snippet_pane_get_type(void) G_GNUC_CONST;

GtkWidget* corvane_interface_panes_snippet_pane_new(void);
// Shows `snippets`, a list model of CodeUnit records.
void corvane_interface_panes_snippet_pane_initialize(CorvaneInterfacePanesSnippetPane* self, GListModel* snippets);

G_END_DECLS
