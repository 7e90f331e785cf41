/*
 * Collects a SQLite file, a schema name and an optional password, and appends them as one entry to
 * the list of databases kept by a server object. The server comes from the initialize call that
 * must follow construction; without it the attach button does nothing. Choosing a file fills both
 * the path and the schema field. Attaching checks the fields, encrypts the password, writes the
 * whole list back, emits "updated" and destroys the window, in that order.
 */
#include "Interface/Dialogs/attach_database_dialog.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <cstring>
#include <string>
#include <vector>
#include "Brennic/Helpers/password_helper.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Shell/shell_services.hpp"

using corvane::Ref;

// The row and expander pointers are filled in when the template is built and belong to the
// template. Each field name is also the id looked up in the template, so the two must be renamed
// together.
struct _CorvaneInterfaceDialogsAttachDatabaseDialog {
    GtkWindow parent_instance;
    AdwEntryRow* entry_row_filename;
    AdwEntryRow* entry_row_schema;
    AdwExpanderRow* expander_encrypted;
    AdwEntryRow* entry_row_password;
};

// Holds the C++ members apart from the instance, because GObject allocates raw memory and runs no
// constructors. The init function constructs it and finalize destroys it.
struct CorvaneInterfaceDialogsAttachDatabaseDialogPrivate {
    Ref<CorvaneProvidersContractsServer> server;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsAttachDatabaseDialog, corvane_interface_dialogs_attach_database_dialog,
                                 GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsAttachDatabaseDialog, corvane_interface_dialogs_attach_database_dialog)

namespace {

enum { SIGNAL_UPDATED, N_SIGNALS };
guint signals[N_SIGNALS];

const char* text_of(AdwEntryRow* row) { return gtk_editable_get_text(GTK_EDITABLE(row)); }

// Copies the server's list into strings of its own, so that callers can extend the result freely.
// A missing server or a null list gives an empty result.
std::vector<std::string> databases_of(CorvaneProvidersContractsServer* server) {
    std::vector<std::string> out;
    gint n = 0;
    gchar** list = server ? corvane_providers_contracts_server_get_databases(server, &n) : nullptr;
    for (gint i = 0; list && i < n; i++) out.emplace_back(corvane::str_or(list[i]));
    return out;
}

void button_filename_clicked_handler(GtkButton*, gpointer data) {
    // The callback below captures this reference, so the dialog object and its private data stay
    // valid until the file chooser has answered, even if the window is closed first.
    auto self = corvane::retain(CORVANE_INTERFACE_DIALOGS_ATTACH_DATABASE_DIALOG(data));
    auto filters = corvane::adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, _("SQLite database"));
    gtk_file_filter_add_pattern(filter, "*.db");
    gtk_file_filter_add_pattern(filter, "*.sqlite");
    g_list_store_append(filters.get(), filter);
    // The list store took its own reference on append, so the one from creation is given up here.
    g_object_unref(filter);
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self.get()));
    corvane::shell::FileChoice choice{.title = _("Attach SQLite database"), .accept = _("Open"), .filters = G_LIST_MODEL(filters.get())};
    corvane::shell::choose_file(GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, choice, [self](GFile* file, GError* error) {
        if (!file) {
            // No file means a failure, a cancellation or no error at all. Only a failure is shown
            // to the user, and in none of these cases are the fields touched.
            if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                corvane::CString text(g_strdup_printf(_("Failed to open the file: %s"), error->message));
                corvane::shell::message_error(GTK_WIDGET(self.get()), text.get(), "");
            } else if (error) {
                corvane_uncaught(error);
            }
            return;
        }
        corvane::CString path(g_file_get_path(file));
        corvane::CString name(g_file_get_basename(file));
        // g_file_get_path gives null for a file without a local path, and str_or stands in for it.
        // The schema proposed is the whole base name with its extension: /data/sales.db gives
        // "sales.db".
        gtk_editable_set_text(GTK_EDITABLE(self->entry_row_filename), corvane::str_or(path.get()));
        gtk_editable_set_text(GTK_EDITABLE(self->entry_row_schema), corvane::str_or(name.get()));
    });
}

// Warns, without refusing, when the name is already the schema of an attached database.
void button_schema_changed_handler(GtkEditable*, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_ATTACH_DATABASE_DIALOG(data);
    // g_strstrip trims in place and returns the pointer it was given, so freeing the result frees
    // the copy.
    corvane::CString name(g_strstrip(g_strdup(text_of(self->entry_row_schema))));
    for (const auto& entry : databases_of(priv(self)->server.get())) {
        // The schema is the part of an entry before its first comma: "sales,/data/sales.db,"
        // compares as "sales". An entry without a comma is compared whole, and case counts.
        if (entry.substr(0, entry.find(',')) == name.get()) {
            corvane::CString text(g_strdup_printf(_("Schema %s exist in the database"), name.get()));
            corvane::shell::message_error(GTK_WIDGET(self), text.get(), "");
            return;
        }
    }
}

void button_cancel_clicked_handler(GtkButton*, gpointer data) { gtk_window_destroy(GTK_WINDOW(data)); }

void button_attach_clicked_handler(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_ATTACH_DATABASE_DIALOG(data);
    auto* p = priv(self);
    if (!p->server) return;
    // The profile keeps an attached database as one text whose fields are separated by commas: a
    // name or a path holding one would read back as other fields.
    const struct {
        AdwEntryRow* row;
        // N_ only marks the text for the translators; the translation is looked up with _() when
        // the message is shown.
        const char* why;
    } fields[] = {
        {self->entry_row_schema, N_("The database name holds a comma, which the list of attached databases uses to "
                                   "separate its fields: choose a name without one.")},
        {self->entry_row_filename, N_("The database file's path holds a comma, which the list of attached databases "
                                     "uses to separate its fields: move or rename the file so that its path has none.")},
    };
    // The fields are checked in the order of the table. The first one with a comma gets the focus,
    // and the list is still unchanged then.
    for (const auto& field : fields)
        if (std::strchr(text_of(field.row), ',')) {
            corvane::shell::message_error(GTK_WIDGET(self), _(field.why), "");
            gtk_widget_grab_focus(GTK_WIDGET(field.row));
            return;
        }
    // A password counts only while "Encrypted" is on, and never reaches the profile tree's file in
    // the clear.
    const char* password = adw_expander_row_get_enable_expansion(self->expander_encrypted) ? text_of(self->entry_row_password) : "";
    corvane::Error error;
    // A null result means failure, also when no error was set. Leaving here, before the list is
    // read or written, keeps the dialog open with what the user typed.
    corvane::CString sealed(corvane_brennic_helpers_password_helper_encrypt_text(password, error.out()));
    if (!sealed) {
        corvane::shell::message_error(GTK_WIDGET(self), error ? error->message : "", "");
        return;
    }
    // Schema "sales" and file "/data/sales.db" give "sales,/data/sales.db," followed by the stored
    // form of the password.
    corvane::CString entry(g_strdup_printf("%s,%s,%s", text_of(self->entry_row_schema), text_of(self->entry_row_filename),
                                           sealed.get()));
    auto list = databases_of(p->server.get());
    list.emplace_back(entry.get());
    // The pointers lead into the strings of `list`, so they are gathered only after the last
    // append, and `list` must not change until the call below returns. The closing null is not
    // part of the count passed.
    std::vector<gchar*> raw;
    for (auto& s : list) raw.push_back(s.data());
    raw.push_back(nullptr);
    corvane_providers_contracts_server_set_databases(p->server.get(), raw.data(), gint(list.size()));
    // A handler of "updated" may destroy the dialog, and this reference keeps `self` valid for the
    // destroy call after it. The signal comes after the list is set, so that handlers reading the
    // server find the new entry.
    auto keep = corvane::retain(self);
    g_signal_emit(self, signals[SIGNAL_UPDATED], 0, entry.get());
    gtk_window_destroy(GTK_WINDOW(self));
}

// Releases the template's widgets before the parent class disposes of the window. GObject may run
// dispose more than once, so the private data is left to finalize.
void dispose(GObject* obj) {
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_DIALOGS_TYPE_ATTACH_DATABASE_DIALOG);
    G_OBJECT_CLASS(corvane_interface_dialogs_attach_database_dialog_parent_class)->dispose(obj);
}

// Runs once, when the last reference is gone, and gives up the server reference together with the
// other private data.
void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_ATTACH_DATABASE_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_attach_database_dialog_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_dialogs_attach_database_dialog_class_init(CorvaneInterfaceDialogsAttachDatabaseDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    // The signal carries one string, the text of the new entry, and returns nothing.
    signals[SIGNAL_UPDATED] = g_signal_new("updated", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                           nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/attach.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsAttachDatabaseDialog, entry_row_filename);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsAttachDatabaseDialog, entry_row_schema);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsAttachDatabaseDialog, expander_encrypted);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsAttachDatabaseDialog, entry_row_password);
    // The template finds these handlers by function name, so renaming one means changing the
    // template as well.
    gtk_widget_class_bind_template_callback(wc, button_filename_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_schema_changed_handler);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_attach_clicked_handler);
}

static void corvane_interface_dialogs_attach_database_dialog_init(CorvaneInterfaceDialogsAttachDatabaseDialog* self) {
    // The private data is constructed before the template is built, because the handlers that the
    // template connects read it.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceDialogsAttachDatabaseDialog* corvane_interface_dialogs_attach_database_dialog_new(void) {
    return CORVANE_INTERFACE_DIALOGS_ATTACH_DATABASE_DIALOG(
        g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_ATTACH_DATABASE_DIALOG, nullptr));
}

void corvane_interface_dialogs_attach_database_dialog_initialize(CorvaneInterfaceDialogsAttachDatabaseDialog* self,
                                                                CorvaneProvidersContractsServer* server) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(server != NULL);
    // Calling this again replaces the server that the dialog writes to.
    priv(self)->server = corvane::retain(server);
}
