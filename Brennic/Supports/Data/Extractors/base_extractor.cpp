/*
 * Moves rows between PostgreSQL and data files: it exports a table model or a query, loads a file
 * into a preview model, and imports a file into a table. The format name and the option map kept
 * on the object decide which reader or writer is used. Exports of a query and imports run on a
 * worker thread with a connection of their own, so their settings are copied before the thread
 * starts. What a writer could not keep is noted on the object under a lock, for the caller to
 * fetch after the export. The type itself implements the exporter interface; the importer
 * functions are offered to types that derive from it.
 */
#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Data/data_format.hpp"
#include "Brennic/Supports/Data/data_import.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_copy.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace corvane::brennic::data;
using corvane::Ref;

// The domain of the errors made here. The quark is looked up by its text, so the same domain
// results wherever that text is used.
#define DATA_ERROR g_quark_from_static_string("Data")

// C++ members inside the private memory of a GObject. GObject runs neither constructors nor
// destructors, so init constructs this struct and finalize destroys it.
struct CorvaneBrennicSupportsDataExtractorsBaseExtractorPrivate {
    std::string format = "csv";
    Ref<GeeHashMap> options;
    // Guards not_kept alone. Format and options are not locked and are read on the caller's thread
    // before a worker starts.
    std::mutex note_lock;
    std::string not_kept;  // of the last file or text written (its writer's words), set by the writing thread
};

// GObject property ids start at 1, so the first value is a placeholder.
enum { PROP_0, PROP_FORMAT };

// Declared ahead because the type macro below refers to it.
static void iexporter_iface_init(CorvaneBrennicContractsDataIExporterInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDataExtractorsBaseExtractor, corvane_brennic_supports_data_extractors_base_extractor,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsDataExtractorsBaseExtractor)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IEXPORTER, iexporter_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsDataExtractorsBaseExtractor, corvane_brennic_supports_data_extractors_base_extractor)

using Self = CorvaneBrennicSupportsDataExtractorsBaseExtractor;
// The cast is checked by GObject, so the interface functions below work for an instance of this
// type or of one derived from it.
#define BASE(p) CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_BASE_EXTRACTOR(p)

namespace {

// The FORMAT option tells csv, tsv and txt apart for the readers and writers. One set by the
// caller is kept; otherwise the object's format name is filled in. It has no influence on
// format_of, which looks at the object's format name alone.
Options options_of(Self* self) {
    auto* p = priv(self);
    Options o(GEE_MAP(p->options.get()));
    if (!o.has("FORMAT")) o.set("FORMAT", p->format);
    return o;
}

// The three delimited formats share one Format value and differ by the FORMAT option. A name that
// format_from_name does not know falls back to delimited text as well.
Format format_of(Self* self) {
    const std::string name = priv(self)->format;
    if (name == "csv" || name == "tsv" || name == "txt") return Format::Dsv;
    return format_from_name(name).value_or(Format::Dsv);
}

// Plain C++ descriptions in the model's column order. They do not depend on the model, which the
// query export releases while it goes on using them.
std::vector<Column> columns_of(CorvaneProvidersContractsTableModel* model) {
    std::vector<Column> out;
    GeeArrayList* list = corvane_providers_contracts_table_model_get_columns(model);
    const gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; ++i) {
        auto* c = static_cast<CorvaneProvidersContractsColumnModel*>(gee_list_get(GEE_LIST(list), i));
        out.push_back({corvane::str_or(corvane_providers_contracts_column_model_get_name(c)),
                       corvane_providers_contracts_column_model_get_data_type(c), corvane::values::column_money_array(c)});
        // gee_list_get returned a new reference, so it is dropped in each round.
        g_object_unref(c);
    }
    return out;
}

// Per column of `model`: 1 for money, 2 for money[], 0 for every other type.
std::vector<int> money_columns(CorvaneProvidersContractsTableModel* model) {
    // For columns id integer, price money, fees money[] the result is {0, 1, 2}. The order is that
    // of the model, so an index here matches the position of a value in a COPY line.
    std::vector<int> out;
    GeeArrayList* list = corvane_providers_contracts_table_model_get_columns(model);
    const gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; ++i) {
        auto* c = static_cast<CorvaneProvidersContractsColumnModel*>(gee_list_get(GEE_LIST(list), i));
        out.push_back(corvane::values::column_money_array(c) ? 2
                      : corvane_providers_contracts_column_model_get_data_type(c) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY ? 1
                                                                                                                   : 0);
        g_object_unref(c);
    }
    return out;
}

// The counters are read by another thread while the work goes on, so both are set under the
// progress object's lock. The start must come from g_get_monotonic_time too, which makes elapsed a
// number of microseconds. Without a progress object nothing happens.
void progress_update(CorvaneBrennicContractsThreadProgress* progress, guint64 rows, gint64 started) {
    if (!progress) return;
    g_rec_mutex_lock(&progress->lock);
    progress->processed_count = rows;
    progress->elapsed = g_get_monotonic_time() - started;
    g_rec_mutex_unlock(&progress->lock);
}

// A writer that stops does so when its output failed (a full disk, a closed pipe): the output's own
// error says why, which the writer does not pass on itself.
bool output_failed(TextOutput& out, GError** error) {
    // Asks the output just when no error is set yet, since a GError must not be set over another.
    // The return value is false in all cases, so callers can return this call directly.
    if (error && !*error) out.flush(error);
    return false;
}

void set_not_kept(Self* self, std::string note) {
    auto* p = priv(self);
    std::lock_guard guard(p->note_lock);
    p->not_kept = std::move(note);
}

// Shared by the exports to a file and to a text; runs on the calling thread. The writer is driven
// in a fixed order: begin with the columns, the rows, then end. The caller still has to flush an
// output that goes to a file.
bool write_model(Self* self, CorvaneProvidersContractsTableModel* model, TextOutput& out, GCancellable* cancellable,
                 CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    const gint64 started = g_get_monotonic_time();
    // Cleared first, so that a failed export does not leave the note of an earlier one behind.
    set_not_kept(self, {});
    auto writer = make_writer(format_of(self), options_of(self), out, error);
    if (!writer) return false;
    const std::vector<Column> columns = columns_of(model);
    if (!writer->begin(columns, error)) return output_failed(out, error);
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model));
    // One buffer per column, because a cell's text may lie in its buffer and has to stay valid
    // until the whole row is written.
    std::vector<std::string> scratch(columns.size());
    std::vector<Cell> cells(columns.size());
    for (guint r = 0; r < rows; ++r) {
        for (guint c = 0; c < columns.size(); ++c) cells[c] = corvane::dravon::table_model_cell_text(model, r, c, scratch[c]);
        if (!writer->row(cells, error)) return output_failed(out, error);
        // True after each 1024 rows, as r counts from 0. For 2500 rows the checks come after row
        // 1024 and row 2048, and the call below the loop reports the full 2500.
        if ((r & 1023) == 1023) {
            if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
            progress_update(progress, r + 1, started);
        }
    }
    progress_update(progress, rows, started);
    if (!writer->end(error)) return output_failed(out, error);
    // Taken after end, when the writer has seen all the data.
    set_not_kept(self, writer->not_kept());
    return true;
}

gboolean base_export_to_file(CorvaneBrennicContractsDataIExporter* exporter, CorvaneProvidersContractsTableModel* model, const gchar* path,
                             GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    FileReplacement file;
    if (!file.open(path, cancellable, error)) return FALSE;
    bool ok;
    {
        // The text output lives in this scope and is gone before the commit. The flush runs just
        // when the model was written, and the file is committed when both succeeded, so a failed
        // or cancelled export is not put in place.
        TextOutput out(file.stream(), cancellable);
        ok = write_model(BASE(exporter), model, out, cancellable, progress, error) && out.flush(error);
    }
    return ok && file.commit(cancellable, error);
}

// The same export into memory. The result is a new string that the caller frees with g_free, or
// null with the error set.
gchar* base_export_to_text(CorvaneBrennicContractsDataIExporter* exporter, CorvaneProvidersContractsTableModel* model, GCancellable* cancellable,
                           CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    TextOutput out;
    if (!write_model(BASE(exporter), model, out, cancellable, progress, error)) return nullptr;
    return g_strndup(out.text().data(), out.text().size());
}

// Returns the object's own map, not a copy and without a new reference. What the caller puts into
// it applies to exports and imports started afterwards, while a running worker keeps the options
// it was given.
GeeHashMap* base_get_options(CorvaneBrennicContractsDataIExporter* exporter) { return priv(BASE(exporter))->options.get(); }

// An engine's own connection to the database of `connection`, opened from its profile.
Ref<CorvaneBrennicContractsDatabaseIConnection> own_connection(CorvaneProvidersContractsServer* server, GError** error) {
    // The profile may be missing, since the callers pass on what the given connection returned.
    // The worker needs one, because it does not share the user's connection.
    if (!server) {
        g_set_error_literal(error, DATA_ERROR, 11, "The connection has no profile to open a connection of its own from.");
        return nullptr;
    }
    auto conn = corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    // On failure the half-made connection is released by its Ref, and the error is the one set by
    // open.
    if (!corvane_brennic_contracts_database_iconnection_open(conn.get(), server, nullptr, error)) return nullptr;
    return conn;
}

// The SELECT of a caller without its closing semicolons, to be nested in COPY ( ... ).
std::string bare_query(const char* sql) {
    // A semicolon inside the brackets of COPY would be a syntax error. Spaces and semicolons are
    // removed from the end together, so "SELECT 1 ; ;" becomes "SELECT 1"; semicolons elsewhere in
    // the text stay.
    std::string text(corvane::brennic::sql::trim(sql));
    while (!text.empty() && (text.back() == ';' || g_ascii_isspace(text.back()))) text.pop_back();
    return text;
}

// The options of SQL inserts for the table named by SCHEMA and TABLENAME, so that they load back into
// the table they were read from: when a column written is an identity column GENERATED ALWAYS, the
// statements say OVERRIDING SYSTEM VALUE; a stored generated column is left out of them (the server
// refuses a value for it and computes it again). A table the catalogue does not know writes plain
// statements.
Options with_table_facts(CorvaneProvidersContractsIProvider* provider, const Options& options, const std::vector<Column>& columns) {
    // The result starts as a copy, so each early return hands back the caller's options unchanged.
    Options out = options;
    namespace sql = corvane::brennic::sql;
    const std::string relation = sql::quote_qualified(options.get("SCHEMA"), options.get("TABLENAME"));
    // to_regclass gives NULL for a name it cannot find, where a cast to regclass would raise an
    // error; the query then simply returns no rows. Positive attribute numbers leave out the
    // system columns, and an attidentity of 'a' stands for GENERATED ALWAYS.
    const std::string text = "SELECT a.attname, a.attidentity::text, a.attgenerated::text FROM pg_catalog.pg_attribute a "
                             "WHERE a.attrelid = pg_catalog.to_regclass(" + sql::quote_literal(relation) +
                             ") AND a.attnum > 0 AND NOT a.attisdropped AND (a.attidentity = 'a' OR a.attgenerated <> '')";
    GError* error = nullptr;
    auto* model = corvane_providers_contracts_iprovider_execute_model(provider, text.c_str(), 0, &error);
    if (!model) {
        // A failure of this lookup does not fail the export: the error is dropped and plain
        // statements are written.
        g_clear_error(&error);
        return out;
    }
    std::string scratch;
    bool overriding = false;
    std::vector<std::string> generated;
    for (guint r = 0, n = g_list_model_get_n_items(G_LIST_MODEL(model)); r < n; ++r) {
        auto name = corvane::dravon::table_model_cell_text(model, r, 0, scratch);
        if (!name) continue;
        // Copied, because the same scratch buffer is used again for the next two cells.
        const std::string column(*name);
        // Just the columns that the query returns count. If an identity column id exists in the
        // table but the query leaves it out, no OVERRIDING clause results from it.
        if (std::none_of(columns.begin(), columns.end(), [&](const Column& c) { return c.name == column; })) continue;
        auto identity = corvane::dravon::table_model_cell_text(model, r, 1, scratch);
        if (identity && *identity == "a") overriding = true;
        auto kind = corvane::dravon::table_model_cell_text(model, r, 2, scratch);
        if (kind && !kind->empty()) generated.push_back(column);
    }
    g_object_unref(model);
    // Options already set by the caller win over what the catalogue says.
    if (overriding && !out.has("OVERRIDING_SYSTEM_VALUE")) out.set("OVERRIDING_SYSTEM_VALUE", "true");
    if (!generated.empty() && !out.has("GENERATED_COLUMNS")) out.set("GENERATED_COLUMNS", generated_columns_option(generated));
    return out;
}

// An XML file holds no control character but tab and line ends (not even as a reference): before an
// XML file is begun, the server looks for a value holding one, so that the export says which column
// stops it instead of writing part of a file. False with the error when one is found.
bool xml_values_fit(CorvaneProvidersContractsIProvider* provider, const Options& options, const std::string& query,
                    const std::vector<Column>& columns, GError** error) {
    namespace sql = corvane::brennic::sql;
    // The gaps in the ranges are tab (09), line feed (0a) and carriage return (0d). Character 0
    // needs no test, as PostgreSQL text cannot hold it. The doubled backslashes reach the server
    // as single ones, and its regular expressions read the codes.
    const std::string pattern = sql::quote_literal("[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f]");
    std::string names, which, found;
    // Builds three lists side by side. The aliases must cover all columns, since the server
    // assigns them by position, while the tests skip binary ones. For id, data (bytea) and note,
    // the aliases are c0, c1, c2 and the tests cover c0 and c2. Aliases also avoid trouble with
    // duplicate or odd column names.
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string alias = "c" + std::to_string(i);
        names += (i ? ", " : "") + alias;
        // A bytea's text is its hexadecimal digits.
        if (columns[i].type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY || columns[i].type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB)
            continue;
        const std::string text = "e." + alias + "::text";
        // CASE takes the first column that matches and coalesce the first substring found. Both
        // lists follow the same column order, so the number and the character belong to the same
        // value.
        which += " WHEN " + text + " ~ " + pattern + " THEN " + std::to_string(i);
        found += (found.empty() ? "" : ", ") + ("substring(" + text + " FROM " + pattern + ")");
    }
    // Nothing to test, for instance when all columns are binary, so no query is sent.
    if (which.empty()) return true;
    // Stops at the first row that has a match. When there is none, the caller's query is run
    // through completely, in addition to the COPY that follows.
    const std::string check = "SELECT x.c, pg_catalog.ascii(x.ch) FROM (SELECT CASE" + which + " END AS c, coalesce(" + found +
                              ") AS ch FROM (" + query + ") AS e(" + names + ")) x WHERE x.c IS NOT NULL LIMIT 1";
    auto* model = corvane_providers_contracts_iprovider_execute_model(provider, check.c_str(), 0, error);
    if (!model) return false;
    // Two buffers, because both texts are in use at the same time.
    std::string scratch, code_scratch;
    bool fit = true;
    if (g_list_model_get_n_items(G_LIST_MODEL(model)) > 0) {
        auto column = corvane::dravon::table_model_cell_text(model, 0, 0, scratch);
        auto code = corvane::dravon::table_model_cell_text(model, 0, 1, code_scratch);
        // The number is the position put into the CASE above, so it leads back to the real column
        // name; an index out of range gives an empty name.
        const size_t index = column ? size_t(g_ascii_strtoull(std::string(*column).c_str(), nullptr, 10)) : 0;
        const std::string name = index < columns.size() ? columns[index].name : std::string();
        const guint64 c = code ? g_ascii_strtoull(std::string(*code).c_str(), nullptr, 10) : 0;
        g_set_error(error, DATA_ERROR, 13,
                    "“%s”: the column “%s” holds the character U+%04X, which an XML 1.0 file cannot hold; nothing was written. "
                    "Export it in another format (JSON, CSV or SQL keep every character).",
                    options.get("TABLENAME").c_str(), name.c_str(), guint(c));
        fit = false;
    }
    g_object_unref(model);
    return fit;
}

// Runs on the worker thread and returns the rows written, or -1 with the error. The order matters:
// connect, learn the columns, refuse what cannot be written, and open the file after that; then
// copy, flush, close the connection and commit. not_kept is set when the writer has ended well and
// is otherwise left as it was.
gint64 export_query(Format format, const Options& options, CorvaneProvidersContractsServer* server, const std::string& query,
                    const std::string& path, GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress, std::string& not_kept,
                    GError** error) {
    const gint64 started = g_get_monotonic_time();
    auto conn = own_connection(server, error);
    if (!conn) return -1;
    // A cancel ends the statement that runs, a wait for a lock on the object included.
    corvane::brennic::pg::CloseOnCancel stop(cancellable, conn.get());
    FileReplacement file;
    guint64 rows = 0;
    bool ok;
    {
        // The output can be made only once the file is open, which happens inside the callback,
        // yet it must live on until the flush after it. Hence an optional out here. The flush is
        // reached when the callback succeeded, and by then the optional is filled. The scope ends
        // the output before the commit.
        std::optional<TextOutput> out;
        ok = corvane::brennic::pg::connection_with_provider(
            conn.get(),
            [&](CorvaneProvidersContractsIProvider* provider, GError** e) {
                // The columns' names and kinds, without reading a row.
                const std::string describe = "SELECT * FROM (" + query + ") AS corvane_export LIMIT 0";
                auto* model = corvane_providers_contracts_iprovider_execute_model(provider, describe.c_str(), 0, e);
                if (!model) return false;
                const std::vector<Column> columns = columns_of(model);
                // Amounts of money are written as their plain amounts, the one text form the program
                // reads back, whatever the session's lc_monetary writes.
                std::vector<int> money = money_columns(model);
                // The columns and the money kinds were taken out first; the model is not needed
                // after them.
                g_object_unref(model);
                int scale = -1;
                corvane::dravon::postgre_sql_provider_money_format(provider, &scale, nullptr);
                if (format == Format::Xml && !xml_values_fit(provider, options, query, columns, e)) return false;
                // Only now is the file begun: a refused export leaves the old one as it was.
                if (!file.open(path.c_str(), cancellable, e)) return false;
                out.emplace(file.stream(), cancellable);
                // Just SQL inserts need to know about identity and generated columns, so the other
                // formats are spared the catalogue query.
                const Options writing = format == Format::SqlInsert ? with_table_facts(provider, options, columns) : options;
                auto writer = make_writer(format, writing, *out, e);
                if (!writer) return false;
                if (!writer->begin(columns, e)) return output_failed(*out, e);
                // Both vectors are reused for all lines. The cells are rebuilt from the values for
                // each line, so nothing of the previous row carries over.
                std::vector<std::optional<std::string>> values;
                std::vector<Cell> cells(columns.size());
                // The query is nested in brackets, which is why it must arrive without closing
                // semicolons.
                const std::string copy = "COPY (" + query + ") TO STDOUT";
                // The callback receives one row at a time in COPY's text form, so the result is
                // not held in memory as a whole. Returning false from it makes the copy fail with
                // the error set there.
                if (!corvane::dravon::postgre_sql_provider_copy_out(provider, copy.c_str(), [&](std::string_view line, GError** re) {
                        copy_text_split(line, values);
                        // Amounts are rewritten before the cells are built from them. NULL values
                        // are skipped, and both sizes bound the loop.
                        for (size_t i = 0; i < values.size() && i < money.size(); ++i)
                            if (money[i] && values[i])
                                *values[i] = money[i] == 1 ? corvane::values::money_amount(*values[i], scale)
                                                           : corvane::values::money_array_amounts(*values[i], scale);
                        // NULL becomes an empty cell, which differs from a cell with an empty
                        // text. A value missing at the end of a line is treated as NULL.
                        for (size_t i = 0; i < cells.size(); ++i)
                            cells[i] = i < values.size() && values[i] ? Cell(*values[i]) : Cell();
                        if (!writer->row(cells, re)) return output_failed(*out, re);
                        // The count goes up after the row was written, and each 1024 rows the
                        // cancellable is checked and the progress reported. The remainder is
                        // reported after the commit.
                        if ((++rows & 1023) == 0) {
                            if (g_cancellable_set_error_if_cancelled(cancellable, re)) return false;
                            progress_update(progress, rows, started);
                        }
                        return true;
                    }, e))
                    return false;
                if (!writer->end(e)) return output_failed(*out, e);
                not_kept = writer->not_kept();
                return true;
            },
            error) && out->flush(error);
    }
    // Closed on success and on failure alike; the server is no longer needed for the commit of the
    // file.
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    if (!ok || !file.commit(cancellable, error)) return -1;
    progress_update(progress, rows, started);
    return gint64(rows);
}

// Starts the export of a query and returns at once; the callback gets the result through GTask.
// The given connection is asked for its profile and is not used to run the query.
void base_export_query_async(CorvaneBrennicContractsDataIExporter* exporter, CorvaneBrennicContractsDatabaseIConnection* connection,
                             const gchar* sql, const gchar* path, GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
                             GAsyncReadyCallback callback, gpointer user_data) {
    Self* self = BASE(exporter);
    GTask* task = g_task_new(self, cancellable, callback, user_data);
    g_task_set_source_tag(task, (gpointer)base_export_query_async);
    // Everything the worker reads is copied here, on the caller's thread.
    const Format format = format_of(self);
    Options options = options_of(self);
    // The reference keeps the profile alive until the worker is done, even if the caller closes or
    // drops the connection.
    auto server = corvane::retain(corvane_brennic_contracts_database_iconnection_get_server(connection));
    auto hold = progress ? corvane_brennic_contracts_thread_progress_ref(progress) : nullptr;
    // Keeps the progress object alive as long as a copy of the closure exists. A shared_ptr made
    // from a null pointer with a deleter still calls that deleter, hence the test inside it.
    std::shared_ptr<CorvaneBrennicContractsThreadProgress> progress_ref(
        hold, [](CorvaneBrennicContractsThreadProgress* p) { if (p) corvane_brennic_contracts_thread_progress_unref(p); });
    // The query and the path are turned into strings of the closure now, because the caller's
    // pointers need not outlast this call.
    corvane::run_in_thread(task, [format, options, server, query = bare_query(sql), file = std::string(path), progress_ref](
                                     GTask* t, GCancellable* c) {
        GError* error = nullptr;
        std::string not_kept;
        const gint64 rows = export_query(format, options, server.get(), query, file, c, progress_ref.get(), not_kept, &error);
        // Set before the task returns its result, so the callback already finds the note of this
        // export. A failed export leaves an empty one.
        set_not_kept(BASE(g_task_get_source_object(t)), rows < 0 ? std::string() : not_kept);
        // The task takes over the error, so it is not freed here.
        if (rows < 0) g_task_return_error(t, error);
        else g_task_return_int(t, rows);
    });
    g_object_unref(task);
}

// Gives the row count, or -1 with the error. The result is handed over by the task, so this is to
// be called once per export.
gint64 base_export_query_finish(CorvaneBrennicContractsDataIExporter*, GAsyncResult* result, GError** error) {
    const gssize n = g_task_propagate_int(G_TASK(result), error);
    return n;
}

// ---- IImporter -------------------------------------------------------------------------------------

// What a preview model knows of the file beyond its rows: the rows it could not read, and which of
// its NULLs a JSON file writes as null. Kept on the model as object data.
struct PreviewFacts {
    static constexpr size_t kMessages = 20;  // the first rows not read are named; the rest counted
    // Counts all rows that could not be read, also those without a stored message: with 25 such
    // rows it is 25, while messages holds 20.
    guint64 unread = 0;
    std::vector<std::string> messages;
    // Points into the strings of messages, so it is filled when that vector is complete, and
    // messages must not change after that.
    std::vector<const gchar*> texts;  // messages as a NULL-ended array
    // Pairs of row and column, both counted from 0, as the model numbers them.
    std::set<std::pair<guint, guint>> json_nulls;
};
constexpr const char* kPreviewFacts = "corvane-preview-facts";

// Keeps the first rows of a file for a preview model.
class Collect final : public RowSink {
public:
    // A limit of 0 means no limit on the rows, and SIZE_MAX means that values are kept whole.
    explicit Collect(guint64 limit, size_t value_bytes = SIZE_MAX) : limit_(limit), value_bytes_(value_bytes) {}
    bool row(guint64, const std::vector<std::string>& names, std::vector<std::optional<std::string>>& cells, GError** error) override {
        // Tested before the row is stored, so a file that is far too wide is refused at its first
        // such row.
        if (names.size() > kMaxColumns) {
            g_set_error(error, DATA_ERROR, 3, "%s", too_many_columns(names.size()).c_str());
            return false;
        }
        if (names_.size() != names.size()) names_ = names;  // names only ever grow
        if (value_bytes_ != SIZE_MAX)
            for (auto& cell : cells)
                if (cell && cell->size() > value_bytes_) cut(*cell);
        // The row is not stored yet, so the current size is the index it will get. The columns
        // were collected by json_null before this call and are cleared for the next row.
        for (size_t column : nulls_) facts_->json_nulls.emplace(guint(rows_.size()), guint(column));
        nulls_.clear();
        rows_.push_back(cells);
        return true;
    }
    size_t value_bytes() const override { return value_bytes_; }
    // Returning true lets the reading go on after a row that could not be read. The JSON nulls
    // collected for that row must be dropped, or they would be recorded for the next good one.
    bool bad_row(guint64, const std::string& message, GError**) override {
        corvane_brennic_foundation_logging_service_warning(nullptr, "%s", message.c_str());
        nulls_.clear();
        // Compares the count before raising it: the 20th bad row sees 19 and is kept, the 21st
        // sees 20 and is just counted.
        if (facts_->unread++ < PreviewFacts::kMessages) facts_->messages.push_back(message);
        return true;
    }
    void json_null(size_t column) override { nulls_.push_back(column); }
    bool full() const override { return limit_ && rows_.size() >= limit_; }
    // Names can arrive without a row, so a file that has a heading and no data still gets its
    // columns. A shorter list does not replace a longer one.
    void columns(const std::vector<std::string>& names) override {
        if (names_.size() < names.size()) names_ = names;
    }
    std::vector<std::string> names_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
    // Owned here while reading, so a failed load frees it together with the sink; on success
    // load_rows passes it on to the model.
    std::unique_ptr<PreviewFacts> facts_ = std::make_unique<PreviewFacts>();
private:
    // A value of more than value_bytes_ bytes, to its first value_bytes_ (a character cut there goes
    // whole), in storage of its size.
    void cut(std::string& value) const {
        // The end is set to the first byte that does not complete a valid character. With a limit
        // of 2, "aé" (bytes 61 C3 A9) is examined as 61 C3, the end falls after the "a", and "a"
        // remains.
        const char* end = nullptr;
        g_utf8_validate_len(value.data(), value_bytes_, &end);
        value.resize(size_t(end - value.data()));
        value.shrink_to_fit();
    }
    guint64 limit_;
    size_t value_bytes_;
    std::vector<size_t> nulls_;  // the JSON nulls of the row handed next
};

// Reads the file into a Collect and then builds a model from it, because the full set of columns
// is known only when reading has ended. Works on the calling thread; returns null with the error,
// or a new model that belongs to the caller.
CorvaneProvidersContractsTableModel* load_rows(Self* self, guint64 limit, size_t value_bytes, GCancellable* cancellable,
                                               CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    const gint64 started = g_get_monotonic_time();
    Collect sink(limit, value_bytes);
    if (!read_file(format_of(self), options_of(self), cancellable, sink, error)) return nullptr;
    // Checked again, as names may also have come through columns, which does not test their
    // number.
    if (sink.names_.size() > kMaxColumns) {
        g_set_error(error, DATA_ERROR, 3, "%s", too_many_columns(sink.names_.size()).c_str());
        return nullptr;
    }
    auto* model = corvane_providers_contracts_table_model_new();
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    for (const auto& name : sink.names_) {
        // The values of a file are plain text here, so all columns are given the string type.
        auto column = corvane::adopt(corvane_providers_contracts_column_model_new_full(name.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), column.get());
    }
    // The spans point into the rows held by the sink, so they need no freeing, and the sink has to
    // live through this loop.
    std::vector<corvane::dravon::CellSpan> cells(sink.names_.size());
    for (const auto& row : sink.rows_) {
        // Rows read before the file showed more columns are shorter than the list of names. With 4
        // names and a row of 2 values, the last two cells become NULL. A null pointer marks NULL;
        // an empty text has length 0 but a pointer.
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i < row.size() && row[i]) cells[i] = {row[i]->data(), int(row[i]->size())};
            else cells[i] = {nullptr, 0};
        }
        corvane::dravon::table_model_append_raw(model, cells.data(), guint(cells.size()));
    }
    corvane::dravon::table_model_bulk_commit(model);
    // From here the facts are owned through the raw pointer, until the model takes them over
    // below.
    PreviewFacts* facts = sink.facts_.release();
    for (const auto& m : facts->messages) facts->texts.push_back(m.c_str());
    // The closing NULL is there even without messages, so readers of the array need no length.
    facts->texts.push_back(nullptr);
    // The facts are deleted with the model, so the messages handed out stay valid as long as the
    // model does.
    g_object_set_data_full(G_OBJECT(model), kPreviewFacts, facts, [](gpointer data) { delete static_cast<PreviewFacts*>(data); });
    progress_update(progress, sink.rows_.size(), started);
    return model;
}

CorvaneProvidersContractsTableModel* base_load_from_file(CorvaneBrennicContractsDataIImporter* importer, guint64 limit,
                                                        GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
                                                        GError** error) {
    // No limit on the size of a value: this load gives the values whole, unlike the preview
    // function further down.
    return load_rows(BASE(importer), limit, SIZE_MAX, cancellable, progress, error);
}

// Starts an import and returns at once. The given connection provides the profile, and the table
// provides its name and the mapping of columns. The callback gets the number of rows through the
// finish function.
void base_import_from_file(CorvaneBrennicContractsDataIImporter* importer, CorvaneBrennicContractsDatabaseIConnection* connection,
                           CorvaneBrennicMetaModelMetaTable* table, GCancellable* cancellable,
                           CorvaneBrennicContractsThreadProgress* progress, GAsyncReadyCallback callback, gpointer user_data) {
    Self* self = BASE(importer);
    GTask* task = g_task_new(self, cancellable, callback, user_data);
    g_task_set_source_tag(task, (gpointer)base_import_from_file);
    // The plan is read here, on the caller's thread: the meta objects belong to it.
    auto plan = std::make_shared<ImportPlan>();
    plan->format = format_of(self);
    plan->options = options_of(self);
    auto* object = CORVANE_BRENNIC_META_MODEL_META_OBJECT(table);
    plan->schema = corvane::str_or(corvane_brennic_meta_model_meta_object_get_schema(object));
    plan->table = corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(object));
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    const gint n = gee_collection_get_size(GEE_COLLECTION(columns));
    for (gint i = 0; i < n; ++i) {
        auto* column = static_cast<GObject*>(gee_list_get(GEE_LIST(columns), i));
        // The caller marks a column with the name of its source in the file, as object data. A
        // column name marked with "Full name" gives the pair ("name", "Full name"); a column
        // without a mark, or with an empty one, is left out of the mapping.
        auto* source = static_cast<const gchar*>(g_object_get_data(column, "SOURCE"));
        if (source && *source)
            plan->mapping.emplace_back(corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column))),
                                       source);
        g_object_unref(column);
    }
    auto server = corvane::retain(corvane_brennic_contracts_database_iconnection_get_server(connection));
    auto hold = progress ? corvane_brennic_contracts_thread_progress_ref(progress) : nullptr;
    std::shared_ptr<CorvaneBrennicContractsThreadProgress> progress_ref(
        hold, [](CorvaneBrennicContractsThreadProgress* p) { if (p) corvane_brennic_contracts_thread_progress_unref(p); });
    // The worker gets the plan, the profile and the progress object, each kept alive by the
    // closure, and does not touch the table or the caller's connection.
    corvane::run_in_thread(task, [plan, server, progress_ref](GTask* t, GCancellable* c) {
        GError* error = nullptr;
        // Starts at -1 so that a connection that could not be opened ends in the error branch
        // below.
        gint64 rows = -1;
        auto conn = own_connection(server.get(), &error);
        if (conn) {
            // A cancel ends the statement that runs (a wait for a lock included): the import's
            // transaction is rolled back with the connection.
            corvane::brennic::pg::CloseOnCancel stop(c, conn.get());
            corvane::brennic::pg::connection_with_provider(
                conn.get(),
                [&](CorvaneProvidersContractsIProvider* provider, GError** e) {
                    // What the import runs goes to the connection's log, as the connection's own statements do.
                    auto* connection = conn.get();
                    // Called in two ways: with the text of a statement, or with null text and the
                    // error of one that failed.
                    StatementLog log = [connection](GLogLevelFlags severity, const char* sql, const GError* failure) {
                        if (sql) corvane::brennic::pg::log_statement(connection, severity, sql);
                        else corvane::brennic::pg::log_failure(connection, failure);
                    };
                    // A negative result is a failure; 0 is a success with no rows.
                    rows = import_file(provider, *plan, c, progress_ref.get(), log, e);
                    return rows >= 0;
                },
                &error);
            corvane_brennic_contracts_database_iconnection_close(conn.get());
        }
        if (rows < 0) {
            // A task cannot return a missing error, so one is made when the import failed without
            // saying why.
            if (!error) g_set_error_literal(&error, DATA_ERROR, 12, "The import failed.");
            g_task_return_error(t, error);
        } else {
            // The row count decides. An error set beside a valid count is freed, since it has
            // nowhere to go.
            if (error) g_error_free(error);
            g_task_return_int(t, rows);
        }
    });
    g_object_unref(task);
}

// The same contract as the export's finish: the count, or -1 with the error, taken once.
gint64 base_import_from_file_finish(CorvaneBrennicContractsDataIImporter*, GAsyncResult* result, GError** error) {
    return g_task_propagate_int(G_TASK(result), error);
}

}  // namespace

// Not static, so that a derived type can name it when it adds the importer interface. The
// functions cast their instance to the base type, so a type that uses them must derive from it.
void corvane_brennic_supports_data_extractors_base_extractor_importer_init(CorvaneBrennicContractsDataIImporterInterface* iface) {
    iface->load_from_file = base_load_from_file;
    iface->import_from_file = base_import_from_file;
    iface->import_from_file_finish = base_import_from_file_finish;
}

static void iexporter_iface_init(CorvaneBrennicContractsDataIExporterInterface* iface) {
    iface->get_options = base_get_options;
    iface->export_to_file = base_export_to_file;
    iface->export_to_text = base_export_to_text;
    iface->export_query_async = base_export_query_async;
    iface->export_query_finish = base_export_query_finish;
}

// Loads the first rows for display, with long values cut to value_bytes. A limit of 0 loads all
// rows.
CorvaneProvidersContractsTableModel* corvane_brennic_supports_data_extractors_base_extractor_load_preview(
    CorvaneBrennicContractsDataIImporter* importer, guint64 limit, gsize value_bytes, GCancellable* cancellable, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(importer), nullptr);
    // An importer of another kind loads through its own interface function. Its values are not cut
    // here and the model carries no facts, so the functions below report no unread rows and no
    // JSON nulls for it.
    if (!CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_IS_BASE_EXTRACTOR(importer))
        return corvane_brennic_contracts_data_iimporter_load_from_file(importer, limit, cancellable, nullptr, error);
    // A size of 0 is raised to 1.
    return load_rows(BASE(importer), limit, value_bytes > 0 ? value_bytes : 1, cancellable, nullptr, error);
}

guint64 corvane_brennic_supports_data_extractors_base_extractor_preview_unread(CorvaneProvidersContractsTableModel* model,
                                                                               const gchar* const** messages) {
    // The caller's pointer is set to an empty, NULL-ended array before anything can return, so it
    // can be walked in all cases.
    static const gchar* const none[] = {nullptr};
    if (messages) *messages = none;
    g_return_val_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(model), 0);
    auto* facts = static_cast<PreviewFacts*>(g_object_get_data(G_OBJECT(model), kPreviewFacts));
    if (!facts) return 0;
    // The array belongs to the model: the caller frees nothing and must not use it after the model
    // is gone.
    if (messages) *messages = facts->texts.data();
    return facts->unread;
}

gboolean corvane_brennic_supports_data_extractors_base_extractor_preview_json_null(CorvaneProvidersContractsTableModel* model, guint row,
                                                                                  guint column) {
    g_return_val_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(model), FALSE);
    auto* facts = static_cast<PreviewFacts*>(g_object_get_data(G_OBJECT(model), kPreviewFacts));
    // Tells a null written in a JSON file from a cell that is NULL for another reason, such as a
    // missing key. A model without facts gives FALSE.
    return facts && facts->json_nulls.count({row, column}) ? TRUE : FALSE;
}

const gchar* corvane_brennic_supports_data_extractors_base_extractor_get_format(CorvaneBrennicSupportsDataExtractorsBaseExtractor* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_IS_BASE_EXTRACTOR(self), "");
    // Points into the object's own string, which does not change after construction; valid as long
    // as the object lives.
    return priv(self)->format.c_str();
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_FORMAT) {
        const gchar* text = g_value_get_string(value);
        // A null or empty name keeps the format the object already has, so format_of does not meet
        // an empty name.
        if (text && *text) priv(BASE(obj))->format = text;
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_FORMAT) g_value_set_string(value, priv(BASE(obj))->format.c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // Must come before the parent's finalize and be the last use of the private data, as it ends
    // the lifetime of the string, the map reference and the mutex.
    corvane::priv_destroy(priv(BASE(obj)));
    G_OBJECT_CLASS(corvane_brennic_supports_data_extractors_base_extractor_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_data_extractors_base_extractor_class_init(CorvaneBrennicSupportsDataExtractorsBaseExtractorClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->set_property = set_property;
    oc->get_property = get_property;
    oc->finalize = finalize;
    // Construct-only: the name is set while the object is made, after init has constructed the
    // private struct, and cannot change under a running export.
    g_object_class_install_property(oc, PROP_FORMAT,
                                    g_param_spec_string("format", nullptr, nullptr, "csv",
                                                        GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS)));
}

static void corvane_brennic_supports_data_extractors_base_extractor_init(CorvaneBrennicSupportsDataExtractorsBaseExtractor* self) {
    // Comes first, because the string, the Ref and the mutex must exist before they are used.
    auto* p = corvane::priv_construct(priv(self));
    // Keys and values are copied on entry and freed by the map, so callers may pass temporary
    // strings. With the remaining functions null, Gee picks its own hashing and comparison for
    // strings.
    p->options = corvane::adopt(gee_hash_map_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, G_TYPE_STRING,
                                                 reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Tells what the last export left out, in the writer's words; an empty string means there is no
// note. The copy is made under the lock, since a worker may be replacing the note, and the caller
// frees it with g_free.
gchar* corvane_brennic_supports_data_extractors_base_extractor_get_not_kept(CorvaneBrennicContractsDataIExporter* exporter) {
    g_return_val_if_fail(CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_IS_BASE_EXTRACTOR(exporter), nullptr);
    auto* p = priv(BASE(exporter));
    std::lock_guard guard(p->note_lock);
    return g_strdup(p->not_kept.c_str());
}
