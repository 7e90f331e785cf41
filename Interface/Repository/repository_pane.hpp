#pragma once

#include <adwaita.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Contracts/irepository.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE (corvane_interface_repository_repository_pane_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositoryRepositoryPane, corvane_interface_repository_repository_pane,
                     CORVANE_INTERFACE_REPOSITORY, REPOSITORY_PANE, AdwBin)

// The object tree of a workspace (IRepository): the server's databases, below each its schemas,
// below each schema folders of its objects by kind, below a table its columns. Rows below a database
// are read from the catalogue when they are first expanded, on a worker thread; an object read once
// is not read again until it is refreshed. Properties (read-only): "connection" and "dbclient", the
// core library's connection given to initialize.
//
// Selecting an object of another database of a PostgreSQL server points the connection at that
// database (through the connection manager, which keeps it registered) and rebuilds the tree.
// Rename, delete and refresh work through the connection's statement generator; failures are shown
// on the workbench, successes refresh the affected rows.
GtkWidget* corvane_interface_repository_repository_pane_new(void);
// The connection (borrowed), or NULL before initialize.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_repository_repository_pane_get_dbclient(
    CorvaneInterfaceRepositoryRepositoryPane* self);

// Providers whose tree has no schema level: below a database come the folders of its first schema.
#define CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE_PROVIDERS_WITHOUT_SCHEMA_LENGTH 2
extern const gchar* const CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE_PROVIDERS_WITHOUT_SCHEMA[];

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <string>
namespace corvane::repository {
// A schema of `database` was saved by its editor as `name`; `old_name` is what it was called before
// ("" for a new schema). The tree shows it as saved: a renamed schema's row takes the new name (its
// contents read again), and a new one appears among the database's schemas.
void schema_saved(CorvaneInterfaceRepositoryRepositoryPane* self, const std::string& database, const std::string& old_name,
                  const std::string& name);
// Puts the tree's connection (the workspace's) on `database` of its server, as selecting an object
// of that database does, and builds the tree for it; the first table the new tree selects leaves
// the object list as it is, for the caller lists what it was asked for. `done` hears whether the
// connection is on `database` (at once when it is there already).
void use_database(CorvaneInterfaceRepositoryRepositoryPane* self, const std::string& database, std::function<void(bool)> done);
// An object was dropped outside the tree (from the object list): the tree stops showing it.
void object_dropped(CorvaneInterfaceRepositoryRepositoryPane* self, int kind, const std::string& database, const std::string& schema,
                    const std::string& name);
}  // namespace corvane::repository
#endif
