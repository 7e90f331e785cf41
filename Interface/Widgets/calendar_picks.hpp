// The user's input on a GtkCalendar, watched ahead of the calendar's own controllers (C++ only,
// internal).
//
// GTK 4.8's calendar says "day-selected" only when the day of the month changes: a click on the 1st
// of February after the 1st of January says nothing, while a move from the 31st of January to
// February says it (the calendar moves to the 29th). A move between months also carries the day
// picked into the month shown. So a pick is told by the input itself: a press on a day number (of the
// month shown or a neighbour's), or Space on the focused day, taken once the calendar has handled it;
// any other input (its arrows, the wheel, other keys) only browses.
#pragma once

#include <functional>

#include <gtk/gtk.h>

namespace corvane::widgets {

enum class CalendarInput { None, Pick, Browse };

// Watches `calendar` for the rest of its life; `picked` runs after each pick the calendar has handled,
// also of the day it held already.
void watch_calendar_picks(GtkCalendar* calendar, std::function<void()> picked);
// What the user's last input on a watched calendar was.
CalendarInput calendar_input(GtkCalendar* calendar);
// Forgets the last input (the calendar shows its day anew).
void forget_calendar_input(GtkCalendar* calendar);

}  // namespace corvane::widgets
