#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Transform/isynchronize.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_USERDATA_SYNCHRONIZER (corvane_brennic_transform_userdata_synchronizer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicTransformUserdataSynchronizer, corvane_brennic_transform_userdata_synchronizer,
                     CORVANE_BRENNIC_TRANSFORM, USERDATA_SYNCHRONIZER, GObject)

// Compares the rows of pairs of tables (a source table and a target table) and writes the INSERT,
// UPDATE and DELETE statements that make each target table hold the source's rows. Implements
// ISynchronize, and ITransform for the assistant (set_server_*, set_progress and handle below;
// initialize only checks that both connections are there).
//
// Options read from the map it is built on (and keeps, so later keys are seen):
//   "OPTION|SOURCE|DATABASE", "OPTION|SOURCE|SCHEMA", "OPTION|TARGET|DATABASE", "OPTION|TARGET|SCHEMA";
//   per source table <t> (the pairs, as the table mapping page holds them):
//   "table|<t>|NAME"    the target table; the pair takes part when it is present and not empty;
//   "table|<t>|KEYS"    the key mapping, "source column=target column" pairs joined by ";";
//                       empty or absent: the target's primary key, each column matched by name;
//   "table|<t>|FIELDS"  the field mapping, in the same form; empty or absent: every column of the
//                       target (but stored generated ones) that the source has by the same name;
//   "table|<t>|ACTIONS" which changes the script and the run carry: a DataVersion mask of insert 4,
//                       update 8 and delete 2 as a decimal number; absent: all three (14).
//
// preview compares every pair (each side read through a connection of its own, in a read-only
// snapshot, through a server-side cursor, ordered by the key: memory grows with the differences,
// not with the rows) and gives a new DataSetModel with one TableModel per pair, in the order of
// the source names. A pair's model has the key columns and then the compared columns, named as in
// the target; its rows are the differing rows only, each with its DataVersion: insert and update
// rows hold the source's values, delete rows the target's. Identical rows are only counted. Read
// the rest with the pair_ accessors below. A pair without a key is refused: its model has no rows,
// zero counts and the refusal as its summary; generate and the run then fail with that message,
// unless its ACTIONS key is "0" (the pair carries nothing).
CorvaneBrennicTransformUserdataSynchronizer* corvane_brennic_transform_userdata_synchronizer_new(GeeHashMap* options);

void corvane_brennic_transform_userdata_synchronizer_set_server_source(CorvaneBrennicTransformUserdataSynchronizer* self,
                                                                      CorvaneBrennicContractsDatabaseIConnection* connection);
void corvane_brennic_transform_userdata_synchronizer_set_server_target(CorvaneBrennicTransformUserdataSynchronizer* self,
                                                                      CorvaneBrennicContractsDatabaseIConnection* connection);

// The run: `progress` (kept) receives what handle does. handle generates the statements (comparing
// first when no preview was made) and runs them on a connection of its own to the target, one
// transaction per table (deletes, then updates, then inserts); blocking, for a worker thread;
// failures are reported only through the record.
void corvane_brennic_transform_userdata_synchronizer_set_progress(CorvaneBrennicTransformUserdataSynchronizer* self,
                                                                 CorvaneBrennicContractsThreadProgress* progress);
void corvane_brennic_transform_userdata_synchronizer_handle(CorvaneBrennicTransformUserdataSynchronizer* self);

// What a pair's model of the preview tells besides its rows (all borrowed from the model):
// the source and target table names;
const gchar* corvane_brennic_transform_userdata_synchronizer_pair_get_source(CorvaneProvidersContractsTableModel* pair);
const gchar* corvane_brennic_transform_userdata_synchronizer_pair_get_target(CorvaneProvidersContractsTableModel* pair);
// the number of rows of one kind (insert, update, delete or identical; 0 for another value);
guint64 corvane_brennic_transform_userdata_synchronizer_pair_get_count(CorvaneProvidersContractsTableModel* pair,
                                                                       CorvaneProvidersContractsDataVersion kind);
// a line for the summary column: the counts, or why the pair was refused;
const gchar* corvane_brennic_transform_userdata_synchronizer_pair_get_summary(CorvaneProvidersContractsTableModel* pair);
// whether the pair was refused;
gboolean corvane_brennic_transform_userdata_synchronizer_pair_get_refused(CorvaneProvidersContractsTableModel* pair);
// the target's present values of the update rows (same columns, one row per update row, in the same
// order; version update), for the target pane.
CorvaneProvidersContractsTableModel* corvane_brennic_transform_userdata_synchronizer_pair_get_target_rows(CorvaneProvidersContractsTableModel* pair);

G_END_DECLS
