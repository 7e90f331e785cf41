#pragma once

#include "Interface/Assistants/Import/import_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PROCESS_PAGE (corvane_interface_assistants_import_process_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsImportProcessPage, corvane_interface_assistants_import_process_page,
                         CORVANE_INTERFACE_ASSISTANTS_IMPORT, PROCESS_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsImportProcessPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Process progress": 3 s after its first show, runs the import into the assistant's table, shows the
// main log meanwhile and writes "SUMMARY".
CorvaneInterfaceAssistantsImportProcessPage* corvane_interface_assistants_import_process_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant);
// The same for a subtype `object_type` of the page.
CorvaneInterfaceAssistantsImportProcessPage* corvane_interface_assistants_import_process_page_construct(
    GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant);
void corvane_interface_assistants_import_process_page_import_data_to_table(CorvaneInterfaceAssistantsImportProcessPage* self,
                                                                           GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_assistants_import_process_page_push_log_to_gui(GObject* object, gint level, const gchar* text, gpointer user_data);
// The log view's text (a new string).
gchar* corvane_interface_assistants_import_process_page_get_log(CorvaneInterfaceAssistantsImportProcessPage* self);
// The wait before the run (3000 ms by default).
void corvane_interface_assistants_import_process_page_set_delay(CorvaneInterfaceAssistantsImportProcessPage* self, guint delay);

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_SUMMARY_PAGE (corvane_interface_assistants_import_summary_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsImportSummaryPage, corvane_interface_assistants_import_summary_page,
                         CORVANE_INTERFACE_ASSISTANTS_IMPORT, SUMMARY_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsImportSummaryPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Process summary": the "SUMMARY" option, shown as text.
CorvaneInterfaceAssistantsImportSummaryPage* corvane_interface_assistants_import_summary_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant);
// The same for a subtype `object_type` of the page.
CorvaneInterfaceAssistantsImportSummaryPage* corvane_interface_assistants_import_summary_page_construct(
    GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant);
const gchar* corvane_interface_assistants_import_summary_page_get_text(CorvaneInterfaceAssistantsImportSummaryPage* self);

G_END_DECLS
