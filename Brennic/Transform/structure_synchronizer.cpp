#include "Brennic/Transform/structure_synchronizer.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <glib/gi18n-lib.h>
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_sequence.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/catalog_objects.hpp"
#include "Brennic/Supports/Database/default_sequences.hpp"
#include "Brennic/Supports/Database/dependency_order.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/isynchronize_support.hpp"
#include "Brennic/Transform/itransform.hpp"
#include "Brennic/Transform/patcher.hpp"
#include "Brennic/Transform/structure_synchronizer_ddl.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Object = CorvaneBrennicMetaModelMetaObject;
using Schema = CorvaneBrennicMetaModelMetaSchema;
using namespace corvane;
namespace tf = corvane::brennic::transform;
namespace ddl = corvane::brennic::ddl;
namespace catalog = corvane::brennic::catalog;

constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr auto kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;
constexpr auto kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr auto kIdentical = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL;

}  // namespace

namespace {

// What one comparison found: the two schemas as read, the compared objects, and what the script needs
// of both databases. Made whole by a comparison and only read afterwards, so a page may write the
// script of an object of the last one while a worker makes the next.
struct Comparison {
    Ref<Schema> source, target, compared;
    // The sequences the source's column defaults draw from, read with the source schema, by
    // sequence_key; the names of the sequences the target schema holds, read with it.
    std::unordered_map<std::string, corvane::brennic::pg::DefaultSequence> source_sequences;
    std::set<std::string> target_sequences;
    std::string sides;  // the databases and schemas it was made with
    // What the source's objects need, read with its schema: the catalogue keys of its tables, views
    // and routines (by object_key), what needs what, and the definitions of what they need beside
    // one another (types, domains, extensions, sequences, routines of other schemas…), written
    // for the target schema.
    std::map<std::string, std::string> keys;
    std::multimap<std::string, std::string> needs;
    std::vector<catalog::Definition> prerequisites;
    // The schemas those live in (the source's own aside), as the script makes them where the target
    // lacks them.
    std::map<std::string, catalog::SchemaDefinition> schemas;
    // What the source schema holds that no synchronisation writes (its default privileges,
    // aggregates, operators…), named to the user.
    std::vector<std::string> beyond;
};

// An object of one schema by its kind and name (and a routine's identity arguments).
std::string object_key(gpointer object);

// A source sequence's key: the table whose default draws from it, its schema and its name.
std::string sequence_key(const std::string& table, const std::string& schema, const std::string& name) {
    return table + '\x1f' + schema + '\x1f' + name;
}

}  // namespace

struct CorvaneBrennicTransformStructureSynchronizerPrivate : tf::SyncState {
    std::mutex lock;  // guards the two below
    std::shared_ptr<const Comparison> comparison;  // the last one; none before a preview
    // The roles of the target's server as last read (by a comparison or a script): an owner is
    // written only when the target has that role.
    std::shared_ptr<const std::set<std::string>> roles;

    std::shared_ptr<const Comparison> current() {
        std::lock_guard<std::mutex> hold(lock);
        return comparison;
    }
};

CORVANE_BRENNIC_TRANSFORM_DEFINE_SYNCHRONIZER(CorvaneBrennicTransformStructureSynchronizer, corvane_brennic_transform_structure_synchronizer)

using Self = CorvaneBrennicTransformStructureSynchronizer;

namespace {

std::string sides_of(GeeHashMap* options) {
    std::string out;
    for (const char* side : {"SOURCE", "TARGET"})
        for (const char* field : {"DATABASE", "SCHEMA"}) out += tf::side_option(options, side, field) + '\x1f';
    return out;
}

std::string name_of(gpointer object) { return corvane_brennic_meta_model_meta_object_get_name(MO(object)); }

// A routine is known by its name and identity arguments.
std::string routine_key(gpointer object) {
    return name_of(object) + "(" + brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(object)), "ARGUMENTS") + ")";
}

std::string object_key(gpointer object) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) return "f|" + routine_key(object);
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) return "v|" + name_of(object);
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(object)) return "s|" + name_of(object);
    return "t|" + name_of(object);
}

Ref<Object> copy_of(gpointer object) { return adopt(corvane_brennic_meta_model_meta_object_clone(MO(object))); }
// A compared object: a copy of the object read that shares its parts (columns, constraints…) with it.
Ref<Object> share_of(gpointer object) { return adopt(brennic::meta::copy_sharing_parts(MO(object))); }

// The part at `index` of `list` as the list's own copy, to be changed without changing the object
// the list was copied from (a copy that shares its parts has lists of its own, holding the parts
// of the original).
gpointer own_part(GeeArrayList* list, gint index) {
    auto part = copy_of(brennic::meta::item_at(list, index));
    gee_abstract_list_set(GEE_ABSTRACT_LIST(list), index, part.get());  // the list holds it from now on
    return part.get();
}

// The first column of the rows of `text`, run on `connection`.
bool names_of(Conn* connection, const std::string& text, std::set<std::string>& names, GError** error) {
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, text.c_str(), TRUE, error));
    if (!model) return false;
    std::string scratch;
    for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model.get())); r < n; r++)
        if (auto name = dravon::table_model_cell_text(model.get(), r, 0, scratch)) names.emplace(*name);
    return true;
}

// The sequences of `schema`: those no column owns as objects of `into` (compared as its tables
// are), and the names of all of them in `names` when asked for.
bool read_sequences(Conn* connection, const std::string& schema, Schema* into, std::set<std::string>* names, GError** error) {
    std::vector<catalog::Sequence> found;
    if (!catalog::read_sequences(catalog::query_of(connection), schema, found, error)) return false;
    GeeArrayList* list = corvane_brennic_meta_model_meta_schema_get_sequences(into);
    const char* database = corvane_brennic_meta_model_meta_object_get_database(MO(into));
    for (const auto& q : found) {
        if (names) names->insert(q.name);
        if (!q.standalone) continue;
        auto sequence = adopt(corvane_brennic_meta_model_meta_sequence_new_with_names(database, schema.c_str(), q.name.c_str()));
        corvane_brennic_meta_model_meta_sequence_set_options(sequence.get(), q.options.c_str());
        corvane_brennic_meta_model_meta_sequence_set_position(sequence.get(), q.readable && q.position ? q.position->c_str() : "");
        corvane_brennic_meta_model_meta_object_set_comment(MO(sequence.get()), q.comment.c_str());
        GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(MO(sequence.get()));
        brennic::meta::map_set(attributes, "OWNER", q.owner.c_str());
        brennic::meta::map_set(attributes, "PRIVILEGES", catalog::privileges_text(q.privileges).c_str());
        if (!q.readable) brennic::meta::map_set(attributes, "UNREADABLE", "true");
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), sequence.get());
    }
    return true;
}

// The roles of the target's server.
bool target_roles(Conn* target, std::set<std::string>& roles, GError** error) {
    return names_of(target, "SELECT rolname FROM pg_catalog.pg_roles", roles, error);
}

// Replaces the error of a read that failed because `cancellable` was cancelled (the connection it
// closed fails the read) by the cancel's own. False.
bool stopped(GCancellable* cancellable, GError** error) {
    if (g_cancellable_is_cancelled(cancellable) && error) {
        g_clear_error(error);
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, _("The comparison was stopped."));
    }
    return false;
}

// What a side's read gives besides its schema.
struct SideExtras {
    std::vector<brennic::pg::DefaultSequence>* sequences = nullptr;  // the sequences its tables' defaults draw from
    std::set<std::string>* existing = nullptr;                       // the names of the sequences it holds (all of them)
    std::set<std::string>* roles = nullptr;                          // the roles of its server
    Comparison* needs = nullptr;         // what its objects need (keys, needs, prerequisites), for the schema `into`
    std::string into;                    // the schema its objects go to
};

// What the objects of `schema` need, read on `connection` into `out`: their keys, what needs what,
// and the definitions of everything they need that is none of them, placed in `into`.
bool read_needs(Conn* connection, const std::string& schema, const std::string& into, Comparison& out, GError** error) {
    auto query = catalog::query_of(connection);
    catalog::Rows rows;
    const std::string nsp = "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = " + brennic::sql::quote_literal(schema) + ")";
    if (!query("SELECT 'r' || c.oid, CASE WHEN c.relkind IN ('v', 'm') THEN 'v' ELSE 't' END || '|' || c.relname FROM pg_catalog.pg_class c "
               "WHERE c.relnamespace = " + nsp + " AND c.relkind IN ('r', 'p', 'v', 'm') UNION ALL "
               "SELECT 'p' || p.oid, 'f|' || p.proname || '(' || pg_catalog.oidvectortypes(p.proargtypes) || ')' FROM pg_catalog.pg_proc p "
               "WHERE p.pronamespace = " + nsp + " AND p.prokind IN ('f', 'p')",
               rows, error))
        return false;
    std::vector<std::string> keys;
    for (size_t r = 0; r < rows.size(); ++r) {
        out.keys[catalog::text(rows, r, 1)] = catalog::text(rows, r, 0);
        keys.push_back(catalog::text(rows, r, 0));
    }
    if (!catalog::needs(query, out.needs, error)) return false;
    out.beyond.clear();
    if (!catalog::left_out(query, {schema}, false, out.beyond, error)) return false;
    std::set<std::string> given(keys.begin(), keys.end()), seen = given;
    std::vector<std::string> wanted;
    for (std::vector<std::string> more = catalog::needed(out.needs, keys); !more.empty();) {
        std::vector<std::string> next;
        for (const auto& k : more)
            if (!given.count(k) && seen.insert(k).second) next.push_back(k);
        wanted.insert(wanted.end(), next.begin(), next.end());
        more = next.empty() ? next : catalog::needed(out.needs, next);
    }
    // What the script makes for them belongs to the role that runs it: the target may lack the
    // source's owners.
    catalog::Copy copy;
    copy.place = [schema, into](const std::string& s) { return s == schema ? into : s; };
    copy.owner = [](const std::string&) { return false; };
    if (!catalog::definitions(query, wanted, copy, out.prerequisites, error)) return false;
    std::set<std::string> schemas;
    for (const auto& d : out.prerequisites)
        if (d.schema != schema) schemas.insert(d.schema);
    std::vector<catalog::SchemaDefinition> found;
    if (!catalog::read_schemas(query, schemas, found, error)) return false;
    out.schemas.clear();
    for (auto& s : found) out.schemas.emplace(s.name, std::move(s));
    return true;
}

// The schema of one side, read on a connection of its own in a fixed number of queries, and the
// extras asked for. A cancel of `cancellable` closes that connection: the query running is cancelled
// on the server and no further one is sent.
Ref<Schema> read_schema(Conn* given, const std::string& database, const std::string& schema, const char* side, const SideExtras& extras,
                        GCancellable* cancellable, GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return {};
    auto connection = tf::open_side(given, database, side, error);
    if (!connection) return {};
    auto result = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database.c_str(), schema.c_str()));
    bool ok;
    {
        brennic::pg::CloseOnCancel stop(cancellable, connection.get());
        // The reads of a whole schema are few and large: the server's planner would compile them
        // to machine code, which takes it longer than running them. The server writes the names of
        // the schema's own objects (types, tables, routines) without the schema, as the script
        // names them in the target's schema (see search_path_statement).
        const std::string settings = "SELECT pg_catalog.set_config('jit', 'off', false), pg_catalog.set_config('search_path', " +
                                     brennic::sql::quote_literal(brennic::sql::quote_ident(schema)) + ", false)";
        ok = Ref<CorvaneProvidersContractsTableModel>(adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(
                 connection.get(), settings.c_str(), TRUE, error))) != nullptr;
        auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection.get()));
        ok = ok && corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), result.get(), TRUE, error);
        if (ok && extras.sequences) {
            extras.sequences->clear();
            ok = brennic::pg::default_sequences(connection.get(), schema, "", false, *extras.sequences, error);
        }
        if (ok) {
            if (extras.existing) extras.existing->clear();
            ok = read_sequences(connection.get(), schema, result.get(), extras.existing, error);
        }
        if (ok && extras.roles) {
            extras.roles->clear();
            ok = target_roles(connection.get(), *extras.roles, error);
        }
        if (ok && extras.needs) ok = read_needs(connection.get(), schema, extras.into, *extras.needs, error);
    }
    corvane_brennic_contracts_database_iconnection_close(connection.get());
    if (!ok) {
        stopped(cancellable, error);
        return {};
    }
    return result;
}

std::vector<gpointer> foreign_keys_of(gpointer table);

// A name list ("a.t, b.u", quoted where needed) with the names of schema `from` in schema `to`.
std::string moved_names(const std::string& list, const std::string& from, const std::string& to) {
    // The catalogue quotes a name as quote_ident does: only where it must.
    const std::string was = brennic::sql::quote_ident_if_needed(from) + ".", now = brennic::sql::quote_ident_if_needed(to) + ".";
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t at = list.find(", ", start);
        std::string item = list.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (item.rfind(was, 0) == 0) item = now + item.substr(was.size());
        out += (out.empty() ? "" : ", ") + item;
        if (at == std::string::npos) break;
        start = at + 2;
    }
    return out;
}

// A table of schema `from` as it is written into schema `to`: the tables it inherits or is a
// partition of, the tables its foreign keys refer to and its triggers' routines, where they are of
// `from`, are those of `to` (the catalogue names them with their schema).
void retarget(gpointer table, const std::string& from, const std::string& to) {
    if (from == to || !CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table)) return;
    auto* t = CORVANE_BRENNIC_META_MODEL_META_TABLE(table);
    GeeHashMap* options = corvane_brennic_meta_model_meta_table_get_options(t);
    for (const char* key : {"INHERITS", "PARTITION_OF"})
        if (const std::string list = brennic::meta::map_get(options, key); !list.empty())
            brennic::meta::map_set(options, key, moved_names(list, from, to).c_str());
    // The parts it changes are its own copies: `table` may share its parts with the object read.
    GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(t);
    for (gint i = 0, n = brennic::meta::size_of(constraints); i < n; i++) {
        gpointer c = brennic::meta::item_at(constraints, i);
        if (!CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(c) ||
            str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(c))) != from)
            continue;
        corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(own_part(constraints, i)), to.c_str());
    }
    GeeArrayList* triggers = corvane_brennic_meta_model_meta_table_get_triggers(t);
    for (gint i = 0, n = brennic::meta::size_of(triggers); i < n; i++) {
        auto* trigger = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(brennic::meta::item_at(triggers, i));
        const std::string function = str_or(corvane_brennic_meta_model_meta_trigger_get_function(trigger));
        if (const std::string moved = moved_names(function, from, to); moved != function)
            corvane_brennic_meta_model_meta_trigger_set_function(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(own_part(triggers, i)), moved.c_str());
    }
}

// Whether `source` (read from the source schema) and `target` differ, as the target builder would
// write them into the target schema.
bool differ(CorvaneBrennicContractsDatabaseIBuildable* builder, gpointer source, gpointer target) {
    // Who may do what with it is part of it.
    if (brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(source)), "PRIVILEGES") !=
        brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(target)), "PRIVILEGES"))
        return true;
    auto edited = copy_of(source);
    corvane_brennic_meta_model_meta_object_set_schema(edited.get(), corvane_brennic_meta_model_meta_object_get_schema(MO(target)));
    retarget(edited.get(), corvane_brennic_meta_model_meta_object_get_schema(MO(source)), corvane_brennic_meta_model_meta_object_get_schema(MO(target)));
    auto patcher = adopt(corvane_brennic_transform_patcher_new());
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(source)) {
        CorvaneBrennicTransformTablePatch* raw = nullptr;
        corvane_brennic_transform_patcher_diff_meta_table(patcher.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(target),
                                                          CORVANE_BRENNIC_META_MODEL_META_TABLE(edited.get()), FALSE, &raw);
        auto patch = adopt(raw);
        return patch && !corvane_brennic_transform_table_patch_is_empty(patch.get());
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(source)) {
        auto* a = CORVANE_BRENNIC_META_MODEL_META_VIEW(target);
        auto* b = CORVANE_BRENNIC_META_MODEL_META_VIEW(edited.get());
        if (corvane_brennic_meta_model_meta_view_get_materialized(a) != corvane_brennic_meta_model_meta_view_get_materialized(b)) return true;
        return corvane_brennic_transform_patcher_diff_meta_view(patcher.get(), a, b, FALSE) != 1;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(source)) {
        // Routines are the same when the builder writes the same statements for both.
        GError* e1 = nullptr;
        GError* e2 = nullptr;
        StrV a(corvane_brennic_contracts_database_ibuildable_build_function(builder, CORVANE_BRENNIC_META_MODEL_META_FUNCTION(target), &e1));
        StrV b(corvane_brennic_contracts_database_ibuildable_build_function(builder, CORVANE_BRENNIC_META_MODEL_META_FUNCTION(edited.get()), &e2));
        if (e1) g_error_free(e1);
        if (e2) g_error_free(e2);
        if (!a || !b) return true;
        gchar** x = a.get();
        gchar** y = b.get();
        for (; *x && *y; x++, y++)
            if (g_strcmp0(*x, *y) != 0) return true;
        return *x || *y;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(source)) {
        // Its options and comment; where it stands is its data, which a structure leaves alone.
        auto* a = CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(source);
        auto* b = CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(target);
        return g_strcmp0(corvane_brennic_meta_model_meta_sequence_get_options(a), corvane_brennic_meta_model_meta_sequence_get_options(b)) != 0 ||
               g_strcmp0(corvane_brennic_meta_model_meta_object_get_comment(MO(a)), corvane_brennic_meta_model_meta_object_get_comment(MO(b))) != 0;
    }
    return false;
}

bool ticked(GeeHashMap* options, gpointer object) {
    gchar* nick = corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(MO(object)));
    std::string key = std::string("OPTION|") + (nick ? nick : "") + "|" + name_of(object);
    g_free(nick);
    return options && gee_abstract_map_has_key(GEE_ABSTRACT_MAP(options), key.c_str());
}

// The names of a regclass text as PostgreSQL reads it ("s"."Seq", s.seq, seq): quoted parts as
// written, plain ones folded to lower case; empty when the text is not a name.
std::vector<std::string> relation_names(const std::string& text) {
    std::vector<std::string> names;
    std::string part;
    bool quoted = false, was_quoted = false;
    for (size_t i = 0; i <= text.size(); i++) {
        const char c = i < text.size() ? text[i] : '.';
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                part += '"';
                i++;
            } else if (c == '"') {
                quoted = false;
            } else {
                part += c;
            }
        } else if (c == '"') {
            quoted = was_quoted = true;
        } else if (c == '.') {
            names.push_back(part);
            part.clear();
            was_quoted = false;
        } else {
            part += was_quoted ? c : g_ascii_tolower(c);
        }
    }
    if (quoted || names.empty() || names.size() > 3 || names.back().empty()) return {};
    return names;
}

// The sequence a default "nextval('<name>'::regclass)" draws from: its schema ("" when the name is
// not qualified) and name. False for any other default.
bool nextval_sequence(const std::string& def, std::string& schema, std::string& name) {
    const std::string head = "nextval('", tail = "'::regclass)";
    if (def.rfind(head, 0) != 0 || def.size() < head.size() + tail.size() || def.compare(def.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string literal = def.substr(head.size(), def.size() - head.size() - tail.size()), text;
    for (size_t k = 0; k < literal.size(); k++) {
        text += literal[k];
        if (literal[k] == '\'' && k + 1 < literal.size() && literal[k + 1] == '\'') k++;
    }
    auto names = relation_names(text);
    if (names.empty()) return false;
    name = names.back();
    schema = names.size() >= 2 ? names[names.size() - 2] : "";
    return true;
}

// A column that draws its default from a sequence of the table's own schema.
struct Drawing {
    CorvaneBrennicMetaModelMetaColumn* column;
    std::string sequence;  // its name, without the schema
};

// The columns of a table whose defaults draw from a sequence of `schema` (named with it or without).
std::vector<Drawing> serial_columns(gpointer table, const std::string& schema) {
    std::vector<Drawing> out;
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table)) return out;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(table));
    for (gint i = 0, n = brennic::meta::size_of(columns); i < n; i++) {
        auto* column = CORVANE_BRENNIC_META_MODEL_META_COLUMN(brennic::meta::item_at(columns, i));
        std::string sequence_schema, sequence;
        if (!nextval_sequence(str_or(corvane_brennic_meta_model_meta_column_get_default_value(column)), sequence_schema, sequence)) continue;
        if (sequence_schema.empty() || sequence_schema == schema) out.push_back({column, sequence});
    }
    return out;
}

// Writes the defaults of `table` (of `schema`) that draw from a sequence of its schema with that
// sequence in `into`, named with its schema: the script does not rest on the search path. The
// columns it changes are its own copies (see own_part).
void qualify_sequences(gpointer table, const std::string& schema, const std::string& into) {
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table)) return;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(table));
    for (const auto& d : serial_columns(table, schema)) {
        const std::string def = "nextval(" + brennic::sql::quote_literal(brennic::sql::quote_qualified(into, d.sequence)) + "::regclass)";
        const gint at = gee_abstract_list_index_of(GEE_ABSTRACT_LIST(columns), d.column);
        auto* column = at < 0 ? d.column : CORVANE_BRENNIC_META_MODEL_META_COLUMN(own_part(columns, at));
        corvane_brennic_meta_model_meta_column_set_default_value(column, def.c_str());
    }
}

// " AS <type>" for a sequence feeding a column of an integer type, "" otherwise.
std::string sequence_type(CorvaneBrennicMetaModelMetaColumn* column) {
    const std::string type = str_or(corvane_brennic_meta_model_meta_column_get_raw_type(column));
    for (const char* t : {"smallint", "integer", "bigint"})
        if (type == t) return std::string(" AS ") + t;
    return "";
}

CorvaneBrennicMetaModelMetaColumn* column_named(gpointer table, const std::string& name) {
    if (!table || !CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table)) return nullptr;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(table));
    for (gint i = 0, n = brennic::meta::size_of(columns); i < n; i++) {
        auto* column = CORVANE_BRENNIC_META_MODEL_META_COLUMN(brennic::meta::item_at(columns, i));
        if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(MO(column)))) return column;
    }
    return nullptr;
}

// Where an object keeps its owner.
GeeHashMap* owner_map(gpointer object) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) return corvane_brennic_meta_model_meta_table_get_options(CORVANE_BRENNIC_META_MODEL_META_TABLE(object));
    return corvane_brennic_meta_model_meta_object_get_attributes(MO(object));
}

std::vector<gpointer> foreign_keys_of(gpointer table) {
    std::vector<gpointer> out;
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table)) return out;
    GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(CORVANE_BRENNIC_META_MODEL_META_TABLE(table));
    for (gint i = 0, n = brennic::meta::size_of(constraints); i < n; i++) {
        gpointer c = brennic::meta::item_at(constraints, i);
        if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(c)) out.push_back(c);
    }
    return out;
}

// The objects of one phase in the order the script handles them. Tables that go are dropped before the
// tables they refer to; new tables are made before the tables that change, whose new foreign keys may
// refer to them (the foreign keys of new tables come after every table, see script).
std::vector<gpointer> phase_order(GeeArrayList* list, unsigned versions, bool tables) {
    std::vector<gpointer> objects;
    for (gint i = 0, n = brennic::meta::size_of(list); i < n; i++) {
        gpointer object = brennic::meta::item_at(list, i);
        if (corvane_brennic_meta_model_meta_object_get_version(MO(object)) & versions) objects.push_back(object);
    }
    if (!tables) return objects;
    if (versions == kDelete) {
        std::vector<std::string> keys;
        std::multimap<std::string, std::string> needs;
        for (gpointer t : objects) keys.push_back(name_of(t));
        // A table referred to waits for the tables that refer to it.
        for (gpointer t : objects)
            for (gpointer fk : foreign_keys_of(t)) {
                const std::string refer = str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(
                    CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(fk)));
                if (refer != name_of(t)) needs.emplace(refer, name_of(t));
            }
        std::vector<gpointer> ordered;
        for (size_t k : brennic::deps::dependency_order(keys, needs)) ordered.push_back(objects[k]);
        return ordered;
    }
    std::stable_partition(objects.begin(), objects.end(),
                          [](gpointer t) { return corvane_brennic_meta_model_meta_object_get_version(MO(t)) == kInsert; });
    return objects;
}

// The objects of a phase of making in an order the target can make them in: what one needs of the
// others (a partition its parent, a view the views it reads) before it, otherwise as given.
std::vector<gpointer> needs_order(std::vector<gpointer> objects, const Comparison& comparison) {
    std::vector<std::string> keys;
    for (gpointer o : objects) {
        auto found = comparison.keys.find(object_key(o));
        keys.push_back(found == comparison.keys.end() ? std::string() : found->second);
    }
    std::vector<gpointer> out;
    for (size_t i : brennic::deps::dependency_order(keys, comparison.needs)) out.push_back(objects[i]);
    return out;
}

// Compares one list of objects: source objects in their order (insert, update or identical), then
// those only the target has (delete), appended to `out`. Stops, false with the cancel's error, when
// `cancellable` is cancelled.
bool compare_list(CorvaneBrennicContractsDatabaseIBuildable* builder, GeeArrayList* source, GeeArrayList* target, GeeArrayList* out,
                  std::string (*key)(gpointer), GCancellable* cancellable, GError** error) {
    std::unordered_map<std::string, gpointer> in_target;
    for (gint i = 0, n = brennic::meta::size_of(target); i < n; i++) {
        gpointer t = brennic::meta::item_at(target, i);
        in_target.emplace(key(t), t);
    }
    std::unordered_set<gpointer> matched;
    for (gint i = 0, n = brennic::meta::size_of(source); i < n; i++) {
        if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
        gpointer s = brennic::meta::item_at(source, i);
        auto c = share_of(s);
        auto it = in_target.find(key(s));
        if (it == in_target.end()) {
            corvane_brennic_meta_model_meta_object_set_version(c.get(), kInsert);
        } else {
            matched.insert(it->second);
            corvane_brennic_meta_model_meta_object_set_version(c.get(), differ(builder, s, it->second) ? kUpdate : kIdentical);
            g_object_set_data_full(G_OBJECT(c.get()), tf::kTargetData, g_object_ref(it->second), g_object_unref);
        }
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(out), c.get());
    }
    for (gint i = 0, n = brennic::meta::size_of(target); i < n; i++) {
        gpointer t = brennic::meta::item_at(target, i);
        if (matched.count(t)) continue;
        auto c = share_of(t);
        corvane_brennic_meta_model_meta_object_set_version(c.get(), kDelete);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(out), c.get());
    }
    return true;
}

GCancellable* cancellable_of(Self* self) { return corvane_brennic_transform_itransform_get_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(self)); }

// Reads both schemas and compares them; the comparison becomes the kept one, and the target's roles
// the known ones.
std::shared_ptr<const Comparison> compare(Self* self, GError** error) {
    auto* p = priv(self);
    GeeHashMap* options = p->options.get();
    GCancellable* cancellable = cancellable_of(self);
    const std::string source_schema = tf::side_option(options, "SOURCE", "SCHEMA");
    const std::string target_schema = tf::side_option(options, "TARGET", "SCHEMA");
    std::vector<brennic::pg::DefaultSequence> sequences;
    auto made = std::make_shared<Comparison>();
    auto roles = std::make_shared<std::set<std::string>>();
    made->sides = sides_of(options);
    made->source = read_schema(p->source.get(), tf::side_option(options, "SOURCE", "DATABASE"), source_schema, "source",
                               SideExtras{&sequences, nullptr, nullptr, made.get(), target_schema}, cancellable, error);
    if (!made->source) return {};
    made->target = read_schema(p->target.get(), tf::side_option(options, "TARGET", "DATABASE"), target_schema, "target",
                               SideExtras{nullptr, &made->target_sequences, roles.get(), nullptr, {}}, cancellable, error);
    if (!made->target) return {};
    for (auto& q : sequences) made->source_sequences.insert_or_assign(sequence_key(q.table, q.schema, q.name), std::move(q));
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(p->target.get()));
    made->compared = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(
        corvane_brennic_meta_model_meta_object_get_database(MO(made->target.get())), target_schema.c_str()));
    Schema* source = made->source.get();
    Schema* target = made->target.get();
    Schema* compared = made->compared.get();
    if (!compare_list(builder.get(), corvane_brennic_meta_model_meta_schema_get_tables(source), corvane_brennic_meta_model_meta_schema_get_tables(target),
                      corvane_brennic_meta_model_meta_schema_get_tables(compared), name_of, cancellable, error) ||
        !compare_list(builder.get(), corvane_brennic_meta_model_meta_schema_get_views(source), corvane_brennic_meta_model_meta_schema_get_views(target),
                      corvane_brennic_meta_model_meta_schema_get_views(compared), name_of, cancellable, error) ||
        !compare_list(builder.get(), corvane_brennic_meta_model_meta_schema_get_functions(source),
                      corvane_brennic_meta_model_meta_schema_get_functions(target), corvane_brennic_meta_model_meta_schema_get_functions(compared),
                      routine_key, cancellable, error) ||
        !compare_list(builder.get(), corvane_brennic_meta_model_meta_schema_get_sequences(source),
                      corvane_brennic_meta_model_meta_schema_get_sequences(target), corvane_brennic_meta_model_meta_schema_get_sequences(compared),
                      name_of, cancellable, error))
        return {};
    std::shared_ptr<const Comparison> done = std::move(made);
    std::lock_guard<std::mutex> hold(p->lock);
    p->comparison = done;
    p->roles = std::move(roles);
    return done;
}

// What the statements of one script share: the target's builder, the comparison they are written
// from, the target's roles, the two schemas and the sequences made so far.
struct ScriptRun {
    CorvaneBrennicContractsDatabaseIBuildable* builder;
    const Comparison& comparison;
    const std::set<std::string>& roles;
    std::string source_schema, target_schema;
    std::set<std::string> made_sequences;  // each sequence the script makes is made once, whatever tables draw from it
    std::vector<std::string> left_out;     // grants the script leaves out (their roles are missing on the target)
    std::set<std::string> ticked_sequences;  // the new sequences the script makes as compared objects, not as what others need
    GeeHashMap* options = nullptr;            // the ticks
};

bool ticked(GeeHashMap* options, gpointer object);

// The routine a trigger calls ("schema.name" as the catalogue names it, in the target's schema),
// named as the source has it, when it is a routine of the compared schema that the target lacks
// and that is not ticked; "" otherwise.
std::string unmade_routine(const ScriptRun& run, const std::string& function) {
    const std::string prefix = brennic::sql::quote_ident_if_needed(run.target_schema) + ".";
    if (function.rfind(prefix, 0) != 0) return "";
    GeeArrayList* functions = corvane_brennic_meta_model_meta_schema_get_functions(run.comparison.compared.get());
    for (gint i = 0, n = brennic::meta::size_of(functions); i < n; i++) {
        gpointer f = brennic::meta::item_at(functions, i);
        if (brennic::sql::quote_ident_if_needed(name_of(f)) != function.substr(prefix.size()) ||
            corvane_brennic_meta_model_meta_object_get_version(MO(f)) != kInsert || ticked(run.options, f))
            continue;
        return brennic::sql::quote_qualified(run.source_schema, name_of(f)) + "(" + ddl::attr(f, "ARGUMENTS") + ")";
    }
    return "";
}

// The statement the script starts with: the names the server wrote without a schema (the objects
// of the source's schema) are the target schema's.
std::string search_path_statement(const ScriptRun& run) {
    return "SET LOCAL search_path TO " + brennic::sql::quote_ident(run.target_schema) + ";";
}

// A position as the server wrote it (an integer), or "".
std::string position_of(CorvaneBrennicMetaModelMetaSequence* sequence) {
    std::string p = str_or(corvane_brennic_meta_model_meta_sequence_get_position(sequence));
    const size_t digits = p.rfind('-', 0) == 0 ? 1 : 0;
    return p.size() > digits && p.find_first_not_of("0123456789", digits) == std::string::npos ? p : std::string();
}

// The statements of a compared sequence: made with its comment, owner, position and grants,
// changed, or dropped.
void sequence_statements(ScriptRun& run, gpointer object, std::vector<std::string>& out) {
    const unsigned version = corvane_brennic_meta_model_meta_object_get_version(MO(object));
    auto* sequence = CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(object);
    const std::string name = name_of(object);
    const std::string qname = brennic::sql::quote_qualified(run.target_schema, name);
    if (version == kDelete) {
        out.push_back("DROP SEQUENCE IF EXISTS " + qname + ";");
        return;
    }
    if (!(version & (kInsert | kUpdate))) return;
    gpointer known = g_object_get_data(G_OBJECT(object), tf::kTargetData);
    auto* was = version == kUpdate && known ? CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(known) : nullptr;
    const std::string options = str_or(corvane_brennic_meta_model_meta_sequence_get_options(sequence));
    const std::string comment = str_or(corvane_brennic_meta_model_meta_object_get_comment(MO(object)));
    if (!was) {
        // Made once, also where a table's default draws from it.
        run.made_sequences.insert(name);
        out.push_back("CREATE SEQUENCE IF NOT EXISTS " + qname + " " + options + ";");
        const std::string owner = ddl::attr(object, "OWNER");
        if (!owner.empty() && run.roles.count(owner)) out.push_back("ALTER SEQUENCE " + qname + " OWNER TO " + brennic::sql::quote_ident(owner) + ";");
        if (!comment.empty()) out.push_back("COMMENT ON SEQUENCE " + qname + " IS " + brennic::sql::quote_literal(comment) + ";");
        if (const std::string position = position_of(sequence); !position.empty())
            out.push_back("SELECT pg_catalog.setval(" + brennic::sql::quote_literal(qname) + ", " + position + ", true);");
        else if (ddl::attr(object, "UNREADABLE") == "true")
            run.left_out.push_back("the position of sequence " + qname + " (no right to read it)");
    } else {
        if (options != str_or(corvane_brennic_meta_model_meta_sequence_get_options(was)))
            out.push_back("ALTER SEQUENCE " + qname + " " + options + ";");
        if (comment != str_or(corvane_brennic_meta_model_meta_object_get_comment(MO(was))))
            out.push_back("COMMENT ON SEQUENCE " + qname + " IS " + (comment.empty() ? std::string("NULL") : brennic::sql::quote_literal(comment)) + ";");
    }
    catalog::Copy grants;
    grants.grantee = [&run](const std::string& role) { return run.roles.count(role) > 0; };
    const std::string granted = catalog::privilege_statements(was ? catalog::privileges_of(ddl::attr(was, "PRIVILEGES")) : std::vector<catalog::Privilege>{},
                                                              catalog::privileges_of(ddl::attr(object, "PRIVILEGES")), "SEQUENCE " + qname, grants,
                                                              &run.left_out);
    gchar** statements = corvane_brennic_helpers_sql_splitter_split(granted.c_str(), nullptr);
    for (gchar** g = statements; g && *g; g++)
        if (std::string one = brennic::sql::without_final_semicolon(*g); !one.empty()) out.push_back(one + ";");
    g_strfreev(statements);
}

// Appends the statements the script runs for the compared `object` to `out`; those the script runs
// only once every table of the object's phase exists (the foreign keys of a new table, which may
// refer to a table made after it, or to itself) go to `references`.
bool object_statements(ScriptRun& run, gpointer object, std::vector<std::string>& out, std::vector<std::string>& references, GError** error) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(object)) {
        sequence_statements(run, object, out);
        return true;
    }
    const std::string& source_schema = run.source_schema;
    const std::string& target_schema = run.target_schema;
    const unsigned version = corvane_brennic_meta_model_meta_object_get_version(MO(object));
    // The parts the script changes are made the copy's own as they change (a script of thousands
    // of tables would otherwise copy every column of each).
    auto copy = share_of(object);
    corvane_brennic_meta_model_meta_object_set_schema(copy.get(), target_schema.c_str());
    retarget(copy.get(), corvane_brennic_meta_model_meta_object_get_schema(MO(object)), target_schema);
    if (version == kInsert && CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(copy.get())) {
        const std::string table = brennic::sql::quote_qualified(target_schema, name_of(object));
        GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(CORVANE_BRENNIC_META_MODEL_META_TABLE(copy.get()));
        for (gpointer fk : foreign_keys_of(copy.get())) {
            const std::string body = ddl::constraint_body(fk, target_schema);
            if (!body.empty()) references.push_back("ALTER TABLE " + table + " ADD " + ddl::constraint_head(fk) + body + ";");
            const std::string name = str_or(corvane_brennic_meta_model_meta_object_get_name(MO(fk)));
            const std::string comment = str_or(corvane_brennic_meta_model_meta_object_get_comment(MO(fk)));
            if (!body.empty() && !name.empty() && !comment.empty())
                references.push_back("COMMENT ON CONSTRAINT " + brennic::sql::quote_ident(name) + " ON " + table + " IS " +
                                     brennic::sql::quote_literal(comment) + ";");
            gee_abstract_collection_remove(GEE_ABSTRACT_COLLECTION(constraints), fk);
        }
        // Its triggers and rules too: a rule may write to a table made after it, a trigger call a
        // routine of a later phase.
        auto* made = CORVANE_BRENNIC_META_MODEL_META_TABLE(copy.get());
        const bool partition = !brennic::meta::map_get(corvane_brennic_meta_model_meta_table_get_options(made), "PARTITION_OF").empty();
        GeeArrayList* triggers = corvane_brennic_meta_model_meta_table_get_triggers(made);
        for (gint i = 0, n = brennic::meta::size_of(triggers); i < n; i++) {
            auto* trigger = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(brennic::meta::item_at(triggers, i));
            // A partition's copy of its parent's trigger comes with its attachment.
            if (partition && !ddl::attr(trigger, "PARENT_TRIGGER").empty()) continue;
            const std::string line = ddl::trigger_statement(trigger, table), name = ddl::name_of(trigger);
            if (line.empty() || name.empty()) continue;
            // A trigger whose routine is one of the schema's that the script does not make, and the
            // target lacks, would fail the whole run: it is left out, and said.
            if (const std::string routine = unmade_routine(run, str_or(corvane_brennic_meta_model_meta_trigger_get_function(trigger)));
                !routine.empty()) {
                run.left_out.push_back("trigger " + brennic::sql::quote_ident(name) + " on " + table + " (its function " + routine +
                                       " is not chosen and the target lacks it)");
                continue;
            }
            references.push_back(line + ";");
            if (!corvane_brennic_meta_model_meta_trigger_get_enable(trigger))
                references.push_back("ALTER TABLE " + table + " DISABLE TRIGGER " + brennic::sql::quote_ident(name) + ";");
            if (const std::string c = ddl::comment_of(trigger); !c.empty())
                references.push_back("COMMENT ON TRIGGER " + brennic::sql::quote_ident(name) + " ON " + table + " IS " + brennic::sql::quote_literal(c) + ";");
        }
        GeeArrayList* rules = corvane_brennic_meta_model_meta_table_get_rules(made);
        for (gint i = 0, n = brennic::meta::size_of(rules); i < n; i++) {
            auto* rule = CORVANE_BRENNIC_META_MODEL_META_RULE(brennic::meta::item_at(rules, i));
            const std::string line = ddl::rule_statement(rule, table), name = ddl::name_of(rule);
            if (line.empty() || name.empty()) continue;
            references.push_back(line + ";");
            if (const std::string state = ddl::rule_state(rule); state.rfind("ENABLE RULE ", 0) != 0)
                references.push_back("ALTER TABLE " + table + " " + state + ";");
            if (const std::string c = ddl::comment_of(rule); !c.empty())
                references.push_back("COMMENT ON RULE " + brennic::sql::quote_ident(name) + " ON " + table + " IS " + brennic::sql::quote_literal(c) + ";");
        }
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(triggers));
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(rules));
    }
    // The target's object as the change is written against: a copy, since the script may take some
    // of the change on itself.
    Ref<Object> target;
    if (gpointer known = g_object_get_data(G_OBJECT(object), tf::kTargetData)) {
        target = copy_of(known);
        g_object_set_data_full(G_OBJECT(copy.get()), tf::kTargetData, g_object_ref(target.get()), g_object_unref);
    }
    if (version & (kInsert | kUpdate)) {
        GeeHashMap* owners = owner_map(copy.get());
        const std::string owner = brennic::meta::map_get(owners, "OWNER");
        if (!owner.empty() && !run.roles.count(owner))
            brennic::meta::map_set(owners, "OWNER", target ? brennic::meta::map_get(owner_map(target.get()), "OWNER").c_str() : "");
    }
    std::vector<std::string> before, owned;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object) && (version & (kInsert | kUpdate))) {
        qualify_sequences(copy.get(), source_schema, target_schema);
        if (target) qualify_sequences(target.get(), target_schema, target_schema);
        const std::string table = brennic::sql::quote_qualified(target_schema, name_of(object));
        const std::string alter = "ALTER TABLE " + table + " ALTER COLUMN ";
        // A sequence is owned by a column only when both have one owner: the one the table has by
        // then (the script's own role made the sequence). Before the table's own statements that is
        // the target's owner; after them the owner they set, if any.
        const std::string owner_before = target ? brennic::meta::map_get(owner_map(target.get()), "OWNER") : std::string();
        std::string owner_after = brennic::meta::map_get(owner_map(copy.get()), "OWNER");
        if (owner_after.empty()) owner_after = owner_before;
        auto owner_to = [](const std::string& sequence, const std::string& owner) {
            return "ALTER SEQUENCE " + sequence + " OWNER TO " + brennic::sql::quote_ident(owner) + ";";
        };
        for (const auto& d : serial_columns(copy.get(), target_schema)) {
            const std::string column = str_or(corvane_brennic_meta_model_meta_object_get_name(MO(d.column)));
            const std::string qualified = brennic::sql::quote_qualified(target_schema, d.sequence);
            const std::string create = "CREATE SEQUENCE IF NOT EXISTS " + qualified + sequence_type(d.column) + ";";
            const std::string own = "ALTER SEQUENCE " + qualified + " OWNED BY " + table + "." + brennic::sql::quote_ident(column) + ";";
            auto* was = column_named(target.get(), column);
            if (!was) {
                // A serial column new to the target: its sequence first, made once as the source has
                // it (unless the target has it); then its owner and the column that owns it, as in
                // the source.
                auto found = run.comparison.source_sequences.find(sequence_key(name_of(object), source_schema, d.sequence));
                if (found == run.comparison.source_sequences.end()) {
                    // Read before the schema was: owned by this column, as a serial column's is.
                    before.push_back(create);
                    if (!owner_after.empty()) owned.push_back(owner_to(qualified, owner_after));
                    owned.push_back(own);
                    continue;
                }
                const brennic::pg::DefaultSequence& known = found->second;
                const bool there = run.comparison.target_sequences.count(d.sequence) > 0;
                if (run.made_sequences.insert(d.sequence).second) before.push_back(brennic::pg::create_sequence(known, qualified) + ";");
                if (known.owned_by == column) {
                    // Owned by its column, the sequence has the table's owner: the one the table has
                    // by then.
                    if (!owner_after.empty()) owned.push_back(owner_to(qualified, owner_after));
                    owned.push_back(own);
                } else if (!there && run.roles.count(known.owner)) {
                    // Another column's sequence keeps its own owner; that column's table owns it.
                    owned.push_back(owner_to(qualified, known.owner));
                }
                continue;
            }
            if (ddl::identity_of(was).empty()) continue;
            // An identity column that becomes a serial one: dropping the identity drops its
            // sequence, so the column's sequence is made after that, goes on after the column's
            // values, and is the column's default.
            const std::string def = str_or(corvane_brennic_meta_model_meta_column_get_default_value(d.column));
            before.push_back(alter + brennic::sql::quote_ident(column) + " DROP IDENTITY IF EXISTS;");
            before.push_back(create);
            before.push_back("SELECT pg_catalog.setval(" + brennic::sql::quote_literal(qualified) + ", coalesce(max(" +
                             brennic::sql::quote_ident(column) + "), 0) + 1, false) FROM " + table + ";");
            before.push_back(alter + brennic::sql::quote_ident(column) + " SET DEFAULT " + def + ";");
            if (!owner_before.empty()) before.push_back(owner_to(qualified, owner_before));
            before.push_back(own);
            corvane_brennic_meta_model_meta_column_set_identity(was, "");
            corvane_brennic_meta_model_meta_column_set_default_value(was, def.c_str());
        }
    }
    StrV list(corvane_brennic_contracts_database_ibuildable_patch_object(run.builder, copy.get(), TRUE, error));
    if (!list) return false;
    out.insert(out.end(), before.begin(), before.end());
    for (gchar** s = list.get(); *s; s++)
        if (**s) out.push_back(std::string(*s) + ";");
    out.insert(out.end(), owned.begin(), owned.end());
    if (version & (kInsert | kUpdate)) {
        const std::string qname = brennic::sql::quote_qualified(target_schema, name_of(object));
        // A new materialized view gets its indexes, written for the target's schema.
        if (version == kInsert && CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(copy.get()) &&
            corvane_brennic_meta_model_meta_view_get_materialized(CORVANE_BRENNIC_META_MODEL_META_VIEW(copy.get()))) {
            const std::string indexes = ddl::attr(copy.get(), "INDEXES");
            const std::string from = " ON " + brennic::sql::quote_ident_if_needed(source_schema) + ".";
            for (size_t start = 0; !indexes.empty();) {
                const size_t end = indexes.find('\x1f', start);
                std::string index = indexes.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (const size_t at = index.find(from); at != std::string::npos && source_schema != target_schema)
                    index.replace(at, from.size(), " ON " + brennic::sql::quote_ident(target_schema) + ".");
                if (!index.empty()) out.push_back(index + ";");
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        // Who may do what with it: as in the source, for the roles the target has.
        std::string object_name;
        if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(copy.get()))
            object_name = std::string(corvane_brennic_meta_model_meta_function_get_is_function(CORVANE_BRENNIC_META_MODEL_META_FUNCTION(copy.get()))
                                          ? "FUNCTION "
                                          : "PROCEDURE ") +
                          qname + "(" + ddl::attr(copy.get(), "ARGUMENTS") + ")";
        else
            object_name = "TABLE " + qname;
        catalog::Copy grants;
        grants.grantee = [&run](const std::string& role) { return run.roles.count(role) > 0; };
        const auto after = catalog::privileges_of(ddl::attr(object, "PRIVILEGES"));
        const auto was = version == kUpdate && target ? catalog::privileges_of(ddl::attr(target.get(), "PRIVILEGES"))
                                                      : std::vector<catalog::Privilege>{};
        const std::string granted = catalog::privilege_statements(was, after, object_name, grants, &run.left_out);
        gchar** statements = corvane_brennic_helpers_sql_splitter_split(granted.c_str(), nullptr);
        for (gchar** g = statements; g && *g; g++)
            if (std::string one = brennic::sql::without_final_semicolon(*g); !one.empty()) out.push_back(one + ";");
        g_strfreev(statements);
    }
    return true;
}

Conn* target_connection(Self* self, GError** error) {
    Conn* target = priv(self)->target.get();
    if (!target) g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "The target connection has not been opened.");
    return target;
}

// The statements that make what the ticked objects to make or change need and the target lacks (an
// extension, a type, a domain, a sequence, a routine of another schema), in the order they can be
// made in; a routine's bodies are checked when they run, as they may read what comes later.
bool prerequisite_statements(Self* self, ScriptRun& run, const std::vector<gpointer>& objects, std::vector<std::string>& out, GError** error) {
    const Comparison& comparison = run.comparison;
    std::vector<std::string> keys;
    bool routines = false;
    for (gpointer object : objects) {
        if (!(corvane_brennic_meta_model_meta_object_get_version(MO(object)) & (kInsert | kUpdate))) continue;
        routines = routines || CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object);
        if (auto found = comparison.keys.find(object_key(object)); found != comparison.keys.end()) keys.push_back(found->second);
    }
    if (routines) out.push_back("SET LOCAL check_function_bodies = false;");
    // The sequences the tables' defaults draw from in the schema are made with their tables.
    std::set<std::string> with_tables;
    for (const auto& [key, sequence] : comparison.source_sequences)
        if (sequence.schema == run.source_schema) with_tables.insert(sequence.name);
    std::set<std::string> given;
    for (const auto& [name, key] : comparison.keys) given.insert(key);
    std::set<std::string> wanted;
    for (std::vector<std::string> more = catalog::needed(comparison.needs, keys); !more.empty();) {
        std::vector<std::string> next;
        for (const auto& k : more)
            if (!given.count(k) && wanted.insert(k).second) next.push_back(k);
        more = next.empty() ? next : catalog::needed(comparison.needs, next);
    }
    // A sequence of the schema that the script makes as a compared object is made with its own
    // statements.
    for (const auto& name : run.ticked_sequences) with_tables.insert(name);
    std::vector<const catalog::Definition*> needed;
    std::vector<std::string> order;
    for (const auto& d : comparison.prerequisites)
        if (wanted.count(d.key) && !(d.kind == "sequence" && d.schema == run.source_schema && with_tables.count(d.name))) {
            needed.push_back(&d);
            order.push_back(d.key);
        }
    if (needed.empty()) return true;
    Conn* target = target_connection(self, error);
    if (!target) return false;
    catalog::Copy grants;
    grants.grantee = [&run](const std::string& role) { return run.roles.count(role) > 0; };
    grants.owner = grants.grantee;
    auto query = catalog::query_of(target);
    std::set<std::string> schemas;
    for (size_t i : brennic::deps::dependency_order(order, comparison.needs)) {
        const catalog::Definition& d = *needed[i];
        catalog::Rows rows;
        if (!query(catalog::present_sql(d), rows, error)) return false;
        if (catalog::text(rows, 0, 0) == "true") continue;
        // Its schema first, when the target lacks it: as the source has it.
        const std::string place = d.schema == run.source_schema ? run.target_schema : d.schema;
        if (schemas.insert(place).second) {
            if (!query("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = " + brennic::sql::quote_literal(place) + ")::text", rows,
                       error))
                return false;
            auto schema = comparison.schemas.find(d.schema);
            if (catalog::text(rows, 0, 0) != "true" && schema != comparison.schemas.end()) {
                const std::string script = catalog::schema_statements(schema->second, grants, &run.left_out);
                gchar** statements = corvane_brennic_helpers_sql_splitter_split(script.c_str(), nullptr);
                for (gchar** s = statements; s && *s; s++)
                    if (std::string one = brennic::sql::without_final_semicolon(*s); !one.empty()) out.push_back(one + ";");
                g_strfreev(statements);
            }
        }
        // Their structure only: a new sequence starts where the source's was made to start.
        const std::string script = d.create + catalog::privilege_statements({}, d.granted, d.object, grants);
        gchar** statements = corvane_brennic_helpers_sql_splitter_split(script.c_str(), nullptr);
        for (gchar** s = statements; s && *s; s++)
            if (std::string one = brennic::sql::without_final_semicolon(*s); !one.empty()) out.push_back(one + ";");
        g_strfreev(statements);
    }
    return true;
}

// The whole script of the ticked objects, from the kept comparison (comparing first when there is
// none, or it was made with other databases or schemas).
// What a script does not do as the source does, said before it runs: what it leaves out, and the
// routines it makes as they are though their bodies or settings name the source's schema.
struct Notes {
    std::vector<std::string> left_out, bound;
};

// The ticked routines to make or change whose body or settings name the source schema, when the
// target schema is another (as "schema.name(arguments)", sorted).
std::vector<std::string> bound_routines(const ScriptRun& run, GeeArrayList* functions) {
    std::vector<std::string> out;
    if (run.source_schema == run.target_schema) return out;
    for (gint i = 0, n = brennic::meta::size_of(functions); i < n; i++) {
        gpointer f = brennic::meta::item_at(functions, i);
        if (!(corvane_brennic_meta_model_meta_object_get_version(MO(f)) & (kInsert | kUpdate)) || !ticked(run.options, f)) continue;
        if (catalog::names_schema(str_or(corvane_brennic_meta_model_meta_function_get_body(CORVANE_BRENNIC_META_MODEL_META_FUNCTION(f))),
                                  ddl::attr(f, "SET"), run.source_schema))
            out.push_back(brennic::sql::quote_ident_if_needed(run.source_schema) + "." + brennic::sql::quote_ident_if_needed(name_of(f)) + "(" +
                          ddl::attr(f, "ARGUMENTS") + ")");
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool script(Self* self, std::vector<std::string>& out, GError** error, Notes* notes = nullptr) {
    auto* p = priv(self);
    GCancellable* cancellable = cancellable_of(self);
    auto comparison = p->current();
    if (!comparison || comparison->sides != sides_of(p->options.get())) comparison = compare(self, error);
    if (!comparison) return false;
    Conn* target = target_connection(self, error);
    if (!target) return false;
    // The roles as the target has them now; the per-object scripts write from these from then on.
    auto roles = std::make_shared<std::set<std::string>>();
    if (!target_roles(target, *roles, error)) return false;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->roles = roles;
    }
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(target));
    ScriptRun run{builder.get(), *comparison, *roles, tf::side_option(p->options.get(), "SOURCE", "SCHEMA"),
                  tf::side_option(p->options.get(), "TARGET", "SCHEMA"), {}};
    run.options = p->options.get();
    Schema* compared = comparison->compared.get();
    GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(compared);
    GeeArrayList* views = corvane_brennic_meta_model_meta_schema_get_views(compared);
    GeeArrayList* functions = corvane_brennic_meta_model_meta_schema_get_functions(compared);
    GeeArrayList* sequences = corvane_brennic_meta_model_meta_schema_get_sequences(compared);
    // Drops before creations, and what others depend on before them: views rest on tables and
    // routines, so they go first and come back last; tables and routines draw from sequences.
    const struct {
        GeeArrayList* list;
        unsigned versions;
    } phases[] = {{views, kDelete},     {tables, kDelete},
                  {functions, kDelete}, {sequences, kDelete},
                  {sequences, kInsert | kUpdate}, {functions, kInsert | kUpdate},
                  {tables, kInsert | kUpdate},    {views, kInsert | kUpdate}};
    std::vector<gpointer> chosen;
    for (GeeArrayList* list : {tables, views, functions})
        for (gint i = 0, n = brennic::meta::size_of(list); i < n; i++)
            if (ticked(p->options.get(), brennic::meta::item_at(list, i))) chosen.push_back(brennic::meta::item_at(list, i));
    for (gint i = 0, n = brennic::meta::size_of(sequences); i < n; i++) {
        gpointer q = brennic::meta::item_at(sequences, i);
        if (corvane_brennic_meta_model_meta_object_get_version(MO(q)) == kInsert && ticked(p->options.get(), q)) run.ticked_sequences.insert(name_of(q));
    }
    const size_t start = out.size();
    size_t making = out.size();  // where the statements that make or change objects begin
    for (const auto& phase : phases) {
        // Before anything is made: what the objects need and the target lacks.
        if (phase.list == sequences && phase.versions != kDelete) {
            making = out.size();
            if (!prerequisite_statements(self, run, chosen, out, error)) return false;
        }
        std::vector<std::string> references;
        std::vector<gpointer> objects = phase_order(phase.list, phase.versions, phase.list == tables);
        if (phase.versions != kDelete) objects = needs_order(std::move(objects), *comparison);
        for (gpointer object : objects) {
            if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
            if (ticked(p->options.get(), object) && !object_statements(run, object, out, references, error)) return false;
        }
        out.insert(out.end(), references.begin(), references.end());
    }
    // Drops name what they drop with its schema; what is made or changed may name the schema's own
    // objects without it.
    if (out.size() > making) out.insert(out.begin() + std::ptrdiff_t(start), search_path_statement(run));
    if (notes) {
        notes->left_out = comparison->beyond;
        notes->left_out.insert(notes->left_out.end(), run.left_out.begin(), run.left_out.end());
        notes->bound = bound_routines(run, functions);
    }
    return true;
}

// The script of one compared object of the kept comparison, as the whole script writes it when
// that object alone is ticked.
bool object_script(Self* self, CorvaneBrennicMetaModelMetaObject* object, std::vector<std::string>& out, GError** error) {
    auto* p = priv(self);
    std::shared_ptr<const Comparison> comparison;
    std::shared_ptr<const std::set<std::string>> roles;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        comparison = p->comparison;
        roles = p->roles;
    }
    if (!comparison || !roles) {
        g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "The schemas have not been compared.");
        return false;
    }
    Conn* target = target_connection(self, error);
    if (!target) return false;
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(target));
    ScriptRun run{builder.get(), *comparison, *roles, tf::side_option(p->options.get(), "SOURCE", "SCHEMA"),
                  tf::side_option(p->options.get(), "TARGET", "SCHEMA"), {}};
    std::vector<std::string> references;
    const size_t start = out.size();
    if (!prerequisite_statements(self, run, {object}, out, error) || !object_statements(run, object, out, references, error)) return false;
    out.insert(out.end(), references.begin(), references.end());
    if (out.size() > start && (corvane_brennic_meta_model_meta_object_get_version(object) & (kInsert | kUpdate)))
        out.insert(out.begin() + std::ptrdiff_t(start), search_path_statement(run));
    return true;
}

GObject* sync_preview(CorvaneBrennicTransformISynchronize* sync, GError** error) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(sync);
    {
        std::lock_guard<std::mutex> hold(priv(self)->lock);
        priv(self)->comparison.reset();
    }
    auto comparison = compare(self, error);
    return comparison ? G_OBJECT(g_object_ref(comparison->compared.get())) : nullptr;
}

// The notes the run says before it starts, as lines: what it leaves out, and the routines that still
// name the source's schema.
std::vector<std::string> note_lines(const Notes& notes, const std::string& source_schema) {
    auto list_of = [](const std::vector<std::string>& items) {
        std::string list;
        for (const auto& l : items) list += (list.empty() ? "" : ", ") + l;
        return list;
    };
    std::vector<std::string> out;
    if (!notes.left_out.empty()) out.push_back(std::string(_("Left out of the synchronization: ")) + list_of(notes.left_out));
    if (!notes.bound.empty()) {
        CString head(g_strdup_printf(_("Routines that name schema %s in their body or settings, copied as they are: "),
                                     brennic::sql::quote_ident_if_needed(source_schema).c_str()));
        out.push_back(std::string(head.get()) + list_of(notes.bound));
    }
    return out;
}

GeeArrayList* sync_generate(CorvaneBrennicTransformISynchronize* sync, GError** error) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(sync);
    std::vector<std::string> statements;
    Notes notes;
    if (!script(self, statements, error, &notes)) return nullptr;
    // The script on show names what the run will leave out, as the run says again when it starts.
    if (!statements.empty()) {
        const auto lines = note_lines(notes, tf::side_option(priv(self)->options.get(), "SOURCE", "SCHEMA"));
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            std::string line = "-- " + *it;
            for (size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 4) line.replace(at, 1, "\n-- ");
            statements.insert(statements.begin(), line);
        }
    }
    return tf::string_list(statements);
}

}  // namespace

static void isynchronize_iface_init(CorvaneBrennicTransformISynchronizeInterface* iface) {
    iface->preview = sync_preview;
    iface->generate = sync_generate;
    iface->set_shown = [](CorvaneBrennicTransformISynchronize* sync, GeeArrayList* statements) {
        tf::set_shown(*priv(CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(sync)), statements);
    };
}

// The assistant's side: the connections it opened, the progress of its output page and the run.
static void itransform_iface_init(CorvaneBrennicTransformITransformInterface* iface) {
    iface->set_server_source = [](CorvaneBrennicTransformITransform* t, Conn* connection) {
        corvane_brennic_transform_structure_synchronizer_set_server_source(CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(t), connection);
    };
    iface->set_server_target = [](CorvaneBrennicTransformITransform* t, Conn* connection) {
        corvane_brennic_transform_structure_synchronizer_set_server_target(CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(t), connection);
    };
    iface->initialize = [](CorvaneBrennicTransformITransform* t, GError** error) -> gboolean {
        auto* p = priv(CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(t));
        if (p->source && p->target) return TRUE;
        g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, _("Choose a source and a target connection first."));
        return FALSE;
    };
    iface->set_progress = [](CorvaneBrennicTransformITransform* t, CorvaneBrennicContractsThreadProgress* progress) {
        corvane_brennic_transform_structure_synchronizer_set_progress(CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(t), progress);
    };
    iface->handle = [](CorvaneBrennicTransformITransform* t) {
        corvane_brennic_transform_structure_synchronizer_handle(CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(t));
    };
}

CorvaneBrennicTransformStructureSynchronizer* corvane_brennic_transform_structure_synchronizer_new(GeeHashMap* options) {
    g_return_val_if_fail(GEE_IS_HASH_MAP(options), nullptr);
    auto* self = CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(g_object_new(CORVANE_BRENNIC_TRANSFORM_TYPE_STRUCTURE_SYNCHRONIZER, nullptr));
    priv(self)->options = retain(options);
    return self;
}

void corvane_brennic_transform_structure_synchronizer_set_server_source(Self* self, Conn* connection) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self));
    priv(self)->source = retain(connection);
    std::lock_guard<std::mutex> hold(priv(self)->lock);
    priv(self)->comparison.reset();
}

void corvane_brennic_transform_structure_synchronizer_set_server_target(Self* self, Conn* connection) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self));
    priv(self)->target = retain(connection);
    std::lock_guard<std::mutex> hold(priv(self)->lock);
    priv(self)->comparison.reset();
}

Schema* corvane_brennic_transform_structure_synchronizer_get_schema_source(Self* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self), nullptr);
    auto comparison = priv(self)->current();
    return comparison ? comparison->source.get() : nullptr;
}

Schema* corvane_brennic_transform_structure_synchronizer_get_schema_target(Self* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self), nullptr);
    auto comparison = priv(self)->current();
    return comparison ? comparison->target.get() : nullptr;
}

GeeArrayList* corvane_brennic_transform_structure_synchronizer_object_script(Self* self, CorvaneBrennicMetaModelMetaObject* object,
                                                                            GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object), nullptr);
    std::vector<std::string> statements;
    if (!object_script(self, object, statements, error)) return nullptr;
    return tf::string_list(statements);
}

void corvane_brennic_transform_structure_synchronizer_set_progress(Self* self, CorvaneBrennicContractsThreadProgress* progress) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self));
    priv(self)->set_progress(progress);
}

void corvane_brennic_transform_structure_synchronizer_handle(Self* self) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(self));
    auto* p = priv(self);
    // The whole change is one unit: DDL is transactional here, so a failure leaves the target as it was.
    tf::run_sync(*p, [&](tf::Units& units, std::vector<std::string>& titles, GError** error) {
        std::vector<std::string> statements;
        Notes notes;
        if (!script(self, statements, error, &notes)) return false;
        // What the target cannot take is said before the run, never dropped in silence.
        if (!statements.empty() && p->progress)
            for (const auto& line : note_lines(notes, tf::side_option(p->options.get(), "SOURCE", "SCHEMA")))
                corvane_brennic_contracts_thread_progress_offer(p->progress, line.c_str());
        units.push_back(std::move(statements));
        titles.push_back(tf::side_option(p->options.get(), "TARGET", "SCHEMA"));
        return true;
    }, corvane_brennic_transform_itransform_get_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(self)));
}
