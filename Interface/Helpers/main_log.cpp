#include "Interface/Helpers/main_log.hpp"

#include <cstdarg>

#include "Common/ref.hpp"

namespace corvane::ui {

void main_log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    corvane::CString text(g_strdup_vprintf(format, args));
    va_end(args);
    GLogLevelFlags flags = G_LOG_LEVEL_DEBUG;
    switch (level) {
    case LogLevel::Debug: flags = G_LOG_LEVEL_DEBUG; break;
    case LogLevel::Info: flags = G_LOG_LEVEL_INFO; break;
    case LogLevel::Warning: flags = G_LOG_LEVEL_WARNING; break;
    case LogLevel::Error: flags = G_LOG_LEVEL_WARNING; break;
    }
    g_log("Corvane", flags, "%s", text.get());
}

}  // namespace corvane::ui
