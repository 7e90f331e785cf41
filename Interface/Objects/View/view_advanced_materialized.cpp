/*
 * Edits four options of a materialized view (owner, tablespace, fill factor, with-data switch) as
 * a page that copies them between its widgets and a meta object's string attribute map. Each
 * widget's name doubles as its key in that map, so load and save need no separate table of keys.
 * Initialize comes first: it fills the two combos from the connection and completes a task. Load
 * may follow once that task is done, and save writes the widgets back. User edits go through one
 * helper that marks the page dirty and raises its event.
 */
#include "Interface/Objects/View/view_advanced_materialized.hpp"

#include <adwaita.h>
#include <cmath>
#include <string>
#include "Brennic/Meta/meta_store.hpp"
#include "Common/private.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

// The pointers are borrowed: the widget tree owns the children, and the template fills these
// fields by name. A field name must therefore match both its bind call in class_init and the id in
// the template.
struct CorvaneInterfaceObjectsViewAdvancedMaterializedPrivate {
    CorvaneInterfaceWidgetsNameChooser* combo_advanced_owner = nullptr;
    GtkComboBoxText* combo_advanced_tablespace = nullptr;
    CorvaneInterfaceCompatSpinRow* spin_advanced_fillfactor = nullptr;
    CorvaneInterfaceCompatSwitchRow* switch_advanced_withdata = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsViewAdvancedMaterialized, corvane_interface_objects_view_advanced_materialized,
                           CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsViewAdvancedMaterialized, corvane_interface_objects_view_advanced_materialized)

namespace {
using Self = CorvaneInterfaceObjectsViewAdvancedMaterialized;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
// Reads the parent class pointer that the type macro sets up, so an override can chain up to the
// work page's own implementation.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_view_advanced_materialized_parent_class)

void changed(Self* self) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self)); }
// The handlers differ only in signature: a plain signal passes the widget, while a property
// notification also passes a GParamSpec. The template connects them by function name, so renaming
// one means changing the template too.
void widget_value_changed_handler(GtkWidget*, Self* self) { changed(self); }
void spin_value_changed_handler(GObject*, GParamSpec*, Self* self) { changed(self); }
// Each keystroke in the number is an edit (the save reads the typed text).
void spin_text_changed_handler(GtkEditable*, Self* self) { changed(self); }
void switch_activated_handler(GObject*, GParamSpec*, Self* self) { changed(self); }

// GTK returns the widget's class name when no name is set, so each option widget needs its
// attribute key as its name in the template.
const char* key_of(gpointer widget) { return gtk_widget_get_name(GTK_WIDGET(widget)); }

// Works asynchronously, with the callback reporting that the combos are ready. A null argument
// returns before the task exists, so in that case the callback never runs.
void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_MATERIALIZED(page);
    auto* p = priv(self);
    corvane::ui::work_page_store(page, connection, database, schema);
    // The task holds a reference to the page, which keeps the self captured below valid until the
    // lambda has finished.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    gint column = 0;
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    corvane::CString users(statement ? corvane_brennic_contracts_database_istatement_show_users(statement.get(), database, schema, &column)
                                     : nullptr);
    corvane::CString spaces(statement ? corvane_brennic_contracts_database_istatement_show_table_spaces(statement.get(), database, &column)
                                      : nullptr);
    // The lambda ends by selecting "" in both combos. A load made before the callback would have
    // its owner and tablespace replaced by that reset.
    editor::fill_combos_in_turn(page,
                                {{p->combo_advanced_owner, corvane::str_or(users.get())},
                                 {p->combo_advanced_tablespace, corvane::str_or(spaces.get())}},
                                [self, task] {
                                    auto* p = priv(self);
                                    editor::set_combo_id(p->combo_advanced_owner, "");
                                    editor::set_combo_id(p->combo_advanced_tablespace, "");
                                    // Must follow the two selections: if they emit the change
                                    // signal, the handler marks the page dirty although the user
                                    // has edited nothing.
                                    corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
                                    g_task_return_boolean(task, TRUE);
                                    // Drops the reference from g_task_new; the task keeps itself
                                    // alive until its callback has been delivered.
                                    g_object_unref(task);
                                });
}

// The initialize above returns only TRUE, so there is no error to hand on and the result is merely
// consumed.
void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// An attribute missing from the map leaves its widget as it was, so values from an earlier load or
// from initialize stay in place.
void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_MATERIALIZED(page));
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    auto has = [&](gpointer widget) { return meta::map_has(attributes, key_of(widget)); };
    auto get = [&](gpointer widget) { return meta::map_get(attributes, key_of(widget)); };
    if (has(p->combo_advanced_owner)) editor::set_combo_id(p->combo_advanced_owner, get(p->combo_advanced_owner));
    if (has(p->combo_advanced_tablespace)) editor::set_combo_id(p->combo_advanced_tablespace, get(p->combo_advanced_tablespace));
    if (has(p->spin_advanced_fillfactor)) {
        // The catalogue has no fill factor for a view that keeps the default.
        std::string ff = get(p->spin_advanced_fillfactor);
        // An empty value shows as 100, while "70" gives 70. g_ascii_strtod reads a point as the
        // decimal sign whatever the user's locale.
        corvane_interface_compat_spin_row_set_value(p->spin_advanced_fillfactor, ff.empty() ? 100 : g_ascii_strtod(ff.c_str(), nullptr));
    }
    // Only the exact text "YES" turns the switch on; any other value present turns it off.
    if (has(p->switch_advanced_withdata))
        corvane_interface_compat_switch_row_set_active(p->switch_advanced_withdata, get(p->switch_advanced_withdata) == "YES");
    PARENT->load(page, object);
}

// Writes into the object's own attribute map, under the same keys that load reads.
void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_MATERIALIZED(page));
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    // An empty value is skipped, so the map keeps whatever it already had under that key. This can
    // only concern the combos, since the fill factor and the switch always give text.
    auto put = [&](gpointer widget, const std::string& value) {
        if (!value.empty()) meta::map_set(attributes, key_of(widget), value.c_str());
    };
    put(p->combo_advanced_owner, editor::combo_id(p->combo_advanced_owner));
    put(p->combo_advanced_tablespace, editor::combo_id(p->combo_advanced_tablespace));
    // Text typed but not yet committed by Enter or a focus change counts as well.
    corvane_interface_compat_spin_row_update(p->spin_advanced_fillfactor);
    // Rounded to a whole number so the attribute has no decimals: 69.6 is stored as "70", not
    // "69.600000". A fill factor loaded as empty and left alone is stored as "100".
    put(p->spin_advanced_fillfactor,
        std::to_string(static_cast<long long>(std::llround(corvane_interface_compat_spin_row_get_value(p->spin_advanced_fillfactor)))));
    put(p->switch_advanced_withdata, corvane_interface_compat_switch_row_get_active(p->switch_advanced_withdata) ? "YES" : "NO");
}
}  // namespace

// The private struct lies in the instance's memory, so it is destroyed before the parent's
// finalize, after which that memory is released.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_MATERIALIZED(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_view_advanced_materialized_parent_class)->finalize(obj);
}

static void corvane_interface_objects_view_advanced_materialized_class_init(CorvaneInterfaceObjectsViewAdvancedMaterializedClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to these widgets by type name, and GtkBuilder can only create types
    // already registered. Without these calls, building the page could fail when nothing else had
    // used them yet.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW);
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/View/advanced_materialized.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedMaterialized, combo_advanced_owner);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedMaterialized, combo_advanced_tablespace);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedMaterialized, spin_advanced_fillfactor);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedMaterialized, switch_advanced_withdata);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, spin_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, spin_text_changed_handler);
    gtk_widget_class_bind_template_callback(wc, switch_activated_handler);
}

static void corvane_interface_objects_view_advanced_materialized_init(Self* self) {
    // Has to come before the template: init_template stores the child pointers in the private
    // struct, and constructing it afterwards would reset them to null.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

// Takes the type as an argument so that a derived type can be built through the same path.
Self* corvane_interface_objects_view_advanced_materialized_construct(GType object_type) {
    return CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_MATERIALIZED(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_view_advanced_materialized_new(void) {
    return corvane_interface_objects_view_advanced_materialized_construct(CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_MATERIALIZED);
}
