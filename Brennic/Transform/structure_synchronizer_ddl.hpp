// The DDL of objects compared across two databases (C++ only, internal to libbrennic): what a
// builder's create_object and patch_object give (see ibuildable.hpp), written over the builder's own
// statements (build_table, build_view, build_function, patch_table, patch_view) so that any dialect
// whose builder has those gets them.
#pragma once

#include <string>
#include "Brennic/Contracts/Database/ibuildable.hpp"

namespace corvane::brennic::transform {

// The object data under which a compared object keeps its counterpart in the target database.
inline constexpr const char* kTargetData = "TARGET";

gchar** create_object(CorvaneBrennicContractsDatabaseIBuildable* builder, CorvaneBrennicMetaModelMetaObject* object,
                      gboolean complete, GError** error);
gchar** patch_object(CorvaneBrennicContractsDatabaseIBuildable* builder, CorvaneBrennicMetaModelMetaObject* object,
                     gboolean complete, GError** error);

// DROP ... IF EXISTS of a table, view, materialized view or routine (a routine by its ARGUMENTS
// attribute), "" for another kind.
std::string drop_statement(CorvaneBrennicMetaModelMetaObject* object);

}  // namespace corvane::brennic::transform
