#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_PANES_TYPE_FILE_PANE (corvane_interface_panes_file_pane_get_type())
#define CORVANE_INTERFACE_PANES_FILE_PANE(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_PANES_TYPE_FILE_PANE, CorvaneInterfacePanesFilePane))
#define CORVANE_INTERFACE_PANES_IS_FILE_PANE(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_PANES_TYPE_FILE_PANE))

typedef struct _CorvaneInterfacePanesFilePane CorvaneInterfacePanesFilePane;
typedef struct _CorvaneInterfacePanesFilePaneClass CorvaneInterfacePanesFilePaneClass;

// A live file tree of one folder (the Queries and Models panes of a workspace). Property
// "location" (string, read-only): the folder shown, NULL until `initialize`.
struct _CorvaneInterfacePanesFilePane {
    AdwBin parent_instance;
    // The selection of the tree: GtkTreeListRow items whose items are GFileInfo. Owned by the pane.
    GtkSingleSelection* selection;
};

struct _CorvaneInterfacePanesFilePaneClass {
    AdwBinClass parent_class;
};

GType corvane_interface_panes_file_pane_get_type(void) G_GNUC_CONST;

GtkWidget* corvane_interface_panes_file_pane_new(void);
// Shows the folder at `location`; files created, deleted or moved there show up without a reload.
// Sub-folders are listed when they are expanded.
void corvane_interface_panes_file_pane_initialize(CorvaneInterfacePanesFilePane* self, const gchar* location);
const gchar* corvane_interface_panes_file_pane_get_location(CorvaneInterfacePanesFilePane* self);
// Stops following the folder: the tree is emptied and its folder monitors end.
void corvane_interface_panes_file_pane_close(CorvaneInterfacePanesFilePane* self);

// Closures of the pane's template: the object attribute `attribute` of a file info (new reference)
// and the string attribute `attribute` (new string); NULL for no info.
GObject* expander_get_file_icon(GObject* ignored, GFileInfo* info, const gchar* attribute);
gchar* expander_get_file_name(GObject* ignored, GFileInfo* info, const gchar* attribute);

G_END_DECLS
