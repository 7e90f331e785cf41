// The role editor and the user editor: one design over MetaRole and MetaUser, built on the editor
// cycle the object editors share.
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <functional>
#include <memory>
#include <string>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_relation_postgre_sql.hpp"
#include "Interface/Objects/Role/irole_actions.hpp"
#include "Interface/Objects/Role/role_factory.hpp"
#include "Interface/Objects/User/iuser_actions.hpp"
#include "Interface/Objects/User/user_factory.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace {
// Per-instance data of both editors, kept in the GObject private area. It holds C++ members with
// constructors and destructors, which GObject does not run, so init_editor constructs it in place
// and finalize_editor destroys it.
struct EditorState {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;          // template child
    // Null until set_up stores an object that carries just the names; a successful load replaces
    // it with one filled from the server.
    corvane::Ref<CorvaneBrennicMetaModelMetaRole> loaded;        // the old side of every comparison
    // set_up fills this one in the role editor and user_actions in the user editor, so at most one
    // of the two is set. Both empty means the editor can write no SQL, which has_actions tests.
    corvane::Ref<CorvaneInterfaceObjectsIRoleActions> role_actions;
    corvane::Ref<CorvaneInterfaceObjectsIUserActions> user_actions;
    // True from the moment a save has its statements until they have run or were held back;
    // real_save refuses a second save meanwhile.
    bool saving = false;
};
}  // namespace
// G_DEFINE_FINAL_TYPE_WITH_PRIVATE looks for a type named after the class with "Private" appended.
// Both names alias the same struct, so state() can return one pointer type for either editor.
typedef EditorState CorvaneInterfaceObjectsRoleViewPrivate;
typedef EditorState CorvaneInterfaceObjectsUserViewPrivate;

// Besides registering the type, each macro creates the static parent_class pointer and the
// get_instance_private function that the helpers below choose between at run time.
G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsRoleView, corvane_interface_objects_role_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsUserView, corvane_interface_objects_user_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)

namespace {
using Sheet = CorvaneInterfaceObjectsWorksheet;
using MetaRole = CorvaneBrennicMetaModelMetaRole;
using corvane::adopt;
using corvane::Ref;
using corvane::retain;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::extend_of;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
// The helpers read a user view through the role view's struct, and setup_class binds both
// templates with the role view's offsets. A field added before these in just one of the structs
// would make those reads hit the wrong memory, so the build stops here instead.
static_assert(offsetof(CorvaneInterfaceObjectsRoleView, book_main) == offsetof(CorvaneInterfaceObjectsUserView, book_main));
static_assert(offsetof(CorvaneInterfaceObjectsRoleView, preview) == offsetof(CorvaneInterfaceObjectsUserView, preview));

// The run-time type of the instance is the switch between the two editors; what is not a user view
// is handled as a role view.
bool is_user(gpointer self) { return CORVANE_INTERFACE_OBJECTS_IS_USER_VIEW(self); }
// Each type has its own private offset, so the getter must match the instance's real type,
// although the struct behind it is the same.
EditorState* state(gpointer self) {
    return static_cast<EditorState*>(is_user(self) ? corvane_interface_objects_user_view_get_instance_private(CORVANE_INTERFACE_OBJECTS_USER_VIEW(self))
                                                   : corvane_interface_objects_role_view_get_instance_private(CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(self)));
}
// A user view is cast to the role view's struct here too; this rests on the offset assertions
// above.
GtkNotebook* book_of(gpointer self) { return reinterpret_cast<CorvaneInterfaceObjectsRoleView*>(self)->book_main; }
CorvaneInterfaceObjectsPreviewPage* preview_of(gpointer self) { return reinterpret_cast<CorvaneInterfaceObjectsRoleView*>(self)->preview; }
// Used to chain up. The parent pointer is taken from the macro of the instance's own type, so a
// shared override still continues in the right class.
GObjectClass* parent_object_class(gpointer self) {
    return G_OBJECT_CLASS(is_user(self) ? corvane_interface_objects_user_view_parent_class : corvane_interface_objects_role_view_parent_class);
}
CorvaneInterfaceObjectsWorksheetClass* parent_sheet_class(gpointer self) {
    return CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(parent_object_class(self));
}

// Asked anew at each use rather than stored, because the worksheet may move to a session of its
// own. The result can be null, which real_save, set_up and make_statements test for.
CorvaneBrennicContractsDatabaseIConnection* connection_of(gpointer self) { return corvane_interface_objects_worksheet_get_connection(SHEET(self)); }

// Makes an object that has its names and nothing else; callers adopt the returned reference. A
// MetaUser is also a MetaRole, so the rest of the code handles both through the base type. An
// empty name stands for a role that does not exist yet.
MetaRole* new_object(gpointer self, const std::string& name) {
    std::string d = database_of(self), s = schema_of(self), e = extend_of(self);
    if (is_user(self))
        return CORVANE_BRENNIC_META_MODEL_META_ROLE(corvane_brennic_meta_model_meta_user_new_with_names(d.c_str(), s.c_str(), name.c_str(), e.c_str()));
    return corvane_brennic_meta_model_meta_role_new_with_names(d.c_str(), s.c_str(), name.c_str(), e.c_str());
}

// False before set_up has run, and afterwards when the provider has no SQL maker.
bool has_actions(gpointer self) { return state(self)->role_actions || state(self)->user_actions; }

// The edited object's statements (role, memberships, privileges), or NULL with the reason.
// `masked`: the password as asterisks, for the preview.
gchar** make_statements(gpointer self, Ref<MetaRole>& edited, bool masked, GError** error) {
    auto* st = state(self);
    // This test comes first for a second reason: set_up stores the loaded object before it makes
    // the actions, so once this passes st->loaded can be dereferenced below.
    if (!has_actions(self)) {
        g_set_error_literal(error, g_quark_from_static_string("UI"), -1, _("This connection has no role editor."));
        return nullptr;
    }
    if (!object_of(self).empty() && !editor::readable(SHEET(self), is_user(self) ? _("user") : _("role"), error)) return nullptr;
    // The names-only object from set_up must not serve as the old side for an existing role: what
    // the server already holds would look like something newly entered. A new role has no old
    // state, so it skips this test.
    if (!object_of(self).empty() && !g_object_get_data(G_OBJECT(st->loaded.get()), "FILLED")) {
        g_set_error(error, g_quark_from_static_string("UI"), -1, _("Role %s was not read from the database; reopen the editor to change it."),
                    object_of(self).c_str());
        return nullptr;
    }
    // Without the server's roles the Relation tab has no rows, and its empty map would read as every
    // membership taken away.
    for (auto* page : editor::work_pages(book_of(self)))
        if (corvane_interface_objects_relation_page_failed(page)) {
            g_set_error_literal(error, g_quark_from_static_string("UI"), -1,
                                _("The server's roles could not be read, so the memberships cannot be saved; reopen the editor."));
            return nullptr;
        }
    // The statements are made where the editor works now: its own session once the workspace's
    // connection went to another database.
    std::string database = database_of(self), schema = schema_of(self);
    // Repeated on every call, since connection and database may differ from those set_up used.
    // Without a connection the maker keeps what it was last given.
    if (auto* connection = connection_of(self)) {
        if (st->user_actions)
            corvane_interface_objects_iuser_actions_initialize(st->user_actions.get(), connection, database.c_str(), schema.c_str(), nullptr, nullptr);
        if (st->role_actions)
            corvane_interface_objects_irole_actions_initialize(st->role_actions.get(), connection, database.c_str(), schema.c_str(), nullptr, nullptr);
    }
    // The pages write into a separate object, so the loaded one stays as it was read and the two
    // can be compared.
    edited = adopt(new_object(self, object_of(self)));
    editor::save_pages(editor::work_pages(book_of(self)), MO(edited.get()));
    MetaRole* old_role = st->loaded.get();
    // One list each for the role itself, its memberships and its privileges, in that order,
    // because a new role must be created before anything can be granted to it. A builder runs only
    // if the one before it returned a list, so a null third entry means that some step failed and
    // error holds its reason.
    corvane::StrV parts[3];
    if (st->user_actions) {
        auto* a = st->user_actions.get();
        // The casts hold because new_object makes a MetaUser whenever the editor is a user view,
        // and user_actions is set in that editor alone.
        auto* o = CORVANE_BRENNIC_META_MODEL_META_USER(old_role);
        auto* n = CORVANE_BRENNIC_META_MODEL_META_USER(edited.get());
        parts[0].reset(corvane_interface_objects_iuser_actions_build_userinfo_sql(a, o, n, masked, error));
        if (parts[0]) parts[1].reset(corvane_interface_objects_iuser_actions_build_relation_sql(a, o, n, error));
        if (parts[1]) parts[2].reset(corvane_interface_objects_iuser_actions_build_privilege_sql(a, o, n, error));
    } else {
        auto* a = st->role_actions.get();
        parts[0].reset(corvane_interface_objects_irole_actions_build_roleinfo_sql(a, old_role, edited.get(), masked, error));
        if (parts[0]) parts[1].reset(corvane_interface_objects_irole_actions_build_relation_sql(a, old_role, edited.get(), error));
        if (parts[1]) parts[2].reset(corvane_interface_objects_irole_actions_build_privilege_sql(a, old_role, edited.get(), error));
    }
    if (!parts[2]) return nullptr;
    // Joins the three lists into one NULL-terminated array. Parts with 1, 0 and 2 statements give
    // three strings and the closing NULL. Three empty parts give just the NULL, a valid list that
    // means "nothing to change", which differs from the null pointer returned on failure.
    GPtrArray* all = g_ptr_array_new();
    // The strings are copied because each part frees its own when it goes out of scope.
    for (auto& part : parts)
        for (gchar** s = part.get(); *s; s++) g_ptr_array_add(all, g_strdup(*s));
    g_ptr_array_add(all, nullptr);
    // FALSE keeps the pointer array alive and hands it to the caller, who frees it together with
    // its strings.
    return reinterpret_cast<gchar**>(g_ptr_array_free(all, FALSE));
}

// Builds the text for the preview and for the public make functions, with the password masked. A
// failure is not returned as such: script_text receives the error and the reason becomes the text.
gchar* make_text(gpointer self, MetaRole** out) {
    if (out) *out = nullptr;
    Ref<MetaRole> edited;
    corvane::Error error;
    corvane::StrV list(make_statements(self, edited, true, error.out()));
    std::string text = editor::script_text(list.get(), error.get()) + "\n";
    // The caller takes over the reference. It is null if make_statements refused before creating
    // the edited object, and set if a builder failed later.
    if (out) *out = edited.release();
    return g_strdup(text.c_str());
}

void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, gpointer self) { editor::switch_page(SHEET(self), page_num); }

// The role of the worksheet's name as the server has it now, in a fresh object.
void read_role(gpointer self, std::function<void(CorvaneBrennicMetaModelMetaObject*, const GError*)> done) {
    // The editor's loaded object is left alone, so the caller can compare it with this second
    // reading.
    auto fresh = adopt(new_object(self, object_of(self)));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    // Carries the object and the continuation through the C callback's single data pointer.
    struct Read {
        Ref<MetaRole> fresh;
        std::function<void(CorvaneBrennicMetaModelMetaObject*, const GError*)> done;
    };
    auto* read = new Read{fresh, std::move(done)};
    corvane_brennic_contracts_database_iadaptable_fill_meta_role_async(adapter.get(), fresh.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership back, so the record is deleted on success and on failure alike. The
            // object handed to done belongs to this record; done must take its own reference to
            // keep it after it returns.
            std::unique_ptr<Read> read(static_cast<Read*>(data));
            corvane::Error error;
            if (corvane_brennic_contracts_database_iadaptable_fill_meta_role_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result,
                                                                                   error.out()))
                read->done(MO(read->fresh.get()), nullptr);
            else
                read->done(nullptr, error.get());
        }, read);
}

// Whether the pages hold the role as it was read: a save would send nothing.
bool as_read(gpointer self) {
    // A new role never counts as read, even while its pages are empty, nor does an editor without
    // an SQL maker.
    if (object_of(self).empty() || !has_actions(self)) return false;
    Ref<MetaRole> edited;
    corvane::Error error;
    // If the statements cannot be made the list is null and the answer is false, so the editor is
    // not taken for unchanged because of an error.
    corvane::StrV list(make_statements(self, edited, true, error.out()));
    return list && !list.get()[0];
}

// ---- Worksheet slots ------------------------------------------------------------------------------

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    // Two ways through: a new role, or an editor without an SQL maker, finishes without asking the
    // server; an existing role is read asynchronously. Both report to the callback.
    auto* st = state(sheet);
    std::string object = object_of(sheet);
    if (object.empty() || !has_actions(sheet)) {
        // A new role: the pages show the empty object.
        if (!object.empty() || !has_actions(sheet)) {
            // Reached when there is no SQL maker: neither the pages nor the modified mark are
            // touched.
            editor::complete(sheet, callback, user_data);
            return;
        }
        // The editor does not wait for this load: a page the user already changed keeps what was
        // done there, and the editor stays marked.
        bool touched = false;
        // Decided page by page. If the user has typed in the first tab while the second is
        // untouched, the first keeps its text, the second is filled from the empty object, and the
        // editor is marked changed.
        for (auto* page : editor::work_pages(book_of(sheet))) {
            if (corvane_interface_objects_work_page_get_dirty(page)) touched = true;
            else corvane_interface_objects_work_page_load(page, MO(st->loaded.get()));
        }
        if (touched) corvane_interface_objects_worksheet_mark_changed(sheet);
        else panel_widget_set_modified(PANEL_WIDGET(sheet), FALSE);
        editor::complete(sheet, callback, user_data);
        return;
    }
    // A fresh object is filled on the worker and only then becomes the loaded one.
    auto fresh = adopt(new_object(sheet, object));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(sheet)));
    // The task holds a reference to the sheet, so the editor stays alive until the server answers,
    // even if it is closed in the meantime.
    GTask* task = g_task_new(sheet, nullptr, callback, user_data);
    // An extra reference for the task, since the local one ends with this function.
    g_task_set_task_data(task, fresh.dup(), g_object_unref);
    corvane_brennic_contracts_database_iadaptable_fill_meta_role_async(adapter.get(), fresh.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // The callback takes over the task's reference and drops it on leaving, so self and
            // fresh are valid up to the end of this block.
            auto task = adopt(static_cast<GTask*>(data));
            gpointer self = g_task_get_source_object(task.get());
            auto* fresh = static_cast<MetaRole*>(g_task_get_task_data(task.get()));
            corvane::Error error;
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_role_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result,
                                                                                    error.out())) {
                // On failure neither st->loaded nor the pages change; what they held before the
                // load remains.
                editor::load_ended(SHEET(self), false);
                corvane::CString text(g_strdup_printf(_("Failed to dump schema: %s"), error ? error->message : ""));
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            } else {
                editor::load_ended(SHEET(self), true);
                // The task data keeps its own reference and drops it with the task, so the editor
                // needs another. It is stored before the pages are filled, so that a comparison
                // made while they fill already uses the new object.
                state(self)->loaded = retain(fresh);
                editor::load_pages(editor::work_pages(book_of(self)), MO(fresh));
                // Cleared after the pages are filled, because filling them may itself raise the
                // modified mark.
                panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
            }
            // TRUE after a failed load as well: the callback learns that the load is over, not
            // that it succeeded. The message box has already told the user.
            g_task_return_boolean(task.get(), TRUE);
        }, task);
}

// Declared ahead because real_save passes it on as a continuation. The list is borrowed and stays
// with the caller.
void run_save(Sheet* sheet, GTask* task, gchar** list, const std::string& name, std::function<void(const char*)> report);

// Checks that a save is possible, builds the statements, has the server's current state compared
// with the loaded one, and then lets run_save execute them. Each refusal before the task exists
// ends through refuse_save, which gets the callback directly.
void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* st = state(sheet);
    corvane::Error error;
    // A running save, a missing connection and a missing SQL maker all give the same error, and no
    // message box is opened for it here.
    if (st->saving || !connection_of(sheet) || !has_actions(sheet)) {
        error.reset(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_BUSY, _("The role cannot be saved now")));
        editor::refuse_save(sheet, callback, user_data, error.get());
        return;
    }
    const char* failed_text = is_user(sheet) ? _("Failed to save user: %s") : _("Failed to save role: %s");
    // The sheet is captured as a plain pointer. Later uses in run_save come before the task is
    // handed on, and the task's reference keeps the sheet alive until then.
    auto report = [sheet, failed_text](const char* message) {
        corvane::CString text(g_strdup_printf(failed_text, message));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(sheet), text.get(), "");
    };
    // Done before any statement is built, so a mistyped password never reaches the SQL.
    for (auto* page : editor::work_pages(book_of(sheet)))
        if (corvane_interface_objects_information_page_passwords_differ(page)) {
            error.reset(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, _("the password and its confirmation differ.")));
            report(error->message);
            editor::refuse_save(sheet, callback, user_data, error.get());
            return;
        }
    Ref<MetaRole> edited;
    // Unmasked: these statements carry the real password because they are executed. They must not
    // be shown or logged; the preview builds its own masked list.
    corvane::StrV list(make_statements(sheet, edited, false, error.out()));
    if (!list) {
        report(error ? error->message : "");
        editor::refuse_save(sheet, callback, user_data, error.get());
        return;
    }
    // Set before the first asynchronous step, so a second save cannot slip in between. Each later
    // ending must clear it: here that is the failure continuation below and the start of
    // run_save's callback. A path that forgot it would block saving for good.
    st->saving = true;
    GTask* task = g_task_new(sheet, nullptr, callback, user_data);
    // Taken from the edited object because the worksheet's own name may be out of date: it is
    // empty for a new role and still the old one after a rename. Copied, since the edited object
    // is released when this function returns.
    std::string name = corvane_brennic_meta_model_meta_object_get_name(MO(edited.get()));
    // The statements go once what they change is found unchanged on the server since it was read.
    std::vector<std::string> changed;
    // Stays empty for a new role, which has no earlier state on the server to compare with.
    if (!object_of(sheet).empty()) changed = corvane::brennic::transform::changed_items(MO(st->loaded.get()), MO(edited.get()));
    // The list has to outlive this function, and a std::function must be copyable; sharing the
    // ownership satisfies both.
    auto held = std::make_shared<corvane::StrV>(std::move(list));
    // Of the three continuations, the first reads the role again, the second runs the statements,
    // and the third ends the save with an error before anything was executed.
    editor::go_unless_changed_on_server(SHEET(sheet), MO(st->loaded.get()), changed,
        [sheet](auto done) { read_role(sheet, std::move(done)); },
        [sheet, task, name, report, held] { run_save(sheet, task, held->get(), name, report); },
        [sheet, task](const GError* error) {
            state(sheet)->saving = false;
            editor::save_failed(task, error);
        });
}

void run_save(Sheet* sheet, GTask* task, gchar** list, const std::string& name, std::function<void(const char*)> report) {
    editor::run_statements(GTK_WIDGET(sheet), connection_of(sheet), list, true, [sheet, task, name, report](const GError* error, int) {
        // Cleared before the outcome is examined, so both the failed and the successful path leave
        // the editor able to save again.
        state(sheet)->saving = false;
        if (error) {
            // Nothing was applied: the pages keep the edits and the worksheet stays modified.
            report(error->message);
            editor::save_failed(task, error);
            return;
        }
        // From now on the editor edits the role it saved, as the catalogue holds it.
        editor::retarget(SHEET(sheet), database_of(sheet), schema_of(sheet), name);
        // Must follow retarget, because real_load decides by the worksheet's name. With a new role
        // "app", loading under the old empty name would show an empty object; under "app" it reads
        // the saved role. That reading also becomes the old side for the next save.
        corvane_interface_objects_worksheet_load(SHEET(sheet), [](GObject* source, GAsyncResult* result, gpointer data) {
            corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
            editor::save_succeeded(SHEET(source), static_cast<GTask*>(data));
        }, task);
    });
}

// The page set-up (initialize_async of both editors): the loaded object, the vendor's pages and SQL
// maker, the pages initialized one after another (the SQL Preview among them), then the load (the
// role editor starts it; the user editor waits for it, and loads only an existing user). `task`
// completes when the set-up has run.
void set_up(gpointer sheet, GTask* task) {
    // The task is owned here, so an early return releases it. On the full path the ownership moves
    // into the last callback.
    auto done = adopt(task);
    auto* connection = connection_of(sheet);
    std::string database_text = database_of(sheet), schema_text = schema_of(sheet), object_text = object_of(sheet), extend_text = extend_of(sheet);
    const char* database = database_text.c_str();
    const char* schema = schema_text.c_str();
    const char* extend = extend_text.c_str();
    // Without a connection there are no pages, no loaded object and no SQL maker; the task still
    // completes.
    if (!connection) {
        g_task_return_boolean(done.get(), TRUE);
        return;
    }
    auto* st = state(sheet);
    const bool user = is_user(sheet);
    // Must come before the actions are made: has_actions is taken elsewhere as proof that this
    // object exists.
    st->loaded = adopt(new_object(sheet, object_text));
    std::string provider = editor::provider_of(connection);
    GeeHashMap* supported = nullptr;
    corvane::Error error;
    if (user) {
        corvane_interface_objects_user_factory_build_pages(book_of(sheet), provider.c_str(), extend);
        st->user_actions = adopt(corvane_interface_objects_user_factory_build_action(provider.c_str()));
        if (st->user_actions) {
            // The maker needs its connection and database before it is asked for the privileges.
            corvane_interface_objects_iuser_actions_initialize(st->user_actions.get(), connection, database, schema, nullptr, nullptr);
            supported = corvane_interface_objects_iuser_actions_load_supported_privileges(st->user_actions.get(), error.out());
        }
    } else {
        corvane_interface_objects_role_factory_build_pages(book_of(sheet), provider.c_str(), extend);
        st->role_actions = adopt(corvane_interface_objects_role_factory_build_action(provider.c_str()));
        if (st->role_actions) {
            corvane_interface_objects_irole_actions_initialize(st->role_actions.get(), connection, database, schema, nullptr, nullptr);
            supported = corvane_interface_objects_irole_actions_load_supported_privileges(st->role_actions.get(), error.out());
        }
    }
    // The set-up ends here: the pages are not initialized and no load starts. The error goes to
    // the log, and the task completes with TRUE all the same.
    if (error) {
        g_warning("file %s: line %d: uncaught error: %s (%s, %d)", __FILE__, __LINE__, error->message, g_quark_to_string(error->domain), error->code);
        g_task_return_boolean(done.get(), TRUE);
        return;
    }
    // Null when there is no SQL maker. The page callback captures this reference, so the map lives
    // until the last page has been visited.
    auto privileges = adopt(supported);
    // The condition groups as (user and extend is "login"). A user editor opened with "login" gets
    // "SERVER"; a user editor with another value, and the role editor with any value, gets
    // "DATABASE".
    std::string scope = user && std::string(extend) == "login" ? "SERVER" : "DATABASE";
    editor::initialize_in_turn(G_OBJECT(sheet), editor::work_pages(book_of(sheet)), connection, database, schema,
        [sheet, privileges, scope](CorvaneInterfaceObjectsWorkPage* page) {
            editor::follow_pages(SHEET(sheet), {page});
            // Pages are asked for the interfaces they implement, so a page without privileges or
            // permissions passes through untouched.
            if (CORVANE_INTERFACE_OBJECTS_IS_IPRIVILEGE_SUPPORT(page) && privileges)
                corvane_interface_objects_iprivilege_support_support(CORVANE_INTERFACE_OBJECTS_IPRIVILEGE_SUPPORT(page), privileges.get());
            if (CORVANE_INTERFACE_OBJECTS_IS_IPERMISSION_SUPPORT(page))
                corvane_interface_objects_ipermission_support_support(CORVANE_INTERFACE_OBJECTS_IPERMISSION_SUPPORT(page), scope.c_str());
        },
        [sheet, user, task = done.release()] {
            editor::show_first_tab(book_of(sheet));
            // The role editor starts the load of a new role's empty object too, and does not wait for
            // it; the user editor loads only existing users, and waits.
            if (!user) {
                corvane_interface_objects_worksheet_load(SHEET(sheet), nullptr, nullptr);
                // Completes at once, so for a role the end of the set-up does not mean that its
                // data has arrived.
                editor::complete_task(task);
            } else if (!object_of(sheet).empty()) {
                // Here the task travels on as callback data and completes after the load, whether
                // or not that load succeeded.
                corvane_interface_objects_worksheet_load(SHEET(sheet), [](GObject* source, GAsyncResult* result, gpointer data) {
                    corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
                    editor::complete_task(static_cast<GTask*>(data));
                }, task);
            } else {
                editor::complete_task(task);
            }
        });
}

// An empty object name is valid and opens a new role, whereas a null argument makes the call
// return before anything is set.
void real_initialize(Sheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    g_return_if_fail(extend != NULL);
    // Has to run first: it gives the worksheet the connection and names that set_up reads back
    // through connection_of, database_of and the other getters.
    parent_sheet_class(sheet)->initialize(sheet, connection, database, schema, object, extend);
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
    // Started without a callback, so initialize returns while the pages may still be in
    // preparation.
    if (is_user(sheet)) corvane_interface_objects_user_view_initialize_async(CORVANE_INTERFACE_OBJECTS_USER_VIEW(sheet), nullptr, nullptr);
    else corvane_interface_objects_role_view_initialize_async(CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(sheet), nullptr, nullptr);
}

void dispose_editor(GObject* obj, GType type) { editor::dispose_editor(obj, type, parent_object_class(obj)); }

// The editor's own state goes before the parent's finalize, while the instance is still whole.
// Destroying it releases the loaded object and the SQL maker.
void finalize_editor(GObject* obj) {
    GObjectClass* parent = parent_object_class(obj);
    corvane::priv_destroy(state(obj));
    parent->finalize(obj);
}

// Fills the slots both editors share. They find the editor's kind from the instance, so one set of
// functions serves both classes. The dispose slot is set in each class_init because it needs the
// concrete type.
void setup_class(gpointer klass, const char* resource, GType type) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize_editor;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template names these two widget types as text. A type that is not registered yet could
    // not be found when the template is built.
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, resource);
    // Offsets of the role view are used for both classes, as the assertions at the top allow. The
    // toolbar lies in the private area, whose offset differs by type, so each class_init binds it
    // itself.
    gtk_widget_class_bind_template_child_full(wc, "book_main", FALSE, offsetof(CorvaneInterfaceObjectsRoleView, book_main));
    gtk_widget_class_bind_template_child_full(wc, "preview", FALSE, offsetof(CorvaneInterfaceObjectsRoleView, preview));
    // The template refers to the handler by its function name, so renaming the function means
    // changing the .ui resource too.
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
    (void)type;
}

// The order matters: the template writes the toolbar pointer into the private state, so the state
// must be constructed before it and the toolbar used after it.
void init_editor(GtkWidget* widget) {
    corvane::priv_construct(state(widget));
    gtk_widget_init_template(widget);
    corvane_interface_widgets_toolbar_apply_user_setting(state(widget)->toolbar, FALSE);
    // The preview gets a function rather than a text, so the script is made from the pages as they
    // are when it is asked for.
    editor::bind_preview(SHEET(widget), book_of(widget), GTK_WIDGET(preview_of(widget)), [widget] {
        corvane::CString text(make_text(widget, nullptr));
        return std::string(corvane::str_or(text.get()));
    });
    // Lets the editor compare its pages with the loaded role, so edits that have been undone can
    // be recognized as no change.
    editor::measure_edits(SHEET(widget), book_of(widget), [widget] { return as_read(widget); });
}

}  // namespace

static void corvane_interface_objects_role_view_class_init(CorvaneInterfaceObjectsRoleViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    corvane::ui::worksheet_class_names_no_schema(G_TYPE_FROM_CLASS(klass));
    setup_class(klass, "/org/gnome/Corvane/gtk/Objects/Role/role.ui", CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW);
    gtk_widget_class_bind_template_child_private(GTK_WIDGET_CLASS(klass), CorvaneInterfaceObjectsRoleView, toolbar);
    // The slot is a plain function pointer, so this lambda captures nothing and names its type
    // outright.
    G_OBJECT_CLASS(klass)->dispose = [](GObject* obj) { dispose_editor(obj, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW); };
}
static void corvane_interface_objects_role_view_init(CorvaneInterfaceObjectsRoleView* self) { init_editor(GTK_WIDGET(self)); }

static void corvane_interface_objects_user_view_class_init(CorvaneInterfaceObjectsUserViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    corvane::ui::worksheet_class_names_no_schema(G_TYPE_FROM_CLASS(klass));
    setup_class(klass, "/org/gnome/Corvane/gtk/Objects/User/user.ui", CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW);
    gtk_widget_class_bind_template_child_private(GTK_WIDGET_CLASS(klass), CorvaneInterfaceObjectsUserView, toolbar);
    G_OBJECT_CLASS(klass)->dispose = [](GObject* obj) { dispose_editor(obj, CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW); };
}
static void corvane_interface_objects_user_view_init(CorvaneInterfaceObjectsUserView* self) { init_editor(GTK_WIDGET(self)); }

// Gives an editor without a connection; its pages appear once initialize has been called.
CorvaneInterfaceObjectsRoleView* corvane_interface_objects_role_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW));
}

CorvaneInterfaceObjectsUserView* corvane_interface_objects_user_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_USER_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW));
}

gchar* corvane_interface_objects_role_view_make(CorvaneInterfaceObjectsRoleView* self, CorvaneBrennicMetaModelMetaRole** role) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_ROLE_VIEW(self), nullptr);
    return make_text(self, role);
}

// make_text writes a MetaRole pointer, so the result is received in one and cast afterwards. The
// cast holds because new_object makes a MetaUser for this view.
gchar* corvane_interface_objects_user_view_make(CorvaneInterfaceObjectsUserView* self, CorvaneBrennicMetaModelMetaUser** user) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_USER_VIEW(self), nullptr);
    MetaRole* role = nullptr;
    gchar* text = make_text(self, &role);
    // The reference goes to the caller if one was asked for and is dropped here otherwise. The
    // caller gets null if the script was refused before the edited user was made.
    if (user) *user = role ? CORVANE_BRENNIC_META_MODEL_META_USER(role) : nullptr;
    else if (role) g_object_unref(role);
    return text;
}

namespace {
// set_up takes over the new task's reference, so nothing is released here.
void start_set_up(gpointer self, GAsyncReadyCallback callback, gpointer user_data) { set_up(self, g_task_new(self, nullptr, callback, user_data)); }
// Collects the task's result and discards it, since set_up reports its problems elsewhere.
void end_set_up(GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}
}  // namespace

// The callback may come before the role's data is loaded, because set_up does not wait for that
// load.
void corvane_interface_objects_role_view_initialize_async(CorvaneInterfaceObjectsRoleView* self, GAsyncReadyCallback callback,
                                                          gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_ROLE_VIEW(self));
    start_set_up(self, callback, user_data);
}

void corvane_interface_objects_role_view_initialize_finish(CorvaneInterfaceObjectsRoleView* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_ROLE_VIEW(self));
    end_set_up(result);
}

// Unlike the role editor's version, this completes for an existing user after the load has ended;
// for a new user it completes once the pages are initialized.
void corvane_interface_objects_user_view_initialize_async(CorvaneInterfaceObjectsUserView* self, GAsyncReadyCallback callback,
                                                          gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_USER_VIEW(self));
    start_set_up(self, callback, user_data);
}

void corvane_interface_objects_user_view_initialize_finish(CorvaneInterfaceObjectsUserView* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_USER_VIEW(self));
    end_set_up(result);
}
