// Reading a role from the PostgreSQL catalogue (C++ only, internal to libbrennic): the filler
// behind IAdaptable's fill_meta_role and fill_meta_user.
#pragma once

#include <glib.h>
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Supports/Database/query_runner.hpp"

namespace corvane::brennic::pg {

// Fills `role` (named by its name) through `runner`; an unknown role is an error. See
// corvane_brennic_contracts_database_iadaptable_fill_meta_role for what is read.
bool fill_role(const QueryRunner& runner, CorvaneBrennicMetaModelMetaRole* role, GError** error);

}  // namespace corvane::brennic::pg
