/*
 * Shows and edits a database's name, character set and collation as one page of an editor.
 * Initialize stores the connection, fills the two combos through it and completes a GTask; load
 * then copies a meta object into the widgets, and save copies the widgets back into one. The two
 * combo settings travel in the object's attributes under the names of their widgets, so the
 * template decides the keys. The change handlers mark the page dirty and report the edit.
 */
#include "Interface/Objects/Database/database_general_my_sql.hpp"

#include <adwaita.h>
#include <string>
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsDatabaseGeneralMySQL, corvane_interface_objects_database_general_my_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsDatabaseGeneralMySQL;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
namespace sql = corvane::brennic::sql;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_database_general_my_sql_parent_class)

// The widget name doubles as the attribute key, so renaming a combo in the template changes what
// load reads and save writes. A widget left unnamed reports its type name, which would give both
// combos the same key.
const char* key_of(gpointer widget) { return gtk_widget_get_name(GTK_WIDGET(widget)); }
CorvaneInterfaceContractsIMetaLoader* loader(Self* self) { return CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self); }

void widget_value_changed_handler(GtkWidget*, Self* self) {
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

// A chosen character set refills the collations with its own (the set goes in as a literal).
void widget_charset_changed_handler(GtkComboBoxText*, Self* self) {
    std::string charset = editor::combo_id(self->combo_general_charset);
    auto* connection = corvane_interface_objects_work_page_get_connection(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
    // With no character set chosen, or while the page has no connection, the collations stay as
    // they are and just the edit is reported.
    if (!charset.empty() && connection) {
        std::string pattern = editor::inspector_sql(connection, 4, 1);
        std::string statement;
        size_t at = pattern.find("%s");
        // Cuts out the two characters of %s and puts the quoted set in their place: in "a = %s;"
        // the match is at 4, so "a = " and ";" remain around the literal. Without a placeholder
        // the statement stays empty and no refill is asked for.
        if (at != std::string::npos) statement = pattern.substr(0, at) + sql::quote_literal(charset) + pattern.substr(at + 2);
        if (!statement.empty())
            corvane_interface_contracts_imeta_loader_fill_combo_with_sql(loader(self), self->combo_general_collation, statement.c_str(), 0, TRUE);
    }
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // A null argument logs a critical and returns before the task exists, so the callback is not
    // called for it.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_MY_SQL(page);
    corvane::ui::work_page_store(page, connection, database, schema);
    // The task holds a reference to the page, which keeps the bare self in the lambda below valid
    // until the task is released.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    editor::fill_combos_in_turn(page,
                                {{self->combo_general_charset, editor::inspector_sql(connection, 3)},
                                 {self->combo_general_collation, editor::inspector_sql(connection, 4)}},
                                [self, task] {
                                    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                                    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_general_charset), 0);
                                    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_general_collation), 0);
                                    G_GNUC_END_IGNORE_DEPRECATIONS
                                    corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
                                    // The dirty flag is cleared before this, since choosing the
                                    // first entries can run the change handlers; the caller thus
                                    // starts from an unedited page.
                                    g_task_return_boolean(task, TRUE);
                                    g_object_unref(task);
                                });
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_MY_SQL(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    gtk_editable_set_text(GTK_EDITABLE(self->entry_general_name), corvane_brennic_meta_model_meta_object_get_name(object));
    editor::set_combo_id(self->combo_general_charset, meta::map_get(attributes, key_of(self->combo_general_charset)));
    editor::set_combo_id(self->combo_general_collation, meta::map_get(attributes, key_of(self->combo_general_collation)));
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_MY_SQL(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    corvane_brennic_meta_model_meta_object_set_name(object, gtk_editable_get_text(GTK_EDITABLE(self->entry_general_name)));
    // An empty combo writes nothing, so a key the object already holds keeps its value: with
    // utf8mb4 chosen and no collation, the character set alone is written.
    for (auto* combo : {self->combo_general_charset, self->combo_general_collation})
        if (std::string value = editor::combo_id(combo); !value.empty()) meta::map_set(attributes, key_of(combo), value.c_str());
    PARENT->save(page, object);
}
}  // namespace

static void corvane_interface_objects_database_general_my_sql_class_init(CorvaneInterfaceObjectsDatabaseGeneralMySQLClass* klass) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Database/general_mysql.ui");
    // The name has to be a field of the struct and an id in the template at once, because the
    // macro derives the field's offset and the id from it.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseGeneralMySQL, entry_general_name);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseGeneralMySQL, combo_general_charset);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseGeneralMySQL, combo_general_collation);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_charset_changed_handler);
}

// Builds the child widgets and sets the bound fields, so it has to run before any method touches a
// combo.
static void corvane_interface_objects_database_general_my_sql_init(Self* self) { gtk_widget_init_template(GTK_WIDGET(self)); }

Self* corvane_interface_objects_database_general_my_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_DATABASE_GENERAL_MY_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_MY_SQL));
}
