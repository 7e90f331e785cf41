/*
 * Shows and edits a table's options as rows of a list box, where each row's widget name is the key
 * of the option it edits. Load and save walk those rows and move strings between them and the
 * table's options map, so a new option of a known row kind needs only a named row in the template.
 * What a row is (text entry, switch, combo or name chooser) decides how its value is read and
 * shown. Initialization fills the choice lists, and it finishes without waiting for the owners and
 * table spaces. User edits mark the page dirty, while load and save clear that mark as their last
 * step.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_option.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>

#include "Brennic/Meta/meta_table.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageOption;
using Page = CorvaneInterfaceObjectsWorkPage;

// Each field is a template child bound by name in class_init, so the struct owns no references,
// and a field's name must equal its id in the template.
struct CorvaneInterfaceObjectsPostgreSQLPageOptionPrivate {
    GtkListBox* preferences = nullptr;  // template children
    GtkWidget* entry_row_inherits = nullptr;  // AdwEntryRow
    GtkWidget* entry_row_with = nullptr;
    GtkWidget* entry_row_partition_keys = nullptr;
    GtkListStore* model_table_flag = nullptr;
    GtkStringList* model_table_owner = nullptr;  // the roles, thousands of them: a chooser's names
    GtkListStore* model_table_space = nullptr;
    GtkListStore* model_commit_action = nullptr;
    GtkListStore* model_partition_type = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageOption, corvane_interface_objects_postgre_sql_page_option,
                           CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsPostgreSQLPageOption, corvane_interface_objects_postgre_sql_page_option)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_OPTION(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)

namespace {

// ---- one row, whatever its kind --------------------------------------------------------------------

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GtkComboBox* combo_of(GtkWidget* row) {
    // The combo is found as the row's activatable widget. A combo that the template places in a
    // row without making it activatable would not be found, and its row would read as "".
    if (!ADW_IS_ACTION_ROW(row)) return nullptr;
    GtkWidget* widget = adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row));
    return GTK_IS_COMBO_BOX(widget) ? GTK_COMBO_BOX(widget) : nullptr;
}

// The same lookup as combo_of, for rows whose control is a name chooser. One activatable widget
// cannot be both, so at most one of the two functions finds something.
CorvaneInterfaceWidgetsNameChooser* chooser_of(GtkWidget* row) {
    if (!ADW_IS_ACTION_ROW(row)) return nullptr;
    GtkWidget* widget = adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row));
    return CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(widget) ? CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget) : nullptr;
}

// Null for a combo without a text entry, whose child is no editable; callers then rely on the
// active id alone.
GtkEditable* combo_entry(GtkComboBox* combo) {
    GtkWidget* child = gtk_combo_box_get_child(combo);
    return GTK_IS_EDITABLE(child) ? GTK_EDITABLE(child) : nullptr;
}

// The row's value as the options map holds it: "" for a row that stores nothing.
std::string value_of(GtkWidget* row) {
    if (ADW_IS_ENTRY_ROW(row)) return corvane::str_or(gtk_editable_get_text(GTK_EDITABLE(row)));
    // A switch yields "true" or "false" and never "", so saving a visible switch row stores its
    // key even when it is off.
    if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(row))
        return corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row)) ? "true" : "false";
    if (GtkComboBox* combo = combo_of(row)) {
        GtkEditable* entry = combo_entry(combo);
        // The entry's text takes precedence over the active id, so a value typed by hand is kept
        // although no list entry matches it. With no entry and nothing selected the id is null,
        // which reads as "".
        return corvane::str_or(entry ? gtk_editable_get_text(entry) : gtk_combo_box_get_active_id(combo));
    }
    if (auto* chooser = chooser_of(row)) return corvane_interface_widgets_name_chooser_get_value(chooser);
    return "";
}

// Shows a stored value. A combo shows its list entry, or the value as typed text when its list
// lacks it (a role or table space the lists don't offer is still the table's).
void show_value(GtkWidget* row, const char* value) {
    if (ADW_IS_ENTRY_ROW(row)) {
        gtk_editable_set_text(GTK_EDITABLE(row), value);
    } else if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(row)) {
        // Only the exact text "true" turns the switch on; any other value, "" included, shows it
        // off.
        corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), g_strcmp0(value, "true") == 0);
    } else if (GtkComboBox* combo = combo_of(row)) {
        // The value must not be null, since it is dereferenced here. An empty one skips the lookup
        // and clears the combo below.
        if (*value && gtk_combo_box_set_active_id(combo, value)) return;
        // Reached when the list has no such entry. For a stored "carol" missing from the list,
        // set_active_id returns false, the selection is cleared, the entry shows "carol", and
        // value_of later returns "carol" again.
        gtk_combo_box_set_active(combo, -1);
        if (GtkEditable* entry = combo_entry(combo)) gtk_editable_set_text(entry, value);
    } else if (auto* chooser = chooser_of(row)) {
        corvane_interface_widgets_name_chooser_set_value(chooser, value);
    }
}
G_GNUC_END_IGNORE_DEPRECATIONS

// The rows that stand for an option, with their keys.
template <typename F> void each_option_row(Self* self, F f) {
    for (int i = 0;; i++) {
        // The index counts hidden rows too, so the callback also gets those; real_save filters
        // them out itself. The loop ends at the first index without a row.
        GtkListBoxRow* row = gtk_list_box_get_row_at_index(priv(self)->preferences, i);
        if (!row) break;
        const char* key = gtk_widget_get_name(GTK_WIDGET(row));
        // Rows without a name of their own carry their type name.
        if (!key || !*key || g_strcmp0(key, G_OBJECT_TYPE_NAME(row)) == 0) continue;
        f(GTK_WIDGET(row), key);
    }
}

// ---- handlers --------------------------------------------------------------------------------------

void widget_changed_handler(GtkWidget* widget, Self* self) {
    // A list refilled from the catalogue (owners, tablespaces): the value shown is the same.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (GTK_IS_COMBO_BOX(widget) && corvane::ui::choices::changing(gtk_combo_box_get_model(GTK_COMBO_BOX(widget)))) return;
    G_GNUC_END_IGNORE_DEPRECATIONS
    corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self));
}
// The GParamSpec argument is that of a property notification, so this runs when the switch's state
// is changed from code as well as by the user.
void switch_activated_handler(GObject*, GParamSpec*, Self* self) { corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self)); }

void button_inherits_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_inherits, frame::Editor::Code, _("Inherits from"));
}
void button_with_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_with, frame::Editor::Code, _("With parameters"));
}
// Partition keys open the Keys editor, unlike the two free-text options above, which open the Code
// one.
void button_partition_keys_clicked_handler(GtkButton*, Self* self) {
    frame::open_editor(PAGE(self), priv(self)->entry_row_partition_keys, frame::Editor::Keys, _("Columns"));
}

// ---- WorkPage ------------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // All three must be non-null: a null one returns before the task is created, and the callback
    // is then not called.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_initialize));
    frame::begin_initialize(page, connection, database, schema);
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
    auto* p = priv(self);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, p->model_table_flag, 63, TRUE);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, p->model_commit_action, 60, TRUE);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, p->model_partition_type, 67, TRUE);
    // The owners and tablespaces, read off the main thread; a failure is told once.
    auto told = std::make_shared<bool>(false);
    // The callback is handed to two fills. Sharing the flag through a pointer lets the copies see
    // each other's report, where a plain captured bool would be separate in each copy. The page is
    // retained so that it outlives a read still in progress.
    auto report = [held = corvane::retain(GTK_WIDGET(page)), told](const GError* error) {
        // A page outside a window shows nothing and leaves the flag unset, so a later failure can
        // still be told.
        if (!error || *told || !gtk_widget_get_root(held.get())) return;
        *told = true;
        corvane::CString text(g_strdup_printf(_("Failed to load meta data: %s"), error->message));
        corvane_interface_dialogs_message_box_error(held.get(), text.get(), "");
    };
    // Empty SQL leaves the list as it is. The 0 is the result column holding the names, here the
    // first.
    if (std::string sql = frame::support_sql(page, 66); !sql.empty()) corvane::ui::choices::fill(p->model_table_owner, connection, {sql, 0}, true, report);
    if (std::string sql = frame::support_sql(page, 70); !sql.empty()) corvane::ui::choices::fill(p->model_table_space, connection, {sql, 0}, true, report);
    // Ends the initialization while the two reads above may still be running, so load can meet
    // lists that are not filled yet. In a combo with an entry, show_value then puts the stored
    // name in as text.
    frame::end_initialize(page, task);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    auto* self = SELF(page);
    auto* table = CORVANE_BRENNIC_META_MODEL_META_TABLE(object);
    frame::keep_table(page, table);
    auto* options = GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_table_get_options(table));
    each_option_row(self, [&](GtkWidget* row, const char* key) {
        // A row whose key is not in the map is left untouched and keeps showing what it showed
        // before.
        if (!gee_abstract_map_has_key(options, key)) return;
        // The map returns a string that the caller must free, which CString does at the end of the
        // lambda.
        corvane::CString value(static_cast<gchar*>(gee_abstract_map_get(options, key)));
        show_value(row, corvane::str_or(value.get()));
    });
    // Has to come last: showing the values changes the widgets, and their change handlers mark the
    // page dirty although the user edited nothing.
    corvane::ui::work_page_set_dirty(page, false);
}

// Writes the rows' options. Keys that no row edits (a partition's parent and bounds) stay as they
// were loaded; a row left empty removes its key.
void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    auto* self = SELF(page);
    auto* options = GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_table_get_options(CORVANE_BRENNIC_META_MODEL_META_TABLE(object)));
    each_option_row(self, [&](GtkWidget* row, const char* key) {
        // A hidden row neither writes nor removes its key, so the loaded value stays in the map.
        // This tests the row's own visible flag and not that of its parents, so saving works the
        // same while another tab is in front.
        if (!gtk_widget_get_visible(row)) return;
        std::string value = value_of(row);
        // For example, a text row loaded with "70" and then emptied gives "" and its key is
        // removed, while a switch turned off gives "false" and its key is stored.
        if (!value.empty()) gee_abstract_map_set(options, key, value.c_str());
        else gee_abstract_map_unset(options, key, nullptr);
    });
    corvane::ui::work_page_set_dirty(page, false);
}

// Adapts the class's function slot, which takes the base page type, to the public function that
// takes this type.
void real_initialize_finish(Page* page, GAsyncResult* result) {
    corvane_interface_objects_postgre_sql_page_option_initialize_finish(SELF(page), result);
}

}  // namespace

static void dispose(GObject* obj) {
    // The template's children are released here rather than in finalize, because dispose is the
    // stage for dropping references to other objects, and the private struct holding their
    // pointers still exists.
    corvane_interface_compat_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_option_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // Pairs with priv_construct in instance init. It belongs in finalize, which runs once, while
    // dispose may run several times.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_option_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_option_class_init(CorvaneInterfaceObjectsPostgreSQLPageOptionClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;

    // The template is parsed by type name, and GTK can create a custom widget from it only if its
    // type is already registered. Nothing else here guarantees that for these two.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/option.ui");
#define CHILD(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsPostgreSQLPageOption, name)
    CHILD(preferences);
    CHILD(entry_row_inherits);
    CHILD(entry_row_with);
    CHILD(entry_row_partition_keys);
    CHILD(model_table_flag);
    CHILD(model_table_owner);
    CHILD(model_table_space);
    CHILD(model_commit_action);
    CHILD(model_partition_type);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    CALLBACK(widget_changed_handler);
    CALLBACK(switch_activated_handler);
    CALLBACK(button_inherits_clicked_handler);
    CALLBACK(button_with_clicked_handler);
    CALLBACK(button_partition_keys_clicked_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_option_init(Self* self) {
    // Must come before the template is initialized: that step writes the child pointers into the
    // private struct, and constructing it afterwards would set them back to null.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

// A subtype passes its own GType so that the new object is of that subtype; an unrelated type logs
// a critical and gives null.
Self* corvane_interface_objects_postgre_sql_page_option_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION), nullptr);
    return SELF(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_postgre_sql_page_option_new(void) {
    return corvane_interface_objects_postgre_sql_page_option_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION);
}

// Gives the result to the same frame function that the foreign-key page installs directly as its
// finish function.
void corvane_interface_objects_postgre_sql_page_option_initialize_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_PAGE_OPTION(self));
    frame::initialize_lists_finish(PAGE(self), result);
}
