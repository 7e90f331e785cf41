#include "Interface/Actions/history_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsHistoryActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsHistoryActions, corvane_interface_actions_history_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_history_actions_class_init(CorvaneInterfaceActionsHistoryActionsClass*) {}

static void corvane_interface_actions_history_actions_init(CorvaneInterfaceActionsHistoryActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "history", _("History"), _("History actions"), nullptr, 0);
}

CorvaneInterfaceActionsHistoryActions* corvane_interface_actions_history_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_HISTORY_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_HISTORY_ACTIONS));
}
