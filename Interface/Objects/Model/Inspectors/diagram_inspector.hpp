#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_INSPECTOR (corvane_interface_model_diagram_inspector_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelDiagramInspector, corvane_interface_model_diagram_inspector,
                     CORVANE_INTERFACE_MODEL, DIAGRAM_INSPECTOR, AdwPreferencesPage)

// The "Diagram" page of the model inspector: name, notation, size in pages and two display
// switches. Of these the diagram keeps only whether views are drawn linked to what they read
// ("Show view relationships", the canvas's own setting); the other rows are insensitive.
CorvaneInterfaceModelDiagramInspector* corvane_interface_model_diagram_inspector_new(void);

void corvane_interface_model_diagram_inspector_diagram_name_change_handler(CorvaneInterfaceModelDiagramInspector* self,
                                                                           GtkEditable* editable);
void corvane_interface_model_diagram_inspector_width_value_change_handler(CorvaneInterfaceModelDiagramInspector* self,
                                                                          GtkEditable* editable);
void corvane_interface_model_diagram_inspector_height_value_change_handler(CorvaneInterfaceModelDiagramInspector* self,
                                                                           GtkEditable* editable);

G_END_DECLS

#ifdef __cplusplus
typedef struct _CorvaneInterfaceModelCanvas CorvaneInterfaceModelCanvas;
namespace corvane::model {
// Makes the page show and change the settings of `canvas` (the canvas of the diagram the panel
// follows; NULL: none, the switch goes insensitive).
void diagram_inspector_follow(CorvaneInterfaceModelDiagramInspector* self, CorvaneInterfaceModelCanvas* canvas);
}  // namespace corvane::model
#endif
