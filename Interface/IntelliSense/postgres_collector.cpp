#include "Interface/IntelliSense/postgres_collector.hpp"

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/IntelliSense/data_target.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "Providers/Contracts/idata_reader.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_reader.hpp"

using PostgresCollector = CorvaneInterfaceIntelliSensePostgresCollector;
using CollectorBase = CorvaneInterfaceIntelliSenseCollectorBase;
using DataHost = CorvaneInterfaceIntelliSenseDataHost;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using TableModel = CorvaneProvidersContractsTableModel;
using corvane::Ref;

namespace {

// Every function with its return type; overloads (and same-named functions of several schemas)
// become one member whose signature lists each distinct form on a line of its own.
constexpr const char* kFunctions =
    "SELECT proname, (array_agg(rettype ORDER BY args, signature))[1], "
    "string_agg(signature, E'\\n' ORDER BY args, signature) "
    "FROM (SELECT DISTINCT p.proname, t.typname AS rettype, pg_catalog.oidvectortypes(p.proargtypes) AS args, "
    "t.typname || ' ' || p.proname || '(' || pg_catalog.oidvectortypes(p.proargtypes) || ')' AS signature "
    "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_type t ON p.prorettype = t.oid) f "
    "GROUP BY proname ORDER BY proname";

// The schemas the user may see (as information_schema.schemata shows them) of the database $1.
constexpr const char* kSchemas =
    "SELECT n.nspname FROM pg_catalog.pg_namespace n "
    "WHERE pg_catalog.current_database() = $1 "
    "AND (pg_catalog.pg_has_role(n.nspowner, 'USAGE') OR pg_catalog.has_schema_privilege(n.oid, 'CREATE, USAGE')) "
    "ORDER BY n.nspname";

// The relations of those schemas that information_schema.tables shows, and materialized views,
// with the table type that view reports. They read the connection's own database, so they take no
// outside text at all.
#define CORVANE_VISIBLE_RELATIONS                                                                                      \
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "                             \
    "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') "                                                                    \
    "AND NOT pg_catalog.pg_is_other_temp_schema(n.oid) "                                                               \
    "AND (pg_catalog.pg_has_role(n.nspowner, 'USAGE') OR pg_catalog.has_schema_privilege(n.oid, 'CREATE, USAGE')) "    \
    "AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') "                                                                \
    "OR pg_catalog.has_table_privilege(c.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') "       \
    "OR pg_catalog.has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, REFERENCES')) "

constexpr const char* kTables =
    "SELECT c.relname, n.nspname, "
    "CASE WHEN n.oid = pg_catalog.pg_my_temp_schema() THEN 'LOCAL TEMPORARY' "
    "WHEN c.relkind IN ('r', 'p') THEN 'BASE TABLE' WHEN c.relkind = 'v' THEN 'VIEW' "
    "WHEN c.relkind = 'm' THEN 'MATERIALIZED VIEW' ELSE 'FOREIGN' END "
    CORVANE_VISIBLE_RELATIONS
    "ORDER BY n.nspname, c.relname";

// Every column of those relations in ordinal order, with data_type and udt_name worked out as
// information_schema.columns does.
constexpr const char* kColumns =
    "SELECT a.attname, "
    "CASE WHEN t.typtype = 'd' THEN "
    "CASE WHEN bt.typelem <> 0 AND bt.typlen = -1 THEN 'ARRAY' "
    "WHEN nbt.nspname = 'pg_catalog' THEN pg_catalog.format_type(t.typbasetype, NULL) ELSE 'USER-DEFINED' END "
    "ELSE CASE WHEN t.typelem <> 0 AND t.typlen = -1 THEN 'ARRAY' "
    "WHEN nt.nspname = 'pg_catalog' THEN pg_catalog.format_type(a.atttypid, NULL) ELSE 'USER-DEFINED' END END, "
    "COALESCE(bt.typname, t.typname), n.nspname, c.relname "
    "FROM pg_catalog.pg_attribute a "
    "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    "JOIN pg_catalog.pg_namespace nt ON nt.oid = t.typnamespace "
    "LEFT JOIN (pg_catalog.pg_type bt JOIN pg_catalog.pg_namespace nbt ON nbt.oid = bt.typnamespace) "
    "ON t.typtype = 'd' AND t.typbasetype = bt.oid "
    "WHERE a.attnum > 0 AND NOT a.attisdropped "
    "AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') "
    "OR pg_catalog.has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
    "AND c.oid IN (SELECT c.oid " CORVANE_VISIBLE_RELATIONS ") "
    "ORDER BY n.nspname, c.relname, a.attnum";
#undef CORVANE_VISIBLE_RELATIONS

}  // namespace

struct _CorvaneInterfaceIntelliSensePostgresCollector {
    CorvaneInterfaceIntelliSenseCollectorBase parent_instance;
};

struct CorvaneInterfaceIntelliSensePostgresCollectorPrivate {
    Ref<Connection> own;                                          // the catalogue connection of a running collect()
    bool reads_given = false;  // the given connection is the collection's own: no other is opened
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);  // the given connection closed
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSensePostgresCollector, corvane_interface_intelli_sense_postgres_collector,
                           CORVANE_INTERFACE_INTELLI_SENSE_TYPE_COLLECTOR_BASE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSensePostgresCollector, corvane_interface_intelli_sense_postgres_collector)

namespace {

bool is_open(Connection* c) {
    return corvane_brennic_contracts_database_iconnection_get_status(c) == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED;
}

// Where the catalogue is read: the collector's own connection while collect() runs, otherwise the
// connection given.
Connection* catalogue(PostgresCollector* self, Connection* given) {
    return priv(self)->own ? priv(self)->own.get() : given;
}

// The collection goes on while the given connection (and the catalogue connection) are open. A
// closed connection is an ordinary event, so it is only noted in the debug log.
bool alive(PostgresCollector* self, Connection* given, const char* step) {
    if (!priv(self)->stop->load() && is_open(given) && is_open(catalogue(self, given))) return true;
    corvane_debug("completion metadata: the connection is not open, %s stops", step);
    return false;
}

// A catalogue statement failed. One that a close of its connection ended (the collection stopped:
// an ordinary event) is only noted in the debug log.
void report_failure(Connection* db, const char* failure, const char* message) {
    if (is_open(db)) corvane_warning("%s: %s", failure, message);
    else corvane_debug("completion metadata: %s: %s", failure, message);
}

// Runs one catalogue statement with its parameters (the database name) and gives its rows.
Ref<TableModel> query(Connection* db, const char* sql, const char* database, const char* failure) {
    GPtrArray* params = g_ptr_array_new();
    if (database) g_ptr_array_add(params, const_cast<char*>(database));
    gint count = 0;
    corvane::Error error;
    GObject** results = corvane_brennic_contracts_database_iconnection_execute(db, sql, database ? params : nullptr,
                                                                              &count, error.out());
    g_ptr_array_unref(params);
    Ref<TableModel> model;
    if (!results) {
        report_failure(db, failure, error ? error->message : "");
        return model;
    }
    for (gint i = 0; i < count; ++i) {
        if (!model && CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(results[i]))
            model = corvane::retain(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(results[i]));
        g_object_unref(results[i]);
    }
    g_free(results);
    if (!model) corvane_warning("%s: %s", failure, "no rows were returned");
    return model;
}

guint rows_of(TableModel* model) { return g_list_model_get_n_items(G_LIST_MODEL(model)); }

// One cell as text; a database NULL reads as "".
std::string cell(TableModel* model, gint col, guint row) {
    auto* value = corvane_providers_contracts_table_model_get_value_at(model, col, gint(row));
    if (!value) return {};
    gchar* text = corvane_providers_contracts_value_object_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return out;
}

// Records on their way to the host, a few thousand at a time (the host files a batch in name order,
// which is much quicker than one by one). The collection's thread makes them ready (RecordMaker) and
// a thread of the batch's own files them, in order, while the collection reads on and the server
// runs the next statement; finish() (or the end of the batch) hands over what is left and waits until
// all is filed. Nothing more is filed once the collection stopped (the connection closed).
//
// The texts of a record are copied when it is made ready: they must stay until the next flush() (or
// finish()). Texts that would not can be kept by the batch until then (own()).
class Batch {
public:
    // `going` tells whether the collection goes on; it is asked again right before each hand-over
    // is filed, on the filing thread, under the host's lock.
    Batch(DataHost* host, const char* database, std::function<bool()> going)
        : maker_(host), database_(database), going_(std::move(going)) {}
    Batch(const Batch&) = delete;
    ~Batch() { finish(); }

    // A record; a null `comment` stands for the name and the signature joined by a space.
    void add(gint8 target, guint category, gint index, const char* schema, const char* entity, const char* name,
             const char* type_name, const char* signature, const char* comment) {
        rows_.push_back({target, category, index, {schema, entity, name, type_name, signature, comment}});
        if (rows_.size() >= kRows) hand_over();
    }
    // A copy of `text` that stays until the next flush().
    const char* own(std::string text) { return owned_.emplace_back(std::move(text)).c_str(); }
    // Makes ready what was added and hands it to the filing thread.
    void flush() {
        hand_over();
        owned_.clear();
    }
    // Hands over what is left and waits until every record handed over is filed (or dropped, once
    // the collection stopped).
    void finish() {
        flush();
        if (!filer_.joinable()) return;
        {
            std::lock_guard guard(lock_);
            ended_ = true;
        }
        wake_.notify_one();
        filer_.join();
    }

private:
    static constexpr size_t kRows = 4096;
    static constexpr size_t kQueued = 3;
    struct Row {
        gint8 target;
        guint category;
        gint index;
        const char* text[6];  // schema, entity, name, type name, signature, comment
    };

    // Makes the rows ready and hands them to the filing thread (a few hand-overs wait at most).
    void hand_over() {
        if (rows_.empty()) return;
        comments_.clear();
        at_.clear();
        for (const Row& r : rows_) {
            if (r.text[5]) continue;
            at_.push_back(comments_.size());
            comments_.append(r.text[2]).append(" ").append(r.text[4]).push_back('\0');
        }
        records_.clear();
        size_t joined = 0;
        for (const Row& r : rows_)
            records_.push_back({r.target, r.category, r.index, database_, r.text[0], r.text[1], r.text[2], r.text[3], r.text[4],
                                r.text[5] ? r.text[5] : comments_.c_str() + at_[joined++]});
        rows_.clear();
        auto made = maker_.make(records_.data(), guint(records_.size()));
        {
            std::unique_lock guard(lock_);
            room_.wait(guard, [&] { return queue_.size() < kQueued; });
            queue_.push_back(std::move(made));
        }
        if (filer_.joinable()) wake_.notify_one();
        else filer_ = std::thread([this] { file(); });
    }
    void file() {
        bool going = true;
        for (;;) {
            corvane::intellisense::MadeRecordsPtr made;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [&] { return !queue_.empty() || ended_; });
                if (queue_.empty()) return;
                made = std::move(queue_.front());
                queue_.pop_front();
            }
            room_.notify_one();
            // Nothing is filed once the collection stopped (asked under the host's lock, so a lookup
            // made after the stop sees all there will be).
            if (going)
                going = maker_.file_if(std::move(made),
                                       [](gpointer going) { return gboolean((*static_cast<std::function<bool()>*>(going))()); },
                                       &going_);
        }
    }

    corvane::intellisense::RecordMaker maker_;
    const char* database_;
    std::function<bool()> going_;
    std::vector<Row> rows_;              // added, not yet made ready
    std::vector<CorvaneInterfaceIntelliSenseMemberRecord> records_;
    std::string comments_;               // the joined ones, each followed by a NUL
    std::vector<size_t> at_;
    std::deque<std::string> owned_;      // texts kept until they are made ready
    std::mutex lock_;                    // guards what follows
    std::condition_variable wake_;       // the filing thread: something to file, or the end
    std::condition_variable room_;       // hand_over(): room in the queue
    std::deque<corvane::intellisense::MadeRecordsPtr> queue_;  // made ready, not yet filed
    bool ended_ = false;
    std::thread filer_;
};

// Runs a statement without parameters and hands each row's cells to `row` (which returns false to
// stop) as texts that stay until the rows added to `batch` are flushed, which is done before the
// reader goes; a database NULL reads as "".
template <typename Row>
void each_row(Batch& batch, Connection* db, const char* sql, const char* failure, guint16 columns, Row&& row) {
    corvane::Error error;
    Ref<CorvaneProvidersContractsIDataReader> reader =
        corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_reader(db, sql, error.out()));
    if (!reader) {
        report_failure(db, failure, error ? error->message : "");
        return;
    }
    // A PostgreSQL reader's texts are used where libpq keeps them; others are copied.
    auto* pg = CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_READER(reader.get())
                   ? CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_READER(reader.get())
                   : nullptr;
    std::vector<const char*> cells(columns);
    while (corvane_providers_contracts_idata_reader_read(reader.get(), error.out())) {
        for (guint16 c = 0; c < columns; ++c) {
            const char* text = nullptr;
            if (pg) {
                text = corvane::dravon::postgre_sql_reader_peek_text(pg, c, nullptr);
            } else if (gchar* copy = corvane_providers_contracts_idata_reader_get_string(reader.get(), c, nullptr)) {
                text = batch.own(copy);
                g_free(copy);
            }
            cells[c] = text ? text : "";
        }
        if (!row(cells)) break;
    }
    if (error) report_failure(db, failure, error->message);
    batch.flush();
    corvane_providers_contracts_idata_reader_close(reader.get(), nullptr);
}

// Whether the collection goes on, asked for each row: a closed connection shows at once through the
// stop flag, the connections' own state is read every few hundred rows.
class RowCheck {
public:
    RowCheck(PostgresCollector* self, Connection* given, const char* step) : self_(self), given_(given), step_(step) {}
    bool operator()() {
        if (++rows_ % 256 != 0 && !priv(self_)->stop->load()) return true;
        return alive(self_, given_, step_);
    }

private:
    PostgresCollector* self_;
    Connection* given_;
    const char* step_;
    guint rows_ = 0;
};

constexpr gint8 kStandard = CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STANDARD;
constexpr gint8 kStructure = CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE;

}  // namespace

static void real_collect(CollectorBase* base, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_POSTGRES_COLLECTOR(base);
    auto* p = priv(self);
    if (!is_open(connection)) {
        corvane_debug("completion metadata: the connection is not open, nothing is collected");
        return;
    }
    p->stop = std::make_shared<std::atomic<bool>>(false);
    gulong watch = corvane::on(connection, "closed", [stop = p->stop](Connection*) { stop->store(true); });

    if (p->reads_given) {
        // Opened for this collection alone, by the caller, who closes it.
        p->own = corvane::retain(connection);
    } else {
        // A connection of our own to the same profile, with the user's network settings.
        Ref<Connection> own = corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
        Ref<CorvaneBrennicContractsSettingUserSetting> settings = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
        GObject* network = settings ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_network(settings.get())) : nullptr;
        corvane::Error error;
        if (corvane_brennic_contracts_database_iconnection_open(own.get(), corvane_brennic_contracts_database_iconnection_get_server(connection),
                                                                network, error.out()) && is_open(own.get())) {
            p->own = own;
        } else {
            corvane_warning("Collect schema data failed: %s", error ? error->message : "the connection did not open");
        }
    }
    // Key words need no server; the catalogue steps run only over our own connection.
    if (p->own) {
        CORVANE_INTERFACE_INTELLI_SENSE_COLLECTOR_BASE_CLASS(corvane_interface_intelli_sense_postgres_collector_parent_class)
            ->collect(base, host, connection, database);
    } else if (!p->stop->load()) {
        corvane_interface_intelli_sense_collector_base_collect_keywords(base, host, connection, database);
    }
    g_signal_handler_disconnect(connection, watch);
    if (p->own && !p->reads_given) corvane_brennic_contracts_database_iconnection_close(p->own.get());
    p->own.reset();
}

static void real_collect_functions(CollectorBase* base, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_POSTGRES_COLLECTOR(base);
    if (!alive(self, connection, "the functions")) return;
    Batch batch(host, database, [=] { return alive(self, connection, "the functions"); });
    RowCheck going(self, connection, "the functions");
    each_row(batch, catalogue(self, connection), kFunctions, "Collect schema data failed", 3, [&](const std::vector<const char*>& c) {
        if (!going()) return false;
        batch.add(kStandard, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, 0, "FUN", "", c[0], c[1], c[2], c[2]);
        return true;
    });
}

static void real_collect_tables(CollectorBase* base, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_POSTGRES_COLLECTOR(base);
    Connection* db = catalogue(self, connection);
    Batch batch(host, database, [=] { return alive(self, connection, "the structure"); });

    // Schemas. The database is checked here, as a parameter: a name that is not the connection's
    // database gives no schema, and then no structure is collected.
    if (!alive(self, connection, "the schemas")) return;
    if (Ref<TableModel> rows = query(db, kSchemas, database, "Collect schema data failed")) {
        const guint n = rows_of(rows.get());
        if (n == 0) return;
        for (guint r = 0; r < n; ++r) {
            const char* name = batch.own(cell(rows.get(), 0, r));
            if (!alive(self, connection, "the schemas")) return;
            batch.add(kStructure, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_SCHEMA, 0, "", "", name, "SCHEMA", name, name);
        }
    }

    // Tables, views and the other relations, by schema and name.
    if (!alive(self, connection, "the tables")) return;
    RowCheck tables_going(self, connection, "the tables");
    each_row(batch, db, kTables, "Collect table/view name data failed", 3, [&](const std::vector<const char*>& c) {
        if (!tables_going()) return false;
        batch.add(kStructure, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, 0, c[1], "", c[0], c[2], c[0], c[0]);
        return true;
    });

    // Columns, table by table in ordinal order.
    if (!alive(self, connection, "the columns")) return;
    const char* schema = nullptr;
    const char* table = nullptr;
    gint index = 0;
    RowCheck columns_going(self, connection, "the columns");
    each_row(batch, db, kColumns, "Collect column data failed", 5, [&](const std::vector<const char*>& c) {
        if (!schema || strcmp(c[3], schema) != 0 || strcmp(c[4], table) != 0) {
            schema = c[3];
            table = c[4];
            index = 0;
        }
        if (!columns_going()) return false;
        // The comment is the name and the type joined by a space.
        batch.add(kStructure, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, index++, schema, table, c[0], c[1], c[2],
                  nullptr);
        return true;
    });
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_INTELLI_SENSE_POSTGRES_COLLECTOR(obj)));
    G_OBJECT_CLASS(corvane_interface_intelli_sense_postgres_collector_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_postgres_collector_class_init(CorvaneInterfaceIntelliSensePostgresCollectorClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* base = CORVANE_INTERFACE_INTELLI_SENSE_COLLECTOR_BASE_CLASS(klass);
    base->collect = real_collect;
    base->collect_functions = real_collect_functions;
    base->collect_tables = real_collect_tables;
}

static void corvane_interface_intelli_sense_postgres_collector_init(PostgresCollector* self) {
    corvane::priv_construct(priv(self));
}

PostgresCollector* corvane_interface_intelli_sense_postgres_collector_new(CorvaneInterfaceIntelliSenseVendorSetting* vendor) {
    return CORVANE_INTERFACE_INTELLI_SENSE_POSTGRES_COLLECTOR(
        corvane_interface_intelli_sense_collector_base_construct(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_POSTGRES_COLLECTOR, vendor));
}

void corvane_interface_intelli_sense_postgres_collector_set_reads_given(PostgresCollector* self, gboolean reads_given) {
    g_return_if_fail(CORVANE_INTERFACE_INTELLI_SENSE_IS_POSTGRES_COLLECTOR(self));
    priv(self)->reads_given = reads_given;
}
