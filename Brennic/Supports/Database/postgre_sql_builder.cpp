#include "Brennic/Supports/Database/postgre_sql_builder.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_unique.hpp"

#include <algorithm>
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

struct _CorvaneBrennicSupportsDatabasePostgreSQLBuilder {
    GObject parent_instance;
};

static void ibuildable_iface_init(CorvaneBrennicContractsDatabaseIBuildableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLBuilder, corvane_brennic_supports_database_postgre_sql_builder,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IBUILDABLE, ibuildable_iface_init))

static void corvane_brennic_supports_database_postgre_sql_builder_class_init(CorvaneBrennicSupportsDatabasePostgreSQLBuilderClass*) {}
static void corvane_brennic_supports_database_postgre_sql_builder_init(CorvaneBrennicSupportsDatabasePostgreSQLBuilder*) {}

CorvaneBrennicSupportsDatabasePostgreSQLBuilder* corvane_brennic_supports_database_postgre_sql_builder_new(void) {
    return static_cast<CorvaneBrennicSupportsDatabasePostgreSQLBuilder*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_BUILDER, nullptr));
}

namespace {

namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
using Self = CorvaneBrennicContractsDatabaseIBuildable;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

std::string name_of(gpointer o) { return corvane_brennic_meta_model_meta_object_get_name(MO(o)); }
std::string comment_of(gpointer o) { return corvane_brennic_meta_model_meta_object_get_comment(MO(o)); }
std::string attr(gpointer o, const char* key) { return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(o)), key); }
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(g_ascii_toupper(c));
    return s;
}
std::string trimmed(const std::string& s) { return std::string(sql::trim(s)); }

// A column list "a, b" or "a,b" as quoted identifiers.
std::string ident_list(const std::string& list) {
    std::string out;
    for (const auto& item : sql::split_list(list)) {
        if (!out.empty()) out += ", ";
        out += sql::ident_from_list_item(item);
    }
    return out;
}

// Only the spellings PostgreSQL knows pass; anything else is left out.
std::string one_of(const std::string& value, std::initializer_list<const char*> allowed) {
    std::string v = upper(trimmed(value));
    for (const char* a : allowed)
        if (v == a) return v;
    return "";
}
std::string deferrable_clause(const std::string& value) {
    std::string v = one_of(value, {"NOT DEFERRABLE", "DEFERRABLE", "DEFERRABLE INITIALLY IMMEDIATE", "DEFERRABLE INITIALLY DEFERRED",
                                   "INITIALLY IMMEDIATE", "INITIALLY DEFERRED"});
    return v.empty() || v == "NOT DEFERRABLE" ? "" : " " + v;
}

// Whether `t` is exactly one quoted identifier, or two joined by a dot ("schema"."name").
bool is_quoted_reference(std::string_view t) {
    size_t i = 0;
    for (int parts = 1; parts <= 2; parts++) {
        if (i >= t.size() || t[i] != '"') return false;
        size_t j = i + 1;
        for (;; j++) {
            if (j >= t.size()) return false;
            if (t[j] != '"') continue;
            if (j + 1 < t.size() && t[j + 1] == '"') { j++; continue; }
            break;
        }
        if (j == i + 1) return false;  // "" names nothing
        i = j + 1;
        if (i == t.size()) return true;
        if (t[i] != '.') return false;
        i++;
    }
    return false;
}

// A collation as the catalogue or the designer gives it: a bare name, or an already quoted,
// possibly qualified one. Anything else is quoted as one name, so it can never add SQL of its own.
std::string collation_ref(const std::string& c) {
    std::string t = trimmed(c);
    return is_quoted_reference(t) ? t : sql::quote_ident(t);
}

// The type text of a column: its raw type, completed with length, scale and dimensions when the
// raw type is bare.
std::string column_type(CorvaneBrennicMetaModelMetaColumn* col) {
    std::string type = trimmed(corvane_brennic_meta_model_meta_column_get_raw_type(col));
    if (type.empty()) type = "text";
    guint64 length = corvane_brennic_meta_model_meta_column_get_length(col);
    guint scale = corvane_brennic_meta_model_meta_column_get_scale(col);
    std::string lower = type;
    for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
    if (type.find('(') == std::string::npos && length > 0) {
        static const char* sized[] = {"varchar", "character varying", "char", "character", "bpchar", "bit", "varbit", "bit varying"};
        static const char* numeric[] = {"numeric", "decimal"};
        if (std::find_if(std::begin(sized), std::end(sized), [&](const char* s) { return lower == s; }) != std::end(sized))
            type += "(" + std::to_string(length) + ")";
        else if (std::find_if(std::begin(numeric), std::end(numeric), [&](const char* s) { return lower == s; }) != std::end(numeric))
            type += "(" + std::to_string(length) + (scale ? ", " + std::to_string(scale) : "") + ")";
    }
    guint dims = corvane_brennic_meta_model_meta_column_get_dimension(col);
    if (type.find('[') == std::string::npos)
        for (guint i = 0; i < dims; i++) type += "[]";
    return type;
}

std::string column_line(CorvaneBrennicMetaModelMetaColumn* col) {
    std::string line = sql::quote_ident(name_of(col)) + " " + column_type(col);
    std::string collation = corvane_brennic_meta_model_meta_column_get_collation(col);
    if (!trimmed(collation).empty()) line += " COLLATE " + collation_ref(collation);
    std::string def = trimmed(corvane_brennic_meta_model_meta_column_get_default_value(col));
    std::string identity = one_of(corvane_brennic_meta_model_meta_column_get_identity(col), {"GENERATED ALWAYS", "GENERATED BY DEFAULT"});
    if (corvane_brennic_meta_model_meta_column_get_not_null(col)) line += " NOT NULL";
    if (!identity.empty()) line += " " + identity + " AS IDENTITY";
    else if (!def.empty() && attr(col, "GENERATED") == "STORED") line += " GENERATED ALWAYS AS (" + def + ") STORED";
    else if (!def.empty()) line += " DEFAULT " + def;
    return line;
}

template <typename T> std::vector<T*> items(GeeArrayList* list) {
    std::vector<T*> out;
    for (gint i = 0; i < meta::size_of(list); i++) out.push_back(static_cast<T*>(meta::item_at(list, i)));
    return out;
}

std::string constraint_head(gpointer obj) {
    std::string name = trimmed(name_of(obj));
    return name.empty() ? "" : "CONSTRAINT " + sql::quote_ident(name) + " ";
}

std::string index_tail(const std::string& include, const std::string& with, const std::string& space, bool constraint) {
    std::string out;
    if (!trimmed(include).empty()) out += " INCLUDE (" + ident_list(include) + ")";
    if (!trimmed(with).empty()) out += " WITH (" + trimmed(with) + ")";
    if (!trimmed(space).empty()) out += (constraint ? " USING INDEX TABLESPACE " : " TABLESPACE ") + sql::quote_ident(trimmed(space));
    return out;
}

std::string constraint_line(gpointer obj, const std::string& schema) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(obj)) {
        auto* c = CORVANE_BRENNIC_META_MODEL_META_CHECK(obj);
        std::string expr = trimmed(corvane_brennic_meta_model_meta_check_get_check(c));
        if (expr.empty()) return "";
        // PostgreSQL refuses DEFERRABLE on a check; it is left out.
        return constraint_head(obj) + "CHECK (" + expr + ")" + (corvane_brennic_meta_model_meta_check_get_no_inherit(c) ? " NO INHERIT" : "");
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(obj)) {
        auto* u = CORVANE_BRENNIC_META_MODEL_META_UNIQUE(obj);
        std::string cols = ident_list(corvane_brennic_meta_model_meta_unique_get_columns(u));
        if (cols.empty()) return "";
        return constraint_head(obj) + "UNIQUE (" + cols + ")" +
               index_tail(corvane_brennic_meta_model_meta_unique_get_include(u), corvane_brennic_meta_model_meta_unique_get_with(u),
                          corvane_brennic_meta_model_meta_unique_get_table_space(u), true) +
               deferrable_clause(corvane_brennic_meta_model_meta_unique_get_deferrable(u));
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(obj)) {
        auto* f = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(obj);
        std::string local = ident_list(corvane_brennic_meta_model_meta_foreign_key_get_local_columns(f));
        std::string refer = ident_list(corvane_brennic_meta_model_meta_foreign_key_get_refer_columns(f));
        std::string table = trimmed(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(f));
        if (local.empty() || table.empty()) return "";
        std::string rschema = corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(f);
        if (rschema.empty()) rschema = schema;
        std::string line = constraint_head(obj) + "FOREIGN KEY (" + local + ") REFERENCES " + sql::quote_qualified(rschema, table);
        if (!refer.empty()) line += " (" + refer + ")";
        if (one_of(corvane_brennic_meta_model_meta_foreign_key_get_match_method(f), {"FULL"}) == "FULL") line += " MATCH FULL";
        static const std::initializer_list<const char*> actions = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};
        std::string on_update = one_of(corvane_brennic_meta_model_meta_foreign_key_get_update_action(f), actions);
        std::string on_delete = one_of(corvane_brennic_meta_model_meta_foreign_key_get_delete_action(f), actions);
        if (!on_update.empty() && on_update != "NO ACTION") line += " ON UPDATE " + on_update;
        if (!on_delete.empty() && on_delete != "NO ACTION") line += " ON DELETE " + on_delete;
        return line + deferrable_clause(corvane_brennic_meta_model_meta_foreign_key_get_deferrable(f));
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(obj)) {
        auto* x = CORVANE_BRENNIC_META_MODEL_META_EXCLUDE(obj);
        std::string elements = trimmed(corvane_brennic_meta_model_meta_exclude_get_elements(x));
        if (elements.empty()) return "";
        std::string method = trimmed(corvane_brennic_meta_model_meta_exclude_get_index_method(x));
        std::string line = constraint_head(obj) + "EXCLUDE" + (method.empty() ? "" : " USING " + sql::quote_ident(method)) + " (" +
                           elements + ")" +
                           index_tail(corvane_brennic_meta_model_meta_exclude_get_include(x), corvane_brennic_meta_model_meta_exclude_get_with(x),
                                      corvane_brennic_meta_model_meta_exclude_get_table_space(x), true);
        std::string where = trimmed(corvane_brennic_meta_model_meta_exclude_get_where(x));
        if (!where.empty()) line += " WHERE (" + where + ")";
        return line + deferrable_clause(corvane_brennic_meta_model_meta_exclude_get_deferrable(x));
    }
    return "";
}

// Primary-key columns in key order: the recorded order where it names the flagged columns,
// the column order otherwise.
std::vector<std::string> primary_key(CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<std::string> flagged;
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
        if (corvane_brennic_meta_model_meta_column_get_is_primary_key(col)) flagged.push_back(name_of(col));
    std::vector<std::string> recorded;
    for (const auto& item : sql::split_list(attr(table, "PRIMARY"))) {
        std::string q = sql::ident_from_list_item(item);
        // Back from the quoted form to the name.
        std::string name;
        for (size_t i = 1; i + 1 < q.size(); i++) {
            name.push_back(q[i]);
            if (q[i] == '"') i++;
        }
        recorded.push_back(name);
    }
    auto sorted_a = flagged, sorted_b = recorded;
    std::sort(sorted_a.begin(), sorted_a.end());
    std::sort(sorted_b.begin(), sorted_b.end());
    return sorted_a == sorted_b ? recorded : flagged;
}

gchar* build_table(Self*, CorvaneBrennicMetaModelMetaTable* table, gboolean complete) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(table));
    const std::string qname = sql::quote_qualified(schema, name_of(table));
    GeeHashMap* options = corvane_brennic_meta_model_meta_table_get_options(table);
    std::vector<std::string> lines;
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
        lines.push_back(column_line(col));
    auto pk = primary_key(table);
    if (!pk.empty()) {
        std::string cols;
        for (const auto& c : pk) cols += (cols.empty() ? "" : ", ") + sql::quote_ident(c);
        std::string pk_name = trimmed(attr(table, "PRIMARY_NAME"));
        lines.push_back((pk_name.empty() ? "" : "CONSTRAINT " + sql::quote_ident(pk_name) + " ") + "PRIMARY KEY (" + cols + ")");
    }
    for (auto* obj : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table))) {
        std::string line = constraint_line(obj, schema);
        if (!line.empty()) lines.push_back(line);
    }
    std::string flag = one_of(meta::map_get(options, "FLAG"), {"TEMPORARY", "UNLOGGED"});
    std::string text = "CREATE " + (flag.empty() ? "" : flag + " ") + "TABLE " + qname + " (";
    for (size_t i = 0; i < lines.size(); i++) text += (i ? ",\n  " : "\n  ") + lines[i];
    text += lines.empty() ? ")" : "\n)";
    if (std::string inherits = trimmed(meta::map_get(options, "INHERITS")); !inherits.empty()) text += " INHERITS (" + inherits + ")";
    if (std::string part = trimmed(meta::map_get(options, "PARTITION")); !part.empty()) {
        std::string keys = trimmed(meta::map_get(options, "PARTITION_KEYS"));
        text += " PARTITION BY " + part + (keys.empty() ? "" : " (" + keys + ")");
    }
    if (std::string with = trimmed(meta::map_get(options, "WITH_ARGUMENTS")); !with.empty()) text += " WITH (" + with + ")";
    if (std::string commit = one_of(meta::map_get(options, "COMMIT"), {"PRESERVE ROWS", "DELETE ROWS", "DROP"});
        !commit.empty() && flag == "TEMPORARY")
        text += " ON COMMIT " + commit;
    if (std::string space = trimmed(meta::map_get(options, "TABLESPACE")); !space.empty()) text += " TABLESPACE " + sql::quote_ident(space);
    text += ";\n";
    // A partition is built as a table of its own and attached to its parent with its bound, the
    // way the server itself describes one.
    std::string parent = trimmed(meta::map_get(options, "PARTITION_OF")), bound = trimmed(meta::map_get(options, "PARTITION_BOUND"));
    if (!parent.empty() && !bound.empty()) text += "ALTER TABLE " + parent + " ATTACH PARTITION " + qname + " " + bound + ";\n";
    if (complete) {
        if (std::string owner = trimmed(meta::map_get(options, "OWNER")); !owner.empty())
            text += "ALTER TABLE " + qname + " OWNER TO " + sql::quote_ident(owner) + ";\n";
        if (std::string c = comment_of(table); !c.empty()) text += "COMMENT ON TABLE " + qname + " IS " + sql::quote_literal(c) + ";\n";
        for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
            if (std::string c = comment_of(col); !c.empty())
                text += "COMMENT ON COLUMN " + qname + "." + sql::quote_ident(name_of(col)) + " IS " + sql::quote_literal(c) + ";\n";
        for (auto* obj : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table)))
            if (std::string c = comment_of(obj); !c.empty() && !trimmed(name_of(obj)).empty())
                text += "COMMENT ON CONSTRAINT " + sql::quote_ident(name_of(obj)) + " ON " + qname + " IS " + sql::quote_literal(c) + ";\n";
        for (auto* ix : items<CorvaneBrennicMetaModelMetaIndex>(corvane_brennic_meta_model_meta_table_get_indexes(table))) {
            std::string elements;
            for (const auto& e : meta::strings_of(corvane_brennic_meta_model_meta_index_get_columns(ix)))
                if (!trimmed(e).empty()) elements += (elements.empty() ? "" : ", ") + trimmed(e);
            if (elements.empty()) continue;
            std::string method = trimmed(corvane_brennic_meta_model_meta_index_get_method(ix));
            std::string name = trimmed(name_of(ix));
            text += std::string("CREATE ") + (one_of(corvane_brennic_meta_model_meta_index_get_kind(ix), {"UNIQUE"}) == "UNIQUE" ? "UNIQUE " : "") +
                    "INDEX " + (corvane_brennic_meta_model_meta_index_get_is_concurrent(ix) ? "CONCURRENTLY " : "") +
                    (name.empty() ? "" : sql::quote_ident(name) + " ") + "ON " +
                    (corvane_brennic_meta_model_meta_index_get_is_only(ix) ? "ONLY " : "") + qname +
                    (method.empty() ? "" : " USING " + sql::quote_ident(method)) + " (" + elements + ")" +
                    index_tail(corvane_brennic_meta_model_meta_index_get_include(ix), corvane_brennic_meta_model_meta_index_get_with(ix),
                               corvane_brennic_meta_model_meta_index_get_table_space(ix), false);
            if (std::string where = trimmed(corvane_brennic_meta_model_meta_index_get_where(ix)); !where.empty()) text += " WHERE " + where;
            text += ";\n";
            if (std::string c = comment_of(ix); !c.empty() && !name.empty())
                text += "COMMENT ON INDEX " + sql::quote_qualified(schema, name) + " IS " + sql::quote_literal(c) + ";\n";
        }
    }
    return g_strdup(text.c_str());
}

gchar* build_view(Self*, CorvaneBrennicMetaModelMetaView* view) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(view));
    const std::string qname = sql::quote_qualified(schema, name_of(view));
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(view);
    std::string body = trimmed(corvane_brennic_meta_model_meta_view_get_definition(view));
    while (!body.empty() && body.back() == ';') body = trimmed(body.substr(0, body.size() - 1));
    std::string text = std::string("CREATE ") + (materialized ? "MATERIALIZED VIEW " : "VIEW ") + qname;
    if (materialized) {
        if (std::string ff = trimmed(attr(view, "FILLFACTOR")); sql::is_number(ff)) text += " WITH (fillfactor = " + ff + ")";
        if (std::string space = trimmed(attr(view, "TABLESPACE")); !space.empty()) text += " TABLESPACE " + sql::quote_ident(space);
    }
    text += " AS\n" + body;
    if (materialized) {
        text += attr(view, "WITHDATA") == "false" ? "\nWITH NO DATA" : "\nWITH DATA";
    } else if (std::string check = one_of(attr(view, "CHECK"), {"LOCAL", "CASCADED"}); !check.empty()) {
        text += "\nWITH " + check + " CHECK OPTION";
    }
    text += ";\n";
    if (std::string owner = trimmed(attr(view, "OWNER")); !owner.empty())
        text += std::string("ALTER ") + (materialized ? "MATERIALIZED VIEW " : "VIEW ") + qname + " OWNER TO " + sql::quote_ident(owner) + ";\n";
    if (std::string c = comment_of(view); !c.empty())
        text += std::string("COMMENT ON ") + (materialized ? "MATERIALIZED VIEW " : "VIEW ") + qname + " IS " + sql::quote_literal(c) + ";\n";
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_view_get_columns(view)))
        if (std::string c = comment_of(col); !c.empty())
            text += "COMMENT ON COLUMN " + qname + "." + sql::quote_ident(name_of(col)) + " IS " + sql::quote_literal(c) + ";\n";
    return g_strdup(text.c_str());
}

// ---- Schemas and databases: statement lists ------------------------------------------------------

using Statements = std::vector<std::string>;

gchar** to_list(const Statements& list) {
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

gchar** refuse(GError** error, const char* format, ...) G_GNUC_PRINTF(2, 3);
gchar** refuse(GError** error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    gchar* message = g_strdup_vprintf(format, args);
    va_end(args);
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -2, message);
    g_free(message);
    return nullptr;
}

bool has_attr(gpointer o, const char* key) { return meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(o)), key); }

// A comment as the server keeps it: trailing and leading white space is not a change of its own.
std::string comment_text(gpointer o) { return trimmed(comment_of(o)); }
std::string comment_statement(const char* kind, const std::string& qname, const std::string& comment) {
    return std::string("COMMENT ON ") + kind + " " + qname + " IS " + (comment.empty() ? "NULL" : sql::quote_literal(comment));
}

// A whole number as the server reads an integer option ("" when the text is none).
std::string whole_number(const std::string& text) {
    std::string t = trimmed(text);
    if (!sql::is_number(t) || t.find_first_of(".eE") != std::string::npos) return "";
    return t;
}
// "TRUE", "FALSE" or "" for anything else.
std::string boolean_word(const std::string& text) {
    std::string v = upper(trimmed(text));
    return v == "TRUE" || v == "FALSE" ? v : "";
}

gchar** build_schema(Self*, CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete, GError** error) {
    const std::string name = name_of(schema);
    if (trimmed(name).empty()) return refuse(error, "The schema has no name.");
    const std::string qname = sql::quote_ident(name);
    Statements list{"CREATE SCHEMA " + qname};
    if (complete) {
        if (std::string owner = trimmed(attr(schema, "OWNER")); !owner.empty())
            list.push_back("ALTER SCHEMA " + qname + " OWNER TO " + sql::quote_ident(owner));
        if (!comment_text(schema).empty()) list.push_back(comment_statement("SCHEMA", qname, comment_of(schema)));
    }
    return to_list(list);
}

gchar** alter_schema(Self*, CorvaneBrennicMetaModelMetaSchema* loaded, CorvaneBrennicMetaModelMetaSchema* edited, GError** error) {
    const std::string old_name = name_of(loaded);
    const std::string name = name_of(edited);
    if (trimmed(name).empty()) return refuse(error, "The schema has no name.");
    const std::string qname = sql::quote_ident(name);
    Statements list;
    if (name != old_name) list.push_back("ALTER SCHEMA " + sql::quote_ident(old_name) + " RENAME TO " + qname);
    if (std::string owner = trimmed(attr(edited, "OWNER")); !owner.empty() && owner != trimmed(attr(loaded, "OWNER")))
        list.push_back("ALTER SCHEMA " + qname + " OWNER TO " + sql::quote_ident(owner));
    if (std::string c = comment_text(edited); c != comment_text(loaded))
        list.push_back(comment_statement("SCHEMA", qname, c.empty() ? c : comment_of(edited)));
    return to_list(list);
}

gchar** create_database(Self*, CorvaneBrennicMetaModelMetaDatabase* database, gboolean complete, GError** error) {
    const std::string name = name_of(database);
    if (trimmed(name).empty()) return refuse(error, "The database has no name.");
    const std::string qname = sql::quote_ident(name);
    std::string options;
    auto option = [&](const char* key, const std::string& value) { options += std::string(" ") + key + " " + value; };
    if (std::string owner = trimmed(attr(database, "OWNER")); !owner.empty()) option("OWNER", sql::quote_ident(owner));
    std::string templ = trimmed(attr(database, "TEMPLATE"));
    if (templ.empty() && complete) templ = "template0";
    if (!templ.empty()) option("TEMPLATE", sql::quote_ident(templ));
    if (std::string encoding = trimmed(attr(database, "ENCODING")); !encoding.empty()) option("ENCODING", sql::quote_literal(encoding));
    if (std::string collate = trimmed(attr(database, "LC_COLLATE")); !collate.empty()) option("LC_COLLATE", sql::quote_literal(collate));
    if (std::string ctype = trimmed(attr(database, "LC_CTYPE")); !ctype.empty()) option("LC_CTYPE", sql::quote_literal(ctype));
    if (std::string space = trimmed(attr(database, "TABLESPACE")); !space.empty()) option("TABLESPACE", sql::quote_ident(space));
    // The server's defaults are left out: connections allowed, no limit, no template.
    if (boolean_word(attr(database, "ALLOW_CONNECTIONS")) == "FALSE") option("ALLOW_CONNECTIONS", "FALSE");
    if (std::string limit = trimmed(attr(database, "CONNECTION LIMIT")); !limit.empty() && limit != "-1") {
        if (whole_number(limit).empty()) return refuse(error, "The connection limit \"%s\" is not a whole number.", limit.c_str());
        option("CONNECTION LIMIT", limit);
    }
    if (boolean_word(attr(database, "IS_TEMPLATE")) == "TRUE") option("IS_TEMPLATE", "TRUE");
    Statements list{"CREATE DATABASE " + qname + (options.empty() ? "" : " WITH" + options)};
    if (complete)
        if (!comment_text(database).empty()) list.push_back(comment_statement("DATABASE", qname, comment_of(database)));
    return to_list(list);
}

// The items of an EXTENSION text ("name=version,name"): name and version, in order, each name once.
std::vector<std::pair<std::string, std::string>> extensions_of(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    gchar** items = g_strsplit(text.c_str(), ",", -1);
    for (gchar** item = items; *item; item++) {
        std::string piece = *item;
        size_t eq = piece.find('=');
        std::string name = trimmed(piece.substr(0, eq));
        std::string version = eq == std::string::npos ? "" : trimmed(piece.substr(eq + 1));
        if (name.empty()) continue;
        if (std::none_of(out.begin(), out.end(), [&](const auto& e) { return e.first == name; })) out.emplace_back(name, version);
    }
    g_strfreev(items);
    return out;
}

gchar** alter_database(Self*, CorvaneBrennicMetaModelMetaDatabase* loaded, CorvaneBrennicMetaModelMetaDatabase* edited, GError** error) {
    const std::string old_name = name_of(loaded);
    const std::string name = name_of(edited);
    if (trimmed(name).empty()) return refuse(error, "The database has no name.");
    // Fixed when the database was created: a different value is refused, never left out silently.
    static const struct { const char* key; const char* what; } fixed[] = {
        {"ENCODING", "character set"}, {"LC_COLLATE", "collation"}, {"LC_CTYPE", "character classification"}, {"TEMPLATE", "template"}};
    for (const auto& f : fixed) {
        std::string value = trimmed(attr(edited, f.key));
        if (!value.empty() && value != trimmed(attr(loaded, f.key)))
            return refuse(error, "The %s of an existing database cannot be changed (database %s).", f.what, sql::quote_ident(old_name).c_str());
    }
    const std::string qname = sql::quote_ident(name);
    Statements list;
    if (name != old_name) list.push_back("ALTER DATABASE " + sql::quote_ident(old_name) + " RENAME TO " + qname);
    if (std::string owner = trimmed(attr(edited, "OWNER")); !owner.empty() && owner != trimmed(attr(loaded, "OWNER")))
        list.push_back("ALTER DATABASE " + qname + " OWNER TO " + sql::quote_ident(owner));
    std::string options;
    if (std::string allow = boolean_word(attr(edited, "ALLOW_CONNECTIONS")); !allow.empty() && allow != boolean_word(attr(loaded, "ALLOW_CONNECTIONS")))
        options += " ALLOW_CONNECTIONS " + allow;
    if (std::string text = trimmed(attr(edited, "CONNECTION LIMIT")); !text.empty()) {
        std::string limit = whole_number(text);
        if (limit.empty()) return refuse(error, "The connection limit \"%s\" is not a whole number.", text.c_str());
        if (limit != whole_number(attr(loaded, "CONNECTION LIMIT"))) options += " CONNECTION LIMIT " + limit;
    }
    if (std::string is_template = boolean_word(attr(edited, "IS_TEMPLATE")); !is_template.empty() && is_template != boolean_word(attr(loaded, "IS_TEMPLATE")))
        options += " IS_TEMPLATE " + is_template;
    if (!options.empty()) list.push_back("ALTER DATABASE " + qname + " WITH" + options);
    if (std::string space = trimmed(attr(edited, "TABLESPACE")); !space.empty() && space != trimmed(attr(loaded, "TABLESPACE")))
        list.push_back("ALTER DATABASE " + qname + " SET TABLESPACE " + sql::quote_ident(space));
    if (std::string c = comment_text(edited); c != comment_text(loaded))
        list.push_back(comment_statement("DATABASE", qname, c.empty() ? c : comment_of(edited)));
    if (has_attr(edited, "EXTENSION")) {
        auto wanted = extensions_of(attr(edited, "EXTENSION"));
        if (!has_attr(loaded, "EXTENSION")) {
            if (!wanted.empty())
                return refuse(error, "The extensions of database %s can only be changed through a connection to it.",
                              sql::quote_ident(old_name).c_str());
        } else {
            auto present = extensions_of(attr(loaded, "EXTENSION"));
            auto in = [](const auto& items, const std::string& n) {
                return std::any_of(items.begin(), items.end(), [&](const auto& e) { return e.first == n; });
            };
            for (const auto& [ext, version] : wanted)
                if (!in(present, ext))
                    list.push_back("CREATE EXTENSION " + sql::quote_ident(ext) + (version.empty() ? "" : " VERSION " + sql::quote_literal(version)));
            for (const auto& [ext, version] : present)
                if (!in(wanted, ext)) list.push_back("DROP EXTENSION " + sql::quote_ident(ext));
        }
    }
    return to_list(list);
}

}  // namespace

static void ibuildable_iface_init(CorvaneBrennicContractsDatabaseIBuildableInterface* iface) {
    iface->build_table = build_table;
    iface->build_view = build_view;
    iface->build_schema = build_schema;
    iface->create_database = create_database;
    iface->alter_schema = alter_schema;
    iface->alter_database = alter_database;
}
