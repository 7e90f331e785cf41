/*
 * Finds which relations and routines need which others, and sorts a list of them so that the
 * needed ones come first. The query's pairs, loaded into a multimap from dependent to needed, are
 * what the sort follows; both sides must use the same "r" and "p" keys to match.
 */
#include "Brennic/Supports/Database/dependency_order.hpp"

#include <functional>

namespace corvane::brennic::deps {

// Neither CASE has an ELSE, so other kinds of object become NULL and the outer WHERE drops them.
// It also drops self-references, such as a table's own index pointing back at it.
const char* needs_sql() {
    return "SELECT DISTINCT x.dependent, x.referenced FROM (SELECT CASE d.classid "
           "WHEN 'pg_catalog.pg_class'::pg_catalog.regclass THEN 'r' || coalesce((SELECT i.indrelid FROM pg_catalog.pg_index i "
           "WHERE i.indexrelid = d.objid), d.objid) "
           "WHEN 'pg_catalog.pg_proc'::pg_catalog.regclass THEN 'p' || d.objid "
           "WHEN 'pg_catalog.pg_rewrite'::pg_catalog.regclass THEN (SELECT 'r' || w.ev_class FROM pg_catalog.pg_rewrite w "
           "WHERE w.oid = d.objid AND w.rulename = '_RETURN') "
           "WHEN 'pg_catalog.pg_attrdef'::pg_catalog.regclass THEN (SELECT 'r' || a.adrelid FROM pg_catalog.pg_attrdef a "
           "WHERE a.oid = d.objid) "
           "WHEN 'pg_catalog.pg_constraint'::pg_catalog.regclass THEN (SELECT 'r' || c.conrelid FROM pg_catalog.pg_constraint c "
           "WHERE c.oid = d.objid AND c.contype <> 'f' AND c.conrelid <> 0) END AS dependent, "
           "CASE d.refclassid WHEN 'pg_catalog.pg_class'::pg_catalog.regclass THEN 'r' || d.refobjid "
           "WHEN 'pg_catalog.pg_proc'::pg_catalog.regclass THEN 'p' || d.refobjid "
           "WHEN 'pg_catalog.pg_type'::pg_catalog.regclass THEN (SELECT 'r' || coalesce(nullif(t.typrelid, 0), e.typrelid) "
           "FROM pg_catalog.pg_type t LEFT JOIN pg_catalog.pg_type e ON e.oid = t.typelem WHERE t.oid = d.refobjid) END AS referenced "
           "FROM pg_catalog.pg_depend d WHERE d.deptype = 'n') x "
           "WHERE x.dependent IS NOT NULL AND x.referenced IS NOT NULL AND x.dependent <> x.referenced";
}

// Depth-first: with keys {"r2", "r1"} and r2 needing r1, placing 0 first places 1, giving {1, 0}.
// A need that runs through a key outside `keys` is not followed.
std::vector<size_t> dependency_order(const std::vector<std::string>& keys, const std::multimap<std::string, std::string>& needs) {
    std::map<std::string, size_t> by_key;
    // A repeated key resolves to its first position; the later ones still get their own place in
    // the result.
    for (size_t i = 0; i < keys.size(); i++)
        if (!keys[i].empty()) by_key.emplace(keys[i], i);
    std::vector<size_t> out;
    std::vector<int> state(keys.size(), 0);  // 1 being placed, 2 placed
    std::function<void(size_t)> place = [&](size_t i) {
        if (state[i]) return;  // placed, or met again through a cycle
        // Marked before the recursion, so that a cycle ends: if 0 and 1 need each other, 1 finds 0
        // already marked and the result is {1, 0}.
        state[i] = 1;
        if (!keys[i].empty()) {
            auto range = needs.equal_range(keys[i]);
            for (auto it = range.first; it != range.second; ++it) {
                auto found = by_key.find(it->second);
                if (found != by_key.end()) place(found->second);
            }
        }
        state[i] = 2;
        out.push_back(i);
    };
    for (size_t i = 0; i < keys.size(); i++) place(i);
    return out;
}

}  // namespace corvane::brennic::deps
