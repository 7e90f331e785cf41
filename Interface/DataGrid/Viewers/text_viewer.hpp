#pragma once

#include <gtk/gtk.h>
#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_TEXT_VIEWER (corvane_interface_data_grid_text_viewer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridTextViewer, corvane_interface_data_grid_text_viewer,
                     CORVANE_INTERFACE_DATA_GRID, TEXT_VIEWER, CorvaneInterfaceDataGridCellViewerBase)

// The cell viewer "text": the text of the bound cell in a source editor whose highlighting language
// is guessed from the text (or chosen from the editor's menu), edits of text cells written back as
// typed, and text or NULL cells filled from a file (import or drop). Actions under the prefix
// "TextViewer": "detection" (guess the language again) and "highlight" (string state: the
// language id shown). Property "text": the editor's text without leading and trailing blanks.
CorvaneInterfaceDataGridTextViewer* corvane_interface_data_grid_text_viewer_new(void);

// The editor's text without leading and trailing white space; a new string.
gchar* corvane_interface_data_grid_text_viewer_get_text(CorvaneInterfaceDataGridTextViewer* self);
// Shows `text` (not counted as an edit), guesses its language and notifies "text".
void corvane_interface_data_grid_text_viewer_set_text(CorvaneInterfaceDataGridTextViewer* self, const gchar* text);

G_END_DECLS
