#include "Providers/Supports/PostgreSQL/postgre_sql_provider.hpp"

#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_type.hpp"
#include "Providers/Contracts/value_uint64.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_reader.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_copy.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <vector>

using Self = CorvaneProvidersSupportsPostgreSQLProvider;
using Provider = CorvaneProvidersContractsIProvider;
using ValueObject = CorvaneProvidersContractsValueObject;
using TableModel = CorvaneProvidersContractsTableModel;
using corvane::Ref;

struct _CorvaneProvidersSupportsPostgreSQLProvider {
    GObject parent_instance;
};

// What a cancel request needs, made while the connection opened; it outlives the connection for a
// request still on its way.
struct CancelHandle {
    PGcancel* cancel;
    explicit CancelHandle(PGcancel* c) : cancel(c) {}
    ~CancelHandle() {
        if (cancel) PQfreeCancel(cancel);
    }
    CancelHandle(const CancelHandle&) = delete;
    CancelHandle& operator=(const CancelHandle&) = delete;
};

struct CorvaneProvidersSupportsPostgreSQLProviderPrivate {
    PGconn* connection = nullptr;
    GRecMutex lock;
    // The connection state as last seen under the lock, for readers that must not wait for it.
    std::atomic<bool> opened{false};
    // Seconds libpq waits for a server to answer while connecting (0: no limit).
    std::atomic<guint> connect_timeout{corvane::dravon::kDefaultConnectTimeout};
    // Guards `cancel` only, so a cancel request never waits for the statement it cancels.
    std::mutex cancel_lock;
    std::shared_ptr<CancelHandle> cancel;
    // Where the server's notices and warnings go while a batch streams (under the lock); they are
    // dropped at other times.
    corvane::dravon::StatementSink* notices = nullptr;
    // The session's monetary format, read when it opened (under the lock): the decimals of its
    // currency (-1: not known) and its decimal mark; `money_stale` once a statement may have changed it.
    int money_scale = -1;
    char money_mark = '.';
    std::string money_group;  // the mark between groups of digits in its money output ("" when not known)
    bool money_stale = false;
};

enum { PROP_0, PROP_IS_OPENED };

static void iprovider_iface_init(CorvaneProvidersContractsIProviderInterface* iface);
static void ipostgre_sql_error_iface_init(CorvaneProvidersSupportsIPostgreSQLErrorInterface*) {}

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersSupportsPostgreSQLProvider, corvane_providers_supports_postgre_sql_provider,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersSupportsPostgreSQLProvider)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IPROVIDER, iprovider_iface_init)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_SUPPORTS_TYPE_IPOSTGRE_SQL_ERROR,
                                              ipostgre_sql_error_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersSupportsPostgreSQLProvider, corvane_providers_supports_postgre_sql_provider)

#define SELF(p) CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_PROVIDER(p)
#define ERROR_IFACE(p) CORVANE_PROVIDERS_SUPPORTS_IPOSTGRE_SQL_ERROR(p)
#define VO(p) reinterpret_cast<ValueObject*>(p)

namespace {

GQuark domain() { return CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR; }

bool status_ok(PGconn* conn) { return conn && PQstatus(conn) == CONNECTION_OK && PQsocket(conn) >= 0; }

// After a failure libpq raised itself (no SQLSTATE: the server never answered), reads what is
// pending, so that a connection the server dropped is seen as lost: after a failed write libpq still
// reports it open until it next reads.
void notice_loss(PGconn* conn, PGresult* result) {
    if (conn && PQstatus(conn) == CONNECTION_OK && (!result || !PQresultErrorField(result, PG_DIAG_SQLSTATE))) PQconsumeInput(conn);
}

// Holds the provider's lock for a scope; on leaving, records the connection state it leaves behind.
class Locked {
public:
    explicit Locked(Self* self) : p_(priv(self)) { g_rec_mutex_lock(&p_->lock); }
    ~Locked() {
        p_->opened = status_ok(p_->connection);
        g_rec_mutex_unlock(&p_->lock);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
private:
    CorvaneProvidersSupportsPostgreSQLProviderPrivate* p_;
};

bool empty(const char* s) { return !s || !*s; }

// The connection parameters of a profile, as keywords and values: nothing is pasted into a connection
// string, so names, passwords and file names reach libpq exactly as the profile holds them.
struct Params {
    std::vector<std::string> keys, values;
    void add(const char* key, const char* value) {
        keys.emplace_back(key);
        values.emplace_back(value);
    }
    void add_if(const char* key, const char* value) {
        if (!empty(value)) add(key, value);
    }
};

Params connection_params(CorvaneProvidersContractsServer* server, guint connect_timeout) {
    Params p;
    p.add_if("host", corvane_providers_contracts_server_get_host(server));
    const guint port = corvane_providers_contracts_server_get_port(server);
    if (port != 0) p.add("port", std::to_string(port).c_str());
    p.add_if("user", corvane_providers_contracts_server_get_username(server));
    p.add_if("password", corvane_providers_contracts_server_get_password(server));
    p.add_if("dbname", corvane_providers_contracts_server_get_initial(server));
    if (corvane_providers_contracts_server_get_ssl_using(server)) {
        const char* mode = corvane_providers_contracts_server_get_ssl_mode(server);
        p.add("sslmode", empty(mode) ? "require" : mode);
        p.add_if("sslrootcert", corvane_providers_contracts_server_get_ssl_ca_file(server));
        p.add_if("sslcert", corvane_providers_contracts_server_get_ssl_cert_file(server));
        p.add_if("sslkey", corvane_providers_contracts_server_get_ssl_key_file(server));
        p.add_if("sslpassword", corvane_providers_contracts_server_get_ssl_password(server));
    } else {
        p.add("sslmode", "disable");
    }
    // A host that takes the connection and never answers ends the open after this many seconds.
    if (connect_timeout > 0) p.add("connect_timeout", std::to_string(connect_timeout).c_str());
    // Cells are read as UTF-8 text, in the one text form of each type whatever the database's or the
    // role's own settings say: dates in the ISO order the reader parses, intervals as the postgres
    // style writes them, floating numbers with every digit that reads back as the same number, bytea
    // in the hexadecimal form.
    p.add("client_encoding", "UTF8");
    p.add("options", corvane::dravon::kSessionOptions);
    return p;
}

// ---- Results -----------------------------------------------------------------------------------

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool tuples(ExecStatusType s) { return s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE; }

// The error of a failed result, or of a call that gave none.
bool check_result(Self* self, PGconn* conn, PGresult* result, GError** error) {
    if (!result) {
        const char* message = conn ? PQerrorMessage(conn) : nullptr;
        g_set_error_literal(error, domain(), -2, message && *message ? message : _("Not connected."));
        notice_loss(conn, nullptr);
        return false;
    }
    if (corvane_providers_supports_ipostgre_sql_error_raise_error_result(ERROR_IFACE(self), result, error)) return true;
    notice_loss(conn, result);
    return false;
}

// Ends a COPY that a statement started, so the connection stays usable; the copy fails.
void end_copy(PGconn* conn, ExecStatusType status) {
    if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
        PQputCopyEnd(conn, "COPY is not supported here");
    } else if (status == PGRES_COPY_OUT) {
        char* buf = nullptr;
        while (PQgetCopyData(conn, &buf, 0) > 0) PQfreemem(buf);
    }
}

Result exec(Self* self, const char* sql, GError** error) {
    PGconn* conn = priv(self)->connection;
    Result r(conn ? PQexec(conn, sql) : nullptr);
    if (!check_result(self, conn, r.get(), error)) {
        if (r) {
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
                end_copy(conn, status);
                while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
            }
        }
        return nullptr;
    }
    return r;
}

gint64 command_count(PGresult* r) {
    const char* n = PQcmdTuples(r);
    return empty(n) ? 0 : g_ascii_strtoll(n, nullptr, 10);
}

// ---- Table models straight from results -----------------------------------------------------------

struct ColumnType {
    guint32 oid;
    int fmod;
    int money_scale;
};

CorvaneProvidersContractsIValue* materialize(gpointer data, CorvaneProvidersContractsDataType, const char* raw,
                                             int len) {
    auto* type = static_cast<ColumnType*>(data);
    return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane::dravon::pg_cell_value(type->oid, type->fmod, raw, len, type->money_scale));
}

// Reads the session's monetary format: the decimals of its currency (the scale money has as numeric)
// and the mark before them in its money output. Left unknown when the server does not say.
void learn_money(CorvaneProvidersSupportsPostgreSQLProviderPrivate* p) {
    p->money_stale = false;
    PGconn* conn = p->connection;
    if (!status_ok(conn) || PQtransactionStatus(conn) != PQTRANS_IDLE) return;
    Result r(PQexec(conn, "SELECT pg_catalog.scale(0::pg_catalog.money::pg_catalog.numeric), "
                          "(1::pg_catalog.numeric)::pg_catalog.money::pg_catalog.text, "
                          "(1234567::pg_catalog.numeric)::pg_catalog.money::pg_catalog.text"));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) {
        notice_loss(conn, r.get());
        return;
    }
    const int scale = int(g_ascii_strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10));
    const std::string one = PQgetvalue(r.get(), 0, 1);
    char mark = '.';
    if (scale > 0) {
        size_t end = one.size();
        while (end > 0 && !g_ascii_isdigit(one[end - 1])) --end;
        if (end > size_t(scale)) mark = one[end - size_t(scale) - 1];
    }
    p->money_scale = scale;
    p->money_mark = mark;
    // The mark between "1" and "234" of 1,234,567 as the session writes it (a blank in some locales).
    const std::string million = PQgetvalue(r.get(), 0, 2);
    const size_t lead = million.find('1');
    const size_t next = lead == std::string::npos ? lead : million.find_first_of("0123456789", lead + 1);
    p->money_group = next != std::string::npos && million.compare(next, 3, "234") == 0 ? million.substr(lead + 1, next - lead - 1) : "";
}

// Whether a batch may change the session's monetary format (a SET or RESET of lc_monetary, RESET ALL,
// DISCARD ALL): it is read again once the batch ends outside a transaction.
bool touches_money(const char* sql) {
    corvane::CString lower(g_ascii_strdown(sql, -1));
    return std::strstr(lower.get(), "lc_monetary") || std::strstr(lower.get(), "reset") || std::strstr(lower.get(), "discard");
}

// The columns of a result whose type is one of the database's own (an enum say: OIDs from 16384 on
// are made by users), which the provider knows nothing of.
using UserTypes = std::vector<std::pair<Ref<CorvaneProvidersContractsColumnModel>, guint32>>;

// Gives the enum columns among `columns` the labels of their type in the type's order (the order the
// server sorts them in), read from the catalogue once the batch is done and the session is outside a
// transaction: a read of the program's own never goes into a transaction the user began.
void give_enum_labels(CorvaneProvidersSupportsPostgreSQLProviderPrivate* p, const UserTypes& columns) {
    PGconn* conn = p->connection;
    if (columns.empty() || !status_ok(conn) || PQtransactionStatus(conn) != PQTRANS_IDLE) return;
    std::string oids;
    for (const auto& [column, oid] : columns) oids += (oids.empty() ? "{" : ",") + std::to_string(oid);
    oids += "}";
    const char* params[] = {oids.c_str()};
    Result r(PQexecParams(conn, "SELECT enumtypid::pg_catalog.text, enumlabel::pg_catalog.text FROM pg_catalog.pg_enum "
                                "WHERE enumtypid = ANY($1::pg_catalog.oid[]) ORDER BY enumtypid, enumsortorder",
                          1, nullptr, params, nullptr, nullptr, 0));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        notice_loss(conn, r.get());
        return;
    }
    for (const auto& [column, oid] : columns) {
        std::vector<std::string> labels;
        const std::string wanted = std::to_string(oid);
        for (int row = 0; row < PQntuples(r.get()); ++row)
            if (wanted == PQgetvalue(r.get(), row, 0)) labels.emplace_back(PQgetvalue(r.get(), row, 1));
        if (!labels.empty()) corvane::values::set_column_enum_labels(column.get(), std::move(labels));
    }
}

// A table model with the columns of `r` and none of its rows; the columns of the database's own
// types are added to `user_types`.
Ref<TableModel> model_for(PGresult* r, int money_scale, const std::string& money_group, UserTypes* user_types = nullptr) {
    auto model = corvane::adopt(corvane_providers_contracts_table_model_new());
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
    const int n = PQnfields(r);
    for (int c = 0; c < n; ++c) {
        const guint32 oid = PQftype(r, c);
        auto column = corvane::adopt(corvane_providers_contracts_column_model_new_full_size(
            PQfname(r, c), corvane::dravon::pg_data_type(oid), gulong(PQfsize(r, c))));
        corvane::values::set_column_type_oid(column.get(), oid);
        if (oid == CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY || oid == CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY_ARRAY)
            corvane::values::set_column_money_format(column.get(), money_scale, money_group);
        if (user_types && oid >= 16384 && corvane::dravon::pg_data_type(oid) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN)
            user_types->emplace_back(column, oid);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), column.get());
        corvane::dravon::table_model_set_materializer(model.get(), guint(c), materialize,
                                                      new ColumnType{oid, PQfmod(r, c), money_scale},
                                                      [](gpointer p) { delete static_cast<ColumnType*>(p); });
    }
    return model;
}

// The server's notices (NOTICE, WARNING, INFO...) reach the sink of the batch that is streaming, in
// the order they come among its outcomes.
void receive_notice(void* data, const PGresult* result) {
    auto* p = static_cast<CorvaneProvidersSupportsPostgreSQLProviderPrivate*>(data);
    if (!p->notices || !result) return;
    const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char* shown = PQresultErrorField(result, PG_DIAG_SEVERITY);
    const char* text = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    p->notices->coded_notice(state ? state : "", severity ? severity : "NOTICE", shown ? shown : (severity ? severity : "NOTICE"),
                             text ? text : PQresultErrorMessage(result));
}

// Walks the results of a batch in single-row mode and reports every outcome to `sink`. The first
// failure wins; the connection is always drained so it stays usable.
bool stream(Self* self, const char* sql, corvane::dravon::StatementSink& sink, GError** error) {
    PGconn* conn = priv(self)->connection;
    struct Notices {
        CorvaneProvidersSupportsPostgreSQLProviderPrivate* p;
        ~Notices() { p->notices = nullptr; }
    } notices{priv(self)};
    priv(self)->notices = &sink;
    if (!conn || !PQsendQuery(conn, sql)) return check_result(self, conn, nullptr, error);
    PQsetSingleRowMode(conn);
    GError* first = nullptr;
    bool in_table = false;
    std::vector<corvane::dravon::CellSpan> cells;
    // The columns whose text is kept in a form of the program's own (money, bytea), and that text.
    std::vector<std::pair<int, guint32>> own_form;
    std::vector<std::string> kept;
    const int money_scale = priv(self)->money_scale;
    const std::string money_group = priv(self)->money_group;
    UserTypes user_types;
    while (PGresult* raw = PQgetResult(conn)) {
        Result r(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (first) {
            // Only draining after a failure.
        } else if (tuples(status)) {
            const int rows = PQntuples(raw), n = PQnfields(raw);
            if (!in_table) {
                Ref<TableModel> model = model_for(raw, money_scale, money_group, &user_types);
                sink.table_begin(model.release());
                in_table = true;
                own_form.clear();
                for (int c = 0; c < n; ++c) {
                    const guint32 oid = PQftype(raw, c);
                    if (oid == CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY || oid == CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_MONEY_ARRAY ||
                        oid == CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_BYTEA)
                        own_form.emplace_back(c, oid);
                }
                kept.resize(own_form.size());
            }
            cells.resize(size_t(n));
            for (int row = 0; row < rows; ++row) {
                for (int c = 0; c < n; ++c) {
                    const int len = PQgetlength(raw, row, c);
                    // Only an empty cell can be NULL.
                    cells[size_t(c)] = len == 0 && PQgetisnull(raw, row, c)
                                           ? corvane::dravon::CellSpan{nullptr, 0}
                                           : corvane::dravon::CellSpan{PQgetvalue(raw, row, c), len};
                }
                for (size_t k = 0; k < own_form.size(); ++k) {
                    auto& cell = cells[size_t(own_form[k].first)];
                    if (cell.data && corvane::dravon::pg_cell_text(own_form[k].second, cell.data, cell.len, money_scale, kept[k]))
                        cell = corvane::dravon::CellSpan{kept[k].c_str(), int(kept[k].size())};
                }
                sink.table_row(cells.data(), guint(n));
            }
            if (status == PGRES_TUPLES_OK) {  // the statement's last rows
                in_table = false;
                sink.table_end();
            }
        } else if (status == PGRES_COMMAND_OK) {
            sink.command(guint64(command_count(raw)), PQcmdStatus(raw));
        } else {
            check_result(self, conn, raw, &first);
            end_copy(conn, status);
        }
    }
    if (!first && in_table) {  // the rows ended without their closing result (connection lost)
        check_result(self, conn, nullptr, &first);
    }
    if (!first) give_enum_labels(priv(self), user_types);
    if (priv(self)->money_stale || touches_money(sql)) {
        priv(self)->money_stale = true;
        learn_money(priv(self));
    }
    if (first) {
        g_propagate_error(error, first);
        return false;
    }
    return true;
}

// Keeps the outcomes as objects: a filled table model per statement with columns, a ValueUInt64 of
// the command count per other statement. With `keep_all` false only the last outcome is kept.
class CollectingSink final : public corvane::dravon::StatementSink {
public:
    CollectingSink(bool keep_all, std::vector<Ref<GObject>>& out) : keep_all_(keep_all), out_(out) {}
    void table_begin(TableModel* model) override { current_ = Ref<TableModel>::adopt(model); }
    void table_row(const corvane::dravon::CellSpan* cells, guint n) override {
        corvane::dravon::table_model_append_raw(current_.get(), cells, n);
    }
    void table_end() override {
        corvane::dravon::table_model_bulk_commit(current_.get());
        keep(Ref<GObject>::adopt(G_OBJECT(current_.release())));
    }
    void command(guint64 count, const char*) override {
        keep(Ref<GObject>::adopt(G_OBJECT(corvane_providers_contracts_value_uint64_new(count))));
    }
private:
    void keep(Ref<GObject> item) {
        if (!keep_all_) out_.clear();
        out_.push_back(std::move(item));
    }
    bool keep_all_;
    std::vector<Ref<GObject>>& out_;
    Ref<TableModel> current_;
};

// Runs a text of one or more statements, streaming rows (single-row mode) into table models. Each
// statement gives one outcome: a table model for a statement with columns, otherwise a ValueUInt64
// of its command count. With `keep_all` false only the last outcome is kept.
bool run_streaming(Self* self, const char* sql, bool keep_all, std::vector<Ref<GObject>>& out, GError** error) {
    CollectingSink sink(keep_all, out);
    if (stream(self, sql, sink, error)) return true;
    out.clear();
    return false;
}

// ---- IProvider -----------------------------------------------------------------------------------

// The connection the cancel handle belongs to goes away (called under the provider's lock).
void forget_cancel(CorvaneProvidersSupportsPostgreSQLProviderPrivate* p) {
    std::lock_guard guard(p->cancel_lock);
    p->cancel.reset();
}

void provider_open(Provider* provider, CorvaneProvidersContractsServer* server, const gchar* connection_string,
                   GError** error) {
    g_return_if_fail(server != NULL);
    g_return_if_fail(connection_string != NULL);
    Self* self = SELF(provider);
    Locked locked(self);
    if (corvane_providers_contracts_server_get_ssh_using(server)) {
        g_set_error_literal(error, domain(), -1, _("SSH tunnels are not supported"));
        return;
    }
    Params params = connection_params(server, priv(self)->connect_timeout.load());
    std::vector<const char*> keys, values;
    for (size_t i = 0; i < params.keys.size(); ++i) {
        keys.push_back(params.keys[i].c_str());
        values.push_back(params.values[i].c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    auto* p = priv(self);
    forget_cancel(p);
    if (p->connection) PQfinish(p->connection);
    p->connection = conn;
    if (!conn) {
        g_set_error_literal(error, domain(), -1, _("Out of memory."));
        return;
    }
    if (!corvane_providers_supports_ipostgre_sql_error_raise_error_connection(ERROR_IFACE(self), conn, error)) return;
    PQsetNoticeReceiver(conn, receive_notice, p);
    if (PGcancel* cancel = PQgetCancel(conn)) {
        std::lock_guard guard(p->cancel_lock);
        p->cancel = std::make_shared<CancelHandle>(cancel);
    }
    p->money_scale = -1;
    p->money_mark = '.';
    p->money_group.clear();
    learn_money(p);
    corvane_debug("Connected to server: %s:%d", corvane::str_or(corvane_providers_contracts_server_get_host(server)),
                  int(corvane_providers_contracts_server_get_port(server)));
}

void provider_close(Provider* provider, GError**) {
    Self* self = SELF(provider);
    {
        Locked locked(self);
        auto* p = priv(self);
        forget_cancel(p);
        if (p->connection) PQfinish(p->connection);
        p->connection = nullptr;
    }
    corvane_debug("Connection closed.");
}

TableModel* provider_execute_model(Provider* provider, const gchar* statement, gint32, GError** error) {
    g_return_val_if_fail(statement != NULL, nullptr);
    Self* self = SELF(provider);
    Locked locked(self);
    std::vector<Ref<GObject>> out;
    if (!run_streaming(self, statement, false, out, error)) return nullptr;
    if (out.empty() || !CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(out.back().get())) {
        g_set_error_literal(error, domain(), -1, _("No data returned."));
        return nullptr;
    }
    return CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(out.back().release());
}

gint64 provider_execute_affect(Provider* provider, const gchar* statement, gint32, GError** error) {
    g_return_val_if_fail(statement != NULL, 0);
    Self* self = SELF(provider);
    Locked locked(self);
    Result r = exec(self, statement, error);
    return r ? command_count(r.get()) : -1;
}

ValueObject* provider_execute_scalar(Provider* provider, const gchar* statement, gint32, GError** error) {
    g_return_val_if_fail(statement != NULL, nullptr);
    Self* self = SELF(provider);
    Locked locked(self);
    Result r = exec(self, statement, error);
    if (!r) return nullptr;
    if (!tuples(PQresultStatus(r.get())))
        return VO(corvane_providers_contracts_value_uint64_new(guint64(command_count(r.get()))));
    if (PQntuples(r.get()) < 1 || PQnfields(r.get()) < 1) return VO(corvane_providers_contracts_value_null_new());
    const bool null = PQgetisnull(r.get(), 0, 0);
    return corvane::dravon::pg_cell_value(PQftype(r.get(), 0), PQfmod(r.get(), 0),
                                          null ? nullptr : PQgetvalue(r.get(), 0, 0), PQgetlength(r.get(), 0, 0),
                                          priv(self)->money_scale);
}

GObject** provider_execute_statements(Provider* provider, const gchar* statements, gint32, gint32* length,
                                      GError** error) {
    if (length) *length = 0;
    g_return_val_if_fail(statements != NULL, nullptr);
    Self* self = SELF(provider);
    Locked locked(self);
    std::vector<Ref<GObject>> out;
    if (!run_streaming(self, statements, true, out, error)) return nullptr;
    auto** array = g_new0(GObject*, out.size() + 1);
    for (size_t i = 0; i < out.size(); ++i) array[i] = out[i].release();
    if (length) *length = gint32(out.size());
    return array;
}

CorvaneProvidersContractsIDataReader* provider_execute_reader(Provider* provider, const gchar* statement,
                                                              GError** error) {
    g_return_val_if_fail(statement != NULL, nullptr);
    Self* self = SELF(provider);
    Locked locked(self);
    Result r = exec(self, statement, error);
    if (!r) return nullptr;
    const ExecStatusType status = PQresultStatus(r.get());
    if (!tuples(status)) {
        // The code stays the status; the message says what happened.
        g_set_error_literal(error, domain(), int(status), _("The statement returns no rows to read."));
        return nullptr;
    }
    return CORVANE_PROVIDERS_CONTRACTS_IDATA_READER(corvane::dravon::postgre_sql_reader_adopt(r.release(), priv(self)->money_scale));
}

bool run_command(Provider* provider, const char* sql, GError** error) {
    Self* self = SELF(provider);
    Locked locked(self);
    return exec(self, sql, error) != nullptr;
}

gboolean provider_transaction(Provider* provider, GError** error) { return run_command(provider, "BEGIN;", error); }
void provider_commit(Provider* provider, GError** error) { run_command(provider, "COMMIT;", error); }
void provider_rollback(Provider* provider, GError** error) { run_command(provider, "ROLLBACK;", error); }

// The handle is read only under the lock (another thread may be finishing it). While another thread
// holds the lock for a long statement, the answer is the state that thread last left, so a caller on
// the main thread never waits for a query to end.
gboolean provider_get_is_opened(Provider* provider) {
    auto* p = priv(SELF(provider));
    if (!g_rec_mutex_trylock(&p->lock)) return p->opened.load();
    const bool ok = status_ok(p->connection);
    p->opened = ok;
    g_rec_mutex_unlock(&p->lock);
    return ok;
}

}  // namespace

static void iprovider_iface_init(CorvaneProvidersContractsIProviderInterface* iface) {
    iface->open = provider_open;
    iface->close = provider_close;
    iface->execute_model = provider_execute_model;
    iface->execute_affect = provider_execute_affect;
    iface->execute_scalar = provider_execute_scalar;
    iface->execute_statements = provider_execute_statements;
    iface->execute_reader = provider_execute_reader;
    iface->transaction = provider_transaction;
    iface->commit = provider_commit;
    iface->rollback = provider_rollback;
    iface->get_is_opened = provider_get_is_opened;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_IS_OPENED)
        g_value_set_boolean(value, provider_get_is_opened(CORVANE_PROVIDERS_CONTRACTS_IPROVIDER(obj)));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    if (p->connection) PQfinish(p->connection);
    g_rec_mutex_clear(&p->lock);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_supports_postgre_sql_provider_parent_class)->finalize(obj);
}

static void corvane_providers_supports_postgre_sql_provider_class_init(CorvaneProvidersSupportsPostgreSQLProviderClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    g_object_class_override_property(oc, PROP_IS_OPENED, "is-opened");
}

static void corvane_providers_supports_postgre_sql_provider_init(CorvaneProvidersSupportsPostgreSQLProvider* self) {
    auto* p = corvane::priv_construct(priv(self));
    g_rec_mutex_init(&p->lock);
}

CorvaneProvidersSupportsPostgreSQLProvider* corvane_providers_supports_postgre_sql_provider_new(void) {
    return SELF(g_object_new(CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_PROVIDER, nullptr));
}

bool corvane::dravon::postgre_sql_provider_execute_streaming(CorvaneProvidersContractsIProvider* provider,
                                                             const char* statements, StatementSink& sink,
                                                             GError** error) {
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), false);
    g_return_val_if_fail(statements != NULL, false);
    Self* self = SELF(provider);
    Locked locked(self);
    return stream(self, statements, sink, error);
}

void corvane::dravon::postgre_sql_provider_cancel(CorvaneProvidersContractsIProvider* provider) {
    g_return_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider));
    auto* p = priv(SELF(provider));
    std::shared_ptr<CancelHandle> handle;
    {
        std::lock_guard guard(p->cancel_lock);
        handle = p->cancel;
    }
    if (!handle) return;
    // PQcancel connects to the server and waits for it: a server that does not answer must not
    // hold up the caller, so the request is sent from a thread of its own.
    std::thread([handle] {
        // A new thread starts with its creator's name; this one is named for what it does.
        pthread_setname_np(pthread_self(), "Cancel request");
        char message[256] = "";
        if (!PQcancel(handle->cancel, message, sizeof message)) corvane_debug("Cancel request failed: %s", message);
    }).detach();
}

bool corvane::dravon::postgre_sql_provider_probe(CorvaneProvidersContractsIProvider* provider, bool* in_transaction, bool* failed) {
    if (in_transaction) *in_transaction = false;
    if (failed) *failed = false;
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), false);
    auto* self = SELF(provider);
    Locked locked(self);
    PGconn* conn = priv(self)->connection;
    if (!status_ok(conn)) return false;
    // What is there is read until nothing more is: a server that ends the session sends its last
    // message first, and the end of the connection follows it, a moment later: once something came
    // unasked, that moment is waited for. (An idle session is sent nothing else but notifications.)
    for (int reads = 0; reads < 16 && status_ok(conn); reads++) {
        pollfd watch{PQsocket(conn), POLLIN, 0};
        if (poll(&watch, 1, reads == 0 ? 0 : 250) <= 0) break;
        if (!PQconsumeInput(conn)) break;
    }
    if (!status_ok(conn)) return false;
    const PGTransactionStatusType state = PQtransactionStatus(conn);
    if (in_transaction) *in_transaction = state == PQTRANS_INTRANS || state == PQTRANS_INERROR || state == PQTRANS_ACTIVE;
    if (failed) *failed = state == PQTRANS_INERROR;
    return true;
}

void corvane::dravon::postgre_sql_provider_set_connect_timeout(CorvaneProvidersContractsIProvider* provider, guint seconds) {
    g_return_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider));
    priv(SELF(provider))->connect_timeout = seconds;
}

bool corvane::dravon::postgre_sql_provider_money_format(CorvaneProvidersContractsIProvider* provider, int* scale, char* mark) {
    if (scale) *scale = -1;
    if (mark) *mark = '.';
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), false);
    Self* self = SELF(provider);
    Locked locked(self);
    auto* p = priv(self);
    if (p->money_stale) learn_money(p);
    if (scale) *scale = p->money_scale;
    if (mark) *mark = p->money_mark;
    return p->money_scale >= 0;
}

std::string corvane::dravon::postgre_sql_provider_database(CorvaneProvidersContractsIProvider* provider) {
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), std::string());
    Self* self = SELF(provider);
    Locked locked(self);
    PGconn* conn = priv(self)->connection;
    const char* name = conn ? PQdb(conn) : nullptr;
    return name ? name : "";
}

// ---- COPY and parameterised commands (postgre_sql_copy.hpp) ----------------------------------------

namespace {

// Reads what is left of a statement's results after a COPY, keeping the first failure.
bool finish_results(Self* self, PGconn* conn, GError** error, guint64* rows = nullptr) {
    bool ok = true;
    while (PGresult* raw = PQgetResult(conn)) {
        Result r(raw);
        if (!ok) continue;
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_COMMAND_OK) {
            if (rows) *rows = guint64(command_count(raw));
        } else if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            end_copy(conn, status);  // a second COPY in the same text is not ours to run
            g_set_error_literal(error, domain(), -2, _("Only one COPY can run at a time."));
            ok = false;
        } else if (!check_result(self, conn, raw, error)) {
            ok = false;
        }
    }
    return ok;
}

// Reads the first result of a statement sent for a COPY; anything but the expected COPY state fails
// with the server's error or `message`, and the connection is drained.
bool expect_copy(Self* self, PGconn* conn, ExecStatusType want, const char* message, GError** error) {
    Result first(PQgetResult(conn));
    const ExecStatusType status = first ? PQresultStatus(first.get()) : PGRES_FATAL_ERROR;
    if (first && status == want) return true;
    GError* failure = nullptr;
    if (!first) {
        check_result(self, conn, nullptr, &failure);
    } else if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        end_copy(conn, status);
    } else {
        check_result(self, conn, first.get(), &failure);
    }
    if (!failure) g_set_error_literal(&failure, domain(), -2, message);
    first.reset();
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
    g_propagate_error(error, failure);
    return false;
}

class LibpqCopyWriter final : public corvane::dravon::CopyWriter {
public:
    LibpqCopyWriter(Self* self, PGconn* conn) : self_(self), conn_(conn) {}
    bool put(std::string_view data, GError** error) override {
        while (!data.empty()) {
            // libpq takes an int length: large pieces go in slices.
            const size_t n = std::min<size_t>(data.size(), 1 << 30);
            if (PQputCopyData(conn_, data.data(), int(n)) != 1) {
                check_result(self_, conn_, nullptr, error);
                return false;
            }
            data.remove_prefix(n);
        }
        return true;
    }
private:
    Self* self_;
    PGconn* conn_;
};

}  // namespace

bool corvane::dravon::postgre_sql_provider_copy_out(CorvaneProvidersContractsIProvider* provider, const char* sql,
                                                    const std::function<bool(std::string_view, GError**)>& row,
                                                    GError** error) {
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), false);
    g_return_val_if_fail(sql != NULL, false);
    Self* self = SELF(provider);
    Locked locked(self);
    PGconn* conn = priv(self)->connection;
    if (!conn || !PQsendQuery(conn, sql)) return check_result(self, conn, nullptr, error);
    if (!expect_copy(self, conn, PGRES_COPY_OUT, _("The statement is not a COPY to the client."), error)) return false;
    GError* failure = nullptr;
    for (;;) {
        char* buffer = nullptr;
        const int n = PQgetCopyData(conn, &buffer, 0);
        if (n < 0) {
            if (n == -2 && !failure) check_result(self, conn, nullptr, &failure);
            break;
        }
        if (!failure && !row(std::string_view(buffer, size_t(n)), &failure)) {
            if (!failure) g_set_error_literal(&failure, domain(), -2, _("The copy was stopped."));
            // Ask the server to stop sending; what is on its way is drained, so the connection stays usable.
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char message[256];
                PQcancel(cancel, message, sizeof message);
                PQfreeCancel(cancel);
            }
        }
        PQfreemem(buffer);
    }
    GError* end_failure = nullptr;
    const bool ended = finish_results(self, conn, &end_failure);
    if (failure) {
        if (end_failure) g_error_free(end_failure);
        g_propagate_error(error, failure);
        return false;
    }
    if (!ended) {
        g_propagate_error(error, end_failure);
        return false;
    }
    return true;
}

bool corvane::dravon::postgre_sql_provider_copy_in(CorvaneProvidersContractsIProvider* provider, const char* sql,
                                                   const std::function<bool(CopyWriter&, GError**)>& produce,
                                                   guint64* rows, GError** error) {
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), false);
    g_return_val_if_fail(sql != NULL, false);
    if (rows) *rows = 0;
    Self* self = SELF(provider);
    Locked locked(self);
    PGconn* conn = priv(self)->connection;
    if (!conn || !PQsendQuery(conn, sql)) return check_result(self, conn, nullptr, error);
    if (!expect_copy(self, conn, PGRES_COPY_IN, _("The statement is not a COPY from the client."), error)) return false;
    LibpqCopyWriter writer(self, conn);
    GError* failure = nullptr;
    const bool produced = produce(writer, &failure);
    if (!produced && !failure) g_set_error_literal(&failure, domain(), -2, _("The copy was stopped."));
    if (PQputCopyEnd(conn, produced ? nullptr : failure->message) != 1 && !failure)
        check_result(self, conn, nullptr, &failure);
    GError* end_failure = nullptr;
    const bool ended = finish_results(self, conn, &end_failure, rows);
    if (failure) {
        if (end_failure) g_error_free(end_failure);
        g_propagate_error(error, failure);
        return false;
    }
    if (!ended) {
        g_propagate_error(error, end_failure);
        return false;
    }
    return true;
}

bool corvane::dravon::postgre_sql_provider_exec_params(CorvaneProvidersContractsIProvider* provider, const char* sql,
                                                       const std::vector<const char*>& params,
                                                       std::vector<std::vector<std::optional<std::string>>>* out,
                                                       gint64* affected, GError** error) {
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), false);
    g_return_val_if_fail(sql != NULL, false);
    Self* self = SELF(provider);
    Locked locked(self);
    PGconn* conn = priv(self)->connection;
    Result r(conn ? PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0) : nullptr);
    if (!check_result(self, conn, r.get(), error)) {
        if (r) {
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
                end_copy(conn, status);
                while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
            }
        }
        return false;
    }
    if (affected) *affected = command_count(r.get());
    if (out) {
        out->clear();
        const int rows = PQntuples(r.get()), cols = PQnfields(r.get());
        for (int i = 0; i < rows; ++i) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(r.get(), i, c)) row.emplace_back(std::nullopt);
                else row.emplace_back(std::string(PQgetvalue(r.get(), i, c), size_t(PQgetlength(r.get(), i, c))));
            }
            out->push_back(std::move(row));
        }
    }
    return true;
}

gchar* corvane::dravon::postgre_sql_provider_encrypt_password(CorvaneProvidersContractsIProvider* provider, const char* role,
                                                              const char* password, GError** error) {
    g_return_val_if_fail(CORVANE_PROVIDERS_SUPPORTS_IS_POSTGRE_SQL_PROVIDER(provider), nullptr);
    g_return_val_if_fail(role != NULL, nullptr);
    g_return_val_if_fail(password != NULL, nullptr);
    Self* self = SELF(provider);
    Locked locked(self);
    PGconn* conn = priv(self)->connection;
    // NULL algorithm: the server's password_encryption decides.
    char* verifier = conn ? PQencryptPasswordConn(conn, password, role, nullptr) : nullptr;
    if (!verifier) {
        g_set_error(error, domain(), -2, "%s", conn ? PQerrorMessage(conn) : _("Not connected."));
        return nullptr;
    }
    gchar* out = g_strdup(verifier);
    PQfreemem(verifier);
    return out;
}
