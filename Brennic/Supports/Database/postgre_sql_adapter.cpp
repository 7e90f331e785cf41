#include "Brennic/Supports/Database/postgre_sql_adapter.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_fill.hpp"
#include "Brennic/Supports/Database/catalog_objects.hpp"
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Common/private.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <unordered_map>

struct CorvaneBrennicSupportsDatabasePostgreSQLAdapterPrivate {
    corvane::brennic::pg::QueryRunner runner;
};

struct _CorvaneBrennicSupportsDatabasePostgreSQLAdapter {
    GObject parent_instance;
};

static void iadaptable_iface_init(CorvaneBrennicContractsDatabaseIAdaptableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLAdapter, corvane_brennic_supports_database_postgre_sql_adapter,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsDatabasePostgreSQLAdapter)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IADAPTABLE, iadaptable_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsDatabasePostgreSQLAdapter, corvane_brennic_supports_database_postgre_sql_adapter)

static void adapter_finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_BRENNIC_SUPPORTS_DATABASE_POSTGRE_SQL_ADAPTER(obj)));
    G_OBJECT_CLASS(corvane_brennic_supports_database_postgre_sql_adapter_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_database_postgre_sql_adapter_class_init(CorvaneBrennicSupportsDatabasePostgreSQLAdapterClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = adapter_finalize;
}

static void corvane_brennic_supports_database_postgre_sql_adapter_init(CorvaneBrennicSupportsDatabasePostgreSQLAdapter* self) {
    corvane::priv_construct(priv(self));
}

CorvaneBrennicSupportsDatabasePostgreSQLAdapter* corvane_brennic_supports_database_postgre_sql_adapter_new_with_runner(
    corvane::brennic::pg::QueryRunner runner) {
    auto* self = static_cast<CorvaneBrennicSupportsDatabasePostgreSQLAdapter*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_ADAPTER, nullptr));
    priv(self)->runner = std::move(runner);
    return self;
}

namespace {

namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
using corvane::brennic::pg::Rows;
using Self = CorvaneBrennicContractsDatabaseIAdaptable;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

bool query(Self* self, const std::string& text, Rows& rows, GError** error) {
    auto& runner = priv(CORVANE_BRENNIC_SUPPORTS_DATABASE_POSTGRE_SQL_ADAPTER(self))->runner;
    rows.clear();
    if (!runner) {
        g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "The connection is not available.");
        return false;
    }
    return runner(text, rows, error);
}

gboolean missing(GError** error, const char* what, const std::string& name) {
    g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2, "%s %s does not exist.", what, name.c_str());
    return FALSE;
}

std::string lit(const char* text) { return sql::quote_literal(text ? text : ""); }
const char* name_of(gpointer obj) { return corvane_brennic_meta_model_meta_object_get_name(MO(obj)); }
const char* schema_of(gpointer obj) { return corvane_brennic_meta_model_meta_object_get_schema(MO(obj)); }
void set_attr(gpointer obj, const char* key, const std::string& value) {
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(obj)), key, value.c_str());
}
void add(GeeArrayList* list, gpointer obj) {
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), obj);
    g_object_unref(obj);
}
void mark_filled(gpointer obj) { g_object_set_data(G_OBJECT(obj), "FILLED", GINT_TO_POINTER(1)); }

// A name in a column list that the builder splits at commas: quoted only when it has to be.
std::string list_name(const std::string& name) {
    bool plain = !name.empty() && name.find_first_of(",\"") == std::string::npos && sql::trim(name).size() == name.size();
    return plain ? name : sql::quote_ident(name);
}
std::string join_names(const std::string& pg_array_text) {
    // The catalogue hands the names as one text, separated by the unit separator.
    std::string out;
    size_t start = 0;
    if (pg_array_text.empty()) return out;
    while (true) {
        size_t end = pg_array_text.find('\x1f', start);
        std::string item = pg_array_text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!out.empty()) out += ", ";
        out += list_name(item);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string deferrable_text(const std::string& deferrable, const std::string& deferred) {
    if (deferrable != "true") return "NOT DEFERRABLE";
    return deferred == "true" ? "DEFERRABLE INITIALLY DEFERRED" : "DEFERRABLE INITIALLY IMMEDIATE";
}

std::string action_text(const std::string& code) {
    switch (code.empty() ? 'a' : code[0]) {
    case 'r': return "RESTRICT";
    case 'c': return "CASCADE";
    case 'n': return "SET NULL";
    case 'd': return "SET DEFAULT";
    default: return "NO ACTION";
    }
}

CorvaneProvidersContractsDataType data_type_of(guint oid, const std::string& category) {
    switch (oid) {
    case 16: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;
    case 17: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY;
    case 20: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64;
    case 21: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16;
    case 23: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
    case 26: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64;
    case 114: case 3802: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON;
    case 142: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML;
    case 600: case 604: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY;
    case 700: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT;
    case 701: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE;
    case 790: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY;
    case 1700: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL;
    case 1082: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE;
    case 1083: case 1266: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME;
    case 1114: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME;
    case 1184: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP;
    case 1186: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN;
    case 2950: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID;
    default: break;
    }
    if (category == "A") return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ARRAY;
    if (category == "E") return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM;
    if (category == "N") return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL;
    return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
}

// The comment of the object whose oid is `oid` in the catalogue `catalog`, as obj_description
// reads it, joined as `alias` (its text is coalesce(alias.description, '')): one join for all the
// rows of a read instead of one lookup per row.
std::string comment_join(const char* alias, const char* oid, const char* catalog) {
    return std::string("LEFT JOIN pg_catalog.pg_description ") + alias + " ON " + alias + ".objoid = " + oid + " AND " + alias +
           ".classoid = 'pg_catalog." + catalog + "'::pg_catalog.regclass AND " + alias + ".objsubid = 0 ";
}

// The names of the columns `keys` (an int2 array of attribute numbers of `relation`) in the array's
// order, joined by the unit separator; each found through the attribute index.
std::string key_names(const char* keys, const char* relation) {
    return std::string("coalesce((SELECT string_agg(a.attname, E'\\x1f' ORDER BY pg_catalog.array_position(") + keys +
           ", a.attnum)) FROM pg_catalog.pg_attribute a WHERE a.attrelid = " + relation + " AND a.attnum = ANY (" + keys + ")), '')";
}

// The relations one read covers, as the condition that follows a column holding a relation's oid:
// one relation, or those of some kinds (a list of quoted relkinds) in one schema. Reading a whole
// schema takes one query per kind of thing, whatever the number of its relations.
std::string one_relation(const std::string& oid) { return " = " + oid + "::pg_catalog.oid"; }
std::string schema_relations(const std::string& namespace_oid, const char* kinds) {
    return " IN (SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relnamespace = " + namespace_oid +
           "::pg_catalog.oid AND c.relkind IN (" + kinds + "))";
}

// A table or view being read, by its oid as the catalogue writes it: the rows of each read go to
// their relation.
struct Reading {
    gpointer object;    // the MetaTable or MetaView
    guint ordinal = 0;  // the columns read so far
    // What others may do with it and with its columns, read with it and with them (its PRIVILEGES
    // once every column is read).
    std::vector<corvane::brennic::catalog::Privilege> privileges;
};
using Readings = std::unordered_map<std::string, Reading>;

CorvaneBrennicMetaModelMetaTable* table_of(Readings& readings, const std::string& oid) {
    auto it = readings.find(oid);
    return it != readings.end() && CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(it->second.object)
               ? CORVANE_BRENNIC_META_MODEL_META_TABLE(it->second.object)
               : nullptr;
}

// Columns of the relations `in` covers, in order, into each relation's list; the primary-key flags
// come from the relation's key. Each column carries the database and schema of its relation.
bool fill_columns(Self* self, const std::string& in, Readings& readings, GError** error) {
    Rows rows;
    if (!query(self,
               // The type as the server writes it, modifier and all ("numeric(12,4)", "character
               // varying(20)[]"); the sized kinds (character, character varying, bit, bit varying,
               // numeric, and arrays of them) also give their modifier as length and scale.
               "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.atttypid::text, t.typcategory::text, "
               "CASE WHEN a.atttypmod >= 0 AND b.oid IN (1042, 1043, 1560, 1562) THEN a.atttypmod - "
               "CASE WHEN b.oid IN (1042, 1043) THEN 4 ELSE 0 END "
               "WHEN a.atttypmod >= 0 AND b.oid = 1700 THEN ((a.atttypmod - 4) >> 16) & 65535 ELSE 0 END, "
               "CASE WHEN a.atttypmod >= 0 AND b.oid = 1700 THEN (a.atttypmod - 4) & 65535 ELSE 0 END, "
               // A default names no column (a generated column's expression does): written without
               // its relation, the server does not open the relation again for each one.
               "a.attnotnull::text, coalesce(pg_catalog.pg_get_expr(d.adbin, CASE WHEN a.attgenerated = '' THEN 0 ELSE d.adrelid END), ''), "
               "CASE WHEN a.attcollation <> 0 AND a.attcollation <> t.typcollation THEN co.collname::text ELSE '' END, "
               "a.attidentity::text, a.attgenerated::text, a.attndims::text, "
               // The comments in one join (what col_description reads, without a lookup per column).
               "coalesce(ds.description, ''), coalesce(cn.nspname::text, ''), a.attnum::text, a.attrelid::text, "
               // An identity column's sequence options, which making it again keeps.
               "CASE WHEN a.attidentity <> '' THEN (SELECT 'INCREMENT BY ' || q.seqincrement || ' MINVALUE ' || q.seqmin || ' MAXVALUE ' || "
               "q.seqmax || ' START WITH ' || q.seqstart || ' CACHE ' || q.seqcache || CASE WHEN q.seqcycle THEN ' CYCLE' ELSE ' NO CYCLE' END "
               "FROM pg_catalog.pg_depend qd JOIN pg_catalog.pg_sequence q ON q.seqrelid = qd.objid "
               "WHERE qd.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND qd.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass "
               "AND qd.refobjid = a.attrelid AND qd.refobjsubid = a.attnum AND qd.deptype = 'i' LIMIT 1) END, "
               "(a.attinhcount > 0 AND NOT a.attislocal)::text, "
               // Who may do what with the column (its grants; a column has no defaults to take back).
               "CASE WHEN a.attacl IS NOT NULL THEN (SELECT pg_catalog.string_agg('GRANT' || E'\\x1f' || CASE WHEN e.grantee = 0 THEN '' "
               "ELSE pg_catalog.pg_get_userbyid(e.grantee)::text END || E'\\x1f' || e.privilege_type || ' (' || pg_catalog.quote_ident(a.attname) || "
               "')' || E'\\x1f' || e.is_grantable::text, E'\\x1e') FROM pg_catalog.aclexplode(a.attacl) e) END "
               "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
               "CROSS JOIN LATERAL (SELECT CASE WHEN t.typcategory = 'A' AND t.typelem <> 0 THEN t.typelem ELSE t.oid END AS oid) b "
               "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
               "LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation "
               "LEFT JOIN pg_catalog.pg_namespace cn ON cn.oid = co.collnamespace "
               "LEFT JOIN pg_catalog.pg_description ds ON ds.objoid = a.attrelid AND ds.classoid = 'pg_catalog.pg_class'::pg_catalog.regclass "
               "AND ds.objsubid = a.attnum "
               "WHERE a.attrelid" + in + " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attrelid, a.attnum",
               rows, error))
        return false;
    for (const auto& r : rows) {
        auto at = readings.find(r[15]);
        if (at == readings.end()) continue;
        Reading& reading = at->second;
        gpointer owner = reading.object;
        GeeArrayList* list = CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(owner)
                                 ? corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(owner))
                                 : corvane_brennic_meta_model_meta_view_get_columns(CORVANE_BRENNIC_META_MODEL_META_VIEW(owner));
        auto* col = corvane_brennic_meta_model_meta_column_new_with_type(
            r[0].c_str(), data_type_of(static_cast<guint>(std::strtoul(r[2].c_str(), nullptr, 10)), r[3]), r[1].c_str());
        corvane_brennic_meta_model_meta_column_set_length(col, std::strtoull(r[4].c_str(), nullptr, 10));
        corvane_brennic_meta_model_meta_column_set_scale(col, static_cast<guint8>(std::strtoul(r[5].c_str(), nullptr, 10)));
        corvane_brennic_meta_model_meta_column_set_not_null(col, r[6] == "true");
        // Collations of pg_catalog go by their bare name, others qualified and quoted.
        std::string collation = r[8].empty() || r[13] == "pg_catalog" ? r[8] : sql::quote_qualified(r[13], r[8]);
        corvane_brennic_meta_model_meta_column_set_collation(col, collation.c_str());
        // The collation's schema: where the designer's namespace chooser starts.
        corvane_brennic_meta_model_meta_column_set_conflict(col, r[8].empty() ? "" : r[13].c_str());
        // The column's identity on the server, which a rename keeps (the table diff matches by it).
        set_attr(col, "ATTNUM", r[14]);
        if (r[9] == "a") corvane_brennic_meta_model_meta_column_set_identity(col, "GENERATED ALWAYS");
        else if (r[9] == "d") corvane_brennic_meta_model_meta_column_set_identity(col, "GENERATED BY DEFAULT");
        if (!r[16].empty()) set_attr(col, "IDENTITY_OPTIONS", r[16]);
        // A column the table has only from its parents.
        if (r[17] == "true") set_attr(col, "INHERITED", "true");
        // A generated column keeps its expression where a default goes, marked as generated.
        corvane_brennic_meta_model_meta_column_set_default_value(col, r[7].c_str());
        if (r[10] == "s") set_attr(col, "GENERATED", "STORED");
        corvane_brennic_meta_model_meta_column_set_dimension(col, static_cast<guint8>(std::strtoul(r[11].c_str(), nullptr, 10)));
        corvane_brennic_meta_model_meta_object_set_comment(MO(col), r[12].c_str());
        corvane_brennic_meta_model_meta_column_set_ordinal(col, static_cast<guint16>(++reading.ordinal));
        corvane_brennic_meta_model_meta_object_set_schema(MO(col), schema_of(owner));
        corvane_brennic_meta_model_meta_object_set_database(MO(col), corvane_brennic_meta_model_meta_object_get_database(MO(owner)));
        if (!r[18].empty())
            for (auto& p : corvane::brennic::catalog::privileges_from_column(r[18])) reading.privileges.push_back(std::move(p));
        add(list, col);
    }
    return true;
}

// The parenthesised group that follows the word `after` at nesting depth 0 of `def`, without its
// parentheses ("" when absent).
std::string group_after(const std::string& def, const char* after, std::string* rest = nullptr) {
    auto tokens = sql::tokenize(def);
    int depth = 0;
    bool armed = false;
    size_t start = 0;
    size_t pos = 0;
    for (const auto& t : tokens) {
        if (t.kind == sql::TokenKind::Punct && t.text == "(") {
            if (depth == 0 && armed) start = pos + 1;
            depth++;
        } else if (t.kind == sql::TokenKind::Punct && t.text == ")") {
            depth--;
            if (depth == 0 && armed) {
                if (rest) *rest = def.substr(pos + 1);
                return def.substr(start, pos - start);
            }
        } else if (depth == 0 && t.kind == sql::TokenKind::Word && g_ascii_strcasecmp(std::string(t.text).c_str(), after) == 0) {
            armed = true;
        }
        pos += t.text.size();
    }
    return "";
}

// Whether a unique constraint's or index's definition, as the server writes it, says NULLS NOT
// DISTINCT: the three words at nesting depth 0, before its WHERE ("UNIQUE NULLS NOT DISTINCT (a)",
// "CREATE UNIQUE INDEX i ON t USING btree (a) NULLS NOT DISTINCT WHERE …").
bool nulls_not_distinct(const std::string& def) {
    std::vector<std::string> words;
    int depth = 0;
    for (const auto& t : sql::tokenize(def)) {
        if (t.kind == sql::TokenKind::Punct && t.text == "(") depth++;
        else if (t.kind == sql::TokenKind::Punct && t.text == ")") depth--;
        else if (depth == 0 && t.kind == sql::TokenKind::Word) {
            std::string w(t.text);
            for (auto& c : w) c = g_ascii_toupper(c);
            if (w == "WHERE") break;
            words.push_back(w);
            const size_t n = words.size();
            if (n >= 3 && words[n - 3] == "NULLS" && words[n - 2] == "NOT" && words[n - 1] == "DISTINCT") return true;
        }
    }
    return false;
}

bool fill_constraints(Self* self, const std::string& in, Readings& readings, GError** error) {
    Rows rows;
    if (!query(self,
               // A check is read from its expression alone: each definition the server writes out costs it a
               // pass over every column name of the table (a wide table's preview waited on them).
               "SELECT con.conname, con.contype::text, "
               // The definition is read only where it is taken apart (uniques' INCLUDE, exclusions).
               "CASE WHEN con.contype IN ('u', 'x') THEN pg_catalog.pg_get_constraintdef(con.oid, true) ELSE '' END, con.condeferrable::text, "
               "con.condeferred::text, con.connoinherit::text, " + key_names("con.conkey", "con.conrelid") + ", " +
                   key_names("con.confkey", "con.confrelid") + ", "
               "coalesce(rn.nspname, ''), coalesce(rc.relname, ''), con.confupdtype::text, con.confdeltype::text, con.confmatchtype::text, "
               "coalesce(pg_catalog.pg_get_expr(con.conbin, con.conrelid, true), ''), coalesce(cd.description, ''), "
               "coalesce(ts.spcname, ''), coalesce(array_to_string(ic.reloptions, ','), ''), con.conrelid::text, "
               "(con.coninhcount > 0 AND NOT con.conislocal)::text, con.convalidated::text "
               "FROM pg_catalog.pg_constraint con LEFT JOIN pg_catalog.pg_class rc ON rc.oid = con.confrelid " +
                   comment_join("cd", "con.oid", "pg_constraint") +
               "LEFT JOIN pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace "
               "LEFT JOIN pg_catalog.pg_class ic ON ic.oid = con.conindid AND con.contype IN ('p', 'u', 'x') "
               "LEFT JOIN pg_catalog.pg_tablespace ts ON ts.oid = ic.reltablespace "
               "WHERE con.conrelid" + in + " AND con.contype IN ('p', 'c', 'u', 'f', 'x') ORDER BY con.oid",
               rows, error))
        return false;
    for (const auto& r : rows) {
        auto* table = table_of(readings, r[17]);
        if (!table) continue;
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_constraints(table);
        const std::string& kind = r[1];
        std::string deferrable = deferrable_text(r[3], r[4]);
        std::string include = group_after(r[2], "INCLUDE");
        if (kind == "p") {
            set_attr(table, "PRIMARY_NAME", r[0]);
            if (!r[14].empty()) set_attr(table, "PRIMARY_COMMENT", r[14]);
            // The key's columns, in key order, and their flags (the columns are read by now).
            set_attr(table, "PRIMARY", join_names(r[6]));
            std::set<std::string> key;
            for (size_t start = 0;;) {
                const size_t end = r[6].find('\x1f', start);
                key.insert(r[6].substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
            for (gint i = 0, n = meta::size_of(columns); i < n; i++) {
                auto* col = CORVANE_BRENNIC_META_MODEL_META_COLUMN(meta::item_at(columns, i));
                if (key.count(corvane_brennic_meta_model_meta_object_get_name(MO(col))))
                    corvane_brennic_meta_model_meta_column_set_is_primary_key(col, TRUE);
            }
            continue;
        }
        gpointer obj = nullptr;
        if (kind == "c") {
            auto* c = corvane_brennic_meta_model_meta_check_new();
            corvane_brennic_meta_model_meta_check_set_check(c, r[13].c_str());
            corvane_brennic_meta_model_meta_check_set_no_inherit(c, r[5] == "true");
            obj = c;
        } else if (kind == "u") {
            auto* u = corvane_brennic_meta_model_meta_unique_new();
            corvane_brennic_meta_model_meta_unique_set_columns(u, join_names(r[6]).c_str());
            corvane_brennic_meta_model_meta_unique_set_deferrable(u, deferrable.c_str());
            corvane_brennic_meta_model_meta_unique_set_include(u, include.c_str());
            corvane_brennic_meta_model_meta_unique_set_table_space(u, r[15].c_str());
            corvane_brennic_meta_model_meta_unique_set_with(u, r[16].c_str());
            // No field of the form shows it; it is kept so that a constraint made again keeps it.
            if (nulls_not_distinct(r[2])) set_attr(u, "NULLS_NOT_DISTINCT", "true");
            obj = u;
        } else if (kind == "f") {
            auto* f = corvane_brennic_meta_model_meta_foreign_key_new();
            corvane_brennic_meta_model_meta_foreign_key_set_local_columns(f, join_names(r[6]).c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_refer_columns(f, join_names(r[7]).c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(f, r[8].c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_refer_table(f, r[9].c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_update_action(f, action_text(r[10]).c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_delete_action(f, action_text(r[11]).c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_match_method(f, r[12] == "f" ? "FULL" : "SIMPLE");
            corvane_brennic_meta_model_meta_foreign_key_set_deferrable(f, deferrable.c_str());
            obj = f;
        } else if (kind == "x") {
            // "EXCLUDE USING gist (c WITH =) [INCLUDE (..)] [WHERE (..)]"
            auto* x = corvane_brennic_meta_model_meta_exclude_new();
            std::string method;
            auto tokens = sql::tokenize(r[2]);
            for (size_t i = 0; i + 2 < tokens.size(); i++)
                if (tokens[i].kind == sql::TokenKind::Word && g_ascii_strcasecmp(std::string(tokens[i].text).c_str(), "USING") == 0) {
                    method = std::string(tokens[i + 2].text);
                    break;
                }
            corvane_brennic_meta_model_meta_exclude_set_index_method(x, method.c_str());
            corvane_brennic_meta_model_meta_exclude_set_elements(x, group_after(r[2], method.c_str()).c_str());
            corvane_brennic_meta_model_meta_exclude_set_include(x, include.c_str());
            corvane_brennic_meta_model_meta_exclude_set_where(x, group_after(r[2], "WHERE").c_str());
            corvane_brennic_meta_model_meta_exclude_set_deferrable(x, deferrable.c_str());
            corvane_brennic_meta_model_meta_exclude_set_table_space(x, r[15].c_str());
            corvane_brennic_meta_model_meta_exclude_set_with(x, r[16].c_str());
            obj = x;
        }
        corvane_brennic_meta_model_meta_object_set_name(MO(obj), r[0].c_str());
        // The name it has on the server, which a rename in the designer keeps (the diff matches by it).
        set_attr(obj, "CONNAME", r[0]);
        // A constraint the table has only from its parents.
        if (r[18] == "true") set_attr(obj, "INHERITED", "true");
        corvane_brennic_meta_model_meta_object_set_schema(MO(obj), schema_of(table));
        corvane_brennic_meta_model_meta_object_set_database(MO(obj), corvane_brennic_meta_model_meta_object_get_database(MO(table)));
        corvane_brennic_meta_model_meta_object_set_comment(MO(obj), r[14].c_str());
        // A check or foreign key added NOT VALID and not validated since: made again, it stays so.
        if (r[19] == "false" && (kind == "c" || kind == "f")) set_attr(obj, "NOT_VALID", "true");
        add(list, obj);
    }
    return true;
}

// The columns every index read takes: name, method, unique, definition, predicate, tablespace,
// storage parameters, comment, table, whether a constraint owns it, and the table's oid.
const std::string kIndexSelect =
    "SELECT ic.relname, am.amname, i.indisunique::text, " + std::string(corvane::brennic::pg::kIndexDefinition) + ", "
    "coalesce(pg_catalog.pg_get_expr(i.indpred, i.indrelid, true), ''), coalesce(ts.spcname, ''), "
    "coalesce(array_to_string(ic.reloptions, ','), ''), coalesce(cd.description, ''), tc.relname, "
    "EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c WHERE c.conindid = i.indexrelid AND c.contype IN ('p', 'u', 'x'))::text, "
    "i.indrelid::text, coalesce((SELECT pg_catalog.quote_ident(pn.nspname) || '.' || pg_catalog.quote_ident(pc.relname) "
    "FROM pg_catalog.pg_inherits ii JOIN pg_catalog.pg_class pc ON pc.oid = ii.inhparent "
    "JOIN pg_catalog.pg_namespace pn ON pn.oid = pc.relnamespace WHERE ii.inhrelid = i.indexrelid), '') "
    "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
    "JOIN pg_catalog.pg_class tc ON tc.oid = i.indrelid "
    "JOIN pg_catalog.pg_am am ON am.oid = ic.relam LEFT JOIN pg_catalog.pg_tablespace ts ON ts.oid = ic.reltablespace " +
    comment_join("cd", "ic.oid", "pg_class");

// One row of kIndexSelect into the index.
void read_index(CorvaneBrennicMetaModelMetaIndex* ix, const std::vector<std::string>& r) {
    set_attr(ix, "INDEXNAME", r[0]);
    corvane_brennic_meta_model_meta_index_set_entity(ix, r[8].c_str());
    corvane_brennic_meta_model_meta_index_set_method(ix, r[1].c_str());
    corvane_brennic_meta_model_meta_index_set_kind(ix, r[2] == "true" ? "UNIQUE" : "");
    // The element list as the server writes it: "a DESC, lower(b) text_pattern_ops".
    std::string rest;
    std::string elements = group_after(r[3], r[1].c_str(), &rest);
    auto tokens = sql::tokenize(elements);
    std::string cur;
    int depth = 0;
    for (const auto& t : tokens) {
        if (t.kind == sql::TokenKind::Punct && t.text == "(") depth++;
        if (t.kind == sql::TokenKind::Punct && t.text == ")") depth--;
        if (depth == 0 && t.kind == sql::TokenKind::Punct && t.text == ",") {
            corvane_brennic_meta_model_meta_index_append(ix, std::string(sql::trim(cur)).c_str());
            cur.clear();
            continue;
        }
        cur.append(t.text);
    }
    if (!sql::trim(cur).empty()) corvane_brennic_meta_model_meta_index_append(ix, std::string(sql::trim(cur)).c_str());
    corvane_brennic_meta_model_meta_index_set_include(ix, group_after(rest, "INCLUDE").c_str());
    // Shown nowhere in the forms; kept so that an index made again keeps it.
    if (nulls_not_distinct(rest)) set_attr(ix, "NULLS_NOT_DISTINCT", "true");
    corvane_brennic_meta_model_meta_index_set_where(ix, r[4].c_str());
    corvane_brennic_meta_model_meta_index_set_table_space(ix, r[5].c_str());
    corvane_brennic_meta_model_meta_index_set_with(ix, r[6].c_str());
    corvane_brennic_meta_model_meta_object_set_comment(MO(ix), r[7].c_str());
    // A partition's index that is a partition of its parent's index: it goes with that one.
    if (!r[11].empty()) set_attr(ix, "PARENT_INDEX", r[11]);
}

bool fill_indexes(Self* self, const std::string& in, Readings& readings, GError** error) {
    Rows rows;
    if (!query(self,
               kIndexSelect + "WHERE i.indrelid" + in + " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c "
               "WHERE c.conindid = i.indexrelid AND c.contype IN ('p', 'u', 'x')) ORDER BY ic.relname",
               rows, error))
        return false;
    for (const auto& r : rows) {
        auto* table = table_of(readings, r[10]);
        if (!table) continue;
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_indexes(table);
        auto* ix = corvane_brennic_meta_model_meta_index_new_with_names(corvane_brennic_meta_model_meta_object_get_database(MO(table)),
                                                                       schema_of(table), r[0].c_str(), name_of(table));
        read_index(ix, r);
        add(list, ix);
    }
    return true;
}

gboolean fill_meta_index(Self* self, CorvaneBrennicMetaModelMetaIndex* index, GError** error) {
    Rows rows;
    if (!query(self,
               kIndexSelect + "JOIN pg_catalog.pg_namespace n ON n.oid = ic.relnamespace WHERE n.nspname = " + lit(schema_of(index)) +
                   " AND ic.relname = " + lit(name_of(index)),
               rows, error))
        return FALSE;
    const std::string shown = sql::quote_qualified(schema_of(index) ? schema_of(index) : "", name_of(index) ? name_of(index) : "");
    if (rows.empty()) return missing(error, "Index", shown);
    if (rows[0][9] == "true") {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2,
                    "Index %s belongs to a constraint of table %s; change it in the table designer.", shown.c_str(),
                    sql::quote_ident(rows[0][8]).c_str());
        return FALSE;
    }
    corvane_brennic_meta_model_meta_object_reset(MO(index));
    read_index(index, rows[0]);
    mark_filled(index);
    return TRUE;
}

// A rule's condition and commands out of the server's definition
// ("CREATE RULE r AS ON INSERT TO t WHERE (…) DO ALSO …;"): the text between WHERE and DO, and the
// text after DO and its ALSO or INSTEAD, both at nesting depth 0.
void split_rule(const std::string& def, std::string& where, std::string& commands) {
    int depth = 0;
    size_t pos = 0, where_at = std::string::npos, do_at = std::string::npos, body_at = std::string::npos;
    for (const auto& t : sql::tokenize(def)) {
        const bool blank = t.kind == sql::TokenKind::Space || t.kind == sql::TokenKind::LineComment || t.kind == sql::TokenKind::BlockComment;
        std::string w(t.text);
        for (auto& ch : w) ch = g_ascii_toupper(ch);
        if (do_at != std::string::npos) {
            // The first thing after DO: ALSO or INSTEAD, or already the commands.
            if (!blank) {
                body_at = t.kind == sql::TokenKind::Word && (w == "ALSO" || w == "INSTEAD") ? pos + t.text.size() : pos;
                break;
            }
        } else if (t.kind == sql::TokenKind::Punct && t.text == "(") {
            depth++;
        } else if (t.kind == sql::TokenKind::Punct && t.text == ")") {
            depth--;
        } else if (depth == 0 && t.kind == sql::TokenKind::Word) {
            if (w == "WHERE" && where_at == std::string::npos) where_at = pos + t.text.size();
            else if (w == "DO") do_at = pos;
        }
        pos += t.text.size();
    }
    where = where_at != std::string::npos && do_at != std::string::npos ? std::string(sql::trim(def.substr(where_at, do_at - where_at))) : "";
    std::string body = body_at != std::string::npos ? std::string(sql::trim(def.substr(body_at))) : "";
    while (!body.empty() && body.back() == ';') body = std::string(sql::trim(body.substr(0, body.size() - 1)));
    commands = body;
}

bool fill_rules(Self* self, const std::string& in, Readings& readings, GError** error) {
    Rows rows;
    if (!query(self,
               "SELECT r.rulename, r.ev_type::text, r.is_instead::text, r.ev_enabled::text, pg_catalog.pg_get_ruledef(r.oid, true), "
               "coalesce(cd.description, ''), r.ev_class::text FROM pg_catalog.pg_rewrite r " + comment_join("cd", "r.oid", "pg_rewrite") +
                   "WHERE r.ev_class" + in + " AND r.rulename <> '_RETURN' ORDER BY r.rulename",
               rows, error))
        return false;
    for (const auto& r : rows) {
        auto* table = table_of(readings, r[6]);
        if (!table) continue;
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_rules(table);
        auto* rule = corvane_brennic_meta_model_meta_rule_new_with_names(corvane_brennic_meta_model_meta_object_get_database(MO(table)),
                                                                        schema_of(table), r[0].c_str());
        set_attr(rule, "RULENAME", r[0]);
        const char* event = r[1] == "1" ? "SELECT" : r[1] == "2" ? "UPDATE" : r[1] == "3" ? "INSERT" : "DELETE";
        corvane_brennic_meta_model_meta_rule_set_event(rule, event);
        corvane_brennic_meta_model_meta_rule_set_action(rule, r[2] == "true" ? "INSTEAD" : "ALSO");
        corvane_brennic_meta_model_meta_rule_set_enable(rule, r[3] != "D");
        corvane_brennic_meta_model_meta_rule_set_apply(rule, r[3] == "R" ? "REPLICA" : r[3] == "A" ? "ALWAYS" : "ORIGIN");
        std::string where, commands;
        split_rule(r[4], where, commands);
        corvane_brennic_meta_model_meta_rule_set_where(rule, where.c_str());
        corvane_brennic_meta_model_meta_rule_set_commands(rule, commands.c_str());
        corvane_brennic_meta_model_meta_object_set_comment(MO(rule), r[5].c_str());
        add(list, rule);
    }
    return true;
}

// The argument list of a trigger's function out of the server's definition: the group after the
// last EXECUTE FUNCTION (or PROCEDURE) at nesting depth 0, without its parentheses.
std::string trigger_arguments(const std::string& def) {
    int depth = 0;
    size_t pos = 0, execute_at = std::string::npos;
    for (const auto& t : sql::tokenize(def)) {
        if (t.kind == sql::TokenKind::Punct && t.text == "(") depth++;
        else if (t.kind == sql::TokenKind::Punct && t.text == ")") depth--;
        else if (depth == 0 && t.kind == sql::TokenKind::Word && g_ascii_strcasecmp(std::string(t.text).c_str(), "EXECUTE") == 0) execute_at = pos;
        pos += t.text.size();
    }
    if (execute_at == std::string::npos) return "";
    std::string rest = def.substr(execute_at);
    std::string args = group_after(rest, "FUNCTION");
    return args.empty() ? group_after(rest, "PROCEDURE") : args;
}

// The columns every trigger read takes: name, type bits, enabled, UPDATE OF columns, definition,
// function, constraint, deferrable, initially deferred, referenced table, comment, relation, its
// kind and its oid.
const std::string kTriggerSelect =
    "SELECT t.tgname, t.tgtype::int::text, t.tgenabled::text, "
    "coalesce((SELECT string_agg(pg_catalog.quote_ident(a.attname), ',' ORDER BY k.n) FROM unnest(t.tgattr) WITH ORDINALITY k(att, n) "
    "JOIN pg_catalog.pg_attribute a ON a.attrelid = t.tgrelid AND a.attnum = k.att), ''), "
    "pg_catalog.pg_get_triggerdef(t.oid, true), pg_catalog.quote_ident(pn.nspname) || '.' || pg_catalog.quote_ident(p.proname), "
    "(t.tgconstraint <> 0)::text, t.tgdeferrable::text, t.tginitdeferred::text, "
    "coalesce((SELECT pg_catalog.quote_ident(rn.nspname) || '.' || pg_catalog.quote_ident(rc.relname) FROM pg_catalog.pg_class rc "
    "JOIN pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace WHERE rc.oid = t.tgconstrrelid), ''), "
    "coalesce(cd.description, ''), tc.relname, tc.relkind::text, t.tgrelid::text, (t.tgparentid <> 0)::text "
    "FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid "
    "JOIN pg_catalog.pg_namespace pn ON pn.oid = p.pronamespace JOIN pg_catalog.pg_class tc ON tc.oid = t.tgrelid " +
    comment_join("cd", "t.oid", "pg_trigger");

// One row of kTriggerSelect into the trigger.
void read_trigger(CorvaneBrennicMetaModelMetaTrigger* trigger, const std::vector<std::string>& r) {
    set_attr(trigger, "TRIGGERNAME", r[0]);
    const int type = std::atoi(r[1].c_str());
    corvane_brennic_meta_model_meta_trigger_set_for_each(trigger, type & 1 ? "ROW" : "STATEMENT");
    corvane_brennic_meta_model_meta_trigger_set_timing(trigger, type & 64 ? "INSTEAD OF" : type & 2 ? "BEFORE" : "AFTER");
    std::string events;
    for (auto [bit, word] : {std::pair{4, "INSERT"}, std::pair{16, "UPDATE"}, std::pair{8, "DELETE"}, std::pair{32, "TRUNCATE"}})
        if (type & bit) events += (events.empty() ? "" : ",") + std::string(word);
    corvane_brennic_meta_model_meta_trigger_set_event(trigger, events.c_str());
    corvane_brennic_meta_model_meta_trigger_set_columns(trigger, r[3].c_str());
    corvane_brennic_meta_model_meta_trigger_set_enable(trigger, r[2] != "D");
    set_attr(trigger, "ENABLED", r[2]);
    corvane_brennic_meta_model_meta_trigger_set_when(trigger, group_after(r[4].substr(0, r[4].rfind(" EXECUTE ")), "WHEN").c_str());
    corvane_brennic_meta_model_meta_trigger_set_function(trigger, r[5].c_str());
    corvane_brennic_meta_model_meta_trigger_set_arguments(trigger, trigger_arguments(r[4]).c_str());
    corvane_brennic_meta_model_meta_trigger_set_constraint(trigger, r[6] == "true");
    corvane_brennic_meta_model_meta_trigger_set_deferrable(
        trigger, r[7] == "true" ? (r[8] == "true" ? "DEFERRABLE INITIALLY DEFERRED" : "DEFERRABLE") : r[6] == "true" ? "NOT DEFERRABLE" : "");
    corvane_brennic_meta_model_meta_trigger_set_refer_table(trigger, r[9].c_str());
    corvane_brennic_meta_model_meta_object_set_comment(MO(trigger), r[10].c_str());
    // A partition's copy of its parent's trigger, which goes with the parent's.
    if (r[14] == "true") set_attr(trigger, "PARENT_TRIGGER", "true");
}

bool fill_triggers(Self* self, const std::string& in, Readings& readings, GError** error) {
    Rows rows;
    if (!query(self, kTriggerSelect + "WHERE t.tgrelid" + in + " AND NOT t.tgisinternal ORDER BY t.tgname", rows, error)) return false;
    for (const auto& r : rows) {
        auto* table = table_of(readings, r[13]);
        if (!table) continue;
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_triggers(table);
        auto* trigger = corvane_brennic_meta_model_meta_trigger_new_with_names(
            corvane_brennic_meta_model_meta_object_get_database(MO(table)), schema_of(table), r[0].c_str());
        read_trigger(trigger, r);
        add(list, trigger);
    }
    return true;
}

gboolean fill_meta_trigger(Self* self, CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error) {
    Rows rows;
    const char* target = corvane_brennic_meta_model_meta_trigger_get_target(trigger);
    const std::string relation = target && *target ? " AND tc.relname = " + lit(target) : "";
    if (!query(self,
               kTriggerSelect + "JOIN pg_catalog.pg_namespace tn ON tn.oid = tc.relnamespace WHERE tn.nspname = " +
                   lit(schema_of(trigger)) + " AND t.tgname = " + lit(name_of(trigger)) + relation + " AND NOT t.tgisinternal ORDER BY tc.relname",
               rows, error))
        return FALSE;
    const std::string shown = sql::quote_ident(name_of(trigger) ? name_of(trigger) : "");
    if (rows.empty()) return missing(error, "Trigger", shown);
    if (rows.size() > 1) {
        std::string tables;
        for (const auto& r : rows) tables += (tables.empty() ? "" : ", ") + sql::quote_ident(r[11]);
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2, "Trigger %s is on several relations of schema %s (%s).", shown.c_str(),
                    sql::quote_ident(schema_of(trigger) ? schema_of(trigger) : "").c_str(), tables.c_str());
        return FALSE;
    }
    corvane_brennic_meta_model_meta_object_reset(MO(trigger));
    read_trigger(trigger, rows[0]);
    const std::string& relkind = rows[0][12];
    const char* kind = relkind == "v" ? "VIEW" : relkind == "m" ? "MATERIALIZED VIEW" : relkind == "f" ? "FOREIGN TABLE"
                       : relkind == "p" ? "PARTITIONED TABLE" : "TABLE";
    corvane_brennic_meta_model_meta_trigger_set_kind(trigger, kind);
    corvane_brennic_meta_model_meta_trigger_set_target(trigger, rows[0][11].c_str());
    mark_filled(trigger);
    return TRUE;
}

// The columns every table read takes: oid, kind, owner, tablespace, persistence, comment, storage
// parameters, partition key, parents, (a place kept empty), a partition's parent and bound, name, row-
// level security (enabled, forced) and privileges. The primary key comes with the constraints.
const std::string kTableSelect =
    "SELECT c.oid::text, c.relkind::text, pg_catalog.pg_get_userbyid(c.relowner), coalesce(ts.spcname, ''), "
    "c.relpersistence::text, coalesce(cd.description, ''), "
    // The storage parameters, those of the table's TOAST table among them as "toast.name=value".
    "coalesce(array_to_string(c.reloptions || (SELECT pg_catalog.array_agg('toast.' || o) FROM unnest(tt.reloptions) o), ','), ''), "
    "CASE WHEN c.relkind = 'p' THEN pg_catalog.pg_get_partkeydef(c.oid) ELSE '' END, "
    "coalesce((SELECT string_agg(pg_catalog.quote_ident(pn.nspname) || '.' || pg_catalog.quote_ident(pc.relname), ', ' "
    "ORDER BY i.inhseqno) FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class pc ON pc.oid = i.inhparent "
    "JOIN pg_catalog.pg_namespace pn ON pn.oid = pc.relnamespace WHERE i.inhrelid = c.oid AND NOT c.relispartition), ''), "
    "'' "
    // A partition: its parent and its bound.
    ", coalesce((SELECT pg_catalog.quote_ident(pn.nspname) || '.' || pg_catalog.quote_ident(pc.relname) "
    "FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class pc ON pc.oid = i.inhparent "
    "JOIN pg_catalog.pg_namespace pn ON pn.oid = pc.relnamespace WHERE i.inhrelid = c.oid AND c.relispartition), ''), "
    "CASE WHEN c.relispartition THEN coalesce(pg_catalog.pg_get_expr(c.relpartbound, c.oid), '') ELSE '' END, c.relname, "
    "c.relrowsecurity::text, c.relforcerowsecurity::text, " + corvane::brennic::catalog::privileges_column("c.relacl", 'r', "c.relowner") + " "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "LEFT JOIN pg_catalog.pg_class tt ON tt.oid = c.reltoastrelid "
    "LEFT JOIN pg_catalog.pg_tablespace ts ON ts.oid = c.reltablespace " + comment_join("cd", "c.oid", "pg_class");

// One row of kTableSelect into the table, and into what is read with it.
void read_table(CorvaneBrennicMetaModelMetaTable* table, const std::vector<std::string>& r, Reading& reading) {
    GeeHashMap* options = corvane_brennic_meta_model_meta_table_get_options(table);
    meta::map_set(options, "OWNER", r[2].c_str());
    meta::map_set(options, "TABLESPACE", r[3].c_str());
    meta::map_set(options, "FLAG", r[4] == "u" ? "UNLOGGED" : r[4] == "t" ? "TEMPORARY" : "");
    meta::map_set(options, "WITH_ARGUMENTS", r[6].c_str());
    // "RANGE (a, b)": the strategy, and the key apart.
    {
        std::string part(sql::trim(r[7]));
        size_t open = part.find('(');
        std::string strategy = open == std::string::npos ? part : std::string(sql::trim(part.substr(0, open)));
        meta::map_set(options, "PARTITION", strategy.c_str());
        meta::map_set(options, "PARTITION_KEYS", open == std::string::npos ? "" : group_after(part, strategy.c_str()).c_str());
    }
    meta::map_set(options, "INHERITS", r[8].c_str());
    meta::map_set(options, "PARTITION_OF", r[10].c_str());
    meta::map_set(options, "PARTITION_BOUND", r[11].c_str());
    corvane_brennic_meta_model_meta_object_set_comment(MO(table), r[5].c_str());
    std::string security = r[13] == "true" ? "ENABLE" : "";
    if (r[14] == "true") security += security.empty() ? "FORCE" : ",FORCE";
    meta::map_set(options, "ROW_SECURITY", security.c_str());
    reading.privileges = corvane::brennic::catalog::privileges_from_column(r[15]);
}

// The catalogue reads of the objects' privileges and policies through this filler's connection.
corvane::brennic::catalog::Query catalog_query(Self* self) {
    return [self](const std::string& text, corvane::brennic::catalog::Rows& out, GError** error) {
        Rows rows;
        if (!query(self, text, rows, error)) return false;
        out.clear();
        for (auto& r : rows) {
            std::vector<std::optional<std::string>> row;
            for (auto& cell : r) row.emplace_back(std::move(cell));
            out.push_back(std::move(row));
        }
        return true;
    };
}

// The policies (POLICIES) of the tables `in` covers, in their options (their row-level security,
// ROW_SECURITY, came with them).
bool fill_security(Self* self, const std::string& in, Readings& readings, GError** error) {
    std::map<std::string, std::vector<corvane::brennic::catalog::Policy>> found;
    if (!corvane::brennic::catalog::read_policies(catalog_query(self), in, found, error)) return false;
    for (auto& [oid, reading] : readings)
        if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(reading.object)) {
            auto it = found.find(oid);
            meta::map_set(corvane_brennic_meta_model_meta_table_get_options(CORVANE_BRENNIC_META_MODEL_META_TABLE(reading.object)), "POLICIES",
                          it == found.end() ? "" : corvane::brennic::catalog::policies_text(it->second).c_str());
        }
    return true;
}

// Each relation's privileges and its columns', read with them, as its PRIVILEGES ("" when nothing).
void settle_privileges(Readings& readings) {
    for (auto& [oid, reading] : readings) {
        if (reading.privileges.empty()) continue;
        std::sort(reading.privileges.begin(), reading.privileges.end());
        set_attr(reading.object, "PRIVILEGES", corvane::brennic::catalog::privileges_text(reading.privileges));
    }
}

// The parts of the tables `in` covers: columns, constraints, indexes, rules, triggers, row-level
// security and privileges, each one query for all of them.
bool fill_table_parts(Self* self, const std::string& in, Readings& readings, GError** error) {
    if (!fill_columns(self, in, readings, error) || !fill_constraints(self, in, readings, error) || !fill_indexes(self, in, readings, error) ||
        !fill_rules(self, in, readings, error) || !fill_triggers(self, in, readings, error) || !fill_security(self, in, readings, error))
        return false;
    settle_privileges(readings);
    return true;
}

gboolean fill_meta_table(Self* self, CorvaneBrennicMetaModelMetaTable* table, gboolean, GError** error) {
    Rows rows;
    if (!query(self,
               kTableSelect + "WHERE n.nspname = " + lit(schema_of(table)) + " AND c.relname = " + lit(name_of(table)) +
                   " AND c.relkind IN ('r', 'p')",
               rows, error))
        return FALSE;
    if (rows.empty()) return missing(error, "Table", sql::quote_qualified(schema_of(table), name_of(table)));
    corvane_brennic_meta_model_meta_object_reset(MO(table));
    const auto& r = rows.front();
    Readings readings;
    read_table(table, r, readings.emplace(r[0], Reading{table}).first->second);
    if (!fill_table_parts(self, one_relation(r[0]), readings, error)) return FALSE;
    mark_filled(table);
    return TRUE;
}

// The privileges granted on the materialized views `in` covers and on their columns to others than
// their owners, as GRANT statements ("GRANTS": a script on the view for the view's own, empty when
// there are none; on each column for the column's), so that making a view again grants them again.
bool fill_view_grants(Self* self, const std::string& in, Readings& readings, GError** error) {
    // Set on every materialized view, empty when nobody else holds a privilege on it: a grant made or
    // revoked since the view was read is then a change of its grants.
    for (auto& [relation, reading] : readings)
        if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(reading.object) &&
            corvane_brennic_meta_model_meta_view_get_materialized(CORVANE_BRENNIC_META_MODEL_META_VIEW(reading.object)))
            set_attr(reading.object, "GRANTS", "");
    Rows rows;
    if (!query(self,
               "SELECT coalesce(x.attname::text, ''), e.privilege_type, "
               "CASE WHEN e.grantee = 0 THEN '' ELSE pg_catalog.pg_get_userbyid(e.grantee)::text END, e.is_grantable::text, x.oid::text "
               "FROM (SELECT c.oid, NULL::pg_catalog.name AS attname, 0::pg_catalog.int2 AS attnum, c.relacl AS acl, c.relowner AS owner "
               "FROM pg_catalog.pg_class c WHERE c.oid" + in + " "
               "UNION ALL SELECT c.oid, a.attname, a.attnum, a.attacl, c.relowner FROM pg_catalog.pg_attribute a "
               "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid WHERE a.attrelid" + in + " "
               "AND a.attnum > 0 AND NOT a.attisdropped AND a.attacl IS NOT NULL) x "
               "CROSS JOIN LATERAL pg_catalog.aclexplode(x.acl) e WHERE e.grantee <> x.owner ORDER BY x.oid, x.attnum, 3, 4, 2",
               rows, error))
        return false;
    // One statement per view, column, grantee and grant option, its privileges in the catalogue's order.
    for (size_t i = 0; i < rows.size();) {
        const std::string oid = rows[i][4];
        auto at = readings.find(oid);
        gpointer view = at != readings.end() && CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(at->second.object) ? at->second.object : nullptr;
        const std::string qname = view ? sql::quote_qualified(schema_of(view), name_of(view)) : "";
        std::map<std::string, std::string> scripts;  // column ("" for the view) → its GRANT statements
        while (i < rows.size() && rows[i][4] == oid) {
            const auto& first = rows[i];
            std::string privileges;
            for (; i < rows.size() && rows[i][4] == oid && rows[i][0] == first[0] && rows[i][2] == first[2] && rows[i][3] == first[3]; i++) {
                const std::string& privilege = rows[i][1];
                // The server's own keywords; anything else is not written into a statement.
                if (privilege.empty() || privilege.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
                privileges += (privileges.empty() ? "" : ", ") + privilege + (first[0].empty() ? "" : " (" + sql::quote_ident(first[0]) + ")");
            }
            if (privileges.empty()) continue;
            scripts[first[0]] += "GRANT " + privileges + " ON TABLE " + qname + " TO " +
                                 (first[2].empty() ? std::string("PUBLIC") : sql::quote_ident(first[2])) +
                                 (first[3] == "true" ? " WITH GRANT OPTION" : "") + ";\n";
        }
        if (!view) continue;
        if (auto found = scripts.find(""); found != scripts.end()) set_attr(view, "GRANTS", found->second);
        GeeArrayList* columns = corvane_brennic_meta_model_meta_view_get_columns(CORVANE_BRENNIC_META_MODEL_META_VIEW(view));
        for (gint k = 0; k < meta::size_of(columns); k++) {
            gpointer column = meta::item_at(columns, k);
            if (auto found = scripts.find(name_of(column)); found != scripts.end()) set_attr(column, "GRANTS", found->second);
        }
    }
    return true;
}

// The columns every view read takes: oid, kind, definition, owner, comment, populated, tablespace,
// check option, fill factor, other options, a materialized view's indexes, name.
const std::string kViewSelect =
    "SELECT c.oid::text, c.relkind::text, pg_catalog.pg_get_viewdef(c.oid, true), pg_catalog.pg_get_userbyid(c.relowner), "
    "coalesce(cd.description, ''), c.relispopulated::text, "
    // A relation in the database's default tablespace names that one, as the server's lists do.
    "coalesce(ts.spcname, (SELECT dts.spcname FROM pg_catalog.pg_database d JOIN pg_catalog.pg_tablespace dts "
    "ON dts.oid = d.dattablespace WHERE d.datname = pg_catalog.current_database()), ''), "
    "coalesce((SELECT substr(o, 14) FROM unnest(c.reloptions) o WHERE o LIKE 'check\\_option=%'), ''), "
    "coalesce((SELECT substr(o, 12) FROM unnest(c.reloptions) o WHERE o LIKE 'fillfactor=%'), ''), "
    "coalesce((SELECT string_agg(o, ',') FROM unnest(c.reloptions) o "
    "WHERE o NOT LIKE 'check\\_option=%' AND o NOT LIKE 'fillfactor=%'), ''), "
    // A materialized view's indexes, so that making it again makes them again.
    "coalesce((SELECT string_agg(pg_catalog.pg_get_indexdef(i.indexrelid), E'\\x1f' ORDER BY i.indexrelid) "
    "FROM pg_catalog.pg_index i WHERE i.indrelid = c.oid), ''), c.relname, " +
    corvane::brennic::catalog::privileges_column("c.relacl", 'r', "c.relowner") + " "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "LEFT JOIN pg_catalog.pg_tablespace ts ON ts.oid = c.reltablespace " + comment_join("cd", "c.oid", "pg_class");

// One row of kViewSelect into the view.
void read_view(CorvaneBrennicMetaModelMetaView* view, const std::vector<std::string>& r) {
    corvane_brennic_meta_model_meta_view_set_materialized(view, r[1] == "m");
    corvane_brennic_meta_model_meta_view_set_definition(view, r[2].c_str());
    corvane_brennic_meta_model_meta_object_set_comment(MO(view), r[4].c_str());
    set_attr(view, "OWNER", r[3]);
    set_attr(view, "TABLESPACE", r[6]);
    gchar* check = g_ascii_strup(r[7].c_str(), -1);
    set_attr(view, "CHECK", check);
    g_free(check);
    set_attr(view, "FILLFACTOR", r[8]);
    set_attr(view, "WITH_OPTION", r[9]);
    if (r[1] == "m") set_attr(view, "INDEXES", r[10]);
    // As the materialized view page reads it: "YES" when the view holds data.
    set_attr(view, "WITHDATA", r[1] == "m" ? (r[5] == "true" ? "YES" : "NO") : "");
}

gboolean fill_meta_view(Self* self, CorvaneBrennicMetaModelMetaView* view, GError** error) {
    Rows rows;
    if (!query(self,
               kViewSelect + "WHERE n.nspname = " + lit(schema_of(view)) + " AND c.relname = " + lit(name_of(view)) +
                   " AND c.relkind IN ('v', 'm')",
               rows, error))
        return FALSE;
    if (rows.empty()) return missing(error, "View", sql::quote_qualified(schema_of(view), name_of(view)));
    corvane_brennic_meta_model_meta_object_reset(MO(view));
    const auto& r = rows.front();
    read_view(view, r);
    Readings readings;
    readings.emplace(r[0], Reading{view, 0, corvane::brennic::catalog::privileges_from_column(r[12])});
    if (!fill_columns(self, one_relation(r[0]), readings, error)) return FALSE;
    if (r[1] == "m" && !fill_view_grants(self, one_relation(r[0]), readings, error)) return FALSE;
    settle_privileges(readings);
    mark_filled(view);
    return TRUE;
}

// The parameters as pg_get_function_arguments writes them, split at the commas outside parentheses
// and quotes, each "[mode] name type [= default]".
std::vector<std::string> split_parameters(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    auto flush = [&] {
        std::string item(sql::trim(cur));
        cur.clear();
        if (item.empty()) return;
        // The server spells a default "DEFAULT"; the designers write "=".
        auto tokens = sql::tokenize(item);
        std::string rebuilt;
        bool replaced = false;
        for (const auto& t : tokens) {
            if (!replaced && t.kind == sql::TokenKind::Word && g_ascii_strcasecmp(std::string(t.text).c_str(), "DEFAULT") == 0) {
                rebuilt += "=";
                replaced = true;
                continue;
            }
            rebuilt.append(t.text);
        }
        out.push_back(rebuilt);
    };
    for (const auto& t : sql::tokenize(text)) {
        if (t.kind == sql::TokenKind::Punct && t.text == "(") depth++;
        if (t.kind == sql::TokenKind::Punct && t.text == ")") depth--;
        if (depth == 0 && t.kind == sql::TokenKind::Punct && t.text == ",") {
            flush();
            continue;
        }
        cur.append(t.text);
    }
    flush();
    return out;
}

// The columns every routine read takes: kind, result, arguments, identity argument types, body,
// owner, language, security, comment, volatility, strictness, parallel safety, cost, rows,
// leakproofness, settings, name, oid.
const std::string kFunctionSelect =
    "SELECT p.prokind::text, coalesce(pg_catalog.pg_get_function_result(p.oid), ''), "
    "pg_catalog.pg_get_function_arguments(p.oid), pg_catalog.oidvectortypes(p.proargtypes), "
    "coalesce(p.prosrc, ''), pg_catalog.pg_get_userbyid(p.proowner), l.lanname, p.prosecdef::text, "
    "coalesce(cd.description, ''), "
    "CASE p.provolatile WHEN 'i' THEN 'IMMUTABLE' WHEN 's' THEN 'STABLE' ELSE 'VOLATILE' END, p.proisstrict::text, "
    "CASE p.proparallel WHEN 's' THEN 'SAFE' WHEN 'r' THEN 'RESTRICTED' ELSE 'UNSAFE' END, p.procost::text, "
    "CASE WHEN p.proretset THEN p.prorows::text ELSE '' END, p.proleakproof::text, "
    "coalesce(pg_catalog.array_to_string(p.proconfig, E'\\n'), ''), p.proname, p.oid::text, " +
    corvane::brennic::catalog::privileges_column("p.proacl", 'f', "p.proowner") + " "
    "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
    "JOIN pg_catalog.pg_language l ON l.oid = p.prolang " + comment_join("cd", "p.oid", "pg_proc");

// One row of kFunctionSelect into the routine.
void read_function(CorvaneBrennicMetaModelMetaFunction* function, const std::vector<std::string>& r) {
    corvane_brennic_meta_model_meta_function_set_is_function(function, r[0] == "f");
    corvane_brennic_meta_model_meta_function_set_return_type(function, r[1].c_str());
    GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(function);
    for (const auto& item : split_parameters(r[2])) meta::append_string(parameters, item.c_str());
    corvane_brennic_meta_model_meta_function_set_body(function, r[4].c_str());
    set_attr(function, "ARGUMENTS", r[3]);
    set_attr(function, "OWNER", r[5]);
    set_attr(function, "LANGUAGE", r[6]);
    set_attr(function, "EXTERNAL SECURITY", r[7] == "true" ? "DEFINER" : "INVOKER");
    corvane_brennic_meta_model_meta_object_set_comment(MO(function), r[8].c_str());
    // The options the editor's pages don't show; the builder writes them back, so a save keeps them.
    set_attr(function, "VOLATILITY", r[9]);
    set_attr(function, "STRICT", r[10]);
    set_attr(function, "PARALLEL", r[11]);
    set_attr(function, "COST", r[12]);
    set_attr(function, "ROWS", r[13]);
    set_attr(function, "LEAKPROOF", r[14]);
    set_attr(function, "SET", r[15]);
    // Who may run it beyond (or short of) what its owner's new routine gives ("" when nothing).
    if (!r[18].empty()) set_attr(function, "PRIVILEGES", corvane::brennic::catalog::privileges_text(corvane::brennic::catalog::privileges_from_column(r[18])));
}

gboolean fill_meta_function(Self* self, CorvaneBrennicMetaModelMetaFunction* function, GError** error) {
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(MO(function));
    std::string where;
    std::string shown = sql::quote_qualified(schema_of(function), name_of(function));
    if (meta::map_has(attributes, "ARGUMENTS")) {
        std::string arguments = meta::map_get(attributes, "ARGUMENTS");
        // Compared as text, so a wrong list finds nothing instead of failing to parse. The types
        // alone (as the object tree and the editors name a routine) or the identity arguments with
        // their names and modes (as the object list shows them) both name one routine.
        where = "n.nspname = " + lit(schema_of(function)) + " AND p.proname = " + lit(name_of(function)) +
                " AND (pg_catalog.oidvectortypes(p.proargtypes) = " + lit(arguments.c_str()) +
                " OR pg_catalog.pg_get_function_identity_arguments(p.oid) = " + lit(arguments.c_str()) + ")";
        shown += "(" + arguments + ")";
    } else {
        where = "n.nspname = " + lit(schema_of(function)) + " AND p.proname = " + lit(name_of(function));
    }
    Rows rows;
    if (!query(self, kFunctionSelect + "WHERE " + where + " AND p.prokind IN ('f', 'p') ORDER BY p.oid LIMIT 2", rows, error)) return FALSE;
    if (rows.empty()) return missing(error, "Function", shown);
    // An overloaded name without its identity arguments names no routine: reading one of them would
    // let an edit replace the wrong one.
    if (rows.size() > 1) {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2,
                    "Function %s is overloaded; name it with its argument types.", shown.c_str());
        return FALSE;
    }
    corvane_brennic_meta_model_meta_object_reset(MO(function));
    read_function(function, rows.front());
    mark_filled(function);
    return TRUE;
}

// A schema's objects are those of its own: not an extension's members (the extension makes them), nor
// the routines a type makes for itself (a range type's constructors).
// The members are looked up by the extension they belong to (an index of pg_depend leads there), not
// by object: a schema of thousands of tables would otherwise read pg_depend whole.
const std::string kNotMember =
    "NOT (c.oid = ANY (ARRAY(SELECT x.objid FROM pg_catalog.pg_depend x WHERE x.refclassid = 'pg_catalog.pg_extension'::pg_catalog.regclass "
    "AND x.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND x.deptype = 'e')))";
const std::string kOwnRoutine =
    "NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND x.objid = p.oid "
    "AND (x.deptype = 'e' OR (x.deptype = 'i' AND x.refclassid = 'pg_catalog.pg_type'::pg_catalog.regclass)))";

// Every table, view and routine of the schema whose oid is `oid`, filled as fill_meta_table,
// fill_meta_view and fill_meta_function fill one, in a fixed number of queries: the relations of
// each kind, then each kind of their parts for all of them at once.
bool fill_schema_objects(Self* self, CorvaneBrennicMetaModelMetaSchema* schema, const std::string& oid, GError** error) {
    const char* database = corvane_brennic_meta_model_meta_object_get_database(MO(schema));
    const char* schema_name = name_of(schema);
    const std::string in_schema = "c.relnamespace = " + oid + "::pg_catalog.oid";
    Readings readings;
    Rows rows;
    if (!query(self, kTableSelect + "WHERE " + in_schema + " AND c.relkind IN ('r', 'p') AND " + kNotMember + " ORDER BY c.relname", rows, error))
        return false;
    GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(schema);
    for (const auto& r : rows) {
        auto* t = corvane_brennic_meta_model_meta_table_new_with_names(database, schema_name, r[12].c_str());
        read_table(t, r, readings.emplace(r[0], Reading{t}).first->second);
        add(tables, t);
    }
    if (!query(self, kViewSelect + "WHERE " + in_schema + " AND c.relkind IN ('v', 'm') AND " + kNotMember + " ORDER BY c.relname", rows, error))
        return false;
    GeeArrayList* views = corvane_brennic_meta_model_meta_schema_get_views(schema);
    bool materialized = false;
    for (const auto& r : rows) {
        auto* v = corvane_brennic_meta_model_meta_view_new_with_names(database, schema_name, r[11].c_str());
        read_view(v, r);
        readings.emplace(r[0], Reading{v, 0, corvane::brennic::catalog::privileges_from_column(r[12])});
        materialized = materialized || r[1] == "m";
        add(views, v);
    }
    // Each read dispatches its rows by relation; the columns of tables and views come in one.
    if (!fill_columns(self, schema_relations(oid, "'r', 'p', 'v', 'm'"), readings, error)) return false;
    const std::string in_tables = schema_relations(oid, "'r', 'p'");
    if (!fill_constraints(self, in_tables, readings, error) || !fill_indexes(self, in_tables, readings, error) ||
        !fill_rules(self, in_tables, readings, error) || !fill_triggers(self, in_tables, readings, error) ||
        !fill_security(self, in_tables, readings, error) ||
        (materialized && !fill_view_grants(self, schema_relations(oid, "'m'"), readings, error)))
        return false;
    settle_privileges(readings);
    for (auto& [relation, reading] : readings) mark_filled(reading.object);
    if (!query(self, kFunctionSelect + "WHERE p.pronamespace = " + oid + "::pg_catalog.oid AND p.prokind IN ('f', 'p') AND " + kOwnRoutine +
                         " ORDER BY p.proname, p.oid",
               rows, error))
        return false;
    GeeArrayList* functions = corvane_brennic_meta_model_meta_schema_get_functions(schema);
    for (const auto& r : rows) {
        auto* f = corvane_brennic_meta_model_meta_function_new_with_names(database, schema_name, r[16].c_str());
        read_function(f, r);
        mark_filled(f);
        add(functions, f);
    }
    return true;
}

gboolean fill_meta_schema(Self* self, CorvaneBrennicMetaModelMetaSchema* schema, gboolean deep, GError** error) {
    Rows rows;
    if (!query(self,
               "SELECT n.oid::text, pg_catalog.pg_get_userbyid(n.nspowner), coalesce(pg_catalog.obj_description(n.oid, 'pg_namespace'), '') "
               "FROM pg_catalog.pg_namespace n WHERE n.nspname = " + lit(name_of(schema)),
               rows, error))
        return FALSE;
    if (rows.empty()) return missing(error, "Schema", sql::quote_ident(name_of(schema)));
    corvane_brennic_meta_model_meta_object_reset(MO(schema));
    std::string oid = rows[0][0];
    set_attr(schema, "OWNER", rows[0][1]);
    corvane_brennic_meta_model_meta_object_set_comment(MO(schema), rows[0][2].c_str());
    if (deep) {
        if (!fill_schema_objects(self, schema, oid, error)) return FALSE;
        mark_filled(schema);
        return TRUE;
    }
    if (!query(self,
               "SELECT c.relname, c.relkind::text, coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), '') "
               "FROM pg_catalog.pg_class c WHERE c.relnamespace = " + oid + "::pg_catalog.oid AND c.relkind IN ('r', 'p', 'v', 'm') AND " +
                   kNotMember + " ORDER BY c.relname",
               rows, error))
        return FALSE;
    const char* database = corvane_brennic_meta_model_meta_object_get_database(MO(schema));
    const char* schema_name = name_of(schema);
    for (const auto& r : rows) {
        if (r[1] == "r" || r[1] == "p") {
            auto* t = corvane_brennic_meta_model_meta_table_new_with_names(database, schema_name, r[0].c_str());
            corvane_brennic_meta_model_meta_object_set_comment(MO(t), r[2].c_str());
            add(corvane_brennic_meta_model_meta_schema_get_tables(schema), t);
        } else {
            auto* v = corvane_brennic_meta_model_meta_view_new_with_names(database, schema_name, r[0].c_str());
            corvane_brennic_meta_model_meta_view_set_materialized(v, r[1] == "m");
            corvane_brennic_meta_model_meta_object_set_comment(MO(v), r[2].c_str());
            add(corvane_brennic_meta_model_meta_schema_get_views(schema), v);
        }
    }
    if (!query(self,
               "SELECT p.proname, p.prokind::text, pg_catalog.oidvectortypes(p.proargtypes), "
               "coalesce(pg_catalog.obj_description(p.oid, 'pg_proc'), '') "
               "FROM pg_catalog.pg_proc p WHERE p.pronamespace = " + oid + "::pg_catalog.oid AND p.prokind IN ('f', 'p') AND " + kOwnRoutine +
                   " ORDER BY p.proname, p.oid",
               rows, error))
        return FALSE;
    for (const auto& r : rows) {
        auto* f = corvane_brennic_meta_model_meta_function_new_with_names(database, schema_name, r[0].c_str());
        corvane_brennic_meta_model_meta_function_set_is_function(f, r[1] == "f");
        set_attr(f, "ARGUMENTS", r[2]);
        corvane_brennic_meta_model_meta_object_set_comment(MO(f), r[3].c_str());
        add(corvane_brennic_meta_model_meta_schema_get_functions(schema), f);
    }
    mark_filled(schema);
    return TRUE;
}

gboolean fill_meta_database(Self* self, CorvaneBrennicMetaModelMetaDatabase* database, gboolean deep, GError** error) {
    Rows rows;
    if (!query(self,
               "SELECT pg_catalog.pg_encoding_to_char(d.encoding), d.datcollate, d.datctype, pg_catalog.pg_get_userbyid(d.datdba), "
               "coalesce(t.spcname, ''), d.datconnlimit::text, d.datallowconn::text, d.datistemplate::text, "
               "coalesce(pg_catalog.shobj_description(d.oid, 'pg_database'), ''), (d.datname = pg_catalog.current_database())::text, "
               "CASE WHEN d.datname = pg_catalog.current_database() THEN "
               "coalesce((SELECT string_agg(extname || '=' || extversion, ',' ORDER BY extname) FROM pg_catalog.pg_extension), '') ELSE '' END "
               "FROM pg_catalog.pg_database d LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = d.dattablespace "
               "WHERE d.datname = " + lit(name_of(database)),
               rows, error))
        return FALSE;
    if (rows.empty()) return missing(error, "Database", sql::quote_ident(name_of(database)));
    corvane_brennic_meta_model_meta_object_reset(MO(database));
    const auto& r = rows.front();
    static const char* keys[] = {"ENCODING", "LC_COLLATE", "LC_CTYPE", "OWNER", "TABLESPACE", "CONNECTION LIMIT", "ALLOW_CONNECTIONS", "IS_TEMPLATE"};
    for (size_t i = 0; i < G_N_ELEMENTS(keys); i++) set_attr(database, keys[i], r[i]);
    // Extensions live inside their database: only the connected one's are in sight (and only there
    // can CREATE EXTENSION change them), so another database gets no EXTENSION at all. Each is
    // listed with the version installed ("name=version,…").
    if (r[9] == "true") set_attr(database, "EXTENSION", r[10]);
    corvane_brennic_meta_model_meta_object_set_comment(MO(database), r[8].c_str());
    // Another database's schemas are out of this session's sight; only its attributes are read.
    if (r[9] == "true") {
        Rows schemas;
        if (!query(self,
                   "SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname NOT LIKE 'pg\\_%' AND nspname <> 'information_schema' "
                   "ORDER BY nspname",
                   schemas, error))
            return FALSE;
        for (const auto& s : schemas) {
            auto* schema = corvane_brennic_meta_model_meta_database_append(database, s[0].c_str());
            gboolean ok = !deep || fill_meta_schema(self, schema, TRUE, error);
            g_object_unref(schema);
            if (!ok) return FALSE;
        }
    }
    mark_filled(database);
    return TRUE;
}

}  // namespace

static void iadaptable_iface_init(CorvaneBrennicContractsDatabaseIAdaptableInterface* iface) {
    iface->fill_meta_database = fill_meta_database;
    iface->fill_meta_schema = fill_meta_schema;
    iface->fill_meta_table = fill_meta_table;
    iface->fill_meta_view = fill_meta_view;
    iface->fill_meta_function = fill_meta_function;
    iface->fill_meta_index = fill_meta_index;
    iface->fill_meta_trigger = fill_meta_trigger;
    iface->fill_meta_role = [](Self* self, CorvaneBrennicMetaModelMetaRole* role, GError** error) -> gboolean {
        return corvane::brennic::pg::fill_role(priv(CORVANE_BRENNIC_SUPPORTS_DATABASE_POSTGRE_SQL_ADAPTER(self))->runner, role, error);
    };
}
