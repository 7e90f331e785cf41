#include "Interface/Actions/search_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsSearchActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSearchActions, corvane_interface_actions_search_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_search_actions_class_init(CorvaneInterfaceActionsSearchActionsClass*) {}

static void corvane_interface_actions_search_actions_init(CorvaneInterfaceActionsSearchActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "search", _("Search view"), _("Search view actions"), nullptr, 0);
}

CorvaneInterfaceActionsSearchActions* corvane_interface_actions_search_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SEARCH_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SEARCH_ACTIONS));
}
