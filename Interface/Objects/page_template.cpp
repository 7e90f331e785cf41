/*
 * Builds a page of switches, one for each row of an SQL result, and keeps the names of the active
 * ones as one comma-separated text in the edited object's "relations" map. build_widgets comes
 * first, once the page has its connection: it sets the map key and creates the rows that load and
 * save walk through. Load sets the switches from the stored text, and save writes the text anew
 * from the switches. A switch that changes marks the page dirty.
 */
#include "Interface/Objects/page_template.hpp"

#include <gee.h>
#include <string>
#include <vector>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

struct _CorvaneInterfaceObjectsPageTemplate {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    AdwPreferencesGroup* preferences;  // template child
};

struct CorvaneInterfaceObjectsPageTemplatePrivate {
    // The key of this page's text in the relations map.
    std::string name;
    GeeArrayList* rows = nullptr;  // of the switch rows, in result order
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsPageTemplate, corvane_interface_objects_page_template,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsPageTemplate, corvane_interface_objects_page_template)

namespace {
using Self = CorvaneInterfaceObjectsPageTemplate;
using Page = CorvaneInterfaceObjectsWorkPage;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_page_template_parent_class)

// Listens to notify::active, so it cannot tell a user's click from a switch that real_load sets.
void switch_activated_handler(GObject*, GParamSpec*, Self* self) {
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

// The relations map of a user or role: its "relations" property (a GeeMap of strings), borrowed.
GeeMap* relations_of(GObject* object) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), "relations");
    // The type is checked before the value is read into a GeeMap pointer. An object without such a
    // property gives NULL, and load and save then stop before they reach the parent class.
    if (!spec || !g_type_is_a(spec->value_type, GEE_TYPE_MAP)) return nullptr;
    GeeMap* map = nullptr;
    g_object_get(object, "relations", &map, nullptr);
    if (map) g_object_unref(map);  // the object keeps it
    return map;
}

// The list's getter returns a new reference, given back at once; the pointers stay valid as long
// as the list holds the rows. Before build_widgets the result is empty.
std::vector<CorvaneInterfaceCompatSwitchRow*> rows_of(Self* self) {
    std::vector<CorvaneInterfaceCompatSwitchRow*> out;
    auto* list = priv(self)->rows;
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        auto* row = static_cast<CorvaneInterfaceCompatSwitchRow*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        out.push_back(row);
        g_object_unref(row);  // the list keeps it
    }
    return out;
}

// The title is both what the user sees and the name that is saved, so altering it for display
// would alter the stored text. The pointer belongs to the row.
const char* key_of(CorvaneInterfaceCompatSwitchRow* row) { return adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row)); }

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_PAGE_TEMPLATE(page);
    GeeMap* relations = relations_of(G_OBJECT(object));
    g_return_if_fail(relations != NULL);
    // The map returns a copy to free, or NULL for a key it lacks, which must not reach the
    // std::string constructor; a missing entry reads as no names.
    auto* stored = static_cast<gchar*>(gee_map_get(relations, priv(self)->name.c_str()));
    std::string text = stored ? stored : "";
    g_free(stored);
    for (auto* row : rows_of(self))
        corvane_interface_compat_switch_row_set_active(row, text.find(key_of(row)) != std::string::npos);
    // Runs after the loop, so that the switches changed there have already gone through the dirty
    // handler.
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_PAGE_TEMPLATE(page);
    GeeMap* relations = relations_of(G_OBJECT(object));
    g_return_if_fail(relations != NULL);
    // The text is built from nothing in result order: with rows "reader", "writer" and "owner" and
    // the first and last on, it is "reader,owner". With none on, the empty text replaces what was
    // stored.
    std::string text;
    for (auto* row : rows_of(self)) {
        if (!corvane_interface_compat_switch_row_get_active(row)) continue;
        if (!text.empty()) text += ",";
        text += key_of(row);
    }
    gee_map_set(relations, priv(self)->name.c_str(), text.c_str());
    PARENT->save(page, object);
}
}  // namespace

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_PAGE_TEMPLATE(obj));
    // Drops the list's references to the rows while the private struct still exists; priv_destroy
    // ends that struct.
    g_clear_object(&p->rows);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_objects_page_template_parent_class)->finalize(obj);
}

static void corvane_interface_objects_page_template_class_init(CorvaneInterfaceObjectsPageTemplateClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/page_template.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPageTemplate, preferences);
}

static void corvane_interface_objects_page_template_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    // With these two functions the list takes a reference of its own on add and hands out a new
    // one on get, which rows_of relies on.
    p->rows = gee_array_list_new(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW, g_object_ref, g_object_unref, nullptr, nullptr, nullptr);
    // Fills the `preferences` child bound in class_init; build_widgets adds its rows to it.
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceObjectsPageTemplate* corvane_interface_objects_page_template_new(void) {
    return CORVANE_INTERFACE_OBJECTS_PAGE_TEMPLATE(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_PAGE_TEMPLATE));
}

// Call it once for a page: rows are appended and none are removed. The query runs within the call,
// so the switches are there when it returns.
void corvane_interface_objects_page_template_build_widgets(Self* self, const gchar* name, const gchar* sql, gint column) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_PAGE_TEMPLATE(self));
    g_return_if_fail(name != NULL);
    g_return_if_fail(sql != NULL);
    auto* p = priv(self);
    p->name = name;
    auto* connection = corvane_interface_objects_work_page_get_connection(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
    g_return_if_fail(connection != NULL);
    corvane::Error error;
    auto model = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql, FALSE, error.out()));
    // A failed query is shown to the user and leaves the page without switches.
    if (!model) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error ? error->message : "", "");
        return;
    }
    guint n = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
    std::string scratch;
    for (guint r = 0; r < n; r++) {
        // A negative column must not reach the cast to guint; it yields no text, and the row gets
        // an empty title. `scratch` is reused from row to row, so a cell's text is to be used
        // before the next one is read.
        auto text = column >= 0 ? corvane::dravon::table_model_cell_text(model.get(), r, guint(column), scratch) : std::nullopt;
        GtkWidget* row = corvane_interface_compat_switch_row_new();
        // Names from the database are shown as they are, never read as markup.
        adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
        // The temporary string supplies the closing NUL and lives until the call returns, by which
        // time the row has its own copy.
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), text ? std::string(*text).c_str() : "");
        g_signal_connect(row, "notify::active", G_CALLBACK(switch_activated_handler), self);
        adw_preferences_group_add(self->preferences, row);
        // The list's reference is separate from the group's, and its order is the result order
        // that save follows.
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(p->rows), row);
    }
}
