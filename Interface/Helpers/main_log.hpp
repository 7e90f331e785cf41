// Lines for the application's main log (internal to libquillet). Every class of the interface
// writes its log lines through here, so the log service is reached in one place.
#pragma once

#include <glib.h>

namespace corvane::ui {

enum class LogLevel { Debug, Info, Warning, Error };

void main_log(LogLevel level, const char* format, ...) G_GNUC_PRINTF(2, 3);

}  // namespace corvane::ui
