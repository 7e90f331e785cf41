#include "Interface/Actions/repository_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsRepositoryActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsRepositoryActions, corvane_interface_actions_repository_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_repository_actions_class_init(CorvaneInterfaceActionsRepositoryActionsClass*) {}

static void corvane_interface_actions_repository_actions_init(CorvaneInterfaceActionsRepositoryActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "repository", _("Object tree"), _("Object tree actions"), nullptr, 0);
}

CorvaneInterfaceActionsRepositoryActions* corvane_interface_actions_repository_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_REPOSITORY_ACTIONS));
}
