#pragma once

#include <glib-object.h>
#include "Providers/Contracts/value_uint64.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_COMMAND_OUTCOME (corvane_brennic_contracts_database_command_outcome_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsDatabaseCommandOutcome, corvane_brennic_contracts_database_command_outcome,
                     CORVANE_BRENNIC_CONTRACTS_DATABASE, COMMAND_OUTCOME, CorvaneProvidersContractsValueUInt64)

// What the server answered to a statement without columns: the rows it affected (the value, as a
// ValueUInt64) and its command status, as the server wrote it ("INSERT 0 1", "COMMIT"; "ROLLBACK"
// for a COMMIT of a transaction that had failed, which the server rolled back instead). The status
// is copied.
CorvaneBrennicContractsDatabaseCommandOutcome* corvane_brennic_contracts_database_command_outcome_new(guint64 count, const gchar* status);
const gchar* corvane_brennic_contracts_database_command_outcome_get_status(CorvaneBrennicContractsDatabaseCommandOutcome* self);

G_END_DECLS
