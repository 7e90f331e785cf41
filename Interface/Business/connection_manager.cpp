#include "Interface/Business/connection_manager.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/log.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/icollector.hpp"
#include "Interface/IntelliSense/intelli_setting.hpp"
#include "Interface/IntelliSense/postgres_collector.hpp"
#include "Interface/Shell/shell_services.hpp"

using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Server = CorvaneProvidersContractsServer;

#define LOG_WARNING(fmt, ...) \
    corvane_brennic_foundation_logging_service_warning(nullptr, "%s:%d: " fmt, CORVANE_FILE_NAME, __LINE__ __VA_OPT__(,) __VA_ARGS__)

namespace {

// The connection a collection opens for itself, while it is open: stopping the collection closes it,
// which ends a running collection at its next row.
struct OwnConnection {
    std::mutex lock;
    Ref<Connection> connection;
    bool stopped = false;
};

// A connection's metadata collection: the timer that starts it, then its thread.
struct Collector {
    guint timer = 0;
    GThread* thread = nullptr;
    Ref<GCancellable> cancel;
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<OwnConnection> own;  // a collection on a connection of its own (DatabaseHost)
};

// The metadata of one database of a connection's server, for work that stays on that database while
// the connection goes elsewhere (the worksheets of a workspace): shared by whoever holds it, filled
// once by a collection on a connection of its own, dropped when the last holder lets go.
struct DatabaseHost {
    std::string owner;  // the uuid of the connection it was asked for
    std::string database;
    int holders = 0;
    Ref<Server> profile;  // the owner's profile on `database`
    Ref<GObject> host;
    Collector collector;
};

guint collect_delay_ms = 5000;

}  // namespace

struct _CorvaneInterfaceBusinessConnectionManager {
    GObject parent_instance;
};

struct CorvaneInterfaceBusinessConnectionManagerPrivate {
    // Guards both maps; the "closed" handling runs under it from its first step to its last.
    std::recursive_mutex lock;
    std::unordered_map<std::string, Ref<Connection>> connections;
    std::unordered_map<std::string, Collector> collectors;
    // The uuids of connections opened with completion metadata.
    std::unordered_set<std::string> intellisense;
    // The metadata of single databases, by the key they are registered under with the host manager.
    std::unordered_map<std::string, DatabaseHost> database_hosts;
    GThread* main_thread = nullptr;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceBusinessConnectionManager, corvane_interface_business_connection_manager,
                                 G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBusinessConnectionManager, corvane_interface_business_connection_manager)

namespace {

using Manager = CorvaneInterfaceBusinessConnectionManager;

Manager* singleton_instance = nullptr;

GQuark ui_error_quark() { return g_quark_from_static_string("UI"); }

const char* uuid_of(Connection* connection) {
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    return server ? corvane::str_or(corvane_providers_contracts_server_get_uuid(server)) : "";
}

// ---- completion metadata -------------------------------------------------------------------------
// The metadata host of a connection and the collection that fills it; the only places that reach
// the completion subsystem.
namespace metadata {

using Host = CorvaneInterfaceIntelliSenseDataHost;

Ref<GObject> new_host(const char* database) {
    return corvane::adopt(G_OBJECT(corvane_interface_intelli_sense_data_host_new(corvane::str_or(database))));
}

void register_host(const char* uuid, GObject* host) {
    corvane_interface_intelli_sense_data_host_manager_register_datahost(
        corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid, CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(host));
}

// The host registered under `uuid` (a new reference), emptied and pointed at `database`; none when
// there is none.
Ref<GObject> registered_host(const char* uuid, const char* database) {
    auto host = corvane::adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(
        corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid));
    if (!host) return {};
    corvane_interface_intelli_sense_data_host_clear(host.get());
    corvane_interface_intelli_sense_data_host_set_database_default(host.get(), corvane::str_or(database));
    return corvane::adopt(G_OBJECT(host.release()));
}

// Drops the metadata host registered under `key`.
void drop_host(const char* key) {
    corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(corvane_interface_intelli_sense_data_host_manager_get_singleton(), key);
}

// Saves and drops the snippet collection and the metadata host registered under `uuid`.
void drop(const char* uuid) {
    corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid);
    drop_host(uuid);
}

// Runs on the "Intellisense" thread: fills the host from the catalogue of a PostgreSQL connection.
// Nothing starts once `cancel` fired; a running collection ends at its next row when the
// connection closes. `own`: the connection was opened for this collection alone, which reads on it
// and opens none besides.
void collect(GObject* host, Connection* connection, const char* database, GCancellable* cancel, bool own = false) {
    if (!host || g_cancellable_is_cancelled(cancel)) return;
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (g_strcmp0(server ? corvane_providers_contracts_server_get_provider(server) : nullptr, "PostgreSQL") != 0) return;
    auto setting = corvane::adopt(corvane_interface_intelli_sense_intelli_setting_new());
    corvane_interface_intelli_sense_intelli_setting_load(setting.get(), nullptr);
    auto vendor = corvane::adopt(static_cast<CorvaneInterfaceIntelliSenseVendorSetting*>(gee_abstract_map_get(
        GEE_ABSTRACT_MAP(corvane_interface_intelli_sense_intelli_setting_get_settings(setting.get())), "POSTGRESQL")));
    if (g_cancellable_is_cancelled(cancel)) return;
    auto collector = corvane::adopt(corvane_interface_intelli_sense_postgres_collector_new(vendor.get()));
    corvane_interface_intelli_sense_postgres_collector_set_reads_given(collector.get(), own);
    corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()),
                                                       CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(host), connection, database);
}

}  // namespace metadata

// ---- the collection thread -----------------------------------------------------------------------

struct ThreadData {
    Ref<Manager> manager;
    Ref<Connection> connection;
    Ref<GObject> host;
    Ref<GCancellable> cancel;
    std::string database;
    std::shared_ptr<std::atomic<bool>> finished;
    // A collection on a connection of its own: the profile it opens with, and its network settings.
    Ref<Server> profile;
    Ref<GObject> network;
    std::shared_ptr<OwnConnection> own;
};

// Collects over a connection of the collection's own, opened with `d->profile`; stopping the
// collection (stop_collector) closes it.
void collect_on_own_connection(ThreadData* d) {
    auto connection = corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    corvane::Error error;
    const bool opened = corvane_brennic_contracts_database_iconnection_open(connection.get(), d->profile.get(), d->network.get(),
                                                                          error.out());
    {
        std::lock_guard guard(d->own->lock);
        if (d->own->stopped) {
            if (opened) corvane_brennic_contracts_database_iconnection_close(connection.get());
            return;
        }
        if (opened) d->own->connection = connection;
    }
    if (!opened) {
        // A database that is gone: its pages say so; completion has nothing of it.
        corvane_debug("completion metadata: %s could not be opened: %s", d->database.c_str(), error ? error->message : "");
        return;
    }
    metadata::collect(d->host.get(), connection.get(), d->database.c_str(), d->cancel.get(), true);
    Ref<Connection> mine;
    {
        std::lock_guard guard(d->own->lock);
        mine = std::move(d->own->connection);
    }
    if (mine) corvane_brennic_contracts_database_iconnection_close(mine.get());
}

gpointer collect_thread_main(gpointer data) {
    std::unique_ptr<ThreadData> d(static_cast<ThreadData*>(data));
    if (d->profile) collect_on_own_connection(d.get());
    else metadata::collect(d->host.get(), d->connection.get(), d->database.c_str(), d->cancel.get());
    d->finished->store(true);
    return nullptr;
}

// Starts the thread named "Intellisense" for the connection and gives its handle.
GThread* collect_data_in_thread(Manager* self, Connection* connection, GObject* host, GCancellable* cancel,
                                std::shared_ptr<std::atomic<bool>> finished) {
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    auto* data = new ThreadData{corvane::retain(self), corvane::retain(connection), corvane::retain(host),
                                corvane::retain(cancel),
                                corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr),
                                std::move(finished)};
    return g_thread_new("Intellisense", collect_thread_main, data);
}

// Takes the collection of `uuid` out of the map (the caller holds the lock).
Collector take_collector(Manager* self, const std::string& uuid) {
    auto& map = priv(self)->collectors;
    auto it = map.find(uuid);
    if (it == map.end()) return {};
    Collector c = std::move(it->second);
    map.erase(it);
    return c;
}

// Stops a collection: a timer that has not fired never fires, a running collection is cancelled
// (one on a connection of its own ends at its next row) and its thread waited for.
void stop_collector(Collector& c) {
    corvane::remove_source(c.timer);
    if (c.cancel) g_cancellable_cancel(c.cancel.get());
    if (c.own) {
        Ref<Connection> running;
        {
            std::lock_guard guard(c.own->lock);
            c.own->stopped = true;
            running = std::move(c.own->connection);
        }
        if (running) corvane_brennic_contracts_database_iconnection_close(running.get());
    }
    if (c.thread) {
        g_thread_join(c.thread);
        c.thread = nullptr;
    }
}

// Registers the host and arms the timer that starts the collection (the caller holds the lock).
// With `reuse`, the host already registered for the connection is emptied and filled again for the
// database the connection now sees, so that whoever holds it (an editor's completion) stays current.
void schedule_collection(Manager* self, Connection* connection, bool reuse = false, guint delay = collect_delay_ms) {
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    std::string uuid = uuid_of(connection);
    const char* database = server ? corvane_providers_contracts_server_get_initial(server) : "";
    Ref<GObject> host = reuse ? metadata::registered_host(uuid.c_str(), database) : Ref<GObject>();
    if (!host) {
        host = metadata::new_host(database);
        if (host) metadata::register_host(uuid.c_str(), host.get());
    }
    auto cancel = corvane::adopt(g_cancellable_new());
    Collector& c = priv(self)->collectors[uuid];
    c.cancel = cancel;
    auto keep = corvane::retain(self);
    auto conn = corvane::retain(connection);
    c.timer = corvane::timeout_once(delay, [keep, conn, host, cancel, uuid] {
        auto* p = priv(keep.get());
        std::lock_guard guard(p->lock);
        auto it = p->collectors.find(uuid);
        // The connection closed meanwhile: its entry went with it and nothing starts.
        if (it == p->collectors.end() || it->second.cancel != cancel) return;
        it->second.timer = 0;
        if (g_cancellable_is_cancelled(cancel.get()) || !p->connections.count(uuid)) return;
        it->second.thread = collect_data_in_thread(keep.get(), conn.get(), host.get(), cancel.get(), it->second.finished);
    });
}

// Drops the per-connection state once the connection emitted "closed".
void connection_close_handler(Connection* connection, gpointer data) {
    auto* self = static_cast<Manager*>(data);
    auto* p = priv(self);
    std::string uuid = uuid_of(connection);
    std::lock_guard guard(p->lock);
    Collector c = take_collector(self, uuid);
    stop_collector(c);
    // The metadata registry lives on the main thread.
    if (g_thread_self() == p->main_thread) {
        metadata::drop(uuid.c_str());
    } else {
        corvane::invoke_on(nullptr, [uuid] { metadata::drop(uuid.c_str()); });
    }
    p->connections.erase(uuid);
    p->intellisense.erase(uuid);
    // The metadata of single databases asked for through it go with it.
    std::vector<std::string> keys;
    for (auto& [key, h] : p->database_hosts)
        if (h.owner == uuid) keys.push_back(key);
    for (const auto& key : keys) {
        stop_collector(p->database_hosts[key].collector);
        p->database_hosts.erase(key);
        if (g_thread_self() == p->main_thread) metadata::drop_host(key.c_str());
        else corvane::invoke_on(nullptr, [key] { metadata::drop_host(key.c_str()); });
    }
}

// A new, unopened connection for the provider, or none when the provider is not supported.
Ref<Connection> factory(const char* database_vendor) {
    if (!database_vendor || !*database_vendor) {
        LOG_WARNING("connection profile without a provider");
        return {};
    }
    if (g_strcmp0(database_vendor, "PostgreSQL") == 0)
        return corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    return {};
}

// libpq's words for the verify modes the connection dialog stores.
const char* libpq_ssl_mode(const char* mode) {
    if (g_strcmp0(mode, "verify_ca") == 0) return "verify-ca";
    if (g_strcmp0(mode, "verify_full") == 0) return "verify-full";
    return mode;
}

// The connection's own copy of the caller's profile: a fresh uuid, the saved profile as "SERVER",
// the secrets in the clear.
Ref<Server> profile_copy(Server* server, GError** error) {
    auto copy = corvane::adopt(corvane_providers_contracts_server_clone(server, TRUE));
    g_object_set_data_full(G_OBJECT(copy.get()), "SERVER", g_object_ref(server), g_object_unref);
    if (!corvane_brennic_helpers_password_helper_decrypt_password(copy.get(), error)) return {};
    const char* mode = corvane_providers_contracts_server_get_ssl_mode(copy.get());
    const char* mapped = libpq_ssl_mode(mode);
    if (mapped != mode) corvane_providers_contracts_server_set_ssl_mode(copy.get(), mapped);
    return copy;
}

GObject* network_settings() {
    // The container keeps the settings for the life of the process: lend them.
    auto* setting = corvane_brennic_helpers_service_helper_setting();
    if (!setting) return nullptr;
    g_object_unref(setting);
    return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_network(setting));
}

void open_connection_log(Connection* connection, Server* caller_profile) {
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    if (!manager) return;
    auto* logger = corvane_brennic_contracts_log_ilog_manager_open(
        manager, corvane_brennic_foundation_logging_service_connection_log(corvane_brennic_contracts_database_iconnection_get_server(connection)));
    if (logger)
        corvane_brennic_contracts_log_ilogger_initialize(logger, corvane_providers_contracts_server_get_provider(caller_profile),
                                                         corvane_providers_contracts_server_get_title(caller_profile));
}

// `server` on `database` of the same server: a copy that keeps its uuid (it is registered nowhere)
// and writes to the log of the same saved profile.
Ref<Server> profile_on(Server* server, const char* database) {
    auto profile = corvane::adopt(corvane_providers_contracts_server_clone(server, FALSE));
    corvane_providers_contracts_server_set_initial(profile.get(), database);
    if (GObject* saved = G_OBJECT(g_object_get_data(G_OBJECT(server), "SERVER")))
        g_object_set_data_full(G_OBJECT(profile.get()), "SERVER", g_object_ref(saved), g_object_unref);
    return profile;
}

// Arms the timer that starts the collection of the database metadata registered under `key`, on a
// thread named "Intellisense" as a connection's, over a connection of its own (the caller holds the
// lock).
void schedule_database_collection(Manager* self, const std::string& key, guint delay = collect_delay_ms) {
    Collector& c = priv(self)->database_hosts[key].collector;
    auto cancel = corvane::adopt(g_cancellable_new());
    c.cancel = cancel;
    c.own = std::make_shared<OwnConnection>();
    auto keep = corvane::retain(self);
    c.timer = corvane::timeout_once(delay, [keep, key, cancel] {
        auto* p = priv(keep.get());
        std::lock_guard guard(p->lock);
        auto it = p->database_hosts.find(key);
        // Let go of meanwhile: nothing starts.
        if (it == p->database_hosts.end() || it->second.collector.cancel != cancel) return;
        DatabaseHost& h = it->second;
        h.collector.timer = 0;
        if (g_cancellable_is_cancelled(cancel.get())) return;
        auto* data = new ThreadData{keep, {}, h.host, cancel, h.database, h.collector.finished, h.profile,
                                    corvane::retain(network_settings()), h.collector.own};
        h.collector.thread = g_thread_new("Intellisense", collect_thread_main, data);
    });
}

// Steps after a successful open: "closed" handling, registration, metadata.
void register_connection(Manager* self, Connection* connection, bool intellisense) {
    g_signal_connect_object(connection, "closed", G_CALLBACK(connection_close_handler), self, GConnectFlags(0));
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    p->connections[uuid_of(connection)] = corvane::retain(connection);
    if (intellisense) {
        p->intellisense.insert(uuid_of(connection));
        schedule_collection(self, connection);
    }
}

Ref<Connection> lookup(Manager* self, Server* server) {
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    auto it = p->connections.find(corvane::str_or(corvane_providers_contracts_server_get_uuid(server)));
    return it == p->connections.end() ? Ref<Connection>() : it->second;
}

void return_connection(GTask* task, Connection* connection) {
    g_task_return_pointer(task, g_object_ref(connection), g_object_unref);
}

struct OpenState {
    Ref<Server> caller;
    Ref<Server> copy;
    Ref<Connection> connection;
    bool intellisense = false;
};

void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(obj);
    corvane_interface_business_connection_manager_close(self);
    corvane::priv_destroy(priv(self));
    if (singleton_instance == self) singleton_instance = nullptr;
    G_OBJECT_CLASS(corvane_interface_business_connection_manager_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_business_connection_manager_class_init(CorvaneInterfaceBusinessConnectionManagerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_business_connection_manager_init(CorvaneInterfaceBusinessConnectionManager* self) {
    corvane::priv_construct(priv(self))->main_thread = g_thread_self();
}

CorvaneInterfaceBusinessConnectionManager* corvane_interface_business_connection_manager_get_singleton(void) {
    if (!singleton_instance)
        singleton_instance = CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(
            g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_CONNECTION_MANAGER, nullptr));
    return singleton_instance;
}

void corvane_interface_business_connection_manager_open_async(CorvaneInterfaceBusinessConnectionManager* self,
                                                              CorvaneProvidersContractsServer* server,
                                                              gboolean intellisense, GAsyncReadyCallback callback,
                                                              gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(server != NULL);
    // GTask delivers a result returned during this call from the main loop, never from in here.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_business_connection_manager_open_async));

    if (auto found = lookup(self, server)) {
        if (corvane_brennic_contracts_database_iconnection_get_status(found.get()) ==
            CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED) {
            return_connection(task, found.get());
            g_object_unref(task);
            return;
        }
        corvane_brennic_contracts_database_iconnection_reopen_async(found.get(), [](GObject* source, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source);
            GError* error = nullptr;
            if (corvane_brennic_contracts_database_iconnection_reopen_finish(connection, result, &error))
                return_connection(task, connection);
            else
                g_task_return_error(task, error);
            g_object_unref(task);
        }, task);
        return;
    }

    auto* state = new OpenState;
    state->caller = corvane::retain(server);
    state->intellisense = intellisense;
    g_task_set_task_data(task, state, [](gpointer d) { delete static_cast<OpenState*>(d); });
    GError* error = nullptr;
    state->copy = profile_copy(server, &error);
    if (!state->copy) {
        g_task_return_error(task, error);
        g_object_unref(task);
        return;
    }
    state->connection = factory(corvane_providers_contracts_server_get_provider(state->copy.get()));
    if (!state->connection) {
        g_task_return_new_error(task, ui_error_quark(), -1, "%s", _("This database is not supported"));
        g_object_unref(task);
        return;
    }
    corvane_brennic_contracts_database_iconnection_open_async(state->connection.get(), state->copy.get(), network_settings(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            auto* self = CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(g_task_get_source_object(task));
            auto* state = static_cast<OpenState*>(g_task_get_task_data(task));
            auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source);
            GError* error = nullptr;
            if (!corvane_brennic_contracts_database_iconnection_open_finish(connection, result, &error)) {
                g_task_return_error(task, error);
            } else {
                open_connection_log(connection, state->caller.get());
                register_connection(self, connection, state->intellisense);
                return_connection(task, connection);
            }
            g_object_unref(task);
        }, task);
}

CorvaneBrennicContractsDatabaseIConnection* corvane_interface_business_connection_manager_open_finish(
    CorvaneInterfaceBusinessConnectionManager* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    return static_cast<Connection*>(g_task_propagate_pointer(G_TASK(result), error));
}

CorvaneBrennicContractsDatabaseIConnection* corvane_interface_business_connection_manager_open(
    CorvaneInterfaceBusinessConnectionManager* self, CorvaneProvidersContractsServer* server, gboolean intellisense,
    GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(server != NULL, nullptr);
    if (auto found = lookup(self, server)) {
        if (corvane_brennic_contracts_database_iconnection_get_status(found.get()) !=
                CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED &&
            !corvane_brennic_contracts_database_iconnection_reopen(found.get(), error))
            return nullptr;
        return found.dup();
    }
    auto copy = profile_copy(server, error);
    if (!copy) return nullptr;
    auto connection = factory(corvane_providers_contracts_server_get_provider(copy.get()));
    if (!connection) {
        g_set_error(error, ui_error_quark(), -1, "%s", _("This database is not supported"));
        return nullptr;
    }
    if (!corvane_brennic_contracts_database_iconnection_open(connection.get(), copy.get(), network_settings(), error))
        return nullptr;
    open_connection_log(connection.get(), server);
    register_connection(self, connection.get(), intellisense);
    return connection.release();
}

namespace {

struct SwitchState {
    Ref<Connection> connection;
    std::string previous;
    bool intellisense = false;
    GError* failure = nullptr;  // the switch's own error, kept while the previous database is restored
    ~SwitchState() { if (failure) g_error_free(failure); }
};

// After a reopen: a new metadata host and collection for the database the connection now sees.
void rearm_metadata(Manager* self, SwitchState* state) {
    if (!state->intellisense) return;
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    std::string uuid = uuid_of(state->connection.get());
    if (!p->connections.count(uuid)) return;  // closed meanwhile
    schedule_collection(self, state->connection.get(), true);
}

void switch_restored(GObject* source, GAsyncResult* result, gpointer data) {
    GTask* task = G_TASK(data);
    auto* self = CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(g_task_get_source_object(task));
    auto* state = static_cast<SwitchState*>(g_task_get_task_data(task));
    GError* error = nullptr;
    if (corvane_brennic_contracts_database_iconnection_reopen_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, &error))
        rearm_metadata(self, state);
    else
        g_error_free(error);  // the switch's own error is the one the caller hears about
    g_task_return_error(task, std::exchange(state->failure, nullptr));
    g_object_unref(task);
}

void switch_reopened(GObject* source, GAsyncResult* result, gpointer data) {
    GTask* task = G_TASK(data);
    auto* self = CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(g_task_get_source_object(task));
    auto* state = static_cast<SwitchState*>(g_task_get_task_data(task));
    auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source);
    GError* error = nullptr;
    if (corvane_brennic_contracts_database_iconnection_reopen_finish(connection, result, &error)) {
        rearm_metadata(self, state);
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    // Back to the database that worked, so the connection stays usable.
    state->failure = error;
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (server) corvane_providers_contracts_server_set_initial(server, state->previous.c_str());
    corvane_brennic_contracts_database_iconnection_reopen_async(connection, switch_restored, task);
}

}  // namespace

void corvane_interface_business_connection_manager_switch_database_async(CorvaneInterfaceBusinessConnectionManager* self,
                                                                         CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                         const gchar* database, GAsyncReadyCallback callback,
                                                                         gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_business_connection_manager_switch_database_async));
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (!server) {
        g_task_return_new_error(task, g_quark_from_static_string("PostgreSQL"), -1, "The connection has never been opened.");
        g_object_unref(task);
        return;
    }
    auto* state = new SwitchState;
    state->connection = corvane::retain(connection);
    state->previous = corvane::str_or(corvane_providers_contracts_server_get_initial(server));
    g_task_set_task_data(task, state, [](gpointer d) { delete static_cast<SwitchState*>(d); });
    {
        auto* p = priv(self);
        std::lock_guard guard(p->lock);
        std::string uuid = uuid_of(connection);
        state->intellisense = p->connections.count(uuid) && p->intellisense.count(uuid);
        // The collection of the old database ends before the connection changes under it.
        Collector c = take_collector(self, uuid);
        stop_collector(c);
    }
    corvane_providers_contracts_server_set_initial(server, database);
    corvane_brennic_contracts_database_iconnection_reopen_async(connection, switch_reopened, task);
}

gboolean corvane_interface_business_connection_manager_switch_database_finish(CorvaneInterfaceBusinessConnectionManager* self,
                                                                              GAsyncResult* result, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

CorvaneBrennicContractsDatabaseIConnection* corvane_interface_business_connection_manager_open_on_database(
    CorvaneInterfaceBusinessConnectionManager* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
    GAsyncReadyCallback callback, gpointer user_data) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    auto own = corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    if (!server) {
        // Nothing to open it with: calls on it fail as on a connection never opened.
        if (callback) {
            GTask* task = g_task_new(own.get(), nullptr, callback, user_data);
            g_task_return_new_error(task, g_quark_from_static_string("PostgreSQL"), -1, "The connection has never been opened.");
            g_object_unref(task);
        }
        return own.release();
    }
    // The log of the saved profile, which its history page shows.
    auto profile = profile_on(server, database);
    corvane_brennic_contracts_database_iconnection_open_async(own.get(), profile.get(), network_settings(), callback, user_data);
    return own.release();
}

gchar* corvane_interface_business_connection_manager_hold_database_metadata(CorvaneInterfaceBusinessConnectionManager* self,
                                                                            CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                            const gchar* database) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    const std::string uuid = uuid_of(connection);
    Server* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (!server || !*database || !p->connections.count(uuid) || !p->intellisense.count(uuid)) return nullptr;
    for (auto& [key, h] : p->database_hosts)
        if (h.owner == uuid && h.database == database) {
            h.holders++;
            return g_strdup(key.c_str());
        }
    corvane::CString random(g_uuid_string_random());
    const std::string key = corvane::CString(g_ascii_strup(random.get(), -1)).get();
    DatabaseHost& h = p->database_hosts[key];
    h.owner = uuid;
    h.database = database;
    h.holders = 1;
    h.profile = profile_on(server, database);
    h.host = metadata::new_host(database);
    metadata::register_host(key.c_str(), h.host.get());
    schedule_database_collection(self, key);
    return g_strdup(key.c_str());
}

void corvane_interface_business_connection_manager_release_database_metadata(CorvaneInterfaceBusinessConnectionManager* self,
                                                                            const gchar* key) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(key != NULL);
    auto* p = priv(self);
    Collector collector;
    {
        std::lock_guard guard(p->lock);
        auto it = p->database_hosts.find(key);
        if (it == p->database_hosts.end() || --it->second.holders > 0) return;
        collector = std::move(it->second.collector);
        p->database_hosts.erase(it);
    }
    stop_collector(collector);
    metadata::drop_host(key);
}

void corvane_interface_business_connection_manager_close(CorvaneInterfaceBusinessConnectionManager* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    std::vector<Ref<Connection>> all;
    {
        std::lock_guard guard(p->lock);
        for (auto& [uuid, connection] : p->connections) all.push_back(connection);
    }
    for (auto& connection : all) {
        g_signal_handlers_disconnect_by_func(connection.get(), reinterpret_cast<gpointer>(connection_close_handler), self);
        corvane_brennic_contracts_database_iconnection_close(connection.get());
    }
    std::vector<Collector> collectors;
    std::vector<std::string> database_keys;
    {
        std::lock_guard guard(p->lock);
        p->connections.clear();
        p->intellisense.clear();
        for (auto& [uuid, c] : p->collectors) collectors.push_back(std::move(c));
        p->collectors.clear();
        for (auto& [key, h] : p->database_hosts) {
            collectors.push_back(std::move(h.collector));
            database_keys.push_back(key);
        }
        p->database_hosts.clear();
    }
    // The connections are closed, so a running collection fails at its next query; nothing may
    // outlive the shut-down.
    for (auto& c : collectors) stop_collector(c);
    for (const auto& key : database_keys) metadata::drop_host(key.c_str());
}

namespace corvane::business {

std::vector<std::string> registered_connections() {
    auto* p = priv(corvane_interface_business_connection_manager_get_singleton());
    std::lock_guard guard(p->lock);
    std::vector<std::string> out;
    for (auto& [uuid, connection] : p->connections) out.push_back(uuid);
    return out;
}

CorvaneBrennicContractsDatabaseIConnection* find_connection(const char* uuid) {
    auto* p = priv(corvane_interface_business_connection_manager_get_singleton());
    std::lock_guard guard(p->lock);
    auto it = p->connections.find(corvane::str_or(uuid));
    return it == p->connections.end() ? nullptr : it->second.dup();
}

bool has_collector(const char* uuid) {
    auto* p = priv(corvane_interface_business_connection_manager_get_singleton());
    std::lock_guard guard(p->lock);
    return p->collectors.count(corvane::str_or(uuid)) > 0;
}

bool collector_started(const char* uuid) {
    auto* p = priv(corvane_interface_business_connection_manager_get_singleton());
    std::lock_guard guard(p->lock);
    auto it = p->collectors.find(corvane::str_or(uuid));
    return it != p->collectors.end() && it->second.thread;
}

bool collector_finished(const char* uuid) {
    auto* p = priv(corvane_interface_business_connection_manager_get_singleton());
    std::lock_guard guard(p->lock);
    auto it = p->collectors.find(corvane::str_or(uuid));
    return it != p->collectors.end() && it->second.thread && it->second.finished->load();
}

void set_collect_delay(guint milliseconds) { collect_delay_ms = milliseconds; }

void recollect_metadata(CorvaneBrennicContractsDatabaseIConnection* connection) {
    g_return_if_fail(connection != NULL);
    auto* self = corvane_interface_business_connection_manager_get_singleton();
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    const std::string uuid = uuid_of(connection);
    if (!p->connections.count(uuid) || !p->intellisense.count(uuid)) return;
    // The collections running now end first: they read the catalogue as it was.
    Collector c = take_collector(self, uuid);
    stop_collector(c);
    schedule_collection(self, connection, true, 0);
    for (auto& [key, h] : p->database_hosts) {
        if (h.owner != uuid) continue;
        Collector old = std::move(h.collector);
        stop_collector(old);
        h.collector = Collector();
        if (h.host) corvane_interface_intelli_sense_data_host_clear(CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(h.host.get()));
        schedule_database_collection(self, key, 0);
    }
}

}  // namespace corvane::business
