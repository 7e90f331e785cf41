#pragma once

#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW (corvane_interface_objects_query_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsQueryView, corvane_interface_objects_query_view, CORVANE_INTERFACE_OBJECTS,
                     QUERY_VIEW, CorvaneInterfaceObjectsWorksheet)

// The SQL worksheet: an SQL editor over a book of the message pane and the result grids. It runs its
// text (IViewExecutable), backs up and restores unsaved text (IRecoverable) and gives the data-grid
// actions its current grid (IDataSheet). It may be bound to a script file, which it opens, saves and
// watches for changes made by other programs, asking before it replaces or drops the text.
// Properties: "active" (the book's current page), "filename" (the bound file, "" for none),
// "position" (the cursor as a character offset), "book-results", "view-editor", "view-paned",
// "view-message", "datagrid", and those of the worksheet.
CorvaneInterfaceObjectsQueryView* corvane_interface_objects_query_view_new(void);

// Replaces the editor's whole text (marks the worksheet modified).
void corvane_interface_objects_query_view_set_sql(CorvaneInterfaceObjectsQueryView* self, const gchar* content);
// Binds the worksheet to `path`: the tab takes its base name, an existing file is loaded and watched.
const gchar* corvane_interface_objects_query_view_get_filename(CorvaneInterfaceObjectsQueryView* self);
void corvane_interface_objects_query_view_set_filename(CorvaneInterfaceObjectsQueryView* self, const gchar* path);
gint corvane_interface_objects_query_view_get_position(CorvaneInterfaceObjectsQueryView* self);
void corvane_interface_objects_query_view_set_position(CorvaneInterfaceObjectsQueryView* self, gint position);
// The book's current page (borrowed).
GtkWidget* corvane_interface_objects_query_view_get_active(CorvaneInterfaceObjectsQueryView* self);
// Rewrite the selected text with the connection's formatter; nothing without a selection.
void corvane_interface_objects_query_view_beautify(CorvaneInterfaceObjectsQueryView* self);
void corvane_interface_objects_query_view_minify(CorvaneInterfaceObjectsQueryView* self);
// Asks the AI service (the network settings' "ai_endpoint") to turn the selected request into SQL
// with `model`, shows the answer in a question and runs it only on "Run"; the editor's text is
// not changed. Failures go to the message pane. Nothing happens without a selection.
void corvane_interface_objects_query_view_parse_and_transform(CorvaneInterfaceObjectsQueryView* self, const gchar* model,
                                                              GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_query_view_parse_and_transform_finish(CorvaneInterfaceObjectsQueryView* self,
                                                                     GAsyncResult* result);
// Writes the text to the bound file, or asks for one first. The finish passes on a failed write and
// the user's dismissal of the question; a dialog that cannot be shown is reported to the user and
// finishes without an error.
void corvane_interface_objects_query_view_save_file(CorvaneInterfaceObjectsQueryView* self, GAsyncReadyCallback callback,
                                                    gpointer user_data);
gboolean corvane_interface_objects_query_view_save_file_finish(CorvaneInterfaceObjectsQueryView* self,
                                                               GAsyncResult* result, GError** error);

G_END_DECLS
