#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Helpers/secret_helper.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Supports/Database/postgre_sql_adapter.hpp"
#include "Brennic/Supports/Database/postgre_sql_builder.hpp"
#include "Brennic/Supports/Database/postgre_sql_explorer.hpp"
#include "Brennic/Supports/Database/postgre_sql_formatter.hpp"
#include "Brennic/Supports/Database/postgre_sql_inspector.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/result_stream.hpp"
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_provider.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using corvane::Ref;

#define CONN_DOMAIN g_quark_from_static_string("PostgreSQL")

// One unit of work: `run` on the worker, or `fail` when it is dropped without running. `handed`, when
// given, runs on the worker once the job has ended and the connection's state (busy, in a
// transaction, lost) says so: whoever waits for the job's outcome is let go only then, so that a
// caller that reads the state right after the outcome reads the truth.
struct Job {
    std::function<void()> run;
    std::function<void(GError*)> fail;
    guint64 id = 0;  // of a job that can be stopped (0: none)
    std::function<void()> handed;
};

// Holds back the completion of an asynchronous call until its job has ended on the worker.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
};

// Ids of the jobs that can be stopped, unique in the process.
std::atomic<guint64> next_job{1};

// Lease ids are unique in the process; a thread's current lease says which transaction its calls belong to.
std::atomic<guint64> next_lease{1};
thread_local guint64 current_lease = 0;

// Everything the worker touches lives here. The worker thread holds a reference of its own, so the
// core outlives every job queued on it: the connection object may go away on the worker itself
// (its last reference dropped by a job), and the worker still finishes its queue and ends cleanly.
struct Core : std::enable_shared_from_this<Core> {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable lease_freed;
    std::deque<Job> ready;   // runs in this order
    std::deque<Job> parked;  // submitted during another caller's lease; runs after it
    guint64 lease = 0;
    std::thread::id lease_thread;
    bool stopping = false;
    std::thread worker;
    std::thread::id worker_id;

    Ref<CorvaneProvidersContractsIProvider> provider;
    std::atomic<int> status{CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_INITIAL};
    // Counts the closes: an open that began before a close does not report the connection opened.
    std::atomic<guint64> closes{0};
    // A job is running on the worker now (a close cancels its statement).
    std::atomic<bool> busy{false};
    // The job running now is an open, which holds the connection for no statement of anyone's: its
    // own queries (the version, the schema) run after the connection shows open, and a statement
    // sent meanwhile follows it without waiting behind anything. Cleared with busy.
    std::atomic<bool> opening{false};
    // The id of the job running now, when it can be stopped; guarded by mutex.
    guint64 running_id = 0;
    // The connection was open and libpq found it lost.
    std::atomic<bool> lost{false};
    // The session was inside a transaction block when the last job ended (a transaction begun by a
    // lease, or a BEGIN the user ran). Its loss is said once before the connection is opened again.
    std::atomic<bool> in_transaction{false};
    // That transaction has failed: the server runs nothing more in it, and a COMMIT rolls it back.
    std::atomic<bool> transaction_failed{false};
    // The profile of the last open, for opening a lost connection again; touched by the worker only.
    Ref<CorvaneProvidersContractsServer> server;
    // libpq's connect timeout for the next open, in seconds.
    std::atomic<guint> connect_timeout{corvane::dravon::kDefaultConnectTimeout};
    std::string version;  // guarded by mutex
    // The profile's passwords in the clear, registered with the secret helper so that no log or
    // message shows them while this connection can use them; touched by the worker only.
    std::vector<std::string> secrets;
    // The name of the connection's own log (its profile's uuid); touched by the worker only.
    std::string log_name;
    // The database the connection is on since its last open, as the server named it: every line of
    // the log says where its statement ran. Written by the worker; guarded by mutex.
    std::string database;
    // The log held while the connection is open (see hold_log); guarded by mutex.
    std::string held_log;
    // The schema the session resolves unqualified names in, as last read (after the open and after
    // each streamed batch, which may have set another search path); guarded by mutex.
    std::string schema;

    ~Core() {
        forget_secrets();
        release_log();
    }
    // The connection's log goes with it: held from a successful open to the close, so that its file
    // is closed when no open connection writes to it.
    void hold_log(const char* file) {
        {
            std::lock_guard lock(mutex);
            if (!held_log.empty() || log_name.empty()) return;
            held_log = log_name;
        }
        corvane_brennic_contracts_log_ilog_manager_acquire(corvane_brennic_foundation_logging_service_get_manager(),
                                                           log_name.c_str(), file);
    }
    void release_log() {
        std::string name;
        {
            std::lock_guard lock(mutex);
            name = std::exchange(held_log, std::string());
        }
        if (!name.empty())
            corvane_brennic_contracts_log_ilog_manager_release(corvane_brennic_foundation_logging_service_get_manager(),
                                                               name.c_str());
    }
    void forget_secrets() {
        for (const auto& secret : secrets) corvane_brennic_helpers_secret_helper_unprotect(secret.c_str());
        secrets.clear();
    }
    void keep_secret(const char* secret) {
        if (!secret || !*secret) return;
        corvane_brennic_helpers_secret_helper_protect(secret);
        secrets.emplace_back(secret);
    }

    void start() {
        // Called with the mutex held.
        if (worker.joinable()) return;
        worker = std::thread([keep = shared_from_this()] {
            pthread_setname_np(pthread_self(), "Connection");
            keep->loop();
        });
        worker_id = worker.get_id();
    }
    void loop() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !ready.empty(); });
                if (ready.empty()) return;
                job = std::move(ready.front());
                ready.pop_front();
                busy = true;
                running_id = job.id;
            }
            job.run();
            {
                std::lock_guard lock(mutex);
                running_id = 0;
            }
            busy = false;
            opening = false;
            follow_provider();
            if (job.handed) job.handed();
            // The job's captures (the last reference to the connection, perhaps) go here, with
            // this core still held by the thread.
            job = Job{};
        }
    }
    // The status follows libpq's: an open connection that libpq found lost is no longer open (the
    // next request opens it again, see require_open). Nothing is run again here.
    void follow_provider() {
        if (status.load() != CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED || !provider) return;
        bool inside = false, failed = false;
        if (corvane::dravon::postgre_sql_provider_probe(provider.get(), &inside, &failed)) {
            in_transaction = inside;
            transaction_failed = inside && failed;
            return;
        }
        mark_lost();
    }
    void mark_lost() {
        int expected = CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED;
        if (status.compare_exchange_strong(expected, CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED)) lost = true;
    }
    bool in_lease() {
        std::lock_guard lock(mutex);
        return lease != 0;
    }
    // Queues a job; `member` jobs belong to the current lease (or there is none).
    void submit(Job job, bool force_member = false) {
        std::lock_guard lock(mutex);
        if (stopping) {
            job.fail(g_error_new_literal(CONN_DOMAIN, -1, "The connection is closed."));
            return;
        }
        start();
        if (lease && !force_member && current_lease != lease) parked.push_back(std::move(job));
        else ready.push_back(std::move(job));
        wake.notify_one();
    }
    // Ends the lease: what waited for it runs next, in the order it came.
    void end_lease() {
        std::lock_guard lock(mutex);
        lease = 0;
        lease_freed.notify_all();
        while (!parked.empty()) {
            ready.push_back(std::move(parked.front()));
            parked.pop_front();
        }
        wake.notify_one();
    }
    // Whether a blocking call from this thread would wait for a lease that only this thread can end.
    bool would_deadlock() {
        std::lock_guard lock(mutex);
        return lease && current_lease != lease && lease_thread == std::this_thread::get_id();
    }
    bool on_worker() { return std::this_thread::get_id() == worker_id; }
    // Stops the job `id`: one still waiting is dropped and fails with "cancelled"; one running has
    // its statement cancelled on the server. Nothing happens once it has ended.
    void stop_job(guint64 id) {
        std::deque<Job> dropped;
        bool running = false;
        {
            std::lock_guard lock(mutex);
            for (auto* list : {&ready, &parked})
                for (auto it = list->begin(); it != list->end();) {
                    if (it->id == id) {
                        dropped.push_back(std::move(*it));
                        it = list->erase(it);
                    } else {
                        ++it;
                    }
                }
            running = dropped.empty() && running_id == id;
        }
        for (auto& job : dropped)
            job.fail(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "The statement was stopped before it ran."));
        if (running && provider) corvane::dravon::postgre_sql_provider_cancel(provider.get());
    }
    // Whether a job runs now or waits to run.
    bool is_busy() {
        std::lock_guard lock(mutex);
        return (busy.load() && !opening.load()) || !ready.empty() || !parked.empty() || lease != 0;
    }
    // An open failed: the connection is failed, unless a close came meanwhile.
    void fail_open() {
        int expected = CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENING;
        status.compare_exchange_strong(expected, CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED);
    }
};

// Runs `fn` on the worker and waits for it; `fn` fills its own results.
bool run_sync(const std::shared_ptr<Core>& core, const std::function<void()>& fn, GError** error, bool force_member = false) {
    if (core->on_worker()) {  // a nested call from a job of this connection
        fn();
        return true;
    }
    if (!force_member && core->would_deadlock()) {
        g_set_error_literal(error, CONN_DOMAIN, -1, "The connection is inside a transaction of another page; try again when it ends.");
        return false;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    GError* failure = nullptr;
    core->submit(Job{[&] { fn(); },
                     [&](GError* e) {
                         std::lock_guard lock(m);
                         failure = e;
                         done = true;
                         cv.notify_one();
                     },
                     0,
                     [&] {
                         std::lock_guard lock(m);
                         done = true;
                         cv.notify_one();
                     }},
                 force_member);
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    if (failure) {
        g_propagate_error(error, failure);
        return false;
    }
    return true;
}

// The completion of an asynchronous call runs inside the lease it was made in, so that the calls
// it makes in turn belong to that lease as well.
struct Completion {
    GAsyncReadyCallback callback;
    gpointer user_data;
    guint64 lease;
    // Opened once the call's job has ended on the worker (see Job::handed).
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

void complete_in_lease(GObject* source, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Completion*>(data);
    c->gate->wait();
    guint64 saved = current_lease;
    current_lease = c->lease;
    if (c->callback) c->callback(source, result, c->user_data);
    current_lease = saved;
    delete c;
}

// Starts `work(task)` on the worker; `work` ends the task with one of the g_task_return_* calls.
void run_async(gpointer self, const std::shared_ptr<Core>& core, gpointer tag, GAsyncReadyCallback callback, gpointer user_data,
               std::function<void(GTask*)> work) {
    auto* completion = new Completion{callback, user_data, current_lease};
    GTask* task = g_task_new(self, nullptr, complete_in_lease, completion);
    g_task_set_source_tag(task, tag);
    core->submit(Job{[task, work = std::move(work)] {
                         work(task);
                         g_object_unref(task);
                     },
                     [task, gate = completion->gate](GError* e) {
                         gate->release();
                         g_task_return_error(task, e);
                         g_object_unref(task);
                     },
                     0, [gate = completion->gate] { gate->release(); }});
}

bool do_open(Core& core, CorvaneProvidersContractsServer* server, GError** error, bool again = false);

// Opens a connection that libpq found lost again, on the profile it was opened with. A server still
// away leaves it lost, and the next request tries again.
bool reopen_lost(Core& core, GError** error) {
    if (!core.server) {
        g_set_error_literal(error, CONN_DOMAIN, -1, "The connection to the server was lost; open it again to go on.");
        return false;
    }
    if (!core.log_name.empty())
        corvane_brennic_foundation_logging_service_info(core.log_name.c_str(), "The connection to the server was lost; opening it again.");
    auto server = core.server;
    GError* failure = nullptr;
    if (do_open(core, server.get(), &failure, true)) return true;
    if (core.status.load() == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED) core.lost = true;
    g_set_error(error, CONN_DOMAIN, -1, "The connection to the server was lost, and opening it again failed: %s",
                failure ? failure->message : "");
    if (failure) g_error_free(failure);
    return false;
}

// Whether the connection can take a statement now. An idle connection is first looked at, so that
// one the server dropped meanwhile is known lost before anything is sent into it. A lost connection
// is opened again, except where that would lose work without a word: inside a lease (a transaction
// the caller runs; `begins` is the BEGIN that starts one, which may open it), or when the session
// was inside a transaction when it was lost; that is said once, and the next request opens it.
bool require_open(Core& core, GError** error, bool begins = false) {
    int status = core.status.load();
    if (status == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED) {
        if (!core.provider || corvane::dravon::postgre_sql_provider_probe(core.provider.get(), nullptr)) return true;
        core.mark_lost();
        status = core.status.load();
    }
    if (status == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED || !core.lost.load()) {
        g_set_error_literal(error, CONN_DOMAIN, -1,
                            status == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED ? "The connection is closed."
                                                                                                  : "The connection is not open.");
        return false;
    }
    if (core.in_transaction.exchange(false) || (!begins && core.in_lease())) {
        g_set_error_literal(error, CONN_DOMAIN, -1,
                            "The connection to the server was lost during a transaction, whose changes are gone; it is opened "
                            "again for the next statement.");
        return false;
    }
    return reopen_lost(core, error);
}

// Writes the values of `params` as escaped literals in place of $1, $2, ... outside quotes, dollar
// bodies and comments.
bool bind_params(const char* sql, GPtrArray* params, std::string& out, GError** error) {
    out.clear();
    if (!params || params->len == 0) {
        out = sql;
        return true;
    }
    namespace s = corvane::brennic::sql;
    for (const auto& tok : s::tokenize(sql)) {
        if (tok.kind != s::TokenKind::Param) {
            out.append(tok.text);
            continue;
        }
        guint64 index = g_ascii_strtoull(std::string(tok.text.substr(1)).c_str(), nullptr, 10);
        if (index == 0 || index > params->len) {
            g_set_error(error, CONN_DOMAIN, -2, "There is no value for the parameter %s.", std::string(tok.text).c_str());
            return false;
        }
        auto* value = static_cast<const char*>(g_ptr_array_index(params, index - 1));
        out += value ? s::quote_literal(value) : "NULL";
    }
    return true;
}

// Copies the caller's parameters, so that the caller may free them as soon as the call returns.
std::shared_ptr<GPtrArray> copy_params(GPtrArray* params) {
    if (!params) return nullptr;
    GPtrArray* copy = g_ptr_array_new_full(params->len, g_free);
    for (guint i = 0; i < params->len; i++) g_ptr_array_add(copy, g_strdup(static_cast<const char*>(g_ptr_array_index(params, i))));
    return std::shared_ptr<GPtrArray>(copy, g_ptr_array_unref);
}

// --- the connection's log --------------------------------------------------------------------------

// A statement longer than this is logged cut short.
constexpr size_t kLoggedStatementMax = 4096;

// Writes a statement to the connection's own log, which the history page shows: what the user runs
// and changes at information level, the reads made for the interface (catalogue, listings, pages)
// at debug level. Each line names the database the statement ran on ("[sales] SQL: ..."). Secrets
// are masked before the text is cut, so no part of one is left at the cut.
void log_statement_to(const std::string& log_name, const std::string& database, GLogLevelFlags severity, const char* sql) {
    if (log_name.empty() || !sql) return;
    corvane::CString clean(corvane_brennic_helpers_secret_helper_redact(sql));
    std::string text = corvane::str_or(clean.get());
    if (text.size() > kLoggedStatementMax) {
        const char* start = text.c_str();
        const char* cut = g_utf8_find_prev_char(start, start + kLoggedStatementMax + 1);
        text.resize(cut ? size_t(cut - start) : kLoggedStatementMax);
        text += "\u2026";
    }
    const std::string where = database.empty() ? std::string() : "[" + database + "] ";
    if (severity == G_LOG_LEVEL_INFO) corvane_brennic_foundation_logging_service_info(log_name.c_str(), "%sSQL: %s", where.c_str(), text.c_str());
    else corvane_brennic_foundation_logging_service_debug(log_name.c_str(), "%sSQL: %s", where.c_str(), text.c_str());
}

void log_failure_to(const std::string& log_name, const std::string& database, const GError* error) {
    if (log_name.empty() || !error) return;
    const std::string where = database.empty() ? std::string() : "[" + database + "] ";
    corvane_brennic_foundation_logging_service_warning(log_name.c_str(), "%sSQL failed: %s", where.c_str(), error->message);
}

// The level a statement is logged at: a read (its first word SELECT, SHOW, TABLE, VALUES or FETCH)
// at debug level, anything else, which may change the database, at information level.
GLogLevelFlags level_of(const char* sql) {
    const char* at = sql ? sql : "";
    for (;;) {
        while (g_ascii_isspace(*at) || *at == '(') at++;
        if (at[0] == '-' && at[1] == '-') {
            while (*at && *at != '\n') at++;
        } else if (at[0] == '/' && at[1] == '*') {
            const char* end = strstr(at + 2, "*/");
            at = end ? end + 2 : at + strlen(at);
        } else {
            break;
        }
    }
    std::string word;
    while (g_ascii_isalpha(*at)) word += g_ascii_tolower(*at++);
    for (const char* read : {"select", "show", "table", "values", "fetch"})
        if (word == read) return G_LOG_LEVEL_DEBUG;
    return G_LOG_LEVEL_INFO;
}

// Reads the schema unqualified names resolve in, on the worker, within the job that may have
// changed it. A session that cannot answer (its transaction failed) keeps the schema read before.
void read_schema(Core& core) {
    if (!core.provider) return;
    auto* value = corvane_providers_contracts_iprovider_execute_scalar(core.provider.get(), "SELECT pg_catalog.current_schema()", 0, nullptr);
    if (!value) return;
    gchar* text = CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value) ? g_strdup("") : corvane_providers_contracts_value_object_to_string(value);
    g_object_unref(value);
    std::lock_guard lock(core.mutex);
    core.schema = text ? text : "";
    g_free(text);
}

std::string database_of(const Core& core) {
    std::lock_guard lock(core.mutex);
    return core.database;
}

void log_statement(const Core& core, GLogLevelFlags severity, const char* sql) {
    log_statement_to(core.log_name, database_of(core), severity, sql);
}

void log_failure(const Core& core, const GError* error) { log_failure_to(core.log_name, database_of(core), error); }


// --- the operations, run on the worker -------------------------------------------------------------

// Brings the status up to date with libpq's when an operation that used the connection returns,
// before its caller hears the outcome.
struct Follow {
    Core& core;
    ~Follow() { core.follow_provider(); }
};

// `again`: a lost connection opened again by itself, which a close that came meanwhile prevents.
bool do_open(Core& core, CorvaneProvidersContractsServer* server, GError** error, bool again) {
    const guint64 closes = core.closes.load();
    if (again) {
        int expected = CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED;
        if (!core.status.compare_exchange_strong(expected, CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENING)) {
            g_set_error_literal(error, CONN_DOMAIN, -1, "The connection is closed.");
            return false;
        }
    } else {
        core.status = CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENING;
    }
    core.lost = false;
    core.in_transaction = false;
    core.transaction_failed = false;
    core.server = corvane::retain(server);
    // The provider connects with a copy of its own whose passwords are in the clear.
    auto copy = corvane::adopt(corvane_providers_contracts_server_clone(server, FALSE));
    if (!corvane_brennic_helpers_password_helper_decrypt_password(copy.get(), error)) {
        core.fail_open();
        return false;
    }
    // The log of the saved profile the copy was made from: every connection of one profile (the
    // workspace's, a data tool's, an import's...) writes to one log, the one its history page shows,
    // and to one file instead of one per run.
    core.log_name = corvane_brennic_foundation_logging_service_connection_log(server);
    core.forget_secrets();
    core.keep_secret(corvane_providers_contracts_server_get_password(copy.get()));
    core.keep_secret(corvane_providers_contracts_server_get_ssh_password(copy.get()));
    core.keep_secret(corvane_providers_contracts_server_get_ssl_password(copy.get()));
    if (!core.provider)
        core.provider = corvane::adopt(CORVANE_PROVIDERS_CONTRACTS_IPROVIDER(corvane_providers_supports_postgre_sql_provider_new()));
    corvane::dravon::postgre_sql_provider_set_connect_timeout(core.provider.get(), core.connect_timeout.load());
    GError* failure = nullptr;
    corvane_providers_contracts_iprovider_open(core.provider.get(), copy.get(), "", &failure);
    if (failure) {
        core.fail_open();
        g_propagate_error(error, failure);
        return false;
    }
    std::string version;
    if (auto* value = corvane_providers_contracts_iprovider_execute_scalar(core.provider.get(), "SHOW server_version", 0, nullptr)) {
        gchar* text = corvane_providers_contracts_value_object_to_string(value);
        version = text ? text : "";
        g_free(text);
        g_object_unref(value);
    }
    {
        std::lock_guard lock(core.mutex);
        core.version = version;
    }
    // Closed while connecting: the close job after this one ends the connection; it never shows open.
    int expected = CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENING;
    if (core.closes.load() != closes ||
        !core.status.compare_exchange_strong(expected, CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED)) {
        g_set_error_literal(error, CONN_DOMAIN, -1, "The connection is closed.");
        return false;
    }
    {
        std::lock_guard lock(core.mutex);
        core.database = corvane::dravon::postgre_sql_provider_database(core.provider.get());
    }
    read_schema(core);
    core.hold_log(core.log_name.c_str());
    return true;
}

GPtrArray* do_execute(Core& core, const char* sql, GPtrArray* params, GError** error) {
    Follow follow{core};
    std::string text;
    if (!require_open(core, error) || !bind_params(sql, params, text, error)) return nullptr;
    GPtrArray* results = g_ptr_array_new_with_free_func(g_object_unref);
    // A text of nothing but blanks, semicolons and comments runs nothing and gives nothing.
    gint count = 0;
    g_strfreev(corvane_brennic_helpers_sql_splitter_split(text.c_str(), &count));
    if (count == 0) return results;
    // The whole text goes to the server at once, as one batch: one result per statement, and a
    // failing statement undoes the batch's earlier ones unless it controls its own transactions.
    log_statement(core, G_LOG_LEVEL_INFO, text.c_str());
    gint32 n = 0;
    GError* failure = nullptr;
    GObject** items = corvane_providers_contracts_iprovider_execute_statements(core.provider.get(), text.c_str(), 0, &n, &failure);
    if (!items) {
        log_failure(core, failure);
        if (failure) g_propagate_error(error, failure);
        g_ptr_array_unref(results);
        return nullptr;
    }
    for (gint32 k = 0; k < n; k++) g_ptr_array_add(results, items[k]);
    g_free(items);
    return results;
}

// The caller's array: NULL-terminated, never NULL on success (also when empty).
GObject** take_results(GPtrArray* results, gint* count) {
    if (count) *count = results ? static_cast<gint>(results->len) : 0;
    if (!results) return nullptr;
    g_ptr_array_set_free_func(results, nullptr);
    g_ptr_array_add(results, nullptr);
    return reinterpret_cast<GObject**>(g_ptr_array_free(results, FALSE));
}

gint64 do_no_query(Core& core, const char* sql, GPtrArray* params, GError** error) {
    Follow follow{core};
    std::string text;
    if (!require_open(core, error) || !bind_params(sql, params, text, error)) return -1;
    log_statement(core, G_LOG_LEVEL_INFO, text.c_str());
    GError* failure = nullptr;
    gint64 n = corvane_providers_contracts_iprovider_execute_affect(core.provider.get(), text.c_str(), 0, &failure);
    if (failure) {
        log_failure(core, failure);
        g_propagate_error(error, failure);
        return -1;
    }
    return n;
}

CorvaneProvidersContractsTableModel* do_model(Core& core, const char* sql, GError** error) {
    Follow follow{core};
    if (!require_open(core, error)) return nullptr;
    log_statement(core, level_of(sql), sql);
    return corvane_providers_contracts_iprovider_execute_model(core.provider.get(), sql, 0, error);
}

CorvaneProvidersContractsValueObject* do_scalar(Core& core, const char* sql, GPtrArray* params, GError** error) {
    Follow follow{core};
    std::string text;
    if (!require_open(core, error) || !bind_params(sql, params, text, error)) return nullptr;
    log_statement(core, level_of(text.c_str()), text.c_str());
    return corvane_providers_contracts_iprovider_execute_scalar(core.provider.get(), text.c_str(), 0, error);
}

CorvaneProvidersContractsIDataReader* do_reader(Core& core, const char* sql, GError** error) {
    Follow follow{core};
    if (!require_open(core, error)) return nullptr;
    log_statement(core, level_of(sql), sql);
    return corvane_providers_contracts_iprovider_execute_reader(core.provider.get(), sql, error);
}

}  // namespace

struct CorvaneBrennicSupportsDatabasePostgreSQLConnectionPrivate {
    std::shared_ptr<Core> core = std::make_shared<Core>();
    Ref<CorvaneProvidersContractsServer> server;
    Ref<GObject> network;
};

struct _CorvaneBrennicSupportsDatabasePostgreSQLConnection {
    GObject parent_instance;
};

static void iconnection_iface_init(CorvaneBrennicContractsDatabaseIConnectionInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLConnection, corvane_brennic_supports_database_postgre_sql_connection,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsDatabasePostgreSQLConnection)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, iconnection_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsDatabasePostgreSQLConnection, corvane_brennic_supports_database_postgre_sql_connection)

using Self = CorvaneBrennicContractsDatabaseIConnection;
#define CONN(self) CORVANE_BRENNIC_SUPPORTS_DATABASE_POSTGRE_SQL_CONNECTION(self)

static std::shared_ptr<Core> core_of(Self* self) { return priv(CONN(self))->core; }

static void connection_finalize(GObject* obj) {
    auto* p = priv(CONN(obj));
    std::shared_ptr<Core> core = p->core;
    std::deque<Job> dropped;
    {
        std::lock_guard lock(core->mutex);
        core->stopping = true;
        // Whatever still waits can no longer be answered by this object; each job fails or runs
        // below only through the core, which outlives the object.
        while (!core->parked.empty()) {
            dropped.push_back(std::move(core->parked.front()));
            core->parked.pop_front();
        }
        // The provider is closed by the worker after the jobs already queued, and the log let go.
        auto provider = core->provider;
        // The job holds the core weakly: a job that never runs (no worker was started) must not
        // keep the core that holds it.
        core->ready.push_back(Job{[provider, weak = std::weak_ptr<Core>(core)] {
                                      if (provider) corvane_providers_contracts_iprovider_close(provider.get(), nullptr);
                                      if (auto held = weak.lock()) held->release_log();
                                  },
                                  [](GError* e) { g_error_free(e); }});
        core->wake.notify_one();
    }
    for (auto& job : dropped) job.fail(g_error_new_literal(CONN_DOMAIN, -1, "The connection is closed."));
    if (!core->worker.joinable()) {
        // Never started: nothing was opened.
    } else if (core->on_worker()) {
        // The last reference went away on the worker, inside or right after one of its jobs: the
        // thread holds the core, runs the close queued above and ends on its own.
        core->worker.detach();
    } else {
        // What is queued runs on (a close cancelled any statement), then the thread ends.
        core->worker.join();
    }
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_brennic_supports_database_postgre_sql_connection_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_database_postgre_sql_connection_class_init(CorvaneBrennicSupportsDatabasePostgreSQLConnectionClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = connection_finalize;
}

static void corvane_brennic_supports_database_postgre_sql_connection_init(CorvaneBrennicSupportsDatabasePostgreSQLConnection* self) {
    corvane::priv_construct(priv(self));
}

CorvaneBrennicContractsDatabaseIConnection* corvane_brennic_supports_database_postgre_sql_connection_new(void) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_CONNECTION, nullptr));
}

// --- IConnection -------------------------------------------------------------------------------------

// libpq's connect timeout from the network settings ("connect-timeout", in seconds), when given.
static void take_network(Core& core, GObject* network) {
    if (!network || !g_object_class_find_property(G_OBJECT_GET_CLASS(network), "connect-timeout")) return;
    guint seconds = corvane::dravon::kDefaultConnectTimeout;
    g_object_get(network, "connect-timeout", &seconds, nullptr);
    core.connect_timeout = seconds;
}

static gboolean conn_open(Self* self, CorvaneProvidersContractsServer* server, GObject* network, GError** error) {
    auto* p = priv(CONN(self));
    p->server = corvane::retain(server);
    p->network = corvane::retain(network);
    auto core = p->core;
    take_network(*core, network);
    bool ok = false;
    auto server_ref = p->server;
    // An open from a job of this connection runs inside that job, which stays busy.
    const bool own_job = !core->on_worker();
    if (!run_sync(core, [&] {
            if (own_job) core->opening = true;
            ok = do_open(*core, server_ref.get(), error);
        }, error))
        return FALSE;
    return ok;
}

static void conn_open_async(Self* self, CorvaneProvidersContractsServer* server, GObject* network, GAsyncReadyCallback callback,
                            gpointer user_data) {
    auto* p = priv(CONN(self));
    p->server = corvane::retain(server);
    p->network = corvane::retain(network);
    auto core = p->core;
    take_network(*core, network);
    auto server_ref = p->server;
    run_async(self, core, reinterpret_cast<gpointer>(conn_open_async), callback, user_data, [core, server_ref](GTask* task) {
        core->opening = true;
        GError* error = nullptr;
        if (do_open(*core, server_ref.get(), &error)) g_task_return_boolean(task, TRUE);
        else g_task_return_error(task, error);
    });
}

static gboolean conn_bool_finish(Self*, GAsyncResult* result, GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}

static gboolean conn_reopen(Self* self, GError** error) {
    auto* p = priv(CONN(self));
    if (!p->server) {
        g_set_error_literal(error, CONN_DOMAIN, -1, "The connection has never been opened.");
        return FALSE;
    }
    return conn_open(self, p->server.get(), p->network.get(), error);
}

static void conn_reopen_async(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    auto* p = priv(CONN(self));
    if (!p->server) {
        GTask* task = g_task_new(self, nullptr, callback, user_data);
        g_task_return_new_error(task, CONN_DOMAIN, -1, "The connection has never been opened.");
        g_object_unref(task);
        return;
    }
    conn_open_async(self, p->server.get(), p->network.get(), callback, user_data);
}

static void conn_close(Self* self) {
    auto core = core_of(self);
    std::deque<Job> dropped;
    {
        std::lock_guard lock(core->mutex);
        for (auto* list : {&core->ready, &core->parked})
            while (!list->empty()) {
                dropped.push_back(std::move(list->front()));
                list->pop_front();
            }
        core->lease = 0;
        core->lease_freed.notify_all();
    }
    if (current_lease) current_lease = 0;
    for (auto& job : dropped) job.fail(g_error_new_literal(CONN_DOMAIN, -1, "The connection is closed."));
    core->closes++;
    int before = core->status.exchange(CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED);
    if (auto provider = core->provider) {
        // The close never waits: a statement running now is cancelled on the server, and the
        // provider is closed on the worker once that statement has ended.
        if (core->busy.load() && !core->on_worker()) corvane::dravon::postgre_sql_provider_cancel(provider.get());
        // The log is let go after the statement that ran, which may still write its failure to it.
        auto close_provider = [provider, weak = std::weak_ptr<Core>(core)] {
            corvane_providers_contracts_iprovider_close(provider.get(), nullptr);
            if (auto held = weak.lock()) held->release_log();
        };
        if (core->on_worker()) close_provider();
        else core->submit(Job{close_provider, [](GError* e) { g_error_free(e); }}, true);
    }
    if (before != CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED) g_signal_emit_by_name(self, "closed");
}

static gint conn_get_status(Self* self) { return core_of(self)->status.load(); }
static CorvaneProvidersContractsServer* conn_get_server(Self* self) { return priv(CONN(self))->server.get(); }

static const gchar* conn_get_version(Self* self) {
    auto core = core_of(self);
    std::lock_guard lock(core->mutex);
    // The text changes only on open; an interned copy stays valid for the caller.
    return g_intern_string(core->version.c_str());
}

static GObject** conn_execute(Self* self, const gchar* sql, GPtrArray* params, gint* count, GError** error) {
    auto core = core_of(self);
    GPtrArray* results = nullptr;
    std::string text = sql;
    if (!run_sync(core, [&] { results = do_execute(*core, text.c_str(), params, error); }, error)) results = nullptr;
    return take_results(results, count);
}

static void conn_execute_async(Self* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback, gpointer user_data) {
    auto core = core_of(self);
    run_async(self, core, reinterpret_cast<gpointer>(conn_execute_async), callback, user_data,
              [core, text = std::string(sql), params = copy_params(params)](GTask* task) {
                  GError* error = nullptr;
                  GPtrArray* results = do_execute(*core, text.c_str(), params.get(), &error);
                  if (results) g_task_return_pointer(task, results, reinterpret_cast<GDestroyNotify>(g_ptr_array_unref));
                  else g_task_return_error(task, error);
              });
}

static GObject** conn_execute_finish(Self*, GAsyncResult* result, gint* count, GError** error) {
    return take_results(static_cast<GPtrArray*>(g_task_propagate_pointer(G_TASK(result), error)), count);
}

// A streamed run: the worker reports every outcome through a ResultStream, which hands it to the
// caller's context in order; the task completes as the stream's last event, after every outcome.
// The handler and the completion run inside the lease the call was made in.
static void conn_execute_stream_cancellable_async(Self* self, const gchar* sql, GPtrArray* params,
                                                  CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data,
                                                  GDestroyNotify handler_destroy, GCancellable* cancellable,
                                                  GAsyncReadyCallback callback, gpointer user_data) {
    auto core = core_of(self);
    const guint64 lease = current_lease;
    auto* completion = new Completion{callback, user_data, lease};
    GTask* task = g_task_new(self, nullptr, complete_in_lease, completion);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(conn_execute_stream_cancellable_async));
    struct HandlerData {
        gpointer data = nullptr;
        GDestroyNotify destroy = nullptr;
        ~HandlerData() {
            if (destroy) destroy(data);
        }
    };
    auto user = std::make_shared<HandlerData>();
    user->data = handler_data;
    user->destroy = handler_destroy;
    auto stream = corvane::brennic::ResultStream::create(
        nullptr,
        [handler, user, lease](GObject* result, bool complete) {
            if (!handler) return;
            guint64 saved = current_lease;
            current_lease = lease;
            handler(result, complete, user->data);
            current_lease = saved;
        },
        [task, user](GError* error) mutable {
            // No handler call follows: the caller's data may go before the completion runs.
            user.reset();
            if (error) g_task_return_error(task, error);
            else g_task_return_boolean(task, TRUE);
            g_object_unref(task);
        });
    user.reset();
    const guint64 id = cancellable ? next_job++ : 0;
    core->submit(Job{[core, stream, text = std::string(sql), params = copy_params(params)] {
                         GError* error = nullptr;
                         std::string bound;
                         if (!require_open(*core, &error) || !bind_params(text.c_str(), params.get(), bound, &error)) {
                             stream->finish(error);
                             return;
                         }
                         // A text of nothing but blanks, semicolons and comments runs nothing.
                         gint count = 0;
                         g_strfreev(corvane_brennic_helpers_sql_splitter_split(bound.c_str(), &count));
                         if (count > 0) log_statement(*core, G_LOG_LEVEL_INFO, bound.c_str());
                         bool ok = count == 0 || corvane::dravon::postgre_sql_provider_execute_streaming(core->provider.get(), bound.c_str(),
                                                                                                          *stream, &error);
                         core->follow_provider();
                         if (!ok) log_failure(*core, error);
                         // Inside a transaction the user began, nothing but the user's statements
                         // runs: the schema is read again once the transaction has ended.
                         if (count > 0 && !core->in_transaction.load()) read_schema(*core);
                         stream->finish(ok ? nullptr : error);
                     },
                     [stream, gate = completion->gate](GError* e) {
                         gate->release();
                         stream->finish(e);
                     },
                     id, [gate = completion->gate] { gate->release(); }});
    // After the job is queued: a cancellable cancelled already stops it at once.
    if (cancellable) {
        // The core is not kept alive by the cancellable: a connection gone has nothing to stop.
        struct Stop {
            std::weak_ptr<Core> core;
            guint64 id;
        };
        g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer data) {
                                  auto* stop = static_cast<Stop*>(data);
                                  if (auto c = stop->core.lock()) c->stop_job(stop->id);
                              }),
                              new Stop{core, id}, [](gpointer data) { delete static_cast<Stop*>(data); });
    }
}

static void conn_execute_stream_async(Self* self, const gchar* sql, GPtrArray* params,
                                      CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data,
                                      GDestroyNotify handler_destroy, GAsyncReadyCallback callback, gpointer user_data) {
    conn_execute_stream_cancellable_async(self, sql, params, handler, handler_data, handler_destroy, nullptr, callback,
                                          user_data);
}

static gboolean conn_get_busy(Self* self) { return core_of(self)->is_busy(); }

static gboolean conn_execute_stream_finish(Self*, GAsyncResult* result, GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}

static gint64 conn_execute_no_query(Self* self, const gchar* sql, GPtrArray* params, GError** error) {
    auto core = core_of(self);
    gint64 n = -1;
    std::string text = sql;
    if (!run_sync(core, [&] { n = do_no_query(*core, text.c_str(), params, error); }, error)) return -1;
    return n;
}

static void conn_execute_no_query_async(Self* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback,
                                        gpointer user_data) {
    auto core = core_of(self);
    run_async(self, core, reinterpret_cast<gpointer>(conn_execute_no_query_async), callback, user_data,
              [core, text = std::string(sql), params = copy_params(params)](GTask* task) {
                  GError* error = nullptr;
                  gint64 n = do_no_query(*core, text.c_str(), params.get(), &error);
                  if (error) g_task_return_error(task, error);
                  else g_task_return_int(task, n);
              });
}

static gint64 conn_execute_no_query_finish(Self*, GAsyncResult* result, GError** error) {
    GError* failure = nullptr;
    gssize n = g_task_propagate_int(G_TASK(result), &failure);
    if (failure) {
        g_propagate_error(error, failure);
        return -1;
    }
    return n;
}

static CorvaneProvidersContractsTableModel* conn_execute_as_model(Self* self, const gchar* sql, gboolean, GError** error) {
    auto core = core_of(self);
    CorvaneProvidersContractsTableModel* model = nullptr;
    std::string text = sql;
    if (!run_sync(core, [&] { model = do_model(*core, text.c_str(), error); }, error)) return nullptr;
    return model;
}

static void conn_execute_as_model_async(Self* self, const gchar* sql, GAsyncReadyCallback callback, gpointer user_data) {
    auto core = core_of(self);
    run_async(self, core, reinterpret_cast<gpointer>(conn_execute_as_model_async), callback, user_data,
              [core, text = std::string(sql)](GTask* task) {
                  GError* error = nullptr;
                  auto* model = do_model(*core, text.c_str(), &error);
                  if (model) g_task_return_pointer(task, model, g_object_unref);
                  else g_task_return_error(task, error);
              });
}

static gpointer conn_pointer_finish(Self*, GAsyncResult* result, GError** error) {
    return g_task_propagate_pointer(G_TASK(result), error);
}

static CorvaneProvidersContractsValueObject* conn_execute_as_scalar(Self* self, const gchar* sql, GPtrArray* params, GError** error) {
    auto core = core_of(self);
    CorvaneProvidersContractsValueObject* value = nullptr;
    std::string text = sql;
    if (!run_sync(core, [&] { value = do_scalar(*core, text.c_str(), params, error); }, error)) return nullptr;
    return value;
}

static void conn_execute_as_scalar_async(Self* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback,
                                         gpointer user_data) {
    auto core = core_of(self);
    run_async(self, core, reinterpret_cast<gpointer>(conn_execute_as_scalar_async), callback, user_data,
              [core, text = std::string(sql), params = copy_params(params)](GTask* task) {
                  GError* error = nullptr;
                  auto* value = do_scalar(*core, text.c_str(), params.get(), &error);
                  if (value) g_task_return_pointer(task, value, g_object_unref);
                  else g_task_return_error(task, error);
              });
}

static CorvaneProvidersContractsIDataReader* conn_execute_reader(Self* self, const gchar* sql, GError** error) {
    auto core = core_of(self);
    CorvaneProvidersContractsIDataReader* reader = nullptr;
    std::string text = sql;
    if (!run_sync(core, [&] { reader = do_reader(*core, text.c_str(), error); }, error)) return nullptr;
    return reader;
}

static void conn_execute_reader_async(Self* self, const gchar* sql, GAsyncReadyCallback callback, gpointer user_data) {
    auto core = core_of(self);
    run_async(self, core, reinterpret_cast<gpointer>(conn_execute_reader_async), callback, user_data,
              [core, text = std::string(sql)](GTask* task) {
                  GError* error = nullptr;
                  auto* reader = do_reader(*core, text.c_str(), &error);
                  if (reader) g_task_return_pointer(task, reader, g_object_unref);
                  else g_task_return_error(task, error);
              });
}

// The lease of the code that called transaction() lasts at most until its thread's main context
// runs its next iteration; completions of its calls carry it on from there.
static gboolean forget_lease(gpointer data) {
    if (current_lease == GPOINTER_TO_SIZE(data)) current_lease = 0;
    return G_SOURCE_REMOVE;
}

static gboolean conn_transaction(Self* self, GError** error) {
    auto core = core_of(self);
    guint64 id = 0;
    {
        std::lock_guard lock(core->mutex);
        if (core->lease && core->lease == current_lease) {
            g_set_error_literal(error, CONN_DOMAIN, -2, "A transaction is already in progress.");
            return FALSE;
        }
    }
    if (core->would_deadlock()) {
        g_set_error_literal(error, CONN_DOMAIN, -1, "The connection is inside a transaction of another page; try again when it ends.");
        return FALSE;
    }
    // Wait for another thread's lease to end, then take ours before BEGIN is queued, so that
    // nothing submitted later by anyone else can slip in between.
    {
        std::unique_lock lock(core->mutex);
        core->lease_freed.wait(lock, [&] { return core->lease == 0; });
        id = next_lease++;
        core->lease = id;
        core->lease_thread = std::this_thread::get_id();
        current_lease = id;
    }
    bool ok = false;
    bool ran = run_sync(core, [&] {
        if (require_open(*core, error, true)) ok = corvane_providers_contracts_iprovider_transaction(core->provider.get(), error);
        core->follow_provider();
    }, error, true);
    if (!ran || !ok) {
        current_lease = 0;
        core->end_lease();
        return FALSE;
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(source, forget_lease, GSIZE_TO_POINTER(id), nullptr);
    GMainContext* context = g_main_context_get_thread_default();
    g_source_attach(source, context ? context : g_main_context_default());
    g_source_unref(source);
    return TRUE;
}

static gboolean conn_finish_transaction(Self* self, bool commit, GError** error) {
    auto core = core_of(self);
    GError* failure = nullptr;
    bool ran = run_sync(core, [&] {
        if (!require_open(*core, &failure)) return;
        if (commit) corvane_providers_contracts_iprovider_commit(core->provider.get(), &failure);
        else corvane_providers_contracts_iprovider_rollback(core->provider.get(), &failure);
        core->follow_provider();
    }, &failure, true);
    (void)ran;
    {
        std::lock_guard lock(core->mutex);
        if (current_lease == core->lease) current_lease = 0;
    }
    core->end_lease();
    if (failure) {
        g_propagate_error(error, failure);
        return FALSE;
    }
    return TRUE;
}

static gboolean conn_commit(Self* self, GError** error) { return conn_finish_transaction(self, true, error); }
static gboolean conn_rollback(Self* self, GError** error) { return conn_finish_transaction(self, false, error); }

static CorvaneBrennicContractsDatabaseIStatement* conn_statement(Self*) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(corvane_brennic_supports_database_postgre_sql_statement_new());
}

static CorvaneBrennicContractsDatabaseIAdaptable* conn_adapter(Self* self) {
    // The filler reads the catalogue through this connection, in its order and its lease rules.
    auto connection = corvane::retain(self);
    auto runner = [connection](const std::string& sql, corvane::brennic::pg::Rows& rows, GError** error) {
        auto* model = conn_execute_as_model(connection.get(), sql.c_str(), TRUE, error);
        if (!model) return false;
        GListModel* list = G_LIST_MODEL(model);
        guint n_rows = g_list_model_get_n_items(list);
        gint n_cols = gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_columns(model)));
        rows.reserve(rows.size() + n_rows);
        for (guint r = 0; r < n_rows; r++) {
            corvane::brennic::pg::Row row;
            row.reserve(static_cast<size_t>(n_cols));
            for (gint c = 0; c < n_cols; c++) {
                std::string scratch;
                auto text = corvane::dravon::table_model_cell_text(model, r, static_cast<guint>(c), scratch);
                row.emplace_back(text ? std::string(*text) : std::string());
            }
            rows.push_back(std::move(row));
        }
        g_object_unref(model);
        return true;
    };
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(corvane_brennic_supports_database_postgre_sql_adapter_new_with_runner(runner));
}

static CorvaneBrennicContractsDatabaseIBuildable* conn_builder(Self*) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_IBUILDABLE(corvane_brennic_supports_database_postgre_sql_builder_new());
}
static CorvaneBrennicContractsDatabaseIInspectable* conn_inspector(Self*) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_IINSPECTABLE(corvane_brennic_supports_database_postgre_sql_inspector_new());
}
static CorvaneBrennicContractsDatabaseIFormattable* conn_formatter(Self*) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_IFORMATTABLE(corvane_brennic_supports_database_postgre_sql_formatter_new());
}
static CorvaneBrennicContractsDatabaseIExplorable* conn_explorer(Self* self) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_IEXPLORABLE(corvane_brennic_supports_database_postgre_sql_explorer_new(self));
}

static void iconnection_iface_init(CorvaneBrennicContractsDatabaseIConnectionInterface* iface) {
    iface->open = conn_open;
    iface->open_async = conn_open_async;
    iface->open_finish = conn_bool_finish;
    iface->reopen = conn_reopen;
    iface->reopen_async = conn_reopen_async;
    iface->reopen_finish = conn_bool_finish;
    iface->close = conn_close;
    iface->get_status = conn_get_status;
    iface->get_server = conn_get_server;
    iface->get_version = conn_get_version;
    iface->execute = conn_execute;
    iface->execute_async = conn_execute_async;
    iface->execute_finish = conn_execute_finish;
    iface->execute_no_query = conn_execute_no_query;
    iface->execute_no_query_async = conn_execute_no_query_async;
    iface->execute_no_query_finish = conn_execute_no_query_finish;
    iface->execute_as_model = conn_execute_as_model;
    iface->execute_as_model_async = conn_execute_as_model_async;
    iface->execute_as_model_finish = [](Self* s, GAsyncResult* r, GError** e) {
        return static_cast<CorvaneProvidersContractsTableModel*>(conn_pointer_finish(s, r, e));
    };
    iface->execute_as_scalar = conn_execute_as_scalar;
    iface->execute_as_scalar_async = conn_execute_as_scalar_async;
    iface->execute_as_scalar_finish = [](Self* s, GAsyncResult* r, GError** e) {
        return static_cast<CorvaneProvidersContractsValueObject*>(conn_pointer_finish(s, r, e));
    };
    iface->execute_reader = conn_execute_reader;
    iface->execute_reader_async = conn_execute_reader_async;
    iface->execute_reader_finish = [](Self* s, GAsyncResult* r, GError** e) {
        return static_cast<CorvaneProvidersContractsIDataReader*>(conn_pointer_finish(s, r, e));
    };
    iface->transaction = conn_transaction;
    iface->commit = conn_commit;
    iface->rollback = conn_rollback;
    iface->statement = conn_statement;
    iface->adapter = conn_adapter;
    iface->builder = conn_builder;
    iface->inspector = conn_inspector;
    iface->formatter = conn_formatter;
    iface->explorer = conn_explorer;
    iface->execute_stream_async = conn_execute_stream_async;
    iface->execute_stream_finish = conn_execute_stream_finish;
    iface->execute_stream_cancellable_async = conn_execute_stream_cancellable_async;
    iface->get_busy = conn_get_busy;
}

bool corvane::brennic::pg::connection_with_provider(
    CorvaneBrennicContractsDatabaseIConnection* connection,
    const std::function<bool(CorvaneProvidersContractsIProvider*, GError**)>& work, GError** error) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection)) {
        g_set_error_literal(error, CONN_DOMAIN, -1, "This connection does not support data transfer.");
        return false;
    }
    auto core = core_of(connection);
    bool ok = false;
    if (!run_sync(core, [&] { ok = require_open(*core, error) && work(core->provider.get(), error); }, error)) return false;
    return ok;
}

gint64 corvane::brennic::pg::execute_with_notices(CorvaneBrennicContractsDatabaseIConnection* connection, const char* sql,
                                                  std::vector<ServerNotice>& notices, GError** error) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection))
        return corvane_brennic_contracts_database_iconnection_execute_no_query(connection, sql, nullptr, error);
    // The outcome of the one statement: its count, and what the server said while it ran.
    struct Noting : corvane::dravon::StatementSink {
        std::vector<ServerNotice>& notices;
        gint64 count = 0;
        explicit Noting(std::vector<ServerNotice>& into) : notices(into) {}
        void table_begin(CorvaneProvidersContractsTableModel* model) override { g_object_unref(model); }
        void table_row(const corvane::dravon::CellSpan*, guint) override { count++; }
        void table_end() override {}
        void command(guint64 n, const char*) override { count = gint64(n); }
        void coded_notice(const char* sqlstate, const char*, const char* shown, const char* text) override {
            notices.push_back({corvane::str_or(sqlstate), corvane::str_or(shown), corvane::str_or(text)});
        }
    };
    auto core = core_of(connection);
    gint64 n = -1;
    const std::string text = sql ? sql : "";
    if (!run_sync(core, [&] {
            Follow follow{*core};
            if (!require_open(*core, error)) return;
            log_statement(*core, G_LOG_LEVEL_INFO, text.c_str());
            Noting sink(notices);
            GError* failure = nullptr;
            if (!corvane::dravon::postgre_sql_provider_execute_streaming(core->provider.get(), text.c_str(), sink, &failure)) {
                log_failure(*core, failure);
                g_propagate_error(error, failure);
                return;
            }
            n = sink.count;
        }, error))
        return -1;
    return n;
}

void corvane::brennic::pg::log_statement(CorvaneBrennicContractsDatabaseIConnection* connection, GLogLevelFlags severity, const char* sql) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection)) return;
    ::log_statement(*core_of(connection), severity, sql);
}

void corvane::brennic::pg::log_statement(CorvaneProvidersContractsServer* server, const char* database, GLogLevelFlags severity,
                                         const char* sql) {
    log_statement_to(corvane::str_or(corvane_brennic_foundation_logging_service_connection_log(server)), corvane::str_or(database), severity,
                     sql);
}

void corvane::brennic::pg::log_failure(CorvaneProvidersContractsServer* server, const char* database, const GError* error) {
    log_failure_to(corvane::str_or(corvane_brennic_foundation_logging_service_connection_log(server)), corvane::str_or(database), error);
}

corvane::brennic::pg::CloseOnCancel::CloseOnCancel(GCancellable* cancellable, CorvaneBrennicContractsDatabaseIConnection* connection) {
    if (!cancellable || !connection) return;
    cancellable_ = G_CANCELLABLE(g_object_ref(cancellable));
    handler_ = g_cancellable_connect(
        cancellable, G_CALLBACK(+[](GCancellable*, gpointer data) {
            corvane_brennic_contracts_database_iconnection_close(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(data));
        }),
        g_object_ref(connection), g_object_unref);
}

corvane::brennic::pg::CloseOnCancel::~CloseOnCancel() {
    if (!cancellable_) return;
    if (handler_) g_cancellable_disconnect(cancellable_, handler_);
    g_object_unref(cancellable_);
}

std::string corvane::brennic::pg::connection_database(CorvaneBrennicContractsDatabaseIConnection* connection) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection)) return std::string();
    return database_of(*core_of(connection));
}

void corvane::brennic::pg::log_failure(CorvaneBrennicContractsDatabaseIConnection* connection, const GError* error) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection)) return;
    ::log_failure(*core_of(connection), error);
}

std::string corvane::brennic::pg::connection_schema(CorvaneBrennicContractsDatabaseIConnection* connection) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection)) return std::string();
    auto core = core_of(connection);
    std::lock_guard lock(core->mutex);
    return core->schema;
}

bool corvane::brennic::pg::connection_in_transaction(CorvaneBrennicContractsDatabaseIConnection* connection) {
    if (!CORVANE_BRENNIC_SUPPORTS_DATABASE_IS_POSTGRE_SQL_CONNECTION(connection)) return false;
    auto core = core_of(connection);
    return core->status.load() == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED && core->in_transaction.load();
}

bool corvane::brennic::pg::connection_transaction_failed(CorvaneBrennicContractsDatabaseIConnection* connection) {
    if (!connection_in_transaction(connection)) return false;
    return core_of(connection)->transaction_failed.load();
}
