/*
 * Declares the page type for the XML storage choice, its constructor and a setter that makes the
 * choice from code.
 */
#pragma once

#include "Interface/Assistants/Export/export_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_XML_OPTIONS_PAGE (corvane_interface_assistants_export_xml_options_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportXmlOptionsPage, corvane_interface_assistants_export_xml_options_page,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, XML_OPTIONS_PAGE, CorvaneInterfaceAssistantsBasePage)

// Columns as nodes or as attributes; `completion` writes STORAGE ("node" or "attribute").
CorvaneInterfaceAssistantsExportXmlOptionsPage* corvane_interface_assistants_export_xml_options_page_new(
    CorvaneInterfaceAssistantsExportExportAssistant* assistant);
// Takes the ids that `completion` writes, not the labels shown. It changes the combo; STORAGE
// itself follows when the page is completed.
void corvane_interface_assistants_export_xml_options_page_set_storage(CorvaneInterfaceAssistantsExportXmlOptionsPage* self,
                                                                     const gchar* storage);

G_END_DECLS
