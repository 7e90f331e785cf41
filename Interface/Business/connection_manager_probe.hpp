// What the connection manager holds, for tests and diagnostics (internal to libquillet).
#pragma once

#include <glib.h>
#include <string>
#include <vector>

typedef struct _CorvaneBrennicContractsDatabaseIConnection CorvaneBrennicContractsDatabaseIConnection;

namespace corvane::business {

// The uuids of the registered connections.
std::vector<std::string> registered_connections();
// The registered connection of that uuid (a new reference), or NULL.
CorvaneBrennicContractsDatabaseIConnection* find_connection(const char* uuid);
// Whether a collection is pending (its timer) or running (its thread) for the uuid.
bool has_collector(const char* uuid);
// Whether the collection thread of the uuid has been started (and not yet waited for).
bool collector_started(const char* uuid);
// Whether the collection thread of the uuid has done its work (it is waited for when the
// connection closes).
bool collector_finished(const char* uuid);
// The wait between an open and the start of its collection (5000 ms unless changed).
void set_collect_delay(guint milliseconds);

}  // namespace corvane::business
