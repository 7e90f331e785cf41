#pragma once

#include <adwaita.h>
#include "Interface/Assistants/Import/import_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_FORMAT_PAGE (corvane_interface_assistants_import_format_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsImportFormatPage, corvane_interface_assistants_import_format_page,
                         CORVANE_INTERFACE_ASSISTANTS_IMPORT, FORMAT_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsImportFormatPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Source file": format, file and encoding, with the file's first 4096 bytes (converted to UTF-8).
// Signal "format-changed" (format id, "" when none). Only a file chosen in the file dialog completes it.
CorvaneInterfaceAssistantsImportFormatPage* corvane_interface_assistants_import_format_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant);
// The same for a subtype `object_type` of the page.
CorvaneInterfaceAssistantsImportFormatPage* corvane_interface_assistants_import_format_page_construct(
    GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant);

void corvane_interface_assistants_import_format_page_set_format(CorvaneInterfaceAssistantsImportFormatPage* self, const gchar* format);
void corvane_interface_assistants_import_format_page_set_encoding(CorvaneInterfaceAssistantsImportFormatPage* self, const gchar* charset);
// Types a path into the entry (previewed, but the page is not completed by it).
void corvane_interface_assistants_import_format_page_set_path(CorvaneInterfaceAssistantsImportFormatPage* self, const gchar* path);
// What a file chosen in the dialog does: the path into the entry, the preview, the page completed.
void corvane_interface_assistants_import_format_page_choose_file(CorvaneInterfaceAssistantsImportFormatPage* self, const gchar* path);
// The preview's text (a new string).
gchar* corvane_interface_assistants_import_format_page_get_preview(CorvaneInterfaceAssistantsImportFormatPage* self);

G_END_DECLS
