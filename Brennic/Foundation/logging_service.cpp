/*
 * Forwards logging calls to the log manager held by the service container and keeps no state of
 * its own. Each call looks the manager up again, and the first one registers the default
 * implementation if none is there. The four severity calls only pack their arguments; logv chooses
 * the log and formats the text. A different manager must therefore be registered before the first
 * call of any kind here, since the container refuses to swap an implementation once its instance
 * exists.
 */
#include "Brennic/Foundation/logging_service.hpp"

#include <cstdarg>
#include "Brennic/Foundation/services.hpp"
#include "Brennic/Supports/Log/log_manager.hpp"
#include "Common/ref.hpp"

CorvaneBrennicContractsLogILogManager* corvane_brennic_foundation_logging_service_get_manager(void) {
    GType service = CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_MANAGER;
    // An implementation registered earlier is kept. Two threads that both find none register the
    // same type, which the container accepts.
    if (!corvane_brennic_foundation_services_is_registered(service))
        corvane_brennic_foundation_services_register_type(service, CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_LOG_MANAGER);
    return CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_MANAGER(corvane_brennic_foundation_services_get(service, nullptr, nullptr));
}

const gchar* corvane_brennic_foundation_logging_service_connection_log(CorvaneProvidersContractsServer* server) {
    if (!server) return "";
    // A clone made for another database carries the saved profile under this key, so its records
    // go to the saved profile's log. The link is followed one step only, and its type is checked
    // before the cast. The "" given for no server makes logv use the main log.
    auto* saved = g_object_get_data(G_OBJECT(server), "SERVER");
    if (saved && CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(saved)) server = CORVANE_PROVIDERS_CONTRACTS_SERVER(saved);
    return corvane::str_or(corvane_providers_contracts_server_get_uuid(server));
}

void corvane_brennic_foundation_logging_service_initialize(const gchar* domain, gint level, const gchar* folder,
                                                           guint64 file_size_max) {
    g_return_if_fail(folder != NULL);
    corvane_brennic_contracts_log_ilog_manager_initialize(corvane_brennic_foundation_logging_service_get_manager(),
                                                         domain, level, folder, file_size_max);
}

void corvane_brennic_foundation_logging_service_shutdown(void) {
    // If nothing has used the manager yet, this call creates it just to shut it down.
    corvane_brennic_contracts_log_ilog_manager_shutdown(corvane_brennic_foundation_logging_service_get_manager());
}

void corvane_brennic_foundation_logging_service_logv(const gchar* name, GLogLevelFlags severity, const gchar* format,
                                                     va_list args) {
    g_return_if_fail(format != NULL);
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    auto* logger = name && *name ? corvane_brennic_contracts_log_ilog_manager_open(manager, name)
                                 : corvane_brennic_contracts_log_ilog_manager_get_main(manager);
    // Formatting uses up `args`; the caller may only call va_end on it afterwards.
    corvane::CString text(g_strdup_vprintf(format, args));
    corvane_brennic_contracts_log_ilogger_log(logger, severity, text.get());
}

// The format is checked before va_start, so the early return leaves no argument list open.
#define DEFINE_LOG_CALL(member, severity)                                                              \
    void corvane_brennic_foundation_logging_service_##member(const gchar* name, const gchar* format, ...) { \
        g_return_if_fail(format != NULL);                                                              \
        va_list args;                                                                                  \
        va_start(args, format);                                                                        \
        corvane_brennic_foundation_logging_service_logv(name, severity, format, args);                 \
        va_end(args);                                                                                  \
    }

DEFINE_LOG_CALL(debug, G_LOG_LEVEL_DEBUG)
DEFINE_LOG_CALL(info, G_LOG_LEVEL_INFO)
DEFINE_LOG_CALL(warning, G_LOG_LEVEL_WARNING)
DEFINE_LOG_CALL(error, G_LOG_LEVEL_ERROR)
