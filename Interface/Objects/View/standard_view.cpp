/*
 * Editor for a view or a materialized view: the query text, extra pages, an output book and a
 * preview of the SQL that a save would run. What it does depends on `stored`, the copy last read
 * from the catalogue: with a copy the script is the difference from it, with neither copy nor name
 * it is a CREATE, and with a name alone the editor refuses. Initialize leads through setup to the
 * load, where read_view fetches the view and show_view displays and stores it. A save runs its
 * statements and then takes the same read-and-show path, so the next change starts from the
 * server's state.
 */
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <libpanel.h>
#include <memory>
#include <string>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/iformattable.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Brennic/Transform/patcher.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include <utility>
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/View/standard_view_private.hpp"
#include "Interface/Objects/View/view_advanced_materialized.hpp"
#include "Interface/Objects/View/view_advanced_postgre_sql.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Widgets/color_text_view.hpp"
#include "Interface/Widgets/toolbar.hpp"

// Holds C++ members in memory that GObject only zeroes, so init constructs it explicitly and
// finalize destroys it.
struct CorvaneInterfaceObjectsStandardViewPrivate {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;              // template children
    GtkNotebook* book_main = nullptr;
    GtkPaned* paned = nullptr;
    CorvaneInterfaceEditorCodeView* editor_definition = nullptr;
    GtkNotebook* book_output = nullptr;
    CorvaneInterfaceWidgetsColorTextView* editor_message = nullptr;
    CorvaneInterfaceEditorCodeView* editor_preview = nullptr;
    CorvaneInterfaceObjectsWorkPage* advanced = nullptr;             // the Advanced and Comment tabs, or NULL
    CorvaneInterfaceObjectsWorkPage* comment = nullptr;
    bool materialized = false;
    // The view as this editor last read it from the catalogue (after its load or its save); NULL
    // while it has read none: then its script creates the view.
    corvane::Ref<CorvaneBrennicMetaModelMetaView> stored;
    bool restored = false;  // the definition came from a backup: a late load keeps it
    // Set by real_save and cleared when its Saving object ends; while it is set, a further save is
    // refused.
    bool saving = false;
};

static void iview_executable_init(CorvaneInterfaceContractsIViewExecutableInterface* iface);
static void irecoverable_init(CorvaneInterfaceContractsIRecoverableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsStandardView, corvane_interface_objects_standard_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET,
                        G_ADD_PRIVATE(CorvaneInterfaceObjectsStandardView)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IVIEW_EXECUTABLE, iview_executable_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IRECOVERABLE, irecoverable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsStandardView, corvane_interface_objects_standard_view)

enum { PROP_0, PROP_DEFINITION, PROP_PREVIEW, PROP_ACTIVE, PROP_POSITION, PROP_BOOK_RESULTS, PROP_VIEW_EDITOR, PROP_VIEW_PANED,
       PROP_VIEW_MESSAGE, N_PROPS };
// Only the first four properties get an entry. Those overridden from the interface leave theirs
// NULL, so they cannot be notified through this array.
static GParamSpec* props[N_PROPS];

namespace {
using Self = CorvaneInterfaceObjectsStandardView;
using Sheet = CorvaneInterfaceObjectsWorksheet;
using MetaView = CorvaneBrennicMetaModelMetaView;
using corvane::adopt;
using corvane::CString;
using corvane::Error;
using corvane::Ref;
using corvane::retain;
using corvane::StrV;
using corvane::ui::LogLevel;
using corvane::ui::main_log;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::connection_of;
#define SELF(o) CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(o)
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
#define PARENT CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_standard_view_parent_class)


// The signal goes out on each call, even when the mark already had this value.
void mark_modified(Self* self, bool modified) {
    panel_widget_set_modified(PANEL_WIDGET(self), modified);
    g_signal_emit_by_name(self, "changed");
}

// Also runs when code sets the text, which is why show_view and restore set the modified mark
// after the text and not before.
void editor_definition_changed_handler(CorvaneInterfaceEditorCodeView*, Self* self) { editor::edited(SHEET(self)); }

// The view the pages describe, named `name`.
Ref<MetaView> edited_view(Self* self, const std::string& name) {
    // The name is a parameter because a new view has none yet: the preview passes "Untitled" and a
    // first save passes the name from the prompt.
    auto* p = priv(self);
    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names(database_of(self).c_str(), schema_of(self).c_str(), name.c_str()));
    corvane_brennic_meta_model_meta_view_set_materialized(view.get(), p->materialized);
    CString text(corvane_interface_editor_code_view_get_text(p->editor_definition));
    corvane_brennic_meta_model_meta_view_set_definition(view.get(), corvane::str_or(text.get()));
    // Every page is saved each time, so the script always describes all of them.
    editor::save_pages(editor::work_pages(p->book_main), MO(view.get()));
    return view;
}

// Adopts the reference it gets. Callers use the result as a temporary, which lives until the end
// of the full expression containing the call.
Ref<CorvaneBrennicContractsDatabaseIBuildable> builder_of(Self* self) {
    return adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
}

// The CREATE statements of a new view named `name`, cut where the server would cut them.
gchar** create_statements(Self* self, const std::string& name) {
    // Splitting gives run_and_reload one statement per element, so a script that also sets, say, a
    // comment becomes several entries.
    auto view = edited_view(self, name);
    CString script(corvane_brennic_contracts_database_ibuildable_build_view(builder_of(self).get(), view.get()));
    return corvane_brennic_helpers_sql_splitter_split(corvane::str_or(script.get()), nullptr);
}

const char* kind_of(Self* self) { return priv(self)->materialized ? _("materialized view") : _("view"); }

// Why the view the editor was opened on is not changed while the editor holds no copy of it.
void not_stored(Self* self, GError** error) {
    // `readable` sets the error itself when it answers no, so `error` is filled on both paths.
    // real_save depends on that when it reads the message.
    if (editor::readable(SHEET(self), kind_of(self), error))
        g_set_error(error, g_quark_from_static_string("UI"), -1, _("View %s was not read from the database; reopen the editor to change it."),
                    object_of(self).c_str());
}

// The change from `catalog` to the edited view, or NULL with the reason.
gchar** change_statements(Self* self, MetaView* catalog, GError** error) {
    if (!editor::readable(SHEET(self), kind_of(self), error)) return nullptr;
    // Built under the name the editor already has, so the comparison never yields a rename.
    auto view = edited_view(self, object_of(self));
    auto patcher = adopt(corvane_brennic_transform_patcher_new());
    // A result of 1 means no difference. It is returned as an allocated vector holding only the
    // closing NULL, because callers take a NULL vector for a failure and an empty one for nothing
    // to do.
    if (corvane_brennic_transform_patcher_diff_meta_view(patcher.get(), catalog, view.get(), TRUE) == 1) return g_new0(gchar*, 1);
    return corvane_brennic_contracts_database_ibuildable_patch_view(builder_of(self).get(), catalog, view.get(), error);
}

// Bound by name in the template; dispose disconnects it before the notebook is taken apart.
void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, Self* self) { editor::switch_page(SHEET(self), page_num); }

// ---- Load and save -------------------------------------------------------------------------------

// Reads the view from the catalogue; `done` gets it, or NULL with the error.
void read_view(Self* self, std::function<void(MetaView*, const GError*)> done) {
    // The catalogue fills a new object and not `stored`, so a failed read leaves the editor's
    // current copy as it was.
    auto fresh = adopt(corvane_brennic_meta_model_meta_view_new_with_names(database_of(self).c_str(), schema_of(self).c_str(),
                                                                           object_of(self).c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    // Keeps the editor, the half-filled view and the continuation alive while the read is under
    // way.
    struct Read {
        Ref<Self> self;
        Ref<MetaView> view;
        std::function<void(MetaView*, const GError*)> done;
    };
    auto* read = new Read{retain(self), fresh, std::move(done)};
    corvane_brennic_contracts_database_iadaptable_fill_meta_view_async(adapter.get(), fresh.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back ownership of the raw pointer given as user data, so it is freed on the
            // error path and on the normal one.
            std::unique_ptr<Read> read(static_cast<Read*>(data));
            Error error;
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                    result, error.out())) {
                read->done(nullptr, error.get());
                return;
            }
            // The view is only lent for this call; a continuation that wants to keep it takes a
            // reference, as show_view does.
            read->done(read->view.get(), nullptr);
        }, read);
}

// Shows `view` (read from the catalogue) in the editor: the definition, unless a backup gave it,
// and the pages; the view becomes the one the script changes.
void show_view(Self* self, MetaView* view) {
    auto* p = priv(self);
    // Replaced before the text and pages, so that any comparison set off by the changes below is
    // made against the new copy.
    p->stored = retain(view);
    const bool keep_text = p->restored;
    // Read before the text and pages are loaded, since loading them can change the mark.
    const bool was_modified = panel_widget_get_modified(PANEL_WIDGET(self));
    // The query without the ";" the server ends it with, so that text added at its end stays part of it.
    if (!keep_text)
        corvane_interface_editor_code_view_set_text(
            p->editor_definition, corvane::brennic::sql::without_final_semicolon(corvane::str_or(corvane_brennic_meta_model_meta_view_get_definition(view))).c_str());
    editor::load_pages(editor::work_pages(p->book_main), MO(view));
    // Only text from a backup that was marked modified keeps its mark. After an ordinary load
    // `restored` is false, so the mark is cleared whatever it was; a backup restored as unmodified
    // stays unmarked as well.
    mark_modified(self, keep_text && was_modified);
}

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    // A new view has nothing to read, so the callback is completed without touching the server.
    if (object_of(self).empty() || !connection_of(self)) {
        editor::complete(self, callback, user_data);
        return;
    }
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // Capturing the plain pointer is enough: the task holds a reference to its source object until
    // the unref at the end.
    read_view(self, [self, task](MetaView* view, const GError* error) {
        editor::load_ended(SHEET(self), view != nullptr);
        if (!view) {
            CString text(g_strdup_printf(_("Failed to dump schema: %s"), error ? error->message : ""));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
        } else {
            show_view(self, view);
        }
        // TRUE even after a failed read: it says that the load has ended, and the user has already
        // seen the reason in the message box.
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

// One save; its task ends once: saved, failed, or (the name prompt closed without a name, the last
// holder gone) cancelled.
struct Saving {
    // This reference keeps the editor alive through the asynchronous steps, even if its tab is
    // closed meanwhile.
    Ref<Self> self;
    GTask* task = nullptr;  // owned; completed once
    // The flag is cleared before the task completes, so a callback that starts another save is not
    // turned away. Exchanging `task` for NULL makes sure it is completed once and leaves the
    // destructor nothing to do.
    void succeed() {
        priv(self.get())->saving = false;
        if (task) editor::save_succeeded(SHEET(self.get()), std::exchange(task, nullptr));
    }
    // Lowers the flag like succeed, but leaves the stored copy and the modified mark alone.
    void fail(const GError* error) {
        priv(self.get())->saving = false;
        if (task) editor::save_failed(std::exchange(task, nullptr), error);
    }
    // Runs when the last callback holding the shared pointer is gone. If none of them ended the
    // save, it ends here as cancelled, so the caller still gets an answer and the flag does not
    // stay set.
    ~Saving() {
        if (!task) return;
        Error cancelled(editor::cancelled_error());
        fail(cancelled.get());
    }
};
using SavingPtr = std::shared_ptr<Saving>;

void save_failed(Self* self, const GError* error) {
    // What failed, in the heading; the server's words below it.
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), _("Failed to save the view"), error ? error->message : "");
}

// Runs `statements` in one transaction; on success the editor edits the view `name` as saved.
void run_and_reload(const SavingPtr& saving, gchar** statements, const std::string& name) {
    auto* self = saving->self.get();
    // Takes ownership of the vector, which must not be NULL because its first element is read
    // next.
    StrV list(statements);
    if (!list.get()[0]) {
        // Nothing differs: the save only clears the modified mark.
        saving->succeed();
        return;
    }
    // The lambda's copy of `saving` keeps both the editor and the open task alive until the
    // statements have run.
    editor::run_statements(GTK_WIDGET(self), connection_of(self), list.get(), true, [saving, name](const GError* error, int) {
        auto* self = saving->self.get();
        if (error) {
            // Nothing was applied: the edits stay, and so does the modified mark.
            save_failed(self, error);
            saving->fail(error);
            return;
        }
        // A first save starts with an empty object name. After creating "report", the editor is
        // pointed at "report", so the next save is a change to it and not another CREATE.
        if (object_of(self) != name) editor::retarget(SHEET(self), database_of(self), schema_of(self), name);
        // The backup's text is now on the server. Left true, this would make show_view keep the
        // text, and with it the modified mark, after a successful save.
        priv(self)->restored = false;
        // The statements have already run without error, so the save counts as successful even
        // when this read fails; the editor just shows nothing new then.
        read_view(self, [saving](MetaView* view, const GError*) {
            if (view) show_view(saving->self.get(), view);
            saving->succeed();
        });
    });
}

// The name is used for the script and again as the editor's target once the script has run.
void save_new(const SavingPtr& saving, const std::string& name) {
    run_and_reload(saving, create_statements(saving->self.get(), name), name);
}

// The change the preview shows: what differs between the view as this editor read it and the pages.
// The server is read again only to find whether what the change writes again changed there since.
void save_change(const SavingPtr& saving) {
    auto* self = saving->self.get();
    auto* p = priv(self);
    Error refused;
    // Built from the same function as the preview, so what is sent matches what the user could see
    // there.
    StrV list(change_statements(self, p->stored.get(), refused.out()));
    // NULL is a refusal, with its reason in `refused`; the empty vector handled next means that
    // the pages equal the stored copy.
    if (!list) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), refused ? refused->message : "", "");
        // The message box has already told the user; this passes the same reason to whoever asked
        // for the save.
        saving->fail(refused.get());
        return;
    }
    if (!list.get()[0]) {
        // Nothing differs: nothing is sent; the editor then shows the view as the server has it.
        read_view(self, [saving](MetaView* current, const GError*) {
            if (current) show_view(saving->self.get(), current);
            saving->succeed();
        });
        return;
    }
    auto edited = edited_view(self, object_of(self));
    // Narrows the conflict check to the items this change writes, so a change made elsewhere to
    // another item does not stop the save.
    auto changed = corvane::brennic::transform::changed_items(MO(p->stored.get()), MO(edited.get()));
    // Shared so that copies of the go-ahead callback refer to one list. Its release() gives the
    // vector away to run_and_reload, so that callback can run only once.
    auto held = std::make_shared<StrV>(std::move(list));
    // The callbacks are, in order: how to read the current view, what to do when the way is clear,
    // and how the save ends when it is not.
    editor::go_unless_changed_on_server(
        SHEET(self), MO(p->stored.get()), changed,
        [self](auto done) {
            read_view(self, [done = std::move(done)](MetaView* current, const GError* error) { done(current ? MO(current) : nullptr, error); });
        },
        [saving, held] { run_and_reload(saving, held->release(), object_of(saving->self.get())); },
        [saving](const GError* error) { saving->fail(error); });
}

void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    auto* p = priv(self);
    // Checked before a Saving object exists. Creating one for a refused save would clear the flag
    // of the save still running when it ended.
    if (p->saving || !connection_of(self)) {
        Error busy(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_BUSY, _("The view is being saved already")));
        editor::refuse_save(sheet, callback, user_data, busy.get());
        return;
    }
    p->saving = true;
    // Shared because several callbacks carry the save onward; whichever is dropped last triggers
    // the destructor's fallback.
    auto saving = std::make_shared<Saving>();
    saving->self = retain(self);
    saving->task = g_task_new(self, nullptr, callback, user_data);
    // Three cases: a stored copy means a change; a name without a copy means that the load did not
    // succeed, and the save is refused; neither means a new view, whose name is asked for first.
    if (p->stored) {
        save_change(saving);
        return;
    }
    if (!object_of(self).empty()) {
        Error error;
        // Saving without knowing the server's version could overwrite it blindly, so the edits
        // stay in the editor and only the reason is shown.
        not_stored(self, error.out());
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error->message, "");
        saving->fail(error.get());
        return;
    }
    // The save ends with the run after OK, or as cancelled when the prompt closes without a name.
    editor::ask_name(GTK_WIDGET(self), _("SQL view name"), _("Input new view name here"),
                     [saving](const std::string& name) { save_new(saving, name); },
                     [saving] {
                         Error cancelled(editor::cancelled_error());
                         saving->fail(cancelled.get());
                     });
}

void real_initialize(Sheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL && schema != NULL && object != NULL && extend != NULL);
    // Has to come before setup, which reads the connection, database and schema back from the
    // worksheet.
    PARENT->initialize(sheet, connection, database, schema, object, extend);
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
    // False selects the plain view; the materialized editor replaces this whole method and passes
    // true.
    corvane::ui::view_editor::setup(SELF(sheet), false);
}

// ---- IRecoverable ---------------------------------------------------------------------------------

void backup(CorvaneInterfaceContractsIRecoverable* recoverable, const gchar* auto_save_path, GAsyncReadyCallback callback,
            gpointer user_data) {
    auto* self = SELF(recoverable);
    // The result is the path of the backup file, or an empty string after any failure; the reason
    // goes to the log and not to the caller.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // A file of its own even when several editors are backed up within one second.
    Error error;
    // Without a folder no file is created, and the path stays NULL like after a failed creation.
    CString path(auto_save_path ? corvane_interface_contracts_irecoverable_create_backup_file(auto_save_path, "view", "sql", error.out())
                                : nullptr);
    if (!path) {
        main_log(LogLevel::Error, _("Failed to cache content: %s"), error ? error->message : "");
        g_task_return_pointer(task, g_strdup(""), g_free);
        g_object_unref(task);
        return;
    }
    // A copy owned by the task, because `path` is freed when this function returns, while the
    // write is still under way.
    auto* target = g_strdup(path.get());
    g_task_set_task_data(task, target, g_free);
    corvane_interface_editor_code_view_save(priv(self)->editor_definition, target,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* task = static_cast<GTask*>(data);
            auto* target = static_cast<const gchar*>(g_task_get_task_data(task));
            Error error;
            corvane_interface_editor_code_view_save_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            if (error) {
                main_log(LogLevel::Error, _("Failed to cache content: %s"), error->message);
                // Removes the file of a failed write, so that a partial text is not left behind to
                // be restored later.
                g_remove(target);
                g_task_return_pointer(task, g_strdup(""), g_free);
            } else {
                // Copied again, since the task's own data is freed together with the task.
                g_task_return_pointer(task, g_strdup(target), g_free);
            }
            g_object_unref(task);
        }, task);
}

// The caller owns the string and frees it. It is never NULL: a missing result becomes an empty
// string.
gchar* backup_finish(CorvaneInterfaceContractsIRecoverable*, GAsyncResult* result) {
    auto* path = static_cast<gchar*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    return path ? path : g_strdup("");
}

void restore(CorvaneInterfaceContractsIRecoverable* recoverable, const gchar* filename, gboolean was_dirty, GAsyncReadyCallback callback,
             gpointer user_data) {
    auto* self = SELF(recoverable);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // The flag is packed into the pointer itself, so there is nothing to free.
    g_task_set_task_data(task, GINT_TO_POINTER(was_dirty), nullptr);
    // NULL, a missing file and a directory all take this branch.
    if (!filename || !g_file_test(filename, G_FILE_TEST_IS_REGULAR)) {
        // A view name, not a backup: only the modified mark comes back.
        mark_modified(self, was_dirty);
        g_task_return_boolean(task, FALSE);
        g_object_unref(task);
        return;
    }
    corvane_interface_editor_code_view_load(priv(self)->editor_definition, filename,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* task = static_cast<GTask*>(data);
            // Borrowed from the task, which keeps the editor alive until the unref at the end.
            auto* self = SELF(g_task_get_source_object(task));
            Error error;
            corvane_interface_editor_code_view_load_finish(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source), result, error.out());
            if (error) {
                main_log(LogLevel::Error, _("Failed to open cached file: %s"), error->message);
                g_task_return_boolean(task, FALSE);
            } else {
                // The catalogue load may finish after this. show_view then sees the flag, stores
                // the server's copy for comparison and leaves the restored text in place.
                priv(self)->restored = true;
                // Comes after the text has been loaded, as that sets off the changed handler; the
                // mark then ends as it was when the backup was made.
                mark_modified(self, GPOINTER_TO_INT(g_task_get_task_data(task)));
                g_task_return_boolean(task, TRUE);
            }
            g_object_unref(task);
        }, task);
}

// TRUE only when the text came from a backup file. FALSE covers both a name that is no file and a
// file that could not be read.
gboolean restore_finish(CorvaneInterfaceContractsIRecoverable*, GAsyncResult* result) {
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}

}  // namespace

void corvane::ui::view_editor::setup(Self* self, bool materialized) {
    auto* p = priv(self);
    // Set first, because the script and the messages both ask for this flag.
    p->materialized = materialized;
    auto* connection = connection_of(self);
    corvane_interface_contracts_iview_executable_append_extra_menu(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self));
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (server)
        corvane_interface_editor_code_view_intellisense(p->editor_definition, corvane::str_or(corvane_providers_contracts_server_get_uuid(server)),
                                                        "");
    // The flag is tested before the provider, so a materialized view gets its pages everywhere,
    // while a plain view gets them only on PostgreSQL. Elsewhere both pointers stay NULL and the
    // editor has just its definition and preview.
    if (materialized) {
        p->advanced = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_view_advanced_materialized_new());
        p->comment = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new());
        editor::insert_page(p->book_main, GTK_WIDGET(p->advanced), 1, _("Advanced"), "emblem-system-symbolic");
        editor::insert_page(p->book_main, GTK_WIDGET(p->comment), 2, _("Comment"), "preferences-desktop-accessibility-symbolic");
    } else if (editor::provider_of(connection) == "PostgreSQL") {
        p->advanced = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_view_advanced_postgre_sql_new());
        p->comment = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new());
        editor::insert_page(p->book_main, GTK_WIDGET(p->advanced), 1, _("Advanced"), "emblem-system-symbolic");
        editor::insert_page(p->book_main, GTK_WIDGET(p->comment), 2, _("Comment"), "corvane-object-comment");
    }
    editor::show_first_tab(p->book_main);
    std::vector<CorvaneInterfaceObjectsWorkPage*> pages;
    // Only the Advanced page goes through the asynchronous set-up. The Comment page is followed
    // for edits straight away, and Advanced once it is ready.
    if (p->advanced) pages.push_back(p->advanced);
    if (p->comment) editor::follow_pages(SHEET(self), {p->comment});
    editor::initialize_in_turn(G_OBJECT(self), pages, connection, database_of(self), schema_of(self),
        [self](CorvaneInterfaceObjectsWorkPage* page) { editor::follow_pages(SHEET(self), {page}); },
        [self] {
            // Runs after the pages are set up, because show_view fills them. A new view has no
            // name and is not loaded.
            if (!object_of(self).empty()) corvane_interface_objects_worksheet_load(SHEET(self), nullptr, nullptr);
        });
}

static void iview_executable_init(CorvaneInterfaceContractsIViewExecutableInterface* iface) {
    // What the user runs here goes to a session only this editor uses, never the one its reads and
    // saves go through.
    iface->get_connection = [](CorvaneInterfaceContractsIViewExecutable* s) { return corvane::ui::worksheet_typed_session(SHEET(s)); };
    // Lambdas without captures convert to the plain function pointers that the table needs. This
    // one and those below lend out template children without a reference.
    iface->get_view_paned = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->paned; };
    iface->get_view_editor = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->editor_definition; };
    iface->get_book_results = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->book_output; };
    iface->get_view_message = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->editor_message; };
}

static void irecoverable_init(CorvaneInterfaceContractsIRecoverableInterface* iface) {
    iface->backup = backup;
    iface->backup_finish = backup_finish;
    iface->restore = restore;
    iface->restore_finish = restore_finish;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    switch (id) {
    case PROP_DEFINITION: g_value_set_object(value, p->editor_definition); break;
    case PROP_PREVIEW: g_value_set_object(value, p->editor_preview); break;
    // Computed at each read from the output book's current page; no notification is sent when the
    // user changes that page.
    case PROP_ACTIVE: g_value_set_object(value, corvane_interface_objects_standard_view_get_active(self)); break;
    case PROP_POSITION: g_value_set_int(value, corvane_interface_objects_standard_view_get_position(self)); break;
    case PROP_BOOK_RESULTS: g_value_set_object(value, p->book_output); break;
    case PROP_VIEW_EDITOR: g_value_set_object(value, p->editor_definition); break;
    case PROP_VIEW_PANED: g_value_set_object(value, p->paned); break;
    case PROP_VIEW_MESSAGE: g_value_set_object(value, p->editor_message); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    // Position is the only writable property; its setter sends the notification itself.
    case PROP_POSITION: corvane_interface_objects_standard_view_set_position(SELF(obj), g_value_get_int(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    // Tearing the notebook down switches its pages: no preview is made from a half-gone editor.
    auto* p = priv(SELF(obj));
    // The pointer is tested because GObject may run dispose more than once, and after the first
    // run the template children are gone.
    if (p->book_main) g_signal_handlers_disconnect_by_data(p->book_main, obj);
    editor::forget_edits(obj);
    if (p->editor_definition)
        g_signal_handlers_disconnect_by_func(p->editor_definition, reinterpret_cast<gpointer>(editor_definition_changed_handler), obj);
    // These pages belong to the notebook, so the pointers are only dropped, not released.
    p->advanced = nullptr;
    p->comment = nullptr;
#if GTK_CHECK_VERSION(4, 10, 0)
    // Names the type that owns the template and not the instance's type, since the materialized
    // editor inherits the template without having one.
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW);
#else
    // GTK 4.8 looks for the template on the instance's own class, which the materialized-view
    // editor (a subclass without a template of its own) lacks: its children go with the widget.
    if (G_OBJECT_TYPE(obj) == CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW) {
        gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW);
    } else {
        // The pointers are cleared by hand here, so that a second dispose does not reach for
        // widgets already destroyed.
        p->toolbar = nullptr;
        p->book_main = nullptr;
        p->paned = nullptr;
        p->editor_definition = nullptr;
        p->book_output = nullptr;
        p->editor_message = nullptr;
        p->editor_preview = nullptr;
    }
#endif
    G_OBJECT_CLASS(corvane_interface_objects_standard_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // Runs the destructors of the C++ members, which releases the stored view, before GObject
    // frees the instance memory.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_standard_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_standard_view_class_init(CorvaneInterfaceObjectsStandardViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    // A subclass inherits all three methods; the materialized editor replaces initialize alone.
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;

    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_DEFINITION] = g_param_spec_object("definition", nullptr, nullptr, CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, ro);
    props[PROP_PREVIEW] = g_param_spec_object("preview", nullptr, nullptr, CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, ro);
    props[PROP_ACTIVE] = g_param_spec_object("active", nullptr, nullptr, GTK_TYPE_WIDGET, ro);
    // Explicit notify leaves the signal to the setter, so one set does not announce the property
    // twice.
    props[PROP_POSITION] = g_param_spec_int("position", nullptr, nullptr, G_MININT, G_MAXINT, 0,
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_property(oc, PROP_DEFINITION, props[PROP_DEFINITION]);
    g_object_class_install_property(oc, PROP_PREVIEW, props[PROP_PREVIEW]);
    g_object_class_install_property(oc, PROP_ACTIVE, props[PROP_ACTIVE]);
    g_object_class_install_property(oc, PROP_POSITION, props[PROP_POSITION]);
    // These belong to the executable-view interface. Overriding ties each to an id of this class,
    // and get_property then answers for it.
    g_object_class_override_property(oc, PROP_BOOK_RESULTS, "book-results");
    g_object_class_override_property(oc, PROP_VIEW_EDITOR, "view-editor");
    g_object_class_override_property(oc, PROP_VIEW_PANED, "view-paned");
    g_object_class_override_property(oc, PROP_VIEW_MESSAGE, "view-message");

    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to these types by name, so they have to be registered before it is
    // parsed.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/View/view.ui");
// The member's name doubles as the id in the template, so renaming one requires renaming the
// other.
#define CHILD(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsStandardView, name)
    CHILD(toolbar);
    CHILD(book_main);
    CHILD(paned);
    CHILD(editor_definition);
    CHILD(book_output);
    CHILD(editor_message);
    CHILD(editor_preview);
#undef CHILD
    // The function's own name is what the template's signal entry refers to, so it has to change
    // in both places.
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
    gtk_widget_class_bind_template_callback(wc, editor_definition_changed_handler);
}

static void corvane_interface_objects_standard_view_init(Self* self) {
    // Must precede the template: init_template writes the child pointers into this struct, and
    // constructing it afterwards would reset them.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(p->toolbar, FALSE);
    editor::prepare_preview(p->editor_preview);
    // The preview is produced on request from the pages as they are at that moment, by the same
    // function that outside callers use.
    editor::bind_preview(SHEET(self), p->book_main, GTK_WIDGET(p->editor_preview), [self] {
        CString text(corvane_interface_objects_standard_view_make(self));
        return std::string(corvane::str_or(text.get()));
    });
    // The pages hold the view as it was read when the change from it is empty.
    editor::measure_edits(SHEET(self), p->book_main, [self] {
        // A new view, or one that was not read, has nothing to equal, so its edits always count.
        if (!priv(self)->stored) return false;
        Error error;
        StrV list(change_statements(self, priv(self)->stored.get(), error.out()));
        // A comparison that fails gives a NULL list and so counts as edited; only a real empty
        // result says that the pages are back to the stored state.
        return list && !list.get()[0];
    });
    corvane_interface_widgets_toolbar_apply_user_setting(p->editor_message->toolbar, FALSE);
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting) corvane_interface_editor_code_view_initialize(p->editor_definition, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    // The output book starts hidden; toggle_output shows it.
    gtk_widget_set_visible(GTK_WIDGET(p->book_output), FALSE);
}

// Takes the type to create, so that a subclass can build itself through it.
Self* corvane_interface_objects_standard_view_construct(GType object_type) {
    return SELF(corvane_interface_objects_worksheet_construct(object_type));
}

Self* corvane_interface_objects_standard_view_new(void) { return corvane_interface_objects_standard_view_construct(CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW); }

gchar* corvane_interface_objects_standard_view_make(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self), nullptr);
    auto* p = priv(self);
    // Without a connection there is no script builder, so the preview is empty.
    if (!connection_of(self)) return g_strdup("");
    if (!p->stored && object_of(self).empty()) {
        // "Untitled" stands in until the first save asks for a name, so the script shown then
        // differs from the one run in its name.
        auto view = edited_view(self, "Untitled");
        return corvane_brennic_contracts_database_ibuildable_build_view(builder_of(self).get(), view.get());
    }
    Error error;
    StrV list;
    if (!p->stored)
        not_stored(self, error.out());
    else
        list = StrV(change_statements(self, p->stored.get(), error.out()));
    // An empty change gives an empty string. Failures leave the list NULL and reach script_text
    // with their error instead, so the two are told apart in the preview.
    if (list && !list.get()[0]) return g_strdup("");
    return g_strdup(editor::script_text(list.get(), error.get()).c_str());
}

CorvaneInterfaceEditorCodeView* corvane_interface_objects_standard_view_get_definition(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self), nullptr);
    return priv(self)->editor_definition;
}

CorvaneInterfaceEditorCodeView* corvane_interface_objects_standard_view_get_preview(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self), nullptr);
    return priv(self)->editor_preview;
}

GtkWidget* corvane_interface_objects_standard_view_get_active(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self), nullptr);
    auto* book = priv(self)->book_output;
    // An output book without pages reports -1 as well, which becomes NULL below.
    int page = book ? gtk_notebook_get_current_page(book) : -1;
    return page < 0 ? nullptr : gtk_notebook_get_nth_page(book, page);
}

gint corvane_interface_objects_standard_view_get_position(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self), 0);
    gint position = 0;
    // The position is the text buffer's cursor offset, counted in characters and not in bytes:
    // after "é" it is 1, although that letter takes two bytes in UTF-8.
    g_object_get(priv(self)->editor_definition->buffer, "cursor-position", &position, nullptr);
    return position;
}

void corvane_interface_objects_standard_view_set_position(Self* self, gint position) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self));
    GtkTextIter iter;
    auto* buffer = GTK_TEXT_BUFFER(priv(self)->editor_definition->buffer);
    // An offset past the end lands at the end: 500 in a text of 120 characters puts the cursor
    // after the last one.
    gtk_text_buffer_get_iter_at_offset(buffer, &iter, position);
    gtk_text_buffer_place_cursor(buffer, &iter);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_POSITION]);
}

void corvane_interface_objects_standard_view_toggle_output(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self));
    auto* book = GTK_WIDGET(priv(self)->book_output);
    // Flips the current state, so two calls leave the book as it was.
    gtk_widget_set_visible(book, !gtk_widget_get_visible(book));
}

void corvane_interface_objects_standard_view_reformat(Self* self, gboolean beautify) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(self));
    auto* p = priv(self);
    auto* connection = connection_of(self);
    // A missing connection takes the same quiet exit as a provider without a formatter.
    auto formatter = adopt(connection ? corvane_brennic_contracts_database_iconnection_formatter(connection) : nullptr);
    if (!formatter) return;
    CString selection(corvane_interface_editor_code_view_get_selection(p->editor_definition));
    // With nothing selected the whole text is taken, and it stays selected so that the update
    // below replaces all of it.
    if (!selection || !*selection.get()) {
        corvane_interface_editor_code_view_select_all(p->editor_definition);
        selection = CString(corvane_interface_editor_code_view_get_selection(p->editor_definition));
    }
    // Still empty after selecting everything means that the editor has no text to format.
    if (!selection || !*selection.get()) return;
    CString text(beautify ? corvane_brennic_contracts_database_iformattable_beautify(formatter.get(), selection.get())
                          : corvane_brennic_contracts_database_iformattable_minify(formatter.get(), selection.get()));
    // A NULL result leaves the user's text as it is.
    if (text) corvane_interface_editor_code_view_update_selection(p->editor_definition, text.get());
}
