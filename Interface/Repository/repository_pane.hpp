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
