/*
 * Edits the general settings of a PostgreSQL database: the name goes through the meta object's own
 * accessor, the others through its attributes under each widget's name. Initialize fills the lists
 * from the server, leaves them without a selection and completes a GTask. Load then turns the
 * attribute texts into widget states, and save turns the states back into texts, so the two must
 * agree on how a number or a switch is spelled. The signal handlers all end in one helper that
 * marks the page dirty and reports the edit.
 */
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"

#include <adwaita.h>
#include <cmath>
#include <string>
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsDatabaseGeneralPostgreSQL, corvane_interface_objects_database_general_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsDatabaseGeneralPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
// The parent_class pointer comes from G_DEFINE_FINAL_TYPE. Load and save override the base page's
// slots, so its own work runs only because they chain up through this.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_database_general_postgre_sql_parent_class)

// Lists the databases flagged as templates, which in a default cluster are template0 and
// template1. An ordinary database is not offered as a template until its flag is set.
const char* kTemplates = "SELECT datname FROM pg_database WHERE datistemplate='t';";

void changed(Self* self) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self)); }
void widget_value_changed_handler(GtkWidget*, Self* self) { changed(self); }
// Has the shape of a notify handler, which receives a GParamSpec before the user data. Connected
// to a notify signal, the two-argument handler above would take that GParamSpec for the page.
void spin_value_changed_handler(GObject*, GParamSpec*, Self* self) { changed(self); }
// Each keystroke in the number is an edit (the save reads the typed text).
void spin_text_changed_handler(GtkEditable*, Self* self) { changed(self); }
void switch_activated_handler(GObject*, GParamSpec*, Self* self) { changed(self); }

const char* key_of(gpointer widget) { return gtk_widget_get_name(GTK_WIDGET(widget)); }

// Leaves every list without a chosen entry, so a setting the user does not touch is saved as an
// empty text instead of as whatever the server happened to list first. The owner and collation
// choosers are not GtkComboBox widgets, so they are cleared through the editor helper and not by
// index.
void select_none(Self* self) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (auto* combo : {self->combo_general_charset, self->combo_general_template, self->combo_general_tablespace})
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    G_GNUC_END_IGNORE_DEPRECATIONS
    for (auto* chooser : {self->combo_general_owner, self->combo_general_collation}) editor::set_combo_id(chooser, "");
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_POSTGRE_SQL(page);
    corvane::ui::work_page_store(page, connection, database, schema);
    // Keeps the page alive while the lists are filled, as a GTask references its source object;
    // the lambda below relies on this for its plain self pointer.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    editor::fill_combos_in_turn(page,
                                {{self->combo_general_owner, editor::inspector_sql(connection, 66)},
                                 {self->combo_general_charset, editor::inspector_sql(connection, 3)},
                                 {self->combo_general_collation, editor::inspector_sql(connection, 4)},
                                 {self->combo_general_template, kTemplates},
                                 {self->combo_general_tablespace, editor::inspector_sql(connection, 70)}},
                                [self, task] {
                                    select_none(self);
                                    // Comes after the selections are cleared, because clearing
                                    // them can run the change handlers, and before the task
                                    // returns, so that the callback finds an unedited page.
                                    corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
                                    g_task_return_boolean(task, TRUE);
                                    g_object_unref(task);
                                });
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    // The task made by initialize only ever returns TRUE, so the value is dropped. The null error
    // pointer means a failure carried by another task would be discarded too.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_POSTGRE_SQL(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    auto get = [&](gpointer widget) { return meta::map_get(attributes, key_of(widget)); };
    gtk_editable_set_text(GTK_EDITABLE(self->entry_general_name), corvane_brennic_meta_model_meta_object_get_name(object));
    editor::set_combo_id(self->combo_general_charset, get(self->combo_general_charset));
    // The database's collation is a locale name, which the list of collations need not hold.
    editor::show_combo_id(self->combo_general_collation, get(self->combo_general_collation));
    gtk_editable_set_text(GTK_EDITABLE(self->entry_general_ctype), get(self->entry_general_ctype).c_str());
    editor::set_combo_id(self->combo_general_owner, get(self->combo_general_owner));
    editor::set_combo_id(self->combo_general_template, get(self->combo_general_template));
    editor::set_combo_id(self->combo_general_tablespace, get(self->combo_general_tablespace));
    // A missing limit becomes -1, which PostgreSQL reads as no limit. Without this default an
    // empty text would parse as 0, a limit that lets no ordinary user connect.
    std::string limit = meta::map_has(attributes, key_of(self->entry_connection_limit)) ? get(self->entry_connection_limit) : "-1";
    corvane_interface_compat_spin_row_set_value(self->entry_connection_limit, g_ascii_strtod(limit.c_str(), nullptr));
    // Only the exact text "true" turns a switch on; "false", "t" or an absent key turns it off.
    // Save writes the same two words, so a loaded state survives the round trip.
    corvane_interface_compat_switch_row_set_active(self->switch_connection_allow, get(self->switch_connection_allow) == "true");
    corvane_interface_compat_switch_row_set_active(self->switch_general_template, get(self->switch_general_template) == "true");
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_POSTGRE_SQL(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    // Writes empty values as well, so clearing a field replaces the text the object held under
    // that key instead of leaving the old one in place.
    auto put = [&](gpointer widget, const std::string& value) { meta::map_set(attributes, key_of(widget), value.c_str()); };
    corvane_brennic_meta_model_meta_object_set_name(object, gtk_editable_get_text(GTK_EDITABLE(self->entry_general_name)));
    put(self->combo_general_charset, editor::combo_id(self->combo_general_charset));
    put(self->combo_general_collation, editor::combo_id(self->combo_general_collation));
    put(self->entry_general_ctype, gtk_editable_get_text(GTK_EDITABLE(self->entry_general_ctype)));
    put(self->combo_general_owner, editor::combo_id(self->combo_general_owner));
    put(self->combo_general_template, editor::combo_id(self->combo_general_template));
    put(self->combo_general_tablespace, editor::combo_id(self->combo_general_tablespace));
    // Text typed but not yet committed by Enter or a focus change counts as well.
    corvane_interface_compat_spin_row_update(self->entry_connection_limit);
    // Rounds to a whole number before formatting, as std::to_string on the double itself would
    // give "10.000000" for 10. A value of 9.6 is stored as "10", and -1 stays "-1".
    put(self->entry_connection_limit,
        std::to_string(static_cast<long long>(std::llround(corvane_interface_compat_spin_row_get_value(self->entry_connection_limit)))));
    put(self->switch_connection_allow, corvane_interface_compat_switch_row_get_active(self->switch_connection_allow) ? "true" : "false");
    put(self->switch_general_template, corvane_interface_compat_switch_row_get_active(self->switch_general_template) ? "true" : "false");
    PARENT->save(page, object);
}
}  // namespace

static void corvane_interface_objects_database_general_postgre_sql_class_init(CorvaneInterfaceObjectsDatabaseGeneralPostgreSQLClass* klass) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder finds the classes named in a template by their type names, so these custom
    // widgets are registered before an instance is built from it.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW);
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Database/general_postgresql.ui");
// Passes the name on unexpanded to the binding macro, which uses it both as the struct field and
// as the template id; a child renamed in one place has to be renamed in the other.
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseGeneralPostgreSQL, name)
    CHILD(entry_general_name);
    CHILD(combo_general_charset);
    CHILD(combo_general_collation);
    CHILD(entry_general_ctype);
    CHILD(combo_general_owner);
    CHILD(combo_general_template);
    CHILD(combo_general_tablespace);
    CHILD(entry_connection_limit);
    CHILD(switch_connection_allow);
    CHILD(switch_general_template);
#undef CHILD
    // The template connects its signals by these function names, so a handler it mentions must be
    // registered here or building the page fails.
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, spin_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, spin_text_changed_handler);
    gtk_widget_class_bind_template_callback(wc, switch_activated_handler);
}

// The bound fields are null until this has run, so nothing may read a widget before it.
static void corvane_interface_objects_database_general_postgre_sql_init(Self* self) { gtk_widget_init_template(GTK_WIDGET(self)); }

Self* corvane_interface_objects_database_general_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL));
}
