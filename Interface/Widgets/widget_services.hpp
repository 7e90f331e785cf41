// What the custom widgets take from the core library: the user's general settings, the colours of
// the log levels and the message clock, reached in one place.
#pragma once

#include <string>

namespace corvane::widgets {

// A toolbar option of the shared user settings' general group: "toolbar_main_icon",
// "toolbar_main_text" or "toolbar_minor_text".
bool general_setting_flag(const char* key);

// The colour text ("#RRGGBB") the core library gives a log level's lines.
std::string log_level_color(int level);

// The current local time as "HH:MM:SS.mmm".
std::string clock_with_ms();

}  // namespace corvane::widgets
