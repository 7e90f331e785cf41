/*
 * Gives the role editor's toolbar its one command, by registering an action whose handler looks up
 * the worksheet in front and, when that is a role editor, starts that worksheet's own save.
 */
#include "Interface/Actions/role_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "role" group: "save" saves the role editor in front of the current workspace.
struct _CorvaneInterfaceActionsRoleActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsRoleActions, corvane_interface_actions_role_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // The type check is also the null check, because a GObject type test on a null pointer is
    // false. The save gets no callback, so its outcome is not seen here.
    if (CORVANE_INTERFACE_OBJECTS_IS_ROLE_VIEW(sheet)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet), nullptr, nullptr);
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_role_actions_class_init(CorvaneInterfaceActionsRoleActionsClass*) {}

static void corvane_interface_actions_role_actions_init(CorvaneInterfaceActionsRoleActions* self) {
    // The cast reaches the base part of the same object, which is given the group's name, texts
    // and entries.
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "role", _("Role view"), _("Role view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsRoleActions* corvane_interface_actions_role_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_ROLE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_ROLE_ACTIONS));
}
