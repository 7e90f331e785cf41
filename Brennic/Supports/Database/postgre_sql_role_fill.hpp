// Reading a role from the PostgreSQL catalogue (C++ only, internal to libbrennic): the filler
// behind IAdaptable's fill_meta_role and fill_meta_user.
#pragma once

#include <glib.h>
#include <string>
#include <vector>
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Supports/Database/query_runner.hpp"

namespace corvane::brennic::pg {

// Fills `role` (named by its name) through `runner`; an unknown role is an error. See
// corvane_brennic_contracts_database_iadaptable_fill_meta_role for what is read.
bool fill_role(const QueryRunner& runner, CorvaneBrennicMetaModelMetaRole* role, GError** error);

// Privilege titles name an object by its parts joined with "." (database.schema.name and the like).
// A part holding "." or a double quote is written between double quotes, its quotes doubled, so
// that every name survives the join; other parts stay as they are.
std::string title_part(const std::string& name);
// The same, as an SQL expression over the text expression `expr`.
std::string title_part_sql(const std::string& expr);
// The parts of a title, quotes undone.
std::vector<std::string> split_title(const std::string& title);

// A routine is titled database.schema.name(arguments), the arguments as the server writes a
// routine's identity (pg_get_function_identity_arguments), so that overloads keep titles of their
// own. Its parts are written as by title_part, and between double quotes also when they hold "(".
std::string routine_title_part(const std::string& name);
std::string routine_title_part_sql(const std::string& expr);
// The parts of a routine's title before its arguments (quotes undone) and the arguments (the text
// between the first "(" outside quotes and the last ")"); false when the title has no arguments.
bool split_routine_title(const std::string& title, std::vector<std::string>& parts, std::string& arguments);

}  // namespace corvane::brennic::pg
