// The structure synchroniser next to pg_dump, in the same run: a schema "many" of 20,000 tables (a
// few columns and a primary key each; an index on every 10th, a trigger on every 20th, a foreign key
// to the table before it on every 5th) is compared with an empty schema of another database, and the
// script that makes the target match is written (`preview`, then `generate`, in a child process, as
// the structure synchronisation's pages ask for them). The anchor is `pg_dump -s -n many` of the same
// schema. Both take turns three times; the ratio printed is the median of the three pairs' ratios
// (the best pair's beside it), since other work on the machine slows either side of a pair alike.
// BENCH_TABLES sets another number of tables.
// Needs PGHOST/PGPORT/PGUSER (scripts/bench sets them for its disposable server).
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Providers/Contracts/server.hpp"

#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* env(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

void exec(const std::string& db, const std::string& sql) {
    const char* keys[] = {"dbname", "options", nullptr};
    const char* vals[] = {db.c_str(), "-c client_min_messages=warning", nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "connect: %s", PQerrorMessage(c));
        exit(2);
    }
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
        exit(2);
    }
    PQclear(r);
    PQfinish(c);
}

double now_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

CorvaneBrennicContractsDatabaseIConnection* open_on(const char* database) {
    auto* server = corvane_providers_contracts_server_new_with_provider("PostgreSQL");
    corvane_providers_contracts_server_set_host(server, env("PGHOST", ""));
    corvane_providers_contracts_server_set_port(server, guint16(atoi(env("PGPORT", "0"))));
    corvane_providers_contracts_server_set_username(server, env("PGUSER", ""));
    corvane_providers_contracts_server_set_initial(server, database);
    auto* conn = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new());
    GError* error = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_open(conn, server, nullptr, &error)) {
        fprintf(stderr, "open: %s\n", error->message);
        exit(2);
    }
    g_object_unref(server);
    return conn;
}

// The child: the comparison of "many" in `source` with "many" in `target`, and the script of every
// object; prints its own timings, the number of compared tables and of statements.
int run_ours(const char* source, const char* target) {
    namespace meta = corvane::brennic::meta;
    auto* options = gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    meta::map_set(options, "OPTION|SOURCE|DATABASE", source);
    meta::map_set(options, "OPTION|SOURCE|SCHEMA", "many");
    meta::map_set(options, "OPTION|TARGET|DATABASE", target);
    meta::map_set(options, "OPTION|TARGET|SCHEMA", "many");
    auto* a = open_on(source);
    auto* b = open_on(target);
    auto* sync = corvane_brennic_transform_structure_synchronizer_new(options);
    corvane_brennic_transform_structure_synchronizer_set_server_source(sync, a);
    corvane_brennic_transform_structure_synchronizer_set_server_target(sync, b);
    GError* error = nullptr;
    double t0 = now_s();
    GObject* compared = corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync), &error);
    const double t_preview = now_s() - t0;
    if (!compared) {
        fprintf(stderr, "preview: %s\n", error->message);
        return 1;
    }
    // Every compared object ticked, as the user would tick them all.
    GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(compared));
    const int n_tables = meta::size_of(tables);
    for (GeeArrayList* list : {tables, corvane_brennic_meta_model_meta_schema_get_views(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(compared)),
                               corvane_brennic_meta_model_meta_schema_get_functions(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(compared))})
        for (gint i = 0, n = meta::size_of(list); i < n; i++) {
            auto* object = CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta::item_at(list, i));
            gchar* nick = corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(object));
            const std::string key = std::string("OPTION|") + nick + "|" + corvane_brennic_meta_model_meta_object_get_name(object);
            g_free(nick);
            meta::map_set(options, key.c_str(), "ticked");
        }
    t0 = now_s();
    GeeArrayList* script = corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync), &error);
    const double t_generate = now_s() - t0;
    if (!script) {
        fprintf(stderr, "generate: %s\n", error->message);
        return 1;
    }
    printf("%.6f %.6f %d %d\n", t_preview, t_generate, n_tables, meta::size_of(script));
    g_object_unref(script);
    g_object_unref(compared);
    g_object_unref(sync);
    corvane_brennic_contracts_database_iconnection_close(a);
    corvane_brennic_contracts_database_iconnection_close(b);
    g_object_unref(a);
    g_object_unref(b);
    g_object_unref(options);
    return 0;
}

struct Figures {
    double seconds = 0;
    std::string out;
};

// Runs a child, its standard output captured (or thrown away); its wall time.
Figures measure(const std::vector<std::string>& args, bool keep_output) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) exit(2);
    const double t0 = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fd[1], 1);
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_fd[1]);
    Figures f;
    char buffer[65536];
    ssize_t n;
    while ((n = read(pipe_fd[0], buffer, sizeof buffer)) > 0)
        if (keep_output) f.out.append(buffer, size_t(n));
    close(pipe_fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    f.seconds = now_s() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        exit(2);
    }
    return f;
}

// The schema of the comparison, made in slices of 500 tables (one transaction for all would need
// a lock per table at once).
void make_schema(const std::string& db, int tables) {
    exec(db, "CREATE SCHEMA many");
    exec(db, "CREATE FUNCTION many.touch() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN NEW.qty := coalesce(NEW.qty, 0); RETURN NEW; END$$");
    for (int first = 1; first <= tables; first += 500) {
        const int last = std::min(tables, first + 499);
        exec(db, "DO $$ DECLARE i int; BEGIN FOR i IN " + std::to_string(first) + ".." + std::to_string(last) + " LOOP "
                 "EXECUTE format('CREATE TABLE many.t%s (id int PRIMARY KEY, name text NOT NULL, qty int DEFAULT 0, "
                 "created timestamptz DEFAULT now(), parent int)', i); "
                 "IF i % 10 = 0 THEN EXECUTE format('CREATE INDEX t%s_name ON many.t%s (name)', i, i); END IF; "
                 "IF i % 20 = 0 THEN EXECUTE format('CREATE TRIGGER t%s_touch BEFORE INSERT ON many.t%s FOR EACH ROW "
                 "EXECUTE FUNCTION many.touch()', i, i); END IF; "
                 "IF i % 5 = 0 THEN EXECUTE format('ALTER TABLE many.t%s ADD FOREIGN KEY (parent) REFERENCES many.t%s (id)', i, i - 1); "
                 "END IF; END LOOP; END $$");
    }
    exec(db, "ANALYZE");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--compare") == 0) return run_ours(argv[2], argv[3]);

    const int tables = std::max(1, atoi(env("BENCH_TABLES", "20000")));
    const std::string source = "bench_structure_source", target = "bench_structure_target";
    for (const auto& db : {source, target}) {
        exec("postgres", "DROP DATABASE IF EXISTS " + db);
        exec("postgres", "CREATE DATABASE " + db);
    }
    double t0 = now_s();
    make_schema(source, tables);
    exec(target, "CREATE SCHEMA many");
    printf("structure_sync: %d tables made in %.1f s; ratio = our compare and script / pg_dump -s -n many (goal: at most 1.3)\n", tables,
           now_s() - t0);

    std::vector<double> ratios, dumps, ours;
    std::string figures;
    for (int turn = 0; turn < 3; turn++) {
        Figures dump = measure({"pg_dump", "-s", "-n", "many", "-d", source}, false);
        Figures compare = measure({argv[0], "--compare", source, target}, true);
        double t_preview = 0, t_generate = 0;
        int compared = 0, statements = 0;
        sscanf(compare.out.c_str(), "%lf %lf %d %d", &t_preview, &t_generate, &compared, &statements);
        if (compared != tables) {
            fprintf(stderr, "compared %d tables of %d\n", compared, tables);
            return 2;
        }
        printf("  turn %d: pg_dump %.3f s, ours %.3f s (preview %.3f s, generate %.3f s, %d statements), ratio %.2f\n", turn + 1,
               dump.seconds, compare.seconds, t_preview, t_generate, statements, compare.seconds / dump.seconds);
        fflush(stdout);
        ratios.push_back(compare.seconds / dump.seconds);
        dumps.push_back(dump.seconds);
        ours.push_back(compare.seconds);
    }
    printf("  best: pg_dump %.3f s, ours %.3f s (ratio of the bests %.2f)\n", *std::min_element(dumps.begin(), dumps.end()),
           *std::min_element(ours.begin(), ours.end()),
           *std::min_element(ours.begin(), ours.end()) / *std::min_element(dumps.begin(), dumps.end()));
    printf("structure compare of %d tables: ratio b/a %.2f\n", tables, median(ratios));
    for (const auto& db : {source, target}) exec("postgres", "DROP DATABASE IF EXISTS " + db);
    return 0;
}
