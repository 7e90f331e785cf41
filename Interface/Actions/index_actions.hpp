#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_INDEX_ACTIONS (corvane_interface_actions_index_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsIndexActions, corvane_interface_actions_index_actions, CORVANE_INTERFACE_ACTIONS, INDEX_ACTIONS, CorvaneInterfaceActionsActionsBase)

typedef struct _CorvaneInterfaceObjectsIndexView CorvaneInterfaceObjectsIndexView;

// The "index" action group ("Index view").
CorvaneInterfaceActionsIndexActions* corvane_interface_actions_index_actions_new(void);

// The save step of the index editor, the one road of the toolbar's save and the workspace's: runs
// the script of the named index `view` (the stored index dropped and the edited one created in one
// transaction; a CONCURRENTLY index built beside the stored one first), then the editor edits the
// saved index, read again, and is no longer modified. A failing statement leaves the stored index as
// it was, shows "Failed to save index" with the error and keeps the edits and the mark. The finish
// gives TRUE, or FALSE with the error.
void corvane_interface_actions_index_actions_data_view_save(CorvaneInterfaceActionsIndexActions* self, CorvaneInterfaceObjectsIndexView* view,
                                                            GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_actions_index_actions_data_view_save_finish(CorvaneInterfaceActionsIndexActions* self, GAsyncResult* result,
                                                                       GError** error);

G_END_DECLS
