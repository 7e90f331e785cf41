// What the two synchronisers share (C++ only, internal to libbrennic): the options map they are built
// on, the connections of their own to the chosen databases, and the progress of a run.
#pragma once

#include <string>
#include <vector>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Common/ref.hpp"

namespace corvane::brennic::transform {

// The value of "OPTION|<side>|<field>" ("" when absent).
std::string side_option(GeeHashMap* options, const char* side, const char* field);

// A connection of the synchroniser's own to `database` on the profile of `given` (the assistant's
// connection of that side), so its reads and writes neither wait for nor disturb the windows'.
// Refused with an error when `given` is not set.
Ref<CorvaneBrennicContractsDatabaseIConnection> open_side(CorvaneBrennicContractsDatabaseIConnection* given, const std::string& database,
                                                          const char* side, GError** error);

// Runs units of statements on `connection`, each unit in one transaction, reporting into
// `progress` (may be NULL): the total is the number of statements, each unit that commits adds
// its statements to the processed count, a unit that fails adds them to the error count and
// offers its message; `titles[i]` names unit i in the messages. The record's finished flag is set
// at the end. Returns whether every unit committed.
bool run_units(CorvaneBrennicContractsDatabaseIConnection* connection, const std::vector<std::vector<std::string>>& units,
               const std::vector<std::string>& titles, CorvaneBrennicContractsThreadProgress* progress);

// Offers `message` and marks the run finished with one error (a run that could not start).
void fail_run(CorvaneBrennicContractsThreadProgress* progress, const char* message);

}  // namespace corvane::brennic::transform
