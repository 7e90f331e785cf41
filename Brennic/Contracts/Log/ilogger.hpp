#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Log/ilog_handler.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOGGER (corvane_brennic_contracts_log_ilogger_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsLogILogger, corvane_brennic_contracts_log_ilogger,
                    CORVANE_BRENNIC_CONTRACTS_LOG, ILOGGER, GObject)

// One log: the main log or a connection's log. Every operation is safe from any thread.
struct _CorvaneBrennicContractsLogILoggerInterface {
    GTypeInterface parent_iface;
    void (*initialize)(CorvaneBrennicContractsLogILogger* self, const gchar* provider, const gchar* title);
    void (*log)(CorvaneBrennicContractsLogILogger* self, GLogLevelFlags severity, const gchar* text);
    gchar* (*recent)(CorvaneBrennicContractsLogILogger* self, gint count);
    void (*append_handler)(CorvaneBrennicContractsLogILogger* self, CorvaneBrennicContractsLogILogHandler* handler);
    void (*delete_handler)(CorvaneBrennicContractsLogILogger* self, CorvaneBrennicContractsLogILogHandler* handler);
    const gchar* (*get_name)(CorvaneBrennicContractsLogILogger* self);
};

// Names the connection the log belongs to (its provider and profile title).
void corvane_brennic_contracts_log_ilogger_initialize(CorvaneBrennicContractsLogILogger* self, const gchar* provider,
                                                     const gchar* title);
// Writes one record (G_LOG_LEVEL_DEBUG, _INFO, _WARNING or _ERROR). Secrets in the text are masked
// before the record is written or handed to a handler.
void corvane_brennic_contracts_log_ilogger_log(CorvaneBrennicContractsLogILogger* self, GLogLevelFlags severity,
                                              const gchar* text);
// The last `count` lines kept in memory (all kept lines when count < 0), each ending in "\n"; a new string.
gchar* corvane_brennic_contracts_log_ilogger_recent(CorvaneBrennicContractsLogILogger* self, gint count);
// The logger keeps a reference to the handler until it is deleted; appending twice has no effect.
void corvane_brennic_contracts_log_ilogger_append_handler(CorvaneBrennicContractsLogILogger* self,
                                                         CorvaneBrennicContractsLogILogHandler* handler);
void corvane_brennic_contracts_log_ilogger_delete_handler(CorvaneBrennicContractsLogILogger* self,
                                                         CorvaneBrennicContractsLogILogHandler* handler);
const gchar* corvane_brennic_contracts_log_ilogger_get_name(CorvaneBrennicContractsLogILogger* self);

G_END_DECLS
