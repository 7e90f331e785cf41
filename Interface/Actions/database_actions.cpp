/*
 * Builds the "database" action group, whose single entry saves the current worksheet when that
 * worksheet is a database view.
 */
#include "Interface/Actions/database_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "database" group: "save" saves the database editor in front of the current workspace.
struct _CorvaneInterfaceActionsDatabaseActions {
    // Must stay the first member, since GObject casts to the parent type reuse the same address.
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsDatabaseActions, corvane_interface_actions_database_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // The type check is false for NULL too, so with no worksheet in front, or one of another
    // class, the action does nothing.
    if (CORVANE_INTERFACE_OBJECTS_IS_DATABASE_VIEW(sheet)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet), nullptr, nullptr);
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

// Has nothing to set up, but G_DEFINE_FINAL_TYPE refers to this function by name, so it has to
// exist.
static void corvane_interface_actions_database_actions_class_init(CorvaneInterfaceActionsDatabaseActionsClass*) {}

static void corvane_interface_actions_database_actions_init(CorvaneInterfaceActionsDatabaseActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "database", _("Database view"), _("Database view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsDatabaseActions* corvane_interface_actions_database_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_DATABASE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_DATABASE_ACTIONS));
}
