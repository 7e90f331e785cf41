/*
 * Reads one table through a server-side cursor and turns each row into an INSERT statement, page
 * by page. Opening a snapshot makes a separate connection and begins its transaction. The writer
 * then asks the catalog for the columns, declares the cursor, and repeats fetch, format and write
 * until a page comes back short. The cursor exists only inside that transaction, so the snapshot
 * must stay open for the whole call. A failed statement aborts the transaction, and the server
 * then refuses further reads until the snapshot's destructor rolls it back.
 */
#include "Brennic/Engines/table_rows_writer.hpp"

#include <atomic>
#include <string>
#include <vector>
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

namespace corvane::brennic {

namespace {

using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Statement = CorvaneBrennicContractsDatabaseIStatement;
using Model = CorvaneProvidersContractsTableModel;

// Takes ownership of `text`: it must come from GLib's allocator, and the caller must not use it
// afterwards. NULL becomes an empty string.
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Success is any result of zero or more, so BEGIN or CLOSE, which touch no rows, pass as well.
bool run(Connection* connection, const std::string& sql, GError** error) {
    return corvane_brennic_contracts_database_iconnection_execute_no_query(connection, sql.c_str(), nullptr, error) >= 0;
}

// One column of the rows to write.
struct Column {
    // The name as the catalog holds it, unquoted; it is quoted only where SQL text is built from
    // it.
    std::string name;
    bool identity_always = false;
};

// The columns the script writes, in table order: all but the generated ones.
bool writable_columns(Connection* connection, const char* schema, const char* table, std::vector<Column>& out, GError** error) {
    // The name is quoted as an identifier and the result again as a literal, because to_regclass
    // parses its argument like SQL: a bare MyTable would be folded to mytable. A relation that
    // does not exist gives NULL there, so no columns are found and the result is still true; the
    // error then comes from the cursor's DECLARE.
    std::string relation = sql::quote_qualified(schema ? schema : "", table ? table : "");
    std::string text =
        "SELECT a.attname, (a.attidentity = 'a')::text FROM pg_catalog.pg_attribute a "
        "WHERE a.attrelid = pg_catalog.to_regclass(" + sql::quote_literal(relation) + ") AND a.attnum > 0 AND NOT a.attisdropped "
        "AND a.attgenerated = '' ORDER BY a.attnum";
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, text.c_str(), TRUE, error));
    if (!model) return false;
    std::string scratch;
    guint rows = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
    for (guint r = 0; r < rows; r++) {
        auto name = dravon::table_model_cell_text(model.get(), r, 0, scratch);
        // Copied out at once, because the next call is handed the same scratch buffer.
        std::string n = name ? std::string(*name) : "";
        auto always = dravon::table_model_cell_text(model.get(), r, 1, scratch);
        // The query casts the flag to text, which PostgreSQL spells "true" or "false".
        out.push_back({n, always && *always == "true"});
    }
    return true;
}

// Uses the domain and code that g_cancellable_set_error_if_cancelled sets, so callers see one kind
// of stop whether the cancellable or the page callback asked for it.
void set_cancelled(GError** error) { g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The dump was stopped."); }

}  // namespace

const char* script_setting_lines() { return dravon::kSessionSettingLines; }

Ref<Connection> open_own_connection(CorvaneProvidersContractsServer* server, const char* database, GError** error) {
    if (!server) {
        g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "The connection has not been opened.");
        return {};
    }
    auto profile = retain(server);
    const char* current = corvane_providers_contracts_server_get_initial(server);
    // NULL or an empty name means the profile's own database. Another database goes into a clone,
    // so the caller's profile, which other connections may be using, keeps its own.
    if (database && *database && g_strcmp0(database, current) != 0) {
        profile = adopt(corvane_providers_contracts_server_clone(server, FALSE));
        corvane_providers_contracts_server_set_initial(profile.get(), database);
        // Still a connection of the same saved profile: it writes to that profile's log.
        if (auto* saved = g_object_get_data(G_OBJECT(server), "SERVER"))
            g_object_set_data_full(G_OBJECT(profile.get()), "SERVER", g_object_ref(saved), g_object_unref);
    }
    auto settings = adopt(corvane_brennic_helpers_service_helper_setting());
    // Without settings the connection is opened with a NULL network object.
    GObject* network = settings ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_network(settings.get())) : nullptr;
    auto connection = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    if (!corvane_brennic_contracts_database_iconnection_open(connection.get(), profile.get(), network, error)) {
        corvane_brennic_contracts_database_iconnection_close(connection.get());
        return {};
    }
    return connection;
}

// Only the profile is taken from `like`; its session and any transaction open on it are left
// alone.
std::unique_ptr<Snapshot> Snapshot::open(Connection* like, const char* database, GError** error) {
    g_return_val_if_fail(like != NULL, nullptr);
    return open(corvane_brennic_contracts_database_iconnection_get_server(like), database, error);
}

std::unique_ptr<Snapshot> Snapshot::open(CorvaneProvidersContractsServer* profile, const char* database, GError** error) {
    auto connection = open_own_connection(profile, database, error);
    if (!connection) return nullptr;
    // PostgreSQL fixes a REPEATABLE READ snapshot at the first query after BEGIN, not at BEGIN
    // itself. From then on the catalog query and the cursors of all tables read through this
    // connection agree with each other.
    if (!run(connection.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY", error)) {
        corvane_brennic_contracts_database_iconnection_close(connection.get());
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<Snapshot>(new Snapshot(std::move(connection)));
}

Snapshot::~Snapshot() {
    if (!connection_) return;
    // Read only: there is nothing to keep, and after a failed statement only a rollback ends it.
    run(connection_.get(), "ROLLBACK", nullptr);
    corvane_brennic_contracts_database_iconnection_close(connection_.get());
}

gint64 write_table_rows(Snapshot& snapshot, Statement* target, const char* schema, const char* table, GOutputStream* out,
                        const TableRowsOptions& options, GCancellable* cancellable, GError** error) {
    g_return_val_if_fail(target != NULL, -1);
    g_return_val_if_fail(table != NULL, -1);
    g_return_val_if_fail(G_IS_OUTPUT_STREAM(out), -1);
    Connection* connection = snapshot.connection();
    // Zero or less falls back to 1000. With a page of 0 the test for a short page could never be
    // true, and the loop would not end.
    const int page = options.page_size > 0 ? options.page_size : 1000;

    std::vector<Column> columns;
    if (!writable_columns(connection, schema, table, columns, error)) return -1;
    std::vector<std::string> names;
    std::string list;
    bool overriding = false;
    for (const auto& c : columns) {
        names.push_back(c.name);
        list += (list.empty() ? "" : ", ") + sql::quote_ident(c.name);
        // One GENERATED ALWAYS identity column is enough, since the clause applies to the whole
        // statement.
        overriding = overriding || c.identity_always;
    }
    // The pointers are taken only once `names` is complete: a vector that grows moves its strings
    // and would leave earlier pointers dangling.
    std::vector<const char*> name_ptrs;
    for (const auto& n : names) name_ptrs.push_back(n.c_str());
    const gint n_names = gint(name_ptrs.size());

    // Where "OVERRIDING SYSTEM VALUE" goes: the statement's text up to its VALUES is the same for
    // every row, so it is found once on a probe whose values hold no text.
    size_t values_at = std::string::npos;
    if (overriding) {
        std::vector<const char*> zeros(names.size(), "0");
        std::string probe = take(corvane_brennic_contracts_database_istatement_build_sql_insert(target, schema, table, name_ptrs.data(),
                                                                                             n_names, zeros.data(), n_names));
        // A real row could hold this text inside a value, but the probe's values are all "0".
        // Searching from the end also passes over a column name that contains it. The position is
        // that of the space before VALUES, so inserting there turns (id) VALUES (0) into (id)
        // OVERRIDING SYSTEM VALUE VALUES (0).
        values_at = probe.rfind(" VALUES (");
    }

    // The table's own rows: a parent's query would also give its children's (its partitions', or
    // the tables that inherit from it), which are written with their own tables.
    std::string select = "SELECT " + (list.empty() ? std::string("*") : list) + " FROM ONLY " +
                         sql::quote_qualified(schema ? schema : "", table);
    // Shared by all calls and atomic, because several workers may write at once. A call that fails
    // or is stopped leaves its cursor open, so a later call in the same transaction needs a name
    // of its own.
    static std::atomic<unsigned> counter{0};
    const std::string cursor = sql::quote_ident("corvane_rows_" + std::to_string(++counter));
    // A cursor without WITH HOLD needs an open transaction block, which the snapshot provides. NO
    // SCROLL is enough because the loop only moves forward.
    if (!run(connection, "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + select, error)) return -1;
    const std::string fetch = "FETCH FORWARD " + std::to_string(page) + " FROM " + cursor;

    gint64 written = 0;
    std::string buffer, scratch;
    std::vector<std::string> values;
    std::vector<const char*> value_ptrs;
    std::vector<CorvaneProvidersContractsDataType> types;
    for (;;) {
        if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
        auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, fetch.c_str(), FALSE, error));
        if (!model) return -1;
        // Read from the first page only: all pages come from one cursor and share its columns, in
        // the order of the select list.
        if (types.empty()) {
            GeeArrayList* cols = corvane_providers_contracts_table_model_get_columns(model.get());
            gint n = gee_collection_get_size(GEE_COLLECTION(cols));
            for (gint c = 0; c < n; c++) {
                // The list's getter returns a new reference, which adopt takes over and releases.
                auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(cols), c)));
                types.push_back(corvane_providers_contracts_column_model_get_data_type(column.get()));
            }
        }
        const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
        // A table without writable columns still has its rows: each becomes DEFAULT VALUES.
        const guint n_values = names.empty() ? 0 : guint(types.size());
        buffer.clear();
        for (guint r = 0; r < rows; r++) {
            // Sized before the cells are filled, so no string moves while `value_ptrs` points into
            // `values`.
            values.resize(n_values);
            value_ptrs.resize(n_values);
            for (guint c = 0; c < n_values; c++) {
                auto text = dravon::table_model_cell_text(model.get(), r, c, scratch);
                // A missing cell becomes the bare word NULL while an empty text is still packed as
                // a value, so NULL and '' stay apart.
                values[c] = text ? take(corvane_brennic_contracts_database_istatement_pack_value(target, types[c], std::string(*text).c_str()))
                                 : "NULL";
                value_ptrs[c] = values[c].c_str();
            }
            std::string line = take(corvane_brennic_contracts_database_istatement_build_sql_insert(target, schema, table, name_ptrs.data(),
                                                                                                n_names, value_ptrs.data(), gint(n_values)));
            // std::string::insert throws when the position lies beyond the end, so a line shorter
            // than the probe's prefix, such as an empty one, is left as it is.
            if (values_at != std::string::npos && values_at <= line.size()) line.insert(values_at, " OVERRIDING SYSTEM VALUE");
            buffer += line;
            buffer += '\n';
        }
        if (!buffer.empty() && !g_output_stream_write_all(out, buffer.data(), buffer.size(), nullptr, cancellable, error)) return -1;
        written += rows;
        // A short page means the cursor is used up. With pages of 1000, 2500 rows take three
        // fetches (1000, 1000, 500); 2000 rows also take three, the last one empty.
        if (rows < guint(page)) break;
        if (options.on_page && !options.on_page(written)) {
            set_cancelled(error);
            return -1;
        }
    }
    // Reports the final total, which the break above skipped: 2500 rows report 1000, 2000 and
    // 2500. An empty table reports 0, and 2000 rows report 2000 twice.
    if (options.on_page && !options.on_page(written)) {
        set_cancelled(error);
        return -1;
    }
    // Closed here because the transaction goes on after this call, and the cursor would otherwise
    // stay open until it ends.
    if (!run(connection, "CLOSE " + cursor, error)) return -1;
    return written;
}

}  // namespace corvane::brennic
