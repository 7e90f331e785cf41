/*
 * Gives the schema editor's toolbar its one command, by registering an action whose handler looks
 * up the worksheet in front and, when that is a schema editor, starts that worksheet's own save.
 */
#include "Interface/Actions/schema_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "schema" group: "save" saves the schema editor in front of the current workspace.
struct _CorvaneInterfaceActionsSchemaActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSchemaActions, corvane_interface_actions_schema_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // With no worksheet in front the type test gets null and is false, so the command does
    // nothing. The save gets no callback, so its outcome is not seen here.
    if (CORVANE_INTERFACE_OBJECTS_IS_SCHEMA_VIEW(sheet)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet), nullptr, nullptr);
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_schema_actions_class_init(CorvaneInterfaceActionsSchemaActionsClass*) {}

static void corvane_interface_actions_schema_actions_init(CorvaneInterfaceActionsSchemaActions* self) {
    // The cast reaches the base part of the same object, which is given the group's name, texts
    // and entries.
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "schema", _("Schema view"), _("Schema view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsSchemaActions* corvane_interface_actions_schema_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SCHEMA_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SCHEMA_ACTIONS));
}
