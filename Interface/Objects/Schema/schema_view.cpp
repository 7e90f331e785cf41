/*
 * Turns the contents of the schema editor's tabs into SQL and runs it, either to create a schema
 * or to alter one. Control starts in real_initialize, which adds the pages, sets them up and then
 * loads the schema if the worksheet has an object name. Preview, save and the check for unsaved
 * edits all go through make_statements, which compares the pages with the object kept in the
 * private field loaded. A successful load replaces that object, and a successful save ends with
 * another load, so the next comparison starts from what the server then holds. An empty object
 * name means a new schema throughout.
 */
#include "Interface/Objects/Schema/schema_view.hpp"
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
#include "Interface/Objects/Schema/schema_page_general.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Widgets/toolbar.hpp"

struct CorvaneInterfaceObjectsSchemaViewPrivate {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;  // template child
    // Holds only the database and object names between real_initialize and the first successful
    // load. A failed load leaves the previous object in place.
    corvane::Ref<CorvaneBrennicMetaModelMetaSchema> loaded;  // the old side of alter_schema
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsSchemaView, corvane_interface_objects_schema_view,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsSchemaView, corvane_interface_objects_schema_view)

namespace {
using Self = CorvaneInterfaceObjectsSchemaView;
using Sheet = CorvaneInterfaceObjectsWorksheet;
using MetaSchema = CorvaneBrennicMetaModelMetaSchema;
using corvane::adopt;
using corvane::Ref;
using corvane::retain;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::connection_of;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
// The parent class pointer is filled in by the G_DEFINE macro's class initialisation, so this is
// usable only from code that runs after it, such as the slots.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_schema_view_parent_class)


// The edited schema as a statement list, or NULL with the reason.
gchar** make_statements(Self* self, Ref<MetaSchema>& edited, GError** error) {
    auto* p = priv(self);
    std::string object = object_of(self);
    // A new schema skips both checks below because it has no server state to compare with.
    if (!object.empty() && !editor::readable(SHEET(self), _("schema"), error)) return nullptr;
    // The object from real_initialize carries names only. Comparing the pages with it would treat
    // properties nobody has read as the schema's real ones, so an object without the "FILLED" mark
    // is refused.
    if (!object.empty() && !g_object_get_data(G_OBJECT(p->loaded.get()), "FILLED")) {
        g_set_error(error, g_quark_from_static_string("UI"), -1, _("Schema %s was not read from the database; reopen the editor to change it."),
                    object.c_str());
        return nullptr;
    }
    // A refusal above leaves edited null, while a refusal by the builder further down still hands
    // the edited object back. Callers must therefore judge success by the returned list and not by
    // edited.
    edited = adopt(corvane_brennic_meta_model_meta_schema_new());
    corvane_brennic_meta_model_meta_object_set_schema(MO(edited.get()), schema_of(self).c_str());
    // This name is only a starting value. It has to be set before save_pages, so that the name
    // typed in the General page replaces it.
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), object.empty() ? "Untitled" : object.c_str());
    editor::save_pages(editor::work_pages(self->book_main), MO(edited.get()));
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
    // With the object name "" the statements are built from edited alone. With "sales" they are
    // the difference between loaded and edited, and may be an empty list when nothing differs.
    if (object.empty()) return corvane_brennic_contracts_database_ibuildable_build_schema(builder.get(), edited.get(), TRUE, error);
    return corvane_brennic_contracts_database_ibuildable_alter_schema(builder.get(), p->loaded.get(), edited.get(), error);
}

void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, Self* self) { editor::switch_page(SHEET(self), page_num); }

// The schema of the worksheet's names as the server has it now, in a fresh object.
void read_schema(Self* self, std::function<void(CorvaneBrennicMetaModelMetaObject*, const GError*)> done) {
    auto fresh = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database_of(self).c_str(), object_of(self).c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    // Keeps the object and the continuation alive on the heap while the read is under way, since
    // read_schema returns before it ends.
    struct Read {
        Ref<MetaSchema> fresh;
        std::function<void(CorvaneBrennicMetaModelMetaObject*, const GError*)> done;
    };
    auto* read = new Read{fresh, std::move(done)};
    corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), fresh.get(), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes the heap record back, so it is freed on both outcomes once done has returned.
            // The object or error passed to done is borrowed for that call, and a receiver that
            // needs it longer must take its own reference.
            std::unique_ptr<Read> read(static_cast<Read*>(data));
            corvane::Error error;
            if (corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                     result, error.out()))
                read->done(MO(read->fresh.get()), nullptr);
            else
                read->done(nullptr, error.get());
        }, read);
}

// Whether the pages hold the schema as it was read: a save would send nothing.
bool as_read(Self* self) {
    // A new schema was never read, so it cannot count as unchanged.
    if (object_of(self).empty()) return false;
    Ref<MetaSchema> edited;
    corvane::Error error;
    corvane::StrV list(make_statements(self, edited, error.out()));
    // A refusal and an empty list differ here: a null list gives false, a list holding only the
    // closing NULL gives true, and a list with one statement gives false.
    return list && !list.get()[0];
}

// ---- Worksheet slots ------------------------------------------------------------------------------

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(sheet);
    std::string object = object_of(self);
    // Nothing exists to read for a new schema, but the caller's callback must still be completed.
    if (object.empty()) {
        editor::complete(self, callback, user_data);
        return;
    }
    // A fresh object is filled on the worker and only then becomes the loaded one, so a preview made
    // meanwhile never reads it half filled.
    auto fresh = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database_of(self).c_str(), object.c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // The task gets a reference of its own, which it drops together with its data, so the object
    // outlives this function's local one.
    g_task_set_task_data(task, fresh.dup(), g_object_unref);
    corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), fresh.get(), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes over the task reference passed as user data. The task in turn holds the view
            // and the fresh object, so both plain pointers below stay valid until this callback
            // returns.
            auto task = adopt(static_cast<GTask*>(data));
            auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(g_task_get_source_object(task.get()));
            auto* fresh = static_cast<MetaSchema*>(g_task_get_task_data(task.get()));
            corvane::Error error;
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                      result, error.out())) {
                // On failure neither loaded nor the pages are touched, so what the editor showed
                // before remains.
                editor::load_ended(SHEET(self), false);
                corvane::CString text(g_strdup_printf(_("Failed to dump schema: %s"), error ? error->message : ""));
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            } else {
                editor::load_ended(SHEET(self), true);
                // The view needs its own reference here, because the task releases its one when it
                // goes.
                priv(self)->loaded = retain(fresh);
                editor::load_pages(editor::work_pages(self->book_main), MO(fresh));
                // Comes after load_pages, so that a "changed" emitted while the fields are being
                // filled does not leave the worksheet marked as modified.
                panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
            }
            // The result is TRUE on both paths. It says that the load has ended, and a failure is
            // told through load_ended and the message box instead.
            g_task_return_boolean(task.get(), TRUE);
        }, task);
}

void run_save(Self* self, GTask* task, gchar** list, const std::string& name, const std::string& old_name);

void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(sheet);
    corvane::Error error;
    Ref<MetaSchema> edited;
    corvane::StrV list;
    // Statements are built only if the save may begin. Either refusal leaves through refuse_save,
    // before a task exists.
    bool started = editor::begin_save(sheet, false, error.out());
    if (started) list = corvane::StrV(make_statements(self, edited, error.out()));
    if (!started || !editor::planned(sheet, bool(list), error.get())) {
        editor::refuse_save(sheet, callback, user_data, error.get());
        return;
    }
    // The task holds a reference to the view, which is what lets the closures below capture self
    // as a plain pointer across the asynchronous steps.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    std::string name = corvane_brennic_meta_model_meta_object_get_name(MO(edited.get()));
    // Remembered now because run_save later changes the worksheet's object name. When "sales" is
    // renamed to "sales2", name is "sales2" and old_name is "sales"; for a new schema old_name is
    // empty.
    std::string old_name = object_of(self);
    // The statements go once what they change is found unchanged on the server since it was read.
    std::vector<std::string> changed;
    if (!old_name.empty()) changed = corvane::brennic::transform::changed_items(MO(priv(self)->loaded.get()), MO(edited.get()));
    // The statements must outlive this function, as they run only after the server has been read
    // again. The closure shares ownership and lends run_save the bare array.
    auto held = std::make_shared<corvane::StrV>(std::move(list));
    editor::go_unless_changed_on_server(SHEET(self), MO(priv(self)->loaded.get()), changed,
        [self](auto done) { read_schema(self, std::move(done)); },
        [self, task, name, old_name, held] { run_save(self, task, held->get(), name, old_name); },
        [task](const GError* error) { editor::save_failed(task, error); });
}

void run_save(Self* self, GTask* task, gchar** list, const std::string& name, const std::string& old_name) {
    editor::run_statements(GTK_WIDGET(self), connection_of(self), list, true, [self, task, name, old_name](const GError* error, int) {
        // Placed ahead of the error test so that both outcomes pass through it.
        editor::end_save(SHEET(self));
        if (error) {
            // Nothing was applied: the pages keep the edits and the worksheet stays modified. The
            // note says what failed; the server's message is its body.
            corvane::CString text(g_strdup_printf(_("Failed to save schema: %s"), error->message));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            editor::save_failed(task, error);
            return;
        }
        // From now on the editor edits the schema it saved, and the tree shows it so.
        editor::retarget(SHEET(self), database_of(self), name, name);
        // By now object_of gives the new name, so the old one has to come from the captured copy.
        editor::schema_saved(GTK_WIDGET(self), database_of(self), old_name, name);
        // The save is reported as succeeded only after this reload. The callback is a plain C
        // function that cannot capture anything, so the task travels as its user data.
        corvane_interface_objects_worksheet_load(SHEET(self), [](GObject* source, GAsyncResult* result, gpointer data) {
            corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
            editor::save_succeeded(SHEET(source), static_cast<GTask*>(data));
        }, task);
    });
}

void real_initialize(Sheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    // Null is rejected for each argument, but an empty object is valid and selects the new-schema
    // mode.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    g_return_if_fail(extend != NULL);
    // Must come first: the connection and names read back from the worksheet below are those the
    // parent has stored.
    PARENT->initialize(sheet, connection, database, schema, object, extend);
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
    auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(sheet);
    // The pages are set up on the main loop, one after another.
    priv(self)->loaded = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database, object));
    std::string provider = editor::provider_of(connection);
    // Other providers get neither of these two pages. Positions 0 and 1 put them ahead of the tab
    // the template supplies, which keeps the preview last.
    if (provider == "PostgreSQL" || provider == "SQLServer") {
        editor::insert_page(self->book_main, GTK_WIDGET(corvane_interface_objects_schema_page_general_new()), 0, _("General"),
                            "emblem-system-symbolic");
        editor::insert_page(self->book_main, GTK_WIDGET(corvane_interface_objects_comment_page_new()), 1, _("Comment"),
                            "corvane-object-comment");
    }
    // Loading waits for the last step because the General page can show an owner only once its
    // owner list is filled. No callback is given to that load, as its failure is reported by
    // real_load itself.
    editor::initialize_in_turn(G_OBJECT(self), editor::work_pages(self->book_main), connection, database, schema,
        [self](CorvaneInterfaceObjectsWorkPage* page) { editor::follow_pages(SHEET(self), {page}); },
        [self] {
            editor::show_first_tab(self->book_main);
            if (!object_of(self).empty()) corvane_interface_objects_worksheet_load(SHEET(self), nullptr, nullptr);
        });
}
}  // namespace

static void dispose(GObject* obj) {
    corvane::ui::editor::dispose_editor(obj, CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, G_OBJECT_CLASS(corvane_interface_objects_schema_view_parent_class));
}

static void finalize(GObject* obj) {
    // GObject frees the private memory without running C++ destructors, so the reference in loaded
    // would leak without this call. It is the counterpart of priv_construct in the instance init.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_schema_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_schema_view_class_init(CorvaneInterfaceObjectsSchemaViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    corvane::ui::worksheet_class_names_no_schema(G_TYPE_FROM_CLASS(klass));
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to widget types by name, and GtkBuilder can resolve only registered
    // ones, so both are registered before a template is instantiated.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Schema/schema.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsSchemaView, book_main);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsSchemaView, editor_preview);
    // Needs the private variant because toolbar lives in the private struct. In all three bindings
    // the field name must equal the child's id in the template.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsSchemaView, toolbar);
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
}

static void corvane_interface_objects_schema_view_init(Self* self) {
    // Has to precede the template, which stores the toolbar pointer in this struct. Constructing
    // afterwards would reset it to null.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(priv(self)->toolbar, FALSE);
    editor::prepare_preview(self->editor_preview);
    // The preview shows the same text that the public make function returns, so a refusal to build
    // appears there as an SQL comment.
    editor::bind_preview(SHEET(self), self->book_main, GTK_WIDGET(self->editor_preview), [self] {
        corvane::CString text(corvane_interface_objects_schema_view_make(self, nullptr));
        return std::string(corvane::str_or(text.get()));
    });
    editor::measure_edits(SHEET(self), self->book_main, [self] { return as_read(self); });
}

CorvaneInterfaceObjectsSchemaView* corvane_interface_objects_schema_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_SCHEMA_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW));
}

gchar* corvane_interface_objects_schema_view_make(Self* self, CorvaneBrennicMetaModelMetaSchema** schema) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_VIEW(self), nullptr);
    // Cleared first, so the caller reads null and not a stale pointer if make_statements refuses
    // before it has created the object.
    if (schema) *schema = nullptr;
    Ref<MetaSchema> edited;
    corvane::Error error;
    corvane::StrV list(make_statements(self, edited, error.out()));
    std::string text = editor::script_text(list.get(), error.get()) + "\n";
    // Passes the only local reference to the caller, who must release it. Without an out
    // parameter, edited is dropped on return.
    if (schema) *schema = edited.release();
    return g_strdup(text.c_str());
}
