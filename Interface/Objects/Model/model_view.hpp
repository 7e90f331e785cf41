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
// The save of the "diagram.save" command: through the model file when the page has one, else the
// save dialog.
void corvane_interface_objects_model_view_save_model(CorvaneInterfaceObjectsModelView* self);

G_END_DECLS
