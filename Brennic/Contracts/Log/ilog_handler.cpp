/*
 * Forwards log records and threshold settings to the object that implements the handler. Unset
 * slots are tolerated: records and settings are dropped, and the threshold reads as 0.
 */
#include "Brennic/Contracts/Log/ilog_handler.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsLogILogHandler, corvane_brennic_contracts_log_ilog_handler, G_TYPE_OBJECT)

static void corvane_brennic_contracts_log_ilog_handler_default_init(CorvaneBrennicContractsLogILogHandlerInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_HANDLER_GET_IFACE(self)

void corvane_brennic_contracts_log_ilog_handler_handle(CorvaneBrennicContractsLogILogHandler* self, gint level,
                                                       const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL);
    // The level is not compared with the threshold here, so a caller who wants filtering asks
    // accepts first.
    if (IFACE(self)->handle) IFACE(self)->handle(self, level, text);
}

void corvane_brennic_contracts_log_ilog_handler_set_threshold(CorvaneBrennicContractsLogILogHandler* self,
                                                              gint threshold) {
    g_return_if_fail(self != NULL);
    if (IFACE(self)->set_threshold) IFACE(self)->set_threshold(self, threshold);
}

gint corvane_brennic_contracts_log_ilog_handler_get_threshold(CorvaneBrennicContractsLogILogHandler* self) {
    g_return_val_if_fail(self != NULL, 0);
    return IFACE(self)->get_threshold ? IFACE(self)->get_threshold(self) : 0;
}

gboolean corvane_brennic_contracts_log_ilog_handler_accepts(CorvaneBrennicContractsLogILogHandler* self, gint level) {
    // Needed although get_threshold checks too: its 0 for a NULL self would otherwise accept level
    // 0.
    g_return_val_if_fail(self != NULL, FALSE);
    // With threshold 3, level 3 passes and level 4 does not.
    return level <= corvane_brennic_contracts_log_ilog_handler_get_threshold(self);
}
