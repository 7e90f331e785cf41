/*
 * Edits one database trigger in a worksheet: its stored definition is read into a MetaTrigger,
 * spread over the pages, and gathered from them again whenever a script, a comparison or a save
 * needs it. Two snapshots carry the state, the trigger as read and the trigger as the pages gave
 * it back right after. Preview, modified mark and save plan compare the pages with the second one,
 * so whatever the pages write differently by themselves is no edit. The order matters: pages are
 * created and initialized first, then loaded, and only then is the second snapshot taken.
 */
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/trigger_actions.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace {
using Page = CorvaneInterfaceObjectsWorkPage;
using MetaTrigger = CorvaneBrennicMetaModelMetaTrigger;
}  // namespace

// These are C++ members inside memory that GObject allocates, so init has to construct them and
// finalize has to destroy them explicitly. The two snapshots are replaced together at the end of a
// load.
struct CorvaneInterfaceObjectsTriggerViewPrivate {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;  // template child
    // Both stay null when the provider is not PostgreSQL, so code that uses them tests them first.
    corvane::Ref<Page> general, comment;
    corvane::Ref<MetaTrigger> loaded;  // the stored trigger (FILLED when it was read)
    corvane::Ref<MetaTrigger> shown;   // the same as the pages showed it then: a save sends what differs from it
    // PostgreSQL trigger names are unique only within one table. This name goes into the next read
    // to pick the right trigger among namesakes in the schema; it is empty before the first load.
    std::string target;  // the relation of the trigger edited (after a load or a save)
    // Set once by initialize. It lets make_plan accept a named trigger that has never been read.
    bool opened_new = false;  // opened without a name: a trigger to create
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsTriggerView, corvane_interface_objects_trigger_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsTriggerView, corvane_interface_objects_trigger_view)

namespace {
using Self = CorvaneInterfaceObjectsTriggerView;
using Sheet = CorvaneInterfaceObjectsWorksheet;
using corvane::adopt;
using corvane::Ref;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::connection_of, editor::to_vector;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
#define PARENT CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_trigger_view_parent_class)

// Building a std::string from a null pointer is undefined, so null becomes the empty string.
std::string str(const char* s) { return s ? s : ""; }

// The pages that exist, General before Comment, as borrowed pointers. Without pages the list is
// empty, and loading or saving them then touches nothing.
std::vector<Page*> pages_of(Self* self) {
    std::vector<Page*> out;
    for (auto* p : {priv(self)->general.get(), priv(self)->comment.get()})
        if (p) out.push_back(p);
    return out;
}

// A non-null object is not enough: it must also carry the FILLED mark, otherwise its fields are
// only the names it was created with.
bool is_loaded(Self* self) {
    auto* p = priv(self);
    return p->loaded && g_object_get_data(G_OBJECT(p->loaded.get()), "FILLED");
}

using Plan = corvane::ui::trigger_editor::Plan;

}  // namespace

namespace corvane::ui::trigger_editor {

// The trigger the pages describe, named as the worksheet ("Untitled" without a name), in the
// enabled state the stored one has (no page shows it).
Ref<MetaTrigger> edited_trigger(Self* self) {
    auto* p = priv(self);
    std::string object = object_of(self);
    // A new object on each call, so gathering the pages leaves both snapshots untouched and they
    // can still be compared with the result.
    auto edited = adopt(corvane_brennic_meta_model_meta_trigger_new());
    corvane_brennic_meta_model_meta_object_set_schema(MO(edited.get()), schema_of(self).c_str());
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), object.empty() ? "Untitled" : object.c_str());
    if (is_loaded(self)) {
        GeeHashMap* from = corvane_brennic_meta_model_meta_object_get_attributes(MO(p->loaded.get()));
        // Copied only when the stored trigger has it. A missing value thus stays missing, and a
        // disabled trigger that is made anew keeps its state.
        if (corvane::brennic::meta::map_has(from, "ENABLED"))
            corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(edited.get())), "ENABLED",
                                            corvane::brennic::meta::map_get(from, "ENABLED").c_str());
    }
    editor::save_pages(pages_of(self), MO(edited.get()));
    return edited;
}

// What the user changed of the stored trigger, item by item.
std::vector<std::string> user_changes(Self* self, MetaTrigger* edited) {
    // Without a snapshot the list is empty, which looks the same as no change. Callers therefore
    // test for the snapshot before they trust an empty result.
    auto* p = priv(self);
    return p->shown ? corvane::brennic::transform::changed_items(MO(p->shown.get()), MO(edited)) : std::vector<std::string>{};
}

// Refuses first, then gathers the pages and asks the connection's builder for the statements. When
// the builder refuses, the plan already holds its name and table, so only the return value tells
// whether it may be used.
bool make_plan(Self* self, Plan& plan, GError** error) {
    auto* p = priv(self);
    std::string object = object_of(self);
    if (!object.empty() && !editor::readable(SHEET(self), _("trigger"), error)) return false;
    // A name given at opening promises a stored trigger. If its read failed, the pages do not show
    // what is stored, and going on would build a CREATE from them. An editor opened with an empty
    // name passes, even once the trigger has been named.
    if (!object.empty() && !p->opened_new && !is_loaded(self)) {
        g_set_error(error, g_quark_from_static_string("UI"), -1, _("Trigger %s was not read from the database; reopen the editor to change it."),
                    object.c_str());
        return false;
    }
    // The same fallback as in edited_trigger, so the name that reload_saved looks up is the one
    // the script created.
    plan.name = object.empty() ? "Untitled" : object;
    auto edited = edited_trigger(self);
    plan.table = str(corvane_brennic_meta_model_meta_trigger_get_target(edited.get()));
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
    // A stored trigger changes only where the user changed it: made anew (in the state it is in, with
    // its comment) only when its table or definition changed.
    gchar** list = is_loaded(self) && p->shown
                       ? corvane_brennic_contracts_database_ibuildable_alter_trigger(builder.get(), p->shown.get(), edited.get(), error)
                       : corvane_brennic_contracts_database_ibuildable_build_trigger(builder.get(), edited.get(), error);
    // Only a null list means failure, with the reason in the error. A list without entries is a
    // valid plan that has nothing to run.
    if (!list) return false;
    plan.statements = to_vector(list);
    return true;
}

// Compares three states: the trigger as read, the pages now, and the server now. It returns TRUE
// without asking the server when there is no stored trigger to compare with or the user changed
// nothing.
bool unchanged_on_server(Self* self, GError** error) {
    auto* p = priv(self);
    if (!is_loaded(self) || !p->shown) return true;
    auto edited = edited_trigger(self);
    auto changed = user_changes(self, edited.get());
    if (changed.empty()) return true;
    // Looked up by the name and table it was read under, not by what the pages say now: a user who
    // moved the trigger to another table still has to be checked against the old one.
    auto current = adopt(corvane_brennic_meta_model_meta_trigger_new_with_names(database_of(self).c_str(), schema_of(self).c_str(),
                                                                                 str(corvane_brennic_meta_model_meta_object_get_name(MO(p->loaded.get()))).c_str()));
    corvane_brennic_meta_model_meta_trigger_set_target(current.get(), corvane_brennic_meta_model_meta_trigger_get_target(p->loaded.get()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    // This read is synchronous, unlike the one in real_load, because the save needs the answer
    // before it goes on. If it fails, the save is ended here and the user is told, so the caller
    // only has to stop.
    if (!corvane_brennic_contracts_database_iadaptable_fill_meta_trigger(adapter.get(), current.get(), error)) {
        editor::end_save(SHEET(self));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error && *error ? (*error)->message : "", "");
        return false;
    }
    // The trigger as read is used here, not the one the pages gave back: both sides then come
    // straight from the server and differ only by what happened there. The user's changed items
    // are passed along to limit the check to what this save would write.
    auto conflicts = corvane::brennic::transform::conflicting_items(MO(p->loaded.get()), MO(current.get()), changed);
    return editor::unchanged_on_server(SHEET(self), corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self))), conflicts, error);
}

}  // namespace corvane::ui::trigger_editor

namespace {
using corvane::ui::trigger_editor::make_plan;

// The pointers borrow from the strings of the list, which must outlive the result and stay
// unmodified. A null closes the array for C callers, so two statements give three entries.
std::vector<const gchar*> c_list(const std::vector<std::string>& list) {
    std::vector<const gchar*> out;
    for (const auto& s : list) out.push_back(s.c_str());
    out.push_back(nullptr);
    return out;
}

// The template finds this handler by its name, so renaming it means changing trigger.ui as well.
void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, Self* self) { editor::switch_page(SHEET(self), page_num); }

// ---- Worksheet slots ------------------------------------------------------------------------------

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(sheet);
    std::string object = object_of(self);
    // A new trigger has nothing to read. The callback is still completed, since a caller such as
    // reload_saved does its next step there.
    if (object.empty() || !connection_of(self)) {
        editor::complete(self, callback, user_data);
        return;
    }
    // Filled apart from the loaded trigger, so a read that fails leaves the earlier snapshots in
    // place. The lambdas below hold references that keep it alive while the worker runs.
    auto fresh = adopt(corvane_brennic_meta_model_meta_trigger_new_with_names(database_of(self).c_str(), schema_of(self).c_str(), object.c_str()));
    corvane_brennic_meta_model_meta_trigger_set_target(fresh.get(), priv(self)->target.c_str());
    // The trigger is read on a worker and only then becomes the loaded one.
    editor::load_object(
        SHEET(self),
        [fresh](CorvaneBrennicContractsDatabaseIAdaptable* adapter, GAsyncReadyCallback done, gpointer data) {
            corvane_brennic_contracts_database_iadaptable_fill_meta_trigger_async(adapter, fresh.get(), done, data);
        },
        corvane_brennic_contracts_database_iadaptable_fill_meta_trigger_finish,
        [self, fresh] {
            // The order counts: edited_trigger takes the enabled state from the loaded trigger and
            // the rest from the pages, so both must be up to date before the second snapshot is
            // taken.
            priv(self)->loaded = fresh;
            priv(self)->target = str(corvane_brennic_meta_model_meta_trigger_get_target(fresh.get()));
            editor::load_pages(pages_of(self), MO(fresh.get()));
            // What the pages make of the trigger as read: the user's change is measured against it.
            priv(self)->shown = corvane::ui::trigger_editor::edited_trigger(self);
        },
        callback, user_data);
}

// The worksheet's save (the toolbar's and the workspace's): a new trigger is named first, then the
// trigger actions' save step runs and its outcome ends this save.
void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    editor::save_through_actions<corvane_interface_actions_trigger_actions_data_view_save, corvane_interface_actions_trigger_actions_data_view_save_finish>(
        sheet, callback, user_data, _("Trigger name"), _("Input new trigger name here"), "trigger", CORVANE_INTERFACE_ACTIONS_TYPE_TRIGGER_ACTIONS);
}

// An empty object name, not a null one, stands for a new trigger; null arguments are turned down
// before anything is set up.
void real_initialize(Sheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    g_return_if_fail(extend != NULL);
    PARENT->initialize(sheet, connection, database, schema, object, extend);
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(sheet);
    auto* p = priv(self);
    // Taken from the name given at opening: "" gives true, "audit_row" gives false.
    p->opened_new = !*object;
    // With another provider no page is added, and the steps below skip the null pages.
    if (editor::provider_of(connection) == "PostgreSQL") {
        p->general = corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_trigger_general_postgre_sql_new()));
        p->comment = corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new()));
        editor::insert_page(self->book_main, GTK_WIDGET(p->general.get()), 0, _("General"), "emblem-system-symbolic");
        editor::insert_page(self->book_main, GTK_WIDGET(p->comment.get()), 1, _("Comment"), "preferences-desktop-accessibility-symbolic");
    }
    // Every edit on every page marks the editor, also one made while the General page still reads
    // its lists (the values it sets itself then are no edits).
    if (p->comment) editor::follow_pages(SHEET(self), {p->comment.get()});
    if (p->general) editor::follow_pages(SHEET(self), {p->general.get()});
    std::vector<Page*> initialized;
    if (p->general) initialized.push_back(p->general.get());
    // The load waits for the end of the initialization, so the stored values arrive on a General
    // page that already has its lists. No callback is passed because nothing waits for this load.
    editor::initialize_in_turn(G_OBJECT(self), initialized, connection, database, schema, nullptr, [self] {
        editor::show_first_tab(self->book_main);
        if (!object_of(self).empty()) corvane_interface_objects_worksheet_load(SHEET(self), nullptr, nullptr);
    });
}

}  // namespace

static void dispose(GObject* obj) {
    corvane::ui::editor::dispose_editor(obj, CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW, G_OBJECT_CLASS(corvane_interface_objects_trigger_view_parent_class));
}

// The private members go first, because the parent's finalize ends with the instance memory being
// released.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_trigger_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_trigger_view_class_init(CorvaneInterfaceObjectsTriggerViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder looks up the template's classes by name, so both types must be registered before
    // the template is parsed.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Trigger/trigger.ui");
    // The bound names must match the ids in trigger.ui.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsTriggerView, book_main);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsTriggerView, editor_preview);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsTriggerView, toolbar);
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
}

static void corvane_interface_objects_trigger_view_init(Self* self) {
    // Must come before the template is set up: constructing the private part sets the toolbar
    // pointer to null and would wipe the child the template has just bound.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(priv(self)->toolbar, FALSE);
    editor::prepare_preview(self->editor_preview);
    // The preview asks for its text through this function, so it shows the script of the pages as
    // they are at that moment, through the same make_plan that a save uses.
    editor::bind_preview(SHEET(self), self->book_main, GTK_WIDGET(self->editor_preview), [self] {
        corvane::CString text(corvane_interface_objects_trigger_view_make(self));
        return std::string(corvane::str_or(text.get()));
    });
    // The pages hold the trigger as it was read when nothing of it differs from what they showed then.
    editor::measure_edits(SHEET(self), self->book_main, [self] {
        // Until both snapshots exist there is nothing to measure against, so a new trigger is
        // never reported as equal to a stored one.
        if (!is_loaded(self) || !priv(self)->shown) return false;
        auto edited = corvane::ui::trigger_editor::edited_trigger(self);
        return corvane::ui::trigger_editor::user_changes(self, edited.get()).empty();
    });
}

CorvaneInterfaceObjectsTriggerView* corvane_interface_objects_trigger_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_TRIGGER_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW));
}

// The refusal becomes part of the returned text, so callers get a string either way and must free
// it with g_free.
gchar* corvane_interface_objects_trigger_view_make(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_VIEW(self), nullptr);
    Plan plan;
    corvane::Error error;
    if (!make_plan(self, plan, error.out())) return g_strdup((editor::script_text(nullptr, error.get()) + "\n").c_str());
    // The array points into the plan's strings; the plan lives until the text has been copied.
    auto list = c_list(plan.statements);
    return g_strdup((editor::script_text(list.data(), nullptr) + "\n").c_str());
}

namespace corvane::ui::trigger_editor {

void show_failure(Self* self, const GError* error) {
    // What failed, in the heading; the server's words below it.
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), _("Failed to save the trigger"), error ? error->message : "");
}

// The table and the name are set before the load starts, since real_load takes both from the
// editor. A trigger moved from one table to another is thus looked up on the new one.
void reload_saved(Self* self, const Plan& plan, std::function<void()> done) {
    priv(self)->target = plan.table;
    editor::retarget(SHEET(self), database_of(self), schema_of(self), plan.name);
    // A C callback carries just one pointer, so the function moves to the heap. The unique_ptr in
    // the callback takes it back and frees it after its single call.
    auto* fn = new std::function<void()>(std::move(done));
    corvane_interface_objects_worksheet_load(SHEET(self), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
        // The load is finished before `done` runs, so `done` finds the pages and snapshots that
        // the load left. It runs however the load ended.
        corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
        (*done)();
    }, fn);
}

}  // namespace corvane::ui::trigger_editor
