#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/DataGrid/igridable.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SUMMARY_PAGE (corvane_interface_assistants_transform_summary_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformSummaryPage, corvane_interface_assistants_transform_summary_page,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, SUMMARY_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsTransformSummaryPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Summary" of a transfer: one row per chosen object (its MODE key is there) with its kind, source
// name, target name and mode, read back from the options map on every show, and what each meets on
// the target with the owner it gets there, read from the two databases on a worker.
CorvaneInterfaceAssistantsTransformSummaryPage* corvane_interface_assistants_transform_summary_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformSummaryPage* corvane_interface_assistants_transform_summary_page_construct(
    GType object_type, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
void corvane_interface_assistants_transform_summary_page_refresh(CorvaneInterfaceAssistantsTransformSummaryPage* self);
// The rows shown (borrowed): columns "type", "source", "target", "mode", then "arrival" (what the
// object meets on the target: "New", "Kept", "Dropped and made again", "Replaced") and "owner" (the
// owner it has after the run), both empty until the target has been read.
CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_summary_page_get_model(CorvaneInterfaceAssistantsTransformSummaryPage* self);
// Whether the page is reading what the target holds (a job of the window; Next waits for it). Until
// the page has shown what the run drops there, the run drops nothing.
gboolean corvane_interface_assistants_transform_summary_page_get_reading(CorvaneInterfaceAssistantsTransformSummaryPage* self);
// The note under the rows (borrowed): the objects of the target that the run drops or replaces, and
// the owners it gives; "" before the target has been read.
const gchar* corvane_interface_assistants_transform_summary_page_get_note(CorvaneInterfaceAssistantsTransformSummaryPage* self);

G_END_DECLS
