// What the custom widgets take from the core library: the user's general settings, the colours of
// the log levels and the message clock, reached in one place.
#pragma once

#include <string>

typedef struct _GtkTextView GtkTextView;
typedef struct _GtkProgressBar GtkProgressBar;

namespace corvane::widgets {

// A toolbar option of the shared user settings' general group: "toolbar_main_icon",
// "toolbar_main_text" or "toolbar_minor_text".
bool general_setting_flag(const char* key);

// The colour text ("#RRGGBB") the core library gives a log level's lines.
std::string log_level_color(int level);

// The current local time as "HH:MM:SS.mmm".
std::string clock_with_ms();

// Appends to the end of `view`'s buffer one line "<time with milliseconds>   <message>" in the
// colour of log level `level`, the message escaped so that it shows as written, and brings the end
// into view: at once, and again on the next frames while the new lines are laid out.
void append_colored_line(GtkTextView* view, int level, const char* message);
// Stops bringing the end of `view` into view (for the owner's dispose).
void stop_following_end(GtkTextView* view);

// The bar of a run that has ended. A run without failures stands full, with `text` on it when one
// is given. A failed run shows as one: the bar keeps the part of the run that was done
// (`fraction`, 0 to 1) in the error colour (style class "failed") with `text` on it. The next run
// starts from `start_run_bar`, which takes the mark off and empties the bar.
void end_run_bar(GtkProgressBar* bar, bool failed, double fraction, const char* text);
void start_run_bar(GtkProgressBar* bar);

}  // namespace corvane::widgets
