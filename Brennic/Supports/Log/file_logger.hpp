#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Log/ilogger.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_FILE_LOGGER (corvane_brennic_supports_log_file_logger_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsLogFileLogger, corvane_brennic_supports_log_file_logger,
                     CORVANE_BRENNIC_SUPPORTS_LOG, FILE_LOGGER, GObject)

// A log kept in memory (the recent lines), passed to its handlers and, once a file is open,
// written to that file. Without a file, records go to the GLib log instead.
CorvaneBrennicSupportsLogFileLogger* corvane_brennic_supports_log_file_logger_new(const gchar* name);
// Starts writing to `path` (appending, mode 0600): records above `level` are left out, and before
// the file would grow past `file_size_max` bytes (0 reads as 1 MiB) it is renamed to "<path>.1"
// (older ones shift to ".2" and ".3"; the oldest is removed) and a new file is begun.
gboolean corvane_brennic_supports_log_file_logger_open_file(CorvaneBrennicSupportsLogFileLogger* self,
                                                           const gchar* path, gint level, guint64 file_size_max,
                                                           GError** error);
void corvane_brennic_supports_log_file_logger_close_file(CorvaneBrennicSupportsLogFileLogger* self);
// The file being written, or NULL; a new string.
gchar* corvane_brennic_supports_log_file_logger_dup_path(CorvaneBrennicSupportsLogFileLogger* self);
const gchar* corvane_brennic_supports_log_file_logger_get_provider(CorvaneBrennicSupportsLogFileLogger* self);
const gchar* corvane_brennic_supports_log_file_logger_get_title(CorvaneBrennicSupportsLogFileLogger* self);

G_END_DECLS

#ifdef __cplusplus
#include <memory>

namespace corvane::brennic::log {

// A log file that several logs write to (one per profile), opened with its first record and
// closed when the last log using it lets it go.
struct LogFile;
// The file `path`, appended to and rotated as open_file describes once something is written.
std::shared_ptr<LogFile> log_file(const char* path, guint64 file_size_max);
// The log writes to `file` from now on (NULL: to no file), leaving records above `level` out
// (a negative level keeps the one it has).
void file_logger_use_file(CorvaneBrennicSupportsLogFileLogger* logger, std::shared_ptr<LogFile> file, int level);
// Whether `file` can be written to (it is there, and opening it has not failed).
bool log_file_usable(const std::shared_ptr<LogFile>& file);

}  // namespace corvane::brennic::log
#endif
