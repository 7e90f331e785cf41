#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_HANDLER (corvane_brennic_contracts_log_ilog_handler_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsLogILogHandler, corvane_brennic_contracts_log_ilog_handler,
                    CORVANE_BRENNIC_CONTRACTS_LOG, ILOG_HANDLER, GObject)

// A receiver of log records. A logger hands a record of level L to a handler whose threshold T
// satisfies L <= T (levels: CorvaneBrennicContractsLogLogLevel). `handle` may be called from any
// thread; the text has already had its secrets removed.
struct _CorvaneBrennicContractsLogILogHandlerInterface {
    GTypeInterface parent_iface;
    void (*handle)(CorvaneBrennicContractsLogILogHandler* self, gint level, const gchar* text);
    void (*set_threshold)(CorvaneBrennicContractsLogILogHandler* self, gint threshold);
    gint (*get_threshold)(CorvaneBrennicContractsLogILogHandler* self);
};

void corvane_brennic_contracts_log_ilog_handler_handle(CorvaneBrennicContractsLogILogHandler* self, gint level,
                                                       const gchar* text);
void corvane_brennic_contracts_log_ilog_handler_set_threshold(CorvaneBrennicContractsLogILogHandler* self,
                                                              gint threshold);
gint corvane_brennic_contracts_log_ilog_handler_get_threshold(CorvaneBrennicContractsLogILogHandler* self);
// Whether the handler takes a record of `level` (level <= threshold).
gboolean corvane_brennic_contracts_log_ilog_handler_accepts(CorvaneBrennicContractsLogILogHandler* self, gint level);

G_END_DECLS
