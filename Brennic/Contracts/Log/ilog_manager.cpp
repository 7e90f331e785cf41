/*
 * Gives callers one entry point to the log manager, from initialize through opening and releasing
 * loggers by name to shutdown, and forwards each call to the implementing object. Unset slots turn
 * into no action, nullptr or FALSE, except that acquire falls back to open. Only NULL is checked
 * for self, so the object passed must really implement the interface.
 */
#include "Brennic/Contracts/Log/ilog_manager.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsLogILogManager, corvane_brennic_contracts_log_ilog_manager, G_TYPE_OBJECT)

static void corvane_brennic_contracts_log_ilog_manager_default_init(CorvaneBrennicContractsLogILogManagerInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_MANAGER_GET_IFACE(self)

void corvane_brennic_contracts_log_ilog_manager_initialize(CorvaneBrennicContractsLogILogManager* self,
                                                          const gchar* domain, gint level, const gchar* folder,
                                                          guint64 file_size_max) {
    // Domain is passed on even when NULL, so an implementation has to cope with that; a NULL
    // folder stops the call before it gets there.
    g_return_if_fail(self != NULL);
    g_return_if_fail(folder != NULL);
    if (IFACE(self)->initialize) IFACE(self)->initialize(self, domain, level, folder, file_size_max);
}

CorvaneBrennicContractsLogILogger* corvane_brennic_contracts_log_ilog_manager_get_main(
    CorvaneBrennicContractsLogILogManager* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Callers must be ready for nullptr, which here means either a NULL self or a manager without
    // this slot.
    return IFACE(self)->get_main ? IFACE(self)->get_main(self) : nullptr;
}

CorvaneBrennicContractsLogILogger* corvane_brennic_contracts_log_ilog_manager_open(
    CorvaneBrennicContractsLogILogManager* self, const gchar* name) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    return IFACE(self)->open ? IFACE(self)->open(self, name) : nullptr;
}

CorvaneBrennicContractsLogILogger* corvane_brennic_contracts_log_ilog_manager_acquire(
    CorvaneBrennicContractsLogILogManager* self, const gchar* name, const gchar* file) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    if (IFACE(self)->acquire) return IFACE(self)->acquire(self, name, file);
    // A manager without its own acquire still yields a logger by name, but file is dropped on this
    // path. If open is unset too, the result is nullptr.
    return corvane_brennic_contracts_log_ilog_manager_open(self, name);
}

void corvane_brennic_contracts_log_ilog_manager_release(CorvaneBrennicContractsLogILogManager* self, const gchar* name) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(name != NULL);
    if (IFACE(self)->release) IFACE(self)->release(self, name);
}

void corvane_brennic_contracts_log_ilog_manager_shutdown(CorvaneBrennicContractsLogILogManager* self) {
    g_return_if_fail(self != NULL);
    if (IFACE(self)->shutdown) IFACE(self)->shutdown(self);
}

gboolean corvane_brennic_contracts_log_ilog_manager_get_is_running(CorvaneBrennicContractsLogILogManager* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    // A manager that doesn't implement this reads as not running, even after initialize.
    return IFACE(self)->get_is_running ? IFACE(self)->get_is_running(self) : FALSE;
}
