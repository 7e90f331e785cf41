#include "Brennic/Supports/Log/log_manager.hpp"

#include <map>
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

struct CorvaneBrennicSupportsLogLogManagerPrivate {
    std::recursive_mutex lock;
    Ref<CorvaneBrennicSupportsLogFileLogger> main;
    std::map<std::string, Ref<CorvaneBrennicSupportsLogFileLogger>> logs;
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

// Caller holds the lock.
void open_file(CorvaneBrennicSupportsLogLogManagerPrivate* p, CorvaneBrennicSupportsLogFileLogger* logger,
               const std::string& name) {
    std::string file = file_stem(name) + ".log";
    gchar* path = g_build_filename(p->folder.c_str(), file.c_str(), nullptr);
    GError* error = nullptr;
    if (!corvane_brennic_supports_log_file_logger_open_file(logger, path, p->level, p->size_max, &error)) {
        g_warning("%s", error->message);
        g_error_free(error);
    }
    g_free(path);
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
    for (auto& [name, logger] : p->logs) open_file(p, logger.get(), name);
}

static CorvaneBrennicContractsLogILogger* get_main(CorvaneBrennicContractsLogILogManager* iface) {
    return CORVANE_BRENNIC_CONTRACTS_LOG_ILOGGER(priv(SELF(iface))->main.get());
}

static CorvaneBrennicContractsLogILogger* open_logger(CorvaneBrennicContractsLogILogManager* iface, const gchar* name) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    auto it = p->logs.find(name);
    if (it == p->logs.end()) {
        auto logger = corvane::adopt(corvane_brennic_supports_log_file_logger_new(name));
        if (p->running) open_file(p, logger.get(), name);
        it = p->logs.emplace(name, std::move(logger)).first;
    }
    return CORVANE_BRENNIC_CONTRACTS_LOG_ILOGGER(it->second.get());
}

static void shutdown_files(CorvaneBrennicContractsLogILogManager* iface) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    p->running = false;
    corvane_brennic_supports_log_file_logger_close_file(p->main.get());
    for (auto& [name, logger] : p->logs) corvane_brennic_supports_log_file_logger_close_file(logger.get());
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
