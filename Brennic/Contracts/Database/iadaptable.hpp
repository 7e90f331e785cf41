#pragma once

#include <glib-object.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IADAPTABLE (corvane_brennic_contracts_database_iadaptable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIAdaptable, corvane_brennic_contracts_database_iadaptable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IADAPTABLE, GObject)

// Fills meta objects from the catalogue of the connection's database. Each fill first empties what
// an earlier fill added (reset), keeps the object's names, and marks the filled object with the
// object data "FILLED". An object that does not exist is an error.
struct _CorvaneBrennicContractsDatabaseIAdaptableInterface {
    GTypeInterface parent_iface;
    gboolean (*fill_meta_database)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaDatabase* database,
                                   gboolean deep, GError** error);
    gboolean (*fill_meta_schema)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaSchema* schema,
                                 gboolean deep, GError** error);
    gboolean (*fill_meta_table)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaTable* table,
                                gboolean deep, GError** error);
    gboolean (*fill_meta_view)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaView* view, GError** error);
};

// The database's attributes and, when it is the connection's database, its user schemas (deep:
// each schema filled deep too).
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_database(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaDatabase* database, gboolean deep,
                                                                         GError** error);
// The schema's owner and comment, its tables and views (deep: each filled too).
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_schema(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                       CorvaneBrennicMetaModelMetaSchema* schema, gboolean deep,
                                                                       GError** error);
// Everything a CREATE script needs: columns, primary key, constraints, indexes, options and
// comments. `deep` asks for the table's dependent objects as well.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_table(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                      CorvaneBrennicMetaModelMetaTable* table, gboolean deep,
                                                                      GError** error);
// The view's definition, columns and attributes.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_view(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaView* view, GError** error);

G_END_DECLS
