#include "Interface/Model/diagram_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/shell_services.hpp"

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceModelDiagramActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelDiagramActions, corvane_interface_model_diagram_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
// The actions of this group that other parts of the program already name (menus, the shortcut
// seed). They stay disabled until the views they drive exist.
const GActionEntry entries[] = {
    {"export", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save_as", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}}
};
}  // namespace

static void corvane_interface_model_diagram_actions_class_init(CorvaneInterfaceModelDiagramActionsClass*) {}

static void corvane_interface_model_diagram_actions_init(CorvaneInterfaceModelDiagramActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "diagram", _("Model diagram"), _("Model diagram Actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::disable_all_actions(base);
}

CorvaneInterfaceModelDiagramActions* corvane_interface_model_diagram_actions_new(void) {
    return CORVANE_INTERFACE_MODEL_DIAGRAM_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_ACTIONS));
}
