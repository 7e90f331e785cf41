#pragma once

#include "Interface/Assistants/Export/export_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_FORMAT_PAGE (corvane_interface_assistants_export_format_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportFormatPage, corvane_interface_assistants_export_format_page,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, FORMAT_PAGE, CorvaneInterfaceAssistantsBasePage)

// The data format and the output folder; completed from the start (csv, the Documents folder).
// Emits "format-changed" (the format id, "" when none) whenever the format changes; `completion`
// builds the exporter and writes FORMAT and FILENAME.
CorvaneInterfaceAssistantsExportFormatPage* corvane_interface_assistants_export_format_page_new(
    CorvaneInterfaceAssistantsExportExportAssistant* assistant);
void corvane_interface_assistants_export_format_page_set_format(CorvaneInterfaceAssistantsExportFormatPage* self, const gchar* format);
void corvane_interface_assistants_export_format_page_set_folder(CorvaneInterfaceAssistantsExportFormatPage* self, const gchar* folder);
const gchar* corvane_interface_assistants_export_format_page_get_folder(CorvaneInterfaceAssistantsExportFormatPage* self);

G_END_DECLS
