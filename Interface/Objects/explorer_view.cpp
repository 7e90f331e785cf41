/*
 * Implements a panel page that acts as a worksheet: it keeps a connection and a set of names,
 * serves them through IWorksheet and as GObject properties, and lists nothing. Both routes end in
 * the same real_* functions, so a name set through one is read back through the other. The page is
 * created empty; initialize then stores the connection and the names and composes the message from
 * them. Load and save have no data to move: they clear the panel's modified mark and report
 * success through a GTask.
 */
#include "Interface/Objects/explorer_view.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/private.hpp"
#include "Interface/Contracts/iworksheet.hpp"

struct _CorvaneInterfaceObjectsExplorerView {
    PanelWidget parent_instance;
};

struct CorvaneInterfaceObjectsExplorerViewPrivate {
    GObject* connection = nullptr;  // belongs to the connection manager; not referenced
    // GObject hands out zero-filled memory and runs no C++ constructors, so these strings are
    // usable only between priv_construct in init and priv_destroy in finalize.
    std::string database, schema, object, extend, message;
};

namespace {
// GObject reserves property id 0, so the real ids start at 1; class_init ties each to its
// interface property by name.
enum { PROP_0, PROP_CONNECTION, PROP_DATABASE, PROP_SCHEMA, PROP_OBJECT, PROP_EXTEND, PROP_MESSAGE, PROP_DIRTY, N_PROPS };
}  // namespace

// Declared ahead because the type definition names it, while its body needs the functions that
// come after.
static void iworksheet_init(CorvaneInterfaceContractsIdeIWorksheetInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsExplorerView, corvane_interface_objects_explorer_view, PANEL_TYPE_WIDGET,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsExplorerView)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET, iworksheet_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsExplorerView, corvane_interface_objects_explorer_view)

namespace {
using Sheet = CorvaneInterfaceContractsIdeIWorksheet;
CorvaneInterfaceObjectsExplorerViewPrivate* P(Sheet* s) { return priv(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(s)); }

// Stores a name and notifies only when the text differs, with NULL taken as empty. Setting "shop"
// over "shop" stays silent, which also keeps two properties bound to each other from notifying in
// a loop.
void set_text(Sheet* self, std::string& slot, const gchar* value, const char* property) {
    const char* v = value ? value : "";
    if (slot == v) return;
    slot = v;
    g_object_notify(G_OBJECT(self), property);
}

// Checks the arguments before the first assignment, so a refused call leaves the page as it was.
// The object goes through set_text, not real_set_object, so the tab keeps its title here.
void real_initialize(Sheet* self, GObject* connection, const gchar* database, const gchar* schema, const gchar* object,
                     const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL && schema != NULL && object != NULL && extend != NULL);
    auto* p = P(self);
    p->connection = connection;
    // Each name notifies as soon as it is stored: a handler of "schema" still reads the previous
    // database, object and message.
    set_text(self, p->schema, schema, "schema");
    set_text(self, p->database, database, "database");
    set_text(self, p->object, object, "object");
    set_text(self, p->extend, extend, "extend");
    // Database "shop", schema "public" and object "orders" give "shop.public.orders"; with "shop"
    // as the schema too it is "shop.orders", and with both empty just "orders". The setters do not
    // recompose it.
    std::string message;
    if (!p->database.empty()) message += p->database + ".";
    if (!p->schema.empty() && p->schema != p->database) message += p->schema + ".";
    message += p->object;
    p->message = message;
    g_object_set_data_full(G_OBJECT(self), "object-database", g_strdup(database), g_free);
    g_object_set_data_full(G_OBJECT(self), "object-schema", g_strdup(schema), g_free);
}
// The task keeps the page alive until the callback has run. Returned in the same main loop turn in
// which it was created, it defers the callback to a later one, so a caller's load or save returns
// first.
void complete(Sheet* self, GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}
void real_load(Sheet* self, GAsyncReadyCallback callback, gpointer user_data) {
    panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
    complete(self, callback, user_data);
}
void real_save(Sheet* self, GAsyncReadyCallback callback, gpointer user_data) {
    // The mark goes before the signal, so that a "changed" handler reading the dirty state already
    // gets FALSE.
    panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
    g_signal_emit_by_name(self, "changed");
    complete(self, callback, user_data);
}
// Serves as the finish of both load and save. Their tasks only ever return TRUE, so there is no
// error to pass on.
void real_finish(Sheet*, GAsyncResult* result) { g_task_propagate_boolean(G_TASK(result), nullptr); }
GObject* real_get_connection(Sheet* self) { return P(self)->connection; }
// The text getters lend the string's own buffer: the pointer holds only until that name is next
// changed or the page is finalized.
const gchar* real_get_database(Sheet* self) { return P(self)->database.c_str(); }
void real_set_database(Sheet* self, const gchar* v) { set_text(self, P(self)->database, v, "database"); }
const gchar* real_get_schema(Sheet* self) { return P(self)->schema.c_str(); }
void real_set_schema(Sheet* self, const gchar* v) { set_text(self, P(self)->schema, v, "schema"); }
const gchar* real_get_object(Sheet* self) { return P(self)->object.c_str(); }
// Unlike the other setters it also retitles the tab, and it notifies even when the name is the
// same.
void real_set_object(Sheet* self, const gchar* v) {
    P(self)->object = v ? v : "";
    panel_widget_set_title(PANEL_WIDGET(self), P(self)->object.c_str());
    g_object_notify(G_OBJECT(self), "object");
}
const gchar* real_get_extend(Sheet* self) { return P(self)->extend.c_str(); }
void real_set_extend(Sheet* self, const gchar* v) { set_text(self, P(self)->extend, v, "extend"); }
const gchar* real_get_message(Sheet* self) { return P(self)->message.c_str(); }
// The panel's modified mark is the only record of unsaved edits; there is no second flag to keep
// in step.
gboolean real_get_dirty(Sheet* self) { return panel_widget_get_modified(PANEL_WIDGET(self)); }
}  // namespace

static void iworksheet_init(CorvaneInterfaceContractsIdeIWorksheetInterface* iface) {
    iface->initialize = real_initialize;
    iface->load = real_load;
    iface->load_finish = real_finish;
    iface->save = real_save;
    iface->save_finish = real_finish;
    iface->get_connection = real_get_connection;
    iface->get_database = real_get_database;
    iface->set_database = real_set_database;
    iface->get_schema = real_get_schema;
    iface->set_schema = real_set_schema;
    iface->get_object = real_get_object;
    iface->set_object = real_set_object;
    iface->get_extend = real_get_extend;
    iface->set_extend = real_set_extend;
    iface->get_message = real_get_message;
    iface->get_dirty = real_get_dirty;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(obj);
    switch (id) {
    case PROP_CONNECTION: g_value_set_object(value, real_get_connection(self)); break;
    case PROP_DATABASE: g_value_set_string(value, real_get_database(self)); break;
    case PROP_SCHEMA: g_value_set_string(value, real_get_schema(self)); break;
    case PROP_OBJECT: g_value_set_string(value, real_get_object(self)); break;
    case PROP_EXTEND: g_value_set_string(value, real_get_extend(self)); break;
    case PROP_MESSAGE: g_value_set_string(value, real_get_message(self)); break;
    case PROP_DIRTY: g_value_set_boolean(value, real_get_dirty(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
// Connection, message and dirty have no case here: the first two are set by initialize, and dirty
// follows the panel's mark.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(obj);
    switch (id) {
    case PROP_DATABASE: real_set_database(self, g_value_get_string(value)); break;
    case PROP_SCHEMA: real_set_schema(self, g_value_get_string(value)); break;
    case PROP_OBJECT: real_set_object(self, g_value_get_string(value)); break;
    case PROP_EXTEND: real_set_extend(self, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
static void finalize(GObject* obj) {
    // The private struct lies in the instance's memory, which is freed after the parent's
    // finalize, so it has to be destroyed before chaining up.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_explorer_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_explorer_view_class_init(CorvaneInterfaceObjectsExplorerViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // The interface owns the definitions of these properties; overriding them routes each to
    // get_property and set_property under the id given here.
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");
    g_object_class_override_property(oc, PROP_DATABASE, "database");
    g_object_class_override_property(oc, PROP_SCHEMA, "schema");
    g_object_class_override_property(oc, PROP_OBJECT, "object");
    g_object_class_override_property(oc, PROP_EXTEND, "extend");
    g_object_class_override_property(oc, PROP_MESSAGE, "message");
    g_object_class_override_property(oc, PROP_DIRTY, "dirty");
}

static void corvane_interface_objects_explorer_view_init(CorvaneInterfaceObjectsExplorerView* self) {
    corvane::priv_construct(priv(self));
    panel_widget_set_title(PANEL_WIDGET(self), _("Objects"));
    panel_widget_set_icon_name(PANEL_WIDGET(self), "corvane-listview-grid");
    // An empty label fills the page's place for content.
    panel_widget_set_child(PANEL_WIDGET(self), gtk_label_new(nullptr));
}

GtkWidget* corvane_interface_objects_explorer_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW, nullptr));
}
