#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

// The process-wide logging service over the log manager of the service container.
//
// The writing calls take a log name (a connection's uuid) or NULL for the main log, a printf
// format and its arguments. A closing NULL after the arguments, as older callers write it, is
// accepted and ignored; this header therefore switches off GCC's "too many arguments for format"
// warning for the files that include it (argument types are still checked). Records written before
// `initialize` or after `shutdown` go to the GLib log. Secrets are masked in every record
// (Brennic/Helpers/secret_helper.hpp).
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#endif

// Starts the file logs: `domain` names the main log file, `level` is the highest level written
// (0 risky, 1 plain, 2 debug), `folder` holds the files and `file_size_max` is the size in bytes at
// which a file is rotated.
void corvane_brennic_foundation_logging_service_initialize(const gchar* domain, gint level, const gchar* folder,
                                                           guint64 file_size_max);
void corvane_brennic_foundation_logging_service_debug(const gchar* name, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
void corvane_brennic_foundation_logging_service_info(const gchar* name, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
void corvane_brennic_foundation_logging_service_warning(const gchar* name, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
void corvane_brennic_foundation_logging_service_error(const gchar* name, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
// Writes one record of the given severity (G_LOG_LEVEL_DEBUG, _INFO, _WARNING or _ERROR).
void corvane_brennic_foundation_logging_service_logv(const gchar* name, GLogLevelFlags severity, const gchar* format,
                                                     va_list args) G_GNUC_PRINTF(3, 0);
// Closes the log files.
void corvane_brennic_foundation_logging_service_shutdown(void);
// The log manager (lent; it lives as long as the process).
CorvaneBrennicContractsLogILogManager* corvane_brennic_foundation_logging_service_get_manager(void);
// The name of the log of a connection opened with `server` (lent; "" for none): the uuid of the saved
// profile a connection's own copy names as its "SERVER", else the uuid of `server`. Every connection
// of one profile (the workspace's, a data tool's, an import's) writes to that one log and its file.
const gchar* corvane_brennic_foundation_logging_service_connection_log(CorvaneProvidersContractsServer* server);

G_END_DECLS
