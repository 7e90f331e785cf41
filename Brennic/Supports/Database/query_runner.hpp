// How the catalogue filler and the object explorer reach the database (C++ only): a function that
// runs one query and hands back its rows as text (SQL NULL as ""). The connection supplies one
// over its provider; tests may supply one over libpq.
#pragma once

#include <glib.h>
#include <functional>
#include <string>
#include <vector>

namespace corvane::brennic::pg {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using QueryRunner = std::function<bool(const std::string& sql, Rows& rows, GError** error)>;

}  // namespace corvane::brennic::pg
