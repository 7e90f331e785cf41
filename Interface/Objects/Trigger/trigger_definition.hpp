#pragma once

#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_DEFINITION (corvane_interface_objects_trigger_definition_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsTriggerDefinition, corvane_interface_objects_trigger_definition, CORVANE_INTERFACE_OBJECTS,
                     TRIGGER_DEFINITION, CorvaneInterfaceObjectsWorkPage)

// A trigger body page for servers whose triggers carry their body: load shows the MetaTrigger's
// body, save writes the stripped text back; every edit makes the page dirty and emits "changed".
// The PostgreSQL trigger editor does not use it (its triggers run a function).
CorvaneInterfaceObjectsTriggerDefinition* corvane_interface_objects_trigger_definition_new(void);
// The body editor (borrowed).
CorvaneInterfaceEditorCodeView* corvane_interface_objects_trigger_definition_get_editor(CorvaneInterfaceObjectsTriggerDefinition* self);

G_END_DECLS
