/*
 * Fills metadata objects through a connection, either directly or on a worker thread. The
 * synchronous functions check their arguments and call the matching interface slot, or report an
 * error when the slot is empty. The asynchronous forms wrap those same functions: the caller's
 * object is cloned, the worker fills the clone, and the completion handler copies the content back
 * before the caller's callback runs. A failed fill therefore copies nothing into the caller's
 * object. Each _async call must be finished by the _finish function of the same kind, which checks
 * the task's tag.
 */
#include "Brennic/Contracts/Database/iadaptable.hpp"

#include <functional>
#include "Common/ref.hpp"
#include "Common/task.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIAdaptable, corvane_brennic_contracts_database_iadaptable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_iadaptable_default_init(CorvaneBrennicContractsDatabaseIAdaptableInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE_GET_IFACE(self)

// Returns FALSE so that it can stand as the other branch of the conditional expressions below. The
// code is -1 whichever slot was empty, so callers cannot tell the kinds apart by it.
static gboolean unsupported(GError** error) {
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "Not supported by this connection.");
    return FALSE;
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_database(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaDatabase* database, gboolean deep,
                                                                         GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(database != NULL, FALSE);
    // An empty slot is an ordinary failure with a GError, unlike a failed check above, which
    // returns FALSE with no error set. deep is handed on without being interpreted.
    return IFACE(self)->fill_meta_database ? IFACE(self)->fill_meta_database(self, database, deep, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_schema(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                       CorvaneBrennicMetaModelMetaSchema* schema, gboolean deep,
                                                                       GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    return IFACE(self)->fill_meta_schema ? IFACE(self)->fill_meta_schema(self, schema, deep, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_table(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                      CorvaneBrennicMetaModelMetaTable* table, gboolean deep,
                                                                      GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(table != NULL, FALSE);
    return IFACE(self)->fill_meta_table ? IFACE(self)->fill_meta_table(self, table, deep, error) : unsupported(error);
}

// Views and the kinds below have no deep flag, which is why the asynchronous macro further down is
// expanded in two variants.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_view(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaView* view, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(view != NULL, FALSE);
    return IFACE(self)->fill_meta_view ? IFACE(self)->fill_meta_view(self, view, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_function(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaFunction* function, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(function != NULL, FALSE);
    return IFACE(self)->fill_meta_function ? IFACE(self)->fill_meta_function(self, function, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_role(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaRole* role, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(role != NULL, FALSE);
    return IFACE(self)->fill_meta_role ? IFACE(self)->fill_meta_role(self, role, error) : unsupported(error);
}

// There is no slot for users: a user is passed on as a role, so the role slot receives both and
// has to look at the object's type if it must tell them apart. The type check on self is left to
// the role function.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_user(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaUser* user, GError** error) {
    g_return_val_if_fail(user != NULL, FALSE);
    return corvane_brennic_contracts_database_iadaptable_fill_meta_role(self, CORVANE_BRENNIC_META_MODEL_META_ROLE(user), error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_index(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                      CorvaneBrennicMetaModelMetaIndex* index, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(index != NULL, FALSE);
    return IFACE(self)->fill_meta_index ? IFACE(self)->fill_meta_index(self, index, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_trigger(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                        CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(trigger != NULL, FALSE);
    return IFACE(self)->fill_meta_trigger ? IFACE(self)->fill_meta_trigger(self, trigger, error) : unsupported(error);
}

// ---- the asynchronous forms ------------------------------------------------------------------------

namespace {

using Adaptable = CorvaneBrennicContractsDatabaseIAdaptable;
using MetaObject = CorvaneBrennicMetaModelMetaObject;
using Fill = std::function<gboolean(Adaptable*, MetaObject*, GError**)>;

// Owned by the outer task as its data, so its references last until that task is freed.
struct FillJob {
    corvane::Ref<Adaptable> adapter;
    corvane::Ref<MetaObject> object;  // the caller's object: read and written on the caller's thread only
    corvane::Ref<MetaObject> copy;    // filled on the worker
    Fill fill;
};

// Gives `to` the content of `from`: every read-write property (lists and maps keep their identity
// and take the other's items) and the "FILLED" mark.
void take_content(MetaObject* to, MetaObject* from) {
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(from), &n);
    // Notifications are held back until all properties and the mark are in place, so that a notify
    // handler does not see a half-filled object.
    g_object_freeze_notify(G_OBJECT(to));
    for (guint i = 0; i < n; i++) {
        GParamSpec* p = specs[i];
        // Both access bits must be set: with readable as 1 and writable as 2, a read-only property
        // gives 1 & 3 = 1, which is not 3, and is skipped. Construct-only properties cannot be set
        // after creation.
        if ((p->flags & G_PARAM_READWRITE) != G_PARAM_READWRITE || (p->flags & G_PARAM_CONSTRUCT_ONLY)) continue;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_PARAM_SPEC_VALUE_TYPE(p));
        g_object_get_property(G_OBJECT(from), p->name, &v);
        g_object_set_property(G_OBJECT(to), p->name, &v);
        g_value_unset(&v);
    }
    g_free(specs);
    // Object data is not a property, so the loop does not carry it. The pointer is copied with no
    // destroy function, and a NULL from the source removes the mark on the target.
    g_object_set_data(G_OBJECT(to), "FILLED", g_object_get_data(G_OBJECT(from), "FILLED"));
    g_object_thaw_notify(G_OBJECT(to));
}

// Runs in the main context that was the thread default when fill_async created the inner task,
// which is why it may write to the caller's object.
void fill_done(GObject*, GAsyncResult* result, gpointer data) {
    GTask* outer = G_TASK(data);
    auto* job = static_cast<FillJob*>(g_task_get_task_data(outer));
    GError* error = nullptr;
    if (g_task_propagate_boolean(G_TASK(result), &error)) {
        // The copy comes before the return, because the outer task may run the caller's callback
        // from inside g_task_return_boolean.
        take_content(job->object.get(), job->copy.get());
        g_task_return_boolean(outer, TRUE);
    } else {
        g_task_return_error(outer, error);
    }
    // Drops the reference that fill_async handed over as callback data.
    g_object_unref(outer);
}

// Uses two tasks: the inner one carries the worker's result, the outer one is what the caller
// sees. The step between them, fill_done, moves the content from the clone to the original.
// Neither task has a cancellable.
void fill_async(Adaptable* self, MetaObject* object, gpointer tag, Fill fill, GAsyncReadyCallback callback, gpointer user_data) {
    GTask* outer = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(outer, tag);
    // The clone is made here, on the caller's thread and before the worker starts, so the worker
    // has no need to read the original.
    auto* job = new FillJob{corvane::retain(self), corvane::retain(object),
                            corvane::adopt(corvane_brennic_meta_model_meta_object_clone(object)), std::move(fill)};
    g_task_set_task_data(outer, job, [](gpointer d) { delete static_cast<FillJob*>(d); });
    GTask* inner = g_task_new(self, nullptr, fill_done, outer);
    // The closure captures its own references to the adapter and the clone and leaves job->object
    // out, so the worker does not touch the caller's object.
    corvane::run_in_thread(inner, [adapter = job->adapter, copy = job->copy, fn = job->fill](GTask* task, GCancellable*) {
        GError* error = nullptr;
        // A fill that returns FALSE must have set the error, as the task takes it over and passes
        // it to fill_done.
        if (fn(adapter.get(), copy.get(), &error)) g_task_return_boolean(task, TRUE);
        else g_task_return_error(task, error);
    });
    g_object_unref(inner);
}

// A result of another object or another kind fails the checks and gives FALSE without an error.
// For example, a table result passed to the view finish carries the address of the table _async
// function, which differs from the view's tag.
gboolean fill_finish(Adaptable* self, GAsyncResult* result, gpointer tag, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag, FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace

// Generates the _async and _finish functions of one kind. call is the synchronous function, run on
// the worker with the clone cast back to its type, and the address of the _async function is the
// tag shared by the pair. The FILL_DEEP_ macros are expanded where this macro is used, not where
// it is defined, so they must hold the right text at each use.
#define FILL_ASYNC_PAIR(kind, Type, CAST, call)                                                                                 \
    void corvane_brennic_contracts_database_iadaptable_fill_meta_##kind##_async(Adaptable* self, Type* object FILL_DEEP_PARAM, \
                                                                                GAsyncReadyCallback callback, gpointer user_data) { \
        g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self));                                              \
        g_return_if_fail(object != NULL);                                                                                      \
        fill_async(self, CORVANE_BRENNIC_META_MODEL_META_OBJECT(object),                                                       \
                   reinterpret_cast<gpointer>(corvane_brennic_contracts_database_iadaptable_fill_meta_##kind##_async),         \
                   [FILL_DEEP_CAPTURE](Adaptable* a, MetaObject* o, GError** e) { return call(a, CAST(o) FILL_DEEP_ARG, e); },   \
                   callback, user_data);                                                                                       \
    }                                                                                                                          \
    gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_##kind##_finish(Adaptable* self, GAsyncResult* result,    \
                                                                                     GError** error) {                         \
        return fill_finish(self, result,                                                                                       \
                           reinterpret_cast<gpointer>(corvane_brennic_contracts_database_iadaptable_fill_meta_##kind##_async), \
                           error);                                                                                             \
    }

// The leading comma is part of the text, so that an empty definition removes parameter and comma
// together: here the list becomes (self, object, deep, callback, user_data), and with the empty
// set below (self, object, callback, user_data).
#define FILL_DEEP_PARAM , gboolean deep
#define FILL_DEEP_CAPTURE deep
#define FILL_DEEP_ARG , deep
// The database, schema and table pairs take deep. The helper macros are redefined before the
// remaining kinds, so moving a pair across that border changes its signature.
FILL_ASYNC_PAIR(database, CorvaneBrennicMetaModelMetaDatabase, CORVANE_BRENNIC_META_MODEL_META_DATABASE,
                corvane_brennic_contracts_database_iadaptable_fill_meta_database)
FILL_ASYNC_PAIR(schema, CorvaneBrennicMetaModelMetaSchema, CORVANE_BRENNIC_META_MODEL_META_SCHEMA,
                corvane_brennic_contracts_database_iadaptable_fill_meta_schema)
FILL_ASYNC_PAIR(table, CorvaneBrennicMetaModelMetaTable, CORVANE_BRENNIC_META_MODEL_META_TABLE,
                corvane_brennic_contracts_database_iadaptable_fill_meta_table)
#undef FILL_DEEP_PARAM
#undef FILL_DEEP_CAPTURE
#undef FILL_DEEP_ARG
#define FILL_DEEP_PARAM
#define FILL_DEEP_CAPTURE
#define FILL_DEEP_ARG
FILL_ASYNC_PAIR(view, CorvaneBrennicMetaModelMetaView, CORVANE_BRENNIC_META_MODEL_META_VIEW,
                corvane_brennic_contracts_database_iadaptable_fill_meta_view)
FILL_ASYNC_PAIR(function, CorvaneBrennicMetaModelMetaFunction, CORVANE_BRENNIC_META_MODEL_META_FUNCTION,
                corvane_brennic_contracts_database_iadaptable_fill_meta_function)
FILL_ASYNC_PAIR(index, CorvaneBrennicMetaModelMetaIndex, CORVANE_BRENNIC_META_MODEL_META_INDEX,
                corvane_brennic_contracts_database_iadaptable_fill_meta_index)
FILL_ASYNC_PAIR(trigger, CorvaneBrennicMetaModelMetaTrigger, CORVANE_BRENNIC_META_MODEL_META_TRIGGER,
                corvane_brennic_contracts_database_iadaptable_fill_meta_trigger)
FILL_ASYNC_PAIR(role, CorvaneBrennicMetaModelMetaRole, CORVANE_BRENNIC_META_MODEL_META_ROLE,
                corvane_brennic_contracts_database_iadaptable_fill_meta_role)
