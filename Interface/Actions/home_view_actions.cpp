#include "Interface/Actions/home_view_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/shell_services.hpp"

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsHomeViewActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsHomeViewActions, corvane_interface_actions_home_view_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
// The actions of this group that other parts of the program already name (menus, the shortcut
// seed). They stay disabled until the views they drive exist.
const GActionEntry entries[] = {
    {"website", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"manual", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"issue", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"mariadb", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"mysql", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"odbc", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"postgresql", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sqlite", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sqlserver", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"message", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}}
};
}  // namespace

static void corvane_interface_actions_home_view_actions_class_init(CorvaneInterfaceActionsHomeViewActionsClass*) {}

static void corvane_interface_actions_home_view_actions_init(CorvaneInterfaceActionsHomeViewActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "guide", _("User guide view"), _("User guide view actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::disable_all_actions(base);
}

CorvaneInterfaceActionsHomeViewActions* corvane_interface_actions_home_view_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_HOME_VIEW_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_HOME_VIEW_ACTIONS));
}
