/*
 * Turns the object lists of a schema into titled folders for a tree. A caller gets a proxy from
 * the factory, then passes a schema and a list store to build_classifier, which dispatches through
 * the class so that subclasses can add folders. For each requested kind the helpers pick the
 * matching objects, wrap them in a MetaClassify and append it, so the order of the kinds is the
 * order of the folders. The proxy itself holds no state; the data passes from the schema to the
 * store.
 */
#include "Interface/Repository/database_proxy.hpp"

#include <glib/gi18n-lib.h>
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Common/ref.hpp"
#include "Interface/Repository/postgre_sql_proxy.hpp"

G_DEFINE_TYPE(CorvaneInterfaceRepositoryDatabaseProxy, corvane_interface_repository_database_proxy, G_TYPE_OBJECT)

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

namespace corvane::repository {

namespace {
// The title is translated at each call and belongs to the translation library or the program, so
// callers must not free it. A kind without a title here gives "", so a new folder kind needs a
// case both here and in schema_objects.
const char* folder_title(CorvaneProvidersContractsDBObject kind) {
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return _("Tables");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return _("Views");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: return _("Materialized views");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION: return _("Functions");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: return _("Procedures");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT: return _("Events");
    default: return "";
    }
}

// Appends the items of one list to out, in list order. With by_character set, an item is kept only
// if its own character equals kind: asked for views, a list of two views and one materialized view
// yields two items. Without it the list is taken as being of one kind already, and kind is not
// looked at. A null list adds nothing.
void take_items(GeeArrayList* list, std::vector<CorvaneBrennicMetaModelMetaObject*>& out, CorvaneProvidersContractsDBObject kind,
                bool by_character) {
    gint n = list ? gee_collection_get_size(GEE_COLLECTION(list)) : 0;
    for (gint i = 0; i < n; i++) {
        auto* item = static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        // The schema's lists hold their items: a borrowed pointer stays valid while the schema lives.
        if (item) g_object_unref(item);
        // This check also skips null entries, since the type macro is false for null.
        if (!CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item)) continue;
        if (by_character && corvane_brennic_meta_model_meta_object_character(MO(item)) != kind) continue;
        out.push_back(MO(item));
    }
}
}  // namespace

// The returned pointers are borrowed from the schema, so the vector must not outlive it. Tables
// and events have lists of their own and are taken whole, while the other kinds share a list and
// are told apart by character.
std::vector<CorvaneBrennicMetaModelMetaObject*> schema_objects(CorvaneBrennicMetaModelMetaSchema* schema,
                                                               CorvaneProvidersContractsDBObject kind) {
    std::vector<CorvaneBrennicMetaModelMetaObject*> out;
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
        take_items(corvane_brennic_meta_model_meta_schema_get_tables(schema), out, kind, false);
        break;
    // Views and materialized views share the schema's list; each folder takes its own kind.
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED:
        take_items(corvane_brennic_meta_model_meta_schema_get_views(schema), out, kind, true);
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE:
        take_items(corvane_brennic_meta_model_meta_schema_get_functions(schema), out, kind, true);
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT:
        take_items(corvane_brennic_meta_model_meta_schema_get_events(schema), out, kind, false);
        break;
    // A kind without a list of its own gives an empty vector, which append_folder turns into an
    // empty folder.
    default: break;
    }
    return out;
}

// The folder takes its database from the schema and uses the schema's name as its schema name. The
// const_cast only suits the C signature. With no objects, data() may be null, but the size passed
// is then 0.
void append_folder(GListStore* store, CorvaneProvidersContractsDBObject kind, CorvaneBrennicMetaModelMetaSchema* schema,
                   const char* title, const std::vector<CorvaneBrennicMetaModelMetaObject*>& objects) {
    auto folder = corvane::adopt(corvane_brennic_meta_model_meta_classify_new_with_array(
        kind, corvane_brennic_meta_model_meta_object_get_database(MO(schema)), corvane_brennic_meta_model_meta_object_get_name(MO(schema)),
        title, const_cast<CorvaneBrennicMetaModelMetaObject**>(objects.data()), gint(objects.size())));
    // The store takes its own reference, and the local one is dropped when the function returns.
    g_list_store_append(store, folder.get());
}

void append_folders(GListStore* store, CorvaneBrennicMetaModelMetaSchema* schema,
                    std::initializer_list<CorvaneProvidersContractsDBObject> kinds) {
    // Each kind gets a folder even when its vector is empty, so the number of folders depends on
    // the list of kinds alone.
    for (auto kind : kinds) append_folder(store, kind, schema, folder_title(kind), schema_objects(schema, kind));
}

}  // namespace corvane::repository

// The default for the virtual slot. Subclasses that chain up get these two folders first and add
// their own after them.
static void real_build_classifier(CorvaneInterfaceRepositoryDatabaseProxy*, CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store) {
    corvane::repository::append_folders(store, schema, {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW});
}

static void corvane_interface_repository_database_proxy_class_init(CorvaneInterfaceRepositoryDatabaseProxyClass* klass) {
    klass->build_classifier = real_build_classifier;
}

static void corvane_interface_repository_database_proxy_init(CorvaneInterfaceRepositoryDatabaseProxy*) {}

CorvaneInterfaceRepositoryDatabaseProxy* corvane_interface_repository_database_proxy_new(void) {
    return CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(g_object_new(CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY, nullptr));
}

void corvane_interface_repository_database_proxy_build_classifier(CorvaneInterfaceRepositoryDatabaseProxy* self,
                                                                  CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store) {
    g_return_if_fail(CORVANE_INTERFACE_REPOSITORY_IS_DATABASE_PROXY(self));
    g_return_if_fail(schema != NULL);
    g_return_if_fail(store != NULL);
    auto* klass = CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_GET_CLASS(self);
    // Calls the slot of the instance's real class, so a subclass's version runs even through a
    // base pointer. A class that sets the slot to null adds no folders.
    if (klass->build_classifier) klass->build_classifier(self, schema, store);
}

CorvaneInterfaceRepositoryDatabaseProxy* corvane_interface_repository_database_proxy_factory(
    CorvaneBrennicContractsDatabaseIConnection* connection) {
    g_return_val_if_fail(connection != NULL, nullptr);
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    const char* provider = server ? corvane_providers_contracts_server_get_provider(server) : nullptr;
    // g_strcmp0 accepts null, so a connection without a server or provider falls through to the
    // base proxy. The comparison is case-sensitive: "postgresql" also gets the base one.
    if (g_strcmp0(provider, "PostgreSQL") == 0)
        return CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_postgre_sql_proxy_new());
    return corvane_interface_repository_database_proxy_new();
}
