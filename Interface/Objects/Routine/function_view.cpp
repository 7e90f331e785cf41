/*
 * Runs the editor tab for a PostgreSQL function or procedure, from reading the routine to
 * previewing, testing and saving it. Initialization creates the pages, prepares them one after
 * another and then loads, which fills a fresh object from the catalogue and hands it to the pages.
 * Edits live in the pages alone: preview, save and the check for changes each have the pages write
 * themselves into a new object and compare it with the one they produced right after the load. The
 * identity arguments decide whether the routine is created or altered, so load, preview and save
 * share them. A procedure editor is the same class with a different way of creating its pages.
 */
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Helpers/routine_save.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/routine_text.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/routine_actions.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"
#include "Interface/Objects/Routine/function_general_postgresql.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Repository/repository_services.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace {
using Page = CorvaneInterfaceObjectsWorkPage;
using Function = CorvaneBrennicMetaModelMetaFunction;
}  // namespace

// Holds C++ members with constructors, which GObject's zeroed instance memory does not run, so the
// struct is built in instance init and destroyed in finalize. The template children are plain
// pointers filled in when the template is instantiated; the pages and the two routine objects are
// counted references.
struct CorvaneInterfaceObjectsFunctionViewPrivate {
    GtkPaned* paned = nullptr;                                  // template child
    CorvaneInterfaceWidgetsColorTextView* editor_message = nullptr;  // template child
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;          // template child
    GtkWidget* button_debug = nullptr;                          // template child
    GtkNotebook* book_main = nullptr;                           // template child
    GtkNotebook* book_output = nullptr;                         // template child
    CorvaneInterfaceEditorCodeView* editor_preview = nullptr;   // template child
    // All three stay null until the pages are created, and for good when the provider is not
    // PostgreSQL. Code that uses them has to allow for that.
    corvane::Ref<Page> definition, advanced, comment;
    corvane::Ref<Function> loaded;  // the routine as read from the catalogue (FILLED when it was)
    // Comparing edits with this rather than with the loaded object keeps a difference in how the
    // pages spell something from counting as a user change.
    corvane::Ref<Function> shown;   // the same as the pages showed it then: a save sends what differs from it
    // An empty string is not the same as no value: the first stands for a stored routine without
    // arguments, the second for one that has no known identity yet.
    std::optional<std::string> stored_arguments;  // the stored routine's identity; none for a new one
    bool opened_new = false;  // opened without a name: a routine to create
};

// Declared ahead because the type definition below names it, while its body needs the helpers that
// follow.
static void iview_executable_init(CorvaneInterfaceContractsIViewExecutableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsFunctionView, corvane_interface_objects_function_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET,
                        G_ADD_PRIVATE(CorvaneInterfaceObjectsFunctionView)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IVIEW_EXECUTABLE, iview_executable_init))

struct _CorvaneInterfaceObjectsProcedureView {
    // Adds no state of its own, so the private data, the casts and the functions of the function
    // editor work on a procedure editor unchanged. The parent has to be the first member for
    // GObject casts to hold.
    CorvaneInterfaceObjectsFunctionView parent_instance;
};
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsProcedureView, corvane_interface_objects_procedure_view, CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW)

namespace {
using Self = CorvaneInterfaceObjectsFunctionView;
using Sheet = CorvaneInterfaceObjectsWorksheet;
using corvane::adopt;
using corvane::Ref;
using corvane::retain;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::connection_of;
namespace meta = corvane::brennic::meta;
#define SELF(o) CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(o)
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
// Resolves to the worksheet class even when the instance is a procedure editor, since the variable
// belongs to the function view's type. Chaining up through the instance's own class would call the
// same override again.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_function_view_parent_class)

// GObject reserves property id 0, so real ids start at 1. Only the definition property is
// installed by this class; the others override properties that come with the executable view
// interface.
enum { PROP_0, PROP_DEFINITION, PROP_BOOK_RESULTS, PROP_VIEW_EDITOR, PROP_VIEW_PANED, PROP_VIEW_MESSAGE, N_PROPS };

CorvaneInterfaceObjectsFunctionViewPrivate* priv(Self* self) {
    return static_cast<CorvaneInterfaceObjectsFunctionViewPrivate*>(corvane_interface_objects_function_view_get_instance_private(self));
}


// The options the pages don't show, carried from the loaded routine into each save.
const char* const kCarried[] = {"VOLATILITY", "STRICT", "PARALLEL", "COST", "ROWS", "LEAKPROOF", "SET"};

// Returns borrowed pointers in tab order and leaves out pages that don't exist, so the result is
// empty before the pages are created or for another provider. Callers can loop over it without
// null checks.
std::vector<Page*> pages_of(Self* self) {
    std::vector<Page*> out;
    for (auto* p : {priv(self)->definition.get(), priv(self)->advanced.get(), priv(self)->comment.get()})
        if (p) out.push_back(p);
    return out;
}

// A new MetaFunction named as the worksheet ("Untitled" without a name), with the carried options;
// the pages are written into it, the definition page with or without the test values.
Ref<Function> edited_function(Self* self, bool with_values) {
    auto* p = priv(self);
    std::string name = object_of(self);
    auto function = adopt(corvane_brennic_meta_model_meta_function_new_with_names(database_of(self).c_str(), schema_of(self).c_str(),
                                                                                   name.empty() ? "Untitled" : name.c_str()));
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(MO(function.get()));
    if (p->loaded) {
        GeeHashMap* from = corvane_brennic_meta_model_meta_object_get_attributes(MO(p->loaded.get()));
        // A key is copied only when the loaded routine has it, so the new object gains no option
        // that the original lacked and the comparison of the two sees no difference there.
        for (const char* key : kCarried)
            if (meta::map_has(from, key)) meta::map_set(attributes, key, meta::map_get(from, key).c_str());
    }
    // Every page is written each time: a page left untouched since the load still holds what the
    // routine has (its owner, language, security).
    for (Page* page : pages_of(self)) {
        // Only the definition page has test values to write. They are wanted for running the
        // routine; the preview, the saved object and the comparison leave them out, so a changed
        // test value is not a change to the routine.
        if (with_values && page == p->definition.get() && CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(page))
            corvane_interface_objects_imockable_save_with_value(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(page), function.get());
        else
            corvane_interface_objects_work_page_save(page, MO(function.get()));
    }
    return function;
}

// The returned list is borrowed from the definition page, and null when there is no such page.
// Replacing an item in it changes what the page holds.
GListStore* parameter_store(Self* self) {
    Page* definition = priv(self)->definition.get();
    return definition && CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(definition)
               ? corvane_interface_objects_imockable_get_store(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(definition))
               : nullptr;
}

std::vector<std::string> parameter_texts(Self* self) {
    std::vector<std::string> out;
    GListStore* store = parameter_store(self);
    for (guint i = 0; store && i < g_list_model_get_n_items(G_LIST_MODEL(store)); i++) {
        Ref<GObject> item = adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(store), i)));
        // An item that is not a string still yields an empty text, so index i in the result is
        // also position i in the list. Restoring the test values relies on that.
        out.push_back(GTK_IS_STRING_OBJECT(item.get()) ? corvane::str_or(gtk_string_object_get_string(GTK_STRING_OBJECT(item.get()))) : "");
    }
    return out;
}

// The test values are the editor's own: a reload after a save gives them back to the parameters
// of the same place and name.
void restore_test_values(Self* self, const std::vector<std::string>& before) {
    namespace routine = corvane::brennic::routine;
    // Walks both lists in step, skipping blank rows of the old one. With old rows "a integer =>
    // 5", "", "b text => x" and new rows "a integer", "b text", the first pair gives a its 5 back,
    // then the blank row is passed over and b gets x. A pair whose names differ is left alone but
    // still uses up one place in each list, so later parameters keep matching by position.
    std::vector<std::string> now = parameter_texts(self);
    GListStore* store = parameter_store(self);
    size_t b = 0;
    for (size_t i = 0; i < now.size(); i++) {
        while (b < before.size() && std::string(routine::without_value(before[b])).empty()) b++;
        if (b >= before.size()) break;
        routine::Parameter old = routine::parse(before[b++]);
        routine::Parameter fresh = routine::parse(now[i]);
        if (!old.has_value || fresh.has_value || old.name != fresh.name) continue;
        std::string text = routine::with_part(now[i], routine::Part::Value, old.value);
        auto item = adopt(gtk_string_object_new(text.c_str()));
        gpointer additions[] = {item.get()};
        // Swaps one item for one, so the positions taken from the texts read at the start remain
        // right for the rest of the loop.
        g_list_store_splice(store, guint(i), 1, additions, 1);
    }
}

// Guards the preview and the save against writing from pages that never received the stored
// routine, whose empty fields would otherwise pass for edits. It returns false with the error set
// when a named routine was not filled from the catalogue.
bool was_read(Self* self, GError** error) {
    auto* p = priv(self);
    const bool procedure = CORVANE_INTERFACE_OBJECTS_IS_PROCEDURE_VIEW(self);
    if (!object_of(self).empty() && !editor::readable(SHEET(self), procedure ? _("procedure") : _("function"), error)) return false;
    // Three cases may go on: a routine without a name, one opened as new that has been named but
    // not yet stored, and one whose object carries the FILLED mark. Once a new routine is saved it
    // has identity arguments, so from then on the second case no longer applies and it must have
    // been read like any other.
    if (object_of(self).empty() || (p->opened_new && !p->stored_arguments) || (p->loaded && g_object_get_data(G_OBJECT(p->loaded.get()), "FILLED")))
        return true;
    g_set_error(error, g_quark_from_static_string("UI"), -1, _("Function %s was not read from the database; reopen the editor to change it."),
                object_of(self).c_str());
    return false;
}

void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, Self* self) { editor::switch_page(SHEET(self), page_num); }

// Whether the pages hold the routine as it was read: a save would send nothing.
bool as_read(Self* self) {
    // A routine that was never stored has nothing to be equal to, so it counts as changed whatever
    // the pages hold.
    auto* p = priv(self);
    if (!p->shown || !p->stored_arguments) return false;
    // A cell being typed in is an edit; reading the page now would write it into the list, which
    // rebuilds the row under the typing.
    if (CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(p->definition.get()) &&
        corvane_interface_objects_function_general_postgre_sql_has_unwritten_cells(
            CORVANE_INTERFACE_OBJECTS_FUNCTION_GENERAL_POSTGRE_SQL(p->definition.get())))
        return false;
    Ref<Function> edited = edited_function(self, false);
    return corvane::brennic::transform::changed_items(MO(p->shown.get()), MO(edited.get())).empty();
}

// ---- Worksheet slots ------------------------------------------------------------------------------

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    std::string object = object_of(self);
    // Without a name or a connection there is nothing to read. The callback still has to be
    // completed, because initialization and the reload after a save wait for it.
    if (object.empty() || !connection_of(self)) {
        editor::complete(self, callback, user_data);
        return;
    }
    // Both lambdas below hold a reference to this object, which keeps it alive while the worker
    // fills it. Until the read succeeds the previously loaded routine stays in place.
    auto fresh = adopt(corvane_brennic_meta_model_meta_function_new_with_names(database_of(self).c_str(), schema_of(self).c_str(), object.c_str()));
    // The identity arguments name one routine of an overloaded name.
    if (priv(self)->stored_arguments)
        meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(fresh.get())), "ARGUMENTS",
                      priv(self)->stored_arguments->c_str());
    // The routine is read on a worker and only then becomes the loaded one.
    editor::load_object(
        SHEET(self),
        [fresh](CorvaneBrennicContractsDatabaseIAdaptable* adapter, GAsyncReadyCallback done, gpointer data) {
            corvane_brennic_contracts_database_iadaptable_fill_meta_function_async(adapter, fresh.get(), done, data);
        },
        corvane_brennic_contracts_database_iadaptable_fill_meta_function_finish,
        [self, fresh] {
            // The order matters here. The loaded routine is set first because building an edited
            // object copies the carried options from it, and the pages are filled before the
            // snapshot because the snapshot is read back from them. Taken earlier, it would record
            // old contents and make an untouched routine look edited.
            priv(self)->loaded = fresh;
            // Also supplies the identity when the routine was opened by name alone, so the next
            // load and save address exactly the routine that was read.
            priv(self)->stored_arguments = meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(fresh.get())), "ARGUMENTS");
            editor::load_pages(pages_of(self), MO(fresh.get()));
            // What the pages make of the routine as read: the user's change is measured against it.
            priv(self)->shown = edited_function(self, false);
        },
        callback, user_data);
}

// The worksheet's save (the toolbar's and the workspace's): a new routine is named first, then the
// routine actions' save step runs and its outcome ends this save.
void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    editor::save_through_actions<corvane_interface_actions_routine_actions_data_view_save, corvane_interface_actions_routine_actions_data_view_save_finish>(
        sheet, callback, user_data, _("Function name"), _("Input new function name here"), "routine", CORVANE_INTERFACE_ACTIONS_TYPE_ROUTINE_ACTIONS);
}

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
    auto* self = SELF(sheet);
    // A name with an empty extend leaves the identity unset, and the load fills it in from the
    // catalogue. An extend without a name is not taken as an identity.
    if (*object && *extend) priv(self)->stored_arguments = std::string(extend);
    priv(self)->opened_new = !*object;
    // The pages must exist before the two steps that follow: the extra menu is added only when
    // there is a definition page, and the asynchronous part prepares the pages and then loads into
    // them.
    corvane_interface_objects_function_view_initialize_pages(self);
    if (corvane_interface_objects_function_view_get_definition(self))
        corvane_interface_contracts_iview_executable_append_extra_menu(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self));
    corvane_interface_objects_function_view_initialize_async(self, nullptr, nullptr);
}

// For a provider other than PostgreSQL no page is created and the tabs from the template are all
// there is. The flag tells the definition page whether to offer a return type and picks the icon
// of its tab.
void create_pages(Self* self, bool is_function) {
    auto* p = priv(self);
    if (editor::provider_of(connection_of(self)) != "PostgreSQL") {
        gtk_notebook_set_current_page(p->book_main, 0);
        return;
    }
    p->definition = retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_function_general_postgre_sql_new(is_function)));
    p->advanced = retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_function_advanced_postgre_sql_new()));
    p->comment = retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new()));
    editor::insert_page(p->book_main, GTK_WIDGET(p->definition.get()), 0, _("Definition"),
                        is_function ? "accessories-text-editor-symbolic" : "accessories-text-editor");
    editor::insert_page(p->book_main, GTK_WIDGET(p->advanced.get()), 1, _("Advanced"), "emblem-system-symbolic");
    editor::insert_page(p->book_main, GTK_WIDGET(p->comment.get()), 2, _("Comment"), "corvane-object-comment");
    // Has to come after the three assignments above, since the list of pages is taken from the
    // private fields at this moment and a page set later would not be followed.
    editor::follow_pages(SHEET(self), pages_of(self));
    editor::show_first_tab(p->book_main);
}

void real_initialize_pages(Self* self) { create_pages(self, true); }
void procedure_initialize_pages(Self* self) { create_pages(self, false); }

void real_initialize_async(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    auto* p = priv(self);
    // The button stays off for a routine without a name, as there is nothing stored to run yet.
    // The reload after the first save turns it on.
    gtk_widget_set_sensitive(p->button_debug, !object_of(self).empty());
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // The comment page is not prepared here, though it is loaded and saved with the others. The
    // load waits until the listed pages are done, so that they are ready when the routine is
    // handed to them.
    std::vector<Page*> pages;
    if (p->definition) pages.push_back(p->definition.get());
    if (p->advanced) pages.push_back(p->advanced.get());
    editor::initialize_in_turn(G_OBJECT(self), pages, connection_of(self), database_of(self), schema_of(self), nullptr, [self, task] {
        // The task travels through the load as its user data. It holds a reference to the editor,
        // which therefore outlives the operation, and the callback gives the task back once it has
        // returned. The result is TRUE whatever came of the load, so it signals completion and not
        // success.
        corvane_interface_objects_worksheet_load(SHEET(self), [](GObject* source, GAsyncResult* result, gpointer data) {
            corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
            GTask* t = static_cast<GTask*>(data);
            g_task_return_boolean(t, TRUE);
            g_object_unref(t);
        }, task);
    });
}

void real_initialize_finish(Self*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Null until the definition page exists, and so are the view-editor property and the interface
// getter built on it.
CorvaneInterfaceEditorCodeView* view_editor(Self* self) {
    Page* definition = priv(self)->definition.get();
    if (!definition || !CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(definition)) return nullptr;
    return corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(definition));
}

}  // namespace

static void iview_executable_init(CorvaneInterfaceContractsIViewExecutableInterface* iface) {
    // What the user runs here goes to a session only this editor uses, never the one its reads and
    // saves go through.
    iface->get_connection = [](CorvaneInterfaceContractsIViewExecutable* s) { return corvane::ui::worksheet_typed_session(SHEET(s)); };
    iface->get_view_paned = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->paned; };
    iface->get_view_editor = [](CorvaneInterfaceContractsIViewExecutable* s) { return view_editor(SELF(s)); };
    iface->get_book_results = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->book_output; };
    iface->get_view_message = [](CorvaneInterfaceContractsIViewExecutable* s) { return priv(SELF(s))->editor_message; };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    switch (id) {
    case PROP_DEFINITION: g_value_set_object(value, p->definition.get()); break;
    case PROP_BOOK_RESULTS: g_value_set_object(value, p->book_output); break;
    case PROP_VIEW_EDITOR: g_value_set_object(value, view_editor(self)); break;
    case PROP_VIEW_PANED: g_value_set_object(value, p->paned); break;
    case PROP_VIEW_MESSAGE: g_value_set_object(value, p->editor_message); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// GObject may run this more than once, hence the null test on the notebook. Signals are cut before
// the template children go, because handlers that reach a partly dismantled editor would read
// pages and children that are on their way out.
static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    // Tearing the notebook down switches its pages: no preview is made from a half-gone editor.
    if (p->book_main) g_signal_handlers_disconnect_by_data(p->book_main, self);
    editor::forget_edits(obj);
    for (Page* page : pages_of(self)) g_signal_handlers_disconnect_by_data(page, self);
    // GTK looks the template up on the instance's class: a procedure editor, which shares the
    // function editor's, has its children released by the parent's dispose instead.
    if (G_OBJECT_TYPE(obj) == CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW)
        gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_function_view_parent_class)->dispose(obj);
}

// The private struct is destroyed here and not in dispose, because code that runs during the
// parent's dispose can still reach it. Nothing may touch it after the destroy call.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_function_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_function_view_class_init(CorvaneInterfaceObjectsFunctionViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    g_object_class_install_property(oc, PROP_DEFINITION,
                                    g_param_spec_object("definition", nullptr, nullptr, CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                                                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    // These names come from the executable view interface, and the property lookup answers them
    // from the same fields and helper as the interface functions do.
    g_object_class_override_property(oc, PROP_BOOK_RESULTS, "book-results");
    g_object_class_override_property(oc, PROP_VIEW_EDITOR, "view-editor");
    g_object_class_override_property(oc, PROP_VIEW_PANED, "view-paned");
    g_object_class_override_property(oc, PROP_VIEW_MESSAGE, "view-message");
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    klass->initialize_async = real_initialize_async;
    klass->initialize_finish = real_initialize_finish;
    klass->initialize_pages = real_initialize_pages;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to these widgets by type name, and GtkBuilder can only find types that
    // are registered. Without these calls instantiating the template could fail if nothing had
    // used the types before.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Routine/function.ui");
    // Each name has to match both a field of the private struct and an object id in the template.
    // A rename in one place must be made in the other.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, paned);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, editor_message);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, toolbar);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, button_debug);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, book_main);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, book_output);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsFunctionView, editor_preview);
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
}

static void corvane_interface_objects_function_view_init(Self* self) {
    // Must come before the template is instantiated: constructing the struct sets the child
    // pointers to null, which would wipe them if GTK had already filled them in.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(priv(self)->toolbar, FALSE);
    editor::prepare_preview(priv(self)->editor_preview);
    // The preview text is produced on demand from the pages as they are then, so nothing has to
    // keep it up to date with the edits. The string returned by the make function is owned here
    // and freed by its wrapper.
    editor::bind_preview(SHEET(self), priv(self)->book_main, GTK_WIDGET(priv(self)->editor_preview), [self] {
        corvane::CString text(corvane_interface_objects_function_view_make(self));
        return std::string(corvane::str_or(text.get()));
    });
    editor::measure_edits(SHEET(self), priv(self)->book_main, [self] { return as_read(self); });
}

static void corvane_interface_objects_procedure_view_class_init(CorvaneInterfaceObjectsProcedureViewClass* klass) {
    // The only override a procedure editor needs. Everything else in the class, the template
    // included, comes from the function editor.
    CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW_CLASS(klass)->initialize_pages = procedure_initialize_pages;
}

// Empty because GObject runs the parent's instance init first, and that one has already
// constructed the private data and the template.
static void corvane_interface_objects_procedure_view_init(CorvaneInterfaceObjectsProcedureView*) {}

// Gives an editor without pages or a routine. The worksheet's initialize has to follow with a
// connection and names before it can load or save.
CorvaneInterfaceObjectsFunctionView* corvane_interface_objects_function_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW));
}

CorvaneInterfaceObjectsProcedureView* corvane_interface_objects_procedure_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_PROCEDURE_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_PROCEDURE_VIEW));
}

CorvaneInterfaceObjectsWorkPage* corvane_interface_objects_function_view_get_definition(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(self), nullptr);
    return priv(self)->definition.get();
}

// Returns a newly allocated string the caller frees: the statements a save would run, or the
// reason it can't. It is empty when there is no connection. A routine that was not read skips the
// planning and ends in the last lines with just its error.
gchar* corvane_interface_objects_function_view_make(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(self), nullptr);
    if (!connection_of(self)) return g_strdup("");
    corvane::Error error;
    corvane::StrV list;
    std::string text;
    if (was_read(self, error.out())) {
        Ref<Function> edited = edited_function(self, false);
        auto* p = priv(self);
        // What the save runs. A new routine is only created; a stored one may have to be dropped
        // first, which the server decides from the edited signature: that is worked out as the save
        // does it.
        if (!p->stored_arguments) {
            auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
            list = corvane::StrV(corvane_brennic_contracts_database_ibuildable_build_function(builder.get(), edited.get(), error.out()));
        } else {
            list = corvane::StrV(corvane_brennic_helpers_routine_save_plan(connection_of(self), edited.get(), p->shown.get(),
                                                                            p->stored_arguments->c_str(), error.out()));
        }
        // A new routine whose statement can't be built doesn't come in here; it falls through to
        // the end, where the error alone is shown. For a stored one there is more to tell, so the
        // attempted changes are added to the reason.
        if (!list && p->stored_arguments) {
            // The save would fail: the reason first, then what it would try, the user's changes to
            // the routine as it was read (never an owner or comment the user left alone).
            text = editor::script_text(nullptr, error.get());
            if (p->shown) {
                auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
                // A separate error, because the first is still set and GLib does not allow one
                // error to be written over another. If this attempt fails as well, its message is
                // dropped and the first reason stands alone.
                corvane::Error refused;
                corvane::StrV tried(corvane_brennic_contracts_database_ibuildable_alter_function(builder.get(), p->shown.get(), edited.get(),
                                                                                                refused.out()));
                if (tried) text += editor::script_text(tried.get(), nullptr);
            }
            text += "\n";
            return g_strdup(text.c_str());
        }
    }
    text = editor::script_text(list.get(), error.get()) + "\n";
    return g_strdup(text.c_str());
}

// Runs the routine with the test values typed into the parameter list. The builder turns the
// edited object into a calling statement, which goes through the executable view interface and
// thus to the session kept for what the user runs. The call names the routine but does not save it
// first, so pending edits to the body have no effect on the run.
void corvane_interface_objects_function_view_debug_with_parameters(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    Ref<Function> function = edited_function(self, true);
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
    corvane::CString caller(corvane_brennic_contracts_database_ibuildable_build_caller(builder.get(), function.get()));
    corvane_interface_contracts_iview_executable_execute_and_show(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(self), caller.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            corvane_interface_contracts_iview_executable_execute_and_show_finish(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(source), result);
            GTask* t = static_cast<GTask*>(data);
            g_task_return_boolean(t, TRUE);
            g_object_unref(t);
        }, task);
}

void corvane_interface_objects_function_view_debug_with_parameters_finish(Self*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void corvane_interface_objects_function_view_initialize_async(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(self));
    // Dispatches through the instance's class, so that a subclass can replace the step. The same
    // holds for the finish and page functions below, the last of which is where the procedure
    // editor differs.
    CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW_GET_CLASS(self)->initialize_async(self, callback, user_data);
}

void corvane_interface_objects_function_view_initialize_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(self));
    CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW_GET_CLASS(self)->initialize_finish(self, result);
}

void corvane_interface_objects_function_view_initialize_pages(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(self));
    CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW_GET_CLASS(self)->initialize_pages(self);
}

GtkWidget* corvane_interface_objects_function_view_get_button_debug(Self* self) { return priv(self)->button_debug; }
GtkNotebook* corvane_interface_objects_function_view_get_book_output(Self* self) { return priv(self)->book_output; }
GtkNotebook* corvane_interface_objects_function_view_get_book_main(Self* self) { return priv(self)->book_main; }
CorvaneInterfaceEditorCodeView* corvane_interface_objects_function_view_get_preview(Self* self) { return priv(self)->editor_preview; }

namespace corvane::ui::function_editor {

// First gate of a save: the shared worksheet check comes first, then whether the routine was
// really read. On refusal it returns false and passes the reading error on to the caller, who owns
// it from then on.
bool begin_save(Self* self, GError** error) {
    if (!editor::begin_save(SHEET(self), true, error)) return false;
    corvane::Error unread;
    bool read = was_read(self, unread.out());
    if (!editor::planned(SHEET(self), read, unread.get())) {
        g_propagate_error(error, unread.release());
        return false;
    }
    // Whatever ends the save has to put the cursor back. The failure, the reload and the refusals
    // in the server check below each do so.
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "wait");
    return true;
}

// The caller receives its own reference and has to release it, unlike the function below, whose
// result is borrowed and null before the first load.
CorvaneBrennicMetaModelMetaFunction* edited(Self* self) { return edited_function(self, false).release(); }

CorvaneBrennicMetaModelMetaFunction* shown(Self* self) { return priv(self)->shown.get(); }

// Looks for changes made elsewhere since the load, before the save overwrites them. It returns
// true at once for a routine that has no earlier state to compare or when the user changed
// nothing. Otherwise it reads the routine again, and this call waits for the answer, unlike the
// load. A failed read ends the save and shows the server's message.
bool unchanged_on_server(Self* self, CorvaneBrennicMetaModelMetaFunction* edited, GError** error) {
    auto* p = priv(self);
    if (!p->shown || !p->loaded || !p->stored_arguments) return true;
    auto user = corvane::brennic::transform::changed_items(MO(p->shown.get()), MO(edited));
    if (user.empty()) return true;
    // The routine as the server has it now, by the identity it was read with.
    auto current = adopt(corvane_brennic_meta_model_meta_function_new_with_names(database_of(self).c_str(), schema_of(self).c_str(),
                                                                                  object_of(self).c_str()));
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(current.get())), "ARGUMENTS", p->stored_arguments->c_str());
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    if (!corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), current.get(), error)) {
        editor::end_save(SHEET(self));
        gtk_widget_set_cursor_from_name(GTK_WIDGET(self), nullptr);
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error && *error ? (*error)->message : "", "");
        return false;
    }
    // Compares two catalogue reads, the one from the load and the one just made, and not the
    // pages' version of it. That way a difference in how the pages write something can't be
    // mistaken for a change on the server. The user's items are passed along so that the check
    // concerns what this save is about to write.
    auto conflicts = corvane::brennic::transform::conflicting_items(MO(p->loaded.get()), MO(current.get()), user);
    if (conflicts.empty()) return true;
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), nullptr);
    const std::string what = corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self)));
    return editor::unchanged_on_server(SHEET(self), what, conflicts, error);
}

// Null means the routine has yet to be created. The pointer is into the private string, so it is
// good only until a load or a finished save assigns a new identity; copy it to keep it longer.
const char* stored_arguments(Self* self) {
    auto* p = priv(self);
    return p->stored_arguments ? p->stored_arguments->c_str() : nullptr;
}

void failed(Self* self, const GError* error) {
    editor::end_save(SHEET(self));
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), nullptr);
    // Nothing was applied: the stored routine and the edits stay as they were.
    // What failed, in the heading; the server's words below it.
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self),
                                                CORVANE_INTERFACE_OBJECTS_IS_PROCEDURE_VIEW(self) ? _("Failed to save the procedure")
                                                                                                  : _("Failed to save the function"),
                                                error ? error->message : "");
}

void reload_saved(Self* self, CorvaneBrennicMetaModelMetaFunction* saved, std::function<void()> done) {
    auto* p = priv(self);
    editor::end_save(SHEET(self));
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), nullptr);
    // From now on the editor edits the routine it saved, by its new identity.
    std::string arguments = meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(saved)), "ARGUMENTS");
    // The tab names the routine by its signature, the one it has now.
    const std::string name = object_of(self);
    const std::string title = corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self)));
    // Has to run before the extend is replaced below, as it recognizes the old title by the old
    // arguments. For a routine add opened with integer and saved with bigint, a title built from
    // add and integer is swapped for one built from add and bigint. A title that matches neither
    // form is left as it is.
    if (title == name || title == corvane::repository::routine_title(name, editor::extend_of(self)))
        panel_widget_set_title(PANEL_WIDGET(self), corvane::repository::routine_title(name, arguments).c_str());
    // Must be set before the load starts, because the load looks the routine up by these
    // arguments. With the old ones it would ask for a signature that the save may just have
    // replaced.
    p->stored_arguments = arguments;
    corvane_interface_objects_worksheet_set_extend(SHEET(self), arguments.c_str());
    gtk_widget_set_sensitive(p->button_debug, TRUE);
    struct Reload {
        std::vector<std::string> before;  // the test values, which the editor keeps
        std::function<void()> done;
    };
    // The parameter texts are copied now because the load rewrites the list and the catalogue
    // knows no test values. The bundle lives on the heap since a C callback carries only a
    // pointer; the callback takes ownership and frees it.
    auto* reload = new Reload{parameter_texts(self), std::move(done)};
    corvane_interface_objects_worksheet_load(SHEET(self), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Reload> reload(static_cast<Reload*>(data));
        corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
        // Runs after the load has taken its snapshot. As that snapshot holds no test values,
        // putting them back does not make the page count as edited. The caller's continuation
        // comes last and so finds the parameters complete.
        restore_test_values(SELF(source), reload->before);
        reload->done();
    }, reload);
}

}  // namespace corvane::ui::function_editor
