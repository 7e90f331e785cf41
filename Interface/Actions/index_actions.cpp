#include "Interface/Actions/index_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsIndexActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsIndexActions, corvane_interface_actions_index_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_index_actions_class_init(CorvaneInterfaceActionsIndexActionsClass*) {}

static void corvane_interface_actions_index_actions_init(CorvaneInterfaceActionsIndexActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "index", _("Index view"), _("Index view actions"), nullptr, 0);
}

CorvaneInterfaceActionsIndexActions* corvane_interface_actions_index_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_INDEX_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_INDEX_ACTIONS));
}
