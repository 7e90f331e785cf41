#include "Brennic/Supports/Database/postgre_sql_builder.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_ddl.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/table_diff.hpp"
#include "Brennic/Transform/view_diff.hpp"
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
namespace ddl = corvane::brennic::ddl;
namespace transform = corvane::brennic::transform;
using Self = CorvaneBrennicContractsDatabaseIBuildable;
using ddl::attr;
using ddl::comment_of;
using ddl::items;
using ddl::name_of;
using ddl::one_of;
using ddl::trimmed;
using ddl::upper;
using Statements = std::vector<std::string>;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

gchar** to_strv(const Statements& list) {
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

std::string comment_value(const std::string& comment) { return comment.empty() ? "NULL" : sql::quote_literal(comment); }

std::string index_tail(const std::string& include, const std::string& with, const std::string& space) {
    std::string out;
    if (!trimmed(include).empty()) out += " INCLUDE (" + ddl::ident_list(include) + ")";
    if (!trimmed(with).empty()) out += " WITH (" + trimmed(with) + ")";
    if (!trimmed(space).empty()) out += " TABLESPACE " + sql::quote_ident(trimmed(space));
    return out;
}

std::string primary_key_line(CorvaneBrennicMetaModelMetaTable* table) {
    auto pk = ddl::primary_key(table);
    if (pk.empty()) return "";
    std::string cols;
    for (const auto& c : pk) cols += (cols.empty() ? "" : ", ") + sql::quote_ident(c);
    std::string pk_name = trimmed(attr(table, "PRIMARY_NAME"));
    return (pk_name.empty() ? "" : "CONSTRAINT " + sql::quote_ident(pk_name) + " ") + "PRIMARY KEY (" + cols + ")";
}

gchar** build_table(Self*, CorvaneBrennicMetaModelMetaTable* table, gboolean complete) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(table));
    const std::string qname = sql::quote_qualified(schema, name_of(table));
    GeeHashMap* options = corvane_brennic_meta_model_meta_table_get_options(table);
    std::vector<std::string> lines;
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
        lines.push_back(ddl::column_line(col));
    if (std::string pk = primary_key_line(table); !pk.empty()) lines.push_back(pk);
    for (auto* obj : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table))) {
        std::string body = ddl::constraint_body(obj, schema);
        if (!body.empty()) lines.push_back(ddl::constraint_head(obj) + body);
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
    Statements out{text};
    // A partition is built as a table of its own and attached to its parent with its bound, the
    // way the server itself describes one.
    std::string parent = trimmed(meta::map_get(options, "PARTITION_OF")), bound = trimmed(meta::map_get(options, "PARTITION_BOUND"));
    if (!parent.empty() && !bound.empty()) out.push_back("ALTER TABLE " + parent + " ATTACH PARTITION " + qname + " " + bound);
    if (complete) {
        if (std::string owner = trimmed(meta::map_get(options, "OWNER")); !owner.empty())
            out.push_back("ALTER TABLE " + qname + " OWNER TO " + sql::quote_ident(owner));
        if (std::string c = comment_of(table); !c.empty()) out.push_back("COMMENT ON TABLE " + qname + " IS " + sql::quote_literal(c));
        for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
            if (std::string c = comment_of(col); !c.empty())
                out.push_back("COMMENT ON COLUMN " + qname + "." + sql::quote_ident(name_of(col)) + " IS " + sql::quote_literal(c));
        for (auto* obj : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table)))
            if (std::string c = comment_of(obj); !c.empty() && !trimmed(name_of(obj)).empty())
                out.push_back("COMMENT ON CONSTRAINT " + sql::quote_ident(name_of(obj)) + " ON " + qname + " IS " + sql::quote_literal(c));
        for (auto* ix : items<CorvaneBrennicMetaModelMetaIndex>(corvane_brennic_meta_model_meta_table_get_indexes(table))) {
            std::string elements;
            for (const auto& e : meta::strings_of(corvane_brennic_meta_model_meta_index_get_columns(ix)))
                if (!trimmed(e).empty()) elements += (elements.empty() ? "" : ", ") + trimmed(e);
            if (elements.empty()) continue;
            std::string method = trimmed(corvane_brennic_meta_model_meta_index_get_method(ix));
            std::string name = trimmed(name_of(ix));
            std::string line = std::string("CREATE ") +
                               (one_of(corvane_brennic_meta_model_meta_index_get_kind(ix), {"UNIQUE"}) == "UNIQUE" ? "UNIQUE " : "") +
                               "INDEX " + (corvane_brennic_meta_model_meta_index_get_is_concurrent(ix) ? "CONCURRENTLY " : "") +
                               (name.empty() ? "" : sql::quote_ident(name) + " ") + "ON " +
                               (corvane_brennic_meta_model_meta_index_get_is_only(ix) ? "ONLY " : "") + qname +
                               (method.empty() ? "" : " USING " + sql::quote_ident(method)) + " (" + elements + ")" +
                               index_tail(corvane_brennic_meta_model_meta_index_get_include(ix), corvane_brennic_meta_model_meta_index_get_with(ix),
                                          corvane_brennic_meta_model_meta_index_get_table_space(ix));
            if (std::string where = trimmed(corvane_brennic_meta_model_meta_index_get_where(ix)); !where.empty()) line += " WHERE " + where;
            out.push_back(line);
            if (std::string c = comment_of(ix); !c.empty() && !name.empty())
                out.push_back("COMMENT ON INDEX " + sql::quote_qualified(schema, name) + " IS " + sql::quote_literal(c));
        }
    }
    return to_strv(out);
}

// ---- patch_table -----------------------------------------------------------------------------------

GQuark refusal_quark() { return g_quark_from_static_string("PostgreSQL"); }

bool refuse(GError** error, const std::string& message) {
    g_set_error_literal(error, refusal_quark(), -2, message.c_str());
    return false;
}
gchar** refused(GError** error, const std::string& message) {
    refuse(error, message);
    return nullptr;
}

std::string shown(const std::string& name) { return sql::quote_ident(name); }

// Column renames, going through temporary names where one rename's new name is another renamed
// column's old one (two columns trading names).
void rename_columns(const std::string& alter, const std::vector<const transform::ColumnPair*>& renames, Statements& out) {
    std::vector<std::string> olds;
    for (auto* r : renames) olds.push_back(name_of(r->before.get()));
    bool crossing = false;
    for (auto* r : renames)
        if (std::find(olds.begin(), olds.end(), name_of(r->after.get())) != olds.end()) crossing = true;
    if (!crossing) {
        for (auto* r : renames)
            out.push_back(alter + "RENAME COLUMN " + shown(name_of(r->before.get())) + " TO " + shown(name_of(r->after.get())));
        return;
    }
    for (size_t i = 0; i < renames.size(); i++)
        out.push_back(alter + "RENAME COLUMN " + shown(olds[i]) + " TO " + shown("corvane renaming " + std::to_string(i + 1)));
    for (size_t i = 0; i < renames.size(); i++)
        out.push_back(alter + "RENAME COLUMN " + shown("corvane renaming " + std::to_string(i + 1)) + " TO " +
                      shown(name_of(renames[i]->after.get())));
}

bool alter_column(const std::string& alter, const std::string& qname, const transform::ColumnPair& pair, Statements& out,
                  GError** error) {
    auto* before = pair.before.get();
    auto* after = pair.after.get();
    const std::string name = name_of(after);
    const std::string column = alter + "ALTER COLUMN " + shown(name) + " ";
    if (pair.changes & transform::kColumnGenerated)
        return refuse(error, "The expression of the generated column " + shown(name) +
                                 " cannot be changed: PostgreSQL can only drop the column and add it again.");
    const std::string old_identity = ddl::identity_of(before);
    const std::string new_identity = ddl::identity_of(after);
    const std::string old_default = trimmed(corvane_brennic_meta_model_meta_column_get_default_value(before));
    const std::string new_default = trimmed(corvane_brennic_meta_model_meta_column_get_default_value(after));
    const bool identity_added = old_identity.empty() && !new_identity.empty();
    if ((pair.changes & transform::kColumnIdentity) && new_identity.empty()) out.push_back(column + "DROP IDENTITY");
    if (!old_default.empty() && ((pair.changes & transform::kColumnDefault) || identity_added)) out.push_back(column + "DROP DEFAULT");
    if (pair.changes & (transform::kColumnType | transform::kColumnCollation)) {
        std::string type = ddl::column_type(after);
        std::string line = column + "TYPE " + type;
        std::string collation = corvane_brennic_meta_model_meta_column_get_collation(after);
        if (!trimmed(collation).empty()) line += " COLLATE " + ddl::collation_ref(collation);
        if (pair.changes & transform::kColumnType) line += " USING " + shown(name) + "::" + type;
        out.push_back(line);
    }
    if (pair.changes & transform::kColumnNotNull) out.push_back(column + (ddl::effective_not_null(after) ? "SET NOT NULL" : "DROP NOT NULL"));
    if ((pair.changes & transform::kColumnDefault) && !new_default.empty()) out.push_back(column + "SET DEFAULT " + new_default);
    if (identity_added) out.push_back(column + "ADD " + new_identity + " AS IDENTITY");
    else if ((pair.changes & transform::kColumnIdentity) && !new_identity.empty()) out.push_back(column + "SET " + new_identity);
    if (pair.changes & transform::kColumnComment)
        out.push_back("COMMENT ON COLUMN " + qname + "." + shown(name) + " IS " + comment_value(comment_of(after)));
    return true;
}

gchar** patch_table(Self*, CorvaneBrennicTransformTablePatch* patch, GError** error) {
    const transform::TableDiff& diff = transform::diff_of(patch);
    auto* catalog = diff.catalog.get();
    auto* edited = diff.edited.get();
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(edited));
    const std::string qname = sql::quote_qualified(corvane_brennic_meta_model_meta_object_get_schema(MO(catalog)), name_of(catalog));
    const std::string alter = "ALTER TABLE " + qname + " ";
    Statements out;

    // What cannot be written is refused before anything is.
    for (const auto& c : diff.columns) {
        if (c.after && trimmed(name_of(c.after.get())).empty())
            return refused(error, c.before ? "The column " + shown(name_of(c.before.get())) + " has no name." : "A new column has no name.");
    }
    for (const auto& c : diff.constraints) {
        if (!c.after || (c.before && !(c.changes & transform::kPartDefinition))) continue;
        const std::string name = trimmed(name_of(c.after.get()));
        if (!ddl::constraint_body(c.after.get(), schema, &diff.stale_renames).empty()) continue;
        // A row left wholly empty adds nothing; anything else must define the constraint.
        if (!c.before && name.empty() && comment_of(c.after.get()).empty()) continue;
        std::string kind = ddl::constraint_kind(c.after.get());
        kind[0] = g_ascii_toupper(kind[0]);
        return refused(error, (name.empty() ? "A new " + std::string(ddl::constraint_kind(c.after.get())) : kind + " " + shown(name)) +
                                  " has nothing to define it.");
    }
    for (const auto& c : diff.constraints)
        if (c.before && c.after && (c.changes & transform::kPartRenamed) && trimmed(name_of(c.after.get())).empty()) {
            std::string kind = ddl::constraint_kind(c.after.get());
            kind[0] = g_ascii_toupper(kind[0]);
            return refused(error, kind + " " + shown(name_of(c.before.get())) + " has no name.");
        }

    // 1. Constraints that go or change, then the key.
    for (const auto& c : diff.constraints)
        if (c.before && (!c.after || (c.changes & transform::kPartDefinition)))
            out.push_back(alter + "DROP CONSTRAINT " + shown(name_of(c.before.get())));
    const std::string old_key = trimmed(attr(catalog, "PRIMARY_NAME"));
    if (diff.primary_changed && !ddl::primary_key(catalog).empty() && !old_key.empty())
        out.push_back(alter + "DROP CONSTRAINT " + shown(old_key));
    // 2. Columns that go.
    for (const auto& c : diff.columns)
        if (c.before && !c.after) out.push_back(alter + "DROP COLUMN " + shown(name_of(c.before.get())));
    // 3. Columns under new names.
    std::vector<const transform::ColumnPair*> renames;
    for (const auto& c : diff.columns)
        if (c.before && c.after && (c.changes & transform::kColumnRenamed)) renames.push_back(&c);
    rename_columns(alter, renames, out);
    // 4. New columns.
    for (const auto& c : diff.columns) {
        if (c.before || !c.after) continue;
        out.push_back(alter + "ADD COLUMN " + ddl::column_line(c.after.get()));
        if (std::string comment = comment_of(c.after.get()); !comment.empty())
            out.push_back("COMMENT ON COLUMN " + qname + "." + shown(name_of(c.after.get())) + " IS " + sql::quote_literal(comment));
    }
    // 5. Changed columns.
    for (const auto& c : diff.columns)
        if (c.before && c.after && (c.changes & ~transform::kColumnRenamed))
            if (!alter_column(alter, qname, c, out, error)) return nullptr;
    // 6. The key.
    if (diff.primary_changed) {
        if (std::string line = primary_key_line(edited); !line.empty()) out.push_back(alter + "ADD " + line);
    } else if (diff.primary_renamed) {
        out.push_back(alter + "RENAME CONSTRAINT " + shown(old_key) + " TO " + shown(trimmed(attr(edited, "PRIMARY_NAME"))));
    }
    // 7. Constraints under new names, new and changed constraints, comments.
    for (const auto& c : diff.constraints)
        if (c.before && c.after && (c.changes & transform::kPartRenamed) && !(c.changes & transform::kPartDefinition))
            out.push_back(alter + "RENAME CONSTRAINT " + shown(name_of(c.before.get())) + " TO " + shown(name_of(c.after.get())));
    for (const auto& c : diff.constraints) {
        if (!c.after) continue;
        const std::string name = trimmed(name_of(c.after.get()));
        const bool added = !c.before || (c.changes & transform::kPartDefinition);
        if (added) {
            std::string body = ddl::constraint_body(c.after.get(), schema, &diff.stale_renames);
            if (body.empty()) continue;  // an empty new row
            out.push_back(alter + "ADD " + ddl::constraint_head(c.after.get()) + body);
        }
        const std::string comment = comment_of(c.after.get());
        if (!name.empty() && ((added && !comment.empty()) || (!added && (c.changes & transform::kPartComment))))
            out.push_back("COMMENT ON CONSTRAINT " + shown(name) + " ON " + qname + " IS " + comment_value(comment));
    }
    // 8. The table's comment.
    if (diff.comment_changed) out.push_back("COMMENT ON TABLE " + qname + " IS " + comment_value(comment_of(edited)));
    return to_strv(out);
}

// "WITH (name = 'value', ...)" for options, or "". Names are quoted as identifiers and values as
// literals, so text from the attribute map never becomes SQL of its own.
std::string with_clause(const transform::Options& options) {
    std::string out;
    for (const auto& [name, value] : options) out += (out.empty() ? "" : ", ") + sql::quote_ident(name) + " = " + sql::quote_literal(value);
    return out.empty() ? "" : " WITH (" + out + ")";
}

// The options a materialized view is created with: its fill factor first, then the others.
transform::Options materialized_options(CorvaneBrennicMetaModelMetaView* view, const transform::Options& others) {
    transform::Options options;
    if (std::string ff = trimmed(attr(view, "FILLFACTOR")); sql::is_number(ff)) options.emplace_back("fillfactor", ff);
    for (const auto& o : others)
        if (o.first != "fillfactor") options.push_back(o);
    return options;
}

const char* view_kind(bool materialized) { return materialized ? "MATERIALIZED VIEW " : "VIEW "; }

// CREATE [OR REPLACE] [MATERIALIZED] VIEW with its options, check option or data.
std::string create_view(CorvaneBrennicMetaModelMetaView* view, const std::string& qname, bool replace, const transform::Options& options,
                        const std::string& check, const std::string& tablespace) {
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(view);
    std::string text = std::string("CREATE ") + (replace ? "OR REPLACE " : "") + view_kind(materialized) + qname + with_clause(options);
    if (materialized && !tablespace.empty()) text += " TABLESPACE " + sql::quote_ident(tablespace);
    text += " AS\n" + transform::view_body(view);
    if (materialized) {
        const std::string data = attr(view, "WITHDATA");
        text += data == "NO" || data == "false" ? "\nWITH NO DATA" : "\nWITH DATA";
    } else if (!check.empty()) {
        text += "\nWITH " + check + " CHECK OPTION";
    }
    return text;
}

gchar* build_view(Self*, CorvaneBrennicMetaModelMetaView* view) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(view));
    const std::string qname = sql::quote_qualified(schema, name_of(view));
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(view);
    const transform::Options options = transform::parse_options(attr(view, "WITH_OPTION"));
    std::string text = create_view(view, qname, false, materialized ? materialized_options(view, options) : options,
                                   one_of(attr(view, "CHECK"), {"LOCAL", "CASCADED"}), trimmed(attr(view, "TABLESPACE")));
    text += ";\n";
    if (std::string owner = trimmed(attr(view, "OWNER")); !owner.empty())
        text += std::string("ALTER ") + view_kind(materialized) + qname + " OWNER TO " + sql::quote_ident(owner) + ";\n";
    if (std::string c = comment_of(view); !c.empty())
        text += std::string("COMMENT ON ") + view_kind(materialized) + qname + " IS " + sql::quote_literal(c) + ";\n";
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_view_get_columns(view)))
        if (std::string c = comment_of(col); !c.empty())
            text += "COMMENT ON COLUMN " + qname + "." + sql::quote_ident(name_of(col)) + " IS " + sql::quote_literal(c) + ";\n";
    return g_strdup(text.c_str());
}

gchar** patch_view(Self*, CorvaneBrennicMetaModelMetaView* catalog, CorvaneBrennicMetaModelMetaView* edited, GError** error) {
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(catalog);
    if (trimmed(name_of(catalog)).empty()) {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "The view has no name.");
        return nullptr;
    }
    if (materialized != bool(corvane_brennic_meta_model_meta_view_get_materialized(edited))) {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "%s is a %s, not a %s.", name_of(catalog).c_str(),
                    materialized ? "materialized view" : "view", materialized ? "view" : "materialized view");
        return nullptr;
    }
    const std::string qname = sql::quote_qualified(corvane_brennic_meta_model_meta_object_get_schema(MO(catalog)), name_of(catalog));
    const transform::ViewDiff d = transform::diff_views(catalog, edited);
    const std::string alter = std::string("ALTER ") + view_kind(materialized) + qname;
    Statements out;
    if (d.empty()) return to_strv(out);
    std::string comment = comment_of(edited);
    if (materialized && d.definition) {
        // A materialized view's query cannot be replaced: it is made again with what it had.
        std::string owner = d.owner.empty() ? trimmed(attr(catalog, "OWNER")) : d.owner;
        std::string space = d.tablespace.empty() ? trimmed(attr(catalog, "TABLESPACE")) : d.tablespace;
        auto made = corvane::adopt(CORVANE_BRENNIC_META_MODEL_META_VIEW(corvane_brennic_meta_model_meta_object_clone(MO(edited))));
        auto* attrs = corvane_brennic_meta_model_meta_object_get_attributes(MO(made.get()));
        if (!meta::map_has(attrs, "FILLFACTOR")) meta::map_set(attrs, "FILLFACTOR", attr(catalog, "FILLFACTOR").c_str());
        if (!meta::map_has(attrs, "WITHDATA")) meta::map_set(attrs, "WITHDATA", attr(catalog, "WITHDATA").c_str());
        out.push_back("DROP MATERIALIZED VIEW " + qname);
        out.push_back(create_view(made.get(), qname, false, materialized_options(made.get(), d.options), "", space));
        if (!owner.empty()) out.push_back(alter + " OWNER TO " + sql::quote_ident(owner));
        if (!comment.empty()) out.push_back("COMMENT ON MATERIALIZED VIEW " + qname + " IS " + sql::quote_literal(comment));
        // Its indexes, as the server wrote them (they name the view and their columns).
        const std::string indexes = attr(catalog, "INDEXES");
        for (size_t start = 0; !indexes.empty();) {
            size_t end = indexes.find('\x1f', start);
            std::string index = trimmed(indexes.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (!index.empty()) out.push_back(index);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return to_strv(out);
    }
    if (d.definition) {
        // CREATE OR REPLACE puts the options it names in place of the view's, so it names them all.
        out.push_back(create_view(edited, qname, true, d.options, d.check, ""));
    } else if (!materialized) {
        transform::Options set = d.set;
        std::vector<std::string> reset = d.reset;
        if (d.check_changed) {
            if (d.check.empty()) reset.push_back("check_option");
            else set.emplace_back("check_option", upper(d.check) == "LOCAL" ? "local" : "cascaded");
        }
        if (!set.empty()) out.push_back(alter + " SET (" + with_clause(set).substr(7));
        if (!reset.empty()) {
            std::string names;
            for (const auto& n : reset) names += (names.empty() ? "" : ", ") + sql::quote_ident(n);
            out.push_back(alter + " RESET (" + names + ")");
        }
    } else {
        if (!d.fillfactor.empty()) {
            if (!sql::is_number(d.fillfactor)) {
                g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "The fill factor %s is not a number.", d.fillfactor.c_str());
                return nullptr;
            }
            out.push_back(alter + " SET (fillfactor = " + d.fillfactor + ")");
        }
        if (!d.tablespace.empty()) out.push_back(alter + " SET TABLESPACE " + sql::quote_ident(d.tablespace));
    }
    if (!d.owner.empty()) out.push_back(alter + " OWNER TO " + sql::quote_ident(d.owner));
    if (materialized && !d.withdata.empty())
        out.push_back("REFRESH MATERIALIZED VIEW " + qname + (d.withdata == "YES" ? " WITH DATA" : " WITH NO DATA"));
    if (d.comment) out.push_back(std::string("COMMENT ON ") + view_kind(materialized) + qname + " IS " + comment_value(comment));
    return to_strv(out);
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
    iface->patch_table = patch_table;
    iface->build_schema = build_schema;
    iface->create_database = create_database;
    iface->alter_schema = alter_schema;
    iface->alter_database = alter_database;
    iface->patch_view = patch_view;
    iface->build_role = [](Self*, CorvaneBrennicMetaModelMetaRole* role, gboolean user, GError** error) {
        return corvane::brennic::pg::create_role(role, user, error);
    };
}
