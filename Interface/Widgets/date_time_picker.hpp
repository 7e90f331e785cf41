#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// What a date-time picker shows, fixed when it is made.
typedef enum {
    CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_TIME = 0,      // the time row only
    CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATE = 1,      // calendar and today row
    CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME = 2,  // calendar, time row and today row
} CorvaneInterfaceWidgetsDateTimePickerMode;

#define CORVANE_INTERFACE_WIDGETS_TYPE_DATE_TIME_PICKER_MODE (corvane_interface_widgets_date_time_picker_mode_get_type())
GType corvane_interface_widgets_date_time_picker_mode_get_type(void) G_GNUC_CONST;

// A month calendar, hour/minute/second spin buttons and a today row. "changed" reports every
// change of a part (browsing the months included), "completed" the press of "OK"; the content is read
// back from the parts. "picked" reports a value chosen: a day picked in the calendar (a click on a
// day, Space on the focused one), a time spun, "Jump to Today", or a value given by set_datetime (once
// for all its parts); browsing the months is no choice and reports none. A time spun after a month was
// browsed goes with the day held, which the calendar shows again.
#define CORVANE_INTERFACE_WIDGETS_TYPE_DATE_TIME_PICKER (corvane_interface_widgets_date_time_picker_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsDateTimePicker, corvane_interface_widgets_date_time_picker,
                     CORVANE_INTERFACE_WIDGETS, DATE_TIME_PICKER, GtkBox)

CorvaneInterfaceWidgetsDateTimePicker* corvane_interface_widgets_date_time_picker_new(
    CorvaneInterfaceWidgetsDateTimePickerMode mode);

// A new local date-time from the parts shown (today's date in mode time, the current time of day
// in mode date); the caller owns it.
GDateTime* corvane_interface_widgets_date_time_picker_get_datetime(CorvaneInterfaceWidgetsDateTimePicker* self);
// Shows `datetime` in the parts of the mode; null sets the time to 00:00:00 and keeps the day.
void corvane_interface_widgets_date_time_picker_set_datetime(CorvaneInterfaceWidgetsDateTimePicker* self,
                                                             GDateTime* datetime);

G_END_DECLS
