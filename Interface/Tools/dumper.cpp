#include "Interface/Tools/dumper.hpp"

#include <glib/gi18n-lib.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Supports/Data/data_text.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/dependency_order.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/default_sequences.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Tools/script_run.hpp"
#include "Interface/Shell/thread_run_host.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

using namespace corvane;
namespace sr = corvane::ui::script_run;
namespace run_host = corvane::ui::run_host;
namespace sql = corvane::brennic::sql;
using Self = CorvaneInterfaceDumper;
using Progress = CorvaneBrennicContractsThreadProgress;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

namespace {

enum class Kind { Database, Schema, Table, View, Function, Other };

Kind kind_of(gpointer object) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(object)) return Kind::Database;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object)) return Kind::Schema;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) return Kind::View;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) return Kind::Table;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) return Kind::Function;
    return Kind::Other;
}

// One collected object, by its names: the worker reads it afresh through its own connection.
struct Item {
    Kind kind;
    std::string database, schema, name;
};

// The DDL kinds the switches enable.
struct Kinds {
    bool database = true, schema = true, table = true, view = true, function = true;
};

constexpr const char* kSelection = "SELECTION";
constexpr const char* kFilled = "FILLED";
constexpr const char* kListItem = "ListItem";

bool ticked(gpointer object) { return object && GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), kSelection)) != 0; }
void set_tick(gpointer object, bool state) { g_object_set_data(G_OBJECT(object), kSelection, GINT_TO_POINTER(state ? 1 : 0)); }
bool filled(gpointer object) { return object && g_object_get_data(G_OBJECT(object), kFilled) != nullptr; }
std::string name_of(gpointer object) { return str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(object))); }

template <typename F>
void each(GeeArrayList* list, F&& f) {
    if (!list) return;
    for (gint i = 0, n = gee_collection_get_size(GEE_COLLECTION(list)); i < n; i++) {
        auto item = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        f(item.get());
    }
}

std::string now_text() {
    CString now(corvane_brennic_helpers_date_time_helper_datetime_with_ms_normal());
    return now ? now.get() : "";
}

}  // namespace

struct DumperPrivate {
    std::string database, schema, object;
    Ref<Connection> connection;
    std::map<std::string, Ref<Connection>> browsing;  // connections of the tree to the other databases
    std::set<GtkWidget*> switches;                    // the bound selection switches
    CorvaneInterfaceDumperThreadRunHost* host = nullptr;
    sr::RunView view;
};

struct CorvaneInterfaceDumperPrivate {
    GtkColumnView* repository;
    GtkSingleSelection* selection;
    AdwExpanderRow* expander_parameters;
    AdwComboRow* combo_row_vendor;
    AdwEntryRow* entry_row_filepath;
    CorvaneInterfaceCompatSwitchRow* switch_dump_sql[5];
    GtkTreeListModel* tree;
    DumperPrivate* p;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceDumper, corvane_interface_dumper, GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDumper, corvane_interface_dumper)

// ---- The run host and its worker

namespace {

struct Dump;

// What a run works with: the host's own fields, and the worker's state between its phases.
struct Run {
    Ref<GFile> file;
    std::string ddl_flags, vendor;
    Ref<Connection> connection;                    // the source the objects were collected from
    Ref<Connection> target;                        // its builder and statement generator write the script
    Ref<CorvaneProvidersContractsServer> profile;  // the worker's own connections are opened with it
    GDateTime* start = nullptr;
    gint64 started = 0;  // monotonic
    Ref<GeeArrayList> objects;  // the collected objects, in collection order
    std::vector<Item> items;    // the same, by their names: the worker reads them afresh
    Kinds kinds;
    Progress* progress = nullptr;
    std::string failure;  // why the file could not be written (under the progress lock); "" when it was
    std::unique_ptr<Dump> dump;
    // Stops the dump: the reading connections are closed (what runs stops on the server) and the
    // file keeps what it held.
    Ref<GCancellable> cancellable = adopt(g_cancellable_new());

    ~Run();
};

}  // namespace

struct _CorvaneInterfaceDumperThreadRunHost {
    CorvaneInterfaceThreadRunHostHead head;
    Run* run;
};

namespace {

GTimeSpan since(gint64 start) { return g_get_monotonic_time() - start; }

void offer_error(Run* host, const GError* error) {
    CString line(g_strdup_printf("%s %s", now_text().c_str(), error ? error->message : ""));
    corvane_brennic_contracts_thread_progress_offer(host->progress, line.get());
}

// One step done: counted, and with a failure its message.
void step(Run* host, const GError* error) {
    Progress* p = host->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    p->processed_count++;
    p->elapsed = since(host->started);
    if (error) {
        p->error_count++;
        offer_error(host, error);
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
}

bool write(GOutputStream* out, const std::string& text, GError** error) {
    return text.empty() || g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, error);
}

bool query(Connection* c, const std::string& text, std::vector<std::vector<std::string>>& rows, GError** error) {
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(c, text.c_str(), TRUE, error));
    if (!model) return false;
    std::string scratch;
    guint n = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
    guint columns = guint(gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()))));
    for (guint r = 0; r < n; r++) {
        std::vector<std::string> row;
        for (guint k = 0; k < columns; k++) {
            auto cell = dravon::table_model_cell_text(model.get(), r, k, scratch);
            row.push_back(cell ? std::string(*cell) : std::string("\x01"));  // \x01: NULL
        }
        rows.push_back(std::move(row));
    }
    return true;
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
    out += brennic::script_setting_lines();
    return true;
}

// The script of one database: its snapshot and what it writes after the rows.
struct Source {
    std::unique_ptr<brennic::Snapshot> snapshot;
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter;
    Ref<CorvaneBrennicContractsDatabaseIBuildable> builder;
    Ref<CorvaneBrennicContractsDatabaseIStatement> statement;
    std::unique_ptr<brennic::pg::CloseOnCancel> stop;  // a cancel of the dump closes the snapshot's connection
};

// The statements of one object: what it needs before it, its DDL, and what goes in after every row.
struct Piece {
    std::string key;    // "r<oid>" a relation, "p<oid>" a routine, "s<name>" a schema; "" none
    std::string needs;  // the key of the schema it lives in
    std::string text;   // before the rows
    std::string post;   // after the rows: sequence positions, foreign keys, triggers, rules, refreshes
};

// What the script holds of one database.
struct Block {
    std::string name;
    std::string create;  // its CREATE DATABASE (a ticked database whose DDL is written)
    std::vector<Piece> pieces;
    std::vector<size_t> order;                                // the pieces in the order they can be made in
    std::vector<std::pair<std::string, std::string>> tables;  // schema and table whose rows follow
    std::set<std::string> routines;                           // routines written (schema, name): every overload once
};

struct Dump {
    Run* host;
    std::map<std::string, Source> sources;
    std::vector<Block> blocks;
    bool connects = false;  // a database it creates is connected to, and so is every database after it
    std::string current;    // the database the script is connected to, when it connects

    Source* source(const std::string& database, GError** error) {
        auto found = sources.find(database);
        if (found != sources.end()) return &found->second;
        if (g_cancellable_set_error_if_cancelled(host->cancellable.get(), error)) return nullptr;
        auto snapshot = brennic::Snapshot::open(host->profile.get(), database.c_str(), error);
        if (!snapshot) return nullptr;
        Connection* c = snapshot->connection();
        auto stop = std::make_unique<brennic::pg::CloseOnCancel>(host->cancellable.get(), c);
        // Every name the server writes for us comes schema-qualified.
        if (corvane_brennic_contracts_database_iconnection_execute_no_query(c, "SELECT pg_catalog.set_config('search_path', '', true)",
                                                                         nullptr, error) < 0)
            return nullptr;
        Source s{std::move(snapshot), adopt(corvane_brennic_contracts_database_iconnection_adapter(c)),
                 adopt(corvane_brennic_contracts_database_iconnection_builder(c)), adopt(corvane_brennic_contracts_database_iconnection_statement(c)),
                 std::move(stop)};
        return &sources.emplace(database, std::move(s)).first->second;
    }

    Block& block(const std::string& database) {
        for (auto& b : blocks)
            if (b.name == database) return b;
        blocks.push_back(Block{database, {}, {}, {}, {}, {}});
        return blocks.back();
    }

    // The catalogue's number of a relation, as a piece's key.
    bool relation_key(Source& s, const std::string& schema, const std::string& name, std::string& key, GError** error) {
        std::vector<std::vector<std::string>> rows;
        if (!query(s.snapshot->connection(),
                   "SELECT pg_catalog.to_regclass(" + sql::quote_literal(sql::quote_qualified(schema, name)) + ")::oid::text", rows, error))
            return false;
        key = rows.empty() || rows[0][0] == "\x01" ? std::string() : "r" + rows[0][0];
        return true;
    }

    // Sequences a table's column defaults use, created before it and owned by their column after it,
    // and the positions of those and of its identity columns, set after the rows.
    bool sequences(Source& s, const std::string& schema, const std::string& table, std::string& before, std::string& after,
                   std::string& post, GError** error) {
        const std::string relation = sql::quote_literal(sql::quote_qualified(schema, table));
        std::vector<brennic::pg::DefaultSequence> used;
        if (!brennic::pg::default_sequences(s.snapshot->connection(), schema, table, true, used, error)) return false;
        const std::string qtable = sql::quote_qualified(schema, table);
        for (const auto& q : used) {
            const std::string sequence = sql::quote_qualified(q.schema, q.name);
            before += brennic::pg::create_sequence(q, sequence) + ";\n";
            // The role that runs the script makes the sequence: it takes its owner here, before it is
            // owned by its column (which needs the table's owner, set by the table's statements).
            if (!q.owner.empty()) after += "ALTER SEQUENCE " + sequence + " OWNER TO " + sql::quote_ident(q.owner) + ";\n";
            if (!q.owned_by.empty()) after += "ALTER SEQUENCE " + sequence + " OWNED BY " + qtable + "." + sql::quote_ident(q.owned_by) + ";\n";
            if (q.last_value) post += "SELECT pg_catalog.setval(" + sql::quote_literal(sequence) + ", " + *q.last_value + ", true);\n";
        }
        std::vector<std::vector<std::string>> rows;
        if (!query(s.snapshot->connection(),
                   "SELECT a.attname, pg_catalog.pg_sequence_last_value(pg_catalog.pg_get_serial_sequence(" + relation +
                       ", a.attname)::pg_catalog.regclass)::text FROM pg_catalog.pg_attribute a "
                       "WHERE a.attrelid = pg_catalog.to_regclass(" + relation + ") AND a.attidentity <> '' AND NOT a.attisdropped",
                   rows, error))
            return false;
        for (const auto& r : rows)
            if (r[1] != "\x01")
                post += "SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(" + relation + ", " + sql::quote_literal(r[0]) +
                        "), " + r[1] + ", true);\n";
        return true;
    }

    // What a table gets after every row: its foreign keys (a key may name a table the script creates
    // later), its triggers and rules (restored rows must not fire them), each with its comment.
    bool table_post(Source& s, const std::string& schema, const std::string& table, std::string& post, GError** error) {
        const std::string qname = sql::quote_qualified(schema, table);
        const std::string relation = "pg_catalog.to_regclass(" + sql::quote_literal(qname) + ")";
        std::vector<std::vector<std::string>> rows;
        if (!query(s.snapshot->connection(),
                   "SELECT conname, pg_catalog.pg_get_constraintdef(oid), coalesce(pg_catalog.obj_description(oid, 'pg_constraint'), '') "
                   "FROM pg_catalog.pg_constraint WHERE conrelid = " + relation + " AND contype = 'f' ORDER BY conname",
                   rows, error))
            return false;
        for (const auto& r : rows) {
            post += "ALTER TABLE " + qname + " ADD CONSTRAINT " + sql::quote_ident(r[0]) + " " + r[1] + ";\n";
            if (!r[2].empty())
                post += "COMMENT ON CONSTRAINT " + sql::quote_ident(r[0]) + " ON " + qname + " IS " + sql::quote_literal(r[2]) + ";\n";
        }
        rows.clear();
        if (!query(s.snapshot->connection(),
                   "SELECT t.tgname, pg_catalog.pg_get_triggerdef(t.oid), t.tgenabled::text, "
                   "coalesce(pg_catalog.obj_description(t.oid, 'pg_trigger'), '') FROM pg_catalog.pg_trigger t "
                   "WHERE t.tgrelid = " + relation + " AND NOT t.tgisinternal ORDER BY t.tgname",
                   rows, error))
            return false;
        for (const auto& r : rows) {
            const std::string name = sql::quote_ident(r[0]);
            post += r[1] + ";\n";
            if (r[2] == "D") post += "ALTER TABLE " + qname + " DISABLE TRIGGER " + name + ";\n";
            if (r[2] == "R") post += "ALTER TABLE " + qname + " ENABLE REPLICA TRIGGER " + name + ";\n";
            if (r[2] == "A") post += "ALTER TABLE " + qname + " ENABLE ALWAYS TRIGGER " + name + ";\n";
            if (!r[3].empty()) post += "COMMENT ON TRIGGER " + name + " ON " + qname + " IS " + sql::quote_literal(r[3]) + ";\n";
        }
        rows.clear();
        if (!query(s.snapshot->connection(),
                   "SELECT r.rulename, pg_catalog.pg_get_ruledef(r.oid), r.ev_enabled::text, "
                   "coalesce(pg_catalog.obj_description(r.oid, 'pg_rewrite'), '') FROM pg_catalog.pg_rewrite r "
                   "WHERE r.ev_class = " + relation + " AND r.rulename <> '_RETURN' ORDER BY r.rulename",
                   rows, error))
            return false;
        for (const auto& r : rows) {
            const std::string name = sql::quote_ident(r[0]);
            std::string def = r[1];
            while (!def.empty() && (g_ascii_isspace(def.back()) || def.back() == ';')) def.pop_back();
            post += def + ";\n";
            if (r[2] == "D") post += "ALTER TABLE " + qname + " DISABLE RULE " + name + ";\n";
            if (r[2] == "R") post += "ALTER TABLE " + qname + " ENABLE REPLICA RULE " + name + ";\n";
            if (r[2] == "A") post += "ALTER TABLE " + qname + " ENABLE ALWAYS RULE " + name + ";\n";
            if (!r[3].empty()) post += "COMMENT ON RULE " + name + " ON " + qname + " IS " + sql::quote_literal(r[3]) + ";\n";
        }
        return true;
    }

    bool table(Source& s, CorvaneBrennicMetaModelMetaTable* meta, std::vector<Piece>& out, GError** error) {
        const std::string schema = str_or(corvane_brennic_meta_model_meta_object_get_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta)));
        const std::string name = name_of(meta);
        Piece piece;
        piece.needs = "s" + schema;
        if (!relation_key(s, schema, name, piece.key, error)) return false;
        if (!host->kinds.table) {
            // The script restores into tables that are there: only their sequences' positions.
            std::string unused;
            if (!sequences(s, schema, name, unused, unused, piece.post, error)) return false;
            out.push_back(std::move(piece));
            return true;
        }
        if (!filled(meta) && !corvane_brennic_contracts_database_iadaptable_fill_meta_table(s.adapter.get(), meta, TRUE, error)) return false;
        // The keys, triggers and rules go in after the rows: take them out of the table's own statements.
        GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(meta);
        for (gint i = gee_collection_get_size(GEE_COLLECTION(constraints)) - 1; i >= 0; i--) {
            auto item = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(constraints), i)));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(item.get())) g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(constraints), i));
        }
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_triggers(meta)));
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_rules(meta)));
        std::string owned;
        if (!sequences(s, schema, name, piece.text, owned, piece.post, error) || !table_post(s, schema, name, piece.post, error)) return false;
        StrV statements(corvane_brennic_contracts_database_ibuildable_build_table(s.builder.get(), meta, TRUE));
        CString joined(corvane_brennic_contracts_database_ibuildable_join_statements(statements.get()));
        piece.text += joined ? joined.get() : "";
        piece.text += owned;
        out.push_back(std::move(piece));
        return true;
    }

    // A view; a materialized one is made empty and filled after the rows it reads.
    bool view(Source& s, CorvaneBrennicMetaModelMetaView* meta, std::vector<Piece>& out, GError** error) {
        if (!host->kinds.view) return true;
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view(s.adapter.get(), meta, error)) return false;
        const std::string schema = str_or(corvane_brennic_meta_model_meta_object_get_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta)));
        const std::string qname = sql::quote_qualified(schema, name_of(meta));
        Piece piece;
        piece.needs = "s" + schema;
        if (!relation_key(s, schema, name_of(meta), piece.key, error)) return false;
        if (corvane_brennic_meta_model_meta_view_get_materialized(meta)) {
            GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta));
            const bool populated = brennic::meta::map_get(attributes, "WITHDATA") == "YES";
            const std::string indexes = brennic::meta::map_get(attributes, "INDEXES");
            brennic::meta::map_set(attributes, "WITHDATA", "NO");
            if (populated) piece.post += "REFRESH MATERIALIZED VIEW " + qname + ";\n";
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
        out.push_back(std::move(piece));
        return true;
    }

    // A function's (or procedure's) own definition as the server writes it, every overload of the
    // name once, each with its comment.
    bool function(Source& s, Block& b, const std::string& schema, const std::string& name, std::vector<Piece>& out, GError** error) {
        if (!host->kinds.function) return true;
        const std::string routine = schema + '\x1f' + name;
        if (b.routines.count(routine)) return true;
        for (const auto& piece : out)
            if (piece.key == "f" + routine) return true;
        std::vector<std::vector<std::string>> rows;
        if (!query(s.snapshot->connection(),
                   "SELECT p.oid::text, pg_catalog.pg_get_functiondef(p.oid), p.oid::pg_catalog.regprocedure::text, p.prokind::text, "
                   "coalesce(pg_catalog.obj_description(p.oid, 'pg_proc'), '') "
                   "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                   "WHERE n.nspname = " + sql::quote_literal(schema) + " AND p.proname = " + sql::quote_literal(name) +
                       " AND p.prokind IN ('f', 'p') ORDER BY p.oid",
                   rows, error))
            return false;
        out.push_back(Piece{"f" + routine, "", "", ""});  // marks the name as written within this object
        for (const auto& r : rows) {
            std::string body = r[1];
            while (!body.empty() && g_ascii_isspace(body.back())) body.pop_back();
            Piece piece{"p" + r[0], "s" + schema, body + ";\n", ""};
            if (!r[4].empty())
                piece.text += std::string("COMMENT ON ") + (r[3] == "p" ? "PROCEDURE " : "FUNCTION ") + r[2] + " IS " + sql::quote_literal(r[4]) + ";\n";
            out.push_back(std::move(piece));
        }
        return true;
    }

    bool schema(Source& s, Block& b, CorvaneBrennicMetaModelMetaSchema* meta, std::vector<Piece>& out,
                std::vector<std::pair<std::string, std::string>>& tables, GError** error) {
        const std::string name = name_of(meta);
        if (!filled(meta) && !corvane_brennic_contracts_database_iadaptable_fill_meta_schema(s.adapter.get(), meta, FALSE, error)) return false;
        if (host->kinds.schema) {
            StrV list(corvane_brennic_contracts_database_ibuildable_build_schema(s.builder.get(), meta, TRUE, error));
            if (!list) return false;
            // A restore meets some schemas already there ("public"), which it keeps.
            if (list.get()[0] && g_str_has_prefix(list.get()[0], "CREATE SCHEMA ")) {
                gchar* guarded = g_strconcat("CREATE SCHEMA IF NOT EXISTS ", list.get()[0] + strlen("CREATE SCHEMA "), nullptr);
                g_free(list.get()[0]);
                list.get()[0] = guarded;
            }
            CString joined(corvane_brennic_contracts_database_ibuildable_join_statements(list.get()));
            out.push_back(Piece{"s" + name, "", joined ? joined.get() : "", ""});
        }
        bool ok = true;
        each(corvane_brennic_meta_model_meta_schema_get_tables(meta), [&](GObject* t) {
            if (ok) ok = table(s, CORVANE_BRENNIC_META_MODEL_META_TABLE(t), out, error);
            tables.emplace_back(name, name_of(t));
        });
        each(corvane_brennic_meta_model_meta_schema_get_functions(meta), [&](GObject* f) {
            if (ok) ok = function(s, b, name, name_of(f), out, error);
        });
        each(corvane_brennic_meta_model_meta_schema_get_views(meta), [&](GObject* v) {
            if (ok) ok = view(s, CORVANE_BRENNIC_META_MODEL_META_VIEW(v), out, error);
        });
        return ok;
    }

    // The DDL of one collected object into its database's block, with the tables whose rows follow;
    // nothing of it when it fails.
    bool ddl(const Item& item, GError** error) {
        const std::string database = item.kind == Kind::Database ? item.name : item.database;
        Source* s = source(database, error);
        if (!s) return false;
        Block& b = block(database);
        std::vector<Piece> pieces;
        std::vector<std::pair<std::string, std::string>> tables;
        std::string create;
        bool ok = true;
        switch (item.kind) {
        case Kind::Database: {
            auto meta = adopt(corvane_brennic_meta_model_meta_database_new_with_name(item.name.c_str()));
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_database(s->adapter.get(), meta.get(), FALSE, error)) return false;
            if (host->kinds.database) {
                StrV list(corvane_brennic_contracts_database_ibuildable_create_database(s->builder.get(), meta.get(), TRUE, error));
                if (!list) return false;
                CString joined(corvane_brennic_contracts_database_ibuildable_join_statements(list.get()));
                create = joined ? joined.get() : "";
                std::string probe;
                if (!connect_line(item.name, probe, error)) return false;
            }
            each(corvane_brennic_meta_model_meta_database_get_schemas(meta.get()), [&](GObject* sc) {
                if (ok) ok = schema(*s, b, CORVANE_BRENNIC_META_MODEL_META_SCHEMA(sc), pieces, tables, error);
            });
            break;
        }
        case Kind::Schema: {
            auto meta = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(item.database.c_str(), item.name.c_str()));
            ok = schema(*s, b, meta.get(), pieces, tables, error);
            break;
        }
        case Kind::Table: {
            auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names(item.database.c_str(), item.schema.c_str(), item.name.c_str()));
            tables.emplace_back(item.schema, item.name);
            ok = table(*s, meta.get(), pieces, error);
            break;
        }
        case Kind::View: {
            auto meta = adopt(corvane_brennic_meta_model_meta_view_new_with_names(item.database.c_str(), item.schema.c_str(), item.name.c_str()));
            ok = view(*s, meta.get(), pieces, error);
            break;
        }
        case Kind::Function: ok = function(*s, b, item.schema, item.name, pieces, error); break;
        case Kind::Other: break;
        }
        if (!ok) return false;
        if (!create.empty()) b.create = create;
        for (auto& piece : pieces) {
            if (piece.key.rfind("f", 0) == 0) b.routines.insert(piece.key.substr(1));
            else b.pieces.push_back(std::move(piece));
        }
        b.tables.insert(b.tables.end(), tables.begin(), tables.end());
        return true;
    }

    // Puts a block's pieces in an order the server can make them in: what an object needs (its
    // schema, the tables, types and routines its columns, checks, indexes, query or signature use)
    // before it; otherwise as collected (tables, then routines, then views).
    bool sort(Block& b, GError** error) {
        std::multimap<std::string, std::string> needs;
        std::vector<std::string> keys;
        for (const auto& piece : b.pieces) {
            keys.push_back(piece.key);
            if (!piece.key.empty() && !piece.needs.empty()) needs.emplace(piece.key, piece.needs);
        }
        b.order = brennic::deps::dependency_order(keys, needs);
        if (b.pieces.size() < 2) return true;
        Source* s = source(b.name, error);
        std::vector<std::vector<std::string>> rows;
        if (!s || !query(s->snapshot->connection(), brennic::deps::needs_sql(), rows, error)) return false;
        for (const auto& r : rows) needs.emplace(r[0], r[1]);
        b.order = brennic::deps::dependency_order(keys, needs);
        return true;
    }

    // The rows of one table, a page of 1000 at a time, then an empty line.
    bool rows(const std::string& database, const std::string& schema, const std::string& table, GOutputStream* out, GError** error) {
        Source* s = source(database, error);
        if (!s) return false;
        brennic::TableRowsOptions options;
        options.page_size = 1000;
        return brennic::write_table_rows(*s->snapshot, s->statement.get(), schema.c_str(), table.c_str(), out, options, nullptr, error) >= 0 &&
               write(out, "\n", error) && g_output_stream_flush(out, nullptr, error);
    }
};

Run::~Run() {
    if (start) g_date_time_unref(start);
    if (progress) corvane_brennic_contracts_thread_progress_unref(progress);
}

// The objects by their names.
Item item_of(GObject* object) {
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(object);
    const Kind kind = kind_of(object);
    const std::string name = name_of(object), database = str_or(corvane_brennic_meta_model_meta_object_get_database(meta));
    if (kind == Kind::Database) return {kind, name, "", name};
    if (kind == Kind::Schema) return {kind, database, name, name};
    return {kind, database, str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)), name};
}

// The DDL kinds a flags text ("DATABASE, SCHEMA, TABLE, VIEW, FUNCTION") enables.
Kinds kinds_of(const std::string& flags) {
    Kinds kinds{false, false, false, false, false};
    StrV words(g_strsplit(flags.c_str(), ",", -1));
    for (gchar** w = words.get(); *w; w++) {
        const std::string word(sql::trim(*w));
        if (word == "DATABASE") kinds.database = true;
        if (word == "SCHEMA") kinds.schema = true;
        if (word == "TABLE") kinds.table = true;
        if (word == "VIEW") kinds.view = true;
        if (word == "FUNCTION") kinds.function = true;
    }
    return kinds;
}

Dump& dump_of(CorvaneInterfaceDumperThreadRunHost* host) {
    Run* run = host->run;
    if (!run->dump) run->dump.reset(new Dump{run, {}, {}, false, {}});
    return *run->dump;
}

// The dump itself. The script holds the DDL of every collected object (a database it creates is
// connected to), a blank line pair, then per database its rows and what comes after them. The file
// is replaced only when all of it was written: a failed write keeps the old file whole.
bool write_dump(CorvaneInterfaceDumperThreadRunHost* host, GError** error) {
    Run* run = host->run;
    CString path(g_file_get_path(run->file.get()));
    if (!path || !path.get()[0]) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_FILENAME, _("No file to write the dump to."));
        return false;
    }
    if (!run->profile) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, _("The connection has not been opened."));
        return false;
    }
    GCancellable* cancellable = run->cancellable.get();
    brennic::data::FileReplacement replacement;
    if (!replacement.open(path.get(), cancellable, error)) return false;
    auto out = adopt(g_buffered_output_stream_new_sized(replacement.stream(), 64 * 1024));
    g_filter_output_stream_set_close_base_stream(G_FILTER_OUTPUT_STREAM(out.get()), FALSE);
    const bool ok = corvane_interface_dumper_thread_run_host_build_script_schema(host, out.get(), error) && write(out.get(), "\n\n", error) &&
                    corvane_interface_dumper_thread_run_host_build_script_data(host, out.get(), error);
    run->dump.reset();  // its connections end with it
    // A dump stopped on the way (its window closed) keeps the old file: the new one is dropped.
    return ok && g_output_stream_close(out.get(), nullptr, error) && replacement.commit(cancellable, error);
}

// ---- The tree

Connection* connection_for(Self* self, const std::string& database, GError** error) {
    auto* p = priv(self)->p;
    auto* server = p->connection ? corvane_brennic_contracts_database_iconnection_get_server(p->connection.get()) : nullptr;
    if (!server || database == str_or(corvane_providers_contracts_server_get_initial(server))) return p->connection.get();
    // Another database's catalogue is read through a connection to it.
    auto found = p->browsing.find(database);
    if (found != p->browsing.end()) return found->second.get();
    auto c = brennic::open_own_connection(server, database.c_str(), error);
    if (!c) return nullptr;
    return p->browsing.emplace(database, std::move(c)).first->second.get();
}

void append_message(Self* self, const GError* error) {
    std::string line = now_text() + " " + (error ? error->message : "") + "\n";
    corvane_interface_editor_code_view_append(priv(self)->p->view.messages, line.c_str());
}

GListModel* children(gpointer item, gpointer data) {
    auto* self = static_cast<Self*>(data);
    Kind kind = kind_of(item);
    if (kind != Kind::Database && kind != Kind::Schema) return nullptr;
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item);
    if (!filled(item)) {
        Error error;
        const std::string database = kind == Kind::Database ? name_of(item) : str_or(corvane_brennic_meta_model_meta_object_get_database(meta));
        Connection* c = connection_for(self, database, error.out());
        auto adapter = c ? adopt(corvane_brennic_contracts_database_iconnection_adapter(c)) : Ref<CorvaneBrennicContractsDatabaseIAdaptable>();
        bool ok = adapter && (kind == Kind::Database ? corvane_brennic_contracts_database_iadaptable_fill_meta_database(
                                                           adapter.get(), CORVANE_BRENNIC_META_MODEL_META_DATABASE(item), FALSE, error.out())
                                                     : corvane_brennic_contracts_database_iadaptable_fill_meta_schema(
                                                           adapter.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item), FALSE, error.out()));
        if (!ok) {
            append_message(self, error.get());
            return nullptr;
        }
    }
    auto* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    bool state = ticked(item);
    auto add = [&](GObject* child) {
        if (state) set_tick(child, true);
        g_list_store_append(store, child);
    };
    if (kind == Kind::Database) {
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(item)), add);
    } else {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(item);
        each(corvane_brennic_meta_model_meta_schema_get_tables(schema), add);
        each(corvane_brennic_meta_model_meta_schema_get_views(schema), add);
        each(corvane_brennic_meta_model_meta_schema_get_functions(schema), add);
    }
    return G_LIST_MODEL(store);
}

void travel_down(gpointer object, bool state) {
    set_tick(object, state);
    switch (kind_of(object)) {
    case Kind::Database:
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(object)),
             [&](GObject* s) { travel_down(s, state); });
        break;
    case Kind::Schema: {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(object);
        for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema), corvane_brennic_meta_model_meta_schema_get_views(schema),
                                   corvane_brennic_meta_model_meta_schema_get_functions(schema)})
            each(list, [&](GObject* o) { set_tick(o, state); });
        break;
    }
    default: break;
    }
}

void selection_changed(GtkSwitch* widget, GParamSpec*, Self* self);

// Shows every bound switch's object mark again (a tick changes rows below and above it).
void refresh_switches(Self* self) {
    for (GtkWidget* w : priv(self)->p->switches) {
        auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(w), kListItem));
        gpointer item = row ? gtk_tree_list_row_get_item(row) : nullptr;
        g_signal_handlers_block_by_func(w, reinterpret_cast<gpointer>(selection_changed), self);
        gtk_switch_set_active(GTK_SWITCH(w), ticked(item));
        g_signal_handlers_unblock_by_func(w, reinterpret_cast<gpointer>(selection_changed), self);
        if (item) g_object_unref(item);
    }
}

void selection_changed(GtkSwitch* widget, GParamSpec*, Self* self) {
    auto* row = static_cast<GtkTreeListRow*>(g_object_get_data(G_OBJECT(widget), kListItem));
    if (!row) return;
    const gboolean state = gtk_switch_get_active(widget);
    corvane_interface_dumper_travel_down_and_update_state(self, row, state);
    corvane_interface_dumper_travel_up_and_update_state(self, row, state);
    refresh_switches(self);
}

void setup_object(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* expander = gtk_tree_expander_new();
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(label), 30);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), label);
    gtk_list_item_set_child(item, expander);
}
void bind_object(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gtk_tree_expander_set_list_row(expander, row);
    gpointer object = gtk_tree_list_row_get_item(row);
    std::string text = CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object) ? name_of(object) : G_OBJECT_TYPE_NAME(object);
    gtk_label_set_text(GTK_LABEL(gtk_tree_expander_get_child(expander)), text.c_str());
    g_object_unref(object);
}
void setup_type(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(label), 15);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}
void bind_type(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gpointer object = gtk_tree_list_row_get_item(row);
    const char* text = G_OBJECT_TYPE_NAME(object);
    switch (kind_of(object)) {
    case Kind::Database: text = _("Database"); break;
    case Kind::Schema: text = _("Schema"); break;
    case Kind::Table: text = _("Table"); break;
    case Kind::View: text = _("View"); break;
    case Kind::Function: text = _("Function"); break;
    case Kind::Other: break;
    }
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), text);
    g_object_unref(object);
}
void setup_selection(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* sw = gtk_switch_new();
    gtk_widget_set_halign(sw, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
    gtk_list_item_set_child(item, sw);
}
void bind_selection(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    GtkWidget* sw = gtk_list_item_get_child(item);
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gpointer object = gtk_tree_list_row_get_item(row);
    gtk_switch_set_active(GTK_SWITCH(sw), ticked(object));
    g_object_unref(object);
    g_object_set_data_full(G_OBJECT(sw), kListItem, g_object_ref(row), g_object_unref);
    g_signal_connect(sw, "notify::active", G_CALLBACK(selection_changed), self);
    priv(self)->p->switches.insert(sw);
}
void unbind_selection(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    GtkWidget* sw = gtk_list_item_get_child(item);
    g_signal_handlers_disconnect_by_func(sw, reinterpret_cast<gpointer>(selection_changed), self);
    g_object_set_data(G_OBJECT(sw), kListItem, nullptr);
    priv(self)->p->switches.erase(sw);
}

void add_column(Self* self, const char* title, bool expand, GCallback setup, GCallback bind, GCallback unbind) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", setup, self);
    g_signal_connect(factory, "bind", bind, self);
    if (unbind) g_signal_connect(factory, "unbind", unbind, self);
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_column_set_expand(column, expand);
    gtk_column_view_append_column(priv(self)->repository, column);
    g_object_unref(column);
}

// ---- The save dialog

void file_clicked(GtkButton*, Self* self) {
    sr::choose_path(GTK_WINDOW(self), &priv(self)->p->view, priv(self)->entry_row_filepath, priv(self)->p->connection.get(), true,
                    [self] { g_free(corvane_interface_dumper_update_expander_title(self)); });
}

// A dump whose file could not be written says so over the window, not only among the messages.
void show_failure(Self* self) {
    if (!priv(self)->p->host) return;
    Run* run = priv(self)->p->host->run;
    corvane_brennic_contracts_thread_progress_lock(run->progress);
    const std::string failure = run->failure;
    corvane_brennic_contracts_thread_progress_unlock(run->progress);
    if (failure.empty()) return;
    CString text(g_strdup_printf(_("The dump could not be written: %s"), failure.c_str()));
    auto alert = adopt(corvane_interface_compat_alert_dialog_new(text.get()));
    corvane_interface_compat_alert_dialog_show(alert.get(), GTK_WINDOW(self));
}

void changed(Self* self) { g_free(corvane_interface_dumper_update_expander_title(self)); }
void start_clicked(Self* self) { corvane_interface_dumper_button_start_handler(self); }

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_DUMPER(object);
    sr::stop_run(&priv(self)->p->view);  // a window that goes stops its dump
    priv(self)->p->view.disposed = true;
    priv(self)->p->switches.clear();
    G_OBJECT_CLASS(corvane_interface_dumper_parent_class)->dispose(object);
    g_clear_object(&priv(self)->tree);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_DUMPER(object);
    if (priv(self)->p->host) corvane_interface_dumper_thread_run_host_unref(priv(self)->p->host);
    for (auto& [name, c] : priv(self)->p->browsing) corvane_brennic_contracts_database_iconnection_close(c.get());
    corvane_brennic_contracts_thread_progress_unref(priv(self)->p->view.progress);
    delete priv(self)->p;
    G_OBJECT_CLASS(corvane_interface_dumper_parent_class)->finalize(object);
}

CorvaneInterfaceCompatSwitchRow* switch_row(const char* title) {
    auto* row = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_action_row_add_prefix(ADW_ACTION_ROW(row), gtk_image_new_from_icon_name("media-playlist-shuffle-symbolic"));
    corvane_interface_compat_switch_row_set_active(row, TRUE);
    return row;
}

}  // namespace

static void corvane_interface_dumper_class_init(CorvaneInterfaceDumperClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->dispose = dispose;
    object_class->finalize = finalize;
    object_class->get_property = [](GObject* object, guint id, GValue* value, GParamSpec* pspec) {
        if (id == 1) g_value_set_object(value, priv(CORVANE_INTERFACE_DUMPER(object))->p->connection.get());
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    };
    // The connection the window reads its objects from (set by initialize).
    g_object_class_install_property(object_class, 1,
                                    g_param_spec_object("connection", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                                        static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    // Escape closes the window as "Close" does (asking first while a dump runs).
    corvane::ui::close_on_escape(GTK_WIDGET_CLASS(klass));
}

static void corvane_interface_dumper_init(Self* self) {
    priv(self)->p = new DumperPrivate;
    auto* p = priv(self)->p;
    p->view.format = sr::summary_format();
    p->view.progress = corvane_brennic_contracts_thread_progress_new();
    p->view.ended = [self] { show_failure(self); };

    auto* window = GTK_WINDOW(self);
    GtkWidget* box = sr::window_box(window, _("Dump and Transform"), 600, 650);

    priv(self)->selection = gtk_single_selection_new(nullptr);
    priv(self)->repository = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(priv(self)->selection)));
    gtk_column_view_set_show_column_separators(priv(self)->repository, TRUE);
    gtk_column_view_set_show_row_separators(priv(self)->repository, TRUE);
    gtk_column_view_set_enable_rubberband(priv(self)->repository, FALSE);
    gtk_column_view_set_reorderable(priv(self)->repository, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(priv(self)->repository), "data-table");
    add_column(self, _("Object"), true, G_CALLBACK(setup_object), G_CALLBACK(bind_object), nullptr);
    add_column(self, _("Type"), true, G_CALLBACK(setup_type), G_CALLBACK(bind_type), nullptr);
    add_column(self, _("Selection"), false, G_CALLBACK(setup_selection), G_CALLBACK(bind_selection), G_CALLBACK(unbind_selection));
    GtkWidget* tree_scroll = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(tree_scroll, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(tree_scroll), GTK_WIDGET(priv(self)->repository));
    gtk_box_append(GTK_BOX(box), tree_scroll);

    GtkWidget* settings = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    GtkWidget* group = adw_preferences_group_new();
    priv(self)->combo_row_vendor = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(priv(self)->combo_row_vendor), _("Database type"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(priv(self)->combo_row_vendor), "x-office-document-symbolic");
    const char* vendors[] = {"PostgreSQL", nullptr};
    auto* vendor_list = gtk_string_list_new(vendors);
    adw_combo_row_set_model(priv(self)->combo_row_vendor, G_LIST_MODEL(vendor_list));
    g_object_unref(vendor_list);
    adw_combo_row_set_selected(priv(self)->combo_row_vendor, 0);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(priv(self)->combo_row_vendor));

    priv(self)->expander_parameters = ADW_EXPANDER_ROW(adw_expander_row_new());
    adw_expander_row_set_icon_name(priv(self)->expander_parameters, "emblem-documents-symbolic");
    priv(self)->entry_row_filepath = sr::path_row(_("SQL filename"), "document-save-symbolic", _("Save file"), G_CALLBACK(file_clicked), self);
    g_signal_connect_swapped(priv(self)->entry_row_filepath, "changed", G_CALLBACK(changed), self);
    adw_expander_row_add_row(priv(self)->expander_parameters, GTK_WIDGET(priv(self)->entry_row_filepath));
    const char* titles[] = {_("DDL: Database"), _("DDL: Schema"), _("DDL: Table"), _("DDL: User view"), _("DDL: Function / Procedure")};
    for (int i = 0; i < 5; i++) {
        priv(self)->switch_dump_sql[i] = switch_row(titles[i]);
        g_signal_connect_swapped(priv(self)->switch_dump_sql[i], "notify::active", G_CALLBACK(changed), self);
        adw_expander_row_add_row(priv(self)->expander_parameters, GTK_WIDGET(priv(self)->switch_dump_sql[i]));
    }
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(priv(self)->expander_parameters));
    gtk_box_append(GTK_BOX(settings), group);
    gtk_box_append(GTK_BOX(settings), sr::summary_group(&p->view, false));
    gtk_box_append(GTK_BOX(settings), sr::message_group(&p->view));
    // The dump's messages are plain text (times, counts and the server's words), not SQL.
    corvane_interface_editor_code_view_set_language(p->view.messages, "");
    GtkWidget* settings_scroll = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(settings_scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(settings_scroll, -1, 350);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(settings_scroll), settings);
    gtk_box_append(GTK_BOX(box), settings_scroll);

    GtkWidget* buttons = sr::button_row(window, _("Dump"), G_CALLBACK(start_clicked));
    gtk_box_append(GTK_BOX(box), buttons);
    p->view.button = gtk_widget_get_first_child(buttons);
    g_object_bind_property(p->view.button, "sensitive", priv(self)->entry_row_filepath, "sensitive", G_BINDING_SYNC_CREATE);
    for (auto* row : priv(self)->switch_dump_sql) g_object_bind_property(p->view.button, "sensitive", row, "sensitive", G_BINDING_SYNC_CREATE);
    sr::ask_before_close(window, &p->view, _("The dump is still running. Stop it and close the window?"),
                         _("The file keeps what it held before the dump."), _("The dump has finished. Close the window?"));
}

Self* corvane_interface_dumper_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_TYPE_DUMPER), nullptr);
    return CORVANE_INTERFACE_DUMPER(g_object_new(object_type, nullptr));
}

Self* corvane_interface_dumper_new(void) { return corvane_interface_dumper_construct(CORVANE_INTERFACE_TYPE_DUMPER); }

void corvane_interface_dumper_initialize(Self* self, Connection* connection, const gchar* database, const gchar* schema, const gchar* object) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    auto* p = priv(self)->p;
    p->connection = retain(connection);
    p->database = database;
    p->schema = schema;
    p->object = object;
    g_object_notify(G_OBJECT(self), "connection");
    g_free(corvane_interface_dumper_update_expander_title(self));
    auto* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    Error error;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    gint column = 0;
    CString sql_text(statement ? corvane_brennic_contracts_database_istatement_show_databases(statement.get(), &column) : nullptr);
    auto model = sql_text ? adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql_text.get(), FALSE, error.out()))
                          : Ref<CorvaneProvidersContractsTableModel>();
    if (!model) {
        append_message(self, error.get());
    } else {
        std::string scratch;
        for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model.get())); r < n; r++) {
            auto name = dravon::table_model_cell_text(model.get(), r, guint(column), scratch);
            auto db = adopt(corvane_brennic_meta_model_meta_database_new_with_name(name ? std::string(*name).c_str() : ""));
            g_list_store_append(store, db.get());
        }
    }
    g_clear_object(&priv(self)->tree);
    priv(self)->tree = gtk_tree_list_model_new(G_LIST_MODEL(store), FALSE, FALSE, children, self, nullptr);
    gtk_single_selection_set_model(priv(self)->selection, G_LIST_MODEL(priv(self)->tree));
}

Connection* corvane_interface_dumper_get_connection(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    return priv(self)->p->connection.get();
}

gchar* corvane_interface_dumper_update_expander_title(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    const char* kinds[] = {"DATABASE", "SCHEMA", "TABLE", "VIEW", "FUNCTION"};
    std::string flags;
    for (int i = 0; i < 5; i++)
        if (corvane_interface_compat_switch_row_get_active(priv(self)->switch_dump_sql[i])) flags += std::string(kinds[i]) + ", ";
    if (flags.size() >= 2) flags.resize(flags.size() - 2);
    CString title(g_markup_printf_escaped(_("SQL file: %s"), gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath))));
    CString subtitle(g_markup_printf_escaped(_("DDL: %s"), flags.c_str()));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(priv(self)->expander_parameters), title.get());
    adw_expander_row_set_subtitle(priv(self)->expander_parameters, subtitle.get());
    return g_strdup(flags.c_str());
}

GtkTreeListModel* corvane_interface_dumper_get_tree(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    return priv(self)->tree;
}

void corvane_interface_dumper_travel_down_and_update_state(Self* self, GtkTreeListRow* row, gboolean state) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    g_return_if_fail(GTK_IS_TREE_LIST_ROW(row));
    // The rows below show the very objects the meta model holds: marking those marks the rows.
    auto object = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
    travel_down(object.get(), state);
}

void corvane_interface_dumper_travel_up_and_update_state(Self* self, GtkTreeListRow* row, gboolean state) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    g_return_if_fail(GTK_IS_TREE_LIST_ROW(row));
    if (state) return;  // ticking never marks what is above
    for (auto parent = adopt(gtk_tree_list_row_get_parent(row)); parent; parent = adopt(gtk_tree_list_row_get_parent(parent.get()))) {
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(parent.get())));
        set_tick(item.get(), false);
    }
}

// The objects to dump, in tree order: a ticked database whole; in an unticked but loaded database, a
// ticked schema whole, else its ticked tables, views and functions.
GeeArrayList* corvane_interface_dumper_collect_database_object(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    auto* out = gee_array_list_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT, reinterpret_cast<GBoxedCopyFunc>(g_object_ref), g_object_unref,
                                   nullptr, nullptr, nullptr);
    auto add = [&](GObject* object) { gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(out), object); };
    GListModel* roots = priv(self)->tree ? gtk_tree_list_model_get_model(priv(self)->tree) : nullptr;
    for (guint i = 0, n = roots ? g_list_model_get_n_items(roots) : 0; i < n; i++) {
        auto db = adopt(static_cast<GObject*>(g_list_model_get_item(roots, i)));
        if (ticked(db.get())) {
            add(db.get());
            continue;
        }
        if (!filled(db.get())) continue;
        each(corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(db.get())), [&](GObject* s) {
            if (ticked(s)) {
                add(s);
                return;
            }
            auto* meta = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(s);
            for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(meta), corvane_brennic_meta_model_meta_schema_get_views(meta),
                                       corvane_brennic_meta_model_meta_schema_get_functions(meta)})
                each(list, [&](GObject* o) {
                    if (ticked(o)) add(o);
                });
        });
    }
    return out;
}

void corvane_interface_dumper_button_start_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_IS_DUMPER(self));
    auto* p = priv(self)->p;
    if (!p->connection) return;
    gtk_widget_set_sensitive(p->view.button, FALSE);
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "wait");
    auto objects = adopt(corvane_interface_dumper_collect_database_object(self));
    CString flags(corvane_interface_dumper_update_expander_title(self));
    auto* vendor = GTK_STRING_OBJECT(adw_combo_row_get_selected_item(priv(self)->combo_row_vendor));
    auto file = adopt(g_file_new_for_path(gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath))));
    // Each run counts from zero.
    corvane_brennic_contracts_thread_progress_reset(p->view.progress);
    corvane_brennic_contracts_thread_progress_lock(p->view.progress);
    p->view.progress->total_count = guint64(gee_collection_get_size(GEE_COLLECTION(objects.get())));
    corvane_brennic_contracts_thread_progress_unlock(p->view.progress);
    auto* host = corvane_interface_dumper_thread_run_host_construct(CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, p->view.progress,
                                                                    p->connection.get(), objects.get(),
                                                                    vendor ? gtk_string_object_get_string(vendor) : "", file.get(), flags.get());
    if (p->host) corvane_interface_dumper_thread_run_host_unref(p->host);
    p->host = host;
    sr::hold_run(&p->view, host->run->cancellable.get());
    corvane_interface_dumper_thread_run_host_run(host);
    sr::watch(GTK_WINDOW(self), &p->view);
}

Progress* corvane_interface_dumper_get_progress(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_DUMPER(self), nullptr);
    return priv(self)->p->view.progress;
}

// ---- The run host

using Host = CorvaneInterfaceDumperThreadRunHost;

GType corvane_interface_dumper_thread_run_host_get_type(void) { return sr::host_type<Host>("CorvaneInterfaceDumperThreadRunHost"); }

Host* corvane_interface_dumper_thread_run_host_construct(GType object_type, Progress* data, Connection* connection, GeeArrayList* list_objects,
                                                         const gchar* vendor, GFile* file, const gchar* ddl_flags) {
    g_return_val_if_fail(data != NULL, nullptr);
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(list_objects != NULL, nullptr);
    g_return_val_if_fail(vendor != NULL, nullptr);
    g_return_val_if_fail(file != NULL, nullptr);
    g_return_val_if_fail(ddl_flags != NULL, nullptr);
    auto* self = static_cast<Host*>(run_host::create(object_type));
    auto* run = self->run = new Run;
    run->progress = corvane_brennic_contracts_thread_progress_ref(data);
    run->connection = retain(connection);
    // Only PostgreSQL is offered: the source's own builder and statement generator write the script.
    run->target = retain(connection);
    if (auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection))
        run->profile = adopt(corvane_providers_contracts_server_clone(server, FALSE));
    run->objects = retain(list_objects);
    each(list_objects, [&](GObject* object) { run->items.push_back(item_of(object)); });
    run->vendor = vendor;
    run->file = retain(file);
    run->ddl_flags = ddl_flags;
    run->kinds = kinds_of(ddl_flags);
    return self;
}

Host* corvane_interface_dumper_thread_run_host_ref(Host* self) { return static_cast<Host*>(run_host::ref(self)); }

void corvane_interface_dumper_thread_run_host_unref(Host* self) { run_host::unref(self); }

void corvane_interface_dumper_thread_run_host_run(Host* self) {
    g_return_if_fail(self != NULL);
    run_host::run(self, "SQL Dump", reinterpret_cast<GThreadFunc>(corvane_interface_dumper_thread_run_host_thread_func));
}

gpointer corvane_interface_dumper_thread_run_host_thread_func(Host* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    Run* run = self->run;
    run->start = g_date_time_new_now_local();
    run->started = g_get_monotonic_time();
    Progress* p = run->progress;
    Error error;
    const bool ok = write_dump(self, error.out());
    corvane_brennic_contracts_thread_progress_lock(p);
    p->finished = TRUE;
    p->elapsed = since(run->started);
    if (ok) {
        CString line(g_strdup_printf(_("%s Dump work finished"), now_text().c_str()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    } else {
        p->error_count++;
        offer_error(run, error.get());
        run->failure = error ? error->message : "";
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
    corvane_interface_dumper_thread_run_host_unref(self);
    return nullptr;
}

gboolean corvane_interface_dumper_thread_run_host_build_script_schema(Host* self, GOutputStream* stream, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(stream), FALSE);
    Run* run = self->run;
    Progress* p = run->progress;
    Dump& dump = dump_of(self);
    // The values are written as the program's sessions have the server write them (dates, intervals,
    // floating numbers, bytea): the script reads them back under the same settings, whatever the
    // database it runs in sets.
    if (!run->items.empty() && !write(stream, brennic::script_setting_lines(), error)) return FALSE;
    for (const auto& item : run->items) {
        if (g_cancellable_set_error_if_cancelled(run->cancellable.get(), error)) return FALSE;
        Error failed;
        dump.ddl(item, failed.out());
        step(run, failed.get());
    }
    // Each table of the data phase is one step more.
    size_t tables = 0;
    for (const auto& b : dump.blocks) tables += b.tables.size();
    corvane_brennic_contracts_thread_progress_lock(p);
    p->total_count = run->items.size() + tables;
    corvane_brennic_contracts_thread_progress_unlock(p);
    for (const auto& b : dump.blocks) dump.connects = dump.connects || !b.create.empty();
    for (auto& b : dump.blocks) {
        Error failed;
        if (!dump.sort(b, failed.out())) {
            // The schemas still come before what they hold.
            corvane_brennic_contracts_thread_progress_lock(p);
            p->error_count++;
            offer_error(run, failed.get());
            corvane_brennic_contracts_thread_progress_unlock(p);
        }
        std::string text = b.create;
        if (dump.connects) {
            if (!connect_line(b.name, text, error)) return FALSE;
            dump.current = b.name;
        }
        // Routines are checked when they run, not when they are made: a routine may read a table
        // that the script makes later.
        if (!b.pieces.empty()) text += "SET check_function_bodies = false;\n";
        for (size_t i : b.order) text += b.pieces[i].text;
        if (!write(stream, text, error) || !g_output_stream_flush(stream, nullptr, error)) return FALSE;
    }
    return TRUE;
}

gboolean corvane_interface_dumper_thread_run_host_build_script_data(Host* self, GOutputStream* stream, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(stream), FALSE);
    Dump& dump = dump_of(self);
    for (const auto& b : dump.blocks) {
        if (dump.connects && b.name != dump.current) {
            std::string text;
            if (!connect_line(b.name, text, error) || !write(stream, text, error)) return FALSE;
            dump.current = b.name;
        }
        for (const auto& [schema, table] : b.tables) {
            if (g_cancellable_set_error_if_cancelled(self->run->cancellable.get(), error)) return FALSE;
            auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names(b.name.c_str(), schema.c_str(), table.c_str()));
            if (!corvane_interface_dumper_thread_run_host_build_script_table(self, meta.get(), stream, error)) return FALSE;
        }
        std::string post;
        for (size_t i : b.order) post += b.pieces[i].post;
        if (!write(stream, post, error)) return FALSE;
    }
    return TRUE;
}

gboolean corvane_interface_dumper_thread_run_host_build_script_table(Host* self, CorvaneBrennicMetaModelMetaTable* table, GOutputStream* stream,
                                                                     GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table), FALSE);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(stream), FALSE);
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(table);
    Error failed;
    dump_of(self).rows(str_or(corvane_brennic_meta_model_meta_object_get_database(meta)), str_or(corvane_brennic_meta_model_meta_object_get_schema(meta)),
                       name_of(table), stream, failed.out());
    // A table whose rows cannot be read is reported and the dump goes on; one that cannot be
    // written ends it.
    if (failed && failed->domain == G_IO_ERROR) {
        g_propagate_error(error, failed.release());
        return FALSE;
    }
    step(self->run, failed.get());
    return TRUE;
}
