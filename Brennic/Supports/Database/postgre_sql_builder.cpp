/*
 * Turns schema metadata into PostgreSQL statements behind the IBuildable interface: build and
 * create functions write an object from nothing, while patch and alter functions compare the
 * loaded object with the edited one and write the difference. The interface table filled at the
 * end of the code is the way in, and the builder object itself holds no state, so each result
 * depends on the arguments alone. Statements collect in a local vector and are copied into a
 * NULL-terminated array when the work succeeds; a refusal sets a GError and returns NULL, which is
 * distinct from an empty array meaning nothing to do. The order of the statements matters: old
 * dependents are dropped before what they depend on, and renames come before statements that use
 * the new names. Attributes are text, and an empty one generally means that nothing was asked for.
 */
#include "Brennic/Supports/Database/postgre_sql_builder.hpp"

#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Supports/Database/routine_text.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_ddl.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/structure_synchronizer_ddl.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Brennic/Supports/Database/extension_list.hpp"
#include "Brennic/Supports/Database/catalog_objects.hpp"
#include "Brennic/Transform/table_diff.hpp"
#include "Brennic/Transform/view_diff.hpp"
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_unique.hpp"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The instance carries nothing beyond its GObject base, so a builder can be used for any number of
// objects in turn without one call affecting the next.
struct _CorvaneBrennicSupportsDatabasePostgreSQLBuilder {
    // GObject requires the parent instance to be the first member, because a pointer to the
    // builder is also used as a pointer to its parent.
    GObject parent_instance;
};

// Declared ahead of the type macro, which needs its address; the definition has to wait until the
// functions it puts in the table exist.
static void ibuildable_iface_init(CorvaneBrennicContractsDatabaseIBuildableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLBuilder, corvane_brennic_supports_database_postgre_sql_builder,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IBUILDABLE, ibuildable_iface_init))

static void corvane_brennic_supports_database_postgre_sql_builder_class_init(CorvaneBrennicSupportsDatabasePostgreSQLBuilderClass*) {}
static void corvane_brennic_supports_database_postgre_sql_builder_init(CorvaneBrennicSupportsDatabasePostgreSQLBuilder*) {}

// The caller receives the new object's reference and releases it with g_object_unref.
CorvaneBrennicSupportsDatabasePostgreSQLBuilder* corvane_brennic_supports_database_postgre_sql_builder_new(void) {
    return static_cast<CorvaneBrennicSupportsDatabasePostgreSQLBuilder*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_BUILDER, nullptr));
}

namespace {

namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
namespace ddl = corvane::brennic::ddl;
namespace transform = corvane::brennic::transform;
namespace routine = corvane::brennic::routine;
namespace extensions = corvane::brennic::extensions;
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

// Copies the statements into a GLib string array that the caller frees with g_strfreev. The array
// has one slot more than the list and g_new0 zeroes it, so the last slot is the NULL terminator.
// Two statements give three slots; an empty list gives an array holding just the terminator, not a
// null pointer.
gchar** to_strv(const Statements& list) {
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

// PostgreSQL removes a comment with IS NULL, so an empty text becomes the bare keyword and any
// other text a quoted literal.
std::string comment_value(const std::string& comment) { return comment.empty() ? "NULL" : sql::quote_literal(comment); }

// Gives the table constraint used both in CREATE TABLE and after ALTER TABLE ... ADD. Quoting
// aside, the key columns id and part with PRIMARY_NAME t_pk give "CONSTRAINT t_pk PRIMARY KEY (id,
// part)". Without a name the CONSTRAINT part is left out and the server picks one; without key
// columns the result is empty, which callers take as no key.
std::string primary_key_line(CorvaneBrennicMetaModelMetaTable* table) {
    auto pk = ddl::primary_key(table);
    if (pk.empty()) return "";
    std::string cols;
    for (const auto& c : pk) cols += (cols.empty() ? "" : ", ") + sql::quote_ident(c);
    std::string pk_name = trimmed(attr(table, "PRIMARY_NAME"));
    return (pk_name.empty() ? "" : "CONSTRAINT " + sql::quote_ident(pk_name) + " ") + "PRIMARY KEY (" + cols + ")";
}

// The statements of a script, each without its final ";".
Statements script_list(const std::string& script) {
    Statements out;
    gchar** list = corvane_brennic_helpers_sql_splitter_split(script.c_str(), nullptr);
    // The first test lets a null list pass as an empty script. Pieces that hold nothing but white
    // space once the semicolon is gone are dropped, so no empty statement reaches the caller.
    for (gchar** s = list; s && *s; s++)
        if (std::string one = sql::without_final_semicolon(*s); !trimmed(one).empty()) out.push_back(one);
    g_strfreev(list);
    return out;
}

// The statements that turn a table's row-level security and policies (its options ROW_SECURITY and
// POLICIES) from those of `was` into those of `now`.
Statements row_security(const std::string& qname, const std::map<std::string, std::string>& was, const std::map<std::string, std::string>& now) {
    namespace catalog = corvane::brennic::catalog;
    // The maps are const, so operator[] is not available; a missing key reads as empty text. That
    // is what lets build_table pass an empty map as the former state of a new table.
    auto get = [](const std::map<std::string, std::string>& m, const char* key) {
        auto it = m.find(key);
        return it == m.end() ? std::string() : it->second;
    };
    catalog::RowSecurity before{get(was, "ROW_SECURITY"), catalog::policies_of(get(was, "POLICIES"))};
    catalog::RowSecurity after{get(now, "ROW_SECURITY"), catalog::policies_of(get(now, "POLICIES"))};
    // The comparison itself yields one script, which is cut here so that each statement becomes
    // its own entry in the caller's list.
    return script_list(catalog::row_security_statements(before, after, qname, catalog::Copy{}));
}

// Writes CREATE TABLE with its columns, key and constraints in one statement. With `complete` set,
// the owner, comments, indexes, partition attachment, triggers, rules and row security follow as
// statements of their own; without it the list ends after the table and, for a partition, its
// attachment. There is no error argument, so parts that cannot be written are skipped rather than
// refused.
gchar** build_table(Self*, CorvaneBrennicMetaModelMetaTable* table, gboolean complete) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(table));
    const std::string qname = sql::quote_qualified(schema, name_of(table));
    GeeHashMap* options = corvane_brennic_meta_model_meta_table_get_options(table);
    std::vector<std::string> lines;
    // A table that inherits names only its own columns and constraints: the others come from its
    // parents (naming them again would make them its own).
    const bool inherits = !trimmed(meta::map_get(options, "INHERITS")).empty();
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
        if (!inherits || attr(col, "INHERITED") != "true") lines.push_back(ddl::column_line(col));
    if (std::string pk = primary_key_line(table); !pk.empty()) lines.push_back(pk);
    // Constraints follow the columns and the key in the same list. An empty body means that there
    // is nothing to define, and writing its head alone would break the whole CREATE TABLE.
    for (auto* obj : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table))) {
        if (inherits && attr(obj, "INHERITED") == "true") continue;
        std::string body = ddl::constraint_body(obj, schema);
        if (!body.empty()) lines.push_back(ddl::constraint_head(obj) + body);
    }
    std::string flag = one_of(meta::map_get(options, "FLAG"), {"TEMPORARY", "UNLOGGED"});
    std::string text = "CREATE " + (flag.empty() ? "" : flag + " ") + "TABLE " + qname + " (";
    // The separator goes in front of each line but the first, so no comma trails the last one.
    // With no lines the text becomes "CREATE TABLE name ()", which PostgreSQL accepts: a child
    // table may take every column from its parents.
    for (size_t i = 0; i < lines.size(); i++) text += (i ? ",\n  " : "\n  ") + lines[i];
    text += lines.empty() ? ")" : "\n)";
    // The clauses from here on follow the order that PostgreSQL's grammar fixes: INHERITS,
    // PARTITION BY, WITH, ON COMMIT, TABLESPACE. Swapping two of these steps would give a syntax
    // error when both clauses are present.
    if (std::string inherits = trimmed(meta::map_get(options, "INHERITS")); !inherits.empty()) text += " INHERITS (" + inherits + ")";
    if (std::string part = trimmed(meta::map_get(options, "PARTITION")); !part.empty()) {
        std::string keys = trimmed(meta::map_get(options, "PARTITION_KEYS"));
        // PARTITION "RANGE" with PARTITION_KEYS "created" gives " PARTITION BY RANGE (created)".
        // When the keys are empty the PARTITION text stands alone, without an empty pair of
        // brackets.
        text += " PARTITION BY " + part + (keys.empty() ? "" : " (" + keys + ")");
    }
    if (std::string with = trimmed(meta::map_get(options, "WITH_ARGUMENTS")); !with.empty()) text += " WITH (" + with + ")";
    // PostgreSQL accepts ON COMMIT for temporary tables only, so a commit action left on any other
    // table is passed over.
    if (std::string commit = one_of(meta::map_get(options, "COMMIT"), {"PRESERVE ROWS", "DELETE ROWS", "DROP"});
        !commit.empty() && flag == "TEMPORARY")
        text += " ON COMMIT " + commit;
    if (std::string space = trimmed(meta::map_get(options, "TABLESPACE")); !space.empty()) text += " TABLESPACE " + sql::quote_ident(space);
    Statements out{text};
    // A partition is built as a table of its own and attached to its parent with its bound, the
    // way the server itself describes one. It is attached once its own indexes are there: the
    // attachment takes those that match its parent's indexes as their partitions (and makes the
    // missing ones), so none is made twice.
    std::string parent = trimmed(meta::map_get(options, "PARTITION_OF")), bound = trimmed(meta::map_get(options, "PARTITION_BOUND"));
    // Both the parent and the bound are needed for an attachment. If either is missing the text
    // stays empty, and the later tests on `attach` then treat the table as an ordinary one.
    const std::string attach = parent.empty() || bound.empty() ? "" : "ALTER TABLE " + parent + " ATTACH PARTITION " + qname + " " + bound;
    // In the short form no index statements follow, so there is nothing to wait for and the
    // attachment comes straight after the table.
    if (!complete && !attach.empty()) out.push_back(attach);
    if (complete) {
        if (std::string owner = trimmed(meta::map_get(options, "OWNER")); !owner.empty())
            out.push_back("ALTER TABLE " + qname + " OWNER TO " + sql::quote_ident(owner));
        if (std::string c = comment_of(table); !c.empty()) out.push_back("COMMENT ON TABLE " + qname + " IS " + sql::quote_literal(c));
        for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
            if (std::string c = comment_of(col); !c.empty())
                out.push_back("COMMENT ON COLUMN " + qname + "." + sql::quote_ident(name_of(col)) + " IS " + sql::quote_literal(c));
        // The comment addresses the constraint by name, so it is written only when the key has
        // one. A key left unnamed gets its name from the server, and that name is not known here.
        if (std::string c = attr(table, "PRIMARY_COMMENT"), name = trimmed(attr(table, "PRIMARY_NAME"));
            !c.empty() && !name.empty() && !ddl::primary_key(table).empty())
            out.push_back("COMMENT ON CONSTRAINT " + sql::quote_ident(name) + " ON " + qname + " IS " + sql::quote_literal(c));
        for (auto* obj : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table)))
            if (std::string c = comment_of(obj); !c.empty() && !trimmed(name_of(obj)).empty())
                out.push_back("COMMENT ON CONSTRAINT " + sql::quote_ident(name_of(obj)) + " ON " + qname + " IS " + sql::quote_literal(c));
        // An index without columns gives no statement and is skipped together with its comment. An
        // index without a name can still be created, but its comment is left out, because the name
        // the server will choose is unknown here.
        for (auto* ix : items<CorvaneBrennicMetaModelMetaIndex>(corvane_brennic_meta_model_meta_table_get_indexes(table))) {
            std::string line = ddl::index_statement(ix, qname);
            if (line.empty()) continue;
            std::string name = trimmed(name_of(ix));
            out.push_back(line);
            if (std::string c = comment_of(ix); !c.empty() && !name.empty())
                out.push_back("COMMENT ON INDEX " + sql::quote_qualified(schema, name) + " IS " + sql::quote_literal(c));
        }
        if (!attach.empty()) out.push_back(attach);
        // Triggers come after the attachment: a copy of a parent's trigger that the attachment
        // already made would otherwise be created a second time.
        for (auto* trigger : items<CorvaneBrennicMetaModelMetaTrigger>(corvane_brennic_meta_model_meta_table_get_triggers(table))) {
            std::string line = ddl::trigger_statement(trigger, qname);
            // A partition's copy of its parent's trigger comes with the attachment.
            if (!attach.empty() && !trimmed(attr(trigger, "PARENT_TRIGGER")).empty()) continue;
            if (line.empty() || trimmed(name_of(trigger)).empty()) continue;
            out.push_back(line);
            const std::string name = sql::quote_ident(trimmed(name_of(trigger)));
            // CREATE TRIGGER leaves the trigger enabled, so a disabled one needs this second
            // statement.
            if (!corvane_brennic_meta_model_meta_trigger_get_enable(trigger)) out.push_back("ALTER TABLE " + qname + " DISABLE TRIGGER " + name);
            if (std::string c = comment_of(trigger); !c.empty())
                out.push_back("COMMENT ON TRIGGER " + name + " ON " + qname + " IS " + sql::quote_literal(c));
        }
        for (auto* rule : items<CorvaneBrennicMetaModelMetaRule>(corvane_brennic_meta_model_meta_table_get_rules(table))) {
            std::string line = ddl::rule_statement(rule, qname);
            if (line.empty() || trimmed(name_of(rule)).empty()) continue;
            out.push_back(line);
            // rfind with position 0 tests whether the state starts with "ENABLE RULE ". A new rule
            // is already in that state, so just the other states, such as a disabled rule, need an
            // ALTER TABLE.
            if (std::string state = ddl::rule_state(rule); state.rfind("ENABLE RULE ", 0) != 0) out.push_back("ALTER TABLE " + qname + " " + state);
            if (std::string c = comment_of(rule); !c.empty())
                out.push_back("COMMENT ON RULE " + sql::quote_ident(trimmed(name_of(rule))) + " ON " + qname + " IS " + sql::quote_literal(c));
        }
        // Who sees which rows.
        for (auto& statement : row_security(qname, {}, ddl::table_options(table))) out.push_back(std::move(statement));
    }
    return to_strv(out);
}

// ---- patch_table -----------------------------------------------------------------------------------

GQuark refusal_quark() { return g_quark_from_static_string("PostgreSQL"); }

// Sets the error and returns false, so a bool function can refuse in one return statement. The
// message goes in as a literal, so a percent sign inside a quoted name is not read as a format.
bool refuse(GError** error, const std::string& message) {
    g_set_error_literal(error, refusal_quark(), -2, message.c_str());
    return false;
}
// The same refusal for functions that return a statement list, where NULL stands for failure.
gchar** refused(GError** error, const std::string& message) {
    refuse(error, message);
    return nullptr;
}

std::string shown(const std::string& name) { return sql::quote_ident(name); }

// Column renames, going through temporary names where one rename's new name is another renamed
// column's old one (two columns trading names).
void rename_columns(const std::string& alter, const std::vector<const transform::ColumnPair*>& renames, Statements& out) {
    // The old names are kept by position: olds[i] belongs to renames[i], and the temporary name
    // carries i + 1. The two loops at the end rely on that pairing.
    std::vector<std::string> olds;
    for (auto* r : renames) olds.push_back(name_of(r->before.get()));
    bool crossing = false;
    // One new name that equals any old name of the set is enough. This catches a swap as well as a
    // chain such as a to b and b to c, where the first rename would meet a column that still holds
    // the name.
    for (auto* r : renames)
        if (std::find(olds.begin(), olds.end(), name_of(r->after.get())) != olds.end()) crossing = true;
    if (!crossing) {
        for (auto* r : renames)
            out.push_back(alter + "RENAME COLUMN " + shown(name_of(r->before.get())) + " TO " + shown(name_of(r->after.get())));
        return;
    }
    // A swap of a and b takes four statements: a becomes "corvane renaming 1", b becomes "corvane
    // renaming 2", then the first becomes b and the second becomes a. All old names are free
    // before any new one is given, so the order within each loop does not matter. Once one rename
    // crosses, the whole set takes this way.
    for (size_t i = 0; i < renames.size(); i++)
        out.push_back(alter + "RENAME COLUMN " + shown(olds[i]) + " TO " + shown("corvane renaming " + std::to_string(i + 1)));
    for (size_t i = 0; i < renames.size(); i++)
        out.push_back(alter + "RENAME COLUMN " + shown("corvane renaming " + std::to_string(i + 1)) + " TO " +
                      shown(name_of(renames[i]->after.get())));
}

// Appends the statements that bring one existing column to its edited form. Renames must already
// be in the list, since each statement here uses the new name. The order inside is fixed by the
// server's rules on identity, defaults and NOT NULL; on a refusal it returns false, and
// patch_table then discards everything collected so far.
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
    // An identity is added when the old column had none; any other identity change alters or drops
    // the existing one. PostgreSQL has a separate form for each of these, and using ADD on an
    // identity column or SET on a plain one fails.
    const bool identity_added = old_identity.empty() && !new_identity.empty();
    // Dropping the identity comes first, because PostgreSQL refuses both a default and DROP NOT
    // NULL on a column that is still an identity.
    if ((pair.changes & transform::kColumnIdentity) && new_identity.empty()) out.push_back(column + "DROP IDENTITY");
    // The old default goes before the type changes, since the server would otherwise have to
    // convert it to the new type and might fail. It also goes when an identity is added, because a
    // column cannot have both.
    if (!old_default.empty() && ((pair.changes & transform::kColumnDefault) || identity_added)) out.push_back(column + "DROP DEFAULT");
    // Type and collation share one statement because PostgreSQL sets a collation through ALTER
    // COLUMN ... TYPE. A change of collation alone therefore repeats the column's type.
    if (pair.changes & (transform::kColumnType | transform::kColumnCollation)) {
        std::string type = ddl::column_type(after);
        std::string line = column + "TYPE " + type;
        std::string collation = corvane_brennic_meta_model_meta_column_get_collation(after);
        if (!trimmed(collation).empty()) line += " COLLATE " + ddl::collation_ref(collation);
        // The explicit cast allows conversions that the server does not make by itself. A text
        // column n that becomes integer gives, quoting aside, "TYPE integer USING n::integer";
        // without USING PostgreSQL refuses that change. A change of collation alone needs no
        // conversion.
        if (pair.changes & transform::kColumnType) line += " USING " + shown(name) + "::" + type;
        out.push_back(line);
    }
    // This stands before the identity is added, because PostgreSQL requires the column to be NOT
    // NULL by then.
    if (pair.changes & transform::kColumnNotNull) out.push_back(column + (ddl::effective_not_null(after) ? "SET NOT NULL" : "DROP NOT NULL"));
    // The new default is set after the type change, so the server checks it against the new type.
    // An empty new default needs nothing more, as the old one was dropped above.
    if ((pair.changes & transform::kColumnDefault) && !new_default.empty()) out.push_back(column + "SET DEFAULT " + new_default);
    if (identity_added) out.push_back(column + "ADD " + new_identity + " AS IDENTITY");
    else if ((pair.changes & transform::kColumnIdentity) && !new_identity.empty()) out.push_back(column + "SET " + new_identity);
    if (pair.changes & transform::kColumnComment)
        out.push_back("COMMENT ON COLUMN " + qname + "." + shown(name) + " IS " + comment_value(comment_of(after)));
    return true;
}

// Works in two passes over the same diff: the first looks for what cannot be written and refuses
// it, the second collects statements in the numbered order. In each pair, `before` alone means
// removed, `after` alone means new, and both mean kept, with `changes` telling what differs. One
// refusal comes in the second pass, for a generated column's expression; since the list is local,
// the caller still gets no partial result.
gchar** patch_table(Self*, CorvaneBrennicTransformTablePatch* patch, GError** error) {
    const transform::TableDiff& diff = transform::diff_of(patch);
    auto* catalog = diff.catalog.get();
    auto* edited = diff.edited.get();
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(edited));
    // The table is addressed by its catalogue name, the one the server knows at the moment the
    // statements run.
    const std::string qname = sql::quote_qualified(corvane_brennic_meta_model_meta_object_get_schema(MO(catalog)), name_of(catalog));
    const std::string alter = "ALTER TABLE " + qname + " ";
    Statements out;

    // What cannot be written is refused before anything is.
    for (const auto& c : diff.columns) {
        if (c.after && trimmed(name_of(c.after.get())).empty())
            return refused(error, c.before ? "The column " + shown(name_of(c.before.get())) + " has no name." : "A new column has no name.");
    }
    for (const auto& c : diff.constraints) {
        // Just new and redefined constraints need a body. Removed ones are dropped by name, and
        // kept ones may be renamed or commented on without one.
        if (!c.after || (c.before && !(c.changes & transform::kPartDefinition))) continue;
        const std::string name = trimmed(name_of(c.after.get()));
        if (!ddl::constraint_body(c.after.get(), schema, &diff.stale_renames).empty()) continue;
        // A row left wholly empty adds nothing; anything else must define the constraint.
        if (!c.before && name.empty() && comment_of(c.after.get()).empty()) continue;
        std::string kind = ddl::constraint_kind(c.after.get());
        // The kind starts the message when a name follows it, so its first letter is raised. In "A
        // new ..." it stands inside the sentence and keeps its lower case.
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

    // Both are maps read with operator[], which gives empty text for a missing key and adds that
    // key as a side effect. They therefore cannot be const, and an option that is absent equals
    // one that is empty.
    auto was = ddl::table_options(catalog), now = ddl::table_options(edited);
    if (diff.options_changed) {
        if (now["WITH_OIDS"] == "TRUE")
            return refused(error, "Tables have no OIDs in PostgreSQL 12 and later: turn \"Has oids\" off.");
        // Each side is reduced to "temporary or not" before the comparison, so a change between
        // logged and unlogged passes here. It is written later as SET LOGGED or SET UNLOGGED,
        // which relies on this test having turned away every change to or from TEMPORARY.
        if ((was["FLAG"] == "TEMPORARY") != (now["FLAG"] == "TEMPORARY"))
            return refused(error, "A table cannot be made temporary or permanent once it exists: PostgreSQL can only create it again.");
        if (was["PARTITION"] != now["PARTITION"] || was["PARTITION_KEYS"] != now["PARTITION_KEYS"])
            return refused(error, "The partitioning of an existing table cannot be changed: PostgreSQL can only create the table again.");
        // The commit action has meaning for temporary tables alone, so a difference on any other
        // table is ignored rather than refused.
        if (was["COMMIT"] != now["COMMIT"] && now["FLAG"] == "TEMPORARY")
            return refused(error, "The commit action of an existing temporary table cannot be changed.");
    }
    auto index_of = [](const auto& o) { return CORVANE_BRENNIC_META_MODEL_META_INDEX(o.get()); };
    for (const auto& c : diff.indexes) {
        if (!c.after || (c.before && !(c.changes & transform::kPartDefinition))) continue;
        if (!ddl::index_statement(index_of(c.after), qname).empty()) continue;
        const std::string name = trimmed(name_of(c.after.get()));
        if (!c.before && name.empty() && comment_of(c.after.get()).empty()) continue;  // an empty new row
        return refused(error, (name.empty() ? std::string("A new index") : "Index " + shown(name)) + " has no columns.");
    }
    const std::string index_schema = corvane_brennic_meta_model_meta_object_get_schema(MO(catalog));
    // An index lives in its table's schema, and ALTER, DROP and COMMENT ON INDEX address it
    // without naming the table, so its own name has to carry the schema.
    auto index_name = [&](const auto& o) { return sql::quote_qualified(index_schema, trimmed(name_of(o.get()))); };
    // A rename needs a target name. An index that is rebuilt is exempt, since it is dropped and
    // created anew and CREATE INDEX can leave the choice of name to the server.
    for (const auto& c : diff.indexes)
        if (c.before && c.after && (c.changes & transform::kPartRenamed) && !(c.changes & transform::kPartDefinition) &&
            trimmed(name_of(c.after.get())).empty())
            return refused(error, "Index " + shown(name_of(c.before.get())) + " has no name.");

    auto rule_of = [](const auto& o) { return CORVANE_BRENNIC_META_MODEL_META_RULE(o.get()); };
    for (const auto& c : diff.rules) {
        if (!c.after) continue;
        auto* rule = rule_of(c.after);
        const std::string name = trimmed(name_of(rule));
        const bool defined = !ddl::rule_statement(rule, qname).empty();
        // A statement is needed for a new or redefined rule. A kept rule that is merely renamed,
        // switched or commented on may pass even if its definition cannot be written out.
        const bool written = !c.before || (c.changes & transform::kPartDefinition);
        // A new row counts as empty only when name, statement, comment and condition are all
        // missing. As soon as one of them is filled in, the row was meant as a rule, and the
        // checks below say what it lacks.
        if (!c.before && name.empty() && !defined && comment_of(rule).empty() &&
            trimmed(corvane_brennic_meta_model_meta_rule_get_where(rule)).empty())
            continue;  // an empty new row
        if (name.empty())
            return refused(error, c.before ? "Rule " + shown(name_of(c.before.get())) + " has no name." : std::string("A new rule has no name."));
        if (written && !defined)
            return refused(error, "Rule " + shown(name) + " needs an event (SELECT, INSERT, UPDATE or DELETE) and its commands.");
    }
    auto trigger_of = [](const auto& o) { return CORVANE_BRENNIC_META_MODEL_META_TRIGGER(o.get()); };
    for (const auto& c : diff.triggers) {
        if (!c.after) continue;
        auto* trigger = trigger_of(c.after);
        const std::string name = trimmed(name_of(trigger));
        std::string missing;
        // trigger_statement puts the reason for an empty result into `missing`, and the refusal
        // below completes its sentence with it.
        const bool defined = !ddl::trigger_statement(trigger, qname, &missing).empty();
        const bool written = !c.before || (c.changes & transform::kPartDefinition);
        if (!c.before && name.empty() && trimmed(corvane_brennic_meta_model_meta_trigger_get_function(trigger)).empty() &&
            ddl::trigger_events(corvane_brennic_meta_model_meta_trigger_get_event(trigger)).empty() && comment_of(trigger).empty())
            continue;  // an empty new row
        if (name.empty())
            return refused(error, c.before ? "Trigger " + shown(name_of(c.before.get())) + " has no name." : std::string("A new trigger has no name."));
        if (written && !defined) return refused(error, "Trigger " + shown(name) + " needs " + missing + ".");
    }
    // 0. Rules and triggers that go or change; indexes that go or change.
    for (const auto& c : diff.triggers)
        if (c.before && (!c.after || (c.changes & transform::kPartDefinition)))
            out.push_back("DROP TRIGGER " + shown(name_of(c.before.get())) + " ON " + qname);
    // A redefined rule is not dropped here, unlike a redefined trigger or index. It stays in
    // place, is renamed if need be in step 9, and its statement is then written under the new
    // name.
    for (const auto& c : diff.rules)
        if (c.before && !c.after) out.push_back("DROP RULE " + shown(name_of(c.before.get())) + " ON " + qname);
    // Indexes go before columns and are dropped whole when redefined, so the new definition in
    // step 8 may use the same name again.
    for (const auto& c : diff.indexes)
        if (c.before && (!c.after || (c.changes & transform::kPartDefinition))) out.push_back("DROP INDEX " + index_name(c.before));
    // 1. Constraints that go or change, then the key.
    for (const auto& c : diff.constraints)
        if (c.before && (!c.after || (c.changes & transform::kPartDefinition)))
            out.push_back(alter + "DROP CONSTRAINT " + shown(name_of(c.before.get())));
    // The key goes after the other constraints, because a foreign key of this table may refer to
    // it and PostgreSQL will not drop a key that is still referred to. Its old name is needed for
    // the DROP, so the catalogue's side is read here.
    const std::string old_key = trimmed(attr(catalog, "PRIMARY_NAME"));
    if (diff.primary_changed && !ddl::primary_key(catalog).empty() && !old_key.empty())
        out.push_back(alter + "DROP CONSTRAINT " + shown(old_key));
    // 2. Columns that go.
    for (const auto& c : diff.columns)
        if (c.before && !c.after) out.push_back(alter + "DROP COLUMN " + shown(name_of(c.before.get())));
    // 3. Columns under new names.
    std::vector<const transform::ColumnPair*> renames;
    // Renames stand between the dropped and the new columns. A column can thus take the name of
    // one that has just gone, and a new column can take a name that a rename has just freed.
    // Pointers into the diff are stored, which stay valid as long as the patch keeps it.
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
    const std::string key_name = trimmed(attr(edited, "PRIMARY_NAME")), key_comment = attr(edited, "PRIMARY_COMMENT");
    // A changed key was dropped in step 1 and is made again now that its columns exist under their
    // final names. An edited table without key columns gives an empty line, so the old key simply
    // stays away. A rename applies just when the key itself is unchanged.
    if (diff.primary_changed) {
        if (std::string line = primary_key_line(edited); !line.empty()) {
            out.push_back(alter + "ADD " + line);
            if (!key_name.empty() && !key_comment.empty())
                out.push_back("COMMENT ON CONSTRAINT " + shown(key_name) + " ON " + qname + " IS " + comment_value(key_comment));
        }
    } else if (diff.primary_renamed) {
        out.push_back(alter + "RENAME CONSTRAINT " + shown(old_key) + " TO " + shown(key_name));
    }
    // A comment change on a kept key is written here, after any rename, so the new name is valid.
    // A remade key got its comment above, where an empty one needs no statement because a new
    // constraint has none.
    if (!diff.primary_changed && diff.primary_comment_changed && !key_name.empty())
        out.push_back("COMMENT ON CONSTRAINT " + shown(key_name) + " ON " + qname + " IS " + comment_value(key_comment));
    // 7. Constraints under new names, new and changed constraints, comments.
    for (const auto& c : diff.constraints)
        if (c.before && c.after && (c.changes & transform::kPartRenamed) && !(c.changes & transform::kPartDefinition))
            out.push_back(alter + "RENAME CONSTRAINT " + shown(name_of(c.before.get())) + " TO " + shown(name_of(c.after.get())));
    for (const auto& c : diff.constraints) {
        if (!c.after) continue;
        const std::string name = trimmed(name_of(c.after.get()));
        // Redefined constraints were dropped in step 1, so they are added like new ones, with the
        // head carrying the edited name. This is why the rename loop above leaves them out.
        const bool added = !c.before || (c.changes & transform::kPartDefinition);
        if (added) {
            std::string body = ddl::constraint_body(c.after.get(), schema, &diff.stale_renames);
            if (body.empty()) continue;  // an empty new row
            // A check or foreign key the server holds unvalidated is made again as it was: existing
            // rows are not checked now either.
            if (c.before && ddl::upper(ddl::trimmed(ddl::attr(c.before.get(), "NOT_VALID"))) == "TRUE" &&
                (CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(c.after.get()) || CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(c.after.get())))
                body += " NOT VALID";
            out.push_back(alter + "ADD " + ddl::constraint_head(c.after.get()) + body);
        }
        const std::string comment = comment_of(c.after.get());
        // A constraint that was added starts without a comment, so its text is written whenever
        // there is one. A kept constraint needs a statement just when its comment changed, and an
        // empty text then becomes NULL and removes the old one.
        if (!name.empty() && ((added && !comment.empty()) || (!added && (c.changes & transform::kPartComment))))
            out.push_back("COMMENT ON CONSTRAINT " + shown(name) + " ON " + qname + " IS " + comment_value(comment));
    }
    // 8. Indexes: renamed, moved, new storage options, new and rebuilt ones, comments.
    for (const auto& c : diff.indexes)
        if (c.before && c.after && (c.changes & transform::kPartRenamed) && !(c.changes & transform::kPartDefinition))
            out.push_back("ALTER INDEX " + index_name(c.before) + " RENAME TO " + shown(trimmed(name_of(c.after.get()))));
    for (const auto& c : diff.indexes) {
        if (!c.after) continue;
        auto* ix = index_of(c.after);
        const bool added = !c.before || (c.changes & transform::kPartDefinition);
        const std::string comment = comment_of(c.after.get());
        if (added) {
            std::string line = ddl::index_statement(ix, qname);
            if (line.empty()) continue;  // an empty new row
            out.push_back(line);
        } else {
            // The new name can be used because the loop above has already renamed the index.
            // Moving this step ahead of that loop would address an index that does not exist yet.
            const std::string target = "ALTER INDEX " + index_name(c.after) + " ";
            if (c.changes & transform::kPartTablespace) {
                // No tablespace in the metadata stands for the default one, which has to be named
                // here because SET TABLESPACE takes no empty value.
                std::string space = trimmed(corvane_brennic_meta_model_meta_index_get_table_space(ix));
                out.push_back(target + "SET TABLESPACE " + shown(space.empty() ? "pg_default" : space));
            }
            if (c.changes & transform::kPartStorage) {
                // The options are compared as pairs of name and value. From fillfactor=70,
                // fastupdate=off to fillfactor=90 the first loop finds no fastupdate any more and
                // resets it, and the second finds no equal pair for fillfactor and sets it to 90.
                // A pair that is the same on both sides appears in neither list.
                auto was = ddl::storage_options(corvane_brennic_meta_model_meta_index_get_with(index_of(c.before)));
                auto now = ddl::storage_options(corvane_brennic_meta_model_meta_index_get_with(ix));
                std::string reset, set;
                for (const auto& [key, value] : was)
                    if (std::none_of(now.begin(), now.end(), [&](const auto& n) { return n.first == key; }))
                        reset += (reset.empty() ? "" : ", ") + key;
                for (const auto& option : now)
                    if (std::find(was.begin(), was.end(), option) == was.end())
                        set += (set.empty() ? "" : ", ") + option.first + " = " + option.second;
                if (!reset.empty()) out.push_back(target + "RESET (" + reset + ")");
                if (!set.empty()) out.push_back(target + "SET (" + set + ")");
            }
        }
        const std::string name = trimmed(name_of(c.after.get()));
        if (!name.empty() && ((added && !comment.empty()) || (!added && (c.changes & transform::kPartComment))))
            out.push_back("COMMENT ON INDEX " + index_name(c.after) + " IS " + comment_value(comment));
    }
    // 9. Rules: renamed, new and rewritten ones, their state and comments.
    for (const auto& c : diff.rules)
        if (c.before && c.after && (c.changes & transform::kPartRenamed))
            out.push_back("ALTER RULE " + shown(name_of(c.before.get())) + " ON " + qname + " RENAME TO " + shown(trimmed(name_of(c.after.get()))));
    for (const auto& c : diff.rules) {
        if (!c.after) continue;
        auto* rule = rule_of(c.after);
        const bool written = !c.before || (c.changes & transform::kPartDefinition);
        std::string line = ddl::rule_statement(rule, qname);
        if (written && line.empty()) continue;  // an empty new row
        // Its rename stands in the list before this, so a rewritten rule already has the edited
        // name when the statement runs.
        if (written) out.push_back(line);
        // A rule is written enabled for the origin role (a rewritten one too).
        std::string state = ddl::rule_state(rule);
        if ((written && state.rfind("ENABLE RULE ", 0) != 0) || (!written && (c.changes & transform::kPartEnabled)))
            out.push_back(alter + state);
        const std::string comment = comment_of(rule);
        // A rewritten rule was not dropped, so its comment is written when it changed, not each
        // time the rule is written. Constraints, indexes and triggers differ here because theirs
        // go with the DROP.
        if ((!c.before && !comment.empty()) || (c.before && (c.changes & transform::kPartComment)))
            out.push_back("COMMENT ON RULE " + shown(trimmed(name_of(rule))) + " ON " + qname + " IS " + comment_value(comment));
    }
    // 10. Triggers: renamed, new and rebuilt ones, their state and comments.
    for (const auto& c : diff.triggers)
        if (c.before && c.after && (c.changes & transform::kPartRenamed) && !(c.changes & transform::kPartDefinition))
            out.push_back("ALTER TRIGGER " + shown(name_of(c.before.get())) + " ON " + qname + " RENAME TO " +
                          shown(trimmed(name_of(c.after.get()))));
    for (const auto& c : diff.triggers) {
        if (!c.after) continue;
        auto* trigger = trigger_of(c.after);
        const bool written = !c.before || (c.changes & transform::kPartDefinition);
        const std::string name = shown(trimmed(name_of(trigger)));
        // The text is worked out for each remaining trigger but used only for new and redefined
        // ones. The latter were dropped in step 0, so the same name is free.
        std::string line = ddl::trigger_statement(trigger, qname);
        if (written && line.empty()) continue;  // an empty new row
        if (written) out.push_back(line);
        const bool enabled = corvane_brennic_meta_model_meta_trigger_get_enable(trigger);
        // A trigger that was just created is enabled, so it needs a statement only if it should be
        // off. A kept trigger needs one when its state changed, in either direction.
        if ((written && !enabled) || (!written && (c.changes & transform::kPartEnabled)))
            out.push_back(alter + (enabled ? "ENABLE TRIGGER " : "DISABLE TRIGGER ") + name);
        const std::string comment = comment_of(trigger);
        if ((written && !comment.empty()) || (!written && (c.changes & transform::kPartComment)))
            out.push_back("COMMENT ON TRIGGER " + name + " ON " + qname + " IS " + comment_value(comment));
    }
    // 11. The table's options.
    if (diff.options_changed) {
        if (!now["OWNER"].empty() && now["OWNER"] != was["OWNER"]) out.push_back(alter + "OWNER TO " + shown(now["OWNER"]));
        // By now a changed flag can only concern logging, since a change to or from TEMPORARY was
        // refused above. Whatever is not UNLOGGED therefore means SET LOGGED.
        if (now["FLAG"] != was["FLAG"]) out.push_back(alter + (now["FLAG"] == "UNLOGGED" ? "SET UNLOGGED" : "SET LOGGED"));
        // Parents are compared as separate names, so listing them in another order changes
        // nothing. This comes after the column steps because PostgreSQL lets a table inherit only
        // if it already has the parent's columns with matching types.
        auto old_parents = ddl::parent_tables(was["INHERITS"]), new_parents = ddl::parent_tables(now["INHERITS"]);
        for (const auto& p : old_parents)
            if (std::find(new_parents.begin(), new_parents.end(), p) == new_parents.end()) out.push_back(alter + "NO INHERIT " + p);
        for (const auto& p : new_parents)
            if (std::find(old_parents.begin(), old_parents.end(), p) == old_parents.end()) out.push_back(alter + "INHERIT " + p);
        if (was["WITH_ARGUMENTS"] != now["WITH_ARGUMENTS"]) {
            // The same comparison as for index options: names that are gone are reset to the
            // server's default, and pairs that are new or have another value are set.
            auto before = ddl::storage_options(was["WITH_ARGUMENTS"]), after = ddl::storage_options(now["WITH_ARGUMENTS"]);
            std::string reset, set;
            for (const auto& option : before)
                if (std::none_of(after.begin(), after.end(), [&](const auto& n) { return n.first == option.first; }))
                    reset += (reset.empty() ? "" : ", ") + option.first;
            for (const auto& option : after)
                if (std::find(before.begin(), before.end(), option) == before.end())
                    set += (set.empty() ? "" : ", ") + option.first + " = " + option.second;
            if (!reset.empty()) out.push_back(alter + "RESET (" + reset + ")");
            if (!set.empty()) out.push_back(alter + "SET (" + set + ")");
        }
        if (now["TABLESPACE"] != was["TABLESPACE"])
            out.push_back(alter + "SET TABLESPACE " + shown(now["TABLESPACE"].empty() ? "pg_default" : now["TABLESPACE"]));
        // Runs after the column steps, so a policy's expression may name columns that this patch
        // adds or renames.
        if (now["ROW_SECURITY"] != was["ROW_SECURITY"] || now["POLICIES"] != was["POLICIES"])
            for (auto& statement : row_security(qname, was, now)) out.push_back(std::move(statement));
    }
    // 12. The table's comment.
    if (diff.comment_changed) out.push_back("COMMENT ON TABLE " + qname + " IS " + comment_value(comment_of(edited)));
    return to_strv(out);
}

// "WITH (name = 'value', ...)" for options, or "". Names are quoted as identifiers and values as
// literals, so text from the attribute map never becomes SQL of its own.
std::string with_clause(const transform::Options& options) {
    // The result begins with a space so that it can follow a name directly. Quoting of the name
    // aside, one option security_barrier with the value true gives " WITH (security_barrier =
    // 'true')". patch_view relies on the first seven characters being " WITH (".
    std::string out;
    for (const auto& [name, value] : options) out += (out.empty() ? "" : ", ") + sql::quote_ident(name) + " = " + sql::quote_literal(value);
    return out.empty() ? "" : " WITH (" + out + ")";
}

// The options a materialized view is created with: its fill factor first, then the others.
transform::Options materialized_options(CorvaneBrennicMetaModelMetaView* view, const transform::Options& others) {
    // FILLFACTOR has an attribute of its own, so a fillfactor among the other options is left out;
    // naming it twice would make the server refuse the statement. FILLFACTOR 70 with the options
    // fillfactor=90 and autovacuum_enabled=false gives 70 and then autovacuum_enabled. A
    // FILLFACTOR that is not a number is not written.
    transform::Options options;
    if (std::string ff = trimmed(attr(view, "FILLFACTOR")); sql::is_number(ff)) options.emplace_back("fillfactor", ff);
    for (const auto& o : others)
        if (o.first != "fillfactor") options.push_back(o);
    return options;
}

// The trailing space lets callers append the view's name directly after CREATE, ALTER or COMMENT
// ON.
const char* view_kind(bool materialized) { return materialized ? "MATERIALIZED VIEW " : "VIEW "; }

// CREATE [OR REPLACE] [MATERIALIZED] VIEW with its options, check option or data.
std::string create_view(CorvaneBrennicMetaModelMetaView* view, const std::string& qname, bool replace, const transform::Options& options,
                        const std::string& check, const std::string& tablespace) {
    // The kind decides which clauses are possible: a tablespace and WITH [NO] DATA belong to a
    // materialized view, a check option to a plain one. Arguments that do not fit the kind are
    // ignored, so callers may pass them without testing first.
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(view);
    std::string text = std::string("CREATE ") + (replace ? "OR REPLACE " : "") + view_kind(materialized) + qname + with_clause(options);
    if (materialized && !tablespace.empty()) text += " TABLESPACE " + sql::quote_ident(tablespace);
    text += " AS\n" + transform::view_body(view);
    if (materialized) {
        // Two spellings mean no data; anything else, an empty attribute included, gives WITH DATA,
        // which is also what PostgreSQL assumes.
        const std::string data = attr(view, "WITHDATA");
        text += data == "NO" || data == "false" ? "\nWITH NO DATA" : "\nWITH DATA";
    } else if (!check.empty()) {
        text += "\nWITH " + check + " CHECK OPTION";
    }
    return text;
}

// Returns one script in a single string rather than a list, so each statement gets its own
// semicolon here. The caller frees the string with g_free.
gchar* build_view(Self*, CorvaneBrennicMetaModelMetaView* view) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(view));
    const std::string qname = sql::quote_qualified(schema, name_of(view));
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(view);
    const transform::Options options = transform::parse_options(attr(view, "WITH_OPTION"));
    // The fill factor is merged into the options just for a materialized view. For a plain view
    // the parsed options go in as they are.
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

// Declared early because patch_view wraps column comments and grants in a DO block; the definition
// stands with the routine functions further down.
std::string dollar_quoted(const std::string& body);

// The statements of a script, cut where the server would cut them.
std::vector<std::string> script_statements(const std::string& script) {
    // An empty script returns at once with an empty list, so the loops over grants have nothing to
    // do when the attribute is missing.
    std::vector<std::string> out;
    if (script.empty()) return out;
    gchar** list = corvane_brennic_helpers_sql_splitter_split(script.c_str(), nullptr);
    for (gchar** s = list; s && *s; s++) out.emplace_back(*s);
    g_strfreev(list);
    return out;
}

// Takes one of three ways. A materialized view with a new query is dropped and made again; a plain
// view with a new query is replaced in place; otherwise the options are altered one by one. The
// first way returns by itself, while the other two share the owner, refresh and comment statements
// at the end.
gchar** patch_view(Self*, CorvaneBrennicMetaModelMetaView* catalog, CorvaneBrennicMetaModelMetaView* edited, GError** error) {
    const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(catalog);
    if (trimmed(name_of(catalog)).empty()) {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "The view has no name.");
        return nullptr;
    }
    // The two kinds need different statements throughout, and PostgreSQL cannot turn one into the
    // other, so a mismatch is refused before the comparison.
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
        // The options to keep are written into a clone, so the edited view that belongs to the
        // caller is not altered by producing its statements.
        auto made = corvane::adopt(CORVANE_BRENNIC_META_MODEL_META_VIEW(corvane_brennic_meta_model_meta_object_clone(MO(edited))));
        auto* attrs = corvane_brennic_meta_model_meta_object_get_attributes(MO(made.get()));
        // Its storage options and data as it had them, unless the user changed them: a page's fill
        // factor that says what the view had all along (100, the server's default, for a view that
        // names none) sets no option the view did not have.
        meta::map_set(attrs, "FILLFACTOR", (d.fillfactor.empty() ? attr(catalog, "FILLFACTOR") : d.fillfactor).c_str());
        meta::map_set(attrs, "WITHDATA", (d.withdata.empty() ? attr(catalog, "WITHDATA") : d.withdata).c_str());
        // There is no CASCADE, so the server refuses the DROP while other objects depend on the
        // view, and they are not lost with it. What belonged to the view itself does go: owner,
        // comments, grants and indexes, which the statements after the creation put back.
        out.push_back("DROP MATERIALIZED VIEW " + qname);
        out.push_back(create_view(made.get(), qname, false, materialized_options(made.get(), d.options), "", space));
        if (!owner.empty()) out.push_back(alter + " OWNER TO " + sql::quote_ident(owner));
        if (!comment.empty()) out.push_back("COMMENT ON MATERIALIZED VIEW " + qname + " IS " + sql::quote_literal(comment));
        // The comments and grants of its columns, for the columns the new query still has.
        for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_view_get_columns(catalog))) {
            std::string body;
            if (std::string c = comment_of(col); !c.empty())
                body += "    COMMENT ON COLUMN " + qname + "." + sql::quote_ident(name_of(col)) + " IS " + sql::quote_literal(c) + ";\n";
            for (const auto& grant : script_statements(attr(col, "GRANTS"))) body += "    " + grant + ";\n";
            if (body.empty()) continue;
            // Which columns the new query yields is known only on the server, so the test runs
            // there, after the view has been made. attnum > 0 leaves out system columns. The body
            // may contain any comment text, so the dollar quote picks a tag that does not occur in
            // it.
            out.push_back("DO " + dollar_quoted("\nBEGIN\n  IF EXISTS (SELECT FROM pg_catalog.pg_attribute WHERE attrelid = " +
                                                sql::quote_literal(qname) + "::pg_catalog.regclass AND attname = " +
                                                sql::quote_literal(name_of(col)) + " AND attnum > 0 AND NOT attisdropped) THEN\n" +
                                                body + "  END IF;\nEND\n"));
        }
        // The privileges others held on it.
        for (const auto& grant : script_statements(attr(catalog, "GRANTS"))) out.push_back(grant);
        // Its indexes, as the server wrote them (they name the view and their columns).
        const std::string indexes = attr(catalog, "INDEXES");
        // The definitions are separated by the character 0x1F. With two of them the first pass
        // cuts up to the separator and sets start just behind it; the second finds no further
        // separator, takes the rest and leaves by the break. The loop's own condition just keeps
        // an empty attribute from entering.
        for (size_t start = 0; !indexes.empty();) {
            size_t end = indexes.find('\x1f', start);
            std::string index = trimmed(indexes.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (!index.empty()) out.push_back(index);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return to_strv(out);
    }
    // Only plain views get here with a new definition, since the materialized case has returned
    // above. CREATE OR REPLACE keeps the view's owner, grants and comment, so none of them has to
    // be restored.
    if (d.definition) {
        // CREATE OR REPLACE puts the options it names in place of the view's, so it names them all.
        out.push_back(create_view(edited, qname, true, d.options, d.check, ""));
    } else if (!materialized) {
        transform::Options set = d.set;
        std::vector<std::string> reset = d.reset;
        // PostgreSQL stores WITH CHECK OPTION as the view option check_option, so a change of it
        // can be written without repeating the query: a cleared check is reset, any other is set
        // in lower case.
        if (d.check_changed) {
            if (d.check.empty()) reset.push_back("check_option");
            else set.emplace_back("check_option", upper(d.check) == "LOCAL" ? "local" : "cascaded");
        }
        // substr(7) cuts " WITH (" from the clause and keeps its closing bracket. Quoting of the
        // name aside, security_barrier = true gives " WITH (security_barrier = 'true')", of which
        // "security_barrier = 'true')" remains, and the statement ends in " SET (security_barrier
        // = 'true')". The set must not be empty, because substr throws on a text shorter than 7.
        if (!set.empty()) out.push_back(alter + " SET (" + with_clause(set).substr(7));
        if (!reset.empty()) {
            std::string names;
            for (const auto& n : reset) names += (names.empty() ? "" : ", ") + sql::quote_ident(n);
            out.push_back(alter + " RESET (" + names + ")");
        }
    } else {
        if (!d.fillfactor.empty()) {
            // The value goes into the statement without quotes, so text that is not a number is
            // refused instead of being written.
            if (!sql::is_number(d.fillfactor)) {
                g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "The fill factor %s is not a number.", d.fillfactor.c_str());
                return nullptr;
            }
            out.push_back(alter + " SET (fillfactor = " + d.fillfactor + ")");
        }
        if (!d.tablespace.empty()) out.push_back(alter + " SET TABLESPACE " + sql::quote_ident(d.tablespace));
    }
    if (!d.owner.empty()) out.push_back(alter + " OWNER TO " + sql::quote_ident(d.owner));
    // The attribute itself cannot be altered; REFRESH fills the view or empties it. It comes after
    // the fill factor and tablespace, so the rows are written with the new settings.
    if (materialized && !d.withdata.empty())
        out.push_back("REFRESH MATERIALIZED VIEW " + qname + (d.withdata == "YES" ? " WITH DATA" : " WITH NO DATA"));
    if (d.comment) out.push_back(std::string("COMMENT ON ") + view_kind(materialized) + qname + " IS " + comment_value(comment));
    return to_strv(out);
}

// ---- Schemas and databases: statement lists ------------------------------------------------------

using Statements = std::vector<std::string>;

// Ends with a NULL slot like the arrays of the table functions, and an empty list again gives a
// valid empty array. The caller frees it with g_strfreev.
gchar** to_list(const Statements& list) {
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

// Formats the message and returns NULL, so a list function can refuse in one statement. From here
// on there are two overloads: a string literal or c_str() picks this one, a std::string the
// earlier one that returns bool. The printf attribute makes the compiler check the arguments
// against the format.
gchar** refuse(GError** error, const char* format, ...) G_GNUC_PRINTF(2, 3);
gchar** refuse(GError** error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    gchar* message = g_strdup_vprintf(format, args);
    va_end(args);
    // The finished message is set as a literal, because it may contain percent signs from a name
    // and must not be formatted a second time. g_set_error_literal copies it, so it is freed right
    // after.
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -2, message);
    g_free(message);
    return nullptr;
}

// Tells a missing key from an empty value, which attr() alone does not show its callers.
// alter_database needs the difference: no EXTENSION key means that the list is unknown, an empty
// value means that there are no extensions.
bool has_attr(gpointer o, const char* key) { return meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(o)), key); }

// A comment as the server keeps it: trailing and leading white space is not a change of its own.
std::string comment_text(gpointer o) { return trimmed(comment_of(o)); }
// COMMENT ON `kind` `qname`; an empty kind takes `qname` as the whole target ("FUNCTION f(int)").
std::string comment_statement(const char* kind, const std::string& qname, const std::string& comment) {
    // With kind "SCHEMA" and the name s this gives "COMMENT ON SCHEMA s IS ...". A routine passes
    // an empty kind and a target that already begins with FUNCTION or PROCEDURE, and the space
    // after the kind is then left out as well.
    return std::string("COMMENT ON ") + kind + (*kind ? " " : "") + qname + " IS " + (comment.empty() ? "NULL" : sql::quote_literal(comment));
}

// A whole number as the server reads an integer option ("" when the text is none).
std::string whole_number(const std::string& text) {
    std::string t = trimmed(text);
    // The number test would let fractions and exponents pass, so the characters ".eE" rule them
    // out: " 10 " gives "10", while "1.5" and "1e3" give an empty text.
    if (!sql::is_number(t) || t.find_first_of(".eE") != std::string::npos) return "";
    return t;
}
// "TRUE", "FALSE" or "" for anything else.
std::string boolean_word(const std::string& text) {
    // Case and surrounding spaces are removed first, so " true " and "TRUE" compare as equal and
    // an edit that changes just the spelling writes no statement.
    std::string v = upper(trimmed(text));
    return v == "TRUE" || v == "FALSE" ? v : "";
}

gchar** build_schema(Self*, CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete, GError** error) {
    const std::string name = name_of(schema);
    // The trimmed name serves the test alone. The name is written as it was given, since spaces
    // are legal in a quoted identifier.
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
    // The rename comes first, and each statement after it uses the new name. An empty owner means
    // that none was chosen, so the present one stays.
    if (name != old_name) list.push_back("ALTER SCHEMA " + sql::quote_ident(old_name) + " RENAME TO " + qname);
    if (std::string owner = trimmed(attr(edited, "OWNER")); !owner.empty() && owner != trimmed(attr(loaded, "OWNER")))
        list.push_back("ALTER SCHEMA " + qname + " OWNER TO " + sql::quote_ident(owner));
    // Trimmed texts are compared, but the comment is written in full. One that is blank after
    // trimming is passed on as empty, which makes the statement IS NULL and removes the comment.
    if (std::string c = comment_text(edited); c != comment_text(loaded))
        list.push_back(comment_statement("SCHEMA", qname, c.empty() ? c : comment_of(edited)));
    return to_list(list);
}

gchar** create_database(Self*, CorvaneBrennicMetaModelMetaDatabase* database, gboolean complete, GError** error) {
    const std::string name = name_of(database);
    if (trimmed(name).empty()) return refuse(error, "The database has no name.");
    const std::string qname = sql::quote_ident(name);
    std::string options;
    // Each option brings its own leading space, so they can be joined in any number. Quoting
    // aside, owner bob and limit 5 give " OWNER bob CONNECTION LIMIT 5", and the statement reads
    // "CREATE DATABASE d WITH OWNER bob CONNECTION LIMIT 5".
    auto option = [&](const char* key, const std::string& value) { options += std::string(" ") + key + " " + value; };
    if (std::string owner = trimmed(attr(database, "OWNER")); !owner.empty()) option("OWNER", sql::quote_ident(owner));
    std::string templ = trimmed(attr(database, "TEMPLATE"));
    // A complete copy names template0 unless another template is given. PostgreSQL allows an
    // encoding or locale different from the template's when template0 is copied, while the usual
    // template1 would make it refuse them.
    if (templ.empty() && complete) templ = "template0";
    if (!templ.empty()) option("TEMPLATE", sql::quote_ident(templ));
    if (std::string encoding = trimmed(attr(database, "ENCODING")); !encoding.empty()) option("ENCODING", sql::quote_literal(encoding));
    if (std::string collate = trimmed(attr(database, "LC_COLLATE")); !collate.empty()) option("LC_COLLATE", sql::quote_literal(collate));
    if (std::string ctype = trimmed(attr(database, "LC_CTYPE")); !ctype.empty()) option("LC_CTYPE", sql::quote_literal(ctype));
    if (std::string space = trimmed(attr(database, "TABLESPACE")); !space.empty()) option("TABLESPACE", sql::quote_ident(space));
    // The server's defaults are left out: connections allowed, no limit, no template.
    if (boolean_word(attr(database, "ALLOW_CONNECTIONS")) == "FALSE") option("ALLOW_CONNECTIONS", "FALSE");
    // An empty limit and -1 both mean no limit and are left out. Anything else must be a whole
    // number, because it is written without quotes.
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

gchar** alter_database(Self*, CorvaneBrennicMetaModelMetaDatabase* loaded, CorvaneBrennicMetaModelMetaDatabase* edited, GError** error) {
    const std::string old_name = name_of(loaded);
    const std::string name = name_of(edited);
    if (trimmed(name).empty()) return refuse(error, "The database has no name.");
    // Fixed when the database was created: a different value is refused, never left out silently.
    static const struct { const char* key; const char* what; } fixed[] = {
        {"ENCODING", "character set"}, {"LC_COLLATE", "collation"}, {"LC_CTYPE", "character classification"}, {"TEMPLATE", "template"}};
    // An empty edited value counts as not given and passes. Only a value that is present and
    // differs from the loaded one is refused, so a form that leaves these fields blank can still
    // change the rest.
    for (const auto& f : fixed) {
        std::string value = trimmed(attr(edited, f.key));
        if (!value.empty() && value != trimmed(attr(loaded, f.key)))
            return refuse(error, "The %s of an existing database cannot be changed (database %s).", f.what, sql::quote_ident(old_name).c_str());
    }
    const std::string qname = sql::quote_ident(name);
    Statements list;
    // As with schemas the rename is first, and every later statement uses the new name. The
    // refusal messages keep the old one, which is what the database is still called when the user
    // reads them.
    if (name != old_name) list.push_back("ALTER DATABASE " + sql::quote_ident(old_name) + " RENAME TO " + qname);
    if (std::string owner = trimmed(attr(edited, "OWNER")); !owner.empty() && owner != trimmed(attr(loaded, "OWNER")))
        list.push_back("ALTER DATABASE " + qname + " OWNER TO " + sql::quote_ident(owner));
    std::string options;
    // Text that is neither TRUE nor FALSE gives an empty word and leaves the setting alone. The
    // three options share one ALTER DATABASE, which is written only if at least one of them
    // changed.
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
    // PostgreSQL takes SET TABLESPACE as a form of its own that cannot be combined with the WITH
    // options, so it stands apart. It also cannot run inside a transaction block.
    if (std::string space = trimmed(attr(edited, "TABLESPACE")); !space.empty() && space != trimmed(attr(loaded, "TABLESPACE")))
        list.push_back("ALTER DATABASE " + qname + " SET TABLESPACE " + sql::quote_ident(space));
    if (std::string c = comment_text(edited); c != comment_text(loaded))
        list.push_back(comment_statement("DATABASE", qname, c.empty() ? c : comment_of(edited)));
    if (has_attr(edited, "EXTENSION")) {
        auto wanted = extensions::items(attr(edited, "EXTENSION"));
        // Extensions belong to a single database and can be read and changed only from inside it.
        // When the loaded side has no list, there is nothing to compare with, so asking for any
        // extension is refused, while an empty request passes.
        if (!has_attr(loaded, "EXTENSION")) {
            if (!wanted.empty())
                return refuse(error, "The extensions of database %s can only be changed through a connection to it.",
                              sql::quote_ident(old_name).c_str());
        } else {
            auto present = extensions::items(attr(loaded, "EXTENSION"));
            auto find = [](const auto& items, const std::string& n) {
                return std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.first == n; });
            };
            // Extensions are matched by name. If a 1.1 and b are wanted while a 1.0 and c are
            // present, the result is an update of a to '1.1', a CREATE for b without a version,
            // and then a DROP for c. The DROP has no CASCADE, so the server refuses it while other
            // objects depend on the extension.
            for (const auto& [ext, version] : wanted) {
                auto there = find(present, ext);
                if (there == present.end())
                    list.push_back("CREATE EXTENSION " + sql::quote_ident(ext) + (version.empty() ? "" : " VERSION " + sql::quote_literal(version)));
                // Another version of an installed extension; a side that names none changes nothing.
                else if (!version.empty() && !there->second.empty() && version != there->second)
                    list.push_back("ALTER EXTENSION " + sql::quote_ident(ext) + " UPDATE TO " + sql::quote_literal(version));
            }
            for (const auto& [ext, version] : present)
                if (find(wanted, ext) == wanted.end()) list.push_back("DROP EXTENSION " + sql::quote_ident(ext));
        }
    }
    return to_list(list);
}


// ---- Functions and procedures ---------------------------------------------------------------------

std::string text_or_empty(const char* text) { return text ? text : ""; }

std::vector<routine::Parameter> parameters_of(CorvaneBrennicMetaModelMetaFunction* function) {
    std::vector<routine::Parameter> out;
    // Blank entries in the parameter list are skipped, so an empty row neither becomes a parameter
    // nor causes a refusal.
    for (const auto& text : meta::strings_of(corvane_brennic_meta_model_meta_function_get_parameters(function)))
        if (!trimmed(text).empty()) out.push_back(routine::parse(text));
    return out;
}

std::string routine_name(CorvaneBrennicMetaModelMetaFunction* function) {
    return sql::quote_qualified(corvane_brennic_meta_model_meta_object_get_schema(MO(function)), name_of(function));
}

// A dollar quote whose tag the body does not hold, so any body stands as it is.
std::string dollar_quoted(const std::string& body) {
    std::string tag = "$$";
    for (int i = 0;; i++) {
        // The tag fits if its first occurrence in body plus tag lies exactly at the end of the
        // body. For the body "a$" the tag "$$" is found at 1 instead of 2, because the body's last
        // character joins with it; "$body$" is then found at 2 and is used. Searching the body
        // alone would miss that case. Further tries use $body1$, $body2$ and so on.
        if ((body + tag).find(tag) == body.size()) break;
        tag = i == 0 ? "$body$" : "$body" + std::to_string(i) + "$";
    }
    return tag + body + tag;
}

bool is_number(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    // g_ascii_strtod ignores the locale, so the decimal point is a point everywhere. The end
    // pointer must reach the terminator, which rejects text with anything after the number.
    g_ascii_strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Settings whose value is a list of names: their stored text is already a list of quoted
// identifiers and goes in as it stands; any other value is one literal.
bool is_list_setting(const std::string& name) {
    // Quoting the whole of a list as one literal would turn it into a single name: a search_path
    // of two schemas would become one schema with a comma in its name. Setting names are compared
    // without regard to case, as the server does.
    static const char* const lists[] = {"search_path", "temp_tablespaces", "local_preload_libraries",
                                        "session_preload_libraries", "shared_preload_libraries", "unix_socket_directories"};
    for (const char* l : lists)
        if (g_ascii_strcasecmp(l, name.c_str()) == 0) return true;
    return false;
}

// The options the catalogue filler reads besides language and security (VOLATILITY, STRICT,
// PARALLEL, COST, ROWS, LEAKPROOF and SET, one "name=value" a line), each only when it differs
// from what CREATE assumes, so that re-creating the routine keeps them. A procedure takes SET only.
std::string routine_options(CorvaneBrennicMetaModelMetaFunction* function, bool is_function) {
    std::string out;
    if (is_function) {
        // VOLATILE and PARALLEL UNSAFE are what the server assumes, so they are missing from the
        // accepted words and yield nothing.
        if (std::string v = one_of(attr(function, "VOLATILITY"), {"IMMUTABLE", "STABLE"}); !v.empty()) out += "\n" + v;
        if (attr(function, "STRICT") == "true") out += "\nSTRICT";
        if (attr(function, "LEAKPROOF") == "true") out += "\nLEAKPROOF";
        if (std::string v = one_of(attr(function, "PARALLEL"), {"SAFE", "RESTRICTED"}); !v.empty()) out += "\nPARALLEL " + v;
        // The default cost is 1 for C and internal routines and 100 for the others.
        std::string language = trimmed(attr(function, "LANGUAGE"));
        const char* usual = language == "c" || language == "internal" ? "1" : "100";
        // The cost is compared as text with the usual one for the language, so "100" on an SQL
        // function is left out and "50" is written as COST 50.
        if (std::string v = trimmed(attr(function, "COST")); is_number(v) && v != usual) out += "\nCOST " + v;
        std::string returns = trimmed(text_or_empty(corvane_brennic_meta_model_meta_function_get_return_type(function)));
        // PostgreSQL accepts ROWS just for functions that return a set, which are recognised by a
        // return type that starts with SETOF or TABLE in any case. An estimate left on another
        // function would make the CREATE fail.
        bool set_returning = g_ascii_strncasecmp(returns.c_str(), "SETOF", 5) == 0 || g_ascii_strncasecmp(returns.c_str(), "TABLE", 5) == 0;
        if (std::string v = trimmed(attr(function, "ROWS")); set_returning && is_number(v)) out += "\nROWS " + v;
    }
    gchar** lines = g_strsplit(attr(function, "SET").c_str(), "\n", -1);
    for (gchar** l = lines; *l; l++) {
        std::string line = *l;
        // The split is at the first "=", so the value may contain more of them. Lines without a
        // name or without "=" are skipped, which covers the blank ones too.
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        std::string quoted_name;
        // A setting of an extension has a dotted name, and each part must be quoted by itself.
        // Quoting aside, "myapp.level=high" gives SET myapp.level = 'high'; quoted as a whole the
        // dot would become part of one identifier.
        gchar** parts = g_strsplit(name.c_str(), ".", -1);
        for (gchar** part = parts; *part; part++) quoted_name += (quoted_name.empty() ? "" : ".") + sql::quote_ident(*part);
        g_strfreev(parts);
        out += "\nSET " + quoted_name + " = " + (is_list_setting(name) ? value : sql::quote_literal(value));
    }
    g_strfreev(lines);
    return out;
}

// A routine's CREATE OR REPLACE and the name with its signature that later statements give it
// ("schema"."name"(types)); false with the reason when it cannot be written.
bool routine_parts(CorvaneBrennicMetaModelMetaFunction* function, std::string& create, std::string& target, GError** error) {
    // This function calls the refusal for its error alone and returns false by itself, because
    // that overload returns a pointer.
    if (trimmed(name_of(function)).empty()) {
        refuse(error, "A routine needs a name.");
        return false;
    }
    const bool is_function = corvane_brennic_meta_model_meta_function_get_is_function(function);
    const char* kind = is_function ? "FUNCTION" : "PROCEDURE";
    auto params = parameters_of(function);
    std::string definition, signature;
    bool has_output = false;
    for (const auto& p : params) {
        if (p.type.empty() && p.name.empty()) {
            refuse(error, "A parameter has no type.");
            return false;
        }
        // Two texts grow side by side: the definition for CREATE, and the signature by which ALTER
        // and COMMENT find the routine among others of the same name.
        definition += (definition.empty() ? "" : ", ") + routine::definition_item(p);
        signature += (signature.empty() ? "" : ", ") + routine::signature_item(p);
        has_output = has_output || p.mode == "OUT" || p.mode == "INOUT";
    }
    const std::string qname = routine_name(function);
    create = std::string("CREATE OR REPLACE ") + kind + " " + qname + "(" + definition + ")";
    if (is_function) {
        std::string returns = trimmed(text_or_empty(corvane_brennic_meta_model_meta_function_get_return_type(function)));
        // A function without a return type and without output parameters gets "void", since
        // PostgreSQL demands a result for it. With OUT or INOUT parameters the clause may be left
        // out and the server derives the result from them. A procedure has no RETURNS at all.
        if (returns.empty() && !has_output) returns = "void";
        if (!returns.empty()) create += "\nRETURNS " + returns;
    }
    if (std::string language = trimmed(attr(function, "LANGUAGE")); !language.empty())
        create += "\nLANGUAGE " + sql::quote_ident(language);
    if (std::string security = one_of(attr(function, "EXTERNAL SECURITY"), {"INVOKER", "DEFINER"}); !security.empty())
        create += "\nSECURITY " + security;
    create += routine_options(function, is_function);
    create += "\nAS " + dollar_quoted(text_or_empty(corvane_brennic_meta_model_meta_function_get_body(function)));
    target = std::string(kind) + " " + qname + "(" + signature + ")";
    return true;
}

gchar** build_function(Self*, CorvaneBrennicMetaModelMetaFunction* function, GError** error) {
    std::string create, target;
    if (!routine_parts(function, create, target, error)) return nullptr;
    Statements list{create};
    if (std::string owner = trimmed(attr(function, "OWNER")); !owner.empty())
        list.push_back("ALTER " + target + " OWNER TO " + sql::quote_ident(owner));
    // Written even when the comment is empty, as IS NULL. CREATE OR REPLACE keeps the comment of a
    // routine that already exists, so an old text would otherwise remain.
    list.push_back(comment_statement("", target, comment_text(function)));
    return to_list(list);
}

gchar** alter_function(Self*, CorvaneBrennicMetaModelMetaFunction* loaded, CorvaneBrennicMetaModelMetaFunction* edited, GError** error) {
    const auto changed = transform::changed_items(MO(loaded), MO(edited));
    std::string create, target;
    // The parts are built from the edited routine even if just the owner or comment changed,
    // because the target with its signature is needed for those statements. An edit that cannot be
    // written is therefore refused whatever it touched.
    if (!routine_parts(edited, create, target, error)) return nullptr;
    Statements list;
    // The CREATE OR REPLACE goes first, so the later statements find the routine with the edited
    // signature.
    if (transform::changes_definition(MO(loaded), changed)) list.push_back(create);
    auto has = [&](const char* item) { return std::find(changed.begin(), changed.end(), item) != changed.end(); };
    if (std::string owner = trimmed(attr(edited, "OWNER")); has("owner") && !owner.empty())
        list.push_back("ALTER " + target + " OWNER TO " + sql::quote_ident(owner));
    if (has("comment")) list.push_back(comment_statement("", target, comment_text(edited)));
    return to_list(list);
}

// Writes a call to try the routine out, with the values its parameters hold. Arguments are passed
// by name when every one of them has a name and by position otherwise. Values go in as the text
// they are, so a text argument must bring its own quotes. The caller frees the result with g_free.
gchar* build_caller(Self*, CorvaneBrennicMetaModelMetaFunction* function) {
    const bool is_function = corvane_brennic_meta_model_meta_function_get_is_function(function);
    std::vector<routine::Parameter> passed;
    for (auto& p : parameters_of(function))
        // A function's OUT parameters are results; a procedure's are given (as NULL) in the call.
        if (routine::is_input(p) || !is_function) passed.push_back(p);
    // One parameter without a name is enough to switch the whole call to positions. With no
    // parameters at all this stays true and the call gets empty brackets.
    bool named = true;
    for (const auto& p : passed) named = named && !p.name.empty();
    std::string args;
    auto add = [&](const std::string& item) { args += (args.empty() ? "" : ", ") + item; };
    if (named) {
        for (const auto& p : passed) {
            std::string value = p.has_value && !p.value.empty() ? p.value : "";
            // With names any argument can be left out, so a parameter that has a default and no
            // value is skipped wherever it stands. Without a default, NULL is passed so that the
            // call still matches the signature.
            if (value.empty() && !p.default_value.empty() && p.mode != "OUT") continue;  // the default applies
            add((p.mode == "VARIADIC" ? "VARIADIC " : "") + p.name + " => " + (value.empty() ? "NULL" : value));
        }
    } else {
        // Without names the values go by position: a missing one is NULL, except at the end, where
        // the defaults apply.
        size_t last = 0;
        // `last` becomes one more than the index of the final argument that has to be written.
        // With the value 5, then a parameter with neither value nor default, then one with just a
        // default, it goes 1, 2 and stays 2, and the arguments are "5, NULL".
        for (size_t i = 0; i < passed.size(); i++)
            if ((passed[i].has_value && !passed[i].value.empty()) || passed[i].default_value.empty()) last = i + 1;
        for (size_t i = 0; i < last; i++) {
            const auto& p = passed[i];
            std::string value = p.has_value && !p.value.empty() ? p.value : "NULL";
            add((p.mode == "VARIADIC" ? "VARIADIC " : "") + value);
        }
    }
    std::string text = is_function ? "SELECT * FROM " : "CALL ";
    text += routine_name(function) + "(" + args + ")";
    return g_strdup(text.c_str());
}

}  // namespace

namespace {

gchar** build_index(Self*, CorvaneBrennicMetaModelMetaIndex* index, GError** error) {
    const std::string name = trimmed(name_of(index));
    if (name.empty()) return refuse(error, "An index needs a name.");
    const std::string table = trimmed(text_or_empty(corvane_brennic_meta_model_meta_index_get_entity(index)));
    // The index is built on its own here, not as part of a table, so the table's name comes from
    // the index and has to be there.
    if (table.empty()) return refuse(error, "Index %s needs a table.", sql::quote_ident(name).c_str());
    const std::string schema = text_or_empty(corvane_brennic_meta_model_meta_object_get_schema(MO(index)));
    // The storage parameters are passed through index_storage with the index method first and then
    // handed to index_statement in place of the raw text. alter_index filters both of its sides
    // the same way, so creating and altering agree on what counts as a parameter.
    const std::string storage = ddl::index_storage(text_or_empty(corvane_brennic_meta_model_meta_index_get_method(index)),
                                                   text_or_empty(corvane_brennic_meta_model_meta_index_get_with(index)));
    std::string create = ddl::index_statement(index, sql::quote_qualified(schema, table), &storage);
    if (create.empty()) return refuse(error, "Index %s needs a column or an expression.", sql::quote_ident(name).c_str());
    Statements list{create};
    if (std::string comment = comment_text(index); !comment.empty())
        list.push_back(comment_statement("INDEX", sql::quote_qualified(schema, name), comment_of(index)));
    return to_list(list);
}

gchar** build_trigger(Self*, CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error) {
    const std::string name = trimmed(name_of(trigger));
    if (name.empty()) return refuse(error, "A trigger needs a name.");
    const std::string target = trimmed(text_or_empty(corvane_brennic_meta_model_meta_trigger_get_target(trigger)));
    if (target.empty()) return refuse(error, "Trigger %s needs a table or view.", sql::quote_ident(name).c_str());
    const std::string schema = text_or_empty(corvane_brennic_meta_model_meta_object_get_schema(MO(trigger)));
    const std::string qtable = sql::quote_qualified(schema, target);
    std::string missing;
    // An empty result comes with the reason in `missing`, which completes the refusal, as in
    // patch_table.
    std::string create = ddl::trigger_statement(trigger, qtable, &missing);
    if (create.empty()) return refuse(error, "Trigger %s needs %s.", sql::quote_ident(name).c_str(), missing.c_str());
    Statements list{create};
    if (std::string comment = comment_text(trigger); !comment.empty())
        list.push_back(comment_statement("TRIGGER", sql::quote_ident(name) + " ON " + qtable, comment_of(trigger)));
    return to_list(list);
}

bool has_item(const std::vector<std::string>& items, const char* item) { return std::find(items.begin(), items.end(), item) != items.end(); }

// A change of table or definition replaces the index by a new one; other changes are altered in
// place, which spares the server the rebuild that a new index means. Without any change it returns
// an empty list before the name is checked.
gchar** alter_index(Self* self, CorvaneBrennicMetaModelMetaIndex* loaded, CorvaneBrennicMetaModelMetaIndex* edited, GError** error) {
    const auto changed = transform::changed_items(MO(loaded), MO(edited));
    const std::string schema = text_or_empty(corvane_brennic_meta_model_meta_object_get_schema(MO(loaded)));
    const std::string old_name = trimmed(name_of(loaded)), name = trimmed(name_of(edited));
    if (changed.empty()) return to_list({});
    if (name.empty()) return refuse(error, "An index needs a name.");
    if (has_item(changed, "table") || has_item(changed, "definition")) {
        // The new index is worked out before the DROP is put in the list, so an edit that cannot
        // be written is refused and leaves no DROP behind. The strings are copied into the list,
        // so the temporary array is freed here.
        gchar** made = build_index(self, edited, error);
        if (!made) return nullptr;
        Statements list{"DROP INDEX " + sql::quote_qualified(schema, old_name)};
        for (gchar** s = made; *s; s++) list.emplace_back(*s);
        g_strfreev(made);
        return to_list(list);
    }
    Statements list;
    const std::string qname = sql::quote_qualified(schema, name);
    // The rename is the one statement that uses the old name. Its target has no schema, because
    // PostgreSQL does not move an index to another schema by renaming it.
    if (has_item(changed, "name")) list.push_back("ALTER INDEX " + sql::quote_qualified(schema, old_name) + " RENAME TO " + sql::quote_ident(name));
    if (has_item(changed, "tablespace")) {
        std::string space = trimmed(text_or_empty(corvane_brennic_meta_model_meta_index_get_table_space(edited)));
        list.push_back("ALTER INDEX " + qname + " SET TABLESPACE " + sql::quote_ident(space.empty() ? "pg_default" : space));
    }
    if (has_item(changed, "storage parameters")) {
        // Only the parameters the method takes, with values of their kind.
        const std::string method = text_or_empty(corvane_brennic_meta_model_meta_index_get_method(edited));
        // Filtering both sides by the edited method keeps a parameter that the method does not
        // take out of RESET as well as SET. The two loops then work as in patch_table: vanished
        // names are reset, new or different pairs are set.
        auto was = ddl::storage_options(ddl::index_storage(method, text_or_empty(corvane_brennic_meta_model_meta_index_get_with(loaded))));
        auto now = ddl::storage_options(ddl::index_storage(method, text_or_empty(corvane_brennic_meta_model_meta_index_get_with(edited))));
        std::string reset, set;
        for (const auto& option : was)
            if (std::none_of(now.begin(), now.end(), [&](const auto& n) { return n.first == option.first; }))
                reset += (reset.empty() ? "" : ", ") + option.first;
        for (const auto& option : now)
            if (std::find(was.begin(), was.end(), option) == was.end()) set += (set.empty() ? "" : ", ") + option.first + " = " + option.second;
        if (!reset.empty()) list.push_back("ALTER INDEX " + qname + " RESET (" + reset + ")");
        if (!set.empty()) list.push_back("ALTER INDEX " + qname + " SET (" + set + ")");
    }
    if (has_item(changed, "comment")) list.push_back(comment_statement("INDEX", qname, comment_text(edited).empty() ? "" : comment_of(edited)));
    return to_list(list);
}

// Follows the pattern of alter_index: a changed table or definition drops the trigger and makes it
// again, a changed name or comment is altered in place. Both table names are prepared because the
// trigger may have moved, and a trigger is always addressed together with its table.
gchar** alter_trigger(Self* self, CorvaneBrennicMetaModelMetaTrigger* loaded, CorvaneBrennicMetaModelMetaTrigger* edited, GError** error) {
    const auto changed = transform::changed_items(MO(loaded), MO(edited));
    if (changed.empty()) return to_list({});
    const std::string schema = text_or_empty(corvane_brennic_meta_model_meta_object_get_schema(MO(loaded)));
    const std::string old_name = trimmed(name_of(loaded)), name = trimmed(name_of(edited));
    const std::string old_table = sql::quote_qualified(schema, trimmed(text_or_empty(corvane_brennic_meta_model_meta_trigger_get_target(loaded))));
    const std::string table = sql::quote_qualified(schema, trimmed(text_or_empty(corvane_brennic_meta_model_meta_trigger_get_target(edited))));
    if (name.empty()) return refuse(error, "A trigger needs a name.");
    if (has_item(changed, "table") || has_item(changed, "definition")) {
        gchar** made = build_trigger(self, edited, error);
        if (!made) return nullptr;
        // The old trigger is dropped from the table it was on, while the new one is made on the
        // edited table. build_trigger has succeeded by this point, so a refusal cannot leave a
        // DROP alone in the list.
        Statements list{"DROP TRIGGER " + sql::quote_ident(old_name) + " ON " + old_table};
        for (gchar** s = made; *s; s++) list.emplace_back(*s);
        g_strfreev(made);
        // A trigger is made enabled: the state it had comes back.
        const std::string state = attr(edited, "ENABLED");
        // D, R and A each have a clause; any other value means the ordinary enabled state, which
        // CREATE TRIGGER has already given, so no statement is added.
        const char* clause = state == "D" ? "DISABLE TRIGGER " : state == "R" ? "ENABLE REPLICA TRIGGER " : state == "A" ? "ENABLE ALWAYS TRIGGER " : nullptr;
        if (clause) list.push_back("ALTER TABLE " + table + " " + clause + sql::quote_ident(name));
        return to_list(list);
    }
    Statements list;
    // In this branch the table is unchanged, so `table` is also where the trigger is now. The
    // rename comes before the comment, which uses the new name.
    if (has_item(changed, "name"))
        list.push_back("ALTER TRIGGER " + sql::quote_ident(old_name) + " ON " + table + " RENAME TO " + sql::quote_ident(name));
    if (has_item(changed, "comment"))
        list.push_back(comment_statement("TRIGGER", sql::quote_ident(name) + " ON " + table, comment_text(edited).empty() ? "" : comment_of(edited)));
    return to_list(list);
}

}  // namespace

// GObject calls this once while it sets up the class, and the interface's callers reach the
// functions above through these pointers. A new method of the interface must be entered here, or
// its slot keeps whatever the interface's default is.
static void ibuildable_iface_init(CorvaneBrennicContractsDatabaseIBuildableInterface* iface) {
    iface->build_index = build_index;
    iface->build_trigger = build_trigger;
    iface->build_table = build_table;
    iface->build_view = build_view;
    iface->patch_table = patch_table;
    iface->build_schema = build_schema;
    iface->create_database = create_database;
    iface->alter_schema = alter_schema;
    iface->alter_database = alter_database;
    iface->build_function = build_function;
    iface->alter_function = alter_function;
    iface->alter_index = alter_index;
    iface->alter_trigger = alter_trigger;
    iface->build_caller = build_caller;
    iface->patch_view = patch_view;
    // These entries are lambdas without captures, which convert to plain function pointers as the
    // table requires. They adapt the argument list for functions that live in other namespaces;
    // this one drops the builder, as role statements do not need it.
    iface->build_role = [](Self*, CorvaneBrennicMetaModelMetaRole* role, gboolean user, GError** error) {
        return corvane::brennic::pg::create_role(role, user, error);
    };
    // The builder passes itself along as the interface, so the general routine for any kind of
    // object receives the same builder the caller used.
    iface->create_object = [](Self* self, CorvaneBrennicMetaModelMetaObject* object, gboolean complete, GError** error) {
        return corvane::brennic::transform::create_object(CORVANE_BRENNIC_CONTRACTS_DATABASE_IBUILDABLE(self), object, complete, error);
    };
    iface->patch_object = [](Self* self, CorvaneBrennicMetaModelMetaObject* object, gboolean complete, GError** error) {
        return corvane::brennic::transform::patch_object(CORVANE_BRENNIC_CONTRACTS_DATABASE_IBUILDABLE(self), object, complete, error);
    };
}
