#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/secret_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Contracts/idata_sheet.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Compat/frame_buffers.hpp"
#include "Interface/Contracts/result_grid.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Integrate/open_ai.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Widgets/color_text_view.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Interface/Shell/workspace.hpp"

using corvane::CString;
using corvane::Error;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceObjectsQueryView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    // Template children.
    CorvaneInterfaceWidgetsToolbar* toolbar;
    AdwSplitButton* explain;
    GtkPaned* paned;
    CorvaneInterfaceEditorCodeView* editor_query;
    GtkNotebook* notebook;
    CorvaneInterfaceWidgetsColorTextView* editor_message;
    GMenuModel* menu_postgresql;
    GMenuModel* menu_mysql;
    GMenuModel* menu_mariadb;
};

struct CorvaneInterfaceObjectsQueryViewPrivate {
    std::string filename;
    Ref<GFileMonitor> monitor;
    // The bound file as the page's own last write left it, or as it was when the page bound itself
    // to it: a report of the watch about a file still in that state is the page's own save, or a
    // write the page already has, which raises no question.
    struct FileState {
        bool known = false;
        guint64 device = 0, inode = 0, size = 0;
        gint64 modified = 0, changed = 0;  // nanoseconds
        bool operator==(const FileState&) const = default;
    } written;
    Ref<CorvaneInterfaceIntegrateOpenAI> ai;  // made on the first transform
    // Shown under the toolbar while an AI request waits for its answer: what it waits for, and Stop.
    GtkWidget* ai_bar = nullptr;
    GtkWidget* ai_label = nullptr;
    GtkWidget* ai_spinner = nullptr;
    // The message says where the page runs (not yet the statements of a run).
    bool place_message = true;
    // Completion offers the names of the database the page runs on: those of the workspace's
    // metadata while it describes that database (`followed`, watched, as the object tree moves the
    // workspace's connection), else those of metadata of the page's database that the connection
    // manager holds for the workspace's worksheets on it (`metadata_key`).
    CorvaneBrennicContractsDatabaseIConnection* workspace = nullptr;  // not referenced: see worksheet.hpp
    Ref<CorvaneInterfaceIntelliSenseDataHost> followed;
    std::string metadata_key;
};

namespace {
enum { PROP_0, PROP_ACTIVE, PROP_FILENAME, PROP_POSITION, PROP_BOOK_RESULTS, PROP_VIEW_EDITOR, PROP_VIEW_PANED,
       PROP_VIEW_MESSAGE, PROP_DATAGRID, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

static void iview_executable_init(CorvaneInterfaceContractsIViewExecutableInterface* iface);
static void irecoverable_init(CorvaneInterfaceContractsIRecoverableInterface* iface);
static void idata_sheet_init(CorvaneInterfaceContractsIdeIDataSheetInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsQueryView, corvane_interface_objects_query_view,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsQueryView)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IVIEW_EXECUTABLE, iview_executable_init)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IRECOVERABLE, irecoverable_init)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IDATA_SHEET, idata_sheet_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsQueryView, corvane_interface_objects_query_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(o)
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define PARENT_CLASS CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_query_view_parent_class)

namespace {
using Self = CorvaneInterfaceObjectsQueryView;

// --- Small helpers ----------------------------------------------------------------------------------

void mark_modified(Self* self, bool modified) {
    panel_widget_set_modified(PANEL_WIDGET(self), modified);
    g_signal_emit_by_name(self, "changed");
}

bool dirty(Self* self) { return corvane_interface_objects_worksheet_get_dirty(SHEET(self)); }

CorvaneProvidersContractsServer* server_of(Self* self) {
    auto* connection = corvane_interface_objects_worksheet_get_connection(SHEET(self));
    return connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
}

// The database the page's statements run on: its session's, which only this page uses and which
// clicks in the object tree do not move.
std::string running_database(Self* self) { return corvane::ui::worksheet_session_database(SHEET(self)); }

bool ai_busy(Self* self) {
    auto* p = priv(self);
    return p->ai && corvane_interface_integrate_open_ai_get_busy(p->ai.get());
}

// Stop is sensitive while a run of the page or its AI request has not ended.
void update_stop(Self* self) {
    const bool running = corvane_interface_contracts_iview_executable_get_running(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self));
    gtk_widget_action_set_enabled(GTK_WIDGET(self), "executable.stop", running || ai_busy(self));
}

// The page's own name: its file's, or its title (never the backup it was restored from).
std::string own_name(Self* self) {
    if (!priv(self)->filename.empty()) {
        CString base(g_path_get_basename(priv(self)->filename.c_str()));
        return base.get();
    }
    return corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self)));
}

// Says where the page runs, the database and the schema its unqualified names resolve in: the
// tab's tooltip always, and the status bar's message until a run puts its statements there.
void show_place(Self* self) {
    const std::string database = running_database(self);
    const std::string schema = corvane::str_or(corvane_interface_objects_worksheet_get_schema(SHEET(self)));
    std::string place = database;
    if (!schema.empty() && schema != database) place += (place.empty() ? "" : ".") + schema;
    if (priv(self)->place_message) {
        const std::string name = own_name(self);
        std::string message = place.empty() ? name : place + "." + name;
        corvane_interface_objects_worksheet_set_message(SHEET(self), message.c_str());
    }
    CString where(schema.empty() ? g_strdup_printf(_("Runs on the database “%s”"), database.c_str())
                                 : g_strdup_printf(_("Runs on the database “%s”, schema “%s”"), database.c_str(), schema.c_str()));
    CString tooltip(priv(self)->filename.empty() ? g_strdup(where.get())
                                                 : g_strdup_printf("%s\n%s", where.get(), priv(self)->filename.c_str()));
    corvane_interface_compat_panel_widget_set_tooltip(PANEL_WIDGET(self), tooltip.get());
}

// The schema the page's session resolves unqualified names in (its search path's first existing
// schema, as the connection read it after its open and after the page's last run), which the page
// names as its schema: the status bar never names a schema the statements do not run in. Until the
// session has said, the page keeps the schema it was made for.
void follow_schema(Self* self) {
    auto* connection = corvane_interface_objects_worksheet_get_connection(SHEET(self));
    const std::string schema = connection ? corvane::brennic::pg::connection_schema(connection) : std::string();
    if (schema.empty() || schema == corvane::str_or(corvane_interface_objects_worksheet_get_schema(SHEET(self)))) return;
    corvane_interface_objects_worksheet_set_schema(SHEET(self), schema.c_str());
    show_place(self);
}

// --- Completion metadata ----------------------------------------------------------------------------

CorvaneInterfaceBusinessConnectionManager* connections() { return corvane_interface_business_connection_manager_get_singleton(); }

// Lets go of the metadata the page's completion reads.
void drop_metadata(Self* self) {
    auto* p = priv(self);
    if (p->followed) g_signal_handlers_disconnect_by_data(p->followed.get(), self);
    p->followed.reset();
    if (!p->metadata_key.empty())
        corvane_interface_business_connection_manager_release_database_metadata(connections(), p->metadata_key.c_str());
    p->metadata_key.clear();
}

void bind_metadata(Self* self);

// The workspace's metadata now describes another database (the tree moved its connection): the
// page's completion stays with the page's database.
void followed_moved(GObject*, GParamSpec*, gpointer data) {
    auto* self = SELF(data);
    auto* host = priv(self)->followed.get();
    if (host && running_database(self) != corvane::str_or(corvane_interface_intelli_sense_data_host_get_database_default(host)))
        bind_metadata(self);
}

// Binds the names the page's completion offers (and its call tip and hover) to the metadata of the
// database it runs on: the workspace's while that describes the same database, else the database's
// own, which the workspace's worksheets on it share. The snippets stay the profile's.
void bind_metadata(Self* self) {
    auto* p = priv(self);
    drop_metadata(self);
    auto* server = p->workspace ? corvane_brennic_contracts_database_iconnection_get_server(p->workspace) : nullptr;
    if (!server || !self->editor_query) return;
    const std::string database = running_database(self);
    std::string key = corvane::str_or(corvane_providers_contracts_server_get_uuid(server));
    auto host = corvane::adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(
        corvane_interface_intelli_sense_data_host_manager_get_singleton(), key.c_str()));
    if (host && database == corvane::str_or(corvane_interface_intelli_sense_data_host_get_database_default(host.get()))) {
        p->followed = host;
        g_signal_connect_object(host.get(), "notify::database-default", G_CALLBACK(followed_moved), self, GConnectFlags(0));
    } else if (CString held{corvane_interface_business_connection_manager_hold_database_metadata(connections(), p->workspace,
                                                                                                database.c_str())}) {
        key = p->metadata_key = held.get();
    }
    corvane_interface_editor_code_view_intellisense_metadata(self->editor_query, key.c_str());
}

// The status bar asks for the message every half second: the page takes the session's schema then,
// once the session has read it (after its open, say).
const gchar* real_get_message(CorvaneInterfaceObjectsWorksheet* sheet) {
    auto* self = SELF(sheet);
    if (self->editor_query) follow_schema(self);
    return PARENT_CLASS->get_message(sheet);
}

void set_cursor(Self* self, const char* name) {
    corvane_interface_kapplication_update_cursor(corvane_interface_kapplication_get_singleton(), GTK_WIDGET(self), name);
}

GtkWindow* window_of(Self* self) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

void show_alert(Self* self, const std::string& text) {
    auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(text.c_str()));
    corvane_interface_compat_alert_dialog_show(alert.get(), window_of(self));
}

void show_error_box(Self* self, const std::string& text) {
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.c_str(), "");
}

std::string printf_string(const char* format, ...) G_GNUC_PRINTF(1, 2);
std::string printf_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString text(g_strdup_vprintf(format, args));
    va_end(args);
    return text.get();
}

// The folder the file dialogs start in: the profile's "Queries" folder inside the documents folder.
Ref<GFile> queries_folder(Self* self) {
    const char* document = corvane_interface_kapplication_get_document(corvane_interface_kapplication_get_singleton());
    auto* server = server_of(self);
    if (!document || !server) return {};
    CString folder(corvane_interface_workspace_build_folder(document, server));
    CString queries(g_build_filename(folder.get(), "Queries", nullptr));
    if (!g_file_test(queries.get(), G_FILE_TEST_IS_DIR)) return {};
    return corvane::adopt(g_file_new_for_path(queries.get()));
}

Ref<CorvaneInterfaceCompatFileDialog> file_dialog(Self* self, const char* title, const char* accept) {
    auto dialog = corvane::adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), title);
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), accept);
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    GListModel* filters = corvane_interface_kapplication_get_filters(corvane_interface_kapplication_get_singleton());
    if (filters && g_list_model_get_n_items(filters) > 0) {
        corvane_interface_compat_file_dialog_set_filters(dialog.get(), filters);
        auto first = corvane::adopt(GTK_FILE_FILTER(g_list_model_get_item(filters, 0)));
        corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), first.get());
    }
    if (auto folder = queries_folder(self)) corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    return dialog;
}

bool dialog_failed(const GError* error) {
    return error && error->domain == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR && error->code == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED;
}

// Asks a yes/no question on the worksheet's window: `done` gets 1 for "Yes", 0 for "No" (also
// Escape or a closed window), -1 when the question could not be asked.
void ask_yes_no(Self* self, const std::string& text, const std::string& detail, std::function<void(int)> done) {
    const gchar* buttons[] = {_("No"), _("Yes")};
    auto* fn = new std::function<void(int)>(std::move(done));
    corvane_interface_dialogs_message_box_ask_confirm(
        GTK_WIDGET(self), text.c_str(), detail.c_str(), buttons, 2,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(int)>> fn(static_cast<std::function<void(int)>*>(data));
            (*fn)(corvane_interface_dialogs_message_box_ask_confirm_finish(result));
        },
        fn);
}

// The same question as a GTK alert with "No" as the cancel and "Yes" as the default button: `done`
// gets the answer, or an error when the alert failed.
void alert_yes_no(Self* self, const std::string& text, const std::string& detail, std::function<void(int, GError*)> done) {
    auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(text.c_str()));
    corvane_interface_compat_alert_dialog_set_detail(alert.get(), detail.c_str());
    const gchar* buttons[] = {_("No"), _("Yes"), nullptr};
    corvane_interface_compat_alert_dialog_set_buttons(alert.get(), buttons);
    corvane_interface_compat_alert_dialog_set_cancel_button(alert.get(), 0);
    corvane_interface_compat_alert_dialog_set_default_button(alert.get(), 1);
    auto* fn = new std::function<void(int, GError*)>(std::move(done));
    corvane_interface_compat_alert_dialog_choose(
        alert.get(), window_of(self), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(int, GError*)>> fn(static_cast<std::function<void(int, GError*)>*>(data));
            Error error;
            gint answer = corvane_interface_compat_alert_dialog_choose_finish(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(source),
                                                                              result, error.out());
            (*fn)(answer, error.get());
        },
        fn);
}

// Loads `path` into the editor; `done` gets the error (NULL on success).
void load_editor(Self* self, const std::string& path, std::function<void(GError*)> done) {
    auto* fn = new std::function<void(GError*)>(std::move(done));
    corvane_interface_editor_code_view_load(
        self->editor_query, path.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(GError*)>> fn(static_cast<std::function<void(GError*)>*>(data));
            Error error;
            corvane_interface_editor_code_view_load_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            (*fn)(error.get());
        },
        fn);
}

// Loads `path` into the editor in `encoding`, which then is the editor's; `done` gets the error.
void load_editor_as(Self* self, const std::string& path, const GtkSourceEncoding* encoding, std::function<void(GError*)> done) {
    auto* fn = new std::function<void(GError*)>(std::move(done));
    corvane_interface_editor_code_view_load_as(
        self->editor_query, path.c_str(), encoding,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(GError*)>> fn(static_cast<std::function<void(GError*)>*>(data));
            Error error;
            corvane_interface_editor_code_view_load_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            (*fn)(error.get());
        },
        fn);
}

// The encoding a file that is not valid in `tried` is most likely written in, from its first bytes:
// UTF-16 by its byte order mark or its zero bytes, Windows-1252 when it holds bytes that ISO-8859-1
// keeps for control characters, else ISO-8859-1 (which reads any bytes).
const GtkSourceEncoding* likely_encoding(const std::string& path, const char* tried) {
    std::string head;
    if (FILE* in = g_fopen(path.c_str(), "rb")) {
        head.resize(64 * 1024);
        head.resize(fread(head.data(), 1, head.size(), in));
        fclose(in);
    }
    const char* guess = "ISO-8859-1";
    const bool bom16 = head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'));
    size_t zeros = 0, c1 = 0;
    for (char c : head) {
        if (c == '\0') ++zeros;
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u <= 0x9F) ++c1;
    }
    if (bom16 || (head.size() >= 4 && zeros * 4 >= head.size())) guess = "UTF-16";
    else if (c1 > 0) guess = "WINDOWS-1252";
    if (tried && g_ascii_strcasecmp(guess, tried) == 0) guess = g_ascii_strcasecmp(tried, "UTF-8") == 0 ? "ISO-8859-1" : "UTF-8";
    const GtkSourceEncoding* encoding = gtk_source_encoding_get_from_charset(guess);
    return encoding ? encoding : gtk_source_encoding_get_utf8();
}

// A file could not be read into the editor: says why and offers the encodings to read it in.
// `chosen` gets the one picked with "Open", or NULL when the user cancels.
void offer_encodings(Self* self, const std::string& path, const GtkSourceEncoding* tried_encoding, const GError* error,
                     std::function<void(const GtkSourceEncoding*)> chosen) {
    CString base(g_path_get_basename(path.c_str()));
    const GtkSourceEncoding* current = tried_encoding ? tried_encoding : corvane_interface_editor_code_view_get_encoding(self->editor_query);
    const char* tried = current ? gtk_source_encoding_get_charset(current) : "UTF-8";
    CString heading(g_strdup_printf(_("“%s” could not be opened"), base.get()));
    const bool decoding = error && error->domain == G_CONVERT_ERROR;
    CString body(decoding ? g_strdup_printf(_("%s\nChoose the encoding the file is written in."), error->message)
                          : g_strdup(error ? error->message : ""));
    GtkWidget* dialog = adw_message_dialog_new(window_of(self), heading.get(), body.get());
    adw_message_dialog_add_responses(ADW_MESSAGE_DIALOG(dialog), "cancel", _("Cancel"), nullptr);
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "cancel");
    GtkDropDown* list = nullptr;
    std::vector<const GtkSourceEncoding*> encodings;
    if (decoding) {
        auto names = corvane::adopt(gtk_string_list_new(nullptr));
        GSList* all = gtk_source_encoding_get_all();
        const GtkSourceEncoding* guess = likely_encoding(path, tried);
        guint selected = 0;
        for (GSList* e = all; e; e = e->next) {
            auto* encoding = static_cast<const GtkSourceEncoding*>(e->data);
            if (g_ascii_strcasecmp(gtk_source_encoding_get_charset(encoding), gtk_source_encoding_get_charset(guess)) == 0)
                selected = guint(encodings.size());
            encodings.push_back(encoding);
            CString shown(gtk_source_encoding_to_string(encoding));
            gtk_string_list_append(names.get(), shown.get());
        }
        g_slist_free(all);
        list = GTK_DROP_DOWN(gtk_drop_down_new(G_LIST_MODEL(g_object_ref(names.get())), nullptr));
        gtk_drop_down_set_enable_search(list, TRUE);
        gtk_drop_down_set_selected(list, selected);
        gtk_widget_set_name(GTK_WIDGET(list), "encoding");
        adw_message_dialog_set_extra_child(ADW_MESSAGE_DIALOG(dialog), GTK_WIDGET(list));
        adw_message_dialog_add_responses(ADW_MESSAGE_DIALOG(dialog), "open", _("Open"), nullptr);
        adw_message_dialog_set_response_appearance(ADW_MESSAGE_DIALOG(dialog), "open", ADW_RESPONSE_SUGGESTED);
        adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "open");
    }
    struct Offer {
        std::vector<const GtkSourceEncoding*> encodings;
        GtkDropDown* list;
        std::function<void(const GtkSourceEncoding*)> chosen;
    };
    auto* offer = new Offer{std::move(encodings), list, std::move(chosen)};
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
                              auto* offer = static_cast<Offer*>(data);
                              const GtkSourceEncoding* encoding = nullptr;
                              if (g_strcmp0(response, "open") == 0 && offer->list) {
                                  const guint at = gtk_drop_down_get_selected(offer->list);
                                  if (at < offer->encodings.size()) encoding = offer->encodings[at];
                              }
                              auto chosen = std::move(offer->chosen);
                              offer->chosen = nullptr;
                              if (chosen) chosen(encoding);
                          }),
                          offer, [](gpointer data, GClosure*) { delete static_cast<Offer*>(data); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

// Opens `path` into the editor: in the editor's encoding, or, when the file is not text of it, in
// the one the user picks after being told why. `done` gets whether the text now is the file's.
void open_into_editor(Self* self, const std::string& path, const GtkSourceEncoding* encoding, std::function<void(bool)> done) {
    auto keep = corvane::retain(self);
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "wait");
    load_editor_as(self, path, encoding, [keep, path, encoding, done](GError* error) {
        auto* self = keep.get();
        gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "default");
        if (!error) {
            done(true);
            return;
        }
        // Given way to another text (a file opened after it, the page closed): nothing to ask.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            done(false);
            return;
        }
        main_log(LogLevel::Error, "%s", printf_string(_("Failed to load file: %s"), error->message).c_str());
        offer_encodings(self, path, encoding, error, [keep, path, done](const GtkSourceEncoding* chosen) {
            if (!chosen) {
                done(false);
                return;
            }
            open_into_editor(keep.get(), path, chosen, done);
        });
    });
}

// Writes the editor's text to `path`; `done` gets the error (NULL on success).
void save_editor(Self* self, const std::string& path, std::function<void(GError*)> done) {
    auto* fn = new std::function<void(GError*)>(std::move(done));
    corvane_interface_editor_code_view_save(
        self->editor_query, path.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(GError*)>> fn(static_cast<std::function<void(GError*)>*>(data));
            Error error;
            corvane_interface_editor_code_view_save_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            (*fn)(error.get());
        },
        fn);
}

// --- File binding and watching ----------------------------------------------------------------------

void drop_monitor(Self* self) {
    auto* p = priv(self);
    if (p->monitor) {
        g_signal_handlers_disconnect_by_data(p->monitor.get(), self);
        g_file_monitor_cancel(p->monitor.get());
    }
    p->monitor.reset();
}

void monitor_changed_handler(GFileMonitor*, GFile*, GFile* other, GFileMonitorEvent event, gpointer data);

using FileState = CorvaneInterfaceObjectsQueryViewPrivate::FileState;

// The state of a file on the disk (unknown when it cannot be read).
FileState file_state(const std::string& path) {
    FileState state;
    GStatBuf st;
    if (path.empty() || g_stat(path.c_str(), &st) != 0) return state;
    state.known = true;
    state.device = guint64(st.st_dev);
    state.inode = guint64(st.st_ino);
    state.size = guint64(st.st_size);
    state.modified = gint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    state.changed = gint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return state;
}

// The page knows its bound file as it is now: it has just written it, or bound itself to it.
void remember_own_write(Self* self) { priv(self)->written = file_state(priv(self)->filename); }

// Whether the bound file is as the page's own last write, or its binding, found it.
bool as_written(Self* self) {
    auto* p = priv(self);
    return p->written.known && file_state(p->filename) == p->written;
}

// Every worksheet page alive, so that one file is bound to one page.
std::vector<Self*>& live_pages() {
    static std::vector<Self*> pages;
    return pages;
}

// The paths of one file: the same file named by two texts (a link, "..") is the same file.
bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    const FileState x = file_state(a), y = file_state(b);
    return x.known && y.known && x.device == y.device && x.inode == y.inode;
}

// The other pages bound to `path`.
std::vector<Ref<Self>> others_bound_to(Self* self, const std::string& path) {
    std::vector<Ref<Self>> out;
    for (Self* page : live_pages())
        if (page != self && same_file(priv(page)->filename, path)) out.push_back(corvane::retain(page));
    return out;
}

// Watches the bound file (mounts and moves, at most one report per second).
bool watch(Self* self, GError** error) {
    auto* p = priv(self);
    drop_monitor(self);
    auto file = corvane::adopt(g_file_new_for_path(p->filename.c_str()));
    auto monitor = corvane::adopt(
        g_file_monitor_file(file.get(), GFileMonitorFlags(G_FILE_MONITOR_WATCH_MOUNTS | G_FILE_MONITOR_WATCH_MOVES), nullptr, error));
    if (!monitor) return false;
    g_file_monitor_set_rate_limit(monitor.get(), 1000);
    g_signal_connect(monitor.get(), "changed", G_CALLBACK(monitor_changed_handler), self);
    p->monitor = std::move(monitor);
    return true;
}

// This page is about to write `path`: the other pages bound to it stop watching it first (they would
// take the write for another program's). Once the write succeeded the file is this page's alone:
// each of them keeps its text as unsaved work, bound to no file and titled so; a failed write gives
// them their file back. `done` gets the other pages' part of the write's end.
std::function<void(bool)> hand_over(Self* self, const std::string& path) {
    auto others = others_bound_to(self, path);
    for (auto& other : others) drop_monitor(other.get());
    return [others](bool written) {
        for (const auto& other : others) {
            Self* page = other.get();
            auto* p = priv(page);
            if (!written) {
                Error error;
                if (!p->filename.empty()) watch(page, error.out());
                continue;
            }
            const std::string path = std::exchange(p->filename, std::string());
            p->written = {};
            CString base(g_path_get_basename(path.c_str()));
            CString title(g_strdup_printf(_("%s (replaced)"), base.get()));
            panel_widget_set_title(PANEL_WIDGET(page), title.get());
            mark_modified(page, true);
            show_place(page);
            g_object_notify_by_pspec(G_OBJECT(page), props[PROP_FILENAME]);
            CString note(g_strdup_printf(_("“%s” was saved from another page; the text here is kept, unsaved."), path.c_str()));
            corvane_interface_objects_worksheet_set_message(SHEET(page), note.get());
        }
    };
}

// Binds the worksheet to `path`. An existing file is watched and, unless the worksheet holds unsaved
// edits, loaded: edits are never replaced behind the user's back (a layout restore binds a page
// whose unsaved text came from its backup; a rename keeps the text that was being edited).
void bind_file(Self* self, const char* path) {
    auto* p = priv(self);
    p->filename = path ? path : "";
    if (!p->filename.empty()) {
        CString base(g_path_get_basename(p->filename.c_str()));
        panel_widget_set_title(PANEL_WIDGET(self), base.get());
    }
    show_place(self);
    if (!p->filename.empty() && g_file_test(p->filename.c_str(), G_FILE_TEST_EXISTS)) {
        // The file as it is when it is bound: the watch may yet report a write made before it began
        // (another watch on the folder heard of it first), which is no change.
        remember_own_write(self);
        if (!dirty(self)) {
            // A file that could not be read is never written over with text that is not its own: the
            // worksheet says why and offers the encodings; given up, it is bound to no file.
            auto keep = corvane::retain(self);
            std::string path = p->filename;
            open_into_editor(self, path, nullptr, [keep, path](bool loaded) {
                auto* self = keep.get();
                if (!loaded && priv(self)->filename == path) corvane_interface_objects_query_view_set_filename(self, "");
            });
        }
        Error error;
        if (!watch(self, error.out())) {
            std::string text = printf_string(_("Failed to monitor file: %s"), error ? error->message : "");
            main_log(LogLevel::Error, "%s", text.c_str());
            show_error_box(self, text);
        }
    } else {
        drop_monitor(self);
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FILENAME]);
}

// Another program changed the bound file. The text is replaced only on an explicit "Yes": a
// dismissed question and one that could not be asked both keep the text.
void file_changed(Self* self) {
    auto keep = corvane::retain(self);
    std::string path = priv(self)->filename;
    std::string question = dirty(self)
        ? _("This file has been changed by another program, do you want to reload it and lose the change made in here?")
        : _("This file has been changed by another program, do you want to reload it?");
    ask_yes_no(self, question, path, [keep, path](int answer) {
        auto* self = keep.get();
        if (answer != 1) {
            mark_modified(self, true);
            return;
        }
        panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
        load_editor(self, path, [keep](GError* error) {
            if (error) show_error_box(keep.get(), printf_string(_("Failed to load file: %s"), error->message));
            else g_signal_emit_by_name(keep.get(), "changed");
        });
    });
}

// The bound file went away: "No" closes the tab; anything else, a question that could not be asked
// included, keeps the text in the editor as unsaved work.
void file_gone(Self* self, const std::string& question) {
    auto keep = corvane::retain(self);
    ask_yes_no(self, question, priv(self)->filename, [keep](int answer) {
        if (answer == 0) panel_widget_close(PANEL_WIDGET(keep.get()));
        else mark_modified(keep.get(), true);
    });
}

void file_renamed(Self* self, GFile* other) {
    auto keep = corvane::retain(self);
    CString target(other ? g_file_get_path(other) : nullptr);
    std::string renamed = target ? target.get() : "";
    std::string detail = priv(self)->filename + "\n" + renamed;
    ask_yes_no(self, _("This file has been changed by another program, do you want to change with new filename?"), detail,
               [keep, renamed](int answer) {
                   if (answer == 1 && !renamed.empty()) corvane_interface_objects_query_view_set_filename(keep.get(), renamed.c_str());
                   else mark_modified(keep.get(), true);
               });
}

// Whether `file` is the bound file.
bool is_bound(Self* self, GFile* file) {
    if (!file) return false;
    CString path(g_file_get_path(file));
    return path && priv(self)->filename == path.get();
}

void monitor_changed_handler(GFileMonitor*, GFile*, GFile* other, GFileMonitorEvent event, gpointer data) {
    auto* self = SELF(data);
    // A program that saves by writing a new file and renaming it over the old one (as most editors
    // do) changes the content: that is no rename of the bound file.
    if (event == G_FILE_MONITOR_EVENT_RENAMED && is_bound(self, other)) event = G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT;
    // The report of the page's own write (the toolkit may deliver it after the watch began again):
    // the file is as the page wrote it, and nothing changed behind its back.
    if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT && as_written(self)) return;
    switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT: file_changed(self); break;
    case G_FILE_MONITOR_EVENT_DELETED: file_gone(self, _("This file doesn't exist anymore, keep this file in editor?")); break;
    case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
        file_gone(self, _("This file will be unmounted by another program, keep this file in editor?"));
        break;
    case G_FILE_MONITOR_EVENT_RENAMED: file_renamed(self, other); break;
    default: break;
    }
}

// --- Open and save commands -------------------------------------------------------------------------

void open_file(Self* self) {
    auto keep = corvane::retain(self);
    auto dialog = file_dialog(self, _("Open file"), _("Open"));
    corvane_interface_compat_file_dialog_open(
        dialog.get(), window_of(self), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            Ref<Self> keep = Ref<Self>::adopt(static_cast<Self*>(data));
            auto* self = keep.get();
            Error error;
            auto file = corvane::adopt(corvane_interface_compat_file_dialog_open_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source),
                                                                                        result, error.out()));
            if (!file) {
                if (dialog_failed(error.get())) {
                    std::string text = printf_string(_("Failed to open the file: %s"), error->message);
                    main_log(LogLevel::Error, "%s", text.c_str());
                    show_alert(self, text);
                } else if (error && !corvane_interface_compat_dialog_error_is_cancel(error.get())) {
                    corvane_uncaught(error.get());
                }
                // Cancelled: nothing to do and nothing to tell.
                return;
            }
            CString path(g_file_get_path(file.get()));
            std::string chosen = path ? path.get() : "";
            // A file that is not text of the editor's encoding is said, with the encodings to read it
            // in; given up, the worksheet keeps its text and its file.
            open_into_editor(self, chosen, nullptr, [keep, chosen](bool loaded) {
                if (!loaded) return;
                auto* self = keep.get();
                corvane_interface_objects_query_view_set_filename(self, chosen.c_str());
                mark_modified(self, false);
            });
        },
        keep.release());
}

struct SaveJob {
    Ref<Self> self;
    GTask* task;
    void fail(GError* error) {
        g_task_return_error(task, g_error_copy(error));
        g_object_unref(task);
        task = nullptr;
    }
    void succeed() {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        task = nullptr;
    }
};

void save_to_bound_file(std::shared_ptr<SaveJob> job) {
    auto* self = job->self.get();
    if (!dirty(self)) {
        job->succeed();
        return;
    }
    // Our own write is not an outside change: the file is watched again once it is written.
    drop_monitor(self);
    set_cursor(self, "wait");
    auto others = hand_over(self, priv(self)->filename);
    save_editor(self, priv(self)->filename, [job, others](GError* error) {
        auto* self = job->self.get();
        set_cursor(self, "default");
        others(!error);
        if (error) {
            Error monitor_error;
            watch(self, monitor_error.out());
            job->fail(error);
            return;
        }
        remember_own_write(self);
        mark_modified(self, false);
        Error monitor_error;
        if (!watch(self, monitor_error.out())) job->fail(monitor_error.get());
        else job->succeed();
    });
}

void save_to_new_file(std::shared_ptr<SaveJob> job) {
    auto* self = job->self.get();
    // Named after the worksheet: a round that saves several (closing, quitting) asks for each in turn.
    const char* page = corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self)));
    CString title(*page ? g_strdup_printf(_("Save “%s”"), page) : g_strdup(_("Save file")));
    auto dialog = file_dialog(self, title.get(), _("Save"));
    auto* server = server_of(self);
    std::string initial = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    // One file name, whatever the database is called.
    for (char& c : initial)
        if (c == '/' || c == '\\') c = '_';
    CString name(g_strdup_printf("%s.sql", initial.c_str()));
    corvane_interface_compat_file_dialog_set_initial_name(dialog.get(), name.get());
    auto* holder = new std::shared_ptr<SaveJob>(job);
    corvane_interface_compat_file_dialog_save(
        dialog.get(), window_of(self), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<SaveJob>> holder(static_cast<std::shared_ptr<SaveJob>*>(data));
            auto job = *holder;
            auto* self = job->self.get();
            Error error;
            auto file = corvane::adopt(corvane_interface_compat_file_dialog_save_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source),
                                                                                        result, error.out()));
            if (!file) {
                if (dialog_failed(error.get())) {
                    std::string text = printf_string(_("Failed to save the file: %s"), error->message);
                    main_log(LogLevel::Error, "%s", text.c_str());
                    show_alert(self, text);
                    job->succeed();
                } else {
                    job->fail(error.get());
                }
                return;
            }
            CString path(g_file_get_path(file.get()));
            std::string chosen = path ? path.get() : "";
            set_cursor(self, "wait");
            auto others = hand_over(self, chosen);
            save_editor(self, chosen, [job, chosen, others](GError* error) {
                auto* self = job->self.get();
                set_cursor(self, "default");
                others(!error);
                if (error) {
                    job->fail(error);
                    return;
                }
                // Bound with its text as it stands (a page with edits is not read back from the
                // file), then marked saved: the page's own write is no outside change.
                corvane_interface_objects_query_view_set_filename(self, chosen.c_str());
                remember_own_write(self);
                mark_modified(self, false);
                job->succeed();
            });
        },
        holder);
}

// --- Worksheet --------------------------------------------------------------------------------------

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const gchar* database, const gchar* schema, const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL && schema != NULL && object != NULL && extend != NULL);
    PARENT_CLASS->initialize(sheet, connection, database, schema, object, extend);
    auto* self = SELF(sheet);
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    const char* provider = server ? corvane_providers_contracts_server_get_provider(server) : nullptr;
    // The page's statements run on a session of its own on its database (the base opened it): they
    // wait for its open; a failed open is said here, and by every run on it.
    struct Call {
        Ref<Self> self;
        std::string database;
    };
    auto call = std::make_shared<Call>(Call{corvane::retain(self), running_database(self)});
    corvane::ui::worksheet_when_session_ready(sheet, [call](const GError* error) {
        Self* self = call->self.get();
        if (!error) {
            if (self->editor_query) follow_schema(self);
            return;
        }
        if (!self->editor_message) return;
        corvane_interface_widgets_color_text_view_append_colored_text(
            self->editor_message, 0, "%s", printf_string(_("Failed to open database %s: %s"), call->database.c_str(), error->message).c_str());
        // The page shows it at once: nothing it runs runs anywhere.
        corvane_interface_contracts_iview_executable_show_table_view_book(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self), 1, "", nullptr);
        if (gtk_notebook_get_n_pages(self->notebook) > 0) gtk_notebook_set_current_page(self->notebook, 0);
    });
    // And its own name, which the workspace gives it once it is made.
    g_signal_connect(self, "notify::title", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer) { show_place(SELF(object)); }), nullptr);
    show_place(self);
    follow_schema(self);
    if (server)
        corvane_interface_editor_code_view_intellisense(self->editor_query, corvane::str_or(corvane_providers_contracts_server_get_uuid(server)),
                                                        corvane::str_or(provider));
    priv(self)->workspace = connection;
    bind_metadata(self);
    corvane_interface_contracts_iview_executable_append_extra_menu(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self));
    GMenuModel* menu = nullptr;
    if (g_strcmp0(provider, "PostgreSQL") == 0) menu = self->menu_postgresql;
    else if (g_strcmp0(provider, "MySQL") == 0) menu = self->menu_mysql;
    else if (g_strcmp0(provider, "MariaDB") == 0) menu = self->menu_mariadb;
    adw_split_button_set_menu_model(self->explain, menu);
}

// The user's "Load": offers to keep unsaved work first, then opens a file.
void real_load(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_load));
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
    if (!dirty(self)) {
        open_file(self);
        return;
    }
    auto keep = corvane::retain(self);
    std::string path = priv(self)->filename;
    if (!path.empty()) {
        alert_yes_no(self, _("This file has been changed, do you want to save it?"), path, [keep, path](int answer, GError* error) {
            auto* self = keep.get();
            if (error) {
                main_log(LogLevel::Error, "%s", error->message);
                show_alert(self, error->message);
                return;
            }
            if (answer != 1) {
                open_file(self);
                return;
            }
            // The worksheet's own write is no outside change: the watch resumes after it.
            drop_monitor(self);
            save_editor(self, path, [keep](GError* error) {
                auto* self = keep.get();
                if (!error) remember_own_write(self);
                Error monitor_error;
                if (!priv(self)->filename.empty()) watch(self, monitor_error.out());
                if (error) {
                    main_log(LogLevel::Error, "%s", error->message);
                    show_alert(self, error->message);
                    return;
                }
                open_file(self);
            });
        });
        return;
    }
    alert_yes_no(self, _("Load content from local file"),
                 _("This content has been changed, do you want to open file and lose the change made in here?"),
                 [keep](int answer, GError* error) {
                     auto* self = keep.get();
                     if (error) {
                         std::string text = printf_string(_("Failed to load file: %s"), error->message);
                         main_log(LogLevel::Error, "%s", text.c_str());
                         show_alert(self, text);
                         return;
                     }
                     if (answer == 1) open_file(self);
                 });
}

void real_finish(CorvaneInterfaceObjectsWorksheet*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// The save the workspace asks for: save_file, its failure reported to the user.
void real_save(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_save));
    corvane_interface_objects_query_view_save_file(
        self,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            auto* self = SELF(source);
            Error error;
            if (corvane_interface_objects_query_view_save_file_finish(self, result, error.out())) {
                g_task_return_boolean(task, TRUE);
            } else if (corvane_interface_compat_dialog_error_is_cancel(error.get())) {
                // The user closed the file dialog: nothing to tell, and the page is not saved.
                g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "%s", error->message);
            } else {
                std::string text = printf_string(_("Failed to save file: %s"), error ? error->message : "");
                main_log(LogLevel::Error, "%s", text.c_str());
                show_error_box(self, text);
                if (error) g_task_return_error(task, error.release());
                else g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", text.c_str());
            }
            g_object_unref(task);
        },
        task);
}

// --- Template callbacks -----------------------------------------------------------------------------

void editor_query_changed_handler(CorvaneInterfaceEditorCodeView*, Self* self) { mark_modified(self, true); }

void notebook_switch_page_handler(GtkNotebook*, GtkWidget*, guint, Self* self) {
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ACTIVE]);
    g_object_notify(G_OBJECT(self), "datagrid");
}

void command_executed_handler(Self* self, const gchar* statements) {
    // The status bar shows the statements that ran, secrets masked.
    CString masked(corvane_brennic_helpers_secret_helper_redact(statements ? statements : ""));
    priv(self)->place_message = false;
    corvane_interface_objects_worksheet_set_message(SHEET(self), masked.get());
    // They may have set another search path.
    follow_schema(self);
}

// A run failed: the status bar names the statement that failed, and says so, instead of an earlier
// statement that ran.
void command_failed_handler(Self* self, const gchar* statement) {
    CString masked(corvane_brennic_helpers_secret_helper_redact(statement ? statement : ""));
    CString shown(g_strdup_printf(_("Failed: %s"), masked.get()));
    priv(self)->place_message = false;
    corvane_interface_objects_worksheet_set_message(SHEET(self), shown.get());
}

// --- IRecoverable -----------------------------------------------------------------------------------

void backup(CorvaneInterfaceContractsIRecoverable* recoverable, const gchar* auto_save_path, GAsyncReadyCallback callback,
            gpointer user_data) {
    auto* self = SELF(recoverable);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(backup));
    auto* p = priv(self);
    if (!p->filename.empty() && !dirty(self)) {
        g_task_return_pointer(task, g_strdup(p->filename.c_str()), g_free);
        g_object_unref(task);
        return;
    }
    // A name of its own even when several pages are backed up within one second.
    Error error;
    CString path(auto_save_path ? corvane_interface_contracts_irecoverable_create_backup_file(auto_save_path, "query", "sql", error.out())
                                : nullptr);
    if (!path) {
        main_log(LogLevel::Error, "%s", printf_string(_("Failed to cache content: %s"), error ? error->message : "").c_str());
        g_task_return_pointer(task, g_strdup(""), g_free);
        g_object_unref(task);
        return;
    }
    std::string target = path.get();
    save_editor(self, target, [task, target](GError* error) {
        if (error) {
            main_log(LogLevel::Error, "%s", printf_string(_("Failed to cache content: %s"), error->message).c_str());
            g_remove(target.c_str());
            g_task_return_pointer(task, g_strdup(""), g_free);
        } else {
            g_task_return_pointer(task, g_strdup(target.c_str()), g_free);
        }
        g_object_unref(task);
    });
}

gchar* backup_finish(CorvaneInterfaceContractsIRecoverable*, GAsyncResult* result) {
    auto* path = static_cast<gchar*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    return path ? path : g_strdup("");
}

void restore(CorvaneInterfaceContractsIRecoverable* recoverable, const gchar* filename, gboolean was_dirty,
             GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(recoverable);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(restore));
    auto keep = corvane::retain(self);
    load_editor(self, corvane::str_or(filename), [keep, task, was_dirty](GError* error) {
        if (error) {
            main_log(LogLevel::Error, "Failed to open cached file: %s", error->message);
            g_task_return_boolean(task, FALSE);
        } else {
            mark_modified(keep.get(), was_dirty);
            g_task_return_boolean(task, TRUE);
        }
        g_object_unref(task);
    });
}

gboolean restore_finish(CorvaneInterfaceContractsIRecoverable*, GAsyncResult* result) {
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Rewrites the selection through the connection's formatter.
void reformat(Self* self, bool beautify) {
    CString selection(corvane_interface_editor_code_view_get_selection(self->editor_query));
    if (!selection || !*selection.get()) return;
    auto* connection = corvane_interface_objects_worksheet_get_connection(SHEET(self));
    auto formatter = corvane::adopt(connection ? corvane_brennic_contracts_database_iconnection_formatter(connection) : nullptr);
    if (!formatter) return;
    CString text(beautify ? corvane_brennic_contracts_database_iformattable_beautify(formatter.get(), selection.get())
                          : corvane_brennic_contracts_database_iformattable_minify(formatter.get(), selection.get()));
    if (text) corvane_interface_editor_code_view_update_selection(self->editor_query, text.get());
}

}  // namespace

static void iview_executable_init(CorvaneInterfaceContractsIViewExecutableInterface* iface) {
    iface->get_connection = [](CorvaneInterfaceContractsIViewExecutable* s) { return corvane::ui::worksheet_typed_session(SHEET(s)); };
    iface->get_view_paned = [](CorvaneInterfaceContractsIViewExecutable* s) { return SELF(s)->paned; };
    iface->get_view_editor = [](CorvaneInterfaceContractsIViewExecutable* s) { return SELF(s)->editor_query; };
    iface->get_book_results = [](CorvaneInterfaceContractsIViewExecutable* s) { return SELF(s)->notebook; };
    iface->get_view_message = [](CorvaneInterfaceContractsIViewExecutable* s) { return SELF(s)->editor_message; };
    // Stop is sensitive while a run of the page has not ended.
    iface->running_changed = [](CorvaneInterfaceContractsIViewExecutable* s, gboolean running) {
        gtk_widget_action_set_enabled(GTK_WIDGET(s), "executable.stop", running || ai_busy(SELF(s)));
    };
}

static void irecoverable_init(CorvaneInterfaceContractsIRecoverableInterface* iface) {
    iface->backup = backup;
    iface->backup_finish = backup_finish;
    iface->restore = restore;
    iface->restore_finish = restore_finish;
}

static GtkWidget* get_datagrid(Self* self) {
    GtkWidget* page = corvane_interface_objects_query_view_get_active(self);
    return page && corvane::quillet::result_grid_is(page) ? page : nullptr;
}

static void idata_sheet_init(CorvaneInterfaceContractsIdeIDataSheetInterface* iface) {
    iface->get_datagrid = [](CorvaneInterfaceContractsIdeIDataSheet* s) { return get_datagrid(SELF(s)); };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_ACTIVE: g_value_set_object(value, corvane_interface_objects_query_view_get_active(self)); break;
    case PROP_FILENAME: g_value_set_string(value, priv(self)->filename.c_str()); break;
    case PROP_POSITION: g_value_set_int(value, corvane_interface_objects_query_view_get_position(self)); break;
    case PROP_BOOK_RESULTS: g_value_set_object(value, self->notebook); break;
    case PROP_VIEW_EDITOR: g_value_set_object(value, self->editor_query); break;
    case PROP_VIEW_PANED: g_value_set_object(value, self->paned); break;
    case PROP_VIEW_MESSAGE: g_value_set_object(value, self->editor_message); break;
    case PROP_DATAGRID: g_value_set_object(value, get_datagrid(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_FILENAME: corvane_interface_objects_query_view_set_filename(self, g_value_get_string(value)); break;
    case PROP_POSITION: corvane_interface_objects_query_view_set_position(self, g_value_get_int(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// The page's closing step: a page taken out of its window for good (its tab closed, its workspace
// gone) stops what it still runs, so that no statement of a page that is gone keeps the
// connection, and the server, busy. A page that only moves to another frame is back in a window
// when the main loop comes round, and keeps its run.
static void unroot(GtkWidget* widget) {
    GTK_WIDGET_CLASS(corvane_interface_objects_query_view_parent_class)->unroot(widget);
    auto* executable = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(widget);
    if (!corvane_interface_contracts_iview_executable_get_running(executable) && !ai_busy(SELF(widget))) return;
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, widget);
    g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                    [](gpointer data) -> gboolean {
                        auto view = corvane::adopt(static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
                        if (view && !gtk_widget_get_root(view.get())) {
                            corvane_interface_contracts_iview_executable_stop(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view.get()));
                            if (priv(SELF(view.get()))->ai) corvane_interface_integrate_open_ai_stop(priv(SELF(view.get()))->ai.get());
                        }
                        return G_SOURCE_REMOVE;
                    },
                    weak,
                    [](gpointer data) {
                        g_weak_ref_clear(static_cast<GWeakRef*>(data));
                        g_free(data);
                    });
}

static void stop_activated(GtkWidget* widget, const char*, GVariant*) {
    corvane_interface_contracts_iview_executable_stop(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(widget));
    if (priv(SELF(widget))->ai) corvane_interface_integrate_open_ai_stop(priv(SELF(widget))->ai.get());
}

// Leaving the workspace: the page lets go of its completion metadata.
static void real_closing(CorvaneInterfaceObjectsWorksheet* sheet) {
    drop_metadata(SELF(sheet));
    PARENT_CLASS->closing(sheet);
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    std::erase(live_pages(), self);
    drop_metadata(self);
    // Nothing of the page's runs outlives it (a run holds the page, so none is left by now unless
    // the page was disposed by force).
    corvane_interface_contracts_iview_executable_stop(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(obj));
    if (priv(self)->ai) corvane_interface_integrate_open_ai_stop(priv(self)->ai.get());
    priv(self)->ai_bar = nullptr;  // goes with the template's box
    // The watch ends with the page: a late report must not reach a page that is going away.
    if (priv(self)->monitor) g_signal_handlers_disconnect_by_data(priv(self)->monitor.get(), self);
    priv(self)->monitor.reset();
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_query_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_query_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_query_view_class_init(CorvaneInterfaceObjectsQueryViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->load_finish = real_finish;
    sc->save = real_save;
    sc->save_finish = real_finish;
    sc->get_message = real_get_message;
    sc->closing = real_closing;
    // A session of its own, which only it uses: a transaction begun here holds what is typed here.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Own);

    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_ACTIVE] = g_param_spec_object("active", nullptr, nullptr, GTK_TYPE_WIDGET, ro);
    props[PROP_FILENAME] = g_param_spec_string("filename", nullptr, nullptr, nullptr,
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_POSITION] = g_param_spec_int("position", nullptr, nullptr, G_MININT, G_MAXINT, 0,
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_property(oc, PROP_ACTIVE, props[PROP_ACTIVE]);
    g_object_class_install_property(oc, PROP_FILENAME, props[PROP_FILENAME]);
    g_object_class_install_property(oc, PROP_POSITION, props[PROP_POSITION]);
    g_object_class_override_property(oc, PROP_BOOK_RESULTS, "book-results");
    g_object_class_override_property(oc, PROP_VIEW_EDITOR, "view-editor");
    g_object_class_override_property(oc, PROP_VIEW_PANED, "view-paned");
    g_object_class_override_property(oc, PROP_VIEW_MESSAGE, "view-message");
    g_object_class_override_property(oc, PROP_DATAGRID, "datagrid");

    auto* wc = GTK_WIDGET_CLASS(klass);
    wc->unroot = unroot;
    gtk_widget_class_install_action(wc, "executable.stop", nullptr, stop_activated);
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Query/view_query.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, toolbar);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, explain);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, paned);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, editor_query);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, notebook);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, editor_message);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, menu_postgresql);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, menu_mysql);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsQueryView, menu_mariadb);
    gtk_widget_class_bind_template_callback(wc, editor_query_changed_handler);
    gtk_widget_class_bind_template_callback(wc, notebook_switch_page_handler);
}

static void first_map_handler(GtkWidget* widget, gpointer) {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(first_map_handler), nullptr);
    corvane_interface_contracts_iview_executable_prepare_result_page_when_idle(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(widget));
}

static void corvane_interface_objects_query_view_init(Self* self) {
    corvane::priv_construct(priv(self));
    live_pages().push_back(self);
    gtk_widget_init_template(GTK_WIDGET(self));
    gtk_widget_action_set_enabled(GTK_WIDGET(self), "executable.stop", FALSE);
    // Labels on the toolbars when the user's minor toolbars show them.
    corvane_interface_widgets_toolbar_apply_user_setting(self->toolbar, FALSE);
    corvane_interface_widgets_toolbar_apply_user_setting(self->editor_message->toolbar, FALSE);
    // Pressing the explain button itself asks for the plain plan.
    gtk_actionable_set_action_target_value(GTK_ACTIONABLE(self->explain), g_variant_new_string(""));
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting)
        corvane_interface_editor_code_view_initialize(self->editor_query,
                                                      corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    g_signal_connect(self, "command-executed", G_CALLBACK(command_executed_handler), nullptr);
    g_signal_connect(self, "command-failed", G_CALLBACK(command_failed_handler), nullptr);
    // The first result of a run repaints most of the window (the results pane comes up).
    corvane_interface_compat_keep_frame_buffers(GTK_WIDGET(self));
    // The grid of the first result page is made once the view shows and the main loop is idle, not
    // when the first run starts (making it stalls the main loop for tens of milliseconds).
    g_signal_connect(self, "map", G_CALLBACK(first_map_handler), nullptr);
}

CorvaneInterfaceObjectsQueryView* corvane_interface_objects_query_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW));
}

void corvane_interface_objects_query_view_set_sql(Self* self, const gchar* content) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    g_return_if_fail(content != NULL);
    // Text the program puts in is not the user's edit: a page that was clean stays clean (its text
    // still goes into the layout's backup), so closing a generated query asks nothing.
    const bool was_dirty = dirty(self);
    corvane_interface_editor_code_view_set_text(self->editor_query, content);
    if (!was_dirty) mark_modified(self, false);
}

const gchar* corvane_interface_objects_query_view_get_filename(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self), nullptr);
    return priv(self)->filename.c_str();
}

void corvane_interface_objects_query_view_set_filename(Self* self, const gchar* path) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    bind_file(self, path);
}

gint corvane_interface_objects_query_view_get_position(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self), 0);
    gint position = 0;
    g_object_get(self->editor_query->buffer, "cursor-position", &position, nullptr);
    return position;
}

void corvane_interface_objects_query_view_set_position(Self* self, gint position) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(GTK_TEXT_BUFFER(self->editor_query->buffer), &iter, position);
    gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(self->editor_query->buffer), &iter);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_POSITION]);
}

GtkWidget* corvane_interface_objects_query_view_get_active(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self), nullptr);
    gint current = gtk_notebook_get_current_page(self->notebook);
    return current < 0 ? nullptr : gtk_notebook_get_nth_page(self->notebook, current);
}

void corvane_interface_objects_query_view_beautify(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    reformat(self, true);
}

void corvane_interface_objects_query_view_minify(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    reformat(self, false);
}

void corvane_interface_objects_query_view_save_file(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    auto job = std::make_shared<SaveJob>();
    job->self = corvane::retain(self);
    job->task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(job->task, reinterpret_cast<gpointer>(corvane_interface_objects_query_view_save_file));
    if (!priv(self)->filename.empty()) save_to_bound_file(job);
    else save_to_new_file(job);
}

gboolean corvane_interface_objects_query_view_save_file_finish(Self* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

namespace {

// The bar that says an AI request waits for its answer, under the toolbar; made when first needed.
void show_ai_waiting(Self* self, const char* endpoint) {
    auto* p = priv(self);
    if (!p->ai_bar) {
        p->ai_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        gtk_widget_add_css_class(p->ai_bar, "toolbar");
        gtk_widget_add_css_class(p->ai_bar, "border-bottom");
        p->ai_spinner = gtk_spinner_new();
        p->ai_label = gtk_label_new(nullptr);
        gtk_label_set_ellipsize(GTK_LABEL(p->ai_label), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_xalign(GTK_LABEL(p->ai_label), 0);
        gtk_widget_set_hexpand(p->ai_label, TRUE);
        GtkWidget* stop = gtk_button_new_with_mnemonic(_("_Stop"));
        gtk_widget_set_tooltip_text(stop, _("Stop the AI request"));
        g_signal_connect_swapped(stop, "clicked", G_CALLBACK(+[](Self* view) {
            if (priv(view)->ai) corvane_interface_integrate_open_ai_stop(priv(view)->ai.get());
        }), self);
        gtk_box_append(GTK_BOX(p->ai_bar), p->ai_spinner);
        gtk_box_append(GTK_BOX(p->ai_bar), p->ai_label);
        gtk_box_append(GTK_BOX(p->ai_bar), stop);
        gtk_box_insert_child_after(GTK_BOX(gtk_widget_get_parent(GTK_WIDGET(self->toolbar))), p->ai_bar, GTK_WIDGET(self->toolbar));
    }
    CString text(g_strdup_printf(_("Waiting for the answer of the AI service at %s…"), endpoint));
    gtk_label_set_text(GTK_LABEL(p->ai_label), text.get());
    gtk_widget_set_tooltip_text(p->ai_label, text.get());
    gtk_spinner_start(GTK_SPINNER(p->ai_spinner));
    gtk_widget_set_visible(p->ai_bar, TRUE);
    update_stop(self);
}

void hide_ai_waiting(Self* self) {
    auto* p = priv(self);
    if (p->ai_bar && !ai_busy(self)) {
        gtk_spinner_stop(GTK_SPINNER(p->ai_spinner));
        gtk_widget_set_visible(p->ai_bar, FALSE);
    }
    update_stop(self);
}

void transform_failed(Self* self, const GError* error) {
    gtk_widget_set_visible(gtk_paned_get_end_child(self->paned), TRUE);
    // A request stopped, or ended at the timeout, is no failure of the service's: the line says
    // which, and nothing more.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        corvane_interface_widgets_color_text_view_append_colored_text(self->editor_message, 0, "%s", error->message);
        return;
    }
    corvane_interface_widgets_color_text_view_append_colored_text(self->editor_message, 0, "%d : %s", error->code,
                                                                  error->message);
    corvane_interface_widgets_color_text_view_append_colored_text(
        self->editor_message, 0, "%s", _("Notice: app make the connection via variables: OPENAI_API_ORG / OPENAI_API_KEY"));
}

}  // namespace

void corvane_interface_objects_query_view_parse_and_transform(Self* self, const gchar* model, GAsyncReadyCallback callback,
                                                              gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    g_return_if_fail(model != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_objects_query_view_parse_and_transform));
    CString selection(corvane_interface_editor_code_view_get_selection(self->editor_query));
    std::string question = selection ? selection.get() : "";
    CString stripped(g_strstrip(g_strdup(question.c_str())));
    if (!*stripped.get()) {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    auto* p = priv(self);
    if (!p->ai) {
        const char* org = g_getenv("OPENAI_API_ORG");
        const char* key = g_getenv("OPENAI_API_KEY");
        p->ai = corvane::adopt(corvane_interface_integrate_open_ai_new(org ? org : "", key ? key : ""));
        auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
        corvane_interface_integrate_open_ai_initialize(
            p->ai.get(), setting ? corvane_brennic_contracts_setting_user_setting_get_network(setting.get()) : nullptr);
    }
    // One request at a time: a second press while one waits sends nothing (the bar shows the one
    // that waits, with its Stop).
    if (ai_busy(self)) {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    auto* network = setting ? corvane_brennic_contracts_setting_user_setting_get_network(setting.get()) : nullptr;
    const std::string endpoint = network ? corvane::str_or(corvane_brennic_contracts_setting_network_setting_get_ai_endpoint(network)) : "";
    corvane_interface_integrate_open_ai_ask(p->ai.get(), model, stripped.get(), "",
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            auto* self = SELF(g_task_get_source_object(task));
            Error error;
            gint count = 0;
            gchar** texts = corvane_interface_integrate_open_ai_ask_finish(CORVANE_INTERFACE_INTEGRATE_OPEN_AI(source),
                                                                           result, &count, error.out());
            hide_ai_waiting(self);
            if (!self->editor_message) {  // the page was taken apart meanwhile
                if (texts) g_strfreev(texts);
                g_task_return_boolean(task, TRUE);
                g_object_unref(task);
                return;
            }
            if (!texts) {
                transform_failed(self, error.get());
                g_task_return_boolean(task, TRUE);
                g_object_unref(task);
                return;
            }
            CString answer(g_strjoinv("", texts));
            g_strfreev(texts);
            if (!*answer.get()) {
                g_task_return_boolean(task, TRUE);
                g_object_unref(task);
                return;
            }
            // The answer is text from outside: the user reads it before it runs.
            const gchar* buttons[] = {_("Cancel"), _("Run")};
            auto* held = g_strdup(answer.get());
            g_task_set_task_data(task, held, g_free);
            corvane_interface_dialogs_message_box_ask_confirm(GTK_WIDGET(self), _("Run the SQL the AI service wrote?"),
                                                              answer.get(), buttons, 2,
                [](GObject*, GAsyncResult* asked, gpointer data) {
                    GTask* task = G_TASK(data);
                    auto* self = SELF(g_task_get_source_object(task));
                    if (corvane_interface_dialogs_message_box_ask_confirm_finish(asked) <= 0) {
                        g_task_return_boolean(task, TRUE);
                        g_object_unref(task);
                        return;
                    }
                    corvane_interface_contracts_iview_executable_execute_and_show(
                        CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self), static_cast<const gchar*>(g_task_get_task_data(task)),
                        [](GObject* source, GAsyncResult* ran, gpointer data) {
                            GTask* task = G_TASK(data);
                            corvane_interface_contracts_iview_executable_execute_and_show_finish(
                                CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(source), ran);
                            g_task_return_boolean(task, TRUE);
                            g_object_unref(task);
                        }, task);
                }, task);
        }, task);
    if (ai_busy(self)) show_ai_waiting(self, endpoint.c_str());
}

void corvane_interface_objects_query_view_parse_and_transform_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(self));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}
