// Export to CSV and import back, through the calls the assistants use (export_query_async of the CSV
// exporter, import_from_file of the CSV importer), next to psql's \copy to and from the same
// kind of file in the same run: rows/s, the ratio to psql, and peak memory at 100k and 1M rows; then
// the import preview of the first 500 rows of a 1 GB CSV next to `head -n 500` of it; then the export
// assistant's process page writing the 1M-row table (under a display) next to the engine call alone
// with the same statement, and the longest main-loop stall while the page ran.
//
// The table has ten columns: text with quotes, commas and line ends, text, numeric, double,
// timestamptz, bytea, integer, boolean and a text that is NULL every third row. Each measurement runs
// in a child process (the engine's) or is psql itself, so the peak memory is that process's own.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Interface/Assistants/Export/columns_page.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/Export/tables_page.hpp"
#include "Providers/Contracts/server.hpp"

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gee.h>
#include <glib/gstdio.h>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names stand in the order of the SELECT list that creates bench_xfer in main. run_import maps
// by these names, so a column added to or renamed in the table has to change here as well.
const char* kColumns[] = {"id", "t1", "t2", "n", "f", "ts", "b", "i", "flag", "maybe"};

// A variable that is set but empty counts as unset and gives the fallback. The returned pointer
// belongs to the environment or the caller and must not be freed.
const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

// Only the database name is passed, so libpq takes host, port and user from its PG* environment
// variables, the same source psql reads. A failed connection ends the program with status 2, so
// callers get an open connection, which they must close with PQfinish.
PGconn* connect_raw() {
    const char* keys[] = {"dbname", nullptr};
    const char* vals[] = {"postgres", nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    return c;
}

// Each statement gets a connection of its own and runs outside any transaction block, which VACUUM
// requires. Session state such as SET or a temporary table would not survive to the next call. A
// failing statement ends the program.
void exec(const char* sql) {
    PGconn* c = connect_raw();
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql, PQerrorMessage(c));
        exit(2);
    }
    PQclear(r);
    PQfinish(c);
}

// The steady clock does not jump when the system time is adjusted, so differences are sound, but a
// single value has no meaning as a date.
double now_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The ids run from 1 to 1000000 without gaps, so id <= 100000 selects exactly 100000 rows; the row
// count check in run_export depends on that. The engine and psql are both given this text, so they
// do the same sorting work.
std::string query(long rows) { return "SELECT * FROM bench_xfer WHERE id <= " + std::to_string(rows) + " ORDER BY id"; }

// The engine's own connection, opened synchronously. Unlike connect_raw it needs host, port and
// user handed over explicitly, hence the reads of the environment. The caller owns the result and
// releases it with g_object_unref; a failure ends the program with status 2.
CorvaneBrennicContractsDatabaseIConnection* open_connection() {
    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server, guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server, env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server, "postgres");
    auto* conn = corvane_brennic_supports_database_postgre_sql_connection_new();
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn, server, nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    g_object_unref(server);
    return conn;
}

// Carries the outcome from an async callback back to the function that started the call. It lives
// on that function's stack, which holds because the function stays in g_main_loop_run until the
// callback quits the loop. The initial -1 matches no requested row count.
struct Done {
    GMainLoop* loop;
    gint64 rows = -1;
};

// The engine, as the export run uses it: the rows of the query streamed into a CSV file.
int run_export(long rows, const char* path) {
    auto* conn = open_connection();
    auto* exporter = corvane_brennic_supports_data_extractors_dsv_extractor_new("csv");
    GeeHashMap* options = corvane_brennic_contracts_data_iexporter_get_options(exporter);
    gee_abstract_map_set(GEE_ABSTRACT_MAP(options), "HAS_HEADER", "true");
    gee_abstract_map_set(GEE_ABSTRACT_MAP(options), "DELIMITER_ROWNEW", "\n");
    Done done{g_main_loop_new(nullptr, FALSE)};
    corvane_brennic_contracts_data_iexporter_export_query_async(
        exporter, conn, query(rows).c_str(), path, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* d = static_cast<Done*>(data);
            GError* error = nullptr;
            d->rows = corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result, &error);
            if (error) fprintf(stderr, "export: %s\n", error->message);
            g_main_loop_quit(d->loop);
        },
        &done);
    g_main_loop_run(done.loop);
    g_object_unref(exporter);
    g_object_unref(conn);
    // The exit status is the check: measure stops the benchmark on anything but 0, so an export
    // that wrote too few rows cannot pass as a fast one.
    return done.rows == rows ? 0 : 1;
}

// The engine, as the import run uses it: the CSV file into an empty table, every column mapped.
int run_import(long rows, const char* path) {
    auto* conn = open_connection();
    auto* importer = corvane_brennic_supports_data_extractors_dsv_extractor_new("csv");
    GeeHashMap* options = corvane_brennic_contracts_data_iexporter_get_options(importer);
    // With ACTION set to append, emptying the table is left to the caller; main truncates bench_in
    // before each timed run.
    const std::pair<const char*, const char*> keys[] = {{"FILENAME", path}, {"ENCODING", "UTF-8"}, {"HAS_HEADER", "true"},
                                                        {"ACTION", "append"}, {"CONTINUE", "false"}, {"INCONVERTIBLE", "null"}};
    for (const auto& [k, v] : keys) gee_abstract_map_set(GEE_ABSTRACT_MAP(options), k, v);
    auto* table = corvane_brennic_meta_model_meta_table_new_with_names("postgres", "public", "bench_in");
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    // A column is declared as a string whatever its type in bench_in, and its SOURCE entry carries
    // the name of the CSV header field that feeds it. Both names are equal here because the file
    // was exported from a table with the same columns.
    for (const char* name : kColumns) {
        auto* c = corvane_brennic_meta_model_meta_column_new_with_type(name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text");
        // The object takes over the duplicated string and frees it with g_free when the entry or
        // the column goes away.
        g_object_set_data_full(G_OBJECT(c), "SOURCE", g_strdup(name), g_free);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), c);
        g_object_unref(c);
    }
    Done done{g_main_loop_new(nullptr, FALSE)};
    corvane_brennic_contracts_data_iimporter_import_from_file(
        CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(importer), conn, table, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* d = static_cast<Done*>(data);
            GError* error = nullptr;
            d->rows = corvane_brennic_contracts_data_iimporter_import_from_file_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(source), result, &error);
            if (error) fprintf(stderr, "import: %s\n", error->message);
            g_main_loop_quit(d->loop);
        },
        &done);
    g_main_loop_run(done.loop);
    g_object_unref(table);
    g_object_unref(importer);
    g_object_unref(conn);
    // As in run_export, a count other than the requested one becomes a failing exit status and
    // stops the benchmark.
    return done.rows == rows ? 0 : 1;
}

// The import assistant's preview: the first 500 rows of the file, whatever its size.
int run_preview(const char* path) {
    auto* importer = corvane_brennic_supports_data_extractors_dsv_extractor_new("csv");
    GeeHashMap* options = corvane_brennic_contracts_data_iexporter_get_options(importer);
    const std::pair<const char*, const char*> keys[] = {{"FILENAME", path}, {"ENCODING", "UTF-8"}, {"HAS_HEADER", "true"}};
    for (const auto& [k, v] : keys) gee_abstract_map_set(GEE_ABSTRACT_MAP(options), k, v);
    GError* error = nullptr;
    // This call is synchronous, so no main loop is needed, unlike in the export and import runs.
    // The 500 is the row limit, and the same number is checked against the model below.
    auto* model = corvane_brennic_contracts_data_iimporter_load_from_file(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(importer), 500, nullptr,
                                                                          nullptr, &error);
    if (!model) {
        fprintf(stderr, "preview: %s\n", error ? error->message : "");
        return 1;
    }
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(model));
    g_object_unref(model);
    g_object_unref(importer);
    // The file must hold at least 500 rows for this to succeed, which the file made by grow easily
    // does.
    return n == 500 ? 0 : 1;
}

// The statement the process page exports a whole table with.
std::string page_statement(CorvaneBrennicContractsDatabaseIConnection* conn) {
    auto* statement = corvane_brennic_contracts_database_iconnection_statement(conn);
    gchar* sql = corvane_brennic_contracts_database_istatement_show_content(statement, "postgres", "public", "bench_xfer", "*", "", "", 0, -1);
    // A null result becomes an empty string, because constructing a std::string from a null
    // pointer is undefined.
    std::string text = sql ? sql : "";
    g_free(sql);
    g_object_unref(statement);
    return text;
}

// The engine alone, the whole table into `path`; prints its seconds.
int run_engine_table(const char* path) {
    auto* conn = open_connection();
    auto* exporter = corvane_brennic_supports_data_extractors_dsv_extractor_new("csv");
    GeeHashMap* options = corvane_brennic_contracts_data_iexporter_get_options(exporter);
    // Only the header option is set here; run_export also sets DELIMITER_ROWNEW.
    gee_abstract_map_set(GEE_ABSTRACT_MAP(options), "HAS_HEADER", "true");
    // Built before the clock starts, so the time covers the export call alone and not the making
    // of the statement or the connection.
    const std::string sql = page_statement(conn);
    Done done{g_main_loop_new(nullptr, FALSE)};
    const double t0 = now_s();
    corvane_brennic_contracts_data_iexporter_export_query_async(
        exporter, conn, sql.c_str(), path, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* d = static_cast<Done*>(data);
            GError* error = nullptr;
            d->rows = corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result, &error);
            if (error) fprintf(stderr, "export: %s\n", error->message);
            g_main_loop_quit(d->loop);
        },
        &done);
    g_main_loop_run(done.loop);
    // figures_of expects two numbers on standard output. The engine has no stall to report, so the
    // second is a plain 0.
    printf("%f 0\n", now_s() - t0);
    fflush(stdout);
    // The statement covers the whole table, so the expected count is the number of rows main
    // generates.
    return done.rows == 1000000 ? 0 : 1;
}

// Spins the main loop until `done` holds or `seconds` pass.
template <typename Done>
bool spin_until(Done done, double seconds) {
    // The condition is tested before the time limit, so one that already holds returns true at
    // once. The limit is only looked at between iterations: a callback that blocks the loop for
    // two seconds delays the timeout by as much.
    const double t0 = now_s();
    while (!done()) {
        if (now_s() - t0 > seconds) return false;
        // FALSE makes the iteration return when nothing is ready. A blocking one could sleep past
        // the limit if no event arrived.
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

// Shared between run_page and its timer callback, which runs on the same thread inside the main
// loop, so no lock is needed. The values last and at are now_s readings in seconds, while worst is
// in milliseconds; gaps are recorded only while on is set.
struct Stall {
    double last = 0, worst = 0, at = 0;
    bool on = false;
};

// The export assistant in a window, driven to its process page: prints the seconds from Next to the
// page's completion and the longest main-loop stall in between, in milliseconds.
int run_page(const char* folder) {
    gtk_init();
    adw_init();
    auto* conn = open_connection();
    auto* assistant = corvane_interface_assistants_export_export_assistant_new(conn, "postgres", "public", "bench_xfer");
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 700);
    gtk_window_present(GTK_WINDOW(assistant));
    auto page = [&](guint i) { return corvane_interface_assistants_assistant_get_page(base, i); };
    // Emits the signal of the real Next button, so the assistant's own handlers run, then waits up
    // to 30 s for the page index to reach the target. A page that refuses to advance shows up as
    // false.
    auto next = [&](guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base), "clicked");
        return spin_until([&] { return corvane_interface_assistants_assistant_get_index(base) == to; }, 30);
    };
    auto rows = [](CorvaneProvidersContractsTableModel* m) { return g_list_model_get_n_items(G_LIST_MODEL(m)); };
    // The first page must be mapped and have a width before it is driven; otherwise the steps
    // below would act on a window that is not laid out yet.
    if (!spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))) && gtk_widget_get_width(GTK_WIDGET(page(0))) > 0; }, 30)) {
        fprintf(stderr, "page: the window did not come\n");
        return 1;
    }
    auto* format = CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(page(0));
    corvane_interface_assistants_export_format_page_set_format(format, "csv");
    corvane_interface_assistants_export_format_page_set_folder(format, folder);
    if (!next(1)) {
        fprintf(stderr, "page: the tables page did not come\n");
        return 1;
    }
    auto* tables = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TABLES_PAGE(page(1));
    // The page index can change before the list has its rows, so Next is pressed only once there
    // is at least one. The columns page below is handled the same way.
    if (!spin_until([&] { return rows(corvane_interface_assistants_export_tables_page_get_objects(tables)) > 0; }, 30)) {
        fprintf(stderr, "page: the table list did not come\n");
        return 1;
    }
    if (!next(2)) {
        fprintf(stderr, "page: the columns page did not come\n");
        return 1;
    }
    auto* columns = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(page(2));
    if (!spin_until([&] { return rows(corvane_interface_assistants_export_columns_page_get_columns(columns)) > 0; }, 30)) {
        fprintf(stderr, "page: the column list did not come\n");
        return 1;
    }
    if (!next(3)) {
        fprintf(stderr, "page: the options page did not come\n");
        return 1;
    }
    // The options page, index 3, is still showing here. The process page is fetched ahead of time
    // so that its delay is already 0 when the last Next opens it.
    auto* process = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(page(4));
    corvane_interface_assistants_export_process_page_set_delay(process, 0);
    // The condition never holds, so this runs the loop for half a second and lets work left over
    // from the earlier pages finish before anything is measured.
    spin_until([] { return false; }, 0.5);  // settle

    Stall stall;
    // The timer asks to run every millisecond ahead of normal-priority sources, so the gap between
    // two ticks shows how long the loop was held up. Ticks at 10.000 s and 10.045 s give a stall
    // of 45 ms. The timer's own interval is part of the gap, so an idle loop reads about 1 ms and
    // not 0.
    guint meter = g_timeout_add_full(G_PRIORITY_HIGH, 1, [](gpointer d) -> gboolean {
        auto* s = static_cast<Stall*>(d);
        const double t = now_s();
        if (s->on && (t - s->last) * 1000.0 > s->worst) {
            s->worst = (t - s->last) * 1000.0;
            s->at = t;
        }
        s->last = t;
        return G_SOURCE_CONTINUE;
    }, &stall, nullptr);
    // Restarting last here makes the first gap begin at Next and not at a tick from the settling
    // time.
    stall.last = now_s();
    stall.on = true;
    const double t0 = now_s();
    if (!next(4)) {
        fprintf(stderr, "page: the process page did not come\n");
        return 1;
    }
    if (!spin_until([&] { return corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(process)); },
                    600)) {
        fprintf(stderr, "page: the run did not come\n");
        return 1;
    }
    // Taken before the timer is removed and the output is written, so neither counts towards the
    // run.
    const double t = now_s() - t0;
    stall.on = false;
    g_source_remove(meter);
    printf("%f %f\n", t, stall.worst);
    // Goes to standard error because figures_of reads standard output and expects nothing there
    // but the two figures.
    if (getenv("BENCH_VERBOSE")) fprintf(stderr, "worst stall ended %.3f s after Next\n", stall.at - t0);
    // _exit does not flush stdio buffers, so without this the figures would be lost when standard
    // output is a pipe. Leaving that way also skips exit handlers and the teardown of the window.
    fflush(stdout);
    _exit(0);
}

// Runs this program with `mode` and `arg` and reads the two figures it prints.
std::pair<double, double> figures_of(const char* self, const char* mode, const std::string& arg) {
    gchar* out = nullptr;
    gint status = 0;
    const gchar* argv[] = {self, mode, arg.c_str(), nullptr};
    GError* error = nullptr;
    // The spawn is tested first, since status is only meaningful once a child has run. The child's
    // standard error is passed through, so its own message explains a failing exit status; error
    // is filled only when the spawn itself fails.
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status, &error) ||
        !g_spawn_check_wait_status(status, nullptr)) {
        fprintf(stderr, "%s %s failed%s%s\n", self, mode, error ? ": " : "", error ? error->message : "");
        exit(2);
    }
    double a = 0, b = 0;
    sscanf(out ? out : "", "%lf %lf", &a, &b);
    g_free(out);
    return {a, b};
}

// A file of at least `bytes` bytes: the header of `source`, then its rows again and again.
void grow(const std::string& source, const std::string& target, long long bytes) {
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(source.c_str(), &text, &length, nullptr)) exit(2);
    // The header holds only column names, so the first line end closes it. Later line ends may lie
    // inside quoted values, which does no harm because the body is repeated only as a whole.
    const char* body = strchr(text, '\n');
    body = body ? body + 1 : text;
    FILE* out = fopen(target.c_str(), "wb");
    if (!out) exit(2);
    fwrite(text, 1, length, out);
    long long written = (long long)length;
    const size_t rest = length - size_t(body - text);
    // Whole copies are written until the size is reached, so the file may overshoot by up to one
    // body. With a 100-byte source, a 20-byte header and a target of 250, the sizes are 100, 180
    // and 260. The test on rest prevents an endless loop when the source has no rows.
    while (written < bytes && rest > 0) {
        fwrite(body, 1, rest, out);
        written += (long long)rest;
    }
    fclose(out);
    g_free(text);
}

// The peak is in kilobytes, the unit Linux uses for ru_maxrss; the printing code divides by 1024
// to get megabytes.
struct Figures {
    double seconds;
    long peak_kb;
};

// Runs `argv` as a child and measures its wall time and peak memory.
Figures measure(const std::vector<std::string>& args) {
    // The pointers borrow the strings in args, which outlive the exec. execvp needs the null entry
    // that closes the array.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double t0 = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit leaves the output buffer inherited from the parent
        // unflushed, which exit would print a second time.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child and the descendants it waited for. getrusage with
    // RUSAGE_CHILDREN would give the maximum over all children so far, and a small process would
    // inherit the peak of an earlier large one.
    wait4(pid, &status, 0, &usage);
    const double t = now_s() - t0;
    // A child killed by a signal counts as failed too, and the benchmark stops without printing a
    // figure for it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        exit(2);
    }
    return {t, usage.ru_maxrss};
}

// -X keeps a personal psqlrc from changing the run, and host, port and user come from the
// environment. A backslash command given to -c has to stand alone, so no SQL can be added to the
// same string.
std::vector<std::string> psql(const std::string& command) { return {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", "postgres", "-c", command}; }

// Best time of a few runs (other work on the machine only adds time); the largest peak.
template <typename Prepare>
Figures best_of(const std::vector<std::string>& args, Prepare prepare, int runs = 3) {
    // The two fields are tracked separately and may come from different runs: 2.1, 1.9 and 2.4 s
    // with peaks of 40, 42 and 41 MB give 1.9 s and 42 MB.
    Figures best{1e9, 0};
    for (int i = 0; i < runs; ++i) {
        // Runs before every repetition and outside the measured time, so emptying the table does
        // not count against an import.
        prepare();
        Figures f = measure(args);
        best.seconds = std::min(best.seconds, f.seconds);
        best.peak_kb = std::max(best.peak_kb, f.peak_kb);
    }
    return best;
}

// A file that cannot be examined counts as 0 MB, so a missing file shows in the output without
// stopping the run.
double megabytes(const std::string& path) {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? double(st.st_size) / 1048576.0 : 0.0;
}

void line(const char* what, long rows, const Figures& f) {
    printf("  %-34s %7.3f s  %10.0f rows/s   peak %7.1f MB\n", what, f.seconds, rows / f.seconds, f.peak_kb / 1024.0);
}

}  // namespace

// The program starts itself again for the engine's measurements, and these modes are the
// children's entry points. Each returns its result as the exit status; any other arguments run the
// whole benchmark.
int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--export") == 0) return run_export(atol(argv[2]), argv[3]);
    if (argc == 4 && strcmp(argv[1], "--import") == 0) return run_import(atol(argv[2]), argv[3]);
    if (argc == 3 && strcmp(argv[1], "--preview") == 0) return run_preview(argv[2]);
    if (argc == 3 && strcmp(argv[1], "--engine-table") == 0) return run_engine_table(argv[2]);
    if (argc == 3 && strcmp(argv[1], "--page") == 0) return run_page(argv[2]);

    PGconn* c = connect_raw();
    // to_regclass gives NULL for an unknown table where a plain cast to regclass would raise an
    // error, so the query succeeds either way and returns t or f.
    PGresult* r = PQexec(c, "SELECT to_regclass('bench_xfer') IS NOT NULL");
    const bool exists = strcmp(PQgetvalue(r, 0, 0), "t") == 0;
    PQclear(r);
    PQfinish(c);
    // The table is kept between runs on the same server, so a change to the definition below takes
    // effect only after bench_xfer is dropped.
    if (!exists) {
        // The values follow from g alone, so the data is the same each time it is built. Row 3,
        // for example, has n = 3.75, f = 1, ts 4.5 seconds after the start, i = 3, flag false and
        // maybe NULL.
        exec("CREATE TABLE bench_xfer AS SELECT g::bigint AS id, "
             "'say \"hi\", ' || md5(g::text) || E'\\r\\nline two' AS t1, md5((g * 7)::text) AS t2, "
             "(g * 1.25)::numeric(14,2) AS n, g / 3.0::float8 AS f, "
             "timestamptz '2024-01-01 00:00:00+00' + g * interval '1.5 second' AS ts, decode(md5(g::text), 'hex') AS b, "
             "(g % 1000)::int AS i, g % 2 = 0 AS flag, CASE WHEN g % 3 = 0 THEN NULL ELSE 'x' || g END AS maybe "
             "FROM generate_series(1, 1000000) g");
        // The key's index lets the server find and order the first n ids without sorting the
        // table.
        exec("ALTER TABLE bench_xfer ADD PRIMARY KEY (id)");
        // Gives the planner its statistics and does the first vacuum now, so that work is less
        // likely to fall into a timed run.
        exec("VACUUM ANALYZE bench_xfer");
    }
    exec("DROP TABLE IF EXISTS bench_in");
    // A plain LIKE copies columns and NOT NULL constraints but no indexes, so neither importer
    // pays for maintaining one.
    exec("CREATE TABLE bench_in (LIKE bench_xfer)");

    gchar* dir = g_dir_make_tmp("corvane-bench-XXXXXX", nullptr);
    const std::string ours = std::string(dir) + "/ours.csv", theirs = std::string(dir) + "/psql.csv";
    printf("export_import: 10 columns (text with quotes and line ends, numeric, double, timestamptz, bytea, int, bool, NULLs)\n");
    printf("ratio = our rows/s / psql rows/s (goal >= 0.8 both ways); peak = the process's own maximum resident size\n");
    for (long rows : {100000L, 1000000L}) {
        printf("\n%ld rows\n", rows);
        const std::string n = std::to_string(rows);
        auto nothing = [] {};
        Figures ex = best_of({argv[0], "--export", n, ours}, nothing);
        // The statement from query contains no quotes and the path is wrapped in single ones, so
        // both fit into the \copy command unescaped.
        Figures px = best_of(psql("\\copy (" + query(rows) + ") TO '" + theirs + "' WITH (FORMAT csv, HEADER)"), nothing);
        line("export: engine -> CSV", rows, ex);
        line("export: psql \\copy to CSV", rows, px);
        // Both sides move the same number of rows, so the ratio of rates is the inverse ratio of
        // times: psql at 2.0 s and the engine at 2.5 s give 0.80.
        printf("  export ratio %.2f   (file %.1f MB vs %.1f MB)\n", px.seconds / ex.seconds, megabytes(ours), megabytes(theirs));
        auto empty = [] { exec("TRUNCATE bench_in"); };
        Figures im = best_of({argv[0], "--import", n, ours}, empty);
        // psql loads the engine's file, not its own, so both importers parse the same bytes. This
        // must stay the last import of the round, because the comparison below reads what it
        // leaves in bench_in.
        Figures pi = best_of(psql("\\copy bench_in FROM '" + ours + "' WITH (FORMAT csv, HEADER)"), empty);
        line("import: CSV -> engine", rows, im);
        line("import: psql \\copy from CSV", rows, pi);
        printf("  import ratio %.2f\n", pi.seconds / im.seconds);
        // The engine's file reads back equal.
        PGconn* k = connect_raw();
        // EXCEPT treats two NULLs as equal but ignores duplicates, so it only shows that no source
        // row is missing or altered. The count excludes extra rows, and together with the unique
        // ids the two tests mean the tables match.
        PGresult* same = PQexec(k, ("SELECT count(*) = " + n + " AND NOT EXISTS (SELECT * FROM bench_xfer s WHERE id <= " + n +
                                    " EXCEPT SELECT * FROM bench_in) FROM bench_in").c_str());
        // A mismatch prints f and a failed query prints its error; neither stops the benchmark.
        printf("  rows read back equal: %s\n", PQresultStatus(same) == PGRES_TUPLES_OK ? PQgetvalue(same, 0, 0) : PQerrorMessage(k));
        PQclear(same);
        PQfinish(k);
    }
    {
        // The preview parses only what its limit asks for: the first 500 rows of a 1 GB file.
        const std::string big = std::string(dir) + "/big.csv";
        // After the loop, ours holds the 1000000-row export, which is repeated until the file
        // reaches 2^30 bytes.
        grow(ours, big, 1LL << 30);
        auto nothing = [] {};
        Figures pv = best_of({argv[0], "--preview", big}, nothing);
        // The shell is needed for the redirection, so its start is part of the time; the peak is
        // the larger of the shell's and head's.
        Figures hd = best_of({"sh", "-c", "head -n 500 '" + big + "' > /dev/null"}, nothing);
        printf("\npreview of the first 500 rows of a %.0f MB CSV (goal < 0.5 s)\n", megabytes(big));
        printf("  %-34s %7.3f s   peak %7.1f MB\n", "preview: load_from_file(500)", pv.seconds, pv.peak_kb / 1024.0);
        printf("  %-34s %7.3f s   peak %7.1f MB\n", "head -n 500", hd.seconds, hd.peak_kb / 1024.0);
        printf("  preview ratio %.2f (head's time / ours)\n", hd.seconds / pv.seconds);
        // Removed at once so that the gigabyte is not still on disk during the process page runs.
        g_unlink(big.c_str());
    }
    if (getenv("DISPLAY")) {
        // The whole table through the process page, next to the engine with the same statement.
        const std::string page_dir = std::string(dir) + "/page", page_file = page_dir + "/bench_xfer.csv";
        g_mkdir(page_dir.c_str(), 0700);
        double engine = 1e9, page = 1e9, worst = 1e9, worst_max = 0;
        for (int i = 0; i < 3; ++i) {
            // The engine and the page take turns within each round, so a slow spell on the machine
            // tends to affect both. This overwrites ours, which nothing reads any more.
            engine = std::min(engine, figures_of(argv[0], "--engine-table", ours).first);
            auto [seconds, stall] = figures_of(argv[0], "--page", page_dir);
            page = std::min(page, seconds);
            // Each run reports its own longest stall. Runs with 40, 65 and 38 ms give 38 as the
            // best run and 65 as the worst.
            worst = std::min(worst, stall);
            worst_max = std::max(worst_max, stall);
        }
        printf("\nexport of 1000000 rows through the assistant's process page (goal <= 1.2x the engine, stall < 100 ms)\n");
        printf("  %-34s %7.3f s\n", "engine alone, same statement", engine);
        printf("  %-34s %7.3f s   (file %.1f MB)\n", "process page", page, megabytes(page_file));
        printf("  page / engine %.2f   longest main-loop stall %.1f ms (best run; %.1f ms in the worst)\n", page / engine, worst,
               worst_max);
        // The file goes first, because rmdir removes only an empty directory. The temporary
        // directory below is cleared in the same order.
        g_unlink(page_file.c_str());
        g_rmdir(page_dir.c_str());
    } else {
        printf("\n(no display: the process page figure is skipped)\n");
    }
    g_unlink(ours.c_str());
    g_unlink(theirs.c_str());
    g_rmdir(dir);
    g_free(dir);
    return 0;
}
