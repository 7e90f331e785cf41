#pragma once

#include <glib-object.h>
#include "Providers/Contracts/db_object.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IEXPLORABLE (corvane_brennic_contracts_database_iexplorable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIExplorable, corvane_brennic_contracts_database_iexplorable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IEXPLORABLE, GObject)

// Object lists of a database for the object list page and the object tree.
struct _CorvaneBrennicContractsDatabaseIExplorableInterface {
    GTypeInterface parent_iface;
    CorvaneProvidersContractsTableModel* (*load_objects)(CorvaneBrennicContractsDatabaseIExplorable* self, const gchar* database,
                                                         const gchar* schema, CorvaneProvidersContractsDBObject kind,
                                                         const gchar* extra, GError** error);
};

// The objects of one kind as a new TableModel: column 0 the name; for routines column 1 is
// "FUNCTION" or "PROCEDURE" and column 2 the identity arguments, for indexes and triggers column 1
// is the table; further columns describe. `extra` narrows roles ("server", "database",
// "application") and users ("login", "database"); NULL or "" lists all. A kind without a list
// gives an empty model.
CorvaneProvidersContractsTableModel* corvane_brennic_contracts_database_iexplorable_load_objects(
    CorvaneBrennicContractsDatabaseIExplorable* self, const gchar* database, const gchar* schema, CorvaneProvidersContractsDBObject kind,
    const gchar* extra, GError** error);

G_END_DECLS
