#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_schema.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY (corvane_interface_repository_database_proxy_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceRepositoryDatabaseProxy, corvane_interface_repository_database_proxy,
                         CORVANE_INTERFACE_REPOSITORY, DATABASE_PROXY, GObject)

// Decides the folders that group a schema's objects in the object tree, by database product. Every
// folder is a MetaClassify of one kind (its `kind`), named by its translated title, holding the
// schema's objects of that kind as they are at the time of the call; empty folders are kept.
// The base class gives "Tables" and "Views".
struct _CorvaneInterfaceRepositoryDatabaseProxyClass {
    GObjectClass parent_class;
    // Appends the folders of `schema` to `store` (a GListStore of MetaObject).
    void (*build_classifier)(CorvaneInterfaceRepositoryDatabaseProxy* self, CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store);
    gpointer padding[4];
};

CorvaneInterfaceRepositoryDatabaseProxy* corvane_interface_repository_database_proxy_new(void);
void corvane_interface_repository_database_proxy_build_classifier(CorvaneInterfaceRepositoryDatabaseProxy* self,
                                                                  CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store);
// The proxy for the provider of the connection's profile: the PostgreSQL one for exactly
// "PostgreSQL", the base one otherwise. A new reference.
CorvaneInterfaceRepositoryDatabaseProxy* corvane_interface_repository_database_proxy_factory(
    CorvaneBrennicContractsDatabaseIConnection* connection);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include <vector>
namespace corvane::repository {
// For the subclasses: appends one folder of `kind` titled `title` over `objects`.
void append_folder(GListStore* store, CorvaneProvidersContractsDBObject kind, CorvaneBrennicMetaModelMetaSchema* schema,
                   const char* title, const std::vector<CorvaneBrennicMetaModelMetaObject*>& objects);
// The schema's objects of one kind: tables (39), views (45), materialized views (22),
// functions (18), procedures (28), events (15).
std::vector<CorvaneBrennicMetaModelMetaObject*> schema_objects(CorvaneBrennicMetaModelMetaSchema* schema,
                                                               CorvaneProvidersContractsDBObject kind);
// Appends the folders of the given kinds in order, each with its title.
void append_folders(GListStore* store, CorvaneBrennicMetaModelMetaSchema* schema,
                    std::initializer_list<CorvaneProvidersContractsDBObject> kinds);
}  // namespace corvane::repository
#endif
