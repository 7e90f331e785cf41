/*
 * Fills, loads and saves the PostgreSQL view options of one editor page, using widget names as
 * keys into the object's attribute map. Initialization queries the owners, then fills the other
 * two combos, puts all three on the empty id and clears the dirty flag before its task completes,
 * so a load belongs after that completion or its combo choices are reset. Loading splits the
 * "WITH_OPTION" text into the one option the switch shows and a remainder held in the private
 * struct, and saving joins the two again. Edits in the widgets only mark the page dirty; nothing
 * reaches the attributes until save runs.
 */
#include "Interface/Objects/View/view_advanced_postgre_sql.hpp"

#include <adwaita.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Brennic/Meta/meta_store.hpp"
#include "Common/private.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

// Holds a std::vector, so it needs real C++ construction and destruction on top of the zeroed
// memory GObject provides; init and finalize do that. The widget pointers are filled in by the
// template and are not released here.
struct CorvaneInterfaceObjectsViewAdvancedPostgreSQLPrivate {
    CorvaneInterfaceWidgetsNameChooser* combo_advanced_owner = nullptr;
    GtkComboBoxText* combo_advanced_algorithm = nullptr;
    CorvaneInterfaceCompatSwitchRow* switch_advanced_security = nullptr;
    GtkComboBoxText* combo_advanced_check = nullptr;
    std::vector<std::pair<std::string, std::string>> others;  // the loaded options the page doesn't edit
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsViewAdvancedPostgreSQL, corvane_interface_objects_view_advanced_postgre_sql,
                           CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsViewAdvancedPostgreSQL, corvane_interface_objects_view_advanced_postgre_sql)

namespace {
using Self = CorvaneInterfaceObjectsViewAdvancedPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_view_advanced_postgre_sql_parent_class)

// Both signal handlers end here; they differ only in the arguments their signals pass, the second
// having the shape of a property notification.
void changed(Self* self) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self)); }
void widget_value_changed_handler(GtkWidget*, Self* self) { changed(self); }
void switch_activated_handler(GObject*, GParamSpec*, Self* self) { changed(self); }

// The widget name set in the template doubles as the storage key: an attribute name for the
// combos, an option name for the switch. Renaming a widget there changes what is read and written.
const char* key_of(gpointer widget) { return gtk_widget_get_name(GTK_WIDGET(widget)); }

// "a=1,b" as (name, value) pairs; a bare name is "true".
std::vector<std::pair<std::string, std::string>> parse(const std::string& text) {
    // For example, "Security_Barrier = on,,security_invoker" gives ("security_barrier", "on") and
    // ("security_invoker", "true"): the empty item is skipped, names are lower-cased, and values
    // keep their case.
    std::vector<std::pair<std::string, std::string>> out;
    corvane::StrV items(g_strsplit(text.c_str(), ",", -1));
    for (gchar** item = items.get(); item && *item; item++) {
        g_strstrip(*item);
        if (!**item) continue;
        // Only the first equals sign separates, so a value may itself contain one: "a=b=c" gives
        // the value "b=c".
        const char* eq = strchr(*item, '=');
        std::string name = eq ? std::string(*item, eq - *item) : std::string(*item);
        std::string value = eq ? std::string(eq + 1) : "true";
        // g_strstrip edits its buffer in place and leaves the std::string's length as it was, so
        // the result is read back as a C string.
        corvane::CString n(g_ascii_strdown(g_strstrip(name.data()), -1));
        corvane::CString v(g_strdup(value.c_str()));
        out.emplace_back(n.get(), g_strstrip(v.get()));
    }
    return out;
}

// Compares without regard to ASCII case, so "ON" and "Yes" count as true; a text outside these
// four spellings counts as false.
bool truthy(const std::string& value) {
    corvane::CString v(g_ascii_strdown(value.c_str(), -1));
    return g_strcmp0(v.get(), "true") == 0 || g_strcmp0(v.get(), "on") == 0 || g_strcmp0(v.get(), "yes") == 0 || g_strcmp0(v.get(), "1") == 0;
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    corvane::ui::work_page_store(page, connection, database, schema);
    // The task holds a reference to the page until it is released at the end of the callback
    // below, which keeps the captured raw `self` valid while the owners are being read.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    gint column = 0;
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    corvane::CString users(statement ? corvane_brennic_contracts_database_istatement_show_users(statement.get(), database, schema, &column)
                                     : nullptr);
    editor::fill_combos_in_turn(page, {{p->combo_advanced_owner, corvane::str_or(users.get())}}, [self, task] {
        auto* p = priv(self);
        auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
        corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader, p->combo_advanced_algorithm, 91, TRUE);
        corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader, p->combo_advanced_check, 93, TRUE);
        editor::set_combo_id(p->combo_advanced_owner, "");
        for (auto* combo : {p->combo_advanced_algorithm, p->combo_advanced_check}) editor::set_combo_id(combo, "");
        // PostgreSQL offers no view algorithm: a list with nothing to choose is not offered.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkTreeModel* algorithms = gtk_combo_box_get_model(GTK_COMBO_BOX(p->combo_advanced_algorithm));
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_widget_set_sensitive(GTK_WIDGET(p->combo_advanced_algorithm), algorithms && gtk_tree_model_iter_n_children(algorithms, nullptr) > 1);
        // Filling and resetting the combos can fire the change handlers, so the flag is cleared
        // after them and before the task reports completion; otherwise a page nobody edited could
        // look modified.
        corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    // The task above only ever returns TRUE, so neither the result nor an error is passed on.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    // A key missing from the map leaves its combo as it stands.
    auto load_combo = [&](auto* combo) {
        if (meta::map_has(attributes, key_of(combo))) editor::set_combo_id(combo, meta::map_get(attributes, key_of(combo)));
    };
    load_combo(p->combo_advanced_owner);
    load_combo(p->combo_advanced_algorithm);
    load_combo(p->combo_advanced_check);
    if (meta::map_has(attributes, "WITH_OPTION")) {
        // Starts off, so an option list that doesn't name the switch's option turns the switch
        // off; if the option is repeated, the last one wins.
        bool on = false;
        p->others.clear();
        for (auto& [name, value] : parse(meta::map_get(attributes, "WITH_OPTION"))) {
            // The parsed names are lower case and this comparison is exact, so the switch's widget
            // name has to be lower case too.
            if (name == key_of(p->switch_advanced_security)) on = truthy(value);
            else p->others.emplace_back(name, value);
        }
        corvane_interface_compat_switch_row_set_active(p->switch_advanced_security, on);
    }
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_POSTGRE_SQL(page);
    auto* p = priv(self);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    auto put_combo = [&](auto* combo) {
        std::string id = editor::combo_id(combo);
        if (!id.empty()) meta::map_set(attributes, key_of(combo), id.c_str());
    };
    put_combo(p->combo_advanced_owner);
    put_combo(p->combo_advanced_algorithm);
    std::string options;
    // With ("security_invoker", "true") remembered and the switch on, the text becomes
    // "security_invoker=true,security_barrier=true"; with the switch off it is just
    // "security_invoker=true". A bare option comes back as "name=true".
    for (const auto& [name, value] : p->others) options += (options.empty() ? "" : ",") + name + "=" + value;
    if (corvane_interface_compat_switch_row_get_active(p->switch_advanced_security))
        options += std::string(options.empty() ? "" : ",") + key_of(p->switch_advanced_security) + "=true";
    if (!options.empty()) meta::map_set(attributes, "WITH_OPTION", options.c_str());
    put_combo(p->combo_advanced_check);
    // The dirty flag stays: the editor decides when the page is saved.
}
}  // namespace

static void finalize(GObject* obj) {
    // The private data lives in the instance's memory, which is gone once the parent's finalize
    // has run, so it is destroyed first.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_POSTGRE_SQL(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_view_advanced_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_view_advanced_postgre_sql_class_init(CorvaneInterfaceObjectsViewAdvancedPostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    // Of these four overrides only load chains up to the parent class; the others replace its
    // behaviour entirely.
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder finds the template's classes by type name, so both custom widgets must be
    // registered before the first instance is built.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/View/advanced_postgresql.ui");
    // The macro uses the field name as the template's object id as well, so a field and its id in
    // the .ui file must be renamed together. The callbacks below are matched by function name in
    // the same way.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedPostgreSQL, combo_advanced_owner);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedPostgreSQL, combo_advanced_algorithm);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedPostgreSQL, switch_advanced_security);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsViewAdvancedPostgreSQL, combo_advanced_check);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, switch_activated_handler);
}

static void corvane_interface_objects_view_advanced_postgre_sql_init(Self* self) {
    // Must precede the template: the template stores the child pointers in this struct, and
    // constructing it afterwards would reset them to null.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

Self* corvane_interface_objects_view_advanced_postgre_sql_construct(GType object_type) {
    return CORVANE_INTERFACE_OBJECTS_VIEW_ADVANCED_POSTGRE_SQL(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_view_advanced_postgre_sql_new(void) {
    return corvane_interface_objects_view_advanced_postgre_sql_construct(CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_POSTGRE_SQL);
}
