#pragma once

#include <glib-object.h>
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
};

// CREATE TABLE with its columns and constraints; with `complete`, also its owner, comments and
// indexes, so that the script recreates an equal table.
gchar* corvane_brennic_contracts_database_ibuildable_build_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
// CREATE [MATERIALIZED] VIEW with its options and comment.
gchar* corvane_brennic_contracts_database_ibuildable_build_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                               CorvaneBrennicMetaModelMetaView* view);

G_END_DECLS
