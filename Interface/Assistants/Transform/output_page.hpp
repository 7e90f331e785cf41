#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE (corvane_interface_assistants_transform_output_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformOutputPage, corvane_interface_assistants_transform_output_page,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, OUTPUT_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsTransformOutputPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Message output", the last page of every mode: a moment after it is first shown it runs the
// assistant's engine on a thread named "Transformer" and shows, every 100 ms, the counters and the
// elapsed time, a pulse, and one of the engine's messages. When the run is over the bar stands full
// and says how it ended. Shown again after the choices changed, it runs them (once a run going on has
// finished, which it says meanwhile): what it shows is always the run of the choices of its last start.
CorvaneInterfaceAssistantsTransformOutputPage* corvane_interface_assistants_transform_output_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformOutputPage* corvane_interface_assistants_transform_output_page_construct(
    GType object_type, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The start step: hands the progress record to the engine and starts the worker and the tick.
void corvane_interface_assistants_transform_output_page_handle(CorvaneInterfaceAssistantsTransformOutputPage* self);
// The wait before the start (3000 ms).
void corvane_interface_assistants_transform_output_page_set_delay(CorvaneInterfaceAssistantsTransformOutputPage* self, guint delay);
// What the page shows: the summary line's text, the messages, and whether the run is over (the
// worker finished and every message is shown).
const gchar* corvane_interface_assistants_transform_output_page_get_summary(CorvaneInterfaceAssistantsTransformOutputPage* self);
gchar* corvane_interface_assistants_transform_output_page_get_messages(CorvaneInterfaceAssistantsTransformOutputPage* self);
gboolean corvane_interface_assistants_transform_output_page_get_done(CorvaneInterfaceAssistantsTransformOutputPage* self);

G_END_DECLS
