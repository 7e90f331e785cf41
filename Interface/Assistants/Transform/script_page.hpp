#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Editor/code_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE (corvane_interface_assistants_transform_script_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformScriptPage, corvane_interface_assistants_transform_script_page,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, SCRIPT_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsTransformScriptPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Deployment script" of the synchronisation modes: the whole script the synchroniser (the
// assistant's engine as ISynchronize) would run, one statement per line, with the save-profile
// buttons. The script is generated when the page is first shown, again when it is shown after the
// choices (the options map, the connections) changed, and when a profile is loaded once the page
// has been shown. A success completes the page; a failure (a keyless pair, an unreachable database…)
// shows the synchroniser's message and leaves the page as it was (incomplete the first time).
CorvaneInterfaceAssistantsTransformScriptPage* corvane_interface_assistants_transform_script_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformScriptPage* corvane_interface_assistants_transform_script_page_construct(
    GType object_type, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Generates the script again (the "changed" handler of the assistant).
void corvane_interface_assistants_transform_script_page_assistant_changed_handler(CorvaneInterfaceAssistantsTransformScriptPage* self);
// The editor showing the script (borrowed).
CorvaneInterfaceEditorCodeView* corvane_interface_assistants_transform_script_page_get_editor(CorvaneInterfaceAssistantsTransformScriptPage* self);

G_END_DECLS
