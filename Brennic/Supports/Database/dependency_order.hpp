// The order in which objects of one database can be made again (C++ only), for the tools that
// recreate objects elsewhere: the SQL dump tool and the transfer engine.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvane::brennic::deps {

// SQL whose rows (two text columns) say which object of the current database needs which other to
// exist first: "r<oid>" a relation, "p<oid>" a routine. An index, a view's query, a column default
// and a check count as their relation; a needed row type (or an array of one) counts as the relation
// it belongs to. Foreign keys and triggers are left out: they are made after every object.
const char* needs_sql();

// The positions 0..n-1 of `keys` in an order where each comes after those it needs (`needs`: key to
// needed key, keys not among `keys` ignored), and otherwise in the given order; a cycle is broken
// where it is met. An empty key needs nothing.
std::vector<size_t> dependency_order(const std::vector<std::string>& keys, const std::multimap<std::string, std::string>& needs);

}  // namespace corvane::brennic::deps
