#pragma once

#include <gtk/gtk.h>
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW (corvane_interface_objects_standard_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsStandardView, corvane_interface_objects_standard_view, CORVANE_INTERFACE_OBJECTS,
                         STANDARD_VIEW, CorvaneInterfaceObjectsWorksheet)

struct _CorvaneInterfaceObjectsStandardViewClass {
    CorvaneInterfaceObjectsWorksheetClass parent_class;
};

// The view editor: a worksheet editing one MetaView. The definition's SELECT is written in an SQL
// editor and runs into result grids below it ("sqlview.execute"); an Advanced tab (options) and a
// Comment tab follow, the SQL Preview is last. An empty object name makes it an editor for a new
// view: its script is CREATE VIEW, and the first save asks for the name. Once this editor has read
// the view from the catalogue (or created it), its script is the change from the catalogue's view
// to the edited one (an unchanged view gives none); a save reads the catalogue's view again, runs
// the change in one transaction and reads the saved view back. An editor whose view could not be
// read saves nothing. Edits of the definition and of the pages mark the worksheet modified. The
// unsaved definition is kept across restarts through IRecoverable ("corvane-view-…sql" backups).
CorvaneInterfaceObjectsStandardView* corvane_interface_objects_standard_view_new(void);
CorvaneInterfaceObjectsStandardView* corvane_interface_objects_standard_view_construct(GType object_type);

// The script for the editor as it is (a new string; "" when nothing differs).
gchar* corvane_interface_objects_standard_view_make(CorvaneInterfaceObjectsStandardView* self);
// The definition editor, the SQL Preview's editor and the output book's current page (borrowed).
CorvaneInterfaceEditorCodeView* corvane_interface_objects_standard_view_get_definition(CorvaneInterfaceObjectsStandardView* self);
CorvaneInterfaceEditorCodeView* corvane_interface_objects_standard_view_get_preview(CorvaneInterfaceObjectsStandardView* self);
GtkWidget* corvane_interface_objects_standard_view_get_active(CorvaneInterfaceObjectsStandardView* self);
// The cursor offset, in characters, in the definition editor ("position").
gint corvane_interface_objects_standard_view_get_position(CorvaneInterfaceObjectsStandardView* self);
void corvane_interface_objects_standard_view_set_position(CorvaneInterfaceObjectsStandardView* self, gint position);
// Shows the output book when hidden, hides it when shown.
void corvane_interface_objects_standard_view_toggle_output(CorvaneInterfaceObjectsStandardView* self);
// Rewrites the definition's selection (or its whole text) through the connection's formatter.
void corvane_interface_objects_standard_view_reformat(CorvaneInterfaceObjectsStandardView* self, gboolean beautify);

G_END_DECLS
