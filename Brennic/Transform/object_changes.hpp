// What differs between two states of one object an editor edits (a function, index, trigger, view,
// schema, database, role or user), item by item, and which
// items a save writes again. The object editors measure the user's change with it (the object as
// the editor showed it against what the user built) and the server's (the object as the editor read
// it against the catalogue now): a save stops when an item it would write again changed on the
// server meanwhile. C++ only.
#pragma once

#include <string>
#include <vector>

#include "Brennic/Meta/meta_object.hpp"

namespace corvane::brennic::transform {

// The items of `before` and `after` (two objects of one kind, both read from the catalogue or both
// written by an editor's pages) that differ, in a fixed order, named as a message names them:
// - a function or procedure: "kind", "parameters", "result type", "body", "language", "security",
//   "volatility", "strictness", "leakproof", "parallel safety", "cost", "rows", "settings" (its
//   definition), then "owner" and "comment";
// - an index: "table", "definition" (unique, method, elements, included columns, predicate),
//   "name", "tablespace", "storage parameters", "comment";
// - a trigger: "table", "definition" (fire time, events and columns, level, condition, function,
//   constraint options), "name", "enabled state" (compared only when both have it), "comment";
// - a view: "definition", "options", "check option", "owner", "tablespace", "fill factor",
//   "data", "comment" (read as the view diff reads them: an owner or tablespace `after` leaves
//   empty is no change), and for a materialized view also "indexes", "grants" and "columns" (their
//   comments and grants), compared only when both have them;
// - a schema: "name", "owner", "comment";
// - a database: "name", "owner", "tablespace", "connection limit", "allow connections",
//   "is template", "comment", and "extension NAME" for each extension installed, dropped or in
//   another version (compared only when both list their extensions);
// - a role or user: "name", "super user", "create database", "create role", "inherit privileges",
//   "can login", "replication", "bypass RLS", "connection limit", "expire date", "comment"
//   (its memberships and privileges are not items).
// Schemas, databases and roles are read as their statements read them: a value `after` leaves
// empty (an owner, a limit) is no change.
std::vector<std::string> changed_items(CorvaneBrennicMetaModelMetaObject* before, CorvaneBrennicMetaModelMetaObject* after);

// Whether `items` hold one of a function's definition items (its CREATE OR REPLACE changes).
bool changes_definition(CorvaneBrennicMetaModelMetaObject* object, const std::vector<std::string>& items);

// The items a save that changes `items` of `object` writes again, as its statements restate them:
// a function's CREATE OR REPLACE restates its whole definition (and a new signature, which may
// make it anew, also its owner and comment); an index or trigger made anew, or a materialized view
// whose query changed, restates every item; a view's CREATE OR REPLACE restates its definition,
// options and check option. Other changes restate only themselves.
std::vector<std::string> restated_items(CorvaneBrennicMetaModelMetaObject* object, const std::vector<std::string>& items);

// The items a save that changes `user_items` would write again although they changed on the server
// since the editor read the object (`loaded` then, `current` now).
std::vector<std::string> conflicting_items(CorvaneBrennicMetaModelMetaObject* loaded, CorvaneBrennicMetaModelMetaObject* current,
                                           const std::vector<std::string>& user_items);

}  // namespace corvane::brennic::transform
