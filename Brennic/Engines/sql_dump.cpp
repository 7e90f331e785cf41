#include "Brennic/Engines/sql_dump.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <glib/gi18n-lib.h>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/catalog_objects.hpp"
#include "Brennic/Supports/Database/dependency_order.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"

namespace corvane::brennic::dump {

namespace {

using Connection = CorvaneBrennicContractsDatabaseIConnection;
using catalog::Rows;
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

std::string name_of(gpointer object) { return str_or(corvane_brennic_meta_model_meta_object_get_name(MO(object))); }

template <typename F>
void each(GeeArrayList* list, F&& f) {
    for (gint i = 0, n = list ? gee_collection_get_size(GEE_COLLECTION(list)) : 0; i < n; i++) f(static_cast<GObject*>(meta::item_at(list, i)));
}

bool write(GOutputStream* out, const std::string& text, GError** error) {
    return text.empty() || g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, error);
}

// psql's line that connects the rest of the script to `database` of the same server: the name goes
// in a connection string ("dbname='…'"), so that no character of it (a "=" say) is read as anything
// but the name. A name with a line break cannot be written.
bool connect_line(const std::string& database, std::string& out, GError** error) {
    if (database.find_first_of("\r\n") != std::string::npos) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, _("The database name %s holds a line break: psql cannot connect to it."),
                    sql::quote_ident(database).c_str());
        return false;
    }
    std::string value;
    for (char c : database) {
        if (c == '\'' || c == '\\') value += '\\';
        value += c;
    }
    std::string argument = "dbname='" + value + "'", quoted;
    for (char c : argument) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += "\\connect -reuse-previous=on \"" + quoted + "\"\n";
    // A new session: the settings the script's values are written under again.
    out += script_setting_lines();
    return true;
}

// What the script reads one database through.
struct Source {
    std::unique_ptr<Snapshot> snapshot;
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter;
    Ref<CorvaneBrennicContractsDatabaseIBuildable> builder;
    Ref<CorvaneBrennicContractsDatabaseIStatement> statement;
    std::unique_ptr<pg::CloseOnCancel> stop;  // a cancel of the script closes the snapshot's connection
    catalog::Query query;
};

// One chosen object of a database, as read.
struct Member {
    char type;          // 's' schema, 't' table, 'v' view, 'p' routine
    std::string schema, name;
    std::string key;    // its catalogue key ("n…", "r…", "p…")
    std::string text;   // a schema's DDL
    Ref<GObject> meta;  // a table or view, filled
};

// The statements of one object: what it needs before it, its DDL, what goes in after every row, and
// what goes in last.
struct Piece {
    std::string key;
    std::string needs;  // the key of the schema piece it lives in
    std::string text;   // before the rows
    std::string post;   // after the rows: positions, foreign keys, triggers, rules, refreshes
    std::string last;   // after everything: privileges, row-level security, policies
};

// What the script holds of one database.
struct Block {
    std::string name;
    std::string create;  // its CREATE DATABASE (a chosen database whose DDL is written)
    bool whole = false;  // the whole database was chosen
    std::vector<Member> members;
    std::set<std::string> scoped;  // the schemas chosen whole
    std::vector<Piece> pieces;
    std::vector<size_t> order;                                // the pieces in the order they can be made in
    std::vector<std::pair<std::string, std::string>> tables;  // schema and table whose rows follow, in load order
    std::vector<std::string> table_keys;
    bool has(const std::string& key) const {
        return std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.key == key; });
    }
};

}  // namespace

struct Script::State {
    Ref<CorvaneProvidersContractsServer> profile;
    Options options;
    std::map<std::string, Source> sources;
    std::vector<Block> blocks;
    std::vector<std::string> left;
    bool connects = false;  // a database it creates is connected to, and so is every database after it
    std::string current;    // the database the script is connected to, when it connects

    bool data_only() const { return !options.kinds.table; }

    Source* source(const std::string& database, GError** error) {
        auto found = sources.find(database);
        if (found != sources.end()) return &found->second;
        if (g_cancellable_set_error_if_cancelled(options.cancellable, error)) return nullptr;
        if (!profile) {
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, _("The connection has not been opened."));
            return nullptr;
        }
        auto snapshot = Snapshot::open(profile.get(), database.c_str(), error);
        if (!snapshot) return nullptr;
        Connection* c = snapshot->connection();
        auto stop = std::make_unique<pg::CloseOnCancel>(options.cancellable, c);
        // Every name the server writes for us comes schema-qualified.
        if (corvane_brennic_contracts_database_iconnection_execute_no_query(c, "SELECT pg_catalog.set_config('search_path', '', true)", nullptr,
                                                                         error) < 0)
            return nullptr;
        Source s{std::move(snapshot), adopt(corvane_brennic_contracts_database_iconnection_adapter(c)),
                 adopt(corvane_brennic_contracts_database_iconnection_builder(c)), adopt(corvane_brennic_contracts_database_iconnection_statement(c)),
                 std::move(stop), catalog::query_of(c)};
        return &sources.emplace(database, std::move(s)).first->second;
    }

    Block& block(const std::string& database) {
        for (auto& b : blocks)
            if (b.name == database) return b;
        blocks.push_back(Block{database, {}, false, {}, {}, {}, {}, {}, {}});
        return blocks.back();
    }

    // ---- Reading the chosen objects

    bool add_table(Source& s, const std::string& schema, const std::string& name, std::vector<Member>& out, GError** error) {
        Member m{'t', schema, name, {}, {}, {}};
        if (!catalog::relation_key(s.query, schema, name, m.key, error)) return false;
        auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names("", schema.c_str(), name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table(s.adapter.get(), meta.get(), TRUE, error)) return false;
        m.meta = adopt(G_OBJECT(meta.release()));
        const std::string key = m.key;
        out.push_back(std::move(m));
        // A partitioned table holds no rows of its own: its partitions come with it.
        Rows rows;
        if (!s.query("SELECT n.nspname, c.relname FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class c ON c.oid = i.inhrelid "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_class p ON p.oid = i.inhparent "
                     "WHERE p.relkind = 'p' AND c.relkind IN ('r', 'p') AND 'r' || i.inhparent = " + sql::quote_literal(key) + " ORDER BY c.relname",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string ps = catalog::text(rows, r, 0), pn = catalog::text(rows, r, 1);
            if (std::any_of(out.begin(), out.end(), [&](const Member& x) { return x.type == 't' && x.schema == ps && x.name == pn; })) continue;
            if (!add_table(s, ps, pn, out, error)) return false;
        }
        return true;
    }

    bool add_view(Source& s, const std::string& schema, const std::string& name, std::vector<Member>& out, GError** error) {
        Member m{'v', schema, name, {}, {}, {}};
        if (!catalog::relation_key(s.query, schema, name, m.key, error)) return false;
        auto meta = adopt(corvane_brennic_meta_model_meta_view_new_with_names("", schema.c_str(), name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view(s.adapter.get(), meta.get(), error)) return false;
        m.meta = adopt(G_OBJECT(meta.release()));
        out.push_back(std::move(m));
        return true;
    }

    // Every overload of a routine's name.
    bool add_routine(Source& s, const std::string& schema, const std::string& name, std::vector<Member>& out, GError** error) {
        Rows rows;
        if (!s.query("SELECT 'p' || p.oid FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = " +
                         sql::quote_literal(schema) + " AND p.proname = " + sql::quote_literal(name) + " AND p.prokind IN ('f', 'p') ORDER BY p.oid",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) out.push_back(Member{'p', schema, name, catalog::text(rows, r, 0), {}, {}});
        return true;
    }

    bool add_schema(Source& s, CorvaneBrennicMetaModelMetaSchema* meta, std::vector<Member>& out, GError** error) {
        const std::string name = name_of(meta);
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_schema(s.adapter.get(), meta, FALSE, error)) return false;
        Member m{'s', name, name, {}, {}, {}};
        Rows rows;
        if (!s.query("SELECT 'n' || oid FROM pg_catalog.pg_namespace WHERE nspname = " + sql::quote_literal(name), rows, error)) return false;
        m.key = catalog::text(rows, 0, 0);
        if (options.kinds.schema) {
            StrV list(corvane_brennic_contracts_database_ibuildable_build_schema(s.builder.get(), meta, TRUE, error));
            if (!list) return false;
            // A restore meets some schemas already there ("public"), which it keeps.
            if (list.get()[0] && g_str_has_prefix(list.get()[0], "CREATE SCHEMA ")) {
                gchar* guarded = g_strconcat("CREATE SCHEMA IF NOT EXISTS ", list.get()[0] + strlen("CREATE SCHEMA "), nullptr);
                g_free(list.get()[0]);
                list.get()[0] = guarded;
            }
            CString joined(corvane_brennic_contracts_database_ibuildable_join_statements(list.get()));
            m.text = joined ? joined.get() : "";
        }
        out.push_back(std::move(m));
        bool ok = true;
        each(corvane_brennic_meta_model_meta_schema_get_tables(meta), [&](GObject* t) {
            if (ok && std::none_of(out.begin(), out.end(), [&](const Member& x) { return x.type == 't' && x.schema == name && x.name == name_of(t); }))
                ok = add_table(s, name, name_of(t), out, error);
        });
        std::set<std::string> routines;
        each(corvane_brennic_meta_model_meta_schema_get_functions(meta), [&](GObject* f) {
            if (ok && routines.insert(name_of(f)).second) ok = add_routine(s, name, name_of(f), out, error);
        });
        each(corvane_brennic_meta_model_meta_schema_get_views(meta), [&](GObject* v) {
            if (ok) ok = add_view(s, name, name_of(v), out, error);
        });
        return ok;
    }

    // ---- Writing the pieces

    // The relation parents of a table, by key.
    bool parents_of(Source& s, const std::string& key, std::vector<std::string>& parents, GError** error) {
        Rows rows;
        if (!s.query("SELECT 'r' || inhparent FROM pg_catalog.pg_inherits WHERE 'r' || inhrelid = " + sql::quote_literal(key) + " ORDER BY inhseqno",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) parents.push_back(catalog::text(rows, r, 0));
        return true;
    }

    // What a table gets after every row: its foreign keys (a key may name a table the script creates
    // later), its triggers and rules (restored rows must not fire them), each with its comment. A
    // partition's keys and triggers that come from its parent come with the parent's.
    bool table_post(Source& s, const std::string& key, const std::string& qname, std::string& post, GError** error) {
        const std::string oid = key.substr(1) + "::pg_catalog.oid";
        Rows rows;
        if (!s.query("SELECT conname, pg_catalog.pg_get_constraintdef(oid), coalesce(pg_catalog.obj_description(oid, 'pg_constraint'), '') "
                     "FROM pg_catalog.pg_constraint WHERE conrelid = " + oid + " AND contype = 'f' AND conparentid = 0 ORDER BY conname",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string name = sql::quote_ident(catalog::text(rows, r, 0)), comment = catalog::text(rows, r, 2);
            post += "ALTER TABLE " + qname + " ADD CONSTRAINT " + name + " " + catalog::text(rows, r, 1) + ";\n";
            if (!comment.empty()) post += "COMMENT ON CONSTRAINT " + name + " ON " + qname + " IS " + sql::quote_literal(comment) + ";\n";
        }
        if (!s.query("SELECT t.tgname, pg_catalog.pg_get_triggerdef(t.oid), t.tgenabled::text, "
                     "coalesce(pg_catalog.obj_description(t.oid, 'pg_trigger'), '') FROM pg_catalog.pg_trigger t "
                     "WHERE t.tgrelid = " + oid + " AND NOT t.tgisinternal AND t.tgparentid = 0 ORDER BY t.tgname",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string name = sql::quote_ident(catalog::text(rows, r, 0)), state = catalog::text(rows, r, 2);
            post += catalog::text(rows, r, 1) + ";\n";
            if (state == "D") post += "ALTER TABLE " + qname + " DISABLE TRIGGER " + name + ";\n";
            if (state == "R") post += "ALTER TABLE " + qname + " ENABLE REPLICA TRIGGER " + name + ";\n";
            if (state == "A") post += "ALTER TABLE " + qname + " ENABLE ALWAYS TRIGGER " + name + ";\n";
            if (!catalog::text(rows, r, 3).empty())
                post += "COMMENT ON TRIGGER " + name + " ON " + qname + " IS " + sql::quote_literal(catalog::text(rows, r, 3)) + ";\n";
        }
        if (!s.query("SELECT r.rulename, pg_catalog.pg_get_ruledef(r.oid), r.ev_enabled::text, "
                     "coalesce(pg_catalog.obj_description(r.oid, 'pg_rewrite'), '') FROM pg_catalog.pg_rewrite r "
                     "WHERE r.ev_class = " + oid + " AND r.rulename <> '_RETURN' ORDER BY r.rulename",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string name = sql::quote_ident(catalog::text(rows, r, 0)), state = catalog::text(rows, r, 2);
            std::string def = catalog::text(rows, r, 1);
            while (!def.empty() && (g_ascii_isspace(def.back()) || def.back() == ';')) def.pop_back();
            post += def + ";\n";
            if (state == "D") post += "ALTER TABLE " + qname + " DISABLE RULE " + name + ";\n";
            if (state == "R") post += "ALTER TABLE " + qname + " ENABLE REPLICA RULE " + name + ";\n";
            if (state == "A") post += "ALTER TABLE " + qname + " ENABLE ALWAYS RULE " + name + ";\n";
            if (!catalog::text(rows, r, 3).empty())
                post += "COMMENT ON RULE " + name + " ON " + qname + " IS " + sql::quote_literal(catalog::text(rows, r, 3)) + ";\n";
        }
        return true;
    }

    // The positions of a table's identity columns, set after its rows.
    bool identity_positions(Source& s, const std::string& key, const std::string& qname, std::string& post, GError** error) {
        Rows rows;
        if (!s.query("SELECT a.attname, pg_catalog.pg_sequence_last_value(pg_catalog.pg_get_serial_sequence(" + sql::quote_literal(qname) +
                         ", a.attname)::pg_catalog.regclass)::text FROM pg_catalog.pg_attribute a WHERE 'r' || a.attrelid = " +
                         sql::quote_literal(key) + " AND a.attidentity <> '' AND NOT a.attisdropped ORDER BY a.attnum",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][1])
                post += "SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(" + sql::quote_literal(qname) + ", " +
                        sql::quote_literal(catalog::text(rows, r, 0)) + "), " + catalog::text(rows, r, 1) + ", true);\n";
        return true;
    }

    bool table_piece(Source& s, Block& b, const Member& m, const std::set<std::string>& pieces, Piece& piece, GError** error) {
        auto* meta = CORVANE_BRENNIC_META_MODEL_META_TABLE(m.meta.get());
        const std::string qname = sql::quote_qualified(m.schema, m.name);
        piece.key = m.key;
        piece.needs = "s" + m.schema;
        if (!identity_positions(s, m.key, qname, piece.post, error)) return false;
        if (!options.kinds.table) return true;  // the rows load into tables that are there
        const std::string oid = m.key.substr(1) + "::pg_catalog.oid";
        GeeHashMap* table_options = corvane_brennic_meta_model_meta_table_get_options(meta);
        std::vector<std::string> parents;
        if (!parents_of(s, m.key, parents, error)) return false;
        const bool parents_here = std::all_of(parents.begin(), parents.end(), [&](const std::string& p) { return b.has(p); });
        const bool partition = !meta::map_get(table_options, "PARTITION_OF").empty();
        if (!parents.empty() && !parents_here) {
            // Its parent is not in the script: it is made a table of its own, with every column.
            const std::string parent = partition ? meta::map_get(table_options, "PARTITION_OF") : meta::map_get(table_options, "INHERITS");
            meta::map_set(table_options, "INHERITS", "");
            meta::map_set(table_options, "PARTITION_OF", "");
            meta::map_set(table_options, "PARTITION_BOUND", "");
            left.push_back("the link of " + qname + " to " + parent + " (not in the dump)");
        } else if (!parents.empty() && !partition) {
            // An inheriting table names only its own columns and constraints: the rest comes from its parents.
            Rows rows;
            if (!s.query("SELECT a.attname FROM pg_catalog.pg_attribute a WHERE a.attrelid = " + oid +
                             " AND a.attnum > 0 AND NOT a.attisdropped AND NOT a.attislocal",
                         rows, error))
                return false;
            std::set<std::string> inherited;
            for (size_t r = 0; r < rows.size(); ++r) inherited.insert(catalog::text(rows, r, 0));
            if (!s.query("SELECT c.conname FROM pg_catalog.pg_constraint c WHERE c.conrelid = " + oid + " AND NOT c.conislocal", rows, error))
                return false;
            std::set<std::string> inherited_constraints;
            for (size_t r = 0; r < rows.size(); ++r) inherited_constraints.insert(catalog::text(rows, r, 0));
            GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(meta);
            for (gint i = meta::size_of(columns) - 1; i >= 0; i--)
                if (inherited.count(name_of(meta::item_at(columns, i)))) g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(columns), i));
            GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(meta);
            for (gint i = meta::size_of(constraints) - 1; i >= 0; i--)
                if (inherited_constraints.count(name_of(meta::item_at(constraints, i))))
                    g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(constraints), i));
        }
        // The keys, triggers and rules go in after the rows: take them out of the table's own statements.
        GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(meta);
        for (gint i = meta::size_of(constraints) - 1; i >= 0; i--)
            if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(meta::item_at(constraints, i)))
                g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(constraints), i));
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_triggers(meta)));
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_rules(meta)));
        if (!table_post(s, m.key, qname, piece.post, error)) return false;
        // Its row-level security and policies go in last, with the privileges.
        meta::map_set(table_options, "ROW_SECURITY", "");
        meta::map_set(table_options, "POLICIES", "");
        StrV statements(corvane_brennic_contracts_database_ibuildable_build_table(s.builder.get(), meta, TRUE));
        CString joined(corvane_brennic_contracts_database_ibuildable_join_statements(statements.get()));
        piece.text = joined ? joined.get() : "";
        // The sequences its columns own, once the table has its owner.
        Rows rows;
        if (!s.query("SELECT 'r' || q.oid, pg_catalog.quote_ident(qn.nspname) || '.' || pg_catalog.quote_ident(q.relname), a.attname "
                     "FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_class q ON q.oid = d.objid AND q.relkind = 'S' "
                     "JOIN pg_catalog.pg_namespace qn ON qn.oid = q.relnamespace "
                     "JOIN pg_catalog.pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
                     "WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass "
                     "AND d.refobjid = " + oid + " AND d.deptype = 'a' ORDER BY a.attnum",
                     rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r)
            if (pieces.count(catalog::text(rows, r, 0)))
                piece.text += "ALTER SEQUENCE " + catalog::text(rows, r, 1) + " OWNED BY " + qname + "." + sql::quote_ident(catalog::text(rows, r, 2)) +
                              ";\n";
        catalog::Copy copy;
        return catalog::row_security(s.query, m.key, qname, copy, piece.last, left, error) &&
               catalog::privileges(s.query, m.key, "TABLE " + qname, copy, piece.last, left, error);
    }

    // A view; a materialized one is made empty and filled after the rows it reads.
    bool view_piece(Source& s, const Member& m, Piece& piece, GError** error) {
        auto* meta = CORVANE_BRENNIC_META_MODEL_META_VIEW(m.meta.get());
        const std::string qname = sql::quote_qualified(m.schema, m.name);
        piece.key = m.key;
        piece.needs = "s" + m.schema;
        const bool materialized = corvane_brennic_meta_model_meta_view_get_materialized(meta);
        GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(MO(meta));
        const bool populated = materialized && meta::map_get(attributes, "WITHDATA") == "YES";
        if (populated) piece.post += "REFRESH MATERIALIZED VIEW " + qname + ";\n";
        if (!options.kinds.view) return true;
        if (materialized) {
            const std::string indexes = meta::map_get(attributes, "INDEXES");
            meta::map_set(attributes, "WITHDATA", "NO");
            for (size_t start = 0; !indexes.empty();) {
                const size_t end = indexes.find('\x1f', start);
                std::string index = indexes.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (!index.empty()) piece.post += index + ";\n";
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        CString built(corvane_brennic_contracts_database_ibuildable_build_view(s.builder.get(), meta));
        piece.text = built ? built.get() : "";
        catalog::Copy copy;
        return catalog::privileges(s.query, m.key, "TABLE " + qname, copy, piece.last, left, error);
    }

    // The pieces of one database, in an order the server can make them in.
    bool prepare(Block& b, GError** error) {
        Source* s = source(b.name, error);
        if (!s) return false;
        std::multimap<std::string, std::string> needs;
        if (!catalog::needs(s->query, needs, error)) return false;
        // What the chosen tables and views need (routines among it, chosen or not), what the chosen
        // schemas hold besides tables, views and routines, (for a whole database) its extensions,
        // and the chosen routines.
        std::vector<std::string> start;
        std::set<std::string> chosen, routines;
        for (const auto& m : b.members) {
            if (m.type == 'p') {
                routines.insert(m.key);
                continue;
            }
            start.push_back(m.key);
            chosen.insert(m.key);
        }
        std::vector<std::string> wanted = catalog::needed(needs, start);
        for (const auto& schema : b.scoped)
            if (!catalog::schema_members(s->query, schema, wanted, error)) return false;
        if (b.whole && !catalog::extension_keys(s->query, wanted, error)) return false;
        std::vector<std::string> defined;
        std::set<std::string> seen, required;
        for (const auto& k : wanted)
            if (!chosen.count(k) && seen.insert(k).second) {
                defined.push_back(k);
                required.insert(k);
            }
        if (options.kinds.function)
            for (const auto& m : b.members)
                if (m.type == 'p' && seen.insert(m.key).second) defined.push_back(m.key);
        // More of what those need (a domain's base type from an extension, a routine's types).
        for (;;) {
            std::vector<std::string> more;
            for (const auto& k : catalog::needed(needs, defined))
                if (!chosen.count(k) && seen.insert(k).second) {
                    more.push_back(k);
                    required.insert(k);
                }
            if (more.empty()) break;
            defined.insert(defined.end(), more.begin(), more.end());
        }
        std::vector<catalog::Definition> definitions;
        if (!catalog::definitions(s->query, defined, catalog::Copy{}, definitions, error)) return false;
        std::set<std::string> schemas, made;
        for (const auto& m : b.members)
            if (m.type == 's' && options.kinds.schema) schemas.insert(m.schema);
        b.pieces.clear();
        for (const auto& m : b.members)
            if (m.type == 's') b.pieces.push_back(Piece{m.key, "", m.text, "", ""});
        for (auto& d : definitions) {
            Piece piece{d.key, "s" + d.schema, "", d.position, ""};
            // What the tables need is made with them; a chosen routine with the routines.
            const bool written = required.count(d.key) ? options.kinds.table || (routines.count(d.key) && options.kinds.function)
                                                        : options.kinds.function;
            if (written) {
                piece.text = d.create;
                piece.last = d.privileges;
                left.insert(left.end(), d.left_out.begin(), d.left_out.end());
            }
            made.insert(d.key);
            b.pieces.push_back(std::move(piece));
        }
        for (const auto& m : b.members) {
            if (g_cancellable_set_error_if_cancelled(options.cancellable, error)) return false;
            Piece piece;
            if (m.type == 't' && !table_piece(*s, b, m, made, piece, error)) return false;
            if (m.type == 'v' && !view_piece(*s, m, piece, error)) return false;
            if (m.type == 't' || m.type == 'v') b.pieces.push_back(std::move(piece));
        }
        // A schema the script does not make is made (if it is missing) for what the script makes in it.
        if (options.kinds.table || options.kinds.view || options.kinds.function) {
            std::set<std::string> missing;
            for (const auto& piece : b.pieces)
                if (!piece.text.empty() && piece.needs.size() > 1 && !schemas.count(piece.needs.substr(1))) missing.insert(piece.needs.substr(1));
            // As the source has it: its owner, comment and privileges. "public", which every database
            // has from its start, is only made where it is missing: a restore keeps it as it is.
            std::vector<catalog::SchemaDefinition> found;
            if (!catalog::read_schemas(s->query, missing, found, error)) return false;
            for (const auto& schema : found)
                b.pieces.push_back(Piece{"s" + schema.name, "",
                                         schema.name == "public" ? "CREATE SCHEMA IF NOT EXISTS " + sql::quote_ident(schema.name) + ";\n"
                                                                 : catalog::schema_statements(schema, catalog::Copy{}, &left),
                                         "", ""});
        }
        // Schemas' privileges come last, with the others'.
        catalog::Copy copy;
        for (auto& piece : b.pieces)
            for (const auto& m : b.members)
                if (m.type == 's' && m.key == piece.key && options.kinds.schema &&
                    !catalog::privileges(s->query, m.key, "SCHEMA " + sql::quote_ident(m.schema), copy, piece.last, left, error))
                    return false;
        if (!catalog::left_out(s->query, std::vector<std::string>(b.scoped.begin(), b.scoped.end()), b.whole, left, error)) return false;
        // The order: what each needs first (its schema, and what the catalogue says it needs).
        std::vector<std::string> piece_keys;
        std::map<std::string, std::string> schema_piece;
        for (const auto& m : b.members)
            if (m.type == 's') schema_piece["s" + m.schema] = m.key;
        for (const auto& piece : b.pieces)
            if (piece.key.size() > 1 && piece.key[0] == 's') schema_piece[piece.key] = piece.key;
        for (const auto& piece : b.pieces) {
            piece_keys.push_back(piece.key);
            if (auto found = schema_piece.find(piece.needs); found != schema_piece.end() && found->second != piece.key)
                needs.emplace(piece.key, found->second);
        }
        b.order = deps::dependency_order(piece_keys, needs);
        // The rows: tables whose keys others refer to load first.
        std::vector<std::string> table_keys;
        std::vector<std::pair<std::string, std::string>> tables;
        for (const auto& m : b.members)
            if (m.type == 't') {
                table_keys.push_back(m.key);
                tables.emplace_back(m.schema, m.name);
            }
        Rows rows;
        if (!s->query("SELECT DISTINCT 'r' || conrelid, 'r' || confrelid FROM pg_catalog.pg_constraint WHERE contype = 'f' AND conrelid <> confrelid",
                      rows, error))
            return false;
        std::multimap<std::string, std::string> refers;
        for (size_t r = 0; r < rows.size(); ++r) refers.emplace(catalog::text(rows, r, 0), catalog::text(rows, r, 1));
        b.tables.clear();
        b.table_keys.clear();
        for (size_t i : deps::dependency_order(table_keys, refers)) {
            b.tables.push_back(tables[i]);
            b.table_keys.push_back(table_keys[i]);
        }
        return true;
    }
};

Script::Script(CorvaneProvidersContractsServer* profile, Options options) : state_(new State) {
    if (profile) state_->profile = adopt(corvane_providers_contracts_server_clone(profile, FALSE));
    // Still a connection of the same saved profile: it writes to that profile's log.
    if (profile && state_->profile)
        if (auto* saved = g_object_get_data(G_OBJECT(profile), "SERVER"))
            g_object_set_data_full(G_OBJECT(state_->profile.get()), "SERVER", g_object_ref(saved), g_object_unref);
    state_->options = std::move(options);
}

Script::~Script() = default;

size_t Script::tables() const {
    size_t n = 0;
    for (const auto& b : state_->blocks)
        for (const auto& m : b.members) n += m.type == 't';
    return n;
}

const std::vector<std::string>& Script::left_out() const { return state_->left; }

bool Script::add(const Item& item, GError** error) {
    State& st = *state_;
    const std::string database = item.kind == Kind::Database ? item.name : item.database;
    Source* s = st.source(database, error);
    if (!s) return false;
    std::vector<Member> members;
    std::string create;
    std::set<std::string> scoped;
    bool ok = true;
    switch (item.kind) {
    case Kind::Database: {
        auto meta = adopt(corvane_brennic_meta_model_meta_database_new_with_name(item.name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_database(s->adapter.get(), meta.get(), FALSE, error)) return false;
        if (st.options.kinds.database) {
            StrV list(corvane_brennic_contracts_database_ibuildable_create_database(s->builder.get(), meta.get(), TRUE, error));
            if (!list) return false;
            CString joined(corvane_brennic_contracts_database_ibuildable_join_statements(list.get()));
            create = joined ? joined.get() : "";
            std::string probe;
            if (!connect_line(item.name, probe, error)) return false;
        }
        each(corvane_brennic_meta_model_meta_database_get_schemas(meta.get()), [&](GObject* sc) {
            scoped.insert(name_of(sc));
            if (ok) ok = st.add_schema(*s, CORVANE_BRENNIC_META_MODEL_META_SCHEMA(sc), members, error);
        });
        break;
    }
    case Kind::Schema: {
        auto meta = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(item.database.c_str(), item.name.c_str()));
        scoped.insert(item.name);
        ok = st.add_schema(*s, meta.get(), members, error);
        break;
    }
    case Kind::Table: ok = st.add_table(*s, item.schema, item.name, members, error); break;
    case Kind::View: ok = st.add_view(*s, item.schema, item.name, members, error); break;
    case Kind::Function: ok = st.add_routine(*s, item.schema, item.name, members, error); break;
    }
    if (!ok) return false;
    Block& b = st.block(database);
    if (!create.empty()) b.create = create;
    if (item.kind == Kind::Database) b.whole = true;
    b.scoped.insert(scoped.begin(), scoped.end());
    for (auto& m : members) {
        // Each object once, however often it was chosen.
        if (std::any_of(b.members.begin(), b.members.end(), [&](const Member& x) { return x.key == m.key && x.type == m.type; })) continue;
        b.members.push_back(std::move(m));
    }
    return true;
}

bool Script::write_definitions(GOutputStream* out, const std::function<void(const GError*)>& failed, GError** error) {
    State& st = *state_;
    // A script of several databases connects to each in turn, as one that makes a database does.
    for (const auto& b : st.blocks) st.connects = st.connects || !b.create.empty() || st.blocks.size() > 1;
    // The values are written as the program's sessions have the server write them (dates, intervals,
    // floating numbers, bytea): the script reads them back under the same settings, whatever the
    // database it runs in sets.
    if (!st.blocks.empty() && !write(out, script_setting_lines(), error)) return false;
    if (!st.blocks.empty() && st.data_only() && st.options.rows &&
        !write(out,
               "-- The rows load into tables that are there. A table with forced row-level security is loaded by its owner (its\n"
               "-- row security is eased for the load and forced again after it) or by a role that bypasses row-level security.\n",
               error))
        return false;
    for (auto& b : st.blocks) {
        if (g_cancellable_set_error_if_cancelled(st.options.cancellable, error)) return false;
        Error problem;
        if (!st.prepare(b, problem.out())) {
            if (g_cancellable_is_cancelled(st.options.cancellable)) {
                g_cancellable_set_error_if_cancelled(st.options.cancellable, error);
                return false;
            }
            // Nothing of this database can be written in order: its rows neither.
            if (failed) failed(problem.get());
            b.pieces.clear();
            b.order.clear();
            b.tables.clear();
            b.table_keys.clear();
        }
        std::string text = b.create;
        if (st.connects) {
            if (!connect_line(b.name, text, error)) return false;
            st.current = b.name;
        }
        // Routines are checked when they run, not when they are made: a routine may read a table
        // that the script makes later.
        if (!b.pieces.empty()) text += "SET check_function_bodies = false;\n";
        for (size_t i : b.order) text += b.pieces[i].text;
        if (!write(out, text, error) || !g_output_stream_flush(out, nullptr, error)) return false;
    }
    // Each said once, by whoever writes the script (left_out).
    std::sort(st.left.begin(), st.left.end());
    st.left.erase(std::unique(st.left.begin(), st.left.end()), st.left.end());
    return true;
}

bool Script::write_rows(GOutputStream* out, const TableWriter& table, GError** error) {
    State& st = *state_;
    for (const auto& b : st.blocks) {
        if (st.connects && b.name != st.current) {
            std::string text;
            if (!connect_line(b.name, text, error) || !write(out, text, error)) return false;
            st.current = b.name;
        }
        const bool load = st.options.rows && st.data_only() && !b.tables.empty();
        if (load) {
            // The rows go into tables that are there, as they are: one transaction, the keys checked
            // at its end, and neither the tables' triggers nor their rules fire for them.
            std::string names;
            for (const auto& [schema, name] : b.tables) names += (names.empty() ? "" : ", ") + sql::quote_literal(sql::quote_qualified(schema, name));
            const std::string in = "(SELECT pg_catalog.to_regclass(x) FROM pg_catalog.unnest(ARRAY[" + names + "]::text[]) x)";
            const std::string text =
                "BEGIN;\nSET CONSTRAINTS ALL DEFERRED;\nCREATE TEMPORARY TABLE corvane_paused (statement text) ON COMMIT DROP;\n"
                "DO $corvane$\nDECLARE\n  r record;\nBEGIN\n"
                "  IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = CURRENT_USER) THEN\n"
                "    PERFORM pg_catalog.set_config('session_replication_role', 'replica', true);\n    RETURN;\n  END IF;\n"
                "  FOR r IN SELECT t.tgrelid::pg_catalog.regclass AS rel, t.tgname AS name, t.tgenabled AS state FROM pg_catalog.pg_trigger t\n"
                "    WHERE t.tgrelid IN " + in + " AND NOT t.tgisinternal AND t.tgenabled <> 'D' LOOP\n"
                "    EXECUTE pg_catalog.format('ALTER TABLE %s DISABLE TRIGGER %I', r.rel, r.name);\n"
                "    INSERT INTO pg_temp.corvane_paused VALUES (pg_catalog.format('ALTER TABLE %s ENABLE %sTRIGGER %I', r.rel, "
                "CASE r.state WHEN 'R' THEN 'REPLICA ' WHEN 'A' THEN 'ALWAYS ' ELSE '' END, r.name));\n  END LOOP;\n"
                "  FOR r IN SELECT w.ev_class::pg_catalog.regclass AS rel, w.rulename AS name, w.ev_enabled AS state FROM pg_catalog.pg_rewrite w\n"
                "    WHERE w.ev_class IN " + in + " AND w.rulename <> '_RETURN' AND w.ev_enabled <> 'D' LOOP\n"
                "    EXECUTE pg_catalog.format('ALTER TABLE %s DISABLE RULE %I', r.rel, r.name);\n"
                "    INSERT INTO pg_temp.corvane_paused VALUES (pg_catalog.format('ALTER TABLE %s ENABLE %sRULE %I', r.rel, "
                "CASE r.state WHEN 'R' THEN 'REPLICA ' WHEN 'A' THEN 'ALWAYS ' ELSE '' END, r.name));\n  END LOOP;\n"
                // An owner is held to the policies of a table that forces them: the load puts every row
                // back, so the owner loads with its row security eased, forced again at the end.
                "  FOR r IN SELECT c.oid::pg_catalog.regclass AS rel FROM pg_catalog.pg_class c\n"
                "    WHERE c.oid IN " + in + " AND c.relrowsecurity AND c.relforcerowsecurity AND pg_catalog.pg_has_role(c.relowner, 'MEMBER') LOOP\n"
                "    EXECUTE pg_catalog.format('ALTER TABLE %s NO FORCE ROW LEVEL SECURITY', r.rel);\n"
                "    INSERT INTO pg_temp.corvane_paused VALUES (pg_catalog.format('ALTER TABLE %s FORCE ROW LEVEL SECURITY', r.rel));\n"
                "  END LOOP;\nEND\n$corvane$;\n";
            if (!write(out, text, error)) return false;
        }
        if (st.options.rows)
            for (const auto& [schema, name] : b.tables) {
                if (g_cancellable_set_error_if_cancelled(st.options.cancellable, error)) return false;
                if (!(table ? table(b.name, schema, name, out, error) : write_table(b.name, schema, name, out, error))) return false;
            }
        std::string post;
        if (load)
            post += "DO $corvane$\nDECLARE\n  s text;\nBEGIN\n  FOR s IN SELECT statement FROM pg_temp.corvane_paused LOOP\n"
                    "    EXECUTE s;\n  END LOOP;\nEND\n$corvane$;\n";
        for (size_t i : b.order) post += b.pieces[i].post;
        if (load) post += "COMMIT;\n";
        for (size_t i : b.order) post += b.pieces[i].last;
        if (!write(out, post, error)) return false;
    }
    return true;
}

bool Script::write_table(const std::string& database, const std::string& schema, const std::string& table, GOutputStream* out, GError** error) {
    Source* s = state_->source(database, error);
    if (!s) return false;
    TableRowsOptions options;
    options.page_size = state_->options.page_size;
    return write_table_rows(*s->snapshot, s->statement.get(), schema.c_str(), table.c_str(), out, options, nullptr, error) >= 0 &&
           write(out, "\n", error) && g_output_stream_flush(out, nullptr, error);
}

bool write_script(CorvaneProvidersContractsServer* profile, const std::vector<Item>& items, const Options& options, GOutputStream* out,
                  GError** error, std::vector<std::string>* left_out) {
    Script script(profile, options);
    for (const auto& item : items)
        if (!script.add(item, error)) return false;
    Error failed;
    if (!script.write_definitions(out, [&](const GError* e) { if (!failed && e) failed.reset(g_error_copy(e)); }, error)) return false;
    if (failed) {
        g_propagate_error(error, failed.release());
        return false;
    }
    if (left_out) *left_out = script.left_out();
    std::string note;
    if (!script.left_out().empty()) {
        std::string list;
        for (const auto& l : script.left_out()) list += (list.empty() ? "" : ", ") + l;
        note = "\n-- " + std::string(_("Left out of the script: ")) + list + "\n";
        for (size_t at = 1; (at = note.find('\n', at)) != std::string::npos && at + 1 < note.size(); at += 4) note.replace(at, 1, "\n-- ");
    }
    return write(out, "\n\n", error) && script.write_rows(out, {}, error) && write(out, note, error) && g_output_stream_flush(out, nullptr, error);
}

}  // namespace corvane::brennic::dump
