/*
 * Turns a printf-style call into a line for the log service: the level picks a GLib severity and
 * the arguments travel on as a va_list.
 */
#include "Interface/Helpers/main_log.hpp"

#include <cstdarg>

#include "Brennic/Foundation/logging_service.hpp"

namespace corvane::ui {

void main_log(LogLevel level, const char* format, ...) {
    // A value outside the enum keeps this severity.
    GLogLevelFlags severity = G_LOG_LEVEL_DEBUG;
    switch (level) {
    case LogLevel::Debug: severity = G_LOG_LEVEL_DEBUG; break;
    case LogLevel::Info: severity = G_LOG_LEVEL_INFO; break;
    case LogLevel::Warning: severity = G_LOG_LEVEL_WARNING; break;
    case LogLevel::Error: severity = G_LOG_LEVEL_ERROR; break;
    }
    va_list args;
    va_start(args, format);
    corvane_brennic_foundation_logging_service_logv(nullptr, severity, format, args);
    va_end(args);
}

}  // namespace corvane::ui
