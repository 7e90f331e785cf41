/*
 * Declares the page type that shows an export's report, with a constructor that ties the page to
 * its assistant and a reader for the text shown.
 */
#pragma once

#include "Interface/Assistants/Export/export_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_SUMMARY_PAGE (corvane_interface_assistants_export_summary_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportSummaryPage, corvane_interface_assistants_export_summary_page,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, SUMMARY_PAGE, CorvaneInterfaceAssistantsBasePage)

// Shows the report of the run (SUMMARY).
CorvaneInterfaceAssistantsExportSummaryPage* corvane_interface_assistants_export_summary_page_new(
    CorvaneInterfaceAssistantsExportExportAssistant* assistant);
// The returned string is owned by the page's label: copy it to keep it, do not free it.
const gchar* corvane_interface_assistants_export_summary_page_get_text(CorvaneInterfaceAssistantsExportSummaryPage* self);

G_END_DECLS
