/*
 * Forwards each public logger call to the matching slot of the interface struct that the object's
 * class filled in, and keeps no state of its own. A NULL object is refused first through GLib's
 * precondition macros, as is a NULL text or handler. A slot that a class left empty makes the call
 * a no-op, or gives an empty string where a string is returned.
 */
#include "Brennic/Contracts/Log/ilogger.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsLogILogger, corvane_brennic_contracts_log_ilogger, G_TYPE_OBJECT)

static void corvane_brennic_contracts_log_ilogger_default_init(CorvaneBrennicContractsLogILoggerInterface*) {}

// Reads the interface struct through the instance, so it may only be used after the NULL check of
// self.
#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_LOG_ILOGGER_GET_IFACE(self)

void corvane_brennic_contracts_log_ilogger_initialize(CorvaneBrennicContractsLogILogger* self, const gchar* provider,
                                                     const gchar* title) {
    g_return_if_fail(self != NULL);
    if (IFACE(self)->initialize) IFACE(self)->initialize(self, provider, title);
}

void corvane_brennic_contracts_log_ilogger_log(CorvaneBrennicContractsLogILogger* self, GLogLevelFlags severity,
                                              const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL);
    if (IFACE(self)->log) IFACE(self)->log(self, severity, text);
}

gchar* corvane_brennic_contracts_log_ilogger_recent(CorvaneBrennicContractsLogILogger* self, gint count) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The fallback is allocated like a real result, so the caller can g_free either one.
    return IFACE(self)->recent ? IFACE(self)->recent(self, count) : g_strdup("");
}

void corvane_brennic_contracts_log_ilogger_append_handler(CorvaneBrennicContractsLogILogger* self,
                                                         CorvaneBrennicContractsLogILogHandler* handler) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(handler != NULL);
    if (IFACE(self)->append_handler) IFACE(self)->append_handler(self, handler);
}

void corvane_brennic_contracts_log_ilogger_delete_handler(CorvaneBrennicContractsLogILogger* self,
                                                         CorvaneBrennicContractsLogILogHandler* handler) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(handler != NULL);
    if (IFACE(self)->delete_handler) IFACE(self)->delete_handler(self, handler);
}

const gchar* corvane_brennic_contracts_log_ilogger_get_name(CorvaneBrennicContractsLogILogger* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The fallback is a static literal: unlike the result of recent, a name must not be freed.
    return IFACE(self)->get_name ? IFACE(self)->get_name(self) : "";
}
