#include "Interface/Objects/worksheet.hpp"

#include <algorithm>
#include <glib/gi18n-lib.h>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Objects/worksheet_session.hpp"

using corvane::ui::PageSession;
using Connection = CorvaneBrennicContractsDatabaseIConnection;

struct CorvaneInterfaceObjectsWorksheetPrivate {
    // A session of the page's own: whether it is still opening, how its open ended, and who waits
    // to hear that.
    struct Slot {
        corvane::Ref<Connection> session;
        bool opening = false;
        corvane::Error open_error;
        std::vector<std::function<void(const GError*)>> waiting;
    };
    Connection* connection = nullptr;  // the workspace's; not referenced: see the header
    std::string database, schema, object, extend, message;
    // Where the page's statements run (worksheet_session.hpp): how it holds its database, the
    // database it keeps, its own session once it has one, and, for a page that keeps its database
    // and runs what the user types, the second session those statements run on.
    PageSession how = PageSession::Follows;
    std::string kept;
    Slot own, typed;
    // The page has left its workspace; the workspace's connection may be gone with it.
    bool closed = false;
    GtkWidget* banner = nullptr;  // says that the page's database could not be opened, once it could not
    GtkWidget* banner_rule = nullptr;
    // What the page tells of its own session's failures (see own_session_notes): notes of a lost
    // session told while it was still opening, held until the open ends; whether the note that its
    // database could not be opened has been on screen; whether the page has let go of its sessions.
    std::vector<std::pair<std::string, std::string>> held;
    bool not_opened_seen = false;
    bool let_go = false;
};
using Private = CorvaneInterfaceObjectsWorksheetPrivate;
using Slot = Private::Slot;

namespace {
enum { PROP_0, PROP_DATABASE, PROP_SCHEMA, PROP_OBJECT, PROP_EXTEND, PROP_DIRTY, PROP_CONNECTION, PROP_MESSAGE, N_PROPS };
}  // namespace

static void iworksheet_init(CorvaneInterfaceContractsIdeIWorksheetInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsWorksheet, corvane_interface_objects_worksheet, PANEL_TYPE_WIDGET,
                        G_ADD_PRIVATE(CorvaneInterfaceObjectsWorksheet)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET, iworksheet_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsWorksheet, corvane_interface_objects_worksheet)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define KLASS(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET_GET_CLASS(o)

namespace {
using Self = CorvaneInterfaceObjectsWorksheet;

void replace_text(Self* self, std::string& slot, const gchar* value, const char* property) {
    const char* v = value ? value : "";
    if (slot == v) return;
    slot = v;
    g_object_notify(G_OBJECT(self), property);
}

void complete(Self* self, GAsyncReadyCallback callback, gpointer user_data, gpointer tag) {
    // Returned from outside any source of this iteration: GTask runs the callback from the main loop.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

GQuark session_quark() { return g_quark_from_static_string("corvane-worksheet-session"); }

// How the pages of `type` hold their database: set on the type or the nearest class above it.
PageSession session_of(GType type) {
    for (GType t = type; t; t = g_type_parent(t))
        if (gpointer how = g_type_get_qdata(t, session_quark())) return PageSession(GPOINTER_TO_INT(how) - 1);
    return PageSession::Follows;
}

GQuark no_schema_quark() { return g_quark_from_static_string("corvane-worksheet-no-schema"); }

bool names_no_schema(GType type) {
    for (GType t = type; t; t = g_type_parent(t))
        if (g_type_get_qdata(t, no_schema_quark())) return true;
    return false;
}

// A page that keeps its database says in its tab's tooltip which object of which schema of which
// database it works on: objects of one name live in many, and their tabs read alike.
void show_place(Self* self) {
    auto* p = priv(self);
    if (p->how != PageSession::Keeps) return;
    const std::string& object = p->object;
    const std::string database = p->database.empty() ? p->kept : p->database;
    const std::string schema = names_no_schema(G_OBJECT_TYPE(self)) ? "" : p->schema;
    corvane::CString tooltip;
    if (!object.empty()) {
        if (!schema.empty() && !database.empty())
            tooltip.reset(g_strdup_printf(_("“%s” of the schema “%s” in the database “%s”"), object.c_str(), schema.c_str(),
                                          database.c_str()));
        else if (!schema.empty())
            tooltip.reset(g_strdup_printf(_("“%s” of the schema “%s”"), object.c_str(), schema.c_str()));
        else if (!database.empty())
            tooltip.reset(g_strdup_printf(_("“%s” in the database “%s”"), object.c_str(), database.c_str()));
    } else if (!schema.empty() && !database.empty()) {
        tooltip.reset(g_strdup_printf(_("New, in the schema “%s” of the database “%s”"), schema.c_str(), database.c_str()));
    } else if (!database.empty()) {
        tooltip.reset(g_strdup_printf(_("New, in the database “%s”"), database.c_str()));
    }
    corvane_interface_compat_panel_widget_set_tooltip(PANEL_WIDGET(self), tooltip.get());
}

bool is_postgres(Connection* connection) {
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    return server && g_strcmp0(corvane_providers_contracts_server_get_provider(server), "PostgreSQL") == 0;
}

// The one note on screen that names the databases whose pages could not open them, each with why,
// until the user closes it: a start that brings back pages of several databases that are gone says
// so in one note, not one after another.
struct NotOpenedNote {
    corvane::Ref<CorvaneInterfaceCompatAlertDialog> alert;  // on screen while set
    std::string heading;                                     // what it says on top
    std::vector<std::pair<std::string, std::string>> databases;  // the database, and why it could not be opened
};

// The note, forgotten once it is off screen: its window may go without an answer (taken down with
// the window under it, say) before its answer is heard, and a database that cannot be opened after
// that is told in a new note.
NotOpenedNote& not_opened_note() {
    static NotOpenedNote note;
    if (note.alert && !corvane::ui::note_on_screen(note.heading)) {
        note.alert = nullptr;
        note.heading.clear();
        note.databases.clear();
    }
    return note;
}

// Whether the note on screen names `database`.
bool not_opened_told(const std::string& database) {
    const auto& note = not_opened_note();
    if (!note.alert) return false;
    for (const auto& [name, why] : note.databases)
        if (name == database) return true;
    return false;
}

// The note's heading and detail for the databases it names.
std::pair<std::string, std::string> not_opened_texts(const std::vector<std::pair<std::string, std::string>>& databases) {
    auto trimmed = [](std::string text) {
        while (!text.empty() && g_ascii_isspace(text.back())) text.pop_back();
        return text;
    };
    if (databases.size() == 1)
        return {corvane::CString(g_strdup_printf(_("Failed to open database %s: %s"), databases[0].first.c_str(),
                                                 trimmed(databases[0].second).c_str()))
                    .get(),
                ""};
    std::string names, lines;
    for (const auto& [name, why] : databases) {
        names += (names.empty() ? "" : ", ") + name;
        lines += (lines.empty() ? "" : "\n") + name + ": " + trimmed(why);
    }
    return {corvane::CString(g_strdup_printf(_("Failed to open the databases %s"), names.c_str())).get(),
            corvane::CString(g_strdup_printf(_("Their pages show nothing and run nothing.\n\n%s"), lines.c_str())).get()};
}

// Tells that `database` could not be opened (`why`, the server's words), in the one note that names
// every database that could not be opened while it is on screen.
void tell_not_opened(const std::string& database, const std::string& why, GtkWidget* page) {
    auto& note = not_opened_note();
    if (not_opened_told(database)) return;
    if (!note.alert) note.databases.clear();
    note.databases.emplace_back(database, why);
    const auto [heading, detail] = not_opened_texts(note.databases);
    note.heading = heading;
    if (note.alert) {
        // The note on screen names this database too.
        corvane_interface_compat_alert_dialog_set_message(note.alert.get(), heading.c_str());
        corvane_interface_compat_alert_dialog_set_detail(note.alert.get(), detail.c_str());
        return;
    }
    GtkRoot* root = gtk_widget_get_root(page);
    GtkWindow* parent = GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : GTK_WINDOW(corvane::ui::main_window());
    note.alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(heading.c_str()));
    corvane_interface_compat_alert_dialog_set_detail(note.alert.get(), detail.c_str());
    corvane_interface_compat_alert_dialog_choose(note.alert.get(), parent, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            corvane_interface_compat_alert_dialog_choose_finish(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(source), result, nullptr);
            // Closed: the next database that cannot be opened has a note of its own.
            auto& note = not_opened_note();
            if (G_OBJECT(note.alert.get()) == source) {
                note.alert = nullptr;
                note.heading.clear();
                note.databases.clear();
            }
        },
        nullptr);
}

// The page says on itself, above what it shows, that its database could not be opened.
void show_not_opened(Self* self, const std::string& text) {
    auto* p = priv(self);
    if (!p->banner) {
        GtkWidget* child = panel_widget_get_child(PANEL_WIDGET(self));
        auto held = corvane::retain(child);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        GtkWidget* banner = gtk_label_new(nullptr);
        gtk_label_set_wrap(GTK_LABEL(banner), TRUE);
        gtk_label_set_xalign(GTK_LABEL(banner), 0);
        gtk_label_set_selectable(GTK_LABEL(banner), TRUE);
        for (auto side : {&gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom, &gtk_widget_set_margin_start, &gtk_widget_set_margin_end})
            side(banner, 8);
        gtk_widget_add_css_class(banner, "error");
        gtk_box_append(GTK_BOX(box), banner);
        p->banner_rule = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
        gtk_box_append(GTK_BOX(box), p->banner_rule);
        panel_widget_set_child(PANEL_WIDGET(self), box);
        if (child) {
            gtk_widget_set_vexpand(child, TRUE);
            gtk_box_append(GTK_BOX(box), child);
        }
        p->banner = banner;
    }
    gtk_label_set_text(GTK_LABEL(p->banner), text.c_str());
    gtk_widget_set_visible(p->banner, TRUE);
    gtk_widget_set_visible(p->banner_rule, TRUE);
}

// Whether a note says only that the page's session is not there, which is what every call waiting on
// an open that failed hears.
bool says_session_lost(const char* note, const char* detail) {
    const std::string said = std::string(corvane::str_or(note)) + "\n" + corvane::str_or(detail);
    return said.find("The connection is not open.") != std::string::npos || said.find("The connection is closed.") != std::string::npos;
}

// The page's database could not be opened: it says so in one note for all the pages of that
// database, and on itself (what then fails on the page for that reason: see own_session_notes).
void not_opened(Self* self, const GError* error) {
    auto* p = priv(self);
    if (p->closed) return;
    const std::string text =
        corvane::CString(g_strdup_printf(_("Failed to open database %s: %s"), p->kept.c_str(), error ? error->message : "")).get();
    corvane_brennic_foundation_logging_service_error(nullptr, "%s", text.c_str());
    tell_not_opened(p->kept, error ? error->message : "", GTK_WIDGET(self));
    show_not_opened(self, text);
    p->not_opened_seen = false;
}

// The notes of a page that keeps a session of its own, about failures that come of that session:
// - while it opens, calls made on it wait; when the open fails they end, and their notes may come
//   before the open's own answer: such notes are held until the open ends, and told then if it
//   opened after all (else the one note that names the database says it, see not_opened);
// - once its database could not be opened, while that note is on screen, what then fails on the page
//   for that reason is logged, not told again; once the user has closed it, what the user asks of
//   the page (a refresh, a save) says how it ended, as it does elsewhere. A note of another cause (a
//   file that can't be read, say) is told as always;
// - once the page has let go of its sessions (it closes, or the program quits), what was still
//   running on them and ends for that reason is logged: the user asked for it to end.
void own_session_notes(Self* self) {
    corvane::ui::set_note_sink(GTK_WIDGET(self), [self](const char* note, const char* detail) {
        auto* p = priv(self);
        const bool lost = says_session_lost(note, detail);
        if (lost && p->own.opening) {
            p->held.emplace_back(corvane::str_or(note), corvane::str_or(detail));
            return true;
        }
        bool quiet = lost && p->let_go;
        if (const auto& failed = p->own.open_error; failed && !quiet) {
            if (not_opened_told(p->kept)) p->not_opened_seen = true;
            else if (p->not_opened_seen) return false;
            const std::string said = std::string(corvane::str_or(note)) + "\n" + corvane::str_or(detail);
            const std::string reason = corvane::str_or(failed.get()->message);
            quiet = lost || (!reason.empty() && said.find(reason) != std::string::npos);
        }
        if (!quiet) return false;
        corvane_brennic_foundation_logging_service_warning(nullptr, "%s %s", corvane::str_or(note), corvane::str_or(detail));
        return true;
    });
}

// The page's own session has ended its open: what was held is told now if it opened, else logged.
void release_held(Self* self, bool opened) {
    auto held = std::exchange(priv(self)->held, {});
    for (const auto& [note, detail] : held) {
        if (opened && !priv(self)->closed) corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), note.c_str(), detail.c_str());
        else corvane_brennic_foundation_logging_service_warning(nullptr, "%s %s", note.c_str(), detail.c_str());
    }
}

// Opens a session of the page's on the database it keeps, through the profile of the workspace's
// connection; calls made on it wait for the open. Whoever waits for it hears how it ended.
void open_session(Self* self, Slot Private::*which) {
    auto* p = priv(self);
    auto& slot = p->*which;
    slot.opening = true;
    slot.open_error.reset();
    if (which == &Private::own) own_session_notes(self);
    struct Call {
        corvane::Ref<Self> self;
        Slot Private::*which;
    };
    slot.session = corvane::adopt(corvane_interface_business_connection_manager_open_on_database(
        corvane_interface_business_connection_manager_get_singleton(), p->connection, p->kept.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            auto& slot = priv(call->self.get())->*(call->which);
            corvane::Error error;
            corvane_brennic_contracts_database_iconnection_open_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result,
                                                                     error.out());
            // A session the page let go of meanwhile (a second initialize) tells nothing.
            if (G_OBJECT(slot.session.get()) != source) return;
            slot.opening = false;
            if (error) slot.open_error = corvane::Error(g_error_copy(error.get()));
            if (error && call->which == &Private::own) {
                not_opened(call->self.get(), error.get());
                release_held(call->self.get(), false);
            } else if (call->which == &Private::own && priv(call->self.get())->banner) {
                // Its database opened after all (the page keeps another one now).
                gtk_widget_set_visible(priv(call->self.get())->banner, FALSE);
                gtk_widget_set_visible(priv(call->self.get())->banner_rule, FALSE);
            }
            auto waiting = std::exchange(slot.waiting, {});
            for (auto& ready : waiting) ready(error.get());
            if (!error && call->which == &Private::own) release_held(call->self.get(), true);
        },
        new Call{corvane::retain(self), which}));
}

// The page's sessions close with it (or with a second initialize).
void close_sessions(Self* self) {
    auto* p = priv(self);
    for (auto* slot : {&p->own, &p->typed})
        if (slot->session) corvane_brennic_contracts_database_iconnection_close(slot->session.get());
}

// The session what the user types on the page runs on, when it is one of the page's own: a
// worksheet's own session; for a page that keeps its database, the second one (nullptr before its
// first run).
Connection* typed_session(Self* self) {
    auto* p = priv(self);
    return p->how == PageSession::Own ? p->own.session.get() : p->typed.session.get();
}

void real_initialize(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                     const gchar* schema, const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    g_return_if_fail(extend != NULL);
    auto* p = priv(self);
    p->connection = connection;
    corvane_interface_objects_worksheet_set_schema(self, schema);
    corvane_interface_objects_worksheet_set_database(self, database);
    corvane_interface_objects_worksheet_set_object(self, object);
    corvane_interface_objects_worksheet_set_extend(self, extend);
    // A page that keeps its database keeps the one it is made for, or the one the workspace's
    // connection is on when it names none (a worksheet then names it too).
    close_sessions(self);
    p->own = {};
    p->typed = {};
    p->kept.clear();
    p->how = session_of(G_OBJECT_TYPE(self));
    if (p->how != PageSession::Follows && is_postgres(connection)) {
        const std::string current = corvane::ui::connection_current_database(connection);
        p->kept = *database ? database : current;
        if (p->how == PageSession::Own && !*database && !p->kept.empty())
            corvane_interface_objects_worksheet_set_database(self, p->kept.c_str());
        if (p->how == PageSession::Own || (!p->kept.empty() && p->kept != current)) open_session(self, &Private::own);
    }
    std::string db = corvane_interface_objects_worksheet_get_database(self);
    std::string sc = corvane_interface_objects_worksheet_get_schema(self);
    std::string ob = corvane_interface_objects_worksheet_get_object(self);
    std::string message;
    if (!db.empty()) message += db + ".";
    if (!sc.empty() && sc != db) message += sc + ".";
    if (!ob.empty()) message += ob;
    p->message = message;
    show_place(self);
}

void real_load(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
    complete(self, callback, user_data, reinterpret_cast<gpointer>(real_load));
}
void real_save(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
    g_signal_emit_by_name(self, "changed");
    complete(self, callback, user_data, reinterpret_cast<gpointer>(real_save));
}
void real_finish(Self*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}
// The page's own sessions go with it.
void real_closing(Self* self) {
    priv(self)->let_go = true;
    close_sessions(self);
}

const gchar* real_get_database(Self* self) { return priv(self)->database.c_str(); }
void real_set_database(Self* self, const gchar* value) {
    replace_text(self, priv(self)->database, value, "database");
    show_place(self);
}
const gchar* real_get_schema(Self* self) { return priv(self)->schema.c_str(); }
void real_set_schema(Self* self, const gchar* value) {
    replace_text(self, priv(self)->schema, value, "schema");
    show_place(self);
}
const gchar* real_get_object(Self* self) { return priv(self)->object.c_str(); }
void real_set_object(Self* self, const gchar* value) {
    auto* p = priv(self);
    p->object = value ? value : "";
    panel_widget_set_title(PANEL_WIDGET(self), p->object.c_str());
    show_place(self);
    g_object_notify(G_OBJECT(self), "object");
}
const gchar* real_get_extend(Self* self) { return priv(self)->extend.c_str(); }
void real_set_extend(Self* self, const gchar* value) { replace_text(self, priv(self)->extend, value, "extend"); }
gboolean real_get_dirty(Self* self) { return panel_widget_get_modified(PANEL_WIDGET(self)); }
// The page's own session when it has one; the workspace's connection while that is on the database
// the page keeps; a session of its own, opened now, once the workspace's connection went elsewhere.
CorvaneBrennicContractsDatabaseIConnection* real_get_connection(Self* self) {
    auto* p = priv(self);
    if (p->own.session) return p->own.session.get();
    if (p->how == PageSession::Keeps && !p->kept.empty() && is_postgres(p->connection) &&
        corvane::ui::connection_current_database(p->connection) != p->kept) {
        open_session(self, &Private::own);
        return p->own.session.get();
    }
    return p->connection;
}
const gchar* real_get_message(Self* self) { return priv(self)->message.c_str(); }

// IWorksheet: each slot goes through the public entry point, so subclass overrides answer.
using Sheet = CorvaneInterfaceContractsIdeIWorksheet;
void sheet_initialize(Sheet* s, GObject* connection, const gchar* database, const gchar* schema, const gchar* object,
                      const gchar* extend) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    corvane_interface_objects_worksheet_initialize(SELF(s), CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection), database,
                                                   schema, object, extend);
}
}  // namespace

static void iworksheet_init(CorvaneInterfaceContractsIdeIWorksheetInterface* iface) {
    iface->initialize = sheet_initialize;
    iface->load = [](Sheet* s, GAsyncReadyCallback cb, gpointer d) { corvane_interface_objects_worksheet_load(SELF(s), cb, d); };
    iface->load_finish = [](Sheet* s, GAsyncResult* r) { corvane_interface_objects_worksheet_load_finish(SELF(s), r); };
    iface->save = [](Sheet* s, GAsyncReadyCallback cb, gpointer d) { corvane_interface_objects_worksheet_save(SELF(s), cb, d); };
    iface->save_finish = [](Sheet* s, GAsyncResult* r) { corvane_interface_objects_worksheet_save_finish(SELF(s), r); };
    iface->get_connection = [](Sheet* s) { return G_OBJECT(corvane_interface_objects_worksheet_get_connection(SELF(s))); };
    iface->get_database = [](Sheet* s) { return corvane_interface_objects_worksheet_get_database(SELF(s)); };
    iface->set_database = [](Sheet* s, const gchar* v) { corvane_interface_objects_worksheet_set_database(SELF(s), v); };
    iface->get_schema = [](Sheet* s) { return corvane_interface_objects_worksheet_get_schema(SELF(s)); };
    iface->set_schema = [](Sheet* s, const gchar* v) { corvane_interface_objects_worksheet_set_schema(SELF(s), v); };
    iface->get_object = [](Sheet* s) { return corvane_interface_objects_worksheet_get_object(SELF(s)); };
    iface->set_object = [](Sheet* s, const gchar* v) { corvane_interface_objects_worksheet_set_object(SELF(s), v); };
    iface->get_extend = [](Sheet* s) { return corvane_interface_objects_worksheet_get_extend(SELF(s)); };
    iface->set_extend = [](Sheet* s, const gchar* v) { corvane_interface_objects_worksheet_set_extend(SELF(s), v); };
    iface->get_message = [](Sheet* s) { return corvane_interface_objects_worksheet_get_message(SELF(s)); };
    iface->get_dirty = [](Sheet* s) { return corvane_interface_objects_worksheet_get_dirty(SELF(s)); };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_DATABASE: g_value_set_string(value, corvane_interface_objects_worksheet_get_database(self)); break;
    case PROP_SCHEMA: g_value_set_string(value, corvane_interface_objects_worksheet_get_schema(self)); break;
    case PROP_OBJECT: g_value_set_string(value, corvane_interface_objects_worksheet_get_object(self)); break;
    case PROP_EXTEND: g_value_set_string(value, corvane_interface_objects_worksheet_get_extend(self)); break;
    case PROP_DIRTY: g_value_set_boolean(value, corvane_interface_objects_worksheet_get_dirty(self)); break;
    case PROP_CONNECTION: g_value_set_object(value, corvane_interface_objects_worksheet_get_connection(self)); break;
    case PROP_MESSAGE: g_value_set_string(value, corvane_interface_objects_worksheet_get_message(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_DATABASE: corvane_interface_objects_worksheet_set_database(self, g_value_get_string(value)); break;
    case PROP_SCHEMA: corvane_interface_objects_worksheet_set_schema(self, g_value_get_string(value)); break;
    case PROP_OBJECT: corvane_interface_objects_worksheet_set_object(self, g_value_get_string(value)); break;
    case PROP_EXTEND: corvane_interface_objects_worksheet_set_extend(self, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    // A page torn down is closed: work still under way for it leaves it as it is.
    priv(SELF(obj))->closed = true;
    close_sessions(SELF(obj));
    G_OBJECT_CLASS(corvane_interface_objects_worksheet_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_worksheet_parent_class)->finalize(obj);
}

static void corvane_interface_objects_worksheet_class_init(CorvaneInterfaceObjectsWorksheetClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    klass->initialize = real_initialize;
    klass->load = real_load;
    klass->load_finish = real_finish;
    klass->save = real_save;
    klass->save_finish = real_finish;
    klass->get_database = real_get_database;
    klass->set_database = real_set_database;
    klass->get_schema = real_get_schema;
    klass->set_schema = real_set_schema;
    klass->get_object = real_get_object;
    klass->set_object = real_set_object;
    klass->get_extend = real_get_extend;
    klass->set_extend = real_set_extend;
    klass->get_dirty = real_get_dirty;
    klass->get_connection = real_get_connection;
    klass->get_message = real_get_message;
    klass->closing = real_closing;
    g_object_class_override_property(oc, PROP_DATABASE, "database");
    g_object_class_override_property(oc, PROP_SCHEMA, "schema");
    g_object_class_override_property(oc, PROP_OBJECT, "object");
    g_object_class_override_property(oc, PROP_EXTEND, "extend");
    g_object_class_override_property(oc, PROP_DIRTY, "dirty");
    // The worksheet contract names a plain object; the worksheet's is the IConnection itself, which
    // also satisfies the contracts of subclasses that name the connection's own type.
    g_object_class_install_property(oc, PROP_CONNECTION,
                                    g_param_spec_object("connection", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_class_override_property(oc, PROP_MESSAGE, "message");
}

static void corvane_interface_objects_worksheet_init(CorvaneInterfaceObjectsWorksheet* self) {
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceObjectsWorksheet* corvane_interface_objects_worksheet_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

CorvaneInterfaceObjectsWorksheet* corvane_interface_objects_worksheet_new(void) {
    return corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET);
}

#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(self), v)

void corvane_interface_objects_worksheet_initialize(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                                    const gchar* database, const gchar* schema, const gchar* object,
                                                    const gchar* extend) {
    CHECK(self);
    KLASS(self)->initialize(self, connection, database, schema, object, extend);
}
void corvane_interface_objects_worksheet_load(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    KLASS(self)->load(self, callback, user_data);
}
void corvane_interface_objects_worksheet_load_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    KLASS(self)->load_finish(self, result);
}
void corvane_interface_objects_worksheet_save(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    KLASS(self)->save(self, callback, user_data);
}
void corvane_interface_objects_worksheet_save_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    KLASS(self)->save_finish(self, result);
}
gboolean corvane_interface_objects_worksheet_save_outcome(Self* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(self), FALSE);
    g_return_val_if_fail(G_IS_TASK(result), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}
void corvane_interface_objects_worksheet_closing(Self* self) {
    CHECK(self);
    priv(self)->closed = true;
    KLASS(self)->closing(self);
}
gboolean corvane_interface_objects_worksheet_get_closed(Self* self) {
    CHECK_VAL(self, TRUE);
    return priv(self)->closed;
}
void corvane_interface_objects_worksheet_mark_changed(Self* self) {
    CHECK(self);
    panel_widget_set_modified(PANEL_WIDGET(self), TRUE);
    g_signal_emit_by_name(self, "changed");
}
const gchar* corvane_interface_objects_worksheet_get_database(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->get_database(self);
}
void corvane_interface_objects_worksheet_set_database(Self* self, const gchar* value) {
    CHECK(self);
    KLASS(self)->set_database(self, value);
}
const gchar* corvane_interface_objects_worksheet_get_schema(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->get_schema(self);
}
void corvane_interface_objects_worksheet_set_schema(Self* self, const gchar* value) {
    CHECK(self);
    KLASS(self)->set_schema(self, value);
}
const gchar* corvane_interface_objects_worksheet_get_object(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->get_object(self);
}
void corvane_interface_objects_worksheet_set_object(Self* self, const gchar* value) {
    CHECK(self);
    KLASS(self)->set_object(self, value);
}
const gchar* corvane_interface_objects_worksheet_get_extend(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->get_extend(self);
}
void corvane_interface_objects_worksheet_set_extend(Self* self, const gchar* value) {
    CHECK(self);
    KLASS(self)->set_extend(self, value);
}
gboolean corvane_interface_objects_worksheet_get_dirty(Self* self) {
    CHECK_VAL(self, FALSE);
    return KLASS(self)->get_dirty(self);
}
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_worksheet_get_connection(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->get_connection(self);
}
const gchar* corvane_interface_objects_worksheet_get_message(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->get_message(self);
}
void corvane_interface_objects_worksheet_set_message(Self* self, const gchar* value) {
    CHECK(self);
    priv(self)->message = value ? value : "";
}

namespace corvane::ui {

void worksheet_class_set_session(GType type, PageSession how) {
    g_type_set_qdata(type, session_quark(), GINT_TO_POINTER(int(how) + 1));
}

void worksheet_class_names_no_schema(GType type) { g_type_set_qdata(type, no_schema_quark(), GINT_TO_POINTER(1)); }

CorvaneBrennicContractsDatabaseIConnection* worksheet_typed_session(CorvaneInterfaceObjectsWorksheet* sheet) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(sheet), nullptr);
    auto* p = priv(sheet);
    if (p->how == PageSession::Keeps && !p->kept.empty() && is_postgres(p->connection)) {
        if (!p->typed.session) open_session(sheet, &Private::typed);
        return p->typed.session.get();
    }
    return corvane_interface_objects_worksheet_get_connection(sheet);
}

std::string connection_current_database(CorvaneBrennicContractsDatabaseIConnection* connection) {
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    std::string database = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    if (database.empty() && connection) database = corvane::brennic::pg::connection_database(connection);
    return database;
}

std::string worksheet_session_database(CorvaneInterfaceObjectsWorksheet* sheet) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(sheet), std::string());
    auto* p = priv(sheet);
    if (p->how != PageSession::Follows && !p->kept.empty()) return p->kept;
    std::string current = connection_current_database(p->connection);
    return current.empty() ? p->database : current;
}

void worksheet_when_session_ready(CorvaneInterfaceObjectsWorksheet* sheet, std::function<void(const GError*)> ready) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(sheet));
    auto& own = priv(sheet)->own;
    if (own.opening) own.waiting.push_back(std::move(ready));
    else ready(own.session ? own.open_error.get() : nullptr);
}

void worksheet_keep_database(CorvaneInterfaceObjectsWorksheet* sheet, const std::string& database) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(sheet));
    auto* p = priv(sheet);
    if (p->how != PageSession::Keeps || !is_postgres(p->connection) || database.empty()) return;
    close_sessions(sheet);
    p->own = {};
    p->typed = {};
    p->kept = database;
}

CorvaneBrennicContractsDatabaseIConnection* worksheet_workspace_connection(CorvaneInterfaceObjectsWorksheet* sheet) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(sheet), nullptr);
    return priv(sheet)->connection;
}

CorvaneBrennicContractsDatabaseIConnection* worksheet_open_transaction(CorvaneInterfaceObjectsWorksheet* sheet) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(sheet), nullptr);
    auto* typed = typed_session(sheet);
    return typed && corvane::brennic::pg::connection_in_transaction(typed) ? typed : nullptr;
}

}  // namespace corvane::ui

