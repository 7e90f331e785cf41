/*
 * Shows the report of an export as selectable text. When the assistant initializes the page, the
 * SUMMARY option is read from the assistant's options, escaped and put into the label, and the
 * page is marked completed. The label is built together with the page, but the constructor must
 * have stored the assistant before initialization can reach the options.
 */
#include "Interface/Assistants/Export/summary_page.hpp"

#include <glib/gi18n-lib.h>

#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"

namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportSummaryPage;

struct _CorvaneInterfaceAssistantsExportSummaryPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    // Borrowed: the page takes no reference and counts on its owner outliving it.
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;  // owns the page
    GtkLabel* label;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportSummaryPage, corvane_interface_assistants_export_summary_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// The report holds object names, paths and server messages as they are: shown as text, not markup.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_SUMMARY_PAGE(page);
    std::string summary = pl::option(corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant)),
                                     "SUMMARY");
    // An "&" or "<" in a server message would break the markup parse and the report would not be
    // shown. The -1 measures the string up to its terminating zero.
    corvane::CString escaped(g_markup_escape_text(summary.c_str(), -1));
    gtk_label_set_markup(self->label, escaped.get());
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

}  // namespace

static void corvane_interface_assistants_export_summary_page_class_init(CorvaneInterfaceAssistantsExportSummaryPageClass* klass) {
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_assistants_export_summary_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Process summary"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    // Stands in the label until real_initialize replaces it with the report.
    self->label = GTK_LABEL(gtk_label_new("Export successfully."));
    gtk_label_set_selectable(self->label, TRUE);
    gtk_label_set_use_markup(self->label, TRUE);
    gtk_label_set_justify(self->label, GTK_JUSTIFY_CENTER);
    gtk_label_set_wrap(self->label, TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(self->label), TRUE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(self->label));
}

Self* corvane_interface_assistants_export_summary_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_SUMMARY_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_SUMMARY_PAGE, nullptr));
    // Stored after g_object_new has returned, so the init function above runs without an assistant
    // and must not use it.
    self->assistant = assistant;
    return self;
}

const gchar* corvane_interface_assistants_export_summary_page_get_text(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_SUMMARY_PAGE(self), nullptr);
    // Gives the text after markup parsing, so the escapes are undone. The string belongs to the
    // label and is good until the label's text changes.
    return gtk_label_get_text(self->label);
}
