#pragma once

#include <adwaita.h>
#include <libpanel.h>
#include <gtksourceview/gtksource.h>
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

typedef struct _CorvaneInterfacePanesFilePane CorvaneInterfacePanesFilePane;
typedef struct _CorvaneInterfacePanesSnippetPane CorvaneInterfacePanesSnippetPane;
typedef struct _CorvaneInterfacePanesContextPane CorvaneInterfacePanesContextPane;

#define CORVANE_INTERFACE_TYPE_WORKSPACE (corvane_interface_workspace_get_type())
#define CORVANE_INTERFACE_WORKSPACE(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_TYPE_WORKSPACE, CorvaneInterfaceWorkspace))
#define CORVANE_INTERFACE_IS_WORKSPACE(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_TYPE_WORKSPACE))

typedef struct _CorvaneInterfaceWorkspace CorvaneInterfaceWorkspace;
typedef struct _CorvaneInterfaceWorkspaceClass CorvaneInterfaceWorkspaceClass;

// The content of one workbench tab: its own start page until a connection is opened into it, then
// the work view of that connection (toolbar, a dock of side panels around a grid of pages, and a
// status bar). Implements IWorkspace.
struct _CorvaneInterfaceWorkspace {
    AdwBin parent_instance;
    // Template children that other parts of the program reach directly; owned by the workspace.
    PanelDock* dock;
    PanelGrid* grid;
    PanelFrame* frame_left;   // repository, query and model panes
    PanelFrame* frame_right;  // snippets, inspector, context
    GtkWidget* pane_repository;
    CorvaneInterfacePanesFilePane* pane_query;
    CorvaneInterfacePanesFilePane* pane_model;
    PanelWidget* widget_snippet;
    CorvaneInterfacePanesSnippetPane* pane_snippet;
    PanelWidget* widget_context;
    CorvaneInterfacePanesContextPane* pane_context;
    PanelWidget* widget_inspector;
    GtkWidget* pane_inspector;
};

struct _CorvaneInterfaceWorkspaceClass {
    AdwBinClass parent_class;
};

GType corvane_interface_workspace_get_type(void) G_GNUC_CONST;

GtkWidget* corvane_interface_workspace_new(void);
// The tab view and the page that show this workspace (not referenced).
void corvane_interface_workspace_set_tab_view(CorvaneInterfaceWorkspace* self, AdwTabView* view, AdwTabPage* page);

// The folder of a connection's workspace files ("layout.json", "AutoSave", "Queries", "Models")
// under the documents folder `document`: the profile's folder as FolderHelper gives it, the same one
// the start page builds when it opens the profile. A new string.
gchar* corvane_interface_workspace_build_folder(const gchar* document, CorvaneProvidersContractsServer* server);

// Page commands of the page menu and the workspace actions.
void corvane_interface_workspace_action_tab_save(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_pin(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_unpin(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_close_this(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_close_others(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_close_left(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_close_right(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_close_saved(CorvaneInterfaceWorkspace* self);
void corvane_interface_workspace_action_tab_close_all(CorvaneInterfaceWorkspace* self);
// The page at `index` of the most recent frame (a new reference), or NULL.
GtkWidget* corvane_interface_workspace_get_page(CorvaneInterfaceWorkspace* self, gint index);

// Has the object list of every frame list its objects again, and the object tree its selected
// node's children: what a page has just saved (a new or renamed object) shows.
void corvane_interface_workspace_refresh_objects(CorvaneInterfaceWorkspace* self);

// Releases the workspace's snippet set when it is its own (snippet mode 2).
void corvane_interface_workspace_close_snippets(CorvaneInterfaceWorkspace* self);

// Status-bar labels of an editor page: indentation and cursor position.
void corvane_interface_workspace_update_indent_label(CorvaneInterfaceWorkspace* self, CorvaneInterfaceContractsIdeIWorksheet* sheet);
void corvane_interface_workspace_update_position_label(CorvaneInterfaceWorkspace* self, CorvaneInterfaceContractsIdeIWorksheet* sheet);

// The label texts of the status bar: the indentation of a source view ("Indent: Off", "Spaces: 4",
// "Tabs: 4:2") and the cursor position from a "line:column" text ("Ln 3, Col 5, Pos 40", or with a
// selection "Ln 3, Col 5, Sel 12" counting bytes). New strings.
gchar* corvane_interface_workspace_indent_text(GtkSourceView* view);
gchar* corvane_interface_workspace_position_text(GtkSourceView* view, const gchar* position);

G_END_DECLS
