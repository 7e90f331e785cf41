#pragma once

#include <glib-object.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IBUILDABLE (corvane_brennic_contracts_database_ibuildable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIBuildable, corvane_brennic_contracts_database_ibuildable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IBUILDABLE, GObject)

// DDL scripts from meta objects: statements that each end in ";" followed by a line end; every
// name is quoted. Expressions (defaults, checks, view definitions, index elements) are SQL the
// catalogue or the designer wrote and are carried as they stand.
struct _CorvaneBrennicContractsDatabaseIBuildableInterface {
    GTypeInterface parent_iface;
    gchar* (*build_table)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
    gchar* (*build_view)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaView* view);
    gchar* (*build_schema)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete);
    gchar* (*create_database)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaDatabase* database,
                              gboolean complete);
};

// CREATE TABLE with its columns and constraints; with `complete`, also its owner, comments and
// indexes, so that the script recreates an equal table.
gchar* corvane_brennic_contracts_database_ibuildable_build_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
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
