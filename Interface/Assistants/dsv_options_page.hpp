#pragma once

#include "Interface/Assistants/assistant.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TYPE_DSV_OPTIONS_PAGE (corvane_interface_assistants_dsv_options_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsDsvOptionsPage, corvane_interface_assistants_dsv_options_page, CORVANE_INTERFACE_ASSISTANTS,
                     DSV_OPTIONS_PAGE, CorvaneInterfaceAssistantsBasePage)

// How delimited text is written or read: value and row separators, row prefix and suffix, the null
// text, the quoting rules and when to quote, trimming and the header row. `initialize` reads
// "FORMAT" (csv fixes the comma, tsv the tab); `completion` writes DELIMITER_COLUMN, DELIMITER_ROWNEW,
// NULL_VALUE, ROW_PREFIX, ROW_SUFFIX, HAS_HEADER, TRIMSPACES, QUOTATION_TIME and QUOTATION_LIST.
CorvaneInterfaceAssistantsDsvOptionsPage* corvane_interface_assistants_dsv_options_page_new(CorvaneInterfaceAssistantsAssistant* assistant);
// The format chosen again while the page stays ("csv", "tsv" or "txt"): csv fixes the comma, tsv the
// tab, txt gives the separator back to the user. Once the page was shown (initialized) its separator
// follows at once; before, `initialize` reads it.
void corvane_interface_assistants_dsv_options_page_follow_format(CorvaneInterfaceAssistantsDsvOptionsPage* self, const gchar* format);

// The quotation rules (borrowed) and the selection over them; the toolbar's buttons.
CorvaneProvidersContractsTableModel* corvane_interface_assistants_dsv_options_page_get_quotations(CorvaneInterfaceAssistantsDsvOptionsPage* self);
GtkSingleSelection* corvane_interface_assistants_dsv_options_page_get_selection(CorvaneInterfaceAssistantsDsvOptionsPage* self);
void corvane_interface_assistants_dsv_options_page_append(CorvaneInterfaceAssistantsDsvOptionsPage* self);
void corvane_interface_assistants_dsv_options_page_delete(CorvaneInterfaceAssistantsDsvOptionsPage* self);
void corvane_interface_assistants_dsv_options_page_move_up(CorvaneInterfaceAssistantsDsvOptionsPage* self);
void corvane_interface_assistants_dsv_options_page_move_down(CorvaneInterfaceAssistantsDsvOptionsPage* self);

G_END_DECLS
