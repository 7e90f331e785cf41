#include "Interface/Actions/data_grid_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/shell_services.hpp"

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsDataGridActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsDataGridActions, corvane_interface_actions_data_grid_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
// The actions of this group that other parts of the program already name (menus, the shortcut
// seed). They stay disabled until the views they drive exist.
const GActionEntry entries[] = {
    {"copy_as_table", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"value_guid_raw", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"value_year", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}}
};
}  // namespace

static void corvane_interface_actions_data_grid_actions_class_init(CorvaneInterfaceActionsDataGridActionsClass*) {}

static void corvane_interface_actions_data_grid_actions_init(CorvaneInterfaceActionsDataGridActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "datagrid", _("Datagrid widget"), _("Datagrid widget actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::disable_all_actions(base);
}

CorvaneInterfaceActionsDataGridActions* corvane_interface_actions_data_grid_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_DATA_GRID_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_DATA_GRID_ACTIONS));
}
