#pragma once

#include <glib-object.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Transform/table_patch.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IBUILDABLE (corvane_brennic_contracts_database_ibuildable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIBuildable, corvane_brennic_contracts_database_ibuildable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IBUILDABLE, GObject)

// DDL from meta objects; every name is quoted. Expressions (defaults, checks, view definitions,
// index elements) are SQL the catalogue or the designer wrote and are carried as they stand.
// Table DDL comes as a statement list (a NULL-terminated array of statements without their ";"),
// which a caller runs statement by statement as it is, never cut again; a script is the statements
// joined (join_statements). View DDL is still one script: statements each ending in ";" and a line end.
struct _CorvaneBrennicContractsDatabaseIBuildableInterface {
    GTypeInterface parent_iface;
    gchar** (*build_table)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
    gchar* (*build_view)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaView* view);
    gchar** (*patch_table)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicTransformTablePatch* patch, GError** error);
    gchar* (*build_schema)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete);
    gchar* (*create_database)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaDatabase* database,
                              gboolean complete);
};

// CREATE TABLE with its columns and constraints; with `complete`, also its owner, comments and
// indexes, so that the statements recreate an equal table. A new statement list.
gchar** corvane_brennic_contracts_database_ibuildable_build_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
// The statements that make the patch's catalogue table equal to its edited table, in an order the
// server accepts (an empty list when nothing differs). A change PostgreSQL cannot make (the
// expression of a generated column) or a part too incomplete to write (a constraint that defines
// nothing, a column without a name) is refused with an error naming it; nothing is left out.
gchar** corvane_brennic_contracts_database_ibuildable_patch_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicTransformTablePatch* patch, GError** error);
// A statement list as one script: each statement followed by ";" and a line end (a new string).
gchar* corvane_brennic_contracts_database_ibuildable_join_statements(const gchar* const* statements);
// CREATE [MATERIALIZED] VIEW with its options and comment.
gchar* corvane_brennic_contracts_database_ibuildable_build_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                               CorvaneBrennicMetaModelMetaView* view);

// CREATE SCHEMA IF NOT EXISTS (a restore may meet the schema already there, as "public"); with
// `complete`, also its owner and comment.
gchar* corvane_brennic_contracts_database_ibuildable_build_schema(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete);
// CREATE DATABASE with the attributes the database holds (owner, encoding, collation and ctype,
// template, tablespace, connection limit, ALLOW_CONNECTIONS, IS_TEMPLATE); with `complete`, also its
// comment, and template0 when no template is named, so that a copy may take the original's encoding
// and locale.
gchar* corvane_brennic_contracts_database_ibuildable_create_database(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaDatabase* database, gboolean complete);

G_END_DECLS
