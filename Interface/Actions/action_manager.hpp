#pragma once

#include <gee.h>
#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_ACTION_MANAGER (corvane_interface_actions_action_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsActionManager, corvane_interface_actions_action_manager,
                     CORVANE_INTERFACE_ACTIONS, ACTION_MANAGER, GObject)

// The registry of the application's action groups and of their keyboard accelerators, which it
// keeps in "shortcut.json" in the profile folder. Property "app" (KApplication, read-only).
CorvaneInterfaceActionsActionManager* corvane_interface_actions_action_manager_new(CorvaneInterfaceKApplication* app);
// Initializes and keeps a group; a second group of an already registered name is refused with a warning.
void corvane_interface_actions_action_manager_register(CorvaneInterfaceActionsActionManager* self,
                                                       CorvaneInterfaceActionsActionsBase* group);
// Creates and registers the 25 built-in groups.
void corvane_interface_actions_action_manager_register_builtin(CorvaneInterfaceActionsActionManager* self);
// The registered groups (a new reference to a view of the registry's values).
GeeCollection* corvane_interface_actions_action_manager_groups(CorvaneInterfaceActionsActionManager* self);
// Seeds "shortcut.json" from the bundle when it is missing, then applies it.
void corvane_interface_actions_action_manager_load_shortcut(CorvaneInterfaceActionsActionManager* self);
// Writes the accelerators of every action of every registered group.
void corvane_interface_actions_action_manager_save_shortcut(CorvaneInterfaceActionsActionManager* self);
CorvaneInterfaceKApplication* corvane_interface_actions_action_manager_get_app(CorvaneInterfaceActionsActionManager* self);

G_END_DECLS
