/*
 * Reads PostgreSQL's system catalogues through a Query callback and writes the SQL that makes the
 * objects under a Copy's choice of schemas, owners and grantees. Objects are named by keys, a kind
 * letter and an oid: e extension, t type, r relation, p routine, n schema. needs() collects which
 * key needs which, needed() walks that from a start list, and definitions() writes statements for
 * a list of keys. Privileges and row security are read as lists, and their statement writers
 * compare a before with an after. Left-out lists name things a copy does not carry over.
 */
#include "Brennic/Supports/Database/catalog_objects.hpp"

#include <algorithm>
#include <deque>
#include <tuple>

#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace corvane::brennic::catalog {

namespace {

// The first oid the server gives to objects made after it was set up: what is below is its own.
constexpr const char* kFirstUserOid = "16384";

// NULL, a missing column and a missing row all read as "". Code that must tell NULL from an empty
// value tests rows[r][c] itself, as for a domain's default.
std::string cell(const Rows& rows, size_t r, size_t c) { return text(rows, r, c); }

bool is_true(const std::string& value) { return value == "t" || value == "true"; }

// The keys of one kind as a list of oids ("1, 2, 3"), "" when there are none.
std::string oids_of(const std::vector<std::string>& keys, char kind) {
    // The oids go into SQL unquoted, so a key with anything but digits after its letter is
    // skipped. For kind 'r', the keys r12, t5, r7x and r9 give "12, 9".
    std::string out;
    for (const auto& key : keys)
        if (key.size() > 1 && key[0] == kind && key.find_first_not_of("0123456789", 1) == std::string::npos)
            out += (out.empty() ? "" : ", ") + key.substr(1);
    return out;
}

// Keeps empty fields, which the fixed field counts in the readers below rely on: "a,,b" split at
// the comma gives three items. An empty text gives one empty item, not none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// PUBLIC is a keyword here and has to stay unquoted; quoted, it would name an ordinary role. An
// empty role stands for it throughout these functions.
std::string role_name(const std::string& role) { return role.empty() ? std::string("PUBLIC") : sql::quote_ident(role); }

// Whether an object of `key` belongs to an extension (its condition in SQL, for pg_depend's classid).
std::string not_member(const char* catalog, const char* oid) {
    // The condition holds for an object that is not a member: a member has a pg_depend row of type
    // 'e'. classid is compared as well as objid, since an oid is unique only within its own
    // catalogue. Both arguments are pasted in as SQL, the second as an expression on the outer
    // query.
    return std::string("NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = 'pg_catalog.") + catalog +
           "'::pg_catalog.regclass AND x.objid = " + oid + " AND x.deptype = 'e')";
}

// The sequences that routines' bodies name in nextval, currval or setval: ("p<oid>", "r<oid>").
bool body_sequences(const Query& query, std::multimap<std::string, std::string>& out, GError** error) {
    // The server records no dependency for a name inside a string body, so these needs have to be
    // found by reading prosrc. It works in two steps: the literals are gathered and parsed first,
    // then each name is looked up. When a lookup fails, pairs already added to out stay there.
    Rows rows;
    if (!query("SELECT 'p' || p.oid, n.nspname, p.prosrc FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
               "JOIN pg_catalog.pg_language l ON l.oid = p.prolang WHERE l.lanname IN ('sql', 'plpgsql') AND p.oid >= " +
                   std::string(kFirstUserOid) + " AND p.prosrc ~* '(nextval|currval|setval)' AND " + not_member("pg_proc", "p.oid"),
               rows, error))
        return false;
    // Group 1 is the text between the quotes, with '' still doubled. nextval('s.q'::regclass)
    // gives s.q, while a name held in a variable gives nothing.
    GRegex* regex = g_regex_new("(?:nextval|currval|setval)\\s*\\(\\s*'((?:[^']|'')+)'", G_REGEX_CASELESS, GRegexMatchFlags(0), nullptr);
    std::vector<std::tuple<std::string, std::string, std::string>> named;  // routine, schema, sequence
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string body = cell(rows, r, 2);
        GMatchInfo* match = nullptr;
        g_regex_match(regex, body.c_str(), GRegexMatchFlags(0), &match);
        while (g_match_info_matches(match)) {
            CString found(g_match_info_fetch(match, 1));
            // The literal's text ('' read as '), then its name parts as the server reads a regclass.
            std::string literal, part, schema;
            for (const char* c = found.get(); *c; c++) {
                literal += *c;
                if (*c == '\'' && c[1] == '\'') c++;
            }
            std::vector<std::string> parts;
            bool quoted = false, ok = true;
            for (size_t i = 0; i <= literal.size() && ok; i++) {
                // A dot is added past the end so that the last part is closed by the same branch
                // as the others. Public."My.Seq" gives the parts public and My.Seq. If a quote is
                // still open there, the dot goes into the part and quoted stays true, which the
                // test after the loop turns away.
                const char ch = i < literal.size() ? literal[i] : '.';
                if (quoted) {
                    if (ch == '"' && i + 1 < literal.size() && literal[i + 1] == '"') {
                        part += '"';
                        i++;
                    } else if (ch == '"') {
                        quoted = false;
                    } else {
                        part += ch;
                    }
                } else if (ch == '"') {
                    quoted = true;
                } else if (ch == '.') {
                    parts.push_back(part);
                    part.clear();
                } else {
                    part += g_ascii_tolower(ch);
                }
            }
            // One part is a bare sequence name, taken to be in the routine's own schema as no
            // search path is looked at here; two are schema and sequence. Three parts or an empty
            // last one are dropped.
            if (!quoted && !parts.empty() && parts.size() <= 2 && !parts.back().empty())
                named.emplace_back(cell(rows, r, 0), parts.size() == 2 ? parts[0] : cell(rows, r, 1), parts.back());
            g_match_info_next(match, nullptr);
        }
        g_match_info_free(match);
    }
    g_regex_unref(regex);
    for (const auto& [routine, schema, name] : named) {
        Rows found;
        if (!query("SELECT 'r' || c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE c.relkind = 'S' AND n.nspname = " + sql::quote_literal(schema) + " AND c.relname = " + sql::quote_literal(name),
                   found, error))
            return false;
        // A name with no sequence behind it is no error: the text may come from a comment in the
        // body or name an object since dropped.
        if (!found.empty()) out.emplace(routine, cell(found, 0, 0));
    }
    return true;
}

const char* kCommand(const std::string& code) {
    if (code == "r") return "SELECT";
    if (code == "a") return "INSERT";
    if (code == "w") return "UPDATE";
    if (code == "d") return "DELETE";
    return "ALL";
}

}  // namespace

// The connection is held as a bare pointer, so it must live as long as the Query does. Each call
// empties rows first, also when it then fails.
Query query_of(CorvaneBrennicContractsDatabaseIConnection* connection) {
    return [connection](const std::string& sql, Rows& rows, GError** error) {
        rows.clear();
        auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql.c_str(), TRUE, error));
        if (!model) return false;
        std::string scratch;
        const guint n = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
        const guint columns = guint(gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()))));
        rows.reserve(n);
        for (guint r = 0; r < n; r++) {
            std::vector<std::optional<std::string>> row;
            row.reserve(columns);
            for (guint k = 0; k < columns; k++) {
                auto value = dravon::table_model_cell_text(model.get(), r, k, scratch);
                // NULL stays apart from an empty string here. The text is copied at once because
                // scratch is shared by all cells, so a view into it would not last beyond the next
                // call.
                row.push_back(value ? std::optional<std::string>(std::string(*value)) : std::nullopt);
            }
            rows.push_back(std::move(row));
        }
        return true;
    };
}

std::string text(const Rows& rows, size_t row, size_t column) {
    return row < rows.size() && column < rows[row].size() && rows[row][column] ? *rows[row][column] : std::string();
}

// Adds pairs of dependent and referenced key to out, first from pg_depend and pg_inherits in one
// query, then from routine bodies. out is a multimap, so a pair found both ways may be in it
// twice; needed() copes with that through its seen set.
bool needs(const Query& query, std::multimap<std::string, std::string>& out, GError** error) {
    // Each object a need names maps to a key (a member of an extension is the extension; an index its
    // table; a composite type's relation the type; an array type its element; a multirange its range;
    // a table's row type the table) through lookups by oid for the needs there are, never through a
    // pass over every relation and type of the catalogue. A relation's need of its schema says
    // nothing the copies use (they make schemas first), and is left out.
    const std::string cls = "'pg_catalog.pg_class'::pg_catalog.regclass", typ = "'pg_catalog.pg_type'::pg_catalog.regclass";
    const std::string ext = "'pg_catalog.pg_extension'::pg_catalog.regclass";
    // SQL for the key of the extension that owns an object, or NULL. It comes first in each
    // coalesce below, so that the needs of a member, and needs for a member, turn into those of
    // its extension. LIMIT 1 keeps it a scalar.
    auto member = [&](const std::string& classid, const std::string& objid) {
        return "(SELECT 'e' || e.refobjid FROM pg_catalog.pg_depend e WHERE e.classid = " + classid + " AND e.objid = " + objid +
               " AND e.deptype = 'e' AND e.refclassid = " + ext + " LIMIT 1)";
    };
    // The relation's kind decides the key: an index becomes its table, the relation behind a
    // composite type becomes the type, and the rest keep 'r' with their own oid. An oid not in
    // pg_class gives NULL, and the outer filter drops the pair.
    auto relation = [&](const std::string& oid) {
        return "(SELECT CASE WHEN c.relkind IN ('i', 'I') THEN (SELECT 'r' || i.indrelid FROM pg_catalog.pg_index i WHERE i.indexrelid = c.oid) "
               "WHEN c.relkind = 'c' THEN 't' || c.reltype ELSE 'r' || c.oid END FROM pg_catalog.pg_class c WHERE c.oid = " + oid + ")";
    };
    // Takes the normal dependencies, plus a child to parent pair for each table in pg_inherits
    // whatever its dependency type. Rules other than _RETURN, internal triggers and foreign keys
    // give no dependent, so a foreign key alone does not make one table need another. Example:
    // view 20001 reads table 20000, so its _RETURN rule has a row on that table, and the pair is
    // r20001, r20000. Pairs where both sides map to one key are dropped.
    const std::string sql =
        "WITH d AS (SELECT classid, objid, refclassid, refobjid FROM pg_catalog.pg_depend WHERE deptype = 'n' "
        "AND NOT (classid = " + cls + " AND refclassid = 'pg_catalog.pg_namespace'::pg_catalog.regclass) "
        "UNION SELECT " + cls + ", i.inhrelid, " + cls + ", i.inhparent "
        "FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class c ON c.oid = i.inhrelid AND c.relkind IN ('r', 'p', 'f')) "
        "SELECT DISTINCT x.dependent, x.referenced FROM (SELECT "
        "coalesce(" + member("d.classid", "d.objid") + ", CASE d.classid "
        "WHEN " + cls + " THEN " + relation("d.objid") + " "
        "WHEN 'pg_catalog.pg_proc'::pg_catalog.regclass THEN 'p' || d.objid "
        "WHEN " + typ + " THEN 't' || d.objid "
        "WHEN 'pg_catalog.pg_rewrite'::pg_catalog.regclass THEN (SELECT 'r' || w.ev_class FROM pg_catalog.pg_rewrite w "
        "WHERE w.oid = d.objid AND w.rulename = '_RETURN') "
        "WHEN 'pg_catalog.pg_attrdef'::pg_catalog.regclass THEN (SELECT 'r' || ad.adrelid FROM pg_catalog.pg_attrdef ad WHERE ad.oid = d.objid) "
        "WHEN 'pg_catalog.pg_constraint'::pg_catalog.regclass THEN (SELECT CASE WHEN con.contypid <> 0 THEN 't' || con.contypid "
        "WHEN con.contype <> 'f' AND con.conrelid <> 0 THEN 'r' || con.conrelid END FROM pg_catalog.pg_constraint con WHERE con.oid = d.objid) "
        "WHEN " + ext + " THEN 'e' || d.objid "
        "WHEN 'pg_catalog.pg_trigger'::pg_catalog.regclass THEN (SELECT 'r' || tg.tgrelid FROM pg_catalog.pg_trigger tg "
        "WHERE tg.oid = d.objid AND NOT tg.tgisinternal) END) AS dependent, "
        "coalesce(" + member("d.refclassid", "d.refobjid") + ", CASE d.refclassid "
        "WHEN " + cls + " THEN " + relation("d.refobjid") + " "
        "WHEN 'pg_catalog.pg_proc'::pg_catalog.regclass THEN 'p' || d.refobjid "
        "WHEN " + typ + " THEN (SELECT coalesce(" + member(typ, "t.oid") + ", CASE WHEN t.typrelid <> 0 THEN "
        "CASE WHEN (SELECT tc.relkind FROM pg_catalog.pg_class tc WHERE tc.oid = t.typrelid) = 'c' THEN 't' || t.oid ELSE 'r' || t.typrelid END "
        "WHEN t.typtype = 'm' THEN (SELECT 't' || mr.rngtypid FROM pg_catalog.pg_range mr WHERE mr.rngmultitypid = t.oid) ELSE 't' || t.oid END) "
        "FROM pg_catalog.pg_type a JOIN pg_catalog.pg_type t ON t.oid = CASE WHEN a.typelem <> 0 AND "
        "(SELECT el.typarray FROM pg_catalog.pg_type el WHERE el.oid = a.typelem) = a.oid THEN a.typelem ELSE a.oid END WHERE a.oid = d.refobjid) "
        "WHEN " + ext + " THEN 'e' || d.refobjid "
        "WHEN 'pg_catalog.pg_namespace'::pg_catalog.regclass THEN 'n' || d.refobjid END) AS referenced "
        // Each row's keys worked out once (not again for the filter).
        "FROM d OFFSET 0) x WHERE x.dependent IS NOT NULL AND x.referenced IS NOT NULL AND x.dependent <> x.referenced";
    Rows rows;
    if (!query(sql, rows, error)) return false;
    for (size_t r = 0; r < rows.size(); ++r) out.emplace(cell(rows, r, 0), cell(rows, r, 1));
    return body_sequences(query, out, error);
}

// Walks the needs breadth first and returns the keys reached beyond start, each once, in order of
// discovery; that is not an order to create them in. Example: from r1, where r1 needs p2, p2 needs
// r3 and r3 needs t4, the result is p2, r3. t4 is not reached, because r3 was not given and its
// needs are not followed.
std::vector<std::string> needed(const std::multimap<std::string, std::string>& needs, const std::vector<std::string>& start) {
    // given stays as it was, to tell relations that are copied from those merely found; seen
    // grows, which removes duplicates and ends the walk when needs run in a circle.
    std::set<std::string> given(start.begin(), start.end()), seen(start.begin(), start.end());
    std::vector<std::string> out;
    std::deque<std::string> queue(start.begin(), start.end());
    while (!queue.empty()) {
        const std::string key = queue.front();
        queue.pop_front();
        // A relation that is not copied is not made: what it needs is not needed.
        if (!given.count(key) && !key.empty() && key[0] == 'r') continue;
        auto range = needs.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            const std::string& next = it->second;
            if (next.empty() || !seen.insert(next).second) continue;
            if (next[0] == 'e' || next[0] == 't' || next[0] == 'r' || next[0] == 'p') out.push_back(next);
            queue.push_back(next);
        }
    }
    return out;
}

// Gathers a schema's types and free-standing sequences, not its tables or routines. A table's row
// type also has typtype 'c', so the relkind test keeps just the composite types made on their own.
// Sequences tied to a column, an identity or an extension are passed over by dependency types a, i
// and e. An unknown schema makes the subselect NULL and gives no rows.
bool schema_members(const Query& query, const std::string& schema, std::vector<std::string>& keys, GError** error) {
    const std::string nsp = "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = " + sql::quote_literal(schema) + ")";
    Rows rows;
    if (!query("SELECT 't' || t.oid FROM pg_catalog.pg_type t WHERE t.typnamespace = " + nsp +
                   " AND t.typtype IN ('e', 'c', 'd', 'r') AND (t.typtype <> 'c' OR (SELECT c.relkind FROM pg_catalog.pg_class c "
                   "WHERE c.oid = t.typrelid) = 'c') AND " + not_member("pg_type", "t.oid") +
                   " UNION ALL SELECT 'r' || c.oid FROM pg_catalog.pg_class c WHERE c.relkind = 'S' AND c.relnamespace = " + nsp +
                   " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = 'pg_catalog.pg_class'::pg_catalog.regclass "
                   "AND x.objid = c.oid AND x.deptype IN ('a', 'i', 'e'))",
               rows, error))
        return false;
    for (size_t r = 0; r < rows.size(); ++r) keys.push_back(cell(rows, r, 0));
    return true;
}

// Leaves out extensions that came with the server's setup, such as plpgsql, whose oids are below
// kFirstUserOid. Sorting by name keeps the order of the keys independent of the order of
// installation.
bool extension_keys(const Query& query, std::vector<std::string>& keys, GError** error) {
    Rows rows;
    if (!query("SELECT 'e' || e.oid FROM pg_catalog.pg_extension e WHERE e.oid >= " + std::string(kFirstUserOid) + " ORDER BY e.extname", rows,
               error))
        return false;
    for (size_t r = 0; r < rows.size(); ++r) keys.push_back(cell(rows, r, 0));
    return true;
}

bool relation_key(const Query& query, const std::string& schema, const std::string& name, std::string& key, GError** error) {
    Rows rows;
    if (!query("SELECT 'r' || c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = " +
                   sql::quote_literal(schema) + " AND c.relname = " + sql::quote_literal(name),
               rows, error))
        return false;
    // A missing relation is not an error: key becomes "" and the result is true, so the caller has
    // to test key. Relkind is not looked at; an index or a sequence of that name is found as well.
    key = cell(rows, 0, 0);
    return true;
}

// Works kind by kind: extensions, types, sequences, routines. Each part asks for all its keys in
// one query and files the results in made; the last loop then hands them out in the order of keys.
// out is touched only there, so a failed query adds nothing to it. Keys that no query returns,
// such as a table's, are passed over without a word.
bool definitions(const Query& query, const std::vector<std::string>& keys, const Copy& copy, std::vector<Definition>& out, GError** error) {
    std::map<std::string, Definition> made;
    // Its privileges, kept as a list too (another copy may name other roles).
    auto privileges = [&](const std::string& key, const std::string& object, std::string& text, std::vector<std::string>& left,
                          GError** e) {
        // Besides adding statements to text, this leaves object and granted in made under the key.
        // The callers take them from there before they put their own Definition in the same place.
        std::map<std::string, std::vector<Privilege>> found;
        if (!read_privileges(query, key[0], " = " + key.substr(1) + "::pg_catalog.oid", found, e)) return false;
        Definition& d = made[key];
        d.object = object;
        d.granted = found[key.substr(1)];
        text += privilege_statements({}, d.granted, object, copy, &left);
        return true;
    };
    // An owner the copy does not take over gives no statement, so the object stays with the role
    // that runs the script.
    auto owner_to = [&](const std::string& what, const std::string& target, const std::string& owner) {
        return copy.owned_by(owner) ? "ALTER " + what + " " + target + " OWNER TO " + sql::quote_ident(owner) + ";\n" : std::string();
    };
    auto comment_on = [](const std::string& what, const std::string& target, const std::string& comment) {
        return comment.empty() ? std::string() : "COMMENT ON " + what + " " + target + " IS " + sql::quote_literal(comment) + ";\n";
    };
    // Extensions, in their schemas.
    if (std::string list = oids_of(keys, 'e'); !list.empty()) {
        Rows rows;
        if (!query("SELECT 'e' || e.oid, e.extname, n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n "
                   "ON n.oid = e.extnamespace WHERE e.oid IN (" + list + ") AND e.oid >= " + kFirstUserOid,
                   rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            Definition d;
            d.key = cell(rows, r, 0);
            d.kind = "extension";
            d.schema = cell(rows, r, 2);
            d.name = cell(rows, r, 1);
            const std::string schema = sql::quote_ident(copy.schema(d.schema));
            // The schema comes first because WITH SCHEMA wants one that exists. No version is
            // named, so the target server installs its default one.
            d.create = "CREATE SCHEMA IF NOT EXISTS " + schema + ";\nCREATE EXTENSION IF NOT EXISTS " + sql::quote_ident(d.name) +
                       " WITH SCHEMA " + schema + ";\n";
            d.object = made[d.key].object;
            d.granted = std::move(made[d.key].granted);
            made[d.key] = std::move(d);
        }
    }
    // Enums, composite types, domains and ranges.
    if (std::string list = oids_of(keys, 't'); !list.empty()) {
        Rows rows;
        // Columns are read by position below: 6 enum labels, 7 attributes, 8 to 12 the domain's
        // parts, 13 to 19 the range's, 20 attribute comments; a new column belongs at the end.
        // Collations and the operator class come back NULL when they equal the default, so the
        // statement names just what differs. Parts pasted as they are, such as labels and
        // attributes, were quoted by the server.
        if (!query("SELECT 't' || t.oid, t.typtype::text, n.nspname, t.typname, pg_catalog.pg_get_userbyid(t.typowner), "
                   "coalesce(pg_catalog.obj_description(t.oid, 'pg_type'), ''), "
                   "(SELECT pg_catalog.string_agg(pg_catalog.quote_literal(e.enumlabel), ', ' ORDER BY e.enumsortorder) "
                   "FROM pg_catalog.pg_enum e WHERE e.enumtypid = t.oid), "
                   "(SELECT pg_catalog.string_agg(pg_catalog.quote_ident(a.attname) || ' ' || pg_catalog.format_type(a.atttypid, a.atttypmod) || "
                   "CASE WHEN a.attcollation <> 0 AND a.attcollation <> at.typcollation THEN ' COLLATE ' || "
                   "pg_catalog.quote_ident(acn.nspname) || '.' || pg_catalog.quote_ident(aco.collname) ELSE '' END, ', ' ORDER BY a.attnum) "
                   "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type at ON at.oid = a.atttypid "
                   "LEFT JOIN pg_catalog.pg_collation aco ON aco.oid = a.attcollation LEFT JOIN pg_catalog.pg_namespace acn ON acn.oid = aco.collnamespace "
                   "WHERE a.attrelid = t.typrelid AND a.attnum > 0 AND NOT a.attisdropped), "
                   "pg_catalog.format_type(t.typbasetype, t.typtypmod), t.typnotnull::text, pg_catalog.pg_get_expr(t.typdefaultbin, 0), "
                   "CASE WHEN t.typcollation <> 0 AND t.typcollation <> bt.typcollation THEN pg_catalog.quote_ident(cn.nspname) || '.' || "
                   "pg_catalog.quote_ident(co.collname) END, "
                   "(SELECT pg_catalog.string_agg(' CONSTRAINT ' || pg_catalog.quote_ident(c.conname) || ' ' || pg_catalog.pg_get_constraintdef(c.oid), "
                   "'' ORDER BY c.conname) FROM pg_catalog.pg_constraint c WHERE c.contypid = t.oid AND c.contype = 'c'), "
                   "pg_catalog.format_type(r.rngsubtype, NULL), "
                   "(SELECT pg_catalog.quote_ident(ocn.nspname) || '.' || pg_catalog.quote_ident(oc.opcname) FROM pg_catalog.pg_opclass oc "
                   "JOIN pg_catalog.pg_namespace ocn ON ocn.oid = oc.opcnamespace WHERE oc.oid = r.rngsubopc AND NOT oc.opcdefault), "
                   "(SELECT pg_catalog.quote_ident(rcn.nspname) || '.' || pg_catalog.quote_ident(rco.collname) FROM pg_catalog.pg_collation rco "
                   "JOIN pg_catalog.pg_namespace rcn ON rcn.oid = rco.collnamespace WHERE rco.oid = r.rngcollation "
                   "AND r.rngcollation <> (SELECT st.typcollation FROM pg_catalog.pg_type st WHERE st.oid = r.rngsubtype)), "
                   "CASE WHEN r.rngsubdiff <> 0 THEN r.rngsubdiff::pg_catalog.regproc::text END, "
                   "(SELECT mn.nspname FROM pg_catalog.pg_type m JOIN pg_catalog.pg_namespace mn ON mn.oid = m.typnamespace WHERE m.oid = r.rngmultitypid), "
                   "(SELECT m.typname FROM pg_catalog.pg_type m WHERE m.oid = r.rngmultitypid), (r.rngcanonical <> 0)::text, "
                   "(SELECT pg_catalog.string_agg(a.attname || E'\\x1f' || ds.description, E'\\x1e' ORDER BY a.attnum) "
                   "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_description ds ON ds.objoid = a.attrelid "
                   "AND ds.classoid = 'pg_catalog.pg_class'::pg_catalog.regclass AND ds.objsubid = a.attnum "
                   "WHERE a.attrelid = t.typrelid AND t.typrelid <> 0 AND a.attnum > 0 AND NOT a.attisdropped) "
                   "FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace "
                   "LEFT JOIN pg_catalog.pg_type bt ON bt.oid = t.typbasetype LEFT JOIN pg_catalog.pg_collation co ON co.oid = t.typcollation "
                   "LEFT JOIN pg_catalog.pg_namespace cn ON cn.oid = co.collnamespace LEFT JOIN pg_catalog.pg_range r ON r.rngtypid = t.oid "
                   "WHERE t.oid IN (" + list + ") AND t.oid >= " + kFirstUserOid + " AND t.typtype IN ('e', 'c', 'd', 'r')",
                   rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            Definition d;
            d.key = cell(rows, r, 0);
            const std::string type = cell(rows, r, 1);
            d.kind = type == "d" ? "domain" : "type";
            d.schema = cell(rows, r, 2);
            d.name = cell(rows, r, 3);
            d.target = sql::quote_qualified(copy.schema(d.schema), d.name);
            const std::string word = type == "d" ? "DOMAIN" : "TYPE";
            if (type == "e") {
                // Labels come in enumsortorder, which sets how the values compare, so their order
                // must be kept. A type without labels gives AS ENUM (), which the server accepts.
                d.create = "CREATE TYPE " + d.target + " AS ENUM (" + cell(rows, r, 6) + ");\n";
            } else if (type == "c") {
                d.create = "CREATE TYPE " + d.target + " AS (" + cell(rows, r, 7) + ");\n";
            } else if (type == "d") {
                // The parts are added one after another, each with its own leading blank. A domain
                // over integer with a default and a check comes out as CREATE DOMAIN s.d AS
                // integer DEFAULT 0 NOT NULL CONSTRAINT c CHECK ((VALUE > 0));
                d.create = "CREATE DOMAIN " + d.target + " AS " + cell(rows, r, 8);
                if (!cell(rows, r, 11).empty()) d.create += " COLLATE " + cell(rows, r, 11);
                if (rows[r][10]) d.create += " DEFAULT " + cell(rows, r, 10);
                if (is_true(cell(rows, r, 9))) d.create += " NOT NULL";
                d.create += cell(rows, r, 12) + ";\n";
            } else {
                d.create = "CREATE TYPE " + d.target + " AS RANGE (subtype = " + cell(rows, r, 13);
                if (!cell(rows, r, 14).empty()) d.create += ", subtype_opclass = " + cell(rows, r, 14);
                if (!cell(rows, r, 15).empty()) d.create += ", collation = " + cell(rows, r, 15);
                if (!cell(rows, r, 16).empty()) d.create += ", subtype_diff = " + cell(rows, r, 16);
                // Names the multirange type outright; without this the server would derive a name
                // from the range's, which may not be the one in use.
                if (!cell(rows, r, 18).empty())
                    d.create += ", multirange_type_name = " + sql::quote_qualified(copy.schema(cell(rows, r, 17)), cell(rows, r, 18));
                d.create += ");\n";
                // A canonical function takes the range type as its argument, so it cannot be made
                // before the type is known; it is reported and not written.
                if (is_true(cell(rows, r, 19))) d.left_out.push_back("the canonical function of range type " + d.target);
            }
            d.create += owner_to(word, d.target, cell(rows, r, 4)) + comment_on(word, d.target, cell(rows, r, 5));
            // A composite type's attributes keep their comments.
            if (const std::string attributes = cell(rows, r, 20); !attributes.empty())
                for (const auto& item : split(attributes, '\x1e'))
                    if (const size_t at = item.find('\x1f'); at != std::string::npos)
                        d.create += comment_on("COLUMN", d.target + "." + sql::quote_ident(item.substr(0, at)), item.substr(at + 1));
            if (!privileges(d.key, word + " " + d.target, d.privileges, d.left_out, error)) return false;
            // Order matters: privileges() left these in made under this key, and the assignment
            // that follows would wipe them.
            d.object = made[d.key].object;
            d.granted = std::move(made[d.key].granted);
            made[d.key] = std::move(d);
        }
    }
    // Sequences, with their positions.
    if (std::string list = oids_of(keys, 'r'); !list.empty()) {
        Rows rows;
        // Sequences behind an identity column or an extension are left out here, while one owned
        // by a serial column (type 'a') is kept if its key was asked for. The last value is read
        // only where the current role may read the sequence.
        if (!query("SELECT 'r' || c.oid, n.nspname, c.relname, 'AS ' || pg_catalog.format_type(s.seqtypid, NULL) || ' INCREMENT BY ' || "
                   "s.seqincrement || ' MINVALUE ' || s.seqmin || ' MAXVALUE ' || s.seqmax || ' START WITH ' || s.seqstart || ' CACHE ' || "
                   "s.seqcache || CASE WHEN s.seqcycle THEN ' CYCLE' ELSE ' NO CYCLE' END, pg_catalog.pg_get_userbyid(c.relowner), "
                   "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), ''), "
                   "pg_catalog.has_sequence_privilege(c.oid, 'SELECT')::text, "
                   "CASE WHEN pg_catalog.has_sequence_privilege(c.oid, 'SELECT') THEN pg_catalog.pg_sequence_last_value(c.oid)::text END "
                   "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "JOIN pg_catalog.pg_sequence s ON s.seqrelid = c.oid WHERE c.oid IN (" + list + ") AND c.relkind = 'S' AND c.oid >= " +
                       kFirstUserOid + " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = "
                       "'pg_catalog.pg_class'::pg_catalog.regclass AND x.objid = c.oid AND x.deptype IN ('i', 'e'))",
                   rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            Definition d;
            d.key = cell(rows, r, 0);
            d.kind = "sequence";
            d.schema = cell(rows, r, 1);
            d.name = cell(rows, r, 2);
            d.target = sql::quote_qualified(copy.schema(d.schema), d.name);
            d.create = "CREATE SEQUENCE IF NOT EXISTS " + d.target + " " + cell(rows, r, 3) + ";\n" +
                       owner_to("SEQUENCE", d.target, cell(rows, r, 4)) + comment_on("SEQUENCE", d.target, cell(rows, r, 5));
            // NULL with the right to read means the sequence was never used, so no setval is
            // written and START WITH counts. A last value of 41 gives setval(..., 41, true), and
            // the next call with an increment of 1 gives 42.
            if (!is_true(cell(rows, r, 6))) d.left_out.push_back("the position of sequence " + d.target + " (no right to read it)");
            else if (rows[r][7]) d.position = "SELECT pg_catalog.setval(" + sql::quote_literal(d.target) + ", " + cell(rows, r, 7) + ", true);\n";
            if (!privileges(d.key, "SEQUENCE " + d.target, d.privileges, d.left_out, error)) return false;
            d.object = made[d.key].object;
            d.granted = std::move(made[d.key].granted);
            made[d.key] = std::move(d);
        }
    }
    // Routines, as the server writes them.
    if (std::string list = oids_of(keys, 'p'); !list.empty()) {
        Rows rows;
        // pg_get_functiondef raises an error for aggregates, so prokind lets in just functions and
        // procedures. Aggregates and window functions are reported by left_out().
        if (!query("SELECT 'p' || p.oid, n.nspname, p.proname, pg_catalog.pg_get_functiondef(p.oid), p.prokind::text, "
                   "pg_catalog.pg_get_function_identity_arguments(p.oid), pg_catalog.pg_get_userbyid(p.proowner), "
                   "coalesce(pg_catalog.obj_description(p.oid, 'pg_proc'), ''), "
                   "pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(p.proname) "
                   "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.oid IN (" + list +
                       ") AND p.prokind IN ('f', 'p') AND p.oid >= " + kFirstUserOid + " AND " + not_member("pg_proc", "p.oid"),
                   rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            Definition d;
            d.key = cell(rows, r, 0);
            d.kind = cell(rows, r, 4) == "p" ? "procedure" : "function";
            d.schema = cell(rows, r, 1);
            d.name = cell(rows, r, 2);
            const std::string qualified = sql::quote_qualified(copy.schema(d.schema), d.name);
            // The identity arguments tell overloads apart in ALTER, COMMENT and GRANT. The target
            // looks like s.f(a integer), a shape present_sql() takes apart again.
            d.target = qualified + "(" + cell(rows, r, 5) + ")";
            std::string body = cell(rows, r, 3);
            // The name as the server writes it in the header. find() meets the header first, so
            // that is the one place replaced, and just when the copy uses another schema; mentions
            // inside the body stay as they are.
            const std::string written = cell(rows, r, 8);
            // Written as the server writes it, but for the schema the copy makes it in.
            if (size_t at = body.find(written); at != std::string::npos && copy.schema(d.schema) != d.schema)
                body.replace(at, written.size(), qualified);
            while (!body.empty() && g_ascii_isspace(body.back())) body.pop_back();
            const std::string word = d.kind == "procedure" ? "PROCEDURE" : "FUNCTION";
            d.create = body + ";\n" + owner_to(word, d.target, cell(rows, r, 6)) + comment_on(word, d.target, cell(rows, r, 7));
            if (!privileges(d.key, word + " " + d.target, d.privileges, d.left_out, error)) return false;
            d.object = made[d.key].object;
            d.granted = std::move(made[d.key].granted);
            made[d.key] = std::move(d);
        }
    }
    for (const auto& key : keys) {
        auto found = made.find(key);
        if (found == made.end()) continue;
        out.push_back(std::move(found->second));
        // With the entry gone, a key that is listed twice gives one definition.
        made.erase(found);
    }
    return true;
}

// The statement gives one cell, true or false as text. Extensions are looked up by name alone,
// whatever their schema, as a database holds at most one of each name.
std::string present_sql(const Definition& d) {
    if (d.kind == "extension")
        return "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_extension WHERE extname = " + sql::quote_literal(d.name) + ")::text";
    // to_regclass gives NULL for a missing name where a cast to regclass would raise an error. It
    // finds any kind of relation with that name.
    if (d.kind == "sequence") return "SELECT (pg_catalog.to_regclass(" + sql::quote_literal(d.target) + ") IS NOT NULL)::text";
    if (d.kind == "function" || d.kind == "procedure") {
        // Identity arguments hold names and modes; the routine's types alone name it.
        const size_t open = d.target.find('(');
        return "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
               "WHERE pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(p.proname) = " +
               sql::quote_literal(d.target.substr(0, open)) + " AND pg_catalog.pg_get_function_identity_arguments(p.oid) = " +
               sql::quote_literal(open == std::string::npos ? "" : d.target.substr(open + 1, d.target.size() - open - 2)) + ")::text";
    }
    return "SELECT (pg_catalog.to_regtype(" + sql::quote_literal(d.target) + ") IS NOT NULL)::text";
}

// ---- Privileges

bool Privilege::operator<(const Privilege& o) const {
    // Sorts revokes ahead of grants, then by role. The readers sort by this, so equal sets of
    // privileges give equal lists.
    return std::tie(grant, grantee, privilege, grantable) < std::tie(o.grant, o.grantee, o.privilege, o.grantable);
}
bool Privilege::operator==(const Privilege& o) const {
    return grant == o.grant && grantee == o.grantee && privilege == o.privilege && grantable == o.grantable;
}

// The in argument is the tail of a condition on the oid, such as " = 5::pg_catalog.oid", pasted as
// SQL. out is keyed by the bare oid without its kind letter, and an object with nothing to report
// gets no entry.
bool read_privileges(const Query& query, char kind, const std::string& in, std::map<std::string, std::vector<Privilege>>& out,
                     GError** error) {
    std::string objects;
    switch (kind) {
    case 'r':
        // acldefault tells sequences from tables by letter, so relkind picks 's' or 'r'. The other
        // kinds have a fixed letter, with 'T' for types.
        objects = "SELECT c.oid, c.relacl AS acl, c.relowner AS owner, CASE WHEN c.relkind = 'S' THEN 's' ELSE 'r' END::\"char\" AS k "
                  "FROM pg_catalog.pg_class c WHERE c.oid" + in;
        break;
    case 'p': objects = "SELECT p.oid, p.proacl, p.proowner, 'f'::\"char\" FROM pg_catalog.pg_proc p WHERE p.oid" + in; break;
    case 'n': objects = "SELECT n.oid, n.nspacl, n.nspowner, 'n'::\"char\" FROM pg_catalog.pg_namespace n WHERE n.oid" + in; break;
    case 't': objects = "SELECT t.oid, t.typacl, t.typowner, 'T'::\"char\" FROM pg_catalog.pg_type t WHERE t.oid" + in; break;
    // Kinds not read here, such as an extension's 'e', succeed with nothing added.
    default: return true;
    }
    // Compares the stored list with the built-in defaults for that owner: in the list but not the
    // defaults is a GRANT, the other way round a REVOKE. A function from which PUBLIC lost EXECUTE
    // has that entry in def but not in now, so it gives a REVOKE of EXECUTE with an empty grantee.
    // A NULL acl means the defaults still hold and gives no rows.
    std::string sql =
        "WITH o(oid, acl, owner, k) AS MATERIALIZED (" + objects + "), "
        "now AS (SELECT o.oid, e.grantee, e.privilege_type, e.is_grantable FROM o CROSS JOIN LATERAL pg_catalog.aclexplode(o.acl) e "
        "WHERE o.acl IS NOT NULL), "
        "def AS (SELECT o.oid, e.grantee, e.privilege_type, e.is_grantable FROM o CROSS JOIN LATERAL "
        "pg_catalog.aclexplode(pg_catalog.acldefault(o.k, o.owner)) e WHERE o.acl IS NOT NULL), "
        "x AS (SELECT 'GRANT' AS what, * FROM (SELECT * FROM now EXCEPT SELECT * FROM def) g "
        "UNION ALL SELECT 'REVOKE', * FROM (SELECT * FROM def EXCEPT SELECT * FROM now) r";
    // Column privileges have no defaults to compare with, so each entry is a GRANT. The column
    // goes into the privilege's text, as in UPDATE (price), which GRANT takes as it stands.
    if (kind == 'r')
        sql += " UNION ALL SELECT 'GRANT', a.attrelid, e.grantee, e.privilege_type || ' (' || pg_catalog.quote_ident(a.attname) || ')', "
               "e.is_grantable FROM pg_catalog.pg_attribute a CROSS JOIN LATERAL pg_catalog.aclexplode(a.attacl) e "
               "WHERE a.attrelid IN (SELECT oid FROM o) AND a.attnum > 0 AND NOT a.attisdropped AND a.attacl IS NOT NULL";
    sql += ") SELECT x.oid::text, x.what, CASE WHEN x.grantee = 0 THEN '' ELSE pg_catalog.pg_get_userbyid(x.grantee)::text END, "
           "x.privilege_type, x.is_grantable::text FROM x";
    Rows rows;
    if (!query(sql, rows, error)) return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string privilege = cell(rows, r, 3);
        // The server's own words only ("UPDATE (col)" with the column quoted); nothing else goes into a statement.
        const std::string word = privilege.substr(0, privilege.find(' '));
        if (word.empty() || word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
        out[cell(rows, r, 0)].push_back(Privilege{cell(rows, r, 1) == "GRANT", cell(rows, r, 2), privilege, is_true(cell(rows, r, 4))});
    }
    for (auto& [oid, list] : out) std::sort(list.begin(), list.end());
    return true;
}

// The same comparison as in read_privileges(), as one column of a larger query. acl and owner are
// SQL expressions there, and kind is acldefault's own letter: 's' for a sequence, 'n' for a
// schema. The result is NULL when nothing differs, as string_agg over no rows gives NULL.
// Privileges on columns are not covered.
std::string privileges_column(const std::string& acl, char kind, const std::string& owner) {
    auto explode = [&](const std::string& list) {
        return "SELECT CASE WHEN e.grantee = 0 THEN '' ELSE pg_catalog.pg_get_userbyid(e.grantee)::text END AS who, e.privilege_type AS p, "
               "e.is_grantable AS g FROM pg_catalog.aclexplode(" + list + ") e";
    };
    const std::string defaults = "pg_catalog.acldefault('" + std::string(1, kind) + "', " + owner + ")";
    return "CASE WHEN " + acl + " IS NOT NULL THEN (SELECT pg_catalog.string_agg(w.what || E'\\x1f' || w.who || E'\\x1f' || w.p || "
           "E'\\x1f' || w.g::text, E'\\x1e') FROM (SELECT 'GRANT' AS what, * FROM (" + explode(acl) + " EXCEPT " + explode(defaults) +
           ") x UNION ALL SELECT 'REVOKE', * FROM (" + explode(defaults) + " EXCEPT " + explode(acl) + ") y) w) END";
}

// Reads the text of privileges_column(): items parted by 0x1e, and in each the four fields GRANT
// or REVOKE, role, privilege and grantable, parted by 0x1f. An item with another number of fields
// is skipped.
std::vector<Privilege> privileges_from_column(const std::string& value) {
    std::vector<Privilege> out;
    if (value.empty()) return out;
    for (const auto& item : split(value, '\x1e')) {
        auto f = split(item, '\x1f');
        if (f.size() != 4) continue;
        // The server's own words only ("UPDATE (col)" with the column quoted); nothing else goes into a statement.
        const std::string word = f[2].substr(0, f[2].find(' '));
        if (word.empty() || word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
        out.push_back(Privilege{f[0] == "GRANT", f[1], f[2], is_true(f[3])});
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool read_schemas(const Query& query, const std::set<std::string>& names, std::vector<SchemaDefinition>& out, GError** error) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + sql::quote_literal(n);
    // IN () is a syntax error, so no names means no query. A name with no schema behind it just
    // has no entry in out.
    if (list.empty()) return true;
    Rows rows;
    if (!query("SELECT n.nspname, pg_catalog.pg_get_userbyid(n.nspowner), coalesce(pg_catalog.obj_description(n.oid, 'pg_namespace'), ''), " +
                   privileges_column("n.nspacl", 'n', "n.nspowner") + " FROM pg_catalog.pg_namespace n WHERE n.nspname IN (" + list +
                   ") ORDER BY n.nspname",
               rows, error))
        return false;
    for (size_t r = 0; r < rows.size(); ++r)
        out.push_back(SchemaDefinition{cell(rows, r, 0), cell(rows, r, 1), cell(rows, r, 2), privileges_from_column(cell(rows, r, 3))});
    return true;
}

// IF NOT EXISTS leaves a schema that is there, and the owner, comment and grants that follow are
// then applied to it. Comparing with an empty list writes all the differences from the defaults.
std::string schema_statements(const SchemaDefinition& schema, const Copy& copy, std::vector<std::string>* left_out) {
    const std::string name = sql::quote_ident(copy.schema(schema.name));
    std::string out = "CREATE SCHEMA IF NOT EXISTS " + name + ";\n";
    if (copy.owned_by(schema.owner)) out += "ALTER SCHEMA " + name + " OWNER TO " + sql::quote_ident(schema.owner) + ";\n";
    if (!schema.comment.empty()) out += "COMMENT ON SCHEMA " + name + " IS " + sql::quote_literal(schema.comment) + ";\n";
    return out + privilege_statements({}, schema.privileges, "SCHEMA " + name, copy, left_out);
}

// Tells whether a body or its search_path setting mentions the schema. This is a scan of the text
// and not a parse, so a mention in a comment or a string counts too.
bool names_schema(const std::string& body, const std::string& settings, const std::string& schema) {
    if (schema.empty()) return false;
    // A plain name is matched whatever its case where the server folds it; a quoted one as written.
    bool plain = schema.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos && !g_ascii_isdigit(schema[0]);
    std::string quoted = "\"";
    for (char c : schema) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    auto qualifier_in = [&](const std::string& text) {
        auto word = [](char c) { return g_ascii_isalnum(c) || c == '_' || c == '$' || (c & 0x80); };
        for (size_t at = 0; at < text.size(); at++) {
            // A match has to start a name: for the schema sales, neither mysales.t nor db.sales.t
            // counts.
            if (at > 0 && (word(text[at - 1]) || text[at - 1] == '"' || text[at - 1] == '.')) continue;
            size_t end = std::string::npos;
            // The name must also end there, and after optional space comes a dot. For sales, SALES
            // . orders is a hit, while sales_old.t fails on the underscore and a lone sales has no
            // dot.
            if (text.compare(at, quoted.size(), quoted) == 0) end = at + quoted.size();
            else if (plain && text.size() - at >= schema.size() && g_ascii_strncasecmp(text.c_str() + at, schema.c_str(), schema.size()) == 0 &&
                     (at + schema.size() == text.size() || !word(text[at + schema.size()])))
                end = at + schema.size();
            if (end == std::string::npos) continue;
            while (end < text.size() && g_ascii_isspace(text[end])) end++;
            if (end < text.size() && text[end] == '.') return true;
        }
        return false;
    };
    if (qualifier_in(body)) return true;
    // Settings are read as one name=value on each line, and just search_path matters. Its entries
    // are compared whole after trimming, a quoted one to the letter and a plain one in any case.
    for (const auto& line : split(settings, '\n')) {
        const std::string head = "search_path=";
        if (g_ascii_strncasecmp(line.c_str(), head.c_str(), head.size()) != 0) continue;
        for (auto item : split(line.substr(head.size()), ',')) {
            while (!item.empty() && g_ascii_isspace(item.front())) item.erase(0, 1);
            while (!item.empty() && g_ascii_isspace(item.back())) item.pop_back();
            if (item == quoted || (plain && g_ascii_strcasecmp(item.c_str(), schema.c_str()) == 0)) return true;
        }
    }
    return false;
}

bool read_sequences(const Query& query, const std::string& schema, std::vector<Sequence>& out, GError** error) {
    Rows rows;
    // Takes all sequences of the schema, with standalone false for those tied to a column, an
    // identity or an extension. The lateral part names both flags for use in several columns. The
    // position is asked for only when the sequence stands alone and may be read.
    if (!query("SELECT c.relname, o.standalone::text, 'AS ' || pg_catalog.format_type(s.seqtypid, NULL) || ' INCREMENT BY ' || s.seqincrement || "
               "' MINVALUE ' || s.seqmin || ' MAXVALUE ' || s.seqmax || ' START WITH ' || s.seqstart || ' CACHE ' || s.seqcache || "
               "CASE WHEN s.seqcycle THEN ' CYCLE' ELSE ' NO CYCLE' END, pg_catalog.pg_get_userbyid(c.relowner), "
               "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), ''), o.readable::text, "
               "CASE WHEN o.standalone AND o.readable THEN pg_catalog.pg_sequence_last_value(c.oid)::text END, " +
                   privileges_column("c.relacl", 's', "c.relowner") +
                   " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_sequence s ON s.seqrelid = c.oid "
                   "CROSS JOIN LATERAL (SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = "
                   "'pg_catalog.pg_class'::pg_catalog.regclass AND x.objid = c.oid AND x.deptype IN ('a', 'i', 'e')) AS standalone, "
                   "pg_catalog.has_sequence_privilege(c.oid, 'SELECT') AS readable) o "
                   "WHERE c.relkind = 'S' AND c.relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = " +
                   sql::quote_literal(schema) + ") ORDER BY c.relname",
               rows, error))
        return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        Sequence q;
        q.name = cell(rows, r, 0);
        q.standalone = is_true(cell(rows, r, 1));
        q.options = cell(rows, r, 2);
        q.owner = cell(rows, r, 3);
        q.comment = cell(rows, r, 4);
        // When a standalone sequence has no position, this tells the two reasons apart: false
        // means no right to read it, true that it was never used.
        q.readable = is_true(cell(rows, r, 5));
        if (rows[r][6]) q.position = *rows[r][6];
        q.privileges = privileges_from_column(cell(rows, r, 7));
        out.push_back(std::move(q));
    }
    return true;
}

// Writes the layout that privileges_of() reads: 0x1e between items, 0x1f between the four fields,
// with an empty role field for PUBLIC. An empty list gives "".
std::string privileges_text(const std::vector<Privilege>& list) {
    std::string out;
    for (const auto& p : list)
        out += std::string(out.empty() ? "" : "\x1e") + (p.grant ? "GRANT" : "REVOKE") + '\x1f' + p.grantee + '\x1f' + p.privilege + '\x1f' +
               (p.grantable ? "true" : "false");
    return out;
}

// The inverse of privileges_text(). Items without exactly four fields are skipped, and the sort
// makes the result comparable whatever the order in the text.
std::vector<Privilege> privileges_of(const std::string& text) {
    std::vector<Privilege> out;
    if (text.empty()) return out;
    for (const auto& item : split(text, '\x1e')) {
        auto f = split(item, '\x1f');
        if (f.size() != 4) continue;
        out.push_back(Privilege{f[0] == "GRANT", f[1], f[2], f[3] == "true"});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Both lists hold differences from the defaults, so an entry that vanishes has to be undone. With
// a REVOKE of EXECUTE from PUBLIC in before and nothing in after, p.grant and add are both false,
// so gives is true and the outcome is GRANT EXECUTE ... TO PUBLIC.
std::string privilege_statements(const std::vector<Privilege>& before, const std::vector<Privilege>& after, const std::string& object,
                                 const Copy& copy, std::vector<std::string>* left_out) {
    std::string revokes, grants;
    auto apply = [&](const Privilege& p, bool add) {
        // Adding a GRANT or undoing a REVOKE gives the privilege; adding a REVOKE or undoing a GRANT takes it.
        const bool gives = p.grant == add;
        const bool option = p.grantable && gives;
        if (gives && !copy.grants_to(p.grantee)) {
            if (left_out) left_out->push_back(p.privilege + " on " + object + " to " + sql::quote_ident(p.grantee));
            return;
        }
        // A role the copy's target lacks holds nothing there to take.
        if (!gives && !copy.grants_to(p.grantee)) return;
        if (gives) grants += "GRANT " + p.privilege + " ON " + object + " TO " + role_name(p.grantee) + (option ? " WITH GRANT OPTION" : "") + ";\n";
        else revokes += "REVOKE " + p.privilege + " ON " + object + " FROM " + role_name(p.grantee) + ";\n";
    };
    for (const auto& p : before)
        if (std::find(after.begin(), after.end(), p) == after.end()) apply(p, false);
    for (const auto& p : after)
        if (std::find(before.begin(), before.end(), p) == before.end()) apply(p, true);
    // Revokes go first. When a role's SELECT just loses its grant option, the two entries differ,
    // and the output is REVOKE SELECT and then GRANT SELECT without the option; the other way
    // round the role would end with nothing.
    return revokes + grants;
}

// Adds the statements for one object to out. A key that is not a letter and digits gives nothing
// and succeeds, since the oid is pasted into SQL unquoted.
bool privileges(const Query& query, const std::string& key, const std::string& object, const Copy& copy, std::string& out,
                std::vector<std::string>& left_out, GError** error) {
    if (key.size() < 2) return true;
    std::map<std::string, std::vector<Privilege>> found;
    const std::string oid = key.substr(1);
    if (oid.find_first_not_of("0123456789") != std::string::npos) return true;
    if (!read_privileges(query, key[0], " = " + oid + "::pg_catalog.oid", found, error)) return false;
    out += privilege_statements({}, found[oid], object, copy, &left_out);
    return true;
}

// ---- Row-level security

bool Policy::operator==(const Policy& o) const {
    // The comment is not compared: row_security_statements() relies on this to change a comment
    // without dropping the policy. Roles are compared in order.
    return name == o.name && permissive == o.permissive && command == o.command && roles == o.roles && using_expression == o.using_expression &&
           check_expression == o.check_expression;
}

// Each relation the condition matches gets an entry, even with row security off and no policies.
// state is "", ENABLE, FORCE or ENABLE,FORCE; row_security_statements() splits it at the comma.
bool read_row_security(const Query& query, const std::string& in, std::map<std::string, RowSecurity>& out, GError** error) {
    Rows rows;
    if (!query("SELECT c.oid::text, c.relrowsecurity::text, c.relforcerowsecurity::text FROM pg_catalog.pg_class c WHERE c.oid" + in, rows,
               error))
        return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string state;
        if (is_true(cell(rows, r, 1))) state = "ENABLE";
        if (is_true(cell(rows, r, 2))) state += state.empty() ? "FORCE" : ",FORCE";
        out[cell(rows, r, 0)].state = state;
    }
    std::map<std::string, std::vector<Policy>> policies;
    if (!read_policies(query, in, policies, error)) return false;
    for (auto& [oid, list] : policies) out[oid].policies = std::move(list);
    return true;
}

bool read_policies(const Query& query, const std::string& in, std::map<std::string, std::vector<Policy>>& out, GError** error) {
    Rows rows;
    // Roles are joined by 0x1d, PUBLIC as '-' and others as '+' with the name, so that a role
    // cannot be mistaken for PUBLIC. A missing USING or WITH CHECK expression is NULL and reads as
    // "". Tables without policies get no entry.
    if (!query("SELECT p.polrelid::text, p.polname, p.polpermissive::text, p.polcmd::text, "
               "(SELECT pg_catalog.string_agg(CASE WHEN r = 0 THEN '-' ELSE '+' || pg_catalog.pg_get_userbyid(r) END, E'\\x1d' ORDER BY 1) "
               "FROM pg_catalog.unnest(p.polroles) r), pg_catalog.pg_get_expr(p.polqual, p.polrelid), "
               "pg_catalog.pg_get_expr(p.polwithcheck, p.polrelid), coalesce(pg_catalog.obj_description(p.oid, 'pg_policy'), '') "
               "FROM pg_catalog.pg_policy p WHERE p.polrelid" + in +
                   " ORDER BY p.polrelid, p.polname",
               rows, error))
        return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        Policy p;
        p.name = cell(rows, r, 1);
        p.permissive = is_true(cell(rows, r, 2));
        p.command = kCommand(cell(rows, r, 3));
        for (const auto& role : split(cell(rows, r, 4), '\x1d'))
            if (!role.empty()) p.roles.push_back(role[0] == '-' ? std::string() : role.substr(1));
        p.using_expression = cell(rows, r, 5);
        p.check_expression = cell(rows, r, 6);
        p.comment = cell(rows, r, 7);
        out[cell(rows, r, 0)].push_back(std::move(p));
    }
    return true;
}

// Three separators nest here: 0x1e between policies, 0x1f between fields, 0x1d between roles. The
// comment is a seventh field, written only when there is one. The roles PUBLIC and clerk come out
// as "-", 0x1d, "+clerk".
std::string policies_text(const std::vector<Policy>& list) {
    std::string out;
    for (const auto& p : list) {
        std::string roles;
        for (size_t i = 0; i < p.roles.size(); i++) roles += (i ? "\x1d" : "") + (p.roles[i].empty() ? std::string("-") : "+" + p.roles[i]);
        out += std::string(out.empty() ? "" : "\x1e") + p.name + '\x1f' + (p.permissive ? "PERMISSIVE" : "RESTRICTIVE") + '\x1f' + p.command +
               '\x1f' + roles + '\x1f' + p.using_expression + '\x1f' + p.check_expression + (p.comment.empty() ? "" : '\x1f' + p.comment);
    }
    return out;
}

std::vector<Policy> policies_of(const std::string& text) {
    std::vector<Policy> out;
    if (text.empty()) return out;
    for (const auto& item : split(text, '\x1e')) {
        auto f = split(item, '\x1f');
        // A policy's comment comes last, when it has one.
        if (f.size() != 6 && f.size() != 7) continue;
        // Whatever is not RESTRICTIVE is permissive, which is also the server's default.
        Policy p{f[0], f[1] != "RESTRICTIVE", f[2], {}, f[4], f[5], f.size() == 7 ? f[6] : std::string()};
        if (!f[3].empty())
            for (const auto& role : split(f[3], '\x1d'))
                if (!role.empty()) p.roles.push_back(role[0] == '-' ? std::string() : role.substr(1));
        out.push_back(std::move(p));
    }
    return out;
}

namespace {

// The command goes into the statement unquoted, so create_policy() writes one that is not in this
// set as ALL.
const std::set<std::string> kCommands = {"ALL", "SELECT", "INSERT", "UPDATE", "DELETE"};

std::string policy_comment(const Policy& p, const std::string& table) {
    if (p.comment.empty()) return "";
    return "COMMENT ON POLICY " + sql::quote_ident(p.name) + " ON " + table + " IS " + sql::quote_literal(p.comment) + ";\n";
}

std::string create_policy(const Policy& p, const std::string& table, const Copy& copy, std::vector<std::string>* left_out) {
    std::string roles;
    // Roles the target does not take are dropped, and the policy is still made for the rest. The
    // notes on them wait until it is sure that the policy is written at all.
    std::vector<std::string> dropped;
    for (const auto& role : p.roles) {
        if (copy.grants_to(role)) roles += (roles.empty() ? "" : ", ") + role_name(role);
        else dropped.push_back(sql::quote_ident(role));
    }
    const std::string command = kCommands.count(p.command) ? p.command : "ALL";
    // A policy without TO applies to PUBLIC, so one left with no roles must not be written: it
    // would reach far more roles than the original.
    if (roles.empty()) {
        // Every role it names is missing: a policy for nobody there is left out.
        if (left_out) left_out->push_back("policy " + sql::quote_ident(p.name) + " on " + table);
        return "";
    }
    for (const auto& role : dropped)
        if (left_out) left_out->push_back("role " + role + " of policy " + sql::quote_ident(p.name) + " on " + table);
    std::string out = "CREATE POLICY " + sql::quote_ident(p.name) + " ON " + table + (p.permissive ? "" : " AS RESTRICTIVE") + " FOR " +
                      command + " TO " + roles;
    if (!p.using_expression.empty()) out += " USING (" + p.using_expression + ")";
    if (!p.check_expression.empty()) out += " WITH CHECK (" + p.check_expression + ")";
    return out + ";\n" + policy_comment(p, table);
}

}  // namespace

// Policies are matched by name. One that changed in anything but its comment is dropped and made
// again, so the drops come before the creates, when the names are free. An empty before gives a
// full build with no drops.
std::string row_security_statements(const RowSecurity& before, const RowSecurity& after, const std::string& table, const Copy& copy,
                                    std::vector<std::string>* left_out) {
    std::string out;
    for (const auto& p : before.policies) {
        auto same = std::find_if(after.policies.begin(), after.policies.end(), [&](const Policy& q) { return q.name == p.name; });
        if (same == after.policies.end() || !(*same == p)) out += "DROP POLICY IF EXISTS " + sql::quote_ident(p.name) + " ON " + table + ";\n";
    }
    for (const auto& p : after.policies) {
        auto same = std::find_if(before.policies.begin(), before.policies.end(), [&](const Policy& q) { return q.name == p.name; });
        if (same == before.policies.end() || *same != p) out += create_policy(p, table, copy, left_out);
        // A policy that stays as it is may still change its comment.
        else if (same->comment != p.comment)
            out += "COMMENT ON POLICY " + sql::quote_ident(p.name) + " ON " + table + " IS " +
                   (p.comment.empty() ? std::string("NULL") : sql::quote_literal(p.comment)) + ";\n";
    }
    auto has = [](const std::string& state, const char* word) {
        for (const auto& w : split(state, ','))
            if (w == word) return true;
        return false;
    };
    // Written after the policies: a table with row security on and no policies shows no rows to
    // the roles bound by it. Going from ENABLE to ENABLE,FORCE leaves this switch alone and writes
    // just FORCE ROW LEVEL SECURITY.
    if (has(after.state, "ENABLE") != has(before.state, "ENABLE"))
        out += "ALTER TABLE " + table + (has(after.state, "ENABLE") ? " ENABLE" : " DISABLE") + " ROW LEVEL SECURITY;\n";
    if (has(after.state, "FORCE") != has(before.state, "FORCE"))
        out += "ALTER TABLE " + table + (has(after.state, "FORCE") ? " FORCE" : " NO FORCE") + " ROW LEVEL SECURITY;\n";
    return out;
}

bool row_security(const Query& query, const std::string& key, const std::string& target, const Copy& copy, std::string& out,
                  std::vector<std::string>& left_out, GError** error) {
    // Row security belongs to tables, so a key of another kind gives nothing and succeeds, as does
    // one with anything but digits after the letter.
    if (key.size() < 2 || key[0] != 'r') return true;
    std::map<std::string, RowSecurity> found;
    const std::string oid = key.substr(1);
    if (oid.find_first_not_of("0123456789") != std::string::npos) return true;
    if (!read_row_security(query, " = " + oid + "::pg_catalog.oid", found, error)) return false;
    out += row_security_statements({}, found[oid], target, copy, &left_out);
    return true;
}

// ---- What a copy leaves out

bool left_out(const Query& query, const std::vector<std::string>& schemas, bool whole_database, std::vector<std::string>& out,
              GError** error) {
    // Collects one line of text for each object of the kinds that definitions() has no statements
    // for, such as aggregates, operators and foreign tables.
    std::string in_schemas;
    for (const auto& s : schemas) in_schemas += (in_schemas.empty() ? "" : ", ") + sql::quote_literal(s);
    // Without schemas there is nothing to look in, and IN () would be a syntax error. For a whole
    // database the list is not used, so it may be empty.
    if (in_schemas.empty() && !whole_database) return true;
    // A condition on an object's schema oid.
    auto in_scope = [&](const std::string& nsp) {
        // The backslash makes the underscore literal: pg_toast is out of scope, while a schema
        // named pgdata is in.
        return whole_database ? nsp + " NOT IN (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname LIKE 'pg\\_%' OR nspname = 'information_schema')"
                              : nsp + " IN (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname IN (" + in_schemas + "))";
    };
    const std::string user = std::string(" >= ") + kFirstUserOid;
    // Each branch gives one column of text, so UNION ALL can join them. Array types have typtype
    // 'b' too and are skipped, as they come with their element type. For chosen schemas, default
    // privileges not tied to a schema drop out because their nspname is NULL. Most branches test
    // the oid or extension membership to keep out what the server or an extension brings; default
    // privileges and statistics objects have neither test.
    std::string sql =
        "SELECT 'default privileges' || CASE WHEN d.defaclnamespace <> 0 THEN ' in schema ' || pg_catalog.quote_ident(n.nspname) ELSE '' END || "
        "' for role ' || pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(d.defaclrole)) || ' on ' || CASE d.defaclobjtype "
        "WHEN 'r' THEN 'tables' WHEN 'S' THEN 'sequences' WHEN 'f' THEN 'routines' WHEN 'T' THEN 'types' WHEN 'n' THEN 'schemas' ELSE 'objects' END "
        "FROM pg_catalog.pg_default_acl d LEFT JOIN pg_catalog.pg_namespace n ON n.oid = d.defaclnamespace WHERE " +
        (whole_database ? std::string("true") : "n.nspname IN (" + in_schemas + ")") +
        " UNION ALL SELECT CASE p.prokind WHEN 'a' THEN 'aggregate ' ELSE 'window function ' END || p.oid::pg_catalog.regprocedure::text "
        "FROM pg_catalog.pg_proc p WHERE p.prokind IN ('a', 'w') AND p.oid" + user + " AND " + in_scope("p.pronamespace") + " AND " +
        not_member("pg_proc", "p.oid") +
        " UNION ALL SELECT 'base type ' || t.oid::pg_catalog.regtype::text FROM pg_catalog.pg_type t WHERE t.typtype IN ('b', 'p') AND t.oid" + user +
        " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_type e WHERE e.typarray = t.oid) AND " + in_scope("t.typnamespace") + " AND " +
        not_member("pg_type", "t.oid") +
        " UNION ALL SELECT 'operator ' || o.oid::pg_catalog.regoperator::text FROM pg_catalog.pg_operator o WHERE o.oid" + user + " AND " +
        in_scope("o.oprnamespace") + " AND " + not_member("pg_operator", "o.oid") +
        " UNION ALL SELECT 'foreign table ' || c.oid::pg_catalog.regclass::text FROM pg_catalog.pg_class c WHERE c.relkind = 'f' AND " +
        in_scope("c.relnamespace") + " AND " + not_member("pg_class", "c.oid") +
        " UNION ALL SELECT 'collation ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.collname) FROM pg_catalog.pg_collation c "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.collnamespace WHERE c.oid" + user + " AND " + in_scope("c.collnamespace") + " AND " +
        not_member("pg_collation", "c.oid") +
        " UNION ALL SELECT 'statistics object ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(s.stxname) "
        "FROM pg_catalog.pg_statistic_ext s JOIN pg_catalog.pg_namespace n ON n.oid = s.stxnamespace WHERE " + in_scope("s.stxnamespace") +
        " UNION ALL SELECT 'text search configuration ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.cfgname) "
        "FROM pg_catalog.pg_ts_config c JOIN pg_catalog.pg_namespace n ON n.oid = c.cfgnamespace WHERE c.oid" + user + " AND " +
        in_scope("c.cfgnamespace") + " AND " + not_member("pg_ts_config", "c.oid");
    // These belong to no schema, so they are reported only for a whole database. Privileges on the
    // database give one line when datacl is set, not one for each grant.
    if (whole_database)
        sql += " UNION ALL SELECT 'event trigger ' || pg_catalog.quote_ident(e.evtname) FROM pg_catalog.pg_event_trigger e WHERE " +
               not_member("pg_event_trigger", "e.oid") +
               " UNION ALL SELECT 'cast ' || pg_catalog.format_type(c.castsource, NULL) || ' AS ' || pg_catalog.format_type(c.casttarget, NULL) "
               "FROM pg_catalog.pg_cast c WHERE c.oid" + user + " AND " + not_member("pg_cast", "c.oid") +
               // A range type's own cast to its multirange comes with the type.
               " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = 'pg_catalog.pg_cast'::pg_catalog.regclass "
               "AND x.objid = c.oid AND x.deptype = 'i')" +
               " UNION ALL SELECT 'publication ' || pg_catalog.quote_ident(p.pubname) FROM pg_catalog.pg_publication p"
               " UNION ALL SELECT 'privileges on database ' || pg_catalog.quote_ident(d.datname) FROM pg_catalog.pg_database d "
               "WHERE d.datname = pg_catalog.current_database() AND d.datacl IS NOT NULL";
    Rows rows;
    // ORDER BY 1 applies to the whole union. As each text starts with its kind, the kinds come out
    // grouped.
    if (!query(sql + " ORDER BY 1", rows, error)) return false;
    for (size_t r = 0; r < rows.size(); ++r) out.push_back(cell(rows, r, 0));
    return true;
}

}  // namespace corvane::brennic::catalog
