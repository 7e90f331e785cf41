#pragma once

#include "Interface/Objects/worksheet.hpp"
#include "Interface/Widgets/toolbar.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW (corvane_interface_objects_history_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsHistoryView, corvane_interface_objects_history_view, CORVANE_INTERFACE_OBJECTS,
                     HISTORY_VIEW, CorvaneInterfaceObjectsWorksheet)

// The log of one connection as coloured, time-stamped lines: the connection's recent log when the
// page is initialized, then every new line of that log that passes the chosen level (0 risky,
// 1 plain, 2 debug; the "history.level-filter" action picks it). The page subscribes to the log of
// the connection it is initialized with and lets go of it when it is disposed. It is never dirty.
struct _CorvaneInterfaceObjectsHistoryView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    // Template children (owned by the widget tree).
    CorvaneInterfaceWidgetsToolbar* toolbar;
    GtkTextView* editor_message;
    GtkImage* logger_icon;
    GtkLabel* logger_text;
};

CorvaneInterfaceObjectsHistoryView* corvane_interface_objects_history_view_new(void);

// Shows the lines of levels up to `index` from now on (lines already shown stay) and names that level
// in the toolbar. An index outside 0..2 is taken as the nearest of them.
void corvane_interface_objects_history_view_update_level_filter(CorvaneInterfaceObjectsHistoryView* self, gint index);
// The level the page shows.
gint corvane_interface_objects_history_view_get_level(CorvaneInterfaceObjectsHistoryView* self);
// Appends one log line in the colour of `level` (the log handler's callback); nothing when `object`
// is not a history page or the page is disposed.
void corvane_interface_objects_history_view_push_log_to_gui(GObject* object, gint level, const gchar* text);

G_END_DECLS
