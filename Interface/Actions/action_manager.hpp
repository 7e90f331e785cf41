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
// Seeds "shortcut.json" from the bundle when it is missing, then applies it. An entry it cannot use
// (a key on an action the program does not have or cannot run with the value given, a value of the
// wrong kind, a key combination an earlier entry gave another action already) is not applied and
// is said (take_problems); the file is then moved aside ("shortcut.json.damaged") by the next save.
void corvane_interface_actions_action_manager_load_shortcut(CorvaneInterfaceActionsActionManager* self);
// What the last load could not use, as a text for the user (a new string), the first time it is
// asked; NULL when it used all of the file.
gchar* corvane_interface_actions_action_manager_take_problems(CorvaneInterfaceActionsActionManager* self);
// Writes the accelerators of every action of every registered group, and those of an action given
// with a value ("transform('name')") under that name.
void corvane_interface_actions_action_manager_save_shortcut(CorvaneInterfaceActionsActionManager* self);
CorvaneInterfaceKApplication* corvane_interface_actions_action_manager_get_app(CorvaneInterfaceActionsActionManager* self);

G_END_DECLS
