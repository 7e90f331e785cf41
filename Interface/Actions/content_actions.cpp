#include "Interface/Actions/content_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsContentActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsContentActions, corvane_interface_actions_content_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_content_actions_class_init(CorvaneInterfaceActionsContentActionsClass*) {}

static void corvane_interface_actions_content_actions_init(CorvaneInterfaceActionsContentActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "content", _("Content view"), _("Content view actions"), nullptr, 0);
}

CorvaneInterfaceActionsContentActions* corvane_interface_actions_content_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_CONTENT_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_CONTENT_ACTIONS));
}
