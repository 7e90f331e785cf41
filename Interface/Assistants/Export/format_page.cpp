/*
 * Builds the page on which the user picks a data format and a target folder, and carries both
 * choices into the options shared by the assistant's pages. The combo box and the entry row hold
 * the choices while the page is shown; nothing reaches the options until completion runs, which
 * also has the assistant build the matching exporter. A change of format is announced at once by
 * signal, before completion. When completion finds that either choice differs from the stored one,
 * it asks the tables page to adjust its file names. The folder dialog is asynchronous and holds
 * its own reference to the page until it answers.
 */
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/tables_page.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Brennic/Foundation/logging_service.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportFormatPage;

// The widgets are created in init, while the assistant is filled in by the constructor function
// afterwards, so nothing in init may use it. The pointer takes no reference: the assistant owns
// the page, and a reference back would form a cycle.
struct _CorvaneInterfaceAssistantsExportFormatPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;  // owns the page
    GtkComboBoxText* combo_file_format;
    AdwEntryRow* entry_row_filepath;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportFormatPage, corvane_interface_assistants_export_format_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

enum { SIGNAL_FORMAT_CHANGED, N_SIGNALS };
// Filled once in class_init and shared by all pages of this type; combo_changed emits through it.
guint signals[N_SIGNALS];

// GLib returns NULL when no documents folder is configured, hence the fall back to the home
// folder. Both strings belong to GLib and must not be freed.
const char* documents_folder() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return documents ? documents : g_get_home_dir();
}

void combo_changed(GtkComboBox* combo, Self* self) {
    // The active id is NULL when no row is selected; it is sent as "" so that handlers get a real
    // string.
    const char* id = gtk_combo_box_get_active_id(combo);
    g_signal_emit(self, signals[SIGNAL_FORMAT_CHANGED], 0, id ? id : "");
}

void folder_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the reference that folder_clicked added, so the page lives through this callback
    // and is released on each way out.
    auto self = adopt(static_cast<Self*>(data));
    Error error;
    auto folder = adopt(corvane_interface_compat_file_dialog_select_folder_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result,
                                                                                  error.out()));
    if (folder) {
        // The path is NULL for a folder without a local path, such as some remote locations; the
        // entry then keeps its text.
        CString path(g_file_get_path(folder.get()));
        // A page already taken out of its window keeps nothing.
        if (path && gtk_widget_get_root(GTK_WIDGET(self.get()))) gtk_editable_set_text(GTK_EDITABLE(self->entry_row_filepath), path.get());
        return;
    }
    // Only a real failure is shown to the user. Other errors, such as a dialog that was dismissed,
    // end up in the debug log alone.
    if (error && g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED)) {
        corvane_brennic_foundation_logging_service_error(nullptr, "Failed to open the folder: %s", error->message);
        CString text(g_strdup_printf(_("Failed to open the folder: %s"), error->message));
        auto alert = adopt(corvane_interface_compat_alert_dialog_new(text.get()));
        // The root is NULL once the page has left its window; the alert is then shown without a
        // parent.
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self.get()));
        corvane_interface_compat_alert_dialog_show(alert.get(), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr);
    } else if (error) {
        g_debug("folder dialog: %s", error->message);
    }
}

void folder_clicked(GtkButton*, Self* self) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), _("Open folder"));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), _("Select folder"));
    const char* typed = gtk_editable_get_text(GTK_EDITABLE(self->entry_row_filepath));
    // The dialog opens at the typed path only if that is an existing directory. With "/data/out"
    // typed but not yet created, it opens at the documents folder instead.
    const char* start = typed && g_file_test(typed, G_FILE_TEST_IS_DIR) ? typed : documents_folder();
    auto folder = adopt(g_file_new_for_path(start));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    // The extra reference keeps the page alive while the dialog is open; folder_chosen gives it
    // back.
    corvane_interface_compat_file_dialog_select_folder(dialog.get(), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, nullptr,
                                                       folder_chosen, g_object_ref(self));
}

// Nothing to prepare when the page is shown: init has already filled in the defaults and marked
// the page as completed.
void real_initialize(CorvaneInterfaceAssistantsBasePage*) {}

void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(page);
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(self->combo_file_format));
    std::string format = id ? id : "";
    corvane_interface_assistants_export_export_assistant_build_extractor(self->assistant, format.c_str());
    auto* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(assistant);
    // The previous values have to be read before the two set_option calls overwrite them, as the
    // comparison below needs both old and new.
    const std::string was_format = pl::option(options, "FORMAT"), was_folder = pl::option(options, "FILENAME");
    pl::set_option(options, "FORMAT", format);
    pl::set_option(options, "FILENAME", gtk_editable_get_text(GTK_EDITABLE(self->entry_row_filepath)));
    // Chosen again after the tables were listed: the files not named by the user follow (a table
    // exported as tab separated values goes to NAME.tsv, not to the NAME.csv made for the comma).
    auto* tables = corvane_interface_assistants_assistant_get_page(assistant, 1);
    // Going from csv to tsv with the same folder gives was_format "csv" against "tsv", so the
    // tables page is called; completing again with nothing changed skips it. The old folder and
    // format go as arguments because the options already hold the new ones. The type check also
    // covers a NULL page.
    if (CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_TABLES_PAGE(tables) &&
        (was_format != format || was_folder != pl::option(options, "FILENAME")))
        corvane_interface_assistants_export_tables_page_follow_defaults(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(tables),
                                                                        was_folder.c_str(), was_format.c_str());
}

}  // namespace

static void corvane_interface_assistants_export_format_page_class_init(CorvaneInterfaceAssistantsExportFormatPageClass* klass) {
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
    // Carries one string, the format id, and has no default class handler.
    signals[SIGNAL_FORMAT_CHANGED] = g_signal_new("format-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                                  nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
}

static void corvane_interface_assistants_export_format_page_init(Self* self) {
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self);
    corvane_interface_assistants_base_page_set_title(page, _("Format & folder"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);

    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Data format"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "applications-system-symbolic");
    self->combo_file_format = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    gtk_widget_set_size_request(GTK_WIDGET(self->combo_file_format), 200, -1);
    gtk_widget_set_valign(GTK_WIDGET(self->combo_file_format), GTK_ALIGN_CENTER);
    // The first text of each pair is the id that is stored as FORMAT and given to build_extractor,
    // so it must stay one of the names known there. Only the second is translated and shown.
    const std::pair<const char*, const char*> formats[] = {
        {"csv", _("Comma seperated values")},     {"tsv", _("Tab separated values")},   {"txt", _("Delimiter Separated Values")},
        {"json", _("JavaScript Object Notation")}, {"xml", _("W3C XML Format")},         {"sql", _("SQL Insert Statements")},
        {"html", _("W3C HTML Format")},            {"md", _("Markdown Format")}};
    for (const auto& [id, label] : formats) gtk_combo_box_text_append(self->combo_file_format, id, label);
    // Selects csv before the handler is connected, so building the page emits no "format-changed".
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_file_format), 0);
    g_signal_connect(self->combo_file_format, "changed", G_CALLBACK(combo_changed), self);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(self->combo_file_format));
    adw_preferences_group_add(group, row);

    self->entry_row_filepath = ADW_ENTRY_ROW(adw_entry_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->entry_row_filepath), _("Export to file path"));
    adw_entry_row_add_prefix(self->entry_row_filepath, gtk_image_new_from_icon_name("emblem-documents-symbolic"));
    GtkWidget* button = gtk_button_new_from_icon_name("folder-symbolic");
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(button, _("Open folder"));
    g_signal_connect(button, "clicked", G_CALLBACK(folder_clicked), self);
    adw_entry_row_add_suffix(self->entry_row_filepath, button);
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_filepath), documents_folder());
    adw_preferences_group_add(group, GTK_WIDGET(self->entry_row_filepath));
    // Both fields have usable defaults by now, so the user may go on without touching the page.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

Self* corvane_interface_assistants_export_format_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_FORMAT_PAGE, nullptr));
    // Set after g_object_new because the type has no construct property for it; completion relies
    // on it being there.
    self->assistant = assistant;
    return self;
}

// Works through the combo box, so a real change also emits "format-changed". An id that is not in
// the list leaves the selection as it was, and NULL clears it, which is announced as "".
void corvane_interface_assistants_export_format_page_set_format(Self* self, const gchar* format) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_FORMAT_PAGE(self));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(self->combo_file_format), format);
}

// Replaces the entry's text without checking that the folder exists; NULL empties it.
void corvane_interface_assistants_export_format_page_set_folder(Self* self, const gchar* folder) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_FORMAT_PAGE(self));
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_filepath), folder ? folder : "");
}

// The string belongs to the entry and is valid only until its text changes, so copy it to keep it
// longer.
const gchar* corvane_interface_assistants_export_format_page_get_folder(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_FORMAT_PAGE(self), nullptr);
    return gtk_editable_get_text(GTK_EDITABLE(self->entry_row_filepath));
}
