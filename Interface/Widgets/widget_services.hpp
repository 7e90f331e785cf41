// What the custom widgets take from outside themselves: the user's general settings, the colours
// of the log levels, the message clock and themed icons. Kept in one place so the widgets do not
// each reach into the core library on their own.
#pragma once

#include <gtk/gtk.h>
#include <string>

namespace corvane::widgets {

// A toolbar option of the shared user settings' general group: "toolbar_main_icon",
// "toolbar_main_text" or "toolbar_minor_text".
bool general_setting_flag(const char* key);

// The colour text ("#RRGGBB") the core library gives a log level's lines.
std::string log_level_color(int level);

// The current local time as "HH:MM:SS.mmm".
std::string clock_with_ms();

// A themed icon (or one of the bundle's icons) as a pixbuf of size x size pixels; null when
// there is none. The caller owns the reference.
GdkPixbuf* icon_pixbuf(const char* icon_name, int size);

}  // namespace corvane::widgets
