#pragma once

#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW (corvane_interface_objects_model_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsModelView, corvane_interface_objects_model_view, CORVANE_INTERFACE_OBJECTS,
                     MODEL_VIEW, CorvaneInterfaceObjectsWorksheet)

// The workspace page of one data-model diagram: a toolbar over the diagram. Save writes the model
// file (asking for one the first time); the workspace backs an unsaved model up into its
// auto-save folder (IRecoverable) and restores it with its layout.
//
// "filename" is the model file the page stands for (the diagram's own "filename"); "diagram" is
// the diagram, which the "canvas" and "diagram" action groups and the workspace act on.
struct _CorvaneInterfaceObjectsModelView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    CorvaneInterfaceModelDiagram* diagram;  // owned by the widget tree
};

CorvaneInterfaceObjectsModelView* corvane_interface_objects_model_view_new(void);
const gchar* corvane_interface_objects_model_view_get_filename(CorvaneInterfaceObjectsModelView* self);
// Records the model file without reading it.
void corvane_interface_objects_model_view_set_filename(CorvaneInterfaceObjectsModelView* self, const gchar* value);
// Reads the model file into the diagram and records it as the page's file (the file pane's
// road); a file that cannot be read is shown and the page stays empty.
void corvane_interface_objects_model_view_open_file(CorvaneInterfaceObjectsModelView* self, const gchar* path);
// The page's save (the workspace's Save and the "diagram.save" command): through the model file
// when the page has one, to the file it stands for, else to a file picked in the save dialog. It
// ends when the model is written or not: the finish gives TRUE (the modified mark cleared), or
// FALSE with the error, which the page has already shown; a dismissed file dialog gives
// G_IO_ERROR_CANCELLED, shows nothing and leaves the page and its mark as they were. The worksheet
// save (Worksheet "save"/"save_finish") is this save; its task is the one given here.
void corvane_interface_objects_model_view_save_model_async(CorvaneInterfaceObjectsModelView* self,
                                                           GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_objects_model_view_save_model_finish(CorvaneInterfaceObjectsModelView* self,
                                                                GAsyncResult* result, GError** error);
// The same save when nobody waits for its end.
void corvane_interface_objects_model_view_save_model(CorvaneInterfaceObjectsModelView* self);
// The "diagram.open" command: the open dialog, after asking to save, drop or keep the changes of a
// page marked modified.
void corvane_interface_objects_model_view_open_model(CorvaneInterfaceObjectsModelView* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::model {
// A model file is shown by one page: the page in a window (other than `except`) that stands for
// the file at `path` or is reading it, NULL when there is none.
CorvaneInterfaceObjectsModelView* page_of_file(const char* path, CorvaneInterfaceObjectsModelView* except = nullptr);
// Brings a page forward: its workspace's tab, the page in its frame, its window, and the keyboard
// on its diagram.
void bring_forward(CorvaneInterfaceObjectsModelView* page);
}  // namespace corvane::model
#endif
