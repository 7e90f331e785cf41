#include "Brennic/Supports/Log/log_manager.hpp"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <glib/gstdio.h>
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Supports/Log/file_logger.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

using corvane::Ref;

struct _CorvaneBrennicSupportsLogLogManager {
    GObject parent_instance;
};

namespace {

// A connection's log: the holds of the connections open with it, and the file stem it writes to.
struct Log {
    Ref<CorvaneBrennicSupportsLogFileLogger> logger;
    int holds = 0;
    std::string stem;
};

}  // namespace

struct CorvaneBrennicSupportsLogLogManagerPrivate {
    std::recursive_mutex lock;
    Ref<CorvaneBrennicSupportsLogFileLogger> main;
    std::map<std::string, Log> logs;
    // The open files by stem, shared by the logs that write to them.
    std::map<std::string, std::weak_ptr<corvane::brennic::log::LogFile>> files;
    bool running = false;
    std::string domain, folder;
    int level = CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN;
    guint64 size_max = 0;
};

static void ilog_manager_iface_init(CorvaneBrennicContractsLogILogManagerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsLogLogManager, corvane_brennic_supports_log_log_manager, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsLogLogManager)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_MANAGER, ilog_manager_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsLogLogManager, corvane_brennic_supports_log_log_manager)

#define SELF(o) CORVANE_BRENNIC_SUPPORTS_LOG_LOG_MANAGER(o)

namespace {

// One file name from a log name: letters, digits, '.', '_' and '-' are kept, anything else becomes
// '_', and leading dots are dropped so that the name can neither climb out of the folder nor hide.
std::string file_stem(const std::string& name) {
    std::string out;
    for (char c : name) out += (g_ascii_isalnum(c) || c == '.' || c == '_' || c == '-') ? c : '_';
    size_t first = out.find_first_not_of('.');
    out = first == std::string::npos ? std::string() : out.substr(first);
    if (out.size() > 120) out.resize(120);
    return out.empty() ? "log" : out;
}

// Points `logger` at "<stem>.log" in the log folder, shared with every other log of that stem (the
// file is made with the first record written to it).
// Caller holds the lock.
void open_file(CorvaneBrennicSupportsLogLogManagerPrivate* p, CorvaneBrennicSupportsLogFileLogger* logger,
               const std::string& stem) {
    const std::string key = file_stem(stem);
    auto file = p->files[key].lock();
    if (!corvane::brennic::log::log_file_usable(file)) {
        std::string name = key + ".log";
        gchar* path = g_build_filename(p->folder.c_str(), name.c_str(), nullptr);
        file = corvane::brennic::log::log_file(path, p->size_max);
        g_free(path);
        p->files[key] = file;
    }
    corvane::brennic::log::file_logger_use_file(logger, std::move(file), p->level);
    // Stems no log writes to any more.
    for (auto it = p->files.begin(); it != p->files.end();) it = it->second.expired() ? p->files.erase(it) : std::next(it);
}

// The log of `name`, made when missing (writing to "<stem>.log" once files are written). Caller
// holds the lock.
Log& log_of(CorvaneBrennicSupportsLogLogManagerPrivate* p, const std::string& name, const std::string& stem) {
    auto it = p->logs.find(name);
    if (it == p->logs.end()) {
        Log log{corvane::adopt(corvane_brennic_supports_log_file_logger_new(name.c_str())), 0, stem.empty() ? name : stem};
        if (p->running) open_file(p, log.logger.get(), log.stem);
        it = p->logs.emplace(name, std::move(log)).first;
    }
    return it->second;
}

}  // namespace

static void initialize_files(CorvaneBrennicContractsLogILogManager* iface, const gchar* domain, gint level,
                       const gchar* folder, guint64 file_size_max) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    p->domain = domain && *domain ? domain : "corvane";
    p->folder = folder;
    p->level = level;
    p->size_max = file_size_max;
    p->running = true;
    if (g_mkdir_with_parents(p->folder.c_str(), 0700) != 0)
        g_warning("Failed to create the log folder %s: %s", p->folder.c_str(), g_strerror(errno));
    open_file(p, p->main.get(), p->domain);
    for (auto& [name, log] : p->logs) open_file(p, log.logger.get(), log.stem);
}

static CorvaneBrennicContractsLogILogger* get_main(CorvaneBrennicContractsLogILogManager* iface) {
    return CORVANE_BRENNIC_CONTRACTS_LOG_ILOGGER(priv(SELF(iface))->main.get());
}

static CorvaneBrennicContractsLogILogger* open_logger(CorvaneBrennicContractsLogILogManager* iface, const gchar* name) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    return CORVANE_BRENNIC_CONTRACTS_LOG_ILOGGER(log_of(p, name, name).logger.get());
}

static CorvaneBrennicContractsLogILogger* acquire_logger(CorvaneBrennicContractsLogILogManager* iface, const gchar* name,
                                                         const gchar* file) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    const std::string stem = file && *file ? file : name;
    Log& log = log_of(p, name, stem);
    // Made by a plain open before any connection held it: it moves to the profile's file.
    if (log.holds == 0 && log.stem != stem) {
        log.stem = stem;
        if (p->running) open_file(p, log.logger.get(), log.stem);
    }
    log.holds++;
    return CORVANE_BRENNIC_CONTRACTS_LOG_ILOGGER(log.logger.get());
}

static void release_logger(CorvaneBrennicContractsLogILogManager* iface, const gchar* name) {
    auto* p = priv(SELF(iface));
    Ref<CorvaneBrennicSupportsLogFileLogger> dropped;  // released outside the lock
    std::lock_guard guard(p->lock);
    auto it = p->logs.find(name);
    if (it == p->logs.end() || it->second.holds <= 0) return;
    if (--it->second.holds > 0) return;
    dropped = std::move(it->second.logger);
    p->logs.erase(it);
    corvane_brennic_supports_log_file_logger_close_file(dropped.get());
    for (auto f = p->files.begin(); f != p->files.end();) f = f->second.expired() ? p->files.erase(f) : std::next(f);
}

static void shutdown_files(CorvaneBrennicContractsLogILogManager* iface) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    p->running = false;
    corvane_brennic_supports_log_file_logger_close_file(p->main.get());
    for (auto& [name, log] : p->logs) corvane_brennic_supports_log_file_logger_close_file(log.logger.get());
    p->files.clear();
}

static gboolean get_is_running(CorvaneBrennicContractsLogILogManager* iface) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    return p->running;
}

static void ilog_manager_iface_init(CorvaneBrennicContractsLogILogManagerInterface* iface) {
    iface->initialize = initialize_files;
    iface->get_main = get_main;
    iface->open = open_logger;
    iface->shutdown = shutdown_files;
    iface->get_is_running = get_is_running;
    iface->acquire = acquire_logger;
    iface->release = release_logger;
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_brennic_supports_log_log_manager_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_log_log_manager_class_init(CorvaneBrennicSupportsLogLogManagerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_brennic_supports_log_log_manager_init(CorvaneBrennicSupportsLogLogManager* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->main = corvane::adopt(corvane_brennic_supports_log_file_logger_new("main"));
}

CorvaneBrennicSupportsLogLogManager* corvane_brennic_supports_log_log_manager_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_LOG_MANAGER, nullptr));
}
