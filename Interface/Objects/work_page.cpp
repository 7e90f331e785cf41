/*
 * Gives editor tabs a base class of overridable calls with small defaults. The public functions
 * check the instance and dispatch through its class, so a subclass can replace a step and chain up
 * for the base's bookkeeping. The shared state is a dirty flag, two names and a connection:
 * make_dirty_and_event raises the flag, while the default initialize, load and save lower it. A
 * connection must be stored before one can be read, and reads then prefer the session of the
 * worksheet around the page.
 */
#include "Interface/Objects/work_page.hpp"

#include <string>
#include "Common/private.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Objects/worksheet.hpp"

struct CorvaneInterfaceObjectsWorkPagePrivate {
    bool dirty = false;
    std::string database, schema;
    CorvaneBrennicContractsDatabaseIConnection* connection = nullptr;  // not referenced
};

namespace {
enum { PROP_0, PROP_DIRTY, PROP_CONNECTION, N_PROPS };
GParamSpec* props[N_PROPS];
guint changed_signal;
}  // namespace

// Declared ahead because the type definition below names it.
static void imeta_loader_init(CorvaneInterfaceContractsIMetaLoaderInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsWorkPage, corvane_interface_objects_work_page, ADW_TYPE_BIN,
                        G_ADD_PRIVATE(CorvaneInterfaceObjectsWorkPage)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IMETA_LOADER, imeta_loader_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsWorkPage, corvane_interface_objects_work_page)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)
#define KLASS(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE_GET_CLASS(o)

namespace {
using Self = CorvaneInterfaceObjectsWorkPage;

// Copies the names, keeps the bare connection pointer and completes at once. A NULL argument stops
// at the guards before a task exists, so the callback does not run then.
void real_initialize(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                     const gchar* schema, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* p = priv(self);
    p->connection = connection;
    p->schema = schema;
    p->database = database;
    p->dirty = false;
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_initialize));
    // GTask defers the callback to a later turn of the main loop, so a caller can finish its own
    // setup first. The pending task holds its own references to itself and to the page, which
    // makes the unref below correct.
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}
void real_initialize_finish(Self*, GAsyncResult* result) {
    // A result that is not a GTask is ignored, so a subclass may complete with a result of another
    // kind.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}
void real_load(Self* self, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    // Lowered at the moment of the call. A subclass whose widgets report changes while being
    // filled should chain up after filling, or clear the flag itself with work_page_set_dirty.
    priv(self)->dirty = false;
}
void real_save(Self* self, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    priv(self)->dirty = false;
}
void real_activate(Self*) {}
gboolean real_get_dirty(Self* self) { return priv(self)->dirty; }

// The session the page reads through: its editor's, as the editor holds it now (an editor keeps its
// database while the object tree moves the workspace's connection elsewhere); the one it was given
// outside an editor.
CorvaneBrennicContractsDatabaseIConnection* connection_of(Self* self) {
    auto* p = priv(self);
    // Before initialize the answer is NULL, even inside a worksheet that has a connection.
    if (!p->connection) return nullptr;
    // Looked up on each call, since the page can be created and initialized before it is placed in
    // an editor.
    GtkWidget* sheet = gtk_widget_get_ancestor(GTK_WIDGET(self), CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET);
    auto* current = sheet ? corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet)) : nullptr;
    // Example: a page is given the workspace's connection while that is on database A, and the
    // tree then moves it to B. An editor that keeps A answers with its own session on A, so the
    // page does not read from B. Asking may make the worksheet open that session, so this is more
    // than a plain read.
    return current ? current : p->connection;
}
}  // namespace

static void imeta_loader_init(CorvaneInterfaceContractsIMetaLoaderInterface* iface) {
    // The interface, the property and the public getter share one resolver, so they give the same
    // answer.
    iface->get_connection = [](CorvaneInterfaceContractsIMetaLoader* loader) { return connection_of(SELF(loader)); };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    // Read through the public getter, so a subclass that overrides get_dirty is reflected in the
    // property.
    case PROP_DIRTY: g_value_set_boolean(value, corvane_interface_objects_work_page_get_dirty(self)); break;
    case PROP_CONNECTION: g_value_set_object(value, connection_of(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    // Frees the strings; the connection is not released, as no reference was taken.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_work_page_parent_class)->finalize(obj);
}

static void corvane_interface_objects_work_page_class_init(CorvaneInterfaceObjectsWorkPageClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    klass->initialize = real_initialize;
    klass->initialize_finish = real_initialize_finish;
    klass->load = real_load;
    klass->save = real_save;
    klass->activate = real_activate;
    klass->get_dirty = real_get_dirty;
    props[PROP_DIRTY] = g_param_spec_boolean("dirty", nullptr, nullptr, FALSE,
                                             GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(oc, PROP_DIRTY, props[PROP_DIRTY]);
    // The interface declares this property; overriding it ties it to this class's id, which
    // get_property answers.
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");
    changed_signal = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                  G_TYPE_NONE, 0);
}

static void corvane_interface_objects_work_page_init(Self* self) { corvane::priv_construct(priv(self)); }

// The result is a new widget with a floating reference, taken over by the container it is added
// to. A type that is not a work page yields NULL.
CorvaneInterfaceObjectsWorkPage* corvane_interface_objects_work_page_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

// A wrong instance logs a critical and returns, before the class pointer is read from it.
#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(self), v)

void corvane_interface_objects_work_page_initialize(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                                    const gchar* database, const gchar* schema,
                                                    GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    KLASS(self)->initialize(self, connection, database, schema, callback, user_data);
}
void corvane_interface_objects_work_page_initialize_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    KLASS(self)->initialize_finish(self, result);
}
void corvane_interface_objects_work_page_load(Self* self, CorvaneBrennicMetaModelMetaObject* object) {
    CHECK(self);
    KLASS(self)->load(self, object);
}
void corvane_interface_objects_work_page_save(Self* self, CorvaneBrennicMetaModelMetaObject* object) {
    CHECK(self);
    KLASS(self)->save(self, object);
}
void corvane_interface_objects_work_page_activate(Self* self) {
    CHECK(self);
    KLASS(self)->activate(self);
}
gboolean corvane_interface_objects_work_page_get_dirty(Self* self) {
    CHECK_VAL(self, FALSE);
    return KLASS(self)->get_dirty(self);
}
void corvane_interface_objects_work_page_make_dirty_and_event(Self* self) {
    CHECK(self);
    // Set before the signal, so a handler that asks for the default dirty state already sees TRUE.
    // The signal goes out on every call, even when the page was dirty before.
    priv(self)->dirty = true;
    g_signal_emit(self, changed_signal, 0);
}
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_work_page_get_connection(Self* self) {
    CHECK_VAL(self, nullptr);
    return connection_of(self);
}
const gchar* corvane_interface_objects_work_page_get_database(Self* self) {
    CHECK_VAL(self, nullptr);
    // Borrowed from the page's own string; copy it if it must outlast the next initialize or
    // store.
    return priv(self)->database.c_str();
}
const gchar* corvane_interface_objects_work_page_get_schema(Self* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->schema.c_str();
}

namespace corvane::ui {

void work_page_set_dirty(CorvaneInterfaceObjectsWorkPage* page, bool dirty) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(page));
    // Writes the base flag directly, so a subclass's own get_dirty may still answer otherwise.
    priv(page)->dirty = dirty;
}

// Unlike initialize it takes NULL names as empty ones, leaves the dirty flag alone and creates no
// task, so the calling page must clear the flag and complete its callback itself.
void work_page_store(CorvaneInterfaceObjectsWorkPage* page, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const char* database, const char* schema) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(page));
    auto* p = priv(page);
    p->connection = connection;
    p->database = database ? database : "";
    p->schema = schema ? schema : "";
}

}  // namespace corvane::ui
