/*
 * Moves an index's creation options between a MetaIndex and a page of widgets. Initialize fills
 * the lists, load copies the index into the widgets, and save writes them back, rebuilding the
 * storage parameters as one text. Two pieces of private state tie these steps to the signal
 * handlers: a flag that silences the handlers while the code itself changes widgets, and a set of
 * the number parameters that a save may write. Initialize has to complete before load, because
 * load picks entries from the lists it fills.
 */
#include "Interface/Objects/Index/index_advanced_postgresql.hpp"

#include <adwaita.h>
#include <set>
#include <string>
#include "Brennic/Meta/meta_index.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"

// GtkComboBoxText is deprecated in newer GTK 4 releases, and the whole page is built on it.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

struct CorvaneInterfaceObjectsIndexAdvancedPostgreSQLPrivate {
    GtkSwitch* switch_advanced_concurrently = nullptr;
    GtkComboBoxText* combo_advanced_tablespace = nullptr;
    AdwExpanderRow* expander_with_options = nullptr;
    GtkSpinButton* spin_advanced_fillfactor = nullptr;
    GtkComboBoxText* combo_general_buffering = nullptr;
    GtkComboBoxText* combo_advanced_fastupdate = nullptr;
    GtkSpinButton* spin_advanced_pending_limit = nullptr;
    GtkSpinButton* spin_advanced_pages = nullptr;
    // Holds widget names, which double as parameter names. GObject hands out this struct
    // zero-filled and runs no C++ constructor, so the set is a pointer, created in init and
    // deleted in finalize.
    std::set<std::string>* set = nullptr;  // the numbers that were loaded or changed
    // While true, changes to the widgets come from code, and the handlers neither mark the page
    // dirty nor record a number.
    bool loading = false;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, corvane_interface_objects_index_advanced_postgre_sql,
                           CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsIndexAdvancedPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_index_advanced_postgre_sql_parent_class)

// The first two pick the type lists the meta loader puts in the combos; the last picks the
// inspector query that lists the tablespaces.
constexpr guint kBuffering = 21, kFastUpdate = 22, kTablespaces = 70;

CorvaneInterfaceObjectsIndexAdvancedPostgreSQLPrivate* priv(Self* self) {
    return static_cast<CorvaneInterfaceObjectsIndexAdvancedPostgreSQLPrivate*>(
        corvane_interface_objects_index_advanced_postgre_sql_get_instance_private(self));
}

// Every edit handler ends here, so the loading flag needs testing in one place for the dirty mark.
void changed(Self* self) {
    if (!priv(self)->loading) corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}
void widget_value_changed_handler(GtkWidget*, Self* self) { changed(self); }
void switch_activated_handler(GtkSwitch*, GParamSpec*, Self* self) { changed(self); }
void spin_changed_handler(GtkSpinButton* spin, Self* self) {
    // The widget's name is the key that load compares with the parameter and save writes out, so a
    // spin button's name in the template must be the parameter's exact lower-case name.
    if (!priv(self)->loading) priv(self)->set->insert(gtk_widget_get_name(GTK_WIDGET(spin)));
    changed(self);
}
// Each keystroke in a number is an edit; the save reads the typed text (its value follows only on
// Enter or when the field is left).
void spin_text_changed_handler(GtkEditable* spin, Self* self) { spin_changed_handler(GTK_SPIN_BUTTON(spin), self); }

// The numbers load tries for each pair; a new spin button needs an entry here and a number() call
// in save.
std::vector<GtkSpinButton*> spins(Self* self) {
    auto* p = priv(self);
    return {p->spin_advanced_fillfactor, p->spin_advanced_pending_limit, p->spin_advanced_pages};
}

// Completes through a task once the tablespaces are in. The connection, database and schema are
// required: without one of them nothing is filled and the callback is not called.
void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    corvane::ui::work_page_store(page, connection, database, schema);
    // This type adds no interface of its own, so the cast relies on the work page base class
    // implementing the loader.
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
    // Filling a combo can change its active entry, which must not count as an edit by the user.
    p->loading = true;
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader, p->combo_general_buffering, kBuffering, TRUE);
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader, p->combo_advanced_fastupdate, kFastUpdate, TRUE);
    p->loading = false;
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    // The task holds a reference to the page as its source object, so self stays valid in the
    // callback until the task is released.
    editor::fill_combos_in_turn(page, {{p->combo_advanced_tablespace, editor::inspector_sql(connection, kTablespaces)}}, [self, task] {
        // The loading flag is already off while the tablespaces are filled, so a dirty mark set in
        // the meantime is cleared here, before the caller learns that the page is ready.
        corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

// Takes the result out of the task and drops it: the only value the task returns is TRUE, so there
// is nothing to report.
void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    // A text of blanks only has no first non-blank, and substr with that position would throw,
    // hence the early empty result.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A value of the list shown as the catalogue writes it ("on", "auto"): the entry of that id in any case.
void select_value(GtkComboBoxText* combo, const std::string& value) {
    std::string upper(value);
    for (auto& c : upper) c = g_ascii_toupper(c);
    // A boolean parameter may be spelled either way, while the list is searched for ON and OFF:
    // "true" becomes ON and "False" becomes OFF, but "auto" just becomes AUTO.
    if (upper == "TRUE") upper = "ON";
    if (upper == "FALSE") upper = "OFF";
    editor::set_combo_id(combo, upper);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    auto* index = CORVANE_BRENNIC_META_MODEL_META_INDEX(object);
    // Stays on until all widgets are set, so that showing an index does not make the page dirty.
    p->loading = true;
    gtk_switch_set_active(p->switch_advanced_concurrently, corvane_brennic_meta_model_meta_index_get_is_concurrent(index));
    const char* space = corvane_brennic_meta_model_meta_index_get_table_space(index);
    editor::set_combo_id(p->combo_advanced_tablespace, space ? space : "");
    // The index may name a tablespace the list does not hold. The combo then reads back a
    // different id, and the name is appended as an entry of its own, so a save writes the same
    // tablespace again.
    if (space && *space && editor::combo_id(p->combo_advanced_tablespace) != space) {
        gtk_combo_box_text_append(p->combo_advanced_tablespace, space, space);
        editor::set_combo_id(p->combo_advanced_tablespace, space);
    }
    // Numbers recorded for an earlier index, or before this load, must not end up in this one's
    // parameters.
    p->set->clear();
    std::string with = corvane_brennic_meta_model_meta_index_get_with(index) ? corvane_brennic_meta_model_meta_index_get_with(index) : "";
    if (!trimmed(with).empty()) {
        // Save writes the parameters only while this switch is on, so an index that has some must
        // turn it on.
        adw_expander_row_set_enable_expansion(p->expander_with_options, TRUE);
        adw_expander_row_set_expanded(p->expander_with_options, TRUE);
        // For example, "fillfactor = 70, fastupdate=off" gives two pieces; after trimming, the
        // keys are "fillfactor" and "fastupdate" and the values "70" and "off".
        gchar** pairs = g_strsplit(with.c_str(), ",", -1);
        for (gchar** pair = pairs; *pair; pair++) {
            std::string piece = *pair;
            size_t eq = piece.find('=');
            if (eq == std::string::npos) continue;
            std::string key = trimmed(piece.substr(0, eq)), value = trimmed(piece.substr(eq + 1));
            // Keys are compared in lower case with the literals below and with the widget names,
            // so "FillFactor" matches too.
            for (auto& c : key) c = g_ascii_tolower(c);
            if (key == "buffering") select_value(p->combo_general_buffering, value);
            else if (key == "fastupdate") select_value(p->combo_advanced_fastupdate, value);
            for (auto* spin : spins(self))
                if (key == gtk_widget_get_name(GTK_WIDGET(spin)) && !value.empty()) {
                    // The number is parsed with a decimal point whatever the locale, and the spin
                    // button limits it to its own range.
                    gtk_spin_button_set_value(spin, g_ascii_strtod(value.c_str(), nullptr));
                    // The handler records nothing while loading is on, so the key is added here;
                    // otherwise a save would drop a number the user never touched.
                    p->set->insert(key);
                }
        }
        g_strfreev(pairs);
    }
    p->loading = false;
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    auto* index = CORVANE_BRENNIC_META_MODEL_META_INDEX(object);
    corvane_brennic_meta_model_meta_index_set_is_concurrent(index, gtk_switch_get_active(p->switch_advanced_concurrently));
    corvane_brennic_meta_model_meta_index_set_table_space(index, editor::combo_id(p->combo_advanced_tablespace).c_str());
    if (adw_expander_row_get_enable_expansion(p->expander_with_options)) {
        std::string with;
        // Builds the form load splits again: 70 for fillfactor and then AUTO for buffering give
        // "fillfactor = 70,buffering = AUTO", with no comma before the first pair.
        auto add = [&](const char* key, const std::string& value) { with += (with.empty() ? "" : ",") + std::string(key) + " = " + value; };
        auto number = [&](GtkSpinButton* spin) {
            const char* key = gtk_widget_get_name(GTK_WIDGET(spin));
            // Text typed but not yet taken by Enter or a focus change counts as well.
            p->loading = true;
            // Updating can emit a value change; with loading on, the save neither marks the page
            // dirty again nor adds a key to the set. Typed text was already recorded by
            // spin_text_changed_handler at the keystroke.
            gtk_spin_button_update(spin);
            p->loading = false;
            // A number neither loaded nor edited is left out, so the widget's default is not
            // written into the index as if it had been chosen.
            if (p->set->count(key)) add(key, std::to_string(gtk_spin_button_get_value_as_int(spin)));
        };
        number(p->spin_advanced_fillfactor);
        // An empty id means no choice was made, and the parameter is then left out.
        if (std::string v = editor::combo_id(p->combo_general_buffering); !v.empty()) add("buffering", v);
        if (std::string v = editor::combo_id(p->combo_advanced_fastupdate); !v.empty()) add("fastupdate", v);
        number(p->spin_advanced_pending_limit);
        number(p->spin_advanced_pages);
        corvane_brennic_meta_model_meta_index_set_with(index, with.c_str());
    }
    PARENT->save(page, object);
}
}  // namespace

static void finalize(GObject* obj) {
    // Deleted here and not in dispose, which can run more than once and during which a widget
    // signal could still reach the set.
    delete priv(CORVANE_INTERFACE_OBJECTS_INDEX_ADVANCED_POSTGRE_SQL(obj))->set;
    G_OBJECT_CLASS(corvane_interface_objects_index_advanced_postgre_sql_parent_class)->finalize(obj);
}

static void dispose(GObject* obj) {
    // The template's children are released while the widget is still whole, so this comes before
    // the parent's dispose.
    corvane_interface_compat_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_ADVANCED_POSTGRE_SQL);
    G_OBJECT_CLASS(corvane_interface_objects_index_advanced_postgre_sql_parent_class)->dispose(obj);
}

static void corvane_interface_objects_index_advanced_postgre_sql_class_init(CorvaneInterfaceObjectsIndexAdvancedPostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    G_OBJECT_CLASS(klass)->dispose = dispose;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Index/advanced_postgresql.ui");
    // The member name is also the id looked up in the template, so renaming a field here means
    // renaming the object in the .ui resource as well.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, switch_advanced_concurrently);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, combo_advanced_tablespace);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, expander_with_options);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, spin_advanced_fillfactor);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, combo_general_buffering);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, combo_advanced_fastupdate);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, spin_advanced_pending_limit);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, spin_advanced_pages);
    // The template refers to these handlers by function name, so the names have to stay the same
    // on both sides.
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, switch_activated_handler);
    gtk_widget_class_bind_template_callback(wc, spin_changed_handler);
    gtk_widget_class_bind_template_callback(wc, spin_text_changed_handler);
}

static void corvane_interface_objects_index_advanced_postgre_sql_init(Self* self) {
    // spin_changed_handler uses the set without a null check, so it has to exist before the
    // template connects the handler.
    priv(self)->set = new std::set<std::string>();
    gtk_widget_init_template(GTK_WIDGET(self));
}

Self* corvane_interface_objects_index_advanced_postgre_sql_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_ADVANCED_POSTGRE_SQL), nullptr);
    return CORVANE_INTERFACE_OBJECTS_INDEX_ADVANCED_POSTGRE_SQL(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_index_advanced_postgre_sql_new(void) {
    return corvane_interface_objects_index_advanced_postgre_sql_construct(CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_ADVANCED_POSTGRE_SQL);
}

G_GNUC_END_IGNORE_DEPRECATIONS
