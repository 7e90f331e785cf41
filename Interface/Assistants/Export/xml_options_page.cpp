/*
 * Asks whether an XML export writes columns as nodes or as attributes. The init function builds
 * the combo with its two choices, picks the first and marks the page completed, so the user can
 * pass it untouched. Completion stores the id of the active choice in the assistant's STORAGE
 * option.
 */
#include "Interface/Assistants/Export/xml_options_page.hpp"

#include <glib/gi18n-lib.h>

#include "Interface/Assistants/page_lists.hpp"

namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportXmlOptionsPage;

struct _CorvaneInterfaceAssistantsExportXmlOptionsPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    // Borrowed, and null until the constructor sets it, so the init function cannot read the
    // options.
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;  // owns the page
    GtkComboBoxText* combo_column_format;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportXmlOptionsPage, corvane_interface_assistants_export_xml_options_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// Nothing to load: the choices are fixed and the page's state was set when it was built.
void real_initialize(CorvaneInterfaceAssistantsBasePage*) {}

void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_XML_OPTIONS_PAGE(page);
    // The id is null when no row is active, which set_storage can bring about with a null
    // argument; "node" is stored then.
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(self->combo_column_format));
    pl::set_option(corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant)), "STORAGE",
                   id ? id : "node");
}

}  // namespace

static void corvane_interface_assistants_export_xml_options_page_class_init(CorvaneInterfaceAssistantsExportXmlOptionsPageClass* klass) {
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
}

static void corvane_interface_assistants_export_xml_options_page_init(Self* self) {
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self);
    corvane_interface_assistants_base_page_set_title(page, _("XML option"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    adw_preferences_group_set_title(group, _("XML storage property"));
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Choose storage format"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "applications-system-symbolic");
    self->combo_column_format = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    gtk_widget_set_size_request(GTK_WIDGET(self->combo_column_format), 200, -1);
    gtk_widget_set_valign(GTK_WIDGET(self->combo_column_format), GTK_ALIGN_CENTER);
    // The first argument is the id that goes into STORAGE, the second the translated label.
    // Changing an id changes the stored option, changing a label does not.
    gtk_combo_box_text_append(self->combo_column_format, "node", _("Export column as node"));
    gtk_combo_box_text_append(self->combo_column_format, "attribute", _("Export column as attribute"));
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_column_format), 0);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(self->combo_column_format));
    adw_preferences_group_add(group, row);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));
    // A choice is active from the start, so the page counts as completed before the user has
    // touched it.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

Self* corvane_interface_assistants_export_xml_options_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_XML_OPTIONS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_XML_OPTIONS_PAGE, nullptr));
    self->assistant = assistant;
    return self;
}

void corvane_interface_assistants_export_xml_options_page_set_storage(Self* self, const gchar* storage) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_XML_OPTIONS_PAGE(self));
    // An id other than "node" or "attribute" matches no row and leaves the choice as it was, while
    // null clears it.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(self->combo_column_format), storage);
}
