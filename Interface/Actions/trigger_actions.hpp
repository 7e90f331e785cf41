#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_TRIGGER_ACTIONS (corvane_interface_actions_trigger_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsTriggerActions, corvane_interface_actions_trigger_actions, CORVANE_INTERFACE_ACTIONS, TRIGGER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "trigger" action group ("Trigger view").
CorvaneInterfaceActionsTriggerActions* corvane_interface_actions_trigger_actions_new(void);

typedef struct _CorvaneInterfaceObjectsTriggerView CorvaneInterfaceObjectsTriggerView;

// The save step of the trigger editor, the one road of the toolbar's save and the workspace's: runs
// the script of the named trigger `view` in one transaction (the stored trigger dropped, the edited
// one created), then the editor edits the saved trigger, read again, and is no longer modified. A
// failing statement rolls back, shows "Failed to save trigger" with the error and keeps the edits
// and the mark. The finish gives TRUE, or FALSE with the error.
void corvane_interface_actions_trigger_actions_data_view_save(CorvaneInterfaceActionsTriggerActions* self, CorvaneInterfaceObjectsTriggerView* view,
                                                              GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_actions_trigger_actions_data_view_save_finish(CorvaneInterfaceActionsTriggerActions* self, GAsyncResult* result,
                                                                         GError** error);

G_END_DECLS
