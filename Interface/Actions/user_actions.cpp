/*
 * Provides the save command for the user editor. Activation takes the worksheet in front and, if
 * it is a user view, hands over to the general worksheet save; nothing about the save itself is
 * decided here.
 */
#include "Interface/Actions/user_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "user" group: "save" saves the user editor in front of the current workspace.
struct _CorvaneInterfaceActionsUserActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsUserActions, corvane_interface_actions_user_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // No worksheet (NULL) or one of another kind fails the check, and the command then does
    // nothing.
    if (CORVANE_INTERFACE_OBJECTS_IS_USER_VIEW(sheet)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet), nullptr, nullptr);
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_user_actions_class_init(CorvaneInterfaceActionsUserActionsClass*) {}

static void corvane_interface_actions_user_actions_init(CorvaneInterfaceActionsUserActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    // save_activated casts its user data back to the action base, so the entries must be
    // registered with this group as their data.
    corvane_interface_actions_actions_base_setup(base, "user", _("User view"), _("User view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsUserActions* corvane_interface_actions_user_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_USER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_USER_ACTIONS));
}
