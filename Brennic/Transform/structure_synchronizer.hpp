#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Transform/isynchronize.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_STRUCTURE_SYNCHRONIZER (corvane_brennic_transform_structure_synchronizer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicTransformStructureSynchronizer, corvane_brennic_transform_structure_synchronizer,
                     CORVANE_BRENNIC_TRANSFORM, STRUCTURE_SYNCHRONIZER, GObject)

// Compares the tables, views and routines of two schemas and writes the DDL that makes the target
// schema match the source. Implements ISynchronize and ITransform (the structure synchronisation
// mode of the transform assistant: set_server_source/target, set_progress and handle below).
//
// Options read from the map it is built on (and keeps, so later keys are seen):
//   "OPTION|SOURCE|DATABASE", "OPTION|SOURCE|SCHEMA", "OPTION|TARGET|DATABASE", "OPTION|TARGET|SCHEMA";
//   "OPTION|<kind>|<name>" (any value): the object of that kind (the DBObject nick of its
//   character, "table", "view", "materialized", "function", "procedure") and name is ticked:
//   generate and the run carry only ticked objects.
//
// preview reads both schemas (each through a connection of its own to the chosen database, in a fixed
// number of catalogue queries per schema whatever the number of its objects) and gives
// a new MetaSchema named like the target schema whose tables, views, functions and events are the
// compared objects, each with its version (DataVersion): insert (only in the source; a copy of the
// source's object), delete (only in the target; a copy of the target's), update (in both, differing;
// a copy of the source's that keeps the target's object as the object data "TARGET"), identical.
// Tables and views are matched by name, routines by name and identity arguments. A compared
// object's schema is the source schema (the target's for delete); before build_patch, a caller sets
// it to the target schema (generate does so on copies of its own). Events: PostgreSQL schemas hold
// none, the list stays empty.
//
// generate takes each ticked object's action from its version, never from an option's text:
// drops first (views, tables, routines), then routines, tables and views created or changed, each
// through the target builder's patch_object.
//
// preview, generate and handle may run on a worker thread; they stop when the cancellable set with
// corvane_brennic_transform_itransform_set_cancellable is cancelled (from any thread): the reading
// connections are closed, so the catalogue query running is cancelled on the server and no further
// one is sent, and the comparison and the script stop between objects. A stopped preview or
// generate fails with G_IO_ERROR_CANCELLED.
CorvaneBrennicTransformStructureSynchronizer* corvane_brennic_transform_structure_synchronizer_new(GeeHashMap* options);

void corvane_brennic_transform_structure_synchronizer_set_server_source(CorvaneBrennicTransformStructureSynchronizer* self,
                                                                       CorvaneBrennicContractsDatabaseIConnection* connection);
void corvane_brennic_transform_structure_synchronizer_set_server_target(CorvaneBrennicTransformStructureSynchronizer* self,
                                                                       CorvaneBrennicContractsDatabaseIConnection* connection);
// The two schemas as the last preview read them (borrowed; NULL before a preview).
CorvaneBrennicMetaModelMetaSchema* corvane_brennic_transform_structure_synchronizer_get_schema_source(CorvaneBrennicTransformStructureSynchronizer* self);
CorvaneBrennicMetaModelMetaSchema* corvane_brennic_transform_structure_synchronizer_get_schema_target(CorvaneBrennicTransformStructureSynchronizer* self);

// The statements the run sends for `object`, one of the compared objects of the last preview, as
// generate writes them when that object alone is ticked (its sequences, owners and foreign keys
// included): a new GeeArrayList of statement texts, each ending in ";". Reads no database (the
// target's roles are those the last preview or generate read). NULL with an error before a preview.
GeeArrayList* corvane_brennic_transform_structure_synchronizer_object_script(CorvaneBrennicTransformStructureSynchronizer* self,
                                                                            CorvaneBrennicMetaModelMetaObject* object, GError** error);

// The run: `progress` (kept) receives what handle does. handle generates the script (comparing first
// when no preview was made) and runs it on a connection of its own to the target in one
// transaction; blocking, for a worker thread; failures are reported only through the record.
void corvane_brennic_transform_structure_synchronizer_set_progress(CorvaneBrennicTransformStructureSynchronizer* self,
                                                                  CorvaneBrennicContractsThreadProgress* progress);
void corvane_brennic_transform_structure_synchronizer_handle(CorvaneBrennicTransformStructureSynchronizer* self);

G_END_DECLS
