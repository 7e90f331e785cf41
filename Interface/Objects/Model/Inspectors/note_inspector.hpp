#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_NOTE_INSPECTOR (corvane_interface_model_note_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelNoteInspector, corvane_interface_model_note_inspector, CORVANE_INTERFACE_MODEL, NOTE_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/note.ui").
struct _CorvaneInterfaceModelNoteInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelNoteInspector* corvane_interface_model_note_inspector_new(void);
CorvaneInterfaceModelNoteInspector* corvane_interface_model_note_inspector_construct(GType object_type);
void corvane_interface_model_note_inspector_node_text_change_handler(CorvaneInterfaceModelNoteInspector* self, GtkEditable* editable);

G_END_DECLS
