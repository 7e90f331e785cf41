// What a transfer finds and does on its target, read before it runs (C++ only): which of the
// objects it moves are there already and are dropped (or replaced) before it makes them again, and
// the owner each object has after the run. The summary page shows it; the run then drops only what
// was shown.
#pragma once

#include <gee.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Transform/transfer.hpp"
#include "Providers/Contracts/server.hpp"

namespace corvane::brennic::transfer {

struct Arrival {
    std::string kind, schema, name;  // the object's key: its kind, source schema and name
    std::string what;                // what it is on the target: "table", "view", "materialized view", "function" …
    std::string target;              // where it arrives: "schema"."name", quoted
    bool exists = false;             // the target has an object of that name now
    bool dropped = false;            // the run drops (or, for a routine, replaces) it before making it again
    bool made = false;               // the run makes it (new, or again after the drop)
    std::string owner;               // the owner it has after the run ("" when not known)
};

struct Arrivals {
    std::vector<Arrival> objects;
    std::string target_role;  // the role the run connects to the target as: it owns what the source's owners cannot
    // What the objects need that the target lacks, made first ("type \"app\".\"mood\"", …).
    std::vector<std::string> made_first;
    // What the run does not copy, named: default privileges of the objects' schemas, grants to and
    // policies for roles the target lacks, the grants of a schema the target has already, routines
    // that come with their type or extension.
    std::vector<std::string> left_out;
    // The routines it makes in another schema whose body or settings name their old schema: made as
    // they are, they still work on that schema ("app.f(integer)", as the source names them).
    std::vector<std::string> bound;
};

// The options map as a run reads it, copied (call it where the map is changed: the main thread).
std::map<std::string, std::string> options_of(GeeHashMap* options);

// Reads the arrivals of a transfer of `options` from `source` into `target`, on connections of its
// own to the two profiles (closed again; `cancellable` closes them early). Blocking: a job's work.
bool read_arrivals(CorvaneProvidersContractsServer* source, CorvaneProvidersContractsServer* target,
                   const std::map<std::string, std::string>& options, GCancellable* cancellable, Arrivals& out, GError** error);

// The key of an object a run drops: what it is on the target and its quoted name there.
std::string drop_key(const Arrival& arrival);

// The objects of the target the user was shown as dropped before they are made again (drop_key of
// each): from now on the runs of `transfer` drop no other, and none at all for an empty set.
// std::nullopt (the default) lets a run drop the existing objects it moves, saying so.
void show_drops(CorvaneBrennicTransformTransfer* transfer, std::optional<std::set<std::string>> shown);

}  // namespace corvane::brennic::transfer
