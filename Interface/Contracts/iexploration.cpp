/*
 * Deletes, renames, empties, shows and dumps database objects for whatever class supplies a
 * connection through get_dbclient. The public functions check their arguments, fetch the
 * connection and call the do_ helpers, which hold the real work. The asynchronous forms copy their
 * arguments, run the same helpers on a worker through run_async, and hand the outcome back through
 * a GTask that the matching finish function reads. Statements that change something pass
 * on_database first. Source text comes from Ddl for databases, schemas, tables and views, and from
 * the statement generator for the rest.
 */
#include "Interface/Contracts/iexploration.hpp"

#include <glib/gi18n-lib.h>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include "Brennic/Engines/sql_dump.hpp"
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "Providers/Contracts/value_object.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceMixinIExploration, corvane_interface_mixin_iexploration, G_TYPE_OBJECT)

namespace {

using Self = CorvaneInterfaceMixinIExploration;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Kind = CorvaneProvidersContractsDBObject;
using corvane::adopt;
using corvane::Ref;

// The default slot: a class that does not override it has no connection, and the operations then
// fail with the error from no_connection.
CorvaneBrennicContractsDatabaseIConnection* real_get_dbclient(Self*) { return nullptr; }

// Takes over a GLib string: copies it, frees the original and turns null into "". Because of this,
// the callers below can test for "nothing generated" with empty() alone.
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Returns false in every case, so that a caller can report the error and leave in one statement.
bool no_connection(GError** error) {
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, _("There is no connection."));
    return false;
}

// Runs a statement the generator made; a kind it has no statement for is reported, not skipped.
bool run_generated(Connection* connection, const std::string& sql, GError** error) {
    if (sql.empty()) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, _("There is no such operation for objects of this kind."));
        return false;
    }
    // Zero counts as success, since a statement such as DROP may affect no rows; only a negative
    // result is a failure.
    return corvane_brennic_contracts_database_iconnection_execute_no_query(connection, sql.c_str(), nullptr, error) >= 0;
}

// Whether the connection is on `database`, where an object of `kind` lives: a statement for an object
// of one database never runs on another (a database, role, user or tablespace belongs to the whole
// server).
bool on_database(Connection* c, Kind kind, const std::string& database, GError** error) {
    // An empty database name means that the caller named none, so there is nothing to compare and
    // the check passes, as it does for the kinds that belong to the whole server.
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE ||
        kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLESPACE || database.empty())
        return true;
    const std::string current = corvane::brennic::pg::connection_database(c);
    // When the connection cannot name its database the operation goes on. With the connection on
    // "shop", a request for "shop" passes and one for "archive" fails with the error below.
    if (current.empty() || current == database) return true;
    g_set_error(error, g_quark_from_static_string("UI"), -1, _("The connection is on the database “%s”, not on “%s”: nothing was changed."),
                current.c_str(), database.c_str());
    return false;
}

// Checks the database before asking for the statement, so a mismatch sends nothing to the server.
// A kind for which the generator returns no text ends in the "not supported" error of
// run_generated.
bool do_delete(Connection* c, Kind kind, const std::string& database, const std::string& schema, const std::string& name,
               const std::string& target, GError** error) {
    if (!on_database(c, kind, database, error)) return false;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(c));
    return run_generated(c, take(corvane_brennic_contracts_database_istatement_drop_object(statement.get(), kind, database.c_str(),
                                                                                          schema.c_str(), name.c_str(), target.c_str())),
                         error);
}

// Follows the same steps as do_delete: the database check, the generated text, then the run. For a
// database, old_name is the object itself and the check is skipped.
bool do_rename(Connection* c, Kind kind, const std::string& database, const std::string& schema, const std::string& old_name,
               const std::string& new_name, GError** error) {
    if (!on_database(c, kind, database, error)) return false;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(c));
    return run_generated(c, take(corvane_brennic_contracts_database_istatement_rename_object(statement.get(), kind, database.c_str(),
                                                                                            schema.c_str(), old_name.c_str(),
                                                                                            new_name.c_str())),
                         error);
}

// There is no kind parameter: the check is made as for a table, so it is skipped only when the
// database name is empty.
bool do_truncate(Connection* c, const std::string& database, const std::string& schema, const std::string& name, GError** error) {
    if (!on_database(c, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, database, error)) return false;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(c));
    return run_generated(
        c, take(corvane_brennic_contracts_database_istatement_empty_table(statement.get(), database.c_str(), schema.c_str(), name.c_str())),
        error);
}

// The statement generator's source of an object of any other kind.
bool generated_source(Connection* c, Kind kind, const std::string& database, const std::string& schema, const std::string& name,
                      std::string& out, GError** error) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(c));
    // Filled in by show_source: the number of the result column that holds the text, which depends
    // on the query it wrote.
    gint column = 0;
    std::string query = take(corvane_brennic_contracts_database_istatement_show_source(statement.get(), kind, database.c_str(),
                                                                                      schema.c_str(), name.c_str(), &column));
    out.clear();
    // No query for this kind counts as success with an empty text, unlike run_generated, where an
    // empty statement is an error.
    if (query.empty()) return true;
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(c, query.c_str(), FALSE, error));
    if (!model) return false;
    // An object that the query does not find also gives an empty text and success, so a caller
    // cannot tell the two cases apart by the return value.
    if (g_list_model_get_n_items(G_LIST_MODEL(model.get())) == 0) return true;
    // The column comes before the row here: this reads the chosen column of row 0, and any further
    // rows are ignored.
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model.get(), column, 0));
    if (value) out = take(corvane_providers_contracts_value_object_to_string(value.get()));
    return true;
}

// The DDL of one object, as the source and the dumps write it.
struct Ddl {
    Connection* connection;
    // The adapter fills a description object from the server and the builder turns that
    // description into SQL; the methods below all work in that order.
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter;
    Ref<CorvaneBrennicContractsDatabaseIBuildable> builder;

    explicit Ddl(Connection* c)
        : connection(c),
          adapter(adopt(corvane_brennic_contracts_database_iconnection_adapter(c))),
          builder(adopt(corvane_brennic_contracts_database_iconnection_builder(c))) {}

    // Fills a description of the database by its name, builds the statements and joins them into
    // out. An empty reference means failure, and out is written only once all the steps have
    // succeeded.
    Ref<CorvaneBrennicMetaModelMetaDatabase> database(const std::string& name, std::string& out, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_database_new_with_name(name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_database(adapter.get(), meta.get(), FALSE, error)) return {};
        corvane::StrV list(corvane_brennic_contracts_database_ibuildable_create_database(builder.get(), meta.get(), TRUE, error));
        // A null list is a failure that the builder reports through error, so it must not reach
        // the join.
        if (!list) return {};
        out = take(corvane_brennic_contracts_database_ibuildable_join_statements(list.get()));
        return meta;
    }
    // Works like database(), with one change to the first statement before the join.
    Ref<CorvaneBrennicMetaModelMetaSchema> schema(const std::string& database, const std::string& name, std::string& out, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database.c_str(), name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), meta.get(), FALSE, error)) return {};
        corvane::StrV list(corvane_brennic_contracts_database_ibuildable_build_schema(builder.get(), meta.get(), TRUE, error));
        if (!list) return {};
        // A restore meets some schemas already there ("public"), which it keeps.
        if (list.get()[0] && g_str_has_prefix(list.get()[0], "CREATE SCHEMA ")) {
            // Only the first statement is looked at. For example, CREATE SCHEMA sales becomes
            // CREATE SCHEMA IF NOT EXISTS sales: the text after the 14 characters of the prefix is
            // kept as it is.
            gchar* guarded = g_strconcat("CREATE SCHEMA IF NOT EXISTS ", list.get()[0] + strlen("CREATE SCHEMA "), nullptr);
            // The old text is freed only after the new one has been built from it, and the new one
            // is also GLib memory, so the list can release it like its other entries.
            g_free(list.get()[0]);
            list.get()[0] = guarded;
        }
        out = take(corvane_brennic_contracts_database_ibuildable_join_statements(list.get()));
        return meta;
    }
    // Only the filling step can report an error here, because build_table takes no error argument.
    bool table(const std::string& database, const std::string& schema, const std::string& name, std::string& out, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names(database.c_str(), schema.c_str(), name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), meta.get(), FALSE, error)) return false;
        corvane::StrV statements(corvane_brennic_contracts_database_ibuildable_build_table(builder.get(), meta.get(), TRUE));
        out = take(corvane_brennic_contracts_database_ibuildable_join_statements(statements.get()));
        return true;
    }
    // A view is built as one string, so there is no list to join.
    bool view(const std::string& database, const std::string& schema, const std::string& name, std::string& out, GError** error) {
        auto meta = adopt(corvane_brennic_meta_model_meta_view_new_with_names(database.c_str(), schema.c_str(), name.c_str()));
        if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), meta.get(), error)) return false;
        out = take(corvane_brennic_contracts_database_ibuildable_build_view(builder.get(), meta.get()));
        return true;
    }
};

// Picks the way to the source by kind. For a database, name alone is used and both database and
// schema are ignored; for a schema, name is the schema and the schema argument is ignored. The
// references returned by Ddl are reduced to success or failure.
bool do_source(Connection* c, Kind kind, const std::string& database, const std::string& schema, const std::string& name,
               std::string& out, GError** error) {
    Ddl ddl(c);
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: return bool(ddl.database(name, out, error));
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: return bool(ddl.schema(database, name, out, error));
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return ddl.table(database, schema, name, out, error);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return ddl.view(database, schema, name, out, error);
    default: return generated_source(c, kind, database, schema, name, out, error);
    }
}

// An empty text succeeds without touching the stream.
bool write(GOutputStream* out, const std::string& text, GCancellable* cancellable, GError** error) {
    return text.empty() || g_output_stream_write_all(out, text.data(), text.size(), nullptr, cancellable, error);
}

// Writes the dump of one object into `out`: the script the SQL dump tool writes for that object (what
// it needs first, each row once, keys, triggers, rules and privileges after the rows). Objects of
// other kinds write the statement generator's source of them.
bool do_dump(Connection* c, GOutputStream* out, Kind kind, const std::string& database, const std::string& schema,
             const std::string& name, bool with_data, GCancellable* cancellable, GError** error, std::vector<std::string>* left_out = nullptr) {
    using corvane::brennic::dump::Item;
    namespace dump = corvane::brennic::dump;
    // Each item is a kind followed by database, schema and name. A schema "sales" in database
    // "shop" becomes {Schema, "shop", "sales", "sales"}, and a database "shop" becomes {Database,
    // "shop", "", "shop"}, whatever was passed as database.
    std::vector<Item> items;
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: items.push_back({dump::Kind::Database, name, "", name}); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: items.push_back({dump::Kind::Schema, database, name, name}); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: items.push_back({dump::Kind::Table, database, schema, name}); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: items.push_back({dump::Kind::View, database, schema, name}); break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: {
        // A routine named with its arguments is dumped by its name: every overload of it.
        auto routine = corvane::brennic::sql::split_routine(name);
        // When the name cannot be split into a routine and its arguments, it is used whole.
        items.push_back({dump::Kind::Function, database, schema, routine.ok ? routine.name : name});
        break;
    }
    // These kinds bypass the dump tool, so with_data and left_out have no effect here. The chain
    // stops at the first step that fails, and that step sets the error.
    default: {
        std::string text;
        return generated_source(c, kind, database, schema, name, text, error) && write(out, text, cancellable, error) &&
               g_output_stream_flush(out, cancellable, error);
    }
    }
    dump::Options options;
    options.rows = with_data;
    options.cancellable = cancellable;
    // The script writer gets the server of the connection, not the connection itself, and adds
    // what it could not write to left_out when the caller gave a list.
    return dump::write_script(corvane_brennic_contracts_database_iconnection_get_server(c), items, options, out, error, left_out);
}

// Writes only the rows of one table, without its definition.
bool do_dump_rows(Connection* c, GOutputStream* out, const std::string& database, const std::string& schema, const std::string& name,
                  GError** error) {
    // The rows are read through a snapshot opened for the named database, and the statement
    // generator is taken from the snapshot's connection rather than from c, so that both belong to
    // the same session.
    auto snapshot = corvane::brennic::Snapshot::open(c, database.c_str(), error);
    if (!snapshot) return false;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(snapshot->connection()));
    // Zero is a success, so an empty table does not count as a failed dump.
    return corvane::brennic::write_table_rows(*snapshot, statement.get(), schema.c_str(), name.c_str(), out, {}, nullptr, error) >= 0;
}

// Runs do_dump into a growing memory buffer and copies the result into text, so the whole dump is
// held in memory, for a moment twice. Text is left alone on failure.
bool do_dump_text(Connection* c, Kind kind, const std::string& database, const std::string& schema, const std::string& name,
                  bool with_data, std::string& text, GError** error) {
    auto memory = adopt(g_memory_output_stream_new_resizable());
    auto data = adopt(g_data_output_stream_new(memory.get()));
    if (!do_dump(c, G_OUTPUT_STREAM(data.get()), kind, database, schema, name, with_data, nullptr, error)) return false;
    // Closing the data stream flushes it and closes the memory stream below it. The buffer can
    // still be read after that, until the memory stream is released.
    if (!g_output_stream_close(G_OUTPUT_STREAM(data.get()), nullptr, error)) return false;
    auto* m = G_MEMORY_OUTPUT_STREAM(memory.get());
    text.assign(static_cast<const char*>(g_memory_output_stream_get_data(m)), g_memory_output_stream_get_data_size(m));
    return true;
}

// Writes the dump to a new file beside `filename` and puts it in place only when everything was
// written, so that a failed dump leaves the earlier file as it was.
bool do_dump_file(Connection* c, const std::string& filename, Kind kind, const std::string& database, const std::string& schema,
                  const std::string& name, bool with_data, GCancellable* cancellable, GError** error,
                  std::vector<std::string>* left_out = nullptr) {
    // Holds the new file until commit; each early return below leaves without a commit.
    corvane::dravon::FileReplacement file;
    if (!file.open(filename.c_str(), error)) return false;
    auto data = adopt(g_data_output_stream_new(file.stream()));
    bool ok = do_dump(c, G_OUTPUT_STREAM(data.get()), kind, database, schema, name, with_data, cancellable, error, left_out);
    GError* close_error = nullptr;
    // The stream is closed even after a failed dump, but its error is then discarded: error
    // already holds the reason for the failure, and a GError must not be set twice.
    bool closed = g_output_stream_close(G_OUTPUT_STREAM(data.get()), nullptr, ok ? &close_error : nullptr);
    // A close can fail where the writes seemed to succeed, for example when the last data does not
    // fit on the disk, so it turns a good dump into a failed one.
    if (ok && !closed) {
        g_propagate_error(error, close_error);
        ok = false;
    }
    // Commit is reached only when both the dump and the close succeeded, and its own failure is
    // returned as well.
    return ok && file.commit(error);
}

// Building a std::string from a null pointer is undefined, so null becomes "".
std::string s(const gchar* text) { return text ? text : ""; }

// Runs `work(connection, error)` on a worker; the task returns what `finish` sets.
using Work = std::function<bool(Connection*, GTask*, GError**)>;
// On success, work must itself return a value on the task and then return true. On failure it must
// set the error and return false without touching the task, because the error is returned for it
// here and a task may be answered only once.
void run_async(Self* self, gpointer tag, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data, Work work) {
    GTask* task = g_task_new(self, cancellable, callback, user_data);
    g_task_set_source_tag(task, tag);
    // The connection is fetched on the calling thread and retained, so the worker keeps a live one
    // even if the object switches to another or goes away in the meantime.
    auto connection = corvane::retain(corvane_interface_mixin_iexploration_get_dbclient(self));
    if (!connection) {
        GError* error = nullptr;
        no_connection(&error);
        // The error travels through the task, so the caller's callback runs and finish reports it,
        // just as for a failure on the worker.
        g_task_return_error(task, error);
        g_object_unref(task);
        return;
    }
    // The lambda owns the retained connection and the work with its copied arguments, so nothing
    // in it depends on the caller's stack.
    corvane::run_in_thread(task, [connection, work = std::move(work)](GTask* t, GCancellable*) {
        GError* error = nullptr;
        // The task takes ownership of the error, so it is not freed here.
        if (!work(connection.get(), t, &error)) g_task_return_error(t, error);
    });
    // Drops only the reference made by g_task_new; the task has to be kept alive by the worker
    // from here on.
    g_object_unref(task);
}

// Shared end of the calls that return a boolean. The source object and the tag must match the call
// that began the task, so a rename result passed to the delete finish function is refused with a
// critical warning. A failure on the worker comes back as FALSE with error set.
gboolean finish_boolean(Self* self, GAsyncResult* result, gpointer tag, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag, FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace

static void corvane_interface_mixin_iexploration_default_init(CorvaneInterfaceMixinIExplorationInterface* iface) {
    // Set before any class fills in its own table, so a class that leaves the slot alone keeps
    // this default.
    iface->get_dbclient = real_get_dbclient;
    g_object_interface_install_property(
        iface, g_param_spec_object("dbclient", "dbclient", "dbclient", CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

// The operations below all get their connection here. Null means not connected, and run_async
// retains the result because it uses it after returning.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_mixin_iexploration_get_dbclient(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MIXIN_IS_IEXPLORATION(self), nullptr);
    auto* iface = CORVANE_INTERFACE_MIXIN_IEXPLORATION_GET_IFACE(self);
    return iface->get_dbclient ? iface->get_dbclient(self) : nullptr;
}

// Declares connection in the calling function and leaves that function when there is none. It fits
// only functions that return a boolean; those returning a string spell out the same test, since
// false does not convert to a pointer.
#define CONNECTION_OR_FAIL(self, error)                                            \
    Connection* connection = corvane_interface_mixin_iexploration_get_dbclient(self); \
    if (!connection) return no_connection(error)

// Blocks the calling thread until the server answers. A null argument is a programming error: it
// logs a critical warning and returns FALSE without setting error, so callers should pass "" for a
// part that does not apply.
gboolean corvane_interface_mixin_iexploration_object_delete(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                            const gchar* name, const gchar* target, GError** error) {
    g_return_val_if_fail(database != NULL, FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    g_return_val_if_fail(name != NULL, FALSE);
    g_return_val_if_fail(target != NULL, FALSE);
    CONNECTION_OR_FAIL(self, error);
    return do_delete(connection, kind, database, schema, name, target, error);
}

// The blocking form of a rename, with the same rules for null arguments and a missing connection
// as the delete.
gboolean corvane_interface_mixin_iexploration_object_rename(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                            const gchar* name_old, const gchar* name_new, GError** error) {
    g_return_val_if_fail(database != NULL, FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    g_return_val_if_fail(name_old != NULL, FALSE);
    g_return_val_if_fail(name_new != NULL, FALSE);
    CONNECTION_OR_FAIL(self, error);
    return do_rename(connection, kind, database, schema, name_old, name_new, error);
}

// The kind is accepted but not used: the object is treated as a table whatever is passed.
gboolean corvane_interface_mixin_iexploration_object_truncate(Self* self, Kind, const gchar* database, const gchar* schema, const gchar* name,
                                                              GError** error) {
    g_return_val_if_fail(database != NULL, FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    g_return_val_if_fail(name != NULL, FALSE);
    CONNECTION_OR_FAIL(self, error);
    return do_truncate(connection, database, schema, name, error);
}

// Returns a new string that the caller frees with g_free, or null on failure. An empty string is a
// success: no source was found for the object.
gchar* corvane_interface_mixin_iexploration_object_source(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                          const gchar* name, GError** error) {
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    Connection* connection = corvane_interface_mixin_iexploration_get_dbclient(self);
    if (!connection) {
        no_connection(error);
        return nullptr;
    }
    std::string text;
    return do_source(connection, kind, database, schema, name, text, error) ? g_strdup(text.c_str()) : nullptr;
}

// Writes rows only, while the text and file forms write the definition too. The stream stays the
// caller's, and nothing here closes it.
gboolean corvane_interface_mixin_iexploration_object_dump_to_stream(Self* self, GDataOutputStream* stream, const gchar* database,
                                                                    const gchar* schema, const gchar* name, GError** error) {
    g_return_val_if_fail(stream != NULL, FALSE);
    g_return_val_if_fail(database != NULL, FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    g_return_val_if_fail(name != NULL, FALSE);
    CONNECTION_OR_FAIL(self, error);
    return do_dump_rows(connection, G_OUTPUT_STREAM(stream), database, schema, name, error);
}

// Returns a new string to be freed with g_free, or null with error set. For large tables the file
// form is the better choice, since it does not collect the dump in memory.
gchar* corvane_interface_mixin_iexploration_object_dump_to_text(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                                const gchar* name, gboolean with_data, GError** error) {
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    Connection* connection = corvane_interface_mixin_iexploration_get_dbclient(self);
    if (!connection) {
        no_connection(error);
        return nullptr;
    }
    std::string text;
    return do_dump_text(connection, kind, database, schema, name, with_data, text, error) ? g_strdup(text.c_str()) : nullptr;
}

// The blocking form passes neither a cancellable nor a list for omitted objects, so a caller who
// needs either has to use the asynchronous one.
gboolean corvane_interface_mixin_iexploration_object_dump_to_file(Self* self, const gchar* filename, Kind kind, const gchar* database,
                                                                  const gchar* schema, const gchar* name, gboolean with_data,
                                                                  GError** error) {
    g_return_val_if_fail(filename != NULL, FALSE);
    g_return_val_if_fail(database != NULL, FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    g_return_val_if_fail(name != NULL, FALSE);
    CONNECTION_OR_FAIL(self, error);
    return do_dump_file(connection, filename, kind, database, schema, name, with_data, nullptr, error);
}

void corvane_interface_mixin_iexploration_object_delete_async(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                              const gchar* name, const gchar* target, GCancellable* cancellable,
                                                              GAsyncReadyCallback callback, gpointer user_data) {
    // With a null argument no task is made, so the callback does not run; this check also happens
    // before the strings are copied.
    g_return_if_fail(database != NULL && schema != NULL && name != NULL && target != NULL);
    run_async(self, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_delete_async), cancellable, callback, user_data,
              [kind, db = s(database), sc = s(schema), nm = s(name), tg = s(target)](Connection* c, GTask* t, GError** e) {
                  if (!do_delete(c, kind, db, sc, nm, tg, e)) return false;
                  g_task_return_boolean(t, TRUE);
                  return true;
              });
}

// Call it from the callback with the same object that began the delete.
gboolean corvane_interface_mixin_iexploration_object_delete_finish(Self* self, GAsyncResult* result, GError** error) {
    return finish_boolean(self, result, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_delete_async), error);
}

void corvane_interface_mixin_iexploration_object_rename_async(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                              const gchar* name_old, const gchar* name_new, GCancellable* cancellable,
                                                              GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(database != NULL && schema != NULL && name_old != NULL && name_new != NULL);
    // The function's own address is the tag, which makes it unique to this operation; the finish
    // function must use the same one.
    run_async(self, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_rename_async), cancellable, callback, user_data,
              [kind, db = s(database), sc = s(schema), from = s(name_old), to = s(name_new)](Connection* c, GTask* t, GError** e) {
                  if (!do_rename(c, kind, db, sc, from, to, e)) return false;
                  g_task_return_boolean(t, TRUE);
                  return true;
              });
}

gboolean corvane_interface_mixin_iexploration_object_rename_finish(Self* self, GAsyncResult* result, GError** error) {
    return finish_boolean(self, result, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_rename_async), error);
}

void corvane_interface_mixin_iexploration_object_truncate_async(Self* self, Kind, const gchar* database, const gchar* schema,
                                                                const gchar* name, GCancellable* cancellable, GAsyncReadyCallback callback,
                                                                gpointer user_data) {
    g_return_if_fail(database != NULL && schema != NULL && name != NULL);
    run_async(self, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_truncate_async), cancellable, callback,
              user_data, [db = s(database), sc = s(schema), nm = s(name)](Connection* c, GTask* t, GError** e) {
                  // A false return leaves the error in e, and run_async passes it to the task.
                  if (!do_truncate(c, db, sc, nm, e)) return false;
                  g_task_return_boolean(t, TRUE);
                  return true;
              });
}

gboolean corvane_interface_mixin_iexploration_object_truncate_finish(Self* self, GAsyncResult* result, GError** error) {
    return finish_boolean(self, result, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_truncate_async), error);
}

void corvane_interface_mixin_iexploration_object_source_async(Self* self, Kind kind, const gchar* database, const gchar* schema,
                                                              const gchar* name, GCancellable* cancellable, GAsyncReadyCallback callback,
                                                              gpointer user_data) {
    g_return_if_fail(database != NULL && schema != NULL && name != NULL);
    run_async(self, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_source_async), cancellable, callback, user_data,
              [kind, db = s(database), sc = s(schema), nm = s(name)](Connection* c, GTask* t, GError** e) {
                  std::string text;
                  if (!do_source(c, kind, db, sc, nm, text, e)) return false;
                  // The task owns the copy until finish takes it; g_free releases it if nobody
                  // collects the result.
                  g_task_return_pointer(t, g_strdup(text.c_str()), g_free);
                  return true;
              });
}

// Hands the string over to the caller, who frees it with g_free. Null means that the operation
// failed and error is set.
gchar* corvane_interface_mixin_iexploration_object_source_finish(Self* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    return static_cast<gchar*>(g_task_propagate_pointer(G_TASK(result), error));
}

// The asynchronous dump also records which objects the script left out, and it can be cancelled
// while the script is being written.
void corvane_interface_mixin_iexploration_object_dump_to_file_async(Self* self, const gchar* filename, Kind kind, const gchar* database,
                                                                    const gchar* schema, const gchar* name, gboolean with_data,
                                                                    GCancellable* cancellable, GAsyncReadyCallback callback,
                                                                    gpointer user_data) {
    g_return_if_fail(filename != NULL && database != NULL && schema != NULL && name != NULL);
    run_async(self, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_dump_to_file_async), cancellable, callback,
              user_data,
              [file = s(filename), kind, db = s(database), sc = s(schema), nm = s(name), with_data](Connection* c, GTask* t, GError** e) {
                  std::vector<std::string> left;
                  // The task's own cancellable is passed down to the script writer. A cancelled
                  // dump that fails there is not committed, so the earlier file stays.
                  if (!do_dump_file(c, file, kind, db, sc, nm, with_data, g_task_get_cancellable(t), e, &left)) return false;
                  // What the script left out, for the one who reads the result.
                  std::string list;
                  // Joins the names with a comma between them: "a" and "b" give "a, b", and no
                  // names give "".
                  for (const auto& l : left) list += (list.empty() ? "" : ", ") + l;
                  // Must be attached before the task is answered, because the callback may run on
                  // another thread right after that and read it.
                  g_object_set_data_full(G_OBJECT(t), "LEFT_OUT", g_strdup(list.c_str()), g_free);
                  g_task_return_boolean(t, TRUE);
                  return true;
              });
}

// Gives the names joined by commas, or "" when nothing was left out, when the dump failed or when
// there was no connection. The string belongs to the result, so read or copy it before the result
// is released.
const gchar* corvane_interface_mixin_iexploration_object_dump_to_file_left_out(GAsyncResult* result) {
    g_return_val_if_fail(G_IS_TASK(result), "");
    const auto* list = static_cast<const gchar*>(g_object_get_data(G_OBJECT(result), "LEFT_OUT"));
    return list ? list : "";
}

// Tells only whether the file was put in place; a TRUE result may still have omissions, which the
// function above lists.
gboolean corvane_interface_mixin_iexploration_object_dump_to_file_finish(Self* self, GAsyncResult* result, GError** error) {
    return finish_boolean(self, result, reinterpret_cast<gpointer>(corvane_interface_mixin_iexploration_object_dump_to_file_async), error);
}
