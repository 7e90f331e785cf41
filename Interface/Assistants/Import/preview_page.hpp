#pragma once

#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/DataGrid/igridable.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PREVIEW_PAGE (corvane_interface_assistants_import_preview_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsImportPreviewPage, corvane_interface_assistants_import_preview_page,
                         CORVANE_INTERFACE_ASSISTANTS_IMPORT, PREVIEW_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsImportPreviewPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Data preview": the first rows of the file as the importer reads them (IGridable), 500 at first;
// the limit combo ("200", "500", "1000", "5000", "0" for all) loads again. The file is read on a
// worker; the grid shows the first 100 columns and the first 200 characters of each value's first
// line.
CorvaneInterfaceAssistantsImportPreviewPage* corvane_interface_assistants_import_preview_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant);
// The same for a subtype `object_type` of the page.
CorvaneInterfaceAssistantsImportPreviewPage* corvane_interface_assistants_import_preview_page_construct(
    GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant);
void corvane_interface_assistants_import_preview_page_set_limit(CorvaneInterfaceAssistantsImportPreviewPage* self, const gchar* id);
// Whether the file is being read now (on a worker: the window answers meanwhile, and Next waits).
gboolean corvane_interface_assistants_import_preview_page_get_busy(CorvaneInterfaceAssistantsImportPreviewPage* self);
// The line under the limit: the read going on, or that only the first columns are shown ("" for none).
const gchar* corvane_interface_assistants_import_preview_page_get_status(CorvaneInterfaceAssistantsImportPreviewPage* self);

G_END_DECLS
