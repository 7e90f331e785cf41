// Completion metadata host: prefix lookups on hosts of 50k, 200k and 500k members, alone and while
// a writer keeps appending (as the collector does while editors complete).
//
// For each size it prints the p50 / p99 / max latency of the lookups an editor makes: one to three
// typed characters (get_members) and a dotted word such as "public.ord" (the provider's chain:
// by table, then by schema, then by name), and the longest wait for the host's lock seen by an
// exact lookup (which does nothing else under the lock). Goal: p99 under 5 ms at 500k.
//
// With PGHOST/PGPORT/PGUSER set (scripts/bench does), it also times a full collection of a
// 10,000-table schema by the PostgreSQL collector and counts the statements it sent (from the
// server's statement log), then replays those statements with raw libpq (connect, run, read every
// cell) as the anchor and prints the ratio. Goals: a constant number of catalogue statements, and
// the collection within 1.2x the replay.
//
// On that collected host it then times the object search page: the keyword "ord" to the hits in
// its list (at most 21 prefix matches), next to raw libpq running the same prefix query on the
// schema (relname LIKE 'ord%' ... LIMIT 21) over an open connection. Goal: p99 under 10 ms and
// faster than the libpq query.
//
//   bench_datahost [--collection]    (--collection: skip the lookups)
#include <adwaita.h>
#include <gee.h>
#include <libpq-fe.h>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <cstring>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "Interface/IntelliSense/data_host.hpp"
#include "Interface/IntelliSense/data_target.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "Interface/IntelliSense/postgres_collector.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using DataHost = CorvaneInterfaceIntelliSenseDataHost;

const char* const kWords[] = {"order", "customer", "invoice", "product", "account", "payment", "shipment", "stock",
                              "price", "region", "employee", "supplier", "category", "address", "contact", "event",
                              "session", "audit", "ledger", "budget"};
const char* const kColumns[] = {"id", "name", "created_at", "updated_at", "status", "amount", "total", "customer_id",
                                "order_id", "product_id", "quantity", "price", "note", "code", "kind", "owner",
                                "valid_from", "valid_to", "deleted"};
constexpr int kColumnsPerTable = int(G_N_ELEMENTS(kColumns));

void append(DataHost* host, gint8 target, guint category, gint index, const char* schema, const char* entity,
            const char* name, const char* type) {
    auto* m = corvane_interface_intelli_sense_member_detail_new_with_args(target, category, index, "bench", schema,
                                                                           entity, name, type, type, "");
    corvane_interface_intelli_sense_data_host_append(host, m);
    g_object_unref(m);
}

// Schemas "public" and s01..s09, tables named from the word list, 19 columns each, plus key words
// and functions, up to `total` members.
void fill(DataHost* host, int total) {
    char schema[16], tab[64], fn[64];
    for (int k = 0; k < 800; ++k) {
        g_snprintf(fn, sizeof fn, "KW%03d", k);
        append(host, 1, 32, k, "SQL", "", fn, "");
    }
    for (int f = 0; f < 3000; ++f) {
        g_snprintf(fn, sizeof fn, "%s_fn_%d", kWords[f % 20], f);
        append(host, 2, 64, 0, "FUN", "", fn, "int4");
    }
    int made = 3800;
    for (int t = 0; made < total; ++t) {
        if (t % 1000 == 0) g_snprintf(schema, sizeof schema, t == 0 ? "public" : "s%02d", t / 1000);
        g_snprintf(tab, sizeof tab, "%ss_%d", kWords[t % 20], t);
        append(host, 4, 4, 0, schema, "", tab, "BASE TABLE");
        ++made;
        for (int c = 0; c < kColumnsPerTable && made < total; ++c, ++made)
            append(host, 4, 16, c, schema, tab, kColumns[c], "integer");
    }
}

struct Stats {
    std::vector<double> ms;
    void add(Clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    double pct(double p) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
    }
    double max() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

GeeArrayList* new_list() {
    return gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref),
                              g_object_unref, nullptr, nullptr, nullptr);
}

// What the completion provider does for a word: dotted words go by table, then schema, then name.
void provider_lookup(DataHost* host, const std::string& word) {
    GeeArrayList* list = new_list();
    const int limit = 24 * 7;
    auto dot = word.find('.');
    if (dot == std::string::npos) {
        corvane_interface_intelli_sense_data_host_get_members(host, list, word.c_str(), limit);
    } else {
        std::string a = word.substr(0, dot), b = word.substr(dot + 1);
        if (!corvane_interface_intelli_sense_data_host_get_members_by_table(host, list, a.c_str(), b.c_str(), limit) &&
            !corvane_interface_intelli_sense_data_host_get_members_by_schema(host, list, a.c_str(), b.c_str(), limit))
            corvane_interface_intelli_sense_data_host_get_members(host, list, b.c_str(), limit);
    }
    g_object_unref(list);
}

void run(DataHost* host, int size, bool writer) {
    std::atomic<bool> stop{false};
    std::atomic<long> written{0};
    std::thread w;
    if (writer)
        w = std::thread([&] {
            char tab[64];
            for (long t = 0; !stop.load(); ++t) {
                g_snprintf(tab, sizeof tab, "late_%ld", t);
                append(host, 4, 4, 0, "late", "", tab, "BASE TABLE");
                for (int c = 0; c < kColumnsPerTable; ++c) append(host, 4, 16, c, "late", tab, kColumns[c], "integer");
                written += 1 + kColumnsPerTable;
            }
        });
    std::mt19937 rng(7);
    Stats typed[3], dotted, lock_wait;
    const char* dotted_words[] = {"public.ord", "public.", "s03.cust", "orders_0.", "orders_20.cu", "invoices_2.to"};
    const auto start = Clock::now();
    for (int round = 0; round < 400; ++round) {
        for (int len = 1; len <= 3; ++len) {
            const char* word = kWords[rng() % 20];
            std::string prefix(word, size_t(len));
            auto t0 = Clock::now();
            provider_lookup(host, prefix);
            typed[len - 1].add(Clock::now() - t0);
        }
        auto t0 = Clock::now();
        provider_lookup(host, dotted_words[rng() % G_N_ELEMENTS(dotted_words)]);
        dotted.add(Clock::now() - t0);
        t0 = Clock::now();
        corvane_interface_intelli_sense_data_host_get_member_location(host, "public", "orders_0", "absent");
        lock_wait.add(Clock::now() - t0);
    }
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    if (w.joinable()) w.join();
    std::printf("  %7d members, %-14s", size, writer ? "with writer" : "alone");
    for (int i = 0; i < 3; ++i) std::printf("  %d chr p50 %.3f p99 %.3f ms", i + 1, typed[i].pct(0.5), typed[i].pct(0.99));
    std::printf("  dotted p50 %.3f p99 %.3f ms  worst lookup %.3f ms  longest lock wait %.3f ms",
                dotted.pct(0.5), dotted.pct(0.99),
                std::max({typed[0].max(), typed[1].max(), typed[2].max(), dotted.max()}), lock_wait.max());
    if (writer) std::printf("  (writer appended %.0f members/s)", double(written.load()) / secs);
    std::printf("\n");
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool exec_ok(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "  %s: %s", sql.substr(0, 60).c_str(), PQerrorMessage(c));
    PQclear(r);
    return ok;
}

PGconn* connect_to(const char* db) {
    const char* keys[] = {"dbname", nullptr};
    const char* vals[] = {db, nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 1);  // host, port and user from the environment
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "  cannot connect: %s", PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

// The statements the server logged (log_statement = all) after byte `from` of its log.
std::vector<std::string> logged_statements(const std::string& log, std::streamoff from) {
    std::ifstream in(log);
    in.seekg(from);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        for (const char* tag : {"LOG:  statement: ", "LOG:  execute <unnamed>: ", "LOG:  execute "}) {
            auto at = line.find(tag);
            if (at != std::string::npos) {
                out.push_back(line.substr(at + strlen(tag)));
                break;
            }
        }
    }
    return out;
}

// The object search page on the collected host: keyword to hits in its list, next to raw libpq
// running the same prefix query on the schema.
void bench_search_page(DataHost* host, CorvaneBrennicContractsDatabaseIConnection* conn, const char* dbname) {
    if (!gtk_init_check()) {
        std::printf("  search page: skipped (no display)\n");
        return;
    }
    adw_init();
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(conn);
    corvane_interface_intelli_sense_data_host_manager_register_datahost(corvane_interface_intelli_sense_data_host_manager_get_singleton(),
                                                                        corvane_providers_contracts_server_get_uuid(server), host);
    auto* view = corvane_interface_objects_search_view_new();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    corvane_interface_objects_worksheet_initialize(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), conn, dbname, "", "", "");
    const char* keywords[] = {"ord", "cus", "inv"};  // the page keeps its hits when a search repeats
    guint rows = 0;
    // Hidden, the window is not mapped; shown, the column view also lays out and paints the rows in
    // view. Either way the list builds the five cells of a row only for rows it did not have before
    // (the first search); later searches refill the rows it has.
    auto run_searches = [&](Stats& stats) {
        for (int i = 0; i < 300; ++i) {
            const char* keyword = keywords[i % 3];
            auto t0 = Clock::now();
            corvane_interface_objects_search_view_set_keyword(view, keyword);
            corvane_interface_objects_search_view_search(view);
            stats.add(Clock::now() - t0);
            if (i % 3 == 0) rows = g_list_model_get_n_items(G_LIST_MODEL(view->model_search));
            while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        }
    };
    Stats hidden, shown;
    run_searches(hidden);
    gtk_window_present(GTK_WINDOW(window));
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    run_searches(shown);
    PGconn* raw = connect_to(dbname);
    if (!raw) return;
    Stats libpq;
    int raw_rows = 0;
    const char* patterns[] = {"ord%", "cus%", "inv%"};
    for (int i = 0; i < 300; ++i) {
        const char* values[] = {patterns[i % 3]};
        auto t0 = Clock::now();
        PGresult* r = PQexecParams(raw,
                                   "SELECT c.relname, n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relkind IN ('r', 'v', 'p') AND c.relname LIKE $1 ORDER BY c.relname DESC LIMIT 21",
                                   1, nullptr, values, nullptr, nullptr, 0);
        for (int row = 0; row < PQntuples(r); ++row) (void)PQgetvalue(r, row, 0);
        if (i % 3 == 0) raw_rows = PQntuples(r);
        PQclear(r);
        libpq.add(Clock::now() - t0);
    }
    PQfinish(raw);
    std::printf("  search page, keyword to hits in its list (%u hits for \"ord\"): page hidden p50 %.3f p99 %.3f ms;"
                " page shown (row widgets built) p50 %.3f p99 %.3f ms\n",
                rows, hidden.pct(0.5), hidden.pct(0.99), shown.pct(0.5), shown.pct(0.99));
    std::printf("  raw libpq, relname LIKE 'ord%%' ... LIMIT 21 on an open connection (%d rows): p50 %.3f p99 %.3f ms\n", raw_rows,
                libpq.pct(0.5), libpq.pct(0.99));
    if (libpq.pct(0.5) > 0)
        std::printf("  ratio search page / raw libpq (p50): hidden %.2f, shown %.2f\n", hidden.pct(0.5) / libpq.pct(0.5),
                    shown.pct(0.5) / libpq.pct(0.5));
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(corvane_interface_intelli_sense_data_host_manager_get_singleton(),
                                                                        corvane_providers_contracts_server_get_uuid(server));
}

void bench_collection() {
    const char* pghost = g_getenv("PGHOST");
    if (!pghost) {
        std::printf("collection: skipped (no PGHOST; run through scripts/bench)\n");
        return;
    }
    const char* dbname = "corvane_bench_collect";
    const int tables = 10000, columns = 8;
    PGconn* admin = connect_to("postgres");
    if (!admin) return;
    PQsetNoticeProcessor(admin, [](void*, const char*) {}, nullptr);
    exec_ok(admin, std::string("DROP DATABASE IF EXISTS ") + dbname + " WITH (FORCE)");
    if (!exec_ok(admin, std::string("CREATE DATABASE ") + dbname)) return;
    PGconn* setup = connect_to(dbname);
    if (!setup) return;
    auto t0 = Clock::now();
    exec_ok(setup, "CREATE SCHEMA app");
    for (int from = 1; from <= tables; from += 1000)  // a transaction holds a lock per table: go in batches
        exec_ok(setup, "DO $$ BEGIN FOR i IN " + std::to_string(from) + ".." + std::to_string(std::min(tables, from + 999)) +
                           " LOOP EXECUTE format('CREATE TABLE app.%I (id bigint, customer_id int, name varchar(40), "
                           "created_at timestamptz, amount numeric(12,2), note text, tags text[], flag boolean)', "
                           "(ARRAY['orders','customers','invoices','products','accounts','payments','shipments','stock',"
                           "'prices','regions','employees','suppliers','categories','addresses','contacts','events',"
                           "'sessions','audits','ledgers','budgets'])[1 + i % 20] || '_' || i); END LOOP; END $$");
    // Rows just written carry no hint bits yet: whoever reads them first sets them, which costs the
    // first reader several times the later reads. A database in use has long been read; so is this one
    // before either side is timed.
    exec_ok(setup, "VACUUM pg_catalog.pg_class, pg_catalog.pg_attribute, pg_catalog.pg_type, pg_catalog.pg_namespace, "
                   "pg_catalog.pg_proc, pg_catalog.pg_depend, pg_catalog.pg_description, pg_catalog.pg_attrdef");
    PQfinish(setup);
    std::printf("collection: %d tables of %d columns in schema app (made in %.0f ms)\n", tables, columns, ms_since(t0));
    exec_ok(admin, std::string("ALTER DATABASE ") + dbname + " SET log_statement = 'all'");

    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, pghost);
    if (const char* port = g_getenv("PGPORT")) corvane_providers_contracts_server_set_port(server, guint16(atoi(port)));
    corvane_providers_contracts_server_set_username(server, g_getenv("PGUSER") ? g_getenv("PGUSER") : "postgres");
    corvane_providers_contracts_server_set_initial(server, dbname);
    auto* conn = corvane_brennic_supports_database_postgre_sql_connection_new();
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn, server, nullptr, &error)) {
        std::fprintf(stderr, "  cannot open: %s\n", error->message);
        g_error_free(error);
        return;
    }
    const std::string log = std::string(pghost) + "/server.log";
    std::streamoff before = 0;
    {
        std::ifstream in(log, std::ios::ate);
        before = in ? std::streamoff(in.tellg()) : 0;
    }
    // Anonymous memory in use (kB), to tell what the collection takes.
    auto rss_anon = [] {
        std::ifstream f("/proc/self/status");
        std::string line;
        long kb = 0;
        while (std::getline(f, line))
            if (line.rfind("RssAnon:", 0) == 0) kb = atol(line.c_str() + 8);
        return kb;
    };
    // Five rounds, the collector and the replay taking turns; medians are compared (a round's time
    // varies with the server's plan and with fresh memory, by a tenth either way).
    std::vector<std::string> statements;
    std::vector<double> collect_runs, raw_runs;
    DataHost* host = nullptr;
    long rss_taken = 0;
    int app = 0;
    size_t cells = 0;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        if (host) g_object_unref(host);
        host = corvane_interface_intelli_sense_data_host_new(dbname);
        auto* collector = corvane_interface_intelli_sense_postgres_collector_new(nullptr);
        const long rss_before = rss_anon();
        t0 = Clock::now();
        corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector), host, conn, dbname);
        collect_runs.push_back(ms_since(t0));
        if (round == 0) rss_taken = rss_anon() - rss_before;
        g_object_unref(collector);
        if (round == 0) {
            GeeArrayList* list = new_list();
            app = corvane_interface_intelli_sense_data_host_get_members_by_schema(host, list, "app", "", G_MAXINT);
            g_object_unref(list);
            g_usleep(300000);  // let the server write its log
            statements = logged_statements(log, before);
            exec_ok(admin, std::string("ALTER DATABASE ") + dbname + " RESET log_statement");
        }
        // Anchor: the same statements over raw libpq, reading every cell.
        t0 = Clock::now();
        PGconn* raw = connect_to(dbname);
        cells = 0;
        for (const auto& sql : statements) {
            PGresult* r = PQexec(raw, sql.c_str());
            for (int row = 0; row < PQntuples(r); ++row)
                for (int col = 0; col < PQnfields(r); ++col) cells += PQgetvalue(r, row, col)[0] != 0;
            PQclear(r);
        }
        PQfinish(raw);
        raw_runs.push_back(ms_since(t0));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double collect_ms = median(collect_runs), raw_ms = median(raw_runs);
    auto runs = [](const std::vector<double>& v) {
        std::string out;
        for (double ms : v) out += (out.empty() ? "" : " / ") + std::to_string(int(ms + 0.5));
        return out;
    };
    std::printf("  collector: %.0f ms (median of %s), %d members in schema app, %zu statements sent (its connection's own set-up included):\n",
                collect_ms, runs(collect_runs).c_str(), app, statements.size());
    for (const auto& sql : statements) std::printf("    %.90s...\n", sql.c_str());
    std::printf("  anonymous memory taken by the collection (host, rows read, buffers): %ld kB\n", rss_taken);
    std::printf("  raw libpq, same statements (connect, run, read %zu cells): %.0f ms (median of %s)\n", cells, raw_ms,
                runs(raw_runs).c_str());
    std::printf("  ratio collector / raw libpq: %.2f (goal <= 1.2)\n", raw_ms > 0 ? collect_ms / raw_ms : 0.0);

    bench_search_page(host, conn, dbname);

    g_object_unref(host);
    corvane_brennic_contracts_database_iconnection_close(conn);
    g_object_unref(conn);
    g_object_unref(server);
    exec_ok(admin, std::string("DROP DATABASE IF EXISTS ") + dbname + " WITH (FORCE)");
    PQfinish(admin);
}

}  // namespace

int main(int argc, char** argv) {
    // --collection: only the collection and the search page.
    const bool lookups = !(argc > 1 && std::strcmp(argv[1], "--collection") == 0);
    if (lookups) std::printf("datahost: completion lookups (limit 168, as the provider asks)\n");
    for (int size : {50000, 200000, 500000}) {
        if (!lookups) break;
        DataHost* host = corvane_interface_intelli_sense_data_host_new("bench");
        auto t0 = Clock::now();
        fill(host, size);
        std::printf("  fill of %d members: %.0f ms\n", size, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        run(host, size, false);
        run(host, size, true);
        g_object_unref(host);
    }
    bench_collection();
    return 0;
}
