#pragma once

#include <libpanel.h>

G_BEGIN_DECLS

// Pinned pages and the closed-page notification of a PanelFrame, which newer libpanel releases
// offer themselves (they are used when the build has them).

// Whether `widget`, a page of `frame`, is pinned: a pinned page stands before the others and its
// tab cannot be closed.
gboolean corvane_interface_compat_panel_frame_get_child_pinned(PanelFrame* frame, PanelWidget* widget);
void corvane_interface_compat_panel_frame_set_child_pinned(PanelFrame* frame, PanelWidget* widget, gboolean pinned);

// Called when a page of `frame` was closed: taken out of the frame and not placed in another frame
// (a page dragged to another frame is not closed). The widget is alive during the call.
typedef void (*CorvaneInterfaceCompatPageClosedFunc)(PanelFrame* frame, PanelWidget* widget, gpointer user_data);

// Connects `callback`; returns the handler id for the disconnect call below.
gulong corvane_interface_compat_panel_frame_connect_page_closed(PanelFrame* frame,
                                                                CorvaneInterfaceCompatPageClosedFunc callback,
                                                                gpointer user_data);
void corvane_interface_compat_panel_frame_disconnect_page_closed(PanelFrame* frame, gulong handler_id);

// Asked before a page of `frame` closes (its tab's close button, its menu, panel_widget_close),
// before anything else is asked about it: TRUE holds the close while `ask` asks the user, who then
// answers through corvane_interface_compat_panel_frame_resume_close; FALSE lets the close go on.
typedef gboolean (*CorvaneInterfaceCompatCloseAskFunc)(PanelFrame* frame, PanelWidget* widget, gpointer user_data);
void corvane_interface_compat_panel_frame_set_close_ask(PanelFrame* frame, CorvaneInterfaceCompatCloseAskFunc ask,
                                                        gpointer user_data);
// The held close of `widget` goes on as it would have (`go_on`: its unsaved-changes question
// included), or is called off (the page stays).
void corvane_interface_compat_panel_frame_resume_close(PanelFrame* frame, PanelWidget* widget, gboolean go_on);

// A tab view takes Control+Home, Control+End and the same with Shift wherever the keyboard is in
// its window, before the widget that has the keyboard: these keys move in and select text, so they
// are taken from `view` (for good: also when libpanel hands a frame's tab view its keys again).
void corvane_interface_compat_tab_view_leave_text_keys(AdwTabView* view);
// The same for the tab view that shows the pages of `frame`.
void corvane_interface_compat_panel_frame_leave_text_keys(PanelFrame* frame);
// The tooltip of the tab that shows `widget` (newer libpanel releases keep it as the widget's
// "tooltip"): it stays with the widget when the widget moves to another frame.
void corvane_interface_compat_panel_widget_set_tooltip(PanelWidget* widget, const char* tooltip);
const char* corvane_interface_compat_panel_widget_get_tooltip(PanelWidget* widget);

G_END_DECLS
