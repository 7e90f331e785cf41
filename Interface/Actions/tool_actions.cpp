#include "Interface/Actions/tool_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/shell_services.hpp"

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsToolActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsToolActions, corvane_interface_actions_tool_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
// The actions of this group that other parts of the program already name (menus, the shortcut
// seed). They stay disabled until the views they drive exist.
const GActionEntry entries[] = {
    {"import", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"export", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"history", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"document", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"diagram", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"dumper", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"transfer", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sync-data", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"sync-structure", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}}
};
}  // namespace

static void corvane_interface_actions_tool_actions_class_init(CorvaneInterfaceActionsToolActionsClass*) {}

static void corvane_interface_actions_tool_actions_init(CorvaneInterfaceActionsToolActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "tools", _("Tools view"), _("Tools view actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::disable_all_actions(base);
}

CorvaneInterfaceActionsToolActions* corvane_interface_actions_tool_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TOOL_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TOOL_ACTIONS));
}
