/*
 * Turns what the editor's pages show into the statements that create an index or change a stored
 * one, and hosts those pages. Opening builds and initializes the pages, then a read fills loaded,
 * shows it on the pages and reads the pages back as shown. From then on edited_index collects the
 * pages into a new index object, and its differences from shown are the user's changes. make_plan
 * picks between altering in place, creating and rebuilding; the preview prints that same plan.
 * unchanged_on_server compares loaded with a second read of the server, and reload_saved starts
 * the cycle again.
 */
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/index_actions.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Index/iindex_general.hpp"
#include "Interface/Objects/Index/index_advanced_postgresql.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace {
using Page = CorvaneInterfaceObjectsWorkPage;
using MetaIndex = CorvaneBrennicMetaModelMetaIndex;
}  // namespace

// Two copies of the stored index are kept because they answer different questions. loaded says
// what the server had, for the DROP and for finding conflicts. shown has gone through the pages,
// so a value that a page writes in another form than the server does not count as an edit.
struct CorvaneInterfaceObjectsIndexViewPrivate {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;  // template child
    // Null when the connection is not PostgreSQL; pages_of leaves null pages out.
    corvane::Ref<Page> general, advanced, comment;
    corvane::Ref<MetaIndex> loaded;  // the stored index (FILLED when it was read)
    corvane::Ref<MetaIndex> shown;   // the same as the pages showed it then: a save sends what differs from it
    // Set from the name given at opening and not changed later, so it stays true after the new
    // index has been named and saved. From then on is_loaded tells that the index exists.
    bool opened_new = false;  // opened without a name: an index to create
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsIndexView, corvane_interface_objects_index_view, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsIndexView, corvane_interface_objects_index_view)

namespace {
using Self = CorvaneInterfaceObjectsIndexView;
using Sheet = CorvaneInterfaceObjectsWorksheet;
using corvane::adopt;
using corvane::Ref;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::extend_of, editor::connection_of, editor::without_semicolon, editor::to_vector;
namespace sql = corvane::brennic::sql;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
#define PARENT CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_index_view_parent_class)

enum { PROP_0, PROP_COLUMNS };

std::string str(const char* s) { return s ? s : ""; }

// The pointers are borrowed from the private Refs. The order is that of the tabs, and also the
// order in which the pages are loaded and saved.
std::vector<Page*> pages_of(Self* self) {
    std::vector<Page*> out;
    for (auto* p : {priv(self)->general.get(), priv(self)->advanced.get(), priv(self)->comment.get()})
        if (p) out.push_back(p);
    return out;
}

// An index object without the FILLED mark counts as not read, even if loaded holds one. make_plan
// then refuses to change an existing index.
bool is_loaded(Self* self) {
    auto* p = priv(self);
    return p->loaded && g_object_get_data(G_OBJECT(p->loaded.get()), "FILLED");
}

using Plan = corvane::ui::index_editor::Plan;

}  // namespace

namespace corvane::ui::index_editor {

// The index the pages describe, named as the worksheet ("Untitled" without a name).
Ref<MetaIndex> edited_index(Self* self) {
    auto* p = priv(self);
    std::string object = object_of(self);
    auto edited = adopt(corvane_brennic_meta_model_meta_index_new());
    corvane_brennic_meta_model_meta_object_set_schema(MO(edited.get()), schema_of(self).c_str());
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), object.empty() ? "Untitled" : object.c_str());
    // What no page shows (INCLUDE, the predicate) is carried from the stored index.
    if (is_loaded(self)) {
        corvane_brennic_meta_model_meta_index_set_include(edited.get(), corvane_brennic_meta_model_meta_index_get_include(p->loaded.get()));
        corvane_brennic_meta_model_meta_index_set_where(edited.get(), corvane_brennic_meta_model_meta_index_get_where(p->loaded.get()));
    }
    // Every page is written each time: a page left as loaded still holds what the index has.
    editor::save_pages(pages_of(self), MO(edited.get()));
    return edited;
}

// What the user changed of the stored index, item by item.
std::vector<std::string> user_changes(Self* self, MetaIndex* edited) {
    // An empty result has two meanings: nothing was changed, or there is no shown index to compare
    // with. Callers therefore test shown themselves before they rely on it.
    auto* p = priv(self);
    return p->shown ? corvane::brennic::transform::changed_items(MO(p->shown.get()), MO(edited)) : std::vector<std::string>{};
}

// Fills plan with the statements for what the pages show now, and runs none of them. True with an
// empty plan means there is nothing to save; false means no plan could be made. A new index gets
// its build statements, a light change gets ALTER, and a changed table or definition gets a drop
// and a new build.
bool make_plan(Self* self, Plan& plan, GError** error) {
    auto* p = priv(self);
    std::string object = object_of(self);
    if (!object.empty() && !editor::readable(SHEET(self), _("index"), error)) return false;
    // Without this stop, a stored index whose read failed would fall through to the branch for new
    // ones below and be planned as a CREATE. An editor opened for a new index is let through,
    // because a save names it before it exists.
    if (!object.empty() && !p->opened_new && !is_loaded(self)) {
        g_set_error(error, g_quark_from_static_string("UI"), -1, _("Index %s was not read from the database; reopen the editor to change it."),
                    object.c_str());
        return false;
    }
    plan.name = object.empty() ? "Untitled" : object;
    auto edited = edited_index(self);
    // Kept in the plan because reload_saved needs the table once the statements have run.
    plan.table = str(corvane_brennic_meta_model_meta_index_get_entity(edited.get()));
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
    // A stored index changes only where the user changed it: in place (ALTER INDEX, COMMENT) unless
    // its table or definition changed, which makes it anew.
    const auto changed = user_changes(self, edited.get());
    auto has = [&](const char* item) { return std::find(changed.begin(), changed.end(), item) != changed.end(); };
    if (is_loaded(self) && p->shown && !has("table") && !has("definition")) {
        // Nothing differs from what the pages showed after the read: the plan stays empty, and
        // that is a success.
        if (changed.empty()) return true;
        // The comparison starts from shown, not loaded, so only the user's own edits become ALTER
        // or COMMENT statements. A null result is a failure, unlike an empty list.
        gchar** altered = corvane_brennic_contracts_database_ibuildable_alter_index(builder.get(), p->shown.get(), edited.get(), error);
        if (!altered) return false;
        plan.first = to_vector(altered);
        return true;
    }
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_index(builder.get(), edited.get(), error));
    if (list.empty()) return false;
    const bool concurrent = corvane_brennic_meta_model_meta_index_get_is_concurrent(edited.get());
    if (!is_loaded(self)) {
        plan.first = list;
        // PostgreSQL refuses CREATE INDEX CONCURRENTLY inside a transaction block, so such a build
        // has to run outside one.
        plan.first_in_transaction = !concurrent;
        return true;
    }
    // The DROP takes schema, name and table from the index as read, as the edited one may already
    // carry another table.
    const std::string old_schema = str(corvane_brennic_meta_model_meta_object_get_schema(MO(p->loaded.get())));
    const std::string old_name = str(corvane_brennic_meta_model_meta_object_get_name(MO(p->loaded.get())));
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection_of(self)));
    std::string drop = without_semicolon(corvane::CString(corvane_brennic_contracts_database_istatement_drop_object(
        statement.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX, database_of(self).c_str(), old_schema.c_str(), old_name.c_str(),
        str(corvane_brennic_meta_model_meta_index_get_entity(p->loaded.get())).c_str())).get());
    if (!concurrent) {
        // The drop goes first: within a schema PostgreSQL allows an index name once, so the CREATE
        // could not reuse it while the old index is there.
        plan.first.push_back(drop);
        plan.first.insert(plan.first.end(), list.begin(), list.end());
        return true;
    }
    // CONCURRENTLY cannot run in a transaction: the new index is built beside the stored one.
    std::string temporary = ("corvane_new_" + plan.name).substr(0, 63);
    // Renamed only after list was built: list keeps the statements for the final name, and the
    // second build gives the same index under the temporary one.
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), temporary.c_str());
    auto building = to_vector(corvane_brennic_contracts_database_ibuildable_build_index(builder.get(), edited.get(), error));
    if (building.empty()) return false;
    // Only the leading statement is taken from the temporary build. The rest would name an index
    // that is about to be renamed.
    plan.first = {building.front()};
    plan.first_in_transaction = false;
    // The order matters. Dropping the stored index frees its name, the rename gives that name to
    // the new index, and only then can the remaining statements of list find it. list is not empty
    // here, so begin() + 1 is valid. Until this step the stored index stays in use.
    plan.second = {drop, "ALTER INDEX " + sql::quote_qualified(schema_of(self), temporary) + " RENAME TO " + sql::quote_ident(plan.name)};
    plan.second.insert(plan.second.end(), list.begin() + 1, list.end());
    // A concurrent build that fails leaves an invalid index behind in PostgreSQL, and this
    // statement removes it. IF EXISTS covers the case where it was never created.
    plan.cleanup = "DROP INDEX IF EXISTS " + sql::quote_qualified(schema_of(self), temporary);
    return true;
}

}  // namespace corvane::ui::index_editor

namespace {
using corvane::ui::index_editor::make_plan;

// The result borrows the characters of list, so list must outlive it and stay unmodified. The
// closing null ends the array for C functions that take no length.
std::vector<const gchar*> c_list(const std::vector<std::string>& list) {
    std::vector<const gchar*> out;
    for (const auto& s : list) out.push_back(s.c_str());
    out.push_back(nullptr);
    return out;
}

void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, Self* self) { editor::switch_page(SHEET(self), page_num); }

// ---- Worksheet slots ------------------------------------------------------------------------------

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(sheet);
    std::string object = object_of(self);
    // With no name or no connection there is nothing to read. The callback is still completed, so
    // a caller waiting for the load goes on, and loaded stays as it was.
    if (object.empty() || !connection_of(self)) {
        editor::complete(self, callback, user_data);
        return;
    }
    // Both lambdas below share this object through their captured Ref. The worker fills it while
    // the editor goes on using the former loaded index, which also remains if the read fails.
    auto fresh = adopt(corvane_brennic_meta_model_meta_index_new_with_names(database_of(self).c_str(), schema_of(self).c_str(), object.c_str(),
                                                                           extend_of(self).c_str()));
    // The index is read on a worker and only then becomes the loaded one.
    editor::load_object(
        SHEET(self),
        [fresh](CorvaneBrennicContractsDatabaseIAdaptable* adapter, GAsyncReadyCallback done, gpointer data) {
            corvane_brennic_contracts_database_iadaptable_fill_meta_index_async(adapter, fresh.get(), done, data);
        },
        corvane_brennic_contracts_database_iadaptable_fill_meta_index_finish,
        [self, fresh] {
            // Has to come before edited_index below, which copies INCLUDE and the predicate from
            // loaded. The other way round, shown would lack them and the next comparison would
            // report a change nobody made.
            priv(self)->loaded = fresh;
            corvane_interface_objects_worksheet_set_extend(SHEET(self), corvane_brennic_meta_model_meta_index_get_entity(fresh.get()));
            // The pages must show the index before edited_index reads them back two lines further
            // on.
            editor::load_pages(pages_of(self), MO(fresh.get()));
            // What the pages make of the index as read: the user's change is measured against it.
            priv(self)->shown = corvane::ui::index_editor::edited_index(self);
        },
        callback, user_data);
}

// The worksheet's save (the toolbar's and the workspace's): a new index is named first, then the
// index actions' save step runs and its outcome ends this save.
void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    editor::save_through_actions<corvane_interface_actions_index_actions_data_view_save, corvane_interface_actions_index_actions_data_view_save_finish>(
        sheet, callback, user_data, _("Index name"), _("Input new index name here"), "index", CORVANE_INTERFACE_ACTIONS_TYPE_INDEX_ACTIONS);
}

void real_initialize(Sheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    g_return_if_fail(extend != NULL);
    // The base class takes in the connection and the names first; the helpers used below, such as
    // object_of, read them from the worksheet.
    PARENT->initialize(sheet, connection, database, schema, object, extend);
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(sheet);
    auto* p = priv(self);
    p->opened_new = !*object;
    // Other providers get no pages. The steps below then run over empty lists, and get_columns has
    // no grid to return.
    if (editor::provider_of(connection) == "PostgreSQL") {
        // The editor holds its own reference to each page beside the notebook's, so pages_of can
        // use them without asking the notebook.
        p->general = corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_index_general_postgre_sql_new()));
        p->advanced = corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_index_advanced_postgre_sql_new()));
        p->comment = corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new()));
        editor::insert_page(self->book_main, GTK_WIDGET(p->general.get()), 0, _("General"), "emblem-system-symbolic");
        editor::insert_page(self->book_main, GTK_WIDGET(p->advanced.get()), 1, _("Advanced"), "emblem-system-symbolic");
        editor::insert_page(self->book_main, GTK_WIDGET(p->comment.get()), 2, _("Comment"), "preferences-desktop-accessibility-symbolic");
        // Every edit on every page marks the editor (the comment page needs no initialize).
        editor::follow_pages(SHEET(self), {p->comment.get()});
    }
    std::vector<Page*> initialized;
    for (Page* page : {p->general.get(), p->advanced.get()})
        if (page) initialized.push_back(page);
    // The pages are initialized one after the other, and a page is followed only once its turn is
    // over, so filling its combos does not mark the editor as edited. The last callback runs after
    // both, because an index can be selected in the combos only when their entries are there.
    editor::initialize_in_turn(G_OBJECT(self), initialized, connection, database, schema,
                               [self](Page* page) { editor::follow_pages(SHEET(self), {page}); }, [self] {
        editor::show_first_tab(self->book_main);
        // Only an index the editor was opened on is read: a new one named meanwhile (a save under
        // way) is not in the catalogue yet.
        if (!priv(self)->opened_new && !object_of(self).empty()) corvane_interface_objects_worksheet_load(SHEET(self), nullptr, nullptr);
    });
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_COLUMNS) g_value_set_object(value, corvane_interface_objects_index_view_get_columns(CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(object)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}
}  // namespace

static void dispose(GObject* obj) {
    corvane::ui::editor::dispose_editor(obj, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, G_OBJECT_CLASS(corvane_interface_objects_index_view_parent_class));
}

static void finalize(GObject* obj) {
    // Destroys the private struct that init constructed, which releases the pages and both index
    // objects.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_index_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_index_view_class_init(CorvaneInterfaceObjectsIndexViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    oc->get_property = get_property;
    g_object_class_install_property(oc, PROP_COLUMNS,
                                    g_param_spec_object("columns", nullptr, nullptr, GTK_TYPE_COLUMN_VIEW,
                                                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder creates only types already registered with GObject, so the custom widgets are
    // registered before the template is set.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Index/index.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsIndexView, book_main);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsIndexView, editor_preview);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexView, toolbar);
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
}

static void corvane_interface_objects_index_view_init(Self* self) {
    // Must precede the template: binding its children stores the toolbar in the private struct,
    // and constructing the struct afterwards would set that pointer back to null.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(priv(self)->toolbar, FALSE);
    editor::prepare_preview(self->editor_preview);
    // The text is made from the pages each time it is asked for, so the preview needs no copy of
    // the plan that could fall behind the edits.
    editor::bind_preview(SHEET(self), self->book_main, GTK_WIDGET(self->editor_preview), [self] {
        corvane::CString text(corvane_interface_objects_index_view_make(self));
        return std::string(corvane::str_or(text.get()));
    });
    // The pages hold the index as it was read when nothing of it differs from what they showed then.
    editor::measure_edits(SHEET(self), self->book_main, [self] {
        // An index to create, or one not read yet, has nothing to be measured against. The answer
        // is then false, so it does not pass for unedited.
        if (!is_loaded(self) || !priv(self)->shown) return false;
        auto edited = corvane::ui::index_editor::edited_index(self);
        return corvane::ui::index_editor::user_changes(self, edited.get()).empty();
    });
}

CorvaneInterfaceObjectsIndexView* corvane_interface_objects_index_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_INDEX_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW));
}

// Returns a new string for the caller to free with g_free. A plan that cannot be made gives its
// error as script text, not null; null comes back only when self is not an index view.
gchar* corvane_interface_objects_index_view_make(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(self), nullptr);
    Plan plan;
    corvane::Error error;
    if (!make_plan(self, plan, error.out())) return g_strdup((editor::script_text(nullptr, error.get()) + "\n").c_str());
    // Both stages are joined in the order they are meant to run. The cleanup statement is left
    // out, as it belongs to a failed build only.
    std::vector<std::string> all = plan.first;
    all.insert(all.end(), plan.second.begin(), plan.second.end());
    auto list = c_list(all);
    return g_strdup((editor::script_text(list.data(), nullptr) + "\n").c_str());
}

GtkColumnView* corvane_interface_objects_index_view_get_columns(Self* self) {
    // The grid belongs to the General page. Without that page the second check logs a critical
    // message and null is returned.
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_INDEX_VIEW(self), nullptr);
    Page* general = priv(self)->general.get();
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IINDEX_GENERAL(general), nullptr);
    return corvane_interface_objects_iindex_general_get_columns(CORVANE_INTERFACE_OBJECTS_IINDEX_GENERAL(general));
}

namespace corvane::ui::index_editor {

// Asks whether the server still has what the user's changes were based on. It passes at once for a
// new index and when nothing was changed, without a query. Otherwise the index is read again in a
// blocking call, so the caller waits for the server.
bool unchanged_on_server(Self* self, GError** error) {
    auto* p = priv(self);
    if (!is_loaded(self) || !p->shown) return true;
    auto edited = edited_index(self);
    auto changed = user_changes(self, edited.get());
    if (changed.empty()) return true;
    // Looked up by the name and table the index had when it was read, because the pages may show
    // another table by now.
    auto current = adopt(corvane_brennic_meta_model_meta_index_new_with_names(
        database_of(self).c_str(), schema_of(self).c_str(), str(corvane_brennic_meta_model_meta_object_get_name(MO(p->loaded.get()))).c_str(),
        str(corvane_brennic_meta_model_meta_index_get_entity(p->loaded.get())).c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    if (!corvane_brennic_contracts_database_iadaptable_fill_meta_index(adapter.get(), current.get(), error)) {
        // A failed read ends the save and shows its own message here, so the caller gets false
        // with the save already closed.
        editor::end_save(SHEET(self));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error && *error ? (*error)->message : "", "");
        return false;
    }
    // Compares the index as read with the index as it is now, for the items the user changed. If
    // the user edited only the comment, a definition altered by someone else in the meantime is
    // not what this question is about.
    auto conflicts = corvane::brennic::transform::conflicting_items(MO(p->loaded.get()), MO(current.get()), changed);
    return editor::unchanged_on_server(SHEET(self), corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self))), conflicts, error);
}

void show_failure(Self* self, const GError* error) {
    // What failed, in the heading; the server's words below it.
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), _("Failed to save the index"), error ? error->message : "");
}

void reload_saved(Self* self, const Plan& plan, std::function<void()> done) {
    // The worksheet is pointed at the saved name and table before the load, since real_load takes
    // what it reads from there. The load then renews loaded and shown, and later edits are
    // measured against the saved index.
    editor::retarget(SHEET(self), database_of(self), schema_of(self), plan.name);
    corvane_interface_objects_worksheet_set_extend(SHEET(self), plan.table.c_str());
    // A C callback cannot carry captures, so done travels on the heap as the user data. The
    // unique_ptr in the callback frees it after the single call.
    auto* fn = new std::function<void()>(std::move(done));
    corvane_interface_objects_worksheet_load(SHEET(self), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
        // The outcome of the load is not passed on: done runs after a failed read too, since the
        // save itself is already over.
        corvane_interface_objects_worksheet_load_finish(SHEET(source), result);
        (*done)();
    }, fn);
}

}  // namespace corvane::ui::index_editor
