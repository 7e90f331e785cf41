#pragma once

#include "Interface/Assistants/Export/export_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_PROCESS_PAGE (corvane_interface_assistants_export_process_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportProcessPage, corvane_interface_assistants_export_process_page,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, PROCESS_PAGE, CorvaneInterfaceAssistantsBasePage)

// Exports each object of TABLESMAP to its file, one after another, three seconds after the page is
// first shown; shows the progress and the main log, and leaves the report in SUMMARY.
CorvaneInterfaceAssistantsExportProcessPage* corvane_interface_assistants_export_process_page_new(
    CorvaneInterfaceAssistantsExportExportAssistant* assistant);
// The log callback: one line of the main log as a coloured, timed line of the page's log view.
void corvane_interface_assistants_export_process_page_push_log_to_gui(GObject* object, gint level, const gchar* text,
                                                                      gpointer user_data);
// Appends a log line to any text view (shared with the import run).
void corvane_interface_assistants_export_process_page_append_log(GtkTextView* view, gint level, const gchar* text);
gdouble corvane_interface_assistants_export_process_page_get_fraction(CorvaneInterfaceAssistantsExportProcessPage* self);
// The log view's text.
gchar* corvane_interface_assistants_export_process_page_get_log(CorvaneInterfaceAssistantsExportProcessPage* self);
// The delay before the run starts, in milliseconds (3000; tests shorten it).
void corvane_interface_assistants_export_process_page_set_delay(CorvaneInterfaceAssistantsExportProcessPage* self, guint delay);

G_END_DECLS
