/*
 * Edits one connection profile in a window: the constructor keeps the caller's profile, fill_form
 * copies it into the widgets, and save_setting_values writes the widgets back. Test writes into a
 * throwaway clone and opens it asynchronously, while Save writes into the caller's profile, seals
 * its passwords and stores the server tree. A further clone with readable secrets serves the
 * attach dialog. The connection test and the file choosers finish later, so they hold a reference
 * to the dialog and look at its destroyed flag before filling widgets. A digest of the freshly
 * filled form decides whether closing asks first.
 */
#include "Interface/Dialogs/connection_dialog.hpp"
#include "Brennic/Foundation/logging_service.hpp"

#include <adwaita.h>
#include <gee.h>
#include <glib/gi18n-lib.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Dialogs/attach_database_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Providers/Contracts/server_setting.hpp"

using corvane::Ref;
using Server = CorvaneProvidersContractsServer;

// The widget pointers are filled by gtk_widget_init_template through the BIND_CHILD lines of the
// class init. Each field name must equal an id in connection.ui, and none may be read before the
// template is built.
struct _CorvaneInterfaceDialogsConnectionDialog {
    GtkWindow parent_instance;
    AdwEntryRow* entry_row_name;
    AdwActionRow* action_row_drivers;
    GtkComboBoxText* combo_driver;
    AdwToastOverlay* view_toast;
    GtkRevealer* revealer_response;
    GtkLabel* label_response;
    GtkNotebook* book;
    // Its page names "server", "local" and "odbc" steer both directions: fill_form picks the page
    // from the provider, and save_setting_values reads the visible page to decide which entries
    // count.
    GtkStack* stack_general;
    AdwEntryRow* entry_local_filename;
    AdwExpanderRow* expander_authentication;
    AdwEntryRow* entry_local_username;
    AdwEntryRow* entry_local_password;
    AdwExpanderRow* expander_encrypted;
    AdwEntryRow* entry_encrypt_password;
    // Holds several extension paths in one text, joined by commas; the extension chooser appends
    // to it.
    AdwEntryRow* entry_local_extension;
    AdwExpanderRow* expander_databases;
    GtkWidget* toolbar_databases;
    GtkColumnView* view_databases;
    // Filled from the profile's file name; on saving, the text goes to both the file name and the
    // initial database.
    AdwEntryRow* entry_odbc_dsn;
    AdwExpanderRow* expander_odbc;
    AdwEntryRow* entry_odbc_username;
    AdwEntryRow* entry_odbc_password;
    AdwEntryRow* entry_server_host;
    AdwEntryRow* entry_server_port;
    AdwEntryRow* entry_server_database;
    AdwEntryRow* entry_server_username;
    AdwEntryRow* entry_server_password;
    GtkWidget* area_ssh;
    AdwExpanderRow* expander_ssh;
    GtkWidget* row_ssh_process;
    GtkComboBoxText* combo_ssh_process;
    AdwEntryRow* entry_ssh_host;
    AdwEntryRow* entry_ssh_port;
    AdwEntryRow* entry_ssh_username;
    GtkWidget* row_ssh_auth;
    GtkComboBoxText* combo_ssh_auth;
    AdwEntryRow* entry_ssh_key_file;
    AdwEntryRow* entry_ssh_password;
    // This row and action_row_plink exclude each other: combo_process_changed_handler shows the
    // one that matches the chosen SSH process, or neither.
    AdwActionRow* action_row_openssh;
    AdwActionRow* action_row_plink;
    GtkWidget* area_ssl;
    AdwExpanderRow* expander_ssl;
    AdwEntryRow* entry_ssl_ca_file;
    AdwEntryRow* entry_ssl_cert_file;
    AdwEntryRow* entry_ssl_key_file;
    GtkWidget* row_ssl_mode;
    GtkComboBoxText* combo_ssl_mode;
    AdwEntryRow* entry_ssl_password;
    GtkButton* button_test;
    // Holds GtkStringObject items, one per attached database, each a comma-separated text: name,
    // file name, then a third field that is non-empty for an encrypted database.
    GListStore* model_databases;
    // Handed out as the "model" property and through the list actions contract, so that row moves
    // and deletes work on it.
    GtkMultiSelection* selection;
};

// Has C++ members in memory that GObject allocates, so it is constructed by hand in the instance
// init and destroyed by hand in finalize.
struct CorvaneInterfaceDialogsConnectionDialogPrivate {
    Ref<Server> server;        // the edited profile
    Ref<Server> working;       // a copy with the secrets in the clear; the attach dialog extends it
    // Not owned. A GObject weak pointer sets it to null when the view goes away first.
    GtkWidget* start_view = nullptr;
    // True until the profile has been appended to the server tree; it decides between appending
    // and only saving.
    bool is_new = false;
    // Set by the "destroy" signal. The object can outlive its window while a pending callback
    // holds a reference, and this flag tells that callback to leave the widgets alone.
    bool destroyed = false;
    // Built once in the instance init and shared by the three SSL file choosers.
    Ref<GListStore> cert_filters;
    std::string opened_with;  // the form as it was filled (form_state)
    bool asking = false;      // the question about the changed form is open
};

static void corvane_interface_dialogs_connection_dialog_list_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceDialogsConnectionDialog, corvane_interface_dialogs_connection_dialog, GTK_TYPE_WINDOW,
                              G_ADD_PRIVATE(CorvaneInterfaceDialogsConnectionDialog)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS,
                                                    corvane_interface_dialogs_connection_dialog_list_actions_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsConnectionDialog, corvane_interface_dialogs_connection_dialog)

namespace {

using Self = CorvaneInterfaceDialogsConnectionDialog;
// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_MODEL, N_PROPS };

// The returned text belongs to the entry and is good only until the entry changes; copy it before
// calling set_text on the same row.
const char* text_of(AdwEntryRow* row) { return gtk_editable_get_text(GTK_EDITABLE(row)); }
void set_text(AdwEntryRow* row, const char* text) { gtk_editable_set_text(GTK_EDITABLE(row), corvane::str_or(text)); }
// g_strstrip works in place, so it gets a duplicate, which the CString frees. The entry's own text
// keeps its blanks.
std::string stripped(const char* text) {
    corvane::CString s(g_strstrip(g_strdup(corvane::str_or(text))));
    return s.get();
}
// Reads the row's switch, not whether the row is unfolded: fill_form leaves the SSH and SSL rows
// collapsed even when they are in use.
bool switch_on(AdwExpanderRow* row) { return adw_expander_row_get_enable_expansion(row); }

// A port as the user typed it: automatic base ("0x" hexadecimal, "0" octal), leading blanks skipped,
// reading up to the first character that is not a digit of the base, kept as its low 16 bits.
guint16 parse_port(const char* text) {
    const char* s = corvane::str_or(text);
    while (g_ascii_isspace(*s)) s++;
    unsigned base = 10;
    // The prefix counts only when a hexadecimal digit follows it. "0x1F90" gives 8080, while "0x"
    // alone falls to the octal branch, reads the 0 and stops at the x, giving 0.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && g_ascii_isxdigit(s[2])) {
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        // The leading zero is not skipped, as it adds nothing to the value. "010" gives 8, and
        // "09" gives 0 because 9 is no octal digit and ends the loop.
        base = 8;
    }
    guint32 value = 0;
    for (; *s; s++) {
        // 99 stands for "no digit" and is above every base, so the test below needs no separate
        // case for other characters. A letter such as 'a' yields 10 and thus ends a decimal
        // number: "5432abc" gives 5432.
        int digit = g_ascii_isdigit(*s) ? *s - '0' : g_ascii_isxdigit(*s) ? g_ascii_xdigit_value(*s) : 99;
        if (digit >= int(base)) break;
        // Masking at each step keeps the low 16 bits and prevents overflow however long the text
        // is. "70000" ends as 70000 - 65536 = 4464. Empty text never enters the loop and gives 0.
        value = (value * base + unsigned(digit)) & 0xFFFFu;
    }
    return guint16(value);
}

std::string port_text(guint16 port) { return std::to_string(port); }

// The combo's item of that id, or none: a stored value that names no item shows no choice.
void set_active_id(GtkComboBoxText* combo, const char* id) {
    // gtk_combo_box_set_active_id leaves the selection as it is when no row matches, so without
    // this reset an unknown id would keep showing the earlier choice.
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    if (id && *id) gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id);
}
const char* active_id(GtkComboBoxText* combo) { return corvane::str_or(gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo))); }

// The stored SSL mode as a combo id; libpq's own spellings are read too.
const char* ssl_mode_id(const char* mode) {
    // The combo ids use an underscore where libpq uses a hyphen. Other values pass through
    // untouched, null included, which set_active_id accepts. Since saving stores the combo id, a
    // profile read as "verify-ca" is written back as "verify_ca".
    if (g_strcmp0(mode, "verify-ca") == 0) return "verify_ca";
    if (g_strcmp0(mode, "verify-full") == 0) return "verify_full";
    return mode;
}

// Cuts at each single separator character and keeps empty pieces: "a,,b" gives "a", "" and "b".
// Even an empty text gives one empty piece, so the result always has an element 0;
// column_name_bind_handler depends on that.
std::vector<std::string> split(const std::string& text, const char* separators) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find_first_of(separators, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// The encryption key of a SQLite profile: the value of the first "PASSWORD=" piece of `options`.
std::string options_password(const char* options) {
    for (const auto& piece : split(corvane::str_or(options), ",; ")) {
        if (piece.find("PASSWORD=") == std::string::npos) continue;
        // The cut is at the first '=' of the piece, so further '=' characters stay in the key:
        // "PASSWORD=ab==" gives "ab==".
        size_t eq = piece.find('=');
        return piece.substr(eq + 1);
    }
    return "";
}

// Copies the strings out of the model, so the result stays valid when rows are moved or deleted
// afterwards.
std::vector<std::string> list_texts(GListModel* model) {
    std::vector<std::string> out;
    guint n = g_list_model_get_n_items(model);
    for (guint i = 0; i < n; i++) {
        // g_list_model_get_item returns a new reference, which adopt takes over and releases at
        // the end of each round.
        auto item = corvane::adopt(GTK_STRING_OBJECT(g_list_model_get_item(model, i)));
        out.emplace_back(gtk_string_object_get_string(item.get()));
    }
    return out;
}

// Builds the null-terminated array the setter takes. Its pointers borrow from `texts`, which must
// therefore stay alive during the call, and the count passed leaves out the closing null.
void set_databases(Server* server, const std::vector<std::string>& texts) {
    std::vector<gchar*> raw;
    for (const auto& t : texts) raw.push_back(const_cast<gchar*>(t.c_str()));
    raw.push_back(nullptr);
    corvane_providers_contracts_server_set_databases(server, raw.data(), gint(texts.size()));
}

void update_cursor(Self* self, const char* cursor) {
    GtkApplication* app = gtk_window_get_application(GTK_WINDOW(self));
    // The application is null when the dialog was opened from a view without a window or from a
    // window without an application; the type check is then false and the cursor is set directly
    // on the dialog.
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app))
        corvane_interface_kapplication_update_cursor(CORVANE_INTERFACE_KAPPLICATION(app), GTK_WIDGET(self), cursor);
    else
        gtk_widget_set_cursor_from_name(GTK_WIDGET(self), cursor);
}

// ---- form → profile ------------------------------------------------------------------------------

// The name for an empty name row: "base@provider(port@host)", cut before its last "(" when the
// server part is empty or the provider keeps a database file.
std::string default_name(Self* self, const char* provider) {
    // For a server, database "sales", provider "MySQL", port "3306" and host "db1" give
    // "sales@MySQL(3306@db1)". For SQLite, "/data/shop.db" gives "shop.db@SQLite".
    bool local = g_strcmp0(provider, "SQLite") == 0;
    std::string base;
    if (local) {
        std::string file = stripped(text_of(self->entry_local_filename));
        if (!file.empty()) {
            corvane::CString name(g_path_get_basename(file.c_str()));
            base = name.get();
        }
    } else {
        base = stripped(text_of(self->entry_server_database));
    }
    if (base.empty()) base = _("Untitled");
    std::string port = stripped(text_of(self->entry_server_port));
    std::string host = stripped(text_of(self->entry_server_host));
    // An empty port or host is written as 0, so one of them alone still yields a full server part:
    // host "db1" without a port gives "(0@db1)".
    std::string name = base + "@" + corvane::str_or(provider) + "(" + (port.empty() ? "0" : port) + "@" +
                       (host.empty() ? "0" : host) + ")";
    // fill_form shows an unset port as "0", so both "0" and an empty port entry, with an empty
    // host, arrive here as "(0@0)". Searching for the last '(' leaves an earlier one, such as one
    // inside the database name, in place.
    if (g_str_has_suffix(name.c_str(), "(0@0)") || local) name = name.substr(0, name.rfind('('));
    return name;
}

// Writes the whole form into `target`; with `seal`, its passwords end in the stored form.
bool save_setting_values(Self* self, Server* target, bool seal, GError** error) {
    const char* provider = corvane_providers_contracts_server_get_provider(target);
    // The generated name is put into the row itself, not only into the profile, so the user sees
    // it. A name of blanks alone counts as empty.
    if (stripped(text_of(self->entry_row_name)).empty()) set_text(self->entry_row_name, default_name(self, provider).c_str());
    corvane_providers_contracts_server_set_title(target, text_of(self->entry_row_name));

    const char* page = gtk_stack_get_visible_child_name(self->stack_general);
    if (g_strcmp0(page, "server") == 0) {
        corvane_providers_contracts_server_set_host(target, text_of(self->entry_server_host));
        corvane_providers_contracts_server_set_port(target, parse_port(text_of(self->entry_server_port)));
        corvane_providers_contracts_server_set_initial(target, text_of(self->entry_server_database));
        corvane_providers_contracts_server_set_username(target, text_of(self->entry_server_username));
        corvane_providers_contracts_server_set_password(target, text_of(self->entry_server_password));
    } else if (g_strcmp0(page, "local") == 0) {
        corvane_providers_contracts_server_set_filename(target, text_of(self->entry_local_filename));
        // A database file has no initial database on a server, so the title, set a few lines
        // above, takes that place. This needs the title to be written first.
        corvane_providers_contracts_server_set_initial(target, corvane_providers_contracts_server_get_title(target));
        corvane_providers_contracts_server_set_username(target, text_of(self->entry_local_username));
        corvane_providers_contracts_server_set_password(target, text_of(self->entry_local_password));
        corvane_providers_contracts_server_set_extensions(target, text_of(self->entry_local_extension));
        if (!switch_on(self->expander_encrypted)) {
            // Switching encryption off empties the whole options text, which removes both the
            // ENCRYPTED mark and the key that fill_form looks for.
            corvane_providers_contracts_server_set_options(target, "");
        } else if (*text_of(self->entry_encrypt_password)) {
            // The key is kept sealed, like every other password of the profile.
            corvane::CString key(seal ? corvane_brennic_helpers_password_helper_encrypt_text(text_of(self->entry_encrypt_password), error)
                                      : g_strdup(text_of(self->entry_encrypt_password)));
            if (!key) return false;
            // fill_form reads this form back: it looks for "ENCRYPTED=" to set the switch and for
            // "PASSWORD=" to find the key, so change the spelling in both places together.
            corvane::CString options(g_strdup_printf("ENCRYPTED=true,PASSWORD=%s", key.get()));
            corvane_providers_contracts_server_set_options(target, options.get());
        }
        set_databases(target, list_texts(G_LIST_MODEL(self->model_databases)));
    } else {
        // The data source is stored twice; fill_form reads it back from the file name.
        corvane_providers_contracts_server_set_initial(target, text_of(self->entry_odbc_dsn));
        corvane_providers_contracts_server_set_filename(target, text_of(self->entry_odbc_dsn));
        corvane_providers_contracts_server_set_username(target, text_of(self->entry_odbc_username));
        corvane_providers_contracts_server_set_password(target, text_of(self->entry_odbc_password));
    }

    corvane_providers_contracts_server_set_ssh_using(target, switch_on(self->expander_ssh));
    corvane_providers_contracts_server_set_ssh_process(target, active_id(self->combo_ssh_process));
    corvane_providers_contracts_server_set_ssh_host(target, text_of(self->entry_ssh_host));
    corvane_providers_contracts_server_set_ssh_port(target, parse_port(text_of(self->entry_ssh_port)));
    corvane_providers_contracts_server_set_ssh_username(target, text_of(self->entry_ssh_username));
    corvane_providers_contracts_server_set_ssh_auth_type(target, active_id(self->combo_ssh_auth));
    corvane_providers_contracts_server_set_ssh_password(target, text_of(self->entry_ssh_password));
    corvane_providers_contracts_server_set_ssh_key_private_file(target, text_of(self->entry_ssh_key_file));
    corvane_providers_contracts_server_set_ssl_using(target, switch_on(self->expander_ssl));
    corvane_providers_contracts_server_set_ssl_ca_file(target, text_of(self->entry_ssl_ca_file));
    corvane_providers_contracts_server_set_ssl_cert_file(target, text_of(self->entry_ssl_cert_file));
    corvane_providers_contracts_server_set_ssl_key_file(target, text_of(self->entry_ssl_key_file));
    corvane_providers_contracts_server_set_ssl_mode(target, active_id(self->combo_ssl_mode));
    corvane_providers_contracts_server_set_ssl_password(target, text_of(self->entry_ssl_password));
    // Runs last because it seals the passwords that the lines above have just written in readable
    // form. Without `seal` they stay as typed, and the call succeeds without touching `error`.
    return !seal || corvane_brennic_helpers_password_helper_encrypt_password(target, error);
}

// ---- profile → form ------------------------------------------------------------------------------

void fill_form(Self* self) {
    auto* p = priv(self);
    Server* s = p->server.get();
    const char* provider = corvane_providers_contracts_server_get_provider(s);
    static const char* const servers[] = {"MySQL", "MariaDB", "PostgreSQL", "SQLServer"};
    bool server_page = false;
    // Four providers share the server page, SQLite has the local page, and the rest, Access and
    // Excel among them, land on the ODBC page.
    for (const char* v : servers) server_page = server_page || g_strcmp0(provider, v) == 0;
    bool office = g_strcmp0(provider, "Access") == 0 || g_strcmp0(provider, "Excel") == 0;
    bool local = g_strcmp0(provider, "SQLite") == 0;
    gtk_stack_set_visible_child_name(self->stack_general, server_page ? "server" : local ? "local" : "odbc");
    // SSH is offered for the four servers and for generic ODBC sources, but not for Access, Excel
    // or SQLite. SSL is narrower: only the four servers have it.
    gtk_widget_set_visible(self->area_ssh, server_page || (!office && !local));
    gtk_widget_set_visible(self->area_ssl, server_page);
    gtk_widget_set_visible(GTK_WIDGET(self->action_row_drivers), !server_page && !office && !local);

    // The secrets are shown from a copy whose passwords are in the clear. When they cannot be read
    // (a lost key), the stored forms are shown and written back unchanged.
    p->working = corvane::adopt(corvane_providers_contracts_server_clone(s, FALSE));
    corvane::Error error;
    if (!corvane_brennic_helpers_password_helper_decrypt_password(p->working.get(), error.out()))
        corvane_brennic_foundation_logging_service_warning(nullptr, "%s:%d: %s", CORVANE_FILE_NAME, __LINE__, error ? error->message : "");
    Server* w = p->working.get();
    const char* password = corvane_providers_contracts_server_get_password(w);

    set_text(self->entry_row_name, corvane_providers_contracts_server_get_title(s));
    set_text(self->entry_server_host, corvane_providers_contracts_server_get_host(s));
    set_text(self->entry_server_port, port_text(corvane_providers_contracts_server_get_port(s)).c_str());
    set_text(self->entry_server_database, corvane_providers_contracts_server_get_initial(s));
    // All three pages get the same user name, and the loop below does the same for the password.
    // Whichever page is visible is thus filled, and the hidden ones are not read on saving.
    for (AdwEntryRow* row : {self->entry_server_username, self->entry_local_username, self->entry_odbc_username})
        set_text(row, corvane_providers_contracts_server_get_username(s));
    for (AdwEntryRow* row : {self->entry_server_password, self->entry_local_password, self->entry_odbc_password})
        set_text(row, password);
    set_text(self->entry_local_filename, corvane_providers_contracts_server_get_filename(s));
    // Mirrors the ODBC branch of save_setting_values, which stores the data source as the file
    // name too.
    set_text(self->entry_odbc_dsn, corvane_providers_contracts_server_get_filename(s));
    set_text(self->entry_local_extension, corvane_providers_contracts_server_get_extensions(s));

    adw_expander_row_set_enable_expansion(self->expander_ssh, corvane_providers_contracts_server_get_ssh_using(s));
    set_active_id(self->combo_ssh_process, corvane_providers_contracts_server_get_ssh_process(s));
    set_text(self->entry_ssh_host, corvane_providers_contracts_server_get_ssh_host(s));
    set_text(self->entry_ssh_port, port_text(corvane_providers_contracts_server_get_ssh_port(s)).c_str());
    set_text(self->entry_ssh_username, corvane_providers_contracts_server_get_ssh_username(s));
    set_active_id(self->combo_ssh_auth, corvane_providers_contracts_server_get_ssh_auth_type(s));
    set_text(self->entry_ssh_key_file, corvane_providers_contracts_server_get_ssh_key_private_file(s));
    set_text(self->entry_ssh_password, corvane_providers_contracts_server_get_ssh_password(w));
    adw_expander_row_set_enable_expansion(self->expander_ssl, corvane_providers_contracts_server_get_ssl_using(s));
    set_text(self->entry_ssl_ca_file, corvane_providers_contracts_server_get_ssl_ca_file(s));
    set_text(self->entry_ssl_cert_file, corvane_providers_contracts_server_get_ssl_cert_file(s));
    set_text(self->entry_ssl_key_file, corvane_providers_contracts_server_get_ssl_key_file(s));
    // Translated first, because a hyphenated libpq spelling would match no combo id and leave the
    // box without a choice.
    set_active_id(self->combo_ssl_mode, ssl_mode_id(corvane_providers_contracts_server_get_ssl_mode(s)));
    set_text(self->entry_ssl_password, corvane_providers_contracts_server_get_ssl_password(w));
    // Both expanders start collapsed; their switches tell whether they are used.
    adw_expander_row_set_expanded(self->expander_ssh, FALSE);
    adw_expander_row_set_expanded(self->expander_ssl, FALSE);

    if (local) {
        adw_expander_row_set_expanded(self->expander_authentication, FALSE);
        // The switch has no stored value of its own; it is derived from whether the profile has a
        // password.
        adw_expander_row_set_enable_expansion(self->expander_authentication, password && *password);
        adw_expander_row_set_expanded(self->expander_encrypted, FALSE);
        const char* options = corvane_providers_contracts_server_get_options(s);
        // Only the presence of the mark counts, not its value: saving writes "ENCRYPTED=true" or
        // clears the options altogether.
        bool encrypted = options && strstr(options, "ENCRYPTED=");
        adw_expander_row_set_enable_expansion(self->expander_encrypted, encrypted);
        if (encrypted && strstr(options, "PASSWORD=")) {
            std::string key = options_password(options);
            // No error is asked for, because failure has a fallback: when the key cannot be
            // decrypted, the stored text is shown as it is.
            corvane::CString plain(corvane_brennic_helpers_password_helper_decrypt_text(key.c_str(), nullptr));
            set_text(self->entry_encrypt_password, plain ? plain.get() : key.c_str());
        }
        gint n = 0;
        // The array pointer can be null, so the loop tests it as well as the count.
        gchar** list = corvane_providers_contracts_server_get_databases(s, &n);
        for (gint i = 0; list && i < n; i++) {
            GtkStringObject* item = gtk_string_object_new(corvane::str_or(list[i]));
            g_list_store_append(self->model_databases, item);
            // The list store took its own reference when the item was appended, so the one from
            // creation is dropped here.
            g_object_unref(item);
        }
    }
}

// ---- attached databases --------------------------------------------------------------------------

void databases_append_clicked_handler(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data);
    auto* p = priv(self);
    // The attach dialog extends the dialog's own copy, so Cancel leaves the profile untouched.
    set_databases(p->working.get(), list_texts(G_LIST_MODEL(self->model_databases)));
    auto* attach = corvane_interface_dialogs_attach_database_dialog_new();
    gtk_window_set_transient_for(GTK_WINDOW(attach), GTK_WINDOW(self));
    // The lambda captures `self` without a reference. That holds because the attach dialog is
    // destroyed together with this window, so the signal has no later moment to fire.
    corvane::on(attach, "updated", [self](CorvaneInterfaceDialogsAttachDatabaseDialog*, const char* entry) {
        GtkStringObject* item = gtk_string_object_new(entry);
        g_list_store_append(self->model_databases, item);
        g_object_unref(item);
    }, GConnectFlags(0));
    // The dialog outlives nothing of ours: it is modal to us and goes with us.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(attach), TRUE);
    // Comes after the database list was copied into the working profile and the signal was
    // connected, so the attach dialog starts from the rows on screen and no entry it reports is
    // missed.
    corvane_interface_dialogs_attach_database_dialog_initialize(attach, p->working.get());
    gtk_window_present(GTK_WINDOW(attach));
}

// The delete and move buttons go through the list actions contract, which reaches the rows by the
// get_model function installed in list_actions_init. This dialog has no row handling of its own.
CorvaneInterfaceContractsIListActions* list_actions(gpointer dialog) { return CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(dialog); }
void databases_delete_clicked_handler(GtkButton*, gpointer data) { corvane_interface_contracts_ilist_actions_rows_delete(list_actions(data)); }
void databases_moveup_clicked_handler(GtkButton*, gpointer data) { corvane_interface_contracts_ilist_actions_rows_move_up(list_actions(data)); }
void databases_movedown_clicked_handler(GtkButton*, gpointer data) {
    corvane_interface_contracts_ilist_actions_rows_move_down(list_actions(data));
}

// Splits a row's text for the three columns: "shop,/data/shop.db,abc" gives the name, the file and
// a third field that marks it as encrypted. A list item without a string gives one empty field.
std::vector<std::string> fields_of(GtkListItem* item) {
    auto* text = GTK_STRING_OBJECT(gtk_list_item_get_item(item));
    return split(text ? gtk_string_object_get_string(text) : "", ",");
}

// The factory calls setup once for each row widget and bind each time that widget gets an item.
// Setup therefore only builds the widgets, and bind sets the text.
void column_name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name("corvane-object-schema"));
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_append(GTK_BOX(box), label);
    gtk_list_item_set_child(item, box);
}
void column_name_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    // The label is the last child because setup appends the icon first. Another widget appended
    // after the label would break this lookup.
    GtkWidget* label = gtk_widget_get_last_child(gtk_list_item_get_child(item));
    auto fields = fields_of(item);
    gtk_label_set_text(GTK_LABEL(label), fields[0].c_str());
}
void label_setup(GtkListItem* item) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}
void column_filename_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { label_setup(item); }
void column_filename_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto fields = fields_of(item);
    // An entry without a file field shows an empty cell. The text has to be set in that case too,
    // since a recycled row would otherwise keep the text of an earlier item.
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), fields.size() > 1 ? fields[1].c_str() : "");
}
void column_encrypted_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { label_setup(item); }
void column_encrypted_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto fields = fields_of(item);
    // Only whether the third field is filled matters; its content is not shown.
    // "shop,/data/shop.db," has an empty third field and reads as No.
    bool encrypted = fields.size() > 2 && !fields[2].empty();
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), encrypted ? _("Yes") : _("No"));
}

// ---- buttons -------------------------------------------------------------------------------------

void button_test_clicked_handler(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data);
    // The test runs on a copy: the profile changes only when the user saves.
    auto trial = corvane::adopt(corvane_providers_contracts_server_clone(priv(self)->server.get(), FALSE));
    corvane::Error error;
    if (!save_setting_values(self, trial.get(), false, error.out())) {
        corvane::CString text(g_strdup_printf(_("Open connection failed: %s"), error ? error->message : ""));
        corvane_interface_dialogs_connection_dialog_write_response(self, text.get());
        return;
    }
    update_cursor(self, "wait");
    auto* manager = corvane_interface_business_connection_manager_get_singleton();
    corvane_interface_business_connection_manager_open_async(manager, trial.get(), FALSE, [](GObject* source, GAsyncResult* result, gpointer d) {
        // Takes over the reference added by g_object_ref at the end of the call, so the dialog
        // object lives until the result has been handled and the reference is released on every
        // return path.
        auto self = corvane::adopt(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(d));
        corvane::Error error;
        auto connection = corvane::adopt(corvane_interface_business_connection_manager_open_finish(
            CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source), result, error.out()));
        // The status is read before the connection is closed below, because it has to tell how the
        // opening went. Without a connection it is 0.
        int status = connection ? corvane_brennic_contracts_database_iconnection_get_status(connection.get()) : 0;
        // A test connection never stays open, whatever became of the window.
        if (connection) corvane_brennic_contracts_database_iconnection_close(connection.get());
        // The user may have closed the window during the attempt. The connection is closed by now,
        // so only the widget updates are skipped.
        if (priv(self.get())->destroyed) return;
        if (error) {
            corvane::CString text(g_strdup_printf(_("Open connection failed: %s"), error->message));
            // An error carries its own reason. The last branch covers an attempt that ended
            // without an error but also without an opened connection, where only a general text
            // can be given.
            corvane_interface_dialogs_connection_dialog_write_response(self.get(), text.get());
        } else if (status == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED) {
            corvane_interface_dialogs_connection_dialog_write_response(self.get(), _("Open connection successfully."));
        } else {
            corvane_interface_dialogs_connection_dialog_write_response(self.get(), _("Failed to open connection"));
        }
        // Undoes the "wait" cursor set before the call; it is reached for each of the three
        // outcomes.
        update_cursor(self.get(), "default");
    }, g_object_ref(self));
}

void button_response_close_clicked_handler(GtkButton*, gpointer data) {
    gtk_revealer_set_reveal_child(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data)->revealer_response, FALSE);
}

// Writes the form into the profile, appends the profile to the tree when it is new, saves the tree
// and closes. Each failure returns early and leaves the window open with what the user typed.
void button_save_clicked_handler(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data);
    auto* p = priv(self);
    corvane::Error error;
    if (!save_setting_values(self, p->server.get(), true, error.out())) {
        corvane::shell::message_error(GTK_WIDGET(self), error ? error->message : "", "");
        return;
    }
    auto tree = corvane::adopt(corvane_brennic_helpers_service_helper_servers());
    if (!tree) return;
    // Remembered before is_new is cleared below, because the "changed" signal at the end depends
    // on whether this call did the appending.
    bool added = p->is_new;
    if (p->is_new) {
        corvane_providers_contracts_server_setting_append(tree.get(), p->server.get(), "", "");
        p->is_new = false;  // a retry after a failed write must not add it twice
    }
    if (!corvane_providers_contracts_server_setting_save(tree.get(), error.out())) {
        // This branch only logs; the window stays open, and a further click on Save comes here
        // again with the profile already in the tree.
        corvane_brennic_foundation_logging_service_error(nullptr, "file %s: line %d: uncaught error: %s (%s, %d)", CORVANE_FILE_NAME, __LINE__,
                                  error->message, g_quark_to_string(error->domain), error->code);
        return;
    }
    // An edited profile changes how the start pages show it.
    if (!added) g_signal_emit_by_name(tree.get(), "changed");
    // gtk_window_destroy does not emit "close-request", so the question about unsaved changes is
    // not asked after a save.
    gtk_window_destroy(GTK_WINDOW(self));
}

// Closes without a question, even when the form was changed, because gtk_window_destroy bypasses
// close_request. Escape and the window's own close button do ask.
void button_cancel_clicked_handler(GtkButton*, gpointer data) { gtk_window_destroy(GTK_WINDOW(data)); }

// What the form holds, as a digest of every text typed, switch, choice and attached database, so that
// any change the user made shows as a difference (and no password is kept a second time).
std::string form_state(Self* self) {
    std::string out;
    std::vector<GtkWidget*> pending{GTK_WIDGET(self)};
    while (!pending.empty()) {
        GtkWidget* w = pending.back();
        pending.pop_back();
        // The inner GtkText is matched rather than the row around it, so each entry is counted
        // once. The letter in front keeps the kinds apart, and each value ends with a newline.
        if (GTK_IS_TEXT(w)) out += std::string("t:") + gtk_editable_get_text(GTK_EDITABLE(w)) + '\n';
        else if (GTK_IS_SWITCH(w)) out += gtk_switch_get_active(GTK_SWITCH(w)) ? "s:1\n" : "s:0\n";
        else if (GTK_IS_CHECK_BUTTON(w)) out += gtk_check_button_get_active(GTK_CHECK_BUTTON(w)) ? "c:1\n" : "c:0\n";
        else if (GTK_IS_COMBO_BOX(w)) out += "o:" + std::to_string(gtk_combo_box_get_active(GTK_COMBO_BOX(w))) + '\n';
        // Children are pushed from last to first, so the stack hands them out from first to last.
        // The order must be the same on each call, as the digest depends on it.
        for (GtkWidget* c = gtk_widget_get_last_child(w); c; c = gtk_widget_get_prev_sibling(c)) pending.push_back(c);
    }
    // Attached databases are read from the model, not from the list's widgets, because a
    // GtkColumnView only creates rows for the part in view. Moving a row changes the digest as
    // well.
    GListModel* databases = G_LIST_MODEL(self->model_databases);
    for (guint i = 0; i < g_list_model_get_n_items(databases); i++) {
        auto item = corvane::adopt(static_cast<GtkStringObject*>(g_list_model_get_item(databases, i)));
        out += std::string("d:") + gtk_string_object_get_string(item.get()) + '\n';
    }
    corvane::CString digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, out.c_str(), gssize(out.size())));
    std::fill(out.begin(), out.end(), '\0');
    return corvane::str_or(digest.get());
}

// Escape and the window's close button: a form the user changed is not thrown away unasked.
gboolean close_request(GtkWindow* window, gpointer) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(window);
    auto* p = priv(self);
    // A second close attempt while the question is open is swallowed, so that the questions do not
    // pile up.
    if (p->asking) return TRUE;
    // Compares contents, not events: a text that was changed and then typed back to what it was
    // counts as unchanged.
    if (form_state(self) == p->opened_with) return FALSE;
    p->asking = true;
    auto keep = corvane::retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), _("Discard the changes to this connection?"), "", {_("Cancel"), _("Discard")},
                             [keep](int answer) {
                                 priv(keep.get())->asking = false;
                                 // The answer is the position in the button list above, so 1 is
                                 // Discard; another value keeps the window. The destroyed check
                                 // covers a window that went away while the question was open.
                                 if (answer == 1 && !priv(keep.get())->destroyed) gtk_window_destroy(GTK_WINDOW(keep.get()));
                             });
    return TRUE;
}

// ---- file choosers -------------------------------------------------------------------------------

Ref<GListStore> filters(std::initializer_list<std::pair<const char*, std::vector<const char*>>> list) {
    auto store = corvane::adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    for (const auto& [name, patterns] : list) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, name);
        for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
        g_list_store_append(store.get(), filter);
        g_object_unref(filter);
    }
    return store;
}

// Opens a chooser and hands the chosen path to `use`; failures are reported with `failed_text`.
void choose(Self* self, bool save, const char* title, const char* accept, GListModel* list, const char* failed_text,
            std::function<void(Self*, const std::string&)> use, GtkWindow* parent = nullptr) {
    // The callback captures this reference, a copy of the failure text and `use` by value, because
    // the locals and arguments of this call are gone by the time the user answers.
    auto keep = corvane::retain(self);
    std::string failed = failed_text;
    corvane::shell::FileChoice choice{.kind = save ? corvane::shell::FileChoice::Kind::Save : corvane::shell::FileChoice::Kind::Open,
                                      .title = title, .accept = accept, .filters = list};
    corvane::shell::choose_file(parent ? parent : GTK_WINDOW(self), choice, [keep, failed, use](GFile* file, GError* error) {
        if (!file) {
            // Cancelling arrives as an error as well, but it is no failure to show the user; it
            // goes to corvane_uncaught instead of a message box.
            if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                corvane::CString text(g_strdup_printf(failed.c_str(), error->message));
                corvane::shell::message_error(GTK_WIDGET(keep.get()), text.get(), "");
            } else if (error) {
                corvane_uncaught(error);
            }
            return;
        }
        corvane::CString path(g_file_get_path(file));
        // g_file_get_path gives null for a file without a local path; such a choice is dropped
        // without a message.
        if (path && !priv(keep.get())->destroyed) use(keep.get(), path.get());
    });
}

Ref<GListStore> all_files_with(const char* name, const char* pattern) {
    return filters({{name, {pattern}}, {_("All files"), {"*"}}});
}

// Serves both Open and Create. Both put the path into the file name entry; Create also completes
// the name, makes the file and reports the result in the response area.
void local_file_handler(Self* self, bool create) {
    auto list = filters({{_("SQLite database"), {"*.db", "*.sqlite"}}, {_("All files"), {"*"}}});
    choose(self, create, create ? _("Create new SQLite database") : _("Select a SQLite database"),
           create ? _("Create") : _("Open"), G_LIST_MODEL(list.get()), _("Failed to handle the file: %s"),
           [create](Self* self, const std::string& chosen) {
        std::string path = chosen;
        if (create) {
            GRegex* regex = g_regex_new("[\\\\/](?<name>\\w+\\.\\w+)$", G_REGEX_MULTILINE, GRegexMatchFlags(0), nullptr);
            // The path stays as chosen when it ends in a separator followed by word characters,
            // one dot and word characters. "/tmp/shop.db" is kept, "/tmp/shop" becomes
            // "/tmp/shop.sqlite".
            if (regex && !g_regex_match(regex, path.c_str(), GRegexMatchFlags(0), nullptr)) path += ".sqlite";
            if (regex) g_regex_unref(regex);
        }
        set_text(self->entry_local_filename, path.c_str());
        if (!create) return;
        auto file = corvane::adopt(g_file_new_for_path(path.c_str()));
        corvane::Error error;
        // Leaves an empty file, which SQLite accepts as a new database. An existing file at that
        // path is replaced without a backup, and the private flag limits access to the current
        // user.
        auto stream = corvane::adopt(g_file_replace(file.get(), nullptr, FALSE,
                                                    GFileCreateFlags(G_FILE_CREATE_PRIVATE | G_FILE_CREATE_REPLACE_DESTINATION),
                                                    nullptr, error.out()));
        // The chain stops at the first failure, so `error` is filled at most once and a missing
        // stream is not flushed or closed.
        bool ok = stream && g_output_stream_flush(G_OUTPUT_STREAM(stream.get()), nullptr, error.out()) &&
                  g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, error.out());
        corvane_interface_dialogs_connection_dialog_write_response(
            self, ok ? _("Create SQLite database successfully.") : _("Faild to create SQLite database."));
    });
}

void button_file_choose_handler(GtkButton*, gpointer data) { local_file_handler(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data), false); }
void button_file_create_handler(GtkButton*, gpointer data) { local_file_handler(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data), true); }

void button_extension_choose_handler(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data);
    auto list = all_files_with(_("SQLite extensions"), "*.so");
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    choose(self, false, _("Select SQLite extensions"), _("Open"), G_LIST_MODEL(list.get()), _("Failed to open the file: %s"),
           [](Self* self, const std::string& path) {
        // Copied into a string because set_text replaces the entry's text. Paths add up: with
        // "/a.so" present, choosing "/b.so" gives "/a.so,/b.so".
        std::string now = text_of(self->entry_local_extension);
        set_text(self->entry_local_extension, now.empty() ? path.c_str() : (now + "," + path).c_str());
    }, GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr);
}

void button_dsn_choose_handler(GtkButton*, gpointer data) {
    auto list = all_files_with(_("File Data Source"), "*.dsn");
    choose(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data), false, _("Select data source"), _("Open"), G_LIST_MODEL(list.get()),
           _("Failed to open the file: %s"), [](Self* self, const std::string& path) { set_text(self->entry_odbc_dsn, path.c_str()); });
}

void button_ssh_key_file_handler(GtkButton*, gpointer data) {
    auto list = all_files_with(_("Private key file"), "*.ppk");
    choose(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data), false, _("Select private key file"), _("Open"), G_LIST_MODEL(list.get()),
           _("Failed to open the file: %s"), [](Self* self, const std::string& path) { set_text(self->entry_ssh_key_file, path.c_str()); });
}

// The row is passed as a pointer to member and resolved only when a path arrives, so one function
// serves the three SSL files with the same filters and messages.
void ssl_file(gpointer data, const char* title, AdwEntryRow* Self::*row) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data);
    choose(self, false, title, _("Open"), G_LIST_MODEL(priv(self)->cert_filters.get()), _("Failed to open the file: %s"),
           [row](Self* self, const std::string& path) { set_text(self->*row, path.c_str()); });
}
void button_ssl_ca_file_handler(GtkButton*, gpointer data) { ssl_file(data, _("Select CA file"), &Self::entry_ssl_ca_file); }
void button_ssl_cert_file_handler(GtkButton*, gpointer data) {
    ssl_file(data, _("Select client certificate file"), &Self::entry_ssl_cert_file);
}
void button_ssl_key_file_handler(GtkButton*, gpointer data) { ssl_file(data, _("Select client key file"), &Self::entry_ssl_key_file); }

void combo_process_changed_handler(GtkComboBox* combo, gpointer data) {
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(data);
    const char* id = gtk_combo_box_get_active_id(combo);
    // With nothing chosen the id is null, g_strcmp0 matches neither name, and both rows are
    // hidden.
    gtk_widget_set_visible(GTK_WIDGET(self->action_row_openssh), g_strcmp0(id, "ssh") == 0);
    gtk_widget_set_visible(GTK_WIDGET(self->action_row_plink), g_strcmp0(id, "plink") == 0);
}

// ---- object --------------------------------------------------------------------------------------

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_MODEL)
        g_value_set_object(value, CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(obj)->selection);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

// Runs when the window is destroyed, which can be well before finalize if a callback still holds a
// reference.
void destroy_handler(GtkWidget* widget, gpointer) { priv(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(widget))->destroyed = true; }

// Can run more than once for one object, so the weak pointer is removed only while it is set and
// is then cleared.
void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(obj));
    // The registration holds the address of a member of this object. Left in place, it would make
    // GObject write into freed memory when the start view dies later.
    if (p->start_view) g_object_remove_weak_pointer(G_OBJECT(p->start_view), reinterpret_cast<gpointer*>(&p->start_view));
    p->start_view = nullptr;
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG);
    G_OBJECT_CLASS(corvane_interface_dialogs_connection_dialog_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    // Counterpart of priv_construct in the instance init: it ends the private C++ members,
    // releasing the profile, the working copy and the filters. Nothing after it may use them.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_connection_dialog_parent_class)->finalize(obj);
}

}  // namespace

// Both macros expect a local `wc`, and the name given is also the string looked up in the
// template. A renamed field or handler has to be renamed in connection.ui as well.
#define BIND_CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsConnectionDialog, name)
#define BIND_CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)

static void corvane_interface_dialogs_connection_dialog_class_init(CorvaneInterfaceDialogsConnectionDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // "model" is declared by the list actions interface; the override ties it to PROP_MODEL so
    // that get_property answers for it.
    g_object_class_override_property(oc, PROP_MODEL, "model");
    // The template names the toolbar type as text. Registering the type first lets GtkBuilder find
    // it when the template is built.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/connection.ui");
    corvane::ui::close_on_escape(wc);
    BIND_CHILD(entry_row_name); BIND_CHILD(action_row_drivers); BIND_CHILD(combo_driver); BIND_CHILD(view_toast);
    BIND_CHILD(revealer_response); BIND_CHILD(label_response);
    BIND_CHILD(book); BIND_CHILD(stack_general); BIND_CHILD(entry_local_filename); BIND_CHILD(expander_authentication);
    BIND_CHILD(entry_local_username); BIND_CHILD(entry_local_password); BIND_CHILD(expander_encrypted);
    BIND_CHILD(entry_encrypt_password); BIND_CHILD(entry_local_extension); BIND_CHILD(expander_databases);
    BIND_CHILD(toolbar_databases); BIND_CHILD(view_databases); BIND_CHILD(entry_odbc_dsn); BIND_CHILD(expander_odbc);
    BIND_CHILD(entry_odbc_username); BIND_CHILD(entry_odbc_password); BIND_CHILD(entry_server_host);
    BIND_CHILD(entry_server_port); BIND_CHILD(entry_server_database); BIND_CHILD(entry_server_username);
    BIND_CHILD(entry_server_password); BIND_CHILD(area_ssh); BIND_CHILD(expander_ssh); BIND_CHILD(row_ssh_process);
    BIND_CHILD(combo_ssh_process); BIND_CHILD(entry_ssh_host); BIND_CHILD(entry_ssh_port); BIND_CHILD(entry_ssh_username);
    BIND_CHILD(row_ssh_auth); BIND_CHILD(combo_ssh_auth); BIND_CHILD(entry_ssh_key_file); BIND_CHILD(entry_ssh_password);
    BIND_CHILD(action_row_openssh); BIND_CHILD(action_row_plink); BIND_CHILD(area_ssl); BIND_CHILD(expander_ssl);
    BIND_CHILD(entry_ssl_ca_file); BIND_CHILD(entry_ssl_cert_file); BIND_CHILD(entry_ssl_key_file); BIND_CHILD(row_ssl_mode);
    BIND_CHILD(combo_ssl_mode); BIND_CHILD(entry_ssl_password); BIND_CHILD(button_test); BIND_CHILD(model_databases);
    BIND_CHILD(selection);
    // Offset 0 tells GTK to set no field: the two buttons are declared as template children, but
    // the instance struct has no pointer for them.
    gtk_widget_class_bind_template_child_full(wc, "button_save", FALSE, 0);
    gtk_widget_class_bind_template_child_full(wc, "button_cancel", FALSE, 0);
    BIND_CALLBACK(button_test_clicked_handler); BIND_CALLBACK(button_save_clicked_handler);
    BIND_CALLBACK(button_response_close_clicked_handler);
    BIND_CALLBACK(button_cancel_clicked_handler); BIND_CALLBACK(button_file_choose_handler);
    BIND_CALLBACK(button_file_create_handler); BIND_CALLBACK(button_extension_choose_handler);
    BIND_CALLBACK(button_dsn_choose_handler); BIND_CALLBACK(combo_process_changed_handler);
    BIND_CALLBACK(button_ssh_key_file_handler); BIND_CALLBACK(button_ssl_ca_file_handler);
    BIND_CALLBACK(button_ssl_cert_file_handler); BIND_CALLBACK(button_ssl_key_file_handler);
    BIND_CALLBACK(databases_append_clicked_handler); BIND_CALLBACK(databases_delete_clicked_handler);
    BIND_CALLBACK(databases_moveup_clicked_handler); BIND_CALLBACK(databases_movedown_clicked_handler);
    BIND_CALLBACK(column_name_setup_handler); BIND_CALLBACK(column_name_bind_handler);
    BIND_CALLBACK(column_filename_setup_handler); BIND_CALLBACK(column_filename_bind_handler);
    BIND_CALLBACK(column_encrypted_setup_handler); BIND_CALLBACK(column_encrypted_bind_handler);
}

// The list of attached databases takes the contract's row moves and delete as they stand.
static void corvane_interface_dialogs_connection_dialog_list_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    iface->get_model = [](CorvaneInterfaceContractsIListActions* self) {
        return corvane_interface_dialogs_connection_dialog_real_get_model(CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(self));
    };
}

static void corvane_interface_dialogs_connection_dialog_init(CorvaneInterfaceDialogsConnectionDialog* self) {
    // Has to come first, since the private members are raw memory until they are constructed; the
    // assignment of cert_filters below needs a live Ref.
    auto* p = corvane::priv_construct(priv(self));
    // Fills the widget pointers, so the signals and bindings on them must come after it.
    gtk_widget_init_template(GTK_WIDGET(self));
    g_signal_connect(self, "destroy", G_CALLBACK(destroy_handler), nullptr);
    g_signal_connect(self, "close-request", G_CALLBACK(close_request), nullptr);
    // The rows inside the SSH and SSL expanders, and the list's toolbar, work only while expanded.
    for (GtkWidget* row : {self->row_ssh_process, GTK_WIDGET(self->entry_ssh_host), GTK_WIDGET(self->entry_ssh_port),
                           GTK_WIDGET(self->entry_ssh_username), self->row_ssh_auth, GTK_WIDGET(self->entry_ssh_key_file),
                           GTK_WIDGET(self->entry_ssh_password), GTK_WIDGET(self->action_row_openssh),
                           GTK_WIDGET(self->action_row_plink)})
        g_object_bind_property(self->expander_ssh, "expanded", row, "sensitive", G_BINDING_SYNC_CREATE);
    // The bindings go one way, from "expanded" to "sensitive". SYNC_CREATE also copies the current
    // state at once, so the rows match a collapsed expander from the start.
    for (GtkWidget* row : {GTK_WIDGET(self->entry_ssl_ca_file), GTK_WIDGET(self->entry_ssl_cert_file),
                           GTK_WIDGET(self->entry_ssl_key_file), self->row_ssl_mode, GTK_WIDGET(self->entry_ssl_password)})
        g_object_bind_property(self->expander_ssl, "expanded", row, "sensitive", G_BINDING_SYNC_CREATE);
    g_object_bind_property(self->expander_databases, "expanded", self->toolbar_databases, "sensitive", G_BINDING_SYNC_CREATE);
    p->cert_filters = filters({{_("Privacy Enhanced Mail certificates"), {"*.pem"}},
                               {_("Certificate Signing Request"), {"*.csr"}},
                               {_("Certificates"), {"*.crt"}},
                               {_("All files"), {"*"}}});
}

// Keeps its own reference to `server` and edits that very object on saving, so the caller sees the
// changes. The start view is only watched, not owned. The window is returned unpresented, for the
// caller to show; GTK holds the reference to it until it is destroyed.
CorvaneInterfaceDialogsConnectionDialog* corvane_interface_dialogs_connection_dialog_new(GtkWidget* start_view, Server* server,
                                                                                        gboolean is_new) {
    g_return_val_if_fail(start_view != NULL, nullptr);
    g_return_val_if_fail(server != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_DIALOGS_CONNECTION_DIALOG(g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, nullptr));
    GtkRoot* root = gtk_widget_get_root(start_view);
    if (GTK_IS_WINDOW(root)) {
        gtk_window_set_transient_for(GTK_WINDOW(self), GTK_WINDOW(root));
        // The dialog takes over the application of the parent window; update_cursor looks it up
        // there.
        if (GtkApplication* app = gtk_window_get_application(GTK_WINDOW(root))) gtk_window_set_application(GTK_WINDOW(self), app);
    }
    auto* p = priv(self);
    p->start_view = start_view;
    // Sets the member to null when the view is finalized, so no dangling pointer remains; dispose
    // undoes it.
    g_object_add_weak_pointer(G_OBJECT(start_view), reinterpret_cast<gpointer*>(&p->start_view));
    p->server = corvane::retain(server);
    p->is_new = is_new;
    // Needs `server`, set just above. The digest on the next line must follow it: taken before the
    // fill, it would make an untouched form look changed and closing would ask.
    fill_form(self);
    p->opened_with = form_state(self);
    return self;
}

// The selection still belongs to the dialog; a caller that keeps it longer must take a reference.
GtkMultiSelection* corvane_interface_dialogs_connection_dialog_real_get_model(CorvaneInterfaceDialogsConnectionDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->selection;
}

// Used for the outcome of a connection test and of creating a database file. It touches widgets,
// so callbacks that arrive late check the destroyed flag before calling it.
void corvane_interface_dialogs_connection_dialog_write_response(CorvaneInterfaceDialogsConnectionDialog* self, const gchar* text) {
    g_return_if_fail(self != NULL);
    // The whole response shows above the pages, wrapped over as many lines as it takes: the reason
    // a server refuses a connection is often longer than a line. A newer response replaces it; it
    // stays until the user closes it.
    gtk_label_set_text(self->label_response, corvane::str_or(text));
    gtk_revealer_set_reveal_child(self->revealer_response, TRUE);
}
