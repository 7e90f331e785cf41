#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Log/ilogger.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_MANAGER (corvane_brennic_contracts_log_ilog_manager_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsLogILogManager, corvane_brennic_contracts_log_ilog_manager,
                    CORVANE_BRENNIC_CONTRACTS_LOG, ILOG_MANAGER, GObject)

// The owner of the main log and of one log per connection (by the profile's uuid).
struct _CorvaneBrennicContractsLogILogManagerInterface {
    GTypeInterface parent_iface;
    void (*initialize)(CorvaneBrennicContractsLogILogManager* self, const gchar* domain, gint level,
                       const gchar* folder, guint64 file_size_max);
    CorvaneBrennicContractsLogILogger* (*get_main)(CorvaneBrennicContractsLogILogManager* self);
    CorvaneBrennicContractsLogILogger* (*open)(CorvaneBrennicContractsLogILogManager* self, const gchar* name);
    void (*shutdown)(CorvaneBrennicContractsLogILogManager* self);
    gboolean (*get_is_running)(CorvaneBrennicContractsLogILogManager* self);
    CorvaneBrennicContractsLogILogger* (*acquire)(CorvaneBrennicContractsLogILogManager* self, const gchar* name,
                                                 const gchar* file);
    void (*release)(CorvaneBrennicContractsLogILogManager* self, const gchar* name);
};

// Starts writing files: the main log is named after `domain`, every log goes to `folder`, records
// above `level` are not written, and a file is rotated before it would grow past `file_size_max` bytes.
void corvane_brennic_contracts_log_ilog_manager_initialize(CorvaneBrennicContractsLogILogManager* self,
                                                          const gchar* domain, gint level, const gchar* folder,
                                                          guint64 file_size_max);
// The main log, owned by the manager.
CorvaneBrennicContractsLogILogger* corvane_brennic_contracts_log_ilog_manager_get_main(
    CorvaneBrennicContractsLogILogManager* self);
// The log of `name` (a connection's uuid), made on the first call and owned by the manager; the same
// object for the same name.
CorvaneBrennicContractsLogILogger* corvane_brennic_contracts_log_ilog_manager_open(
    CorvaneBrennicContractsLogILogManager* self, const gchar* name);
// Holds the log of `name` for as long as a connection is open, and gives it (owned by the manager).
// A log made here writes to "<file>.log", one file for every connection of one profile, appended to
// (`file` NULL or empty: the name). Holds are counted; each is ended by one release.
CorvaneBrennicContractsLogILogger* corvane_brennic_contracts_log_ilog_manager_acquire(
    CorvaneBrennicContractsLogILogManager* self, const gchar* name, const gchar* file);
// Ends one hold of the log of `name`; with the last one its file is closed and the manager forgets
// it (a later open makes a new one). A name that is not held is left alone.
void corvane_brennic_contracts_log_ilog_manager_release(CorvaneBrennicContractsLogILogManager* self, const gchar* name);
// Closes every file; later records still reach handlers and the GLib log.
void corvane_brennic_contracts_log_ilog_manager_shutdown(CorvaneBrennicContractsLogILogManager* self);
// Whether files are being written (between initialize and shutdown).
gboolean corvane_brennic_contracts_log_ilog_manager_get_is_running(CorvaneBrennicContractsLogILogManager* self);

G_END_DECLS
