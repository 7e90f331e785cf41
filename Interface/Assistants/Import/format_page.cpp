/*
 * Builds the wizard page where the user names the file to import, its format and its encoding, and
 * sees the start of that file as text. A typed path, a path from the dialog and a setter call all
 * end up in the same widgets, whose "changed" signals drive the preview and the page state. A new
 * format is passed on as the page's own signal, so that the assistant can adapt its list of pages.
 * The widgets are the record of the choices: the completion hook reads them back, has the
 * assistant build its extractor and writes the choices to the shared options.
 */
#include "Interface/Assistants/Import/format_page.hpp"

#include <glib/gi18n-lib.h>
#include <gtksourceview/gtksource.h>
#include <string>

#include "Brennic/Foundation/logging_service.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Widgets/plain_text_view.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsImportFormatPage;

// The four widget pointers are borrowed: the widget tree built in init owns them, so finalize does
// not unref them. The assistant is borrowed too, since a reference from the page back to its owner
// would form a cycle that keeps both alive.
struct CorvaneInterfaceAssistantsImportFormatPagePrivate {
    GtkComboBoxText* combo_file_format;
    AdwEntryRow* entry_row_filepath;
    GtkComboBoxText* combo_file_encoding;
    CorvaneInterfaceWidgetsPlainTextView* editor_preview;
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsImportFormatPage, corvane_interface_assistants_import_format_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsImportFormatPage, corvane_interface_assistants_import_format_page)

namespace {

enum { SIGNAL_FORMAT_CHANGED, N_SIGNALS };
guint signals[N_SIGNALS];

// Counts bytes after the conversion to UTF-8, not characters and not bytes on disk. A Latin-1 file
// of 4096 "é" would need 8192 bytes in UTF-8, so its preview stops after 2048 letters.
constexpr gsize kPreviewBytes = 4096;

// GLib returns NULL when no documents folder is configured, hence the fallback to the home folder.
// Both strings belong to GLib and must not be freed.
const char* documents_folder() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return documents ? documents : g_get_home_dir();
}

// Sends the row's id ("csv"), not its translated label, so that listeners can compare it in any
// language. With no active row the id is NULL and "" is sent instead, which spares listeners a
// NULL check.
void combo_format_changed_handler(GtkComboBox* combo, Self* self) {
    const char* id = gtk_combo_box_get_active_id(combo);
    g_signal_emit(self, signals[SIGNAL_FORMAT_CHANGED], 0, id ? id : "");
}

// Wraps the reason in a translated sentence and hangs the box on the main window. The page itself
// is the fallback parent when there is no main window.
void show_load_error(Self* self, const char* message) {
    CString text(g_strdup_printf(_("Load file failed: %s"), message));
    GtkWindow* main = corvane::ui::main_window();
    corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), text.get(), "");
}

// The first 4096 bytes of the file (after conversion to UTF-8). A text view takes valid UTF-8 only: a
// character cut at the end, or bytes that are not UTF-8 under the "UTF-8" choice, show as U+FFFD.
void combo_encoding_changed_handler(GtkWidget*, Self* self) {
    // The first parameter stays unused, which lets one handler serve the encoding combo, the path
    // entry and the direct call with NULL in choose_file. Path and encoding are therefore read
    // from the widgets on each run, whatever caused it.
    const char* path = gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath));
    if (!path || !*path || !g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
        // What is shown is the file named, or nothing: never the one named before.
        if (path && *path && g_file_test(path, G_FILE_TEST_EXISTS))
            corvane_interface_widgets_plain_text_view_set_text(priv(self)->editor_preview, "");
        return;
    }
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_file_encoding));
    std::string encoding = id ? id : "";
    // Cleared before the file is opened, so that the early returns below leave an empty preview
    // next to their error message and not the text of the previous file or encoding.
    corvane_interface_widgets_plain_text_view_set_text(priv(self)->editor_preview, "");
    Error error;
    auto file = adopt(g_file_new_for_path(path));
    auto raw = adopt(G_INPUT_STREAM(g_file_read(file.get(), nullptr, error.out())));
    if (!raw) {
        show_load_error(self, error ? error->message : "");
        return;
    }
    // From here on the code reads through this one variable, whether or not a converter is put in
    // between.
    Ref<GInputStream> stream = raw;
    // UTF-8 files skip the converter, which fails on bytes it cannot decode. Read raw, such bytes
    // get as far as g_utf8_make_valid below and show up as replacement characters.
    if (encoding != "UTF-8") {
        auto converter = adopt(g_charset_converter_new("UTF-8", encoding.c_str(), error.out()));
        // No converter can be made when the system's iconv does not know the charset. The preview
        // then stays empty and the reason is shown.
        if (!converter) {
            show_load_error(self, error ? error->message : "");
            return;
        }
        stream = adopt(g_converter_input_stream_new(raw.get(), G_CONVERTER(converter.get())));
    }
    // The size is fixed whatever the length of the file: a 10-byte file sets the count to 10 and
    // leaves 4086 zero bytes behind it. Code after the read must go by the count and not by
    // buffer.size().
    std::string buffer(kPreviewBytes, '\0');
    gsize read = 0;
    // The count is valid even when the call fails. If the stream breaks off after 1000 bytes,
    // those 1000 are shown without a message; the error is reported only when nothing at all could
    // be read.
    if (!g_input_stream_read_all(stream.get(), buffer.data(), buffer.size(), &read, nullptr, error.out()) && read == 0) {
        show_load_error(self, error ? error->message : "");
        return;
    }
    // The explicit length keeps the unused zero bytes out, and it also means that a NUL inside the
    // file does not end the text early but is replaced like any other invalid byte.
    CString valid(g_utf8_make_valid(buffer.data(), gssize(read)));
    corvane_interface_widgets_plain_text_view_set_text(priv(self)->editor_preview, valid.get());
}

// A path typed into the entry that names a file completes the page, as a file chosen in the dialog
// does. So does one that names something else there (a folder, a FIFO, a device): Next then says
// why it does not lead on, as the dialog's route does.
void path_changed(GtkEditable* entry, Self* self) {
    // Works only in one direction: a path that exists sets the completed state, and one that does
    // not leaves the state as it was. That is why the path is checked again in real_refusal.
    const char* path = gtk_editable_get_text(entry);
    if (path && *path && g_file_test(path, G_FILE_TEST_EXISTS))
        corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                         CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Why the path in the entry is no file to import: none typed, nothing there, or not a regular file
// (a FIFO or a device would never end, or never begin); NULL when it is one.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    // Hooked in as the base class's refusal method. It tests the disk at the moment of the call,
    // so a file deleted after it was typed or chosen is noticed. Each message is a newly allocated
    // string.
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(page);
    const char* path = gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath));
    if (!path || !*path) return g_strdup(_("Choose the file to import."));
    // Tested first because it is the good case. g_file_test follows symbolic links, so a link to a
    // regular file is accepted as well.
    if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) return nullptr;
    // File names need not be valid UTF-8, while the message must be. The display name is for
    // showing only and may differ from the real path.
    CString display(g_filename_display_name(path));
    if (!g_file_test(path, G_FILE_TEST_EXISTS)) return g_strdup_printf(_("“%s” does not exist"), display.get());
    return g_strdup_printf(_("“%s” is not a regular file"), display.get());
}

// Ends the asynchronous open begun in button_filepath_clicked_handler. Adopting data takes over
// the reference made there, so it is released on each way out of this function.
void file_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    auto self = adopt(static_cast<Self*>(data));
    Error error;
    auto file = adopt(corvane_interface_compat_file_dialog_open_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result, error.out()));
    if (file) {
        // The path is NULL for a location without a local file name, such as some remote ones.
        // Nothing is changed then.
        CString path(g_file_get_path(file.get()));
        // A page already taken out of its window keeps nothing.
        if (path && gtk_widget_get_root(GTK_WIDGET(self.get()))) corvane_interface_assistants_import_format_page_choose_file(self.get(), path.get());
        return;
    }
    // Only a real failure is logged and shown. Any other error, and no error at all, ends without
    // a message.
    if (error && g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED)) {
        corvane_brennic_foundation_logging_service_error(nullptr, "Failed to open the file: %s", error->message);
        CString text(g_strdup_printf(_("Failed to open the file: %s"), error->message));
        auto alert = adopt(corvane_interface_compat_alert_dialog_new(text.get()));
        // The page may have left its window while the dialog was open, so the alert has to cope
        // with having no parent.
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self.get()));
        corvane_interface_compat_alert_dialog_show(alert.get(), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr);
    }
}

void button_filepath_clicked_handler(GtkButton*, Self* self) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), _("Open file"));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), _("Open"));
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    auto folder = adopt(g_file_new_for_path(documents_folder()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    // The filters are built anew on each click from the active format, so a change of format shows
    // in the next dialog without further bookkeeping.
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_file_format));
    CString label(gtk_combo_box_text_get_active_text(priv(self)->combo_file_format));
    auto filters = adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    auto format = adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(format.get(), label ? label.get() : "");
    CString pattern(g_strdup_printf("*.%s", id ? id : ""));
    gtk_file_filter_add_pattern(format.get(), pattern.get());
    // The pattern "*.csv" is matched with regard to case on some systems, whereas a suffix match
    // ignores it. With both rules in one filter "DATA.CSV" is listed too.
    if (id) gtk_file_filter_add_suffix(format.get(), id);
    g_list_store_append(filters.get(), format.get());
    auto all = adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(all.get(), _("All files"));
    gtk_file_filter_add_pattern(all.get(), "*.*");
    g_list_store_append(filters.get(), all.get());
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), format.get());
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    // The extra reference keeps the page alive until file_chosen runs, even if the assistant is
    // closed in the meantime. file_chosen gives it back.
    corvane_interface_compat_file_dialog_open(dialog.get(), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, nullptr, file_chosen,
                                              g_object_ref(self));
}

// Empty because init already builds and fills the controls, and the user's choices have to survive
// a return to this page.
void real_initialize(CorvaneInterfaceAssistantsBasePage*) {}

void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(page);
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_file_format));
    const char* encoding = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_file_encoding));
    // The extractor is replaced before the options are written, so a listener to the assistant's
    // "extractor" property still finds the earlier FILENAME, FORMAT and ENCODING when it is
    // notified.
    corvane_interface_assistants_import_import_assistant_build_extractor(priv(self)->assistant, id ? id : "");
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant));
    // The path goes in exactly as typed, unlike the display name used in messages. The three keys
    // share the map with those the assistant set at its start.
    pl::set_option(options, "FILENAME", gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath)));
    pl::set_option(options, "FORMAT", id ? id : "");
    pl::set_option(options, "ENCODING", encoding ? encoding : "");
}

// Puts a combo at the end of a titled row and adds the row to the group, which then owns both. A
// width of 300 lines the combos up, -1 leaves the height to GTK, and a NULL icon leaves the icon
// out.
GtkWidget* combo_row(AdwPreferencesGroup* group, const char* title, const char* icon, GtkComboBoxText* combo) {
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    if (icon) adw_action_row_set_icon_name(ADW_ACTION_ROW(row), icon);
    gtk_widget_set_size_request(GTK_WIDGET(combo), 300, -1);
    gtk_widget_set_valign(GTK_WIDGET(combo), GTK_ALIGN_CENTER);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(combo));
    adw_preferences_group_add(group, row);
    return row;
}

}  // namespace

// Undoes the priv_construct call made in init; the two have to stay paired. Chaining up comes
// last, while the instance is still whole.
static void format_page_finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_import_format_page_parent_class)->finalize(object);
}

static void corvane_interface_assistants_import_format_page_class_init(CorvaneInterfaceAssistantsImportFormatPageClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = format_page_finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
    // Carries one string, the format id, and returns nothing. The 0 after the flags means that
    // there is no class handler for subclasses to override.
    signals[SIGNAL_FORMAT_CHANGED] = g_signal_new("format-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                                  nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
}

static void corvane_interface_assistants_import_format_page_init(Self* self) {
    // Has to come before any use of the private fields. The assistant is not known yet at this
    // point, because construct stores it only after g_object_new has returned, so nothing in init
    // may rely on it.
    auto* p = corvane::priv_construct(priv(self));
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self);
    corvane_interface_assistants_base_page_set_title(page, _("Source file"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);

    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    gtk_widget_set_hexpand(GTK_WIDGET(group), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(group), TRUE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));

    p->combo_file_format = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    // The first column is the contract with the rest of the import: these ids go out with
    // "format-changed", choose the extractor and serve as file suffixes. Only the labels are
    // translated.
    const std::pair<const char*, const char*> formats[] = {{"csv", _("Comma seperated values")},
                                                           {"tsv", _("Tab separated values")},
                                                           {"json", _("JavaScript Object Notation")},
                                                           {"xml", _("W3C XML Format")}};
    for (const auto& [id, label] : formats) gtk_combo_box_text_append(p->combo_file_format, id, label);
    combo_row(group, _("Data format"), "applications-system-symbolic", p->combo_file_format);

    p->entry_row_filepath = ADW_ENTRY_ROW(adw_entry_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(p->entry_row_filepath), _("Import from file"));
    adw_entry_row_add_prefix(p->entry_row_filepath, gtk_image_new_from_icon_name("emblem-documents-symbolic"));
    GtkWidget* button = gtk_button_new_from_icon_name("document-open-symbolic");
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(button, _("Open file"));
    g_signal_connect(button, "clicked", G_CALLBACK(button_filepath_clicked_handler), self);
    adw_entry_row_add_suffix(p->entry_row_filepath, button);
    adw_preferences_group_add(group, GTK_WIDGET(p->entry_row_filepath));

    p->combo_file_encoding = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    GSList* encodings = gtk_source_encoding_get_all();
    for (GSList* it = encodings; it; it = it->next) {
        auto* encoding = static_cast<const GtkSourceEncoding*>(it->data);
        CString text(gtk_source_encoding_to_string(encoding));
        // The charset name becomes the row id, so the active id can be handed straight to the
        // charset converter and stored as ENCODING.
        gtk_combo_box_text_append(p->combo_file_encoding, gtk_source_encoding_get_charset(encoding), text.get());
    }
    // Only the list cells are freed; the encodings in it belong to GtkSourceView.
    g_slist_free(encodings);
    combo_row(group, _("File encoding"), nullptr, p->combo_file_encoding);

    GtkWidget* preview = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_widget_set_size_request(preview, -1, 260);
    gtk_widget_set_vexpand(preview, TRUE);
    GtkWidget* label = gtk_label_new(_("File content preview"));
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(preview), label);
    p->editor_preview = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(corvane_interface_widgets_plain_text_view_new());
    gtk_widget_set_vexpand(GTK_WIDGET(p->editor_preview), TRUE);
    gtk_box_append(GTK_BOX(preview), GTK_WIDGET(p->editor_preview));
    adw_preferences_group_add(group, preview);

    // The first rows are picked before the handlers are connected, so construction emits no
    // "format-changed" and starts no preview. The page thus starts on "csv" silently, and the
    // assistant has to provide the matching DSV page itself.
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_file_format), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_file_encoding), 0);
    g_signal_connect(p->combo_file_format, "changed", G_CALLBACK(combo_format_changed_handler), self);
    g_signal_connect(p->combo_file_encoding, "changed", G_CALLBACK(combo_encoding_changed_handler), self);
    // GTK runs handlers in the order of connection: a change of the path refreshes the preview
    // first and then lets path_changed set the page state.
    g_signal_connect(p->entry_row_filepath, "changed", G_CALLBACK(combo_encoding_changed_handler), self);
    g_signal_connect(p->entry_row_filepath, "changed", G_CALLBACK(path_changed), self);
}

// Returns a floating reference, as new widgets do; the assistant sinks it when it stores the page.
// The type check rejects anything that is not this page or a subtype before an object is made.
Self* corvane_interface_assistants_import_format_page_construct(GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_FORMAT_PAGE), nullptr);
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(g_object_new(object_type, nullptr));
    priv(self)->assistant = assistant;
    return self;
}

Self* corvane_interface_assistants_import_format_page_new(CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    return corvane_interface_assistants_import_format_page_construct(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_FORMAT_PAGE, assistant);
}

// An id that no row has leaves the choice alone, while NULL clears it, which reaches listeners as
// "". A real change emits "format-changed" just as a click would.
void corvane_interface_assistants_import_format_page_set_format(Self* self, const gchar* format) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_FORMAT_PAGE(self));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(priv(self)->combo_file_format), format);
}

void corvane_interface_assistants_import_format_page_set_encoding(Self* self, const gchar* charset) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_FORMAT_PAGE(self));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(priv(self)->combo_file_encoding), charset);
}

// Goes through the entry, so the "changed" handlers run as they do for typing: the preview is
// refreshed, and a path that exists marks the page as completed. NULL empties the entry.
void corvane_interface_assistants_import_format_page_set_path(Self* self, const gchar* path) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_FORMAT_PAGE(self));
    gtk_editable_set_text(GTK_EDITABLE(priv(self)->entry_row_filepath), path ? path : "");
}

void corvane_interface_assistants_import_format_page_choose_file(Self* self, const gchar* path) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_FORMAT_PAGE(self));
    // Only a regular file is read: a FIFO or a device there would never end, or never begin.
    if (path && *path && g_file_test(path, G_FILE_TEST_EXISTS) && !g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
        // A refused choice leaves the entry, the preview and the page state as they were.
        CString display(g_filename_display_name(path));
        CString text(g_strdup_printf(_("“%s” is not a regular file"), display.get()));
        show_load_error(self, text.get());
        return;
    }
    // g_strcmp0 accepts NULL, so a NULL path simply counts as different and empties the entry.
    // Choosing the same file again rereads it, which picks up changes made on disk since.
    const char* now = gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath));
    if (g_strcmp0(now, path) == 0) combo_encoding_changed_handler(nullptr, self);  // same path: preview again
    else gtk_editable_set_text(GTK_EDITABLE(priv(self)->entry_row_filepath), path ? path : "");
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

gchar* corvane_interface_assistants_import_format_page_get_preview(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_FORMAT_PAGE(self), nullptr);
    GtkTextBuffer* buffer = corvane_interface_widgets_plain_text_view_get_buffer(priv(self)->editor_preview);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // FALSE leaves out text hidden by tags. The caller frees the result with g_free.
    return gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
}
