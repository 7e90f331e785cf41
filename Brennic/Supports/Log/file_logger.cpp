/*
 * Keeps the recent records of one named log in memory, writes them to a size-limited file that
 * several loggers may share, and passes them on to handlers. A record goes through write_record():
 * it is redacted, stamped, filtered by level, stored and written under the logger's lock, and
 * given to the handlers after that lock is released. The file has its own lock, taken after the
 * logger's; new code has to keep that order. A LogFile opens on its first write, or at once
 * through the logger's public open call, and moves itself aside when a line would make it too
 * large.
 */
#include "Brennic/Supports/Log/file_logger.hpp"
#include "Common/local_zone.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Helpers/secret_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

using corvane::CString;
using corvane::Ref;

namespace {
constexpr size_t RECENT_LINES = 1000;
// Rotated files kept besides the live one: ".1" is the newest, ".3" the oldest.
constexpr int KEPT_FILES = 3;
constexpr guint64 DEFAULT_FILE_SIZE = 1048576;
}  // namespace

struct _CorvaneBrennicSupportsLogFileLogger {
    GObject parent_instance;
};

namespace corvane::brennic::log {

// One log file, shared by every log that writes to it; closed when the last of them lets it go.
// It is opened with the first record written to it, so that a log nobody writes to leaves no file.
struct LogFile {
    // Guards fd, failed and size; path and size_max are set before the file is shared.
    std::mutex lock;
    std::string path;
    int fd = -1;
    bool failed = false;  // could not be opened: records go nowhere rather than retrying each time
    // Bytes in the current file, counted here so that a record needs no fstat() of its own.
    guint64 size = 0;
    guint64 size_max = DEFAULT_FILE_SIZE;

    ~LogFile() {
        if (fd >= 0) ::close(fd);
    }
    bool open(GError** error);  // caller holds the lock
    void write(const std::string& line);
    void rotate();  // caller holds the lock
};

}  // namespace corvane::brennic::log

using corvane::brennic::log::LogFile;

struct CorvaneBrennicSupportsLogFileLoggerPrivate {
    std::string name, provider, title;
    // Guards file, level, recent and handlers. It is not recursive, so nothing called while it is
    // held may come back to this logger.
    std::mutex lock;
    std::shared_ptr<LogFile> file;
    int level = CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN;
    std::deque<std::string> recent;
    std::vector<Ref<CorvaneBrennicContractsLogILogHandler>> handlers;
};

static void ilogger_iface_init(CorvaneBrennicContractsLogILoggerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsLogFileLogger, corvane_brennic_supports_log_file_logger, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsLogFileLogger)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOGGER, ilogger_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsLogFileLogger, corvane_brennic_supports_log_file_logger)

#define SELF(o) CORVANE_BRENNIC_SUPPORTS_LOG_FILE_LOGGER(o)

namespace {

// Tests from the most severe flag down, so a value with several bits set gets the tag of the worst
// one.
const char* severity_tag(GLogLevelFlags severity) {
    if (severity & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return "ERROR";
    if (severity & G_LOG_LEVEL_WARNING) return "WARNING";
    if (severity & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return "INFO";
    return "DEBUG";
}

// write() may take fewer bytes than asked, so each round goes on from where the last one stopped.
// When this returns false, part of the data may already be in the file.
bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

int open_log(const std::string& path, bool truncate) {
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    int fd = g_open(path.c_str(), flags, 0600);
    // The mode given to the open call counts only for a newly made file; this also sets it on one
    // that already existed.
    if (fd >= 0) fchmod(fd, 0600);
    return fd;
}

void echo_to_glib(GLogLevelFlags severity, const char* text) {
    // G_LOG_LEVEL_ERROR would abort the process; errors are warnings here.
    GLogLevelFlags level = (severity & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
                               ? G_LOG_LEVEL_WARNING
                               : (severity & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) ? G_LOG_LEVEL_INFO
                                                                                       : G_LOG_LEVEL_DEBUG;
    // The text goes in as an argument, so a percent sign in a record is not read as a format.
    g_log("Brennic", level, "%s", text);
}

}  // namespace

namespace corvane::brennic::log {

bool LogFile::open(GError** error) {
    fd = open_log(path, false);
    if (fd < 0) {
        // Saved at once, before the calls below can change errno.
        int code = errno;
        failed = true;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "Failed to open the log file %s: %s", path.c_str(),
                    g_strerror(code));
        return false;
    }
    struct stat st {};
    // Starts from what the file already holds, so the size limit covers records of earlier runs
    // too.
    size = fstat(fd, &st) == 0 ? guint64(st.st_size) : 0;
    return true;
}

void LogFile::write(const std::string& line) {
    std::lock_guard guard(lock);
    // A rotation that could not reopen the file leaves fd at -1 with failed unset, so the next
    // record tries once more here. A failure here sets failed, and this object does not try again.
    if (fd < 0 && !failed) {
        GError* error = nullptr;
        if (!open(&error)) {
            g_warning("%s", error->message);
            g_error_free(error);
        }
    }
    if (fd < 0) return;
    // With a limit of 1048576 and 1048500 bytes written, a line of 76 bytes still fits exactly,
    // while one of 77 rotates first. An empty file is never rotated, so a line longer than the
    // limit is written whole.
    if (size > 0 && size + line.size() > size_max) rotate();
    // rotate() may have left no descriptor, hence the second test of fd.
    if (fd >= 0 && write_all(fd, line)) size += line.size();
}

void LogFile::rotate() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    std::string oldest = path + "." + std::to_string(KEPT_FILES);
    g_remove(oldest.c_str());
    // Goes from the oldest down, so each name is free before it is taken: ".2" becomes ".3", then
    // ".1" becomes ".2", and last the live file becomes ".1".
    for (int k = KEPT_FILES - 1; k >= 1; --k) {
        std::string from = path + "." + std::to_string(k);
        std::string to = path + "." + std::to_string(k + 1);
        if (g_file_test(from.c_str(), G_FILE_TEST_EXISTS)) g_rename(from.c_str(), to.c_str());
    }
    if (g_rename(path.c_str(), (path + ".1").c_str()) != 0)
        g_warning("Failed to rotate the log file %s: %s", path.c_str(), g_strerror(errno));
    // Truncating matters when the rename failed and the old file is still in place: its content is
    // dropped, so that size 0 holds and the limit is kept.
    fd = open_log(path, true);
    size = 0;
    if (fd < 0) g_warning("Failed to open the log file %s: %s", path.c_str(), g_strerror(errno));
}

std::shared_ptr<LogFile> log_file(const char* path, guint64 file_size_max) {
    auto file = std::make_shared<LogFile>();
    file->path = path;
    file->size_max = file_size_max ? file_size_max : DEFAULT_FILE_SIZE;
    return file;
}

void file_logger_use_file(CorvaneBrennicSupportsLogFileLogger* logger, std::shared_ptr<LogFile> file, int level) {
    auto* p = priv(logger);
    std::shared_ptr<LogFile> dropped;  // closed outside the logger's lock when it was the last user
    std::lock_guard guard(p->lock);
    dropped = std::exchange(p->file, std::move(file));
    if (level >= 0) p->level = level;
}

bool log_file_usable(const std::shared_ptr<LogFile>& file) {
    if (!file) return false;
    std::lock_guard guard(file->lock);
    // A file that has not been opened yet counts as usable.
    return !file->failed;
}

}  // namespace corvane::brennic::log

static void initialize(CorvaneBrennicContractsLogILogger* iface, const gchar* provider, const gchar* title) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    p->provider = corvane::str_or(provider);
    p->title = corvane::str_or(title);
}

static void write_record(CorvaneBrennicContractsLogILogger* iface, GLogLevelFlags severity, const gchar* text) {
    auto* p = priv(SELF(iface));
    // Done once, up front: memory, file, GLib log and handlers all get this redacted text.
    CString clean(corvane_brennic_helpers_secret_helper_redact(text));
    int level = corvane_brennic_contracts_log_log_level_from_severity(severity);
    std::vector<Ref<CorvaneBrennicContractsLogILogHandler>> receivers;
    bool echo = false;
    GDateTime* now = corvane::local_now();
    // The date and the space after it take 11 characters, so stamp.get() + 11 below starts at the
    // hour.
    CString stamp(g_date_time_format(now, "%Y-%m-%d %H:%M:%S"));
    int ms = g_date_time_get_microsecond(now) / 1000;
    g_date_time_unref(now);
    {
        std::lock_guard guard(p->lock);
        // Higher numbers are more detailed: with a level of 2, a record of level 2 is kept and one
        // of level 3 is not. This filter does not apply to handlers.
        if (level <= p->level) {
            std::string body = std::string("[") + severity_tag(severity) + "] " + clean.get();
            char ms_text[8];
            g_snprintf(ms_text, sizeof ms_text, ".%03d ", ms);
            // The date is left out of the recent lines (the time of day is enough on screen).
            p->recent.push_back(std::string(stamp.get() + 11) + ms_text + body);
            while (p->recent.size() > RECENT_LINES) p->recent.pop_front();
            // A file that could not be opened is still a file here, so its records are not echoed
            // to the GLib log either.
            if (p->file) p->file->write(std::string(stamp.get()) + ms_text + body + "\n");
            else echo = true;
        }
        // Each handler decides for itself, under the lock. The references collected here let the
        // calls below run unlocked, so a handler may use this logger; one removed meanwhile can
        // still receive this record.
        for (auto& h : p->handlers)
            if (corvane_brennic_contracts_log_ilog_handler_accepts(h.get(), level)) receivers.push_back(h);
    }
    if (echo) echo_to_glib(severity, clean.get());
    for (auto& h : receivers) corvane_brennic_contracts_log_ilog_handler_handle(h.get(), level, clean.get());
}

static gchar* recent(CorvaneBrennicContractsLogILogger* iface, gint count) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    // A negative count means all lines, and a larger one than there are is cut down. With 1000
    // lines held and a count of 20, the loop runs from index 980 to 999, oldest first.
    size_t n = count < 0 ? p->recent.size() : std::min(size_t(count), p->recent.size());
    std::string out;
    for (size_t i = p->recent.size() - n; i < p->recent.size(); ++i) {
        out += p->recent[i];
        out += '\n';
    }
    return g_strdup(out.c_str());
}

static void append_handler(CorvaneBrennicContractsLogILogger* iface, CorvaneBrennicContractsLogILogHandler* handler) {
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    // Adding a handler twice has no effect, so it gets each record once and one removal is enough.
    for (auto& h : p->handlers)
        if (h.get() == handler) return;
    p->handlers.push_back(corvane::retain(handler));
}

static void delete_handler(CorvaneBrennicContractsLogILogger* iface, CorvaneBrennicContractsLogILogHandler* handler) {
    Ref<CorvaneBrennicContractsLogILogHandler> dropped;  // released outside the lock
    auto* p = priv(SELF(iface));
    std::lock_guard guard(p->lock);
    // A handler that was never added is ignored.
    auto it = std::find_if(p->handlers.begin(), p->handlers.end(), [&](auto& h) { return h.get() == handler; });
    if (it != p->handlers.end()) {
        dropped = std::move(*it);
        p->handlers.erase(it);
    }
}

// The name is set only while the logger is being made, so it is read without the lock.
static const gchar* get_name(CorvaneBrennicContractsLogILogger* iface) { return priv(SELF(iface))->name.c_str(); }

static void ilogger_iface_init(CorvaneBrennicContractsLogILoggerInterface* iface) {
    iface->initialize = initialize;
    iface->log = write_record;
    iface->recent = recent;
    iface->append_handler = append_handler;
    iface->delete_handler = delete_handler;
    iface->get_name = get_name;
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // Lets go of the handlers and of this logger's share of the file, whose descriptor closes if
    // no other logger uses it.
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_brennic_supports_log_file_logger_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_log_file_logger_class_init(CorvaneBrennicSupportsLogFileLoggerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_brennic_supports_log_file_logger_init(CorvaneBrennicSupportsLogFileLogger* self) {
    // GObject provides the private block as zeroed memory without running C++ constructors, so the
    // members are constructed here before anything uses them.
    corvane::priv_construct(priv(self));
}

CorvaneBrennicSupportsLogFileLogger* corvane_brennic_supports_log_file_logger_new(const gchar* name) {
    auto* self = SELF(g_object_new(CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_FILE_LOGGER, nullptr));
    priv(self)->name = corvane::str_or(name);
    return self;
}

gboolean corvane_brennic_supports_log_file_logger_open_file(CorvaneBrennicSupportsLogFileLogger* self,
                                                           const gchar* path, gint level, guint64 file_size_max,
                                                           GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(path != NULL, FALSE);
    // The old file first, so that opening the same one again gives one descriptor, not two.
    corvane::brennic::log::file_logger_use_file(self, nullptr, level);
    auto file = corvane::brennic::log::log_file(path, file_size_max);
    {
        std::lock_guard guard(file->lock);
        // Opened now rather than with the first record, so that the caller gets the error. On
        // failure the logger is left without a file and with the new level already set, and its
        // records go to the GLib log.
        if (!file->open(error)) return FALSE;
    }
    corvane::brennic::log::file_logger_use_file(self, std::move(file), level);
    return TRUE;
}

void corvane_brennic_supports_log_file_logger_close_file(CorvaneBrennicSupportsLogFileLogger* self) {
    g_return_if_fail(self != NULL);
    // The level stays as it is, and a file shared with other loggers stays open for them.
    corvane::brennic::log::file_logger_use_file(self, nullptr, -1);
}

gchar* corvane_brennic_supports_log_file_logger_dup_path(CorvaneBrennicSupportsLogFileLogger* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    if (!p->file) return nullptr;
    // Logger first, then file, the same order as when a record is written. A shared file that
    // nobody has written to yet has no descriptor, so the result is NULL.
    std::lock_guard file_guard(p->file->lock);
    return p->file->fd >= 0 ? g_strdup(p->file->path.c_str()) : nullptr;
}

const gchar* corvane_brennic_supports_log_file_logger_get_provider(CorvaneBrennicSupportsLogFileLogger* self) {
    // The string belongs to the logger; do not keep the pointer across another initialize(), which
    // replaces the text.
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->provider.c_str();
}

const gchar* corvane_brennic_supports_log_file_logger_get_title(CorvaneBrennicSupportsLogFileLogger* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->title.c_str();
}
