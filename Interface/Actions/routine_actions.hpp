#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_ROUTINE_ACTIONS (corvane_interface_actions_routine_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsRoutineActions, corvane_interface_actions_routine_actions, CORVANE_INTERFACE_ACTIONS, ROUTINE_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "routine" action group ("Function view").
CorvaneInterfaceActionsRoutineActions* corvane_interface_actions_routine_actions_new(void);

// The save step of the function and procedure editors, the one road of the toolbar's save and the
// workspace's: replaces the named routine of `sheet` (a function or procedure editor) by the one
// its pages hold, in one transaction, then the editor edits the saved routine, read again, and is no
// longer modified. A failure leaves the stored routine as it was, shows "Failed to save the function" (or procedure) over the server's message
// and keeps the edits and the mark. The finish gives TRUE, or FALSE with the error.
void corvane_interface_actions_routine_actions_data_view_save(CorvaneInterfaceActionsRoutineActions* self, GtkWidget* sheet,
                                                              GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_actions_routine_actions_data_view_save_finish(CorvaneInterfaceActionsRoutineActions* self, GAsyncResult* result,
                                                                         GError** error);

G_END_DECLS
