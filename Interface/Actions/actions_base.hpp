#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceKApplication CorvaneInterfaceKApplication;
typedef struct _CorvaneInterfaceActionsActionManager CorvaneInterfaceActionsActionManager;

#define CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE (corvane_interface_actions_actions_base_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceActionsActionsBase, corvane_interface_actions_actions_base,
                         CORVANE_INTERFACE_ACTIONS, ACTIONS_BASE, GObject)

// A named group of actions. Properties (read-only): "app" (KApplication of the registering
// manager), "name" (the action prefix), "title", "description" (translated), "group" (GSimpleActionGroup).
struct _CorvaneInterfaceActionsActionsBaseClass {
    GObjectClass parent_class;
    // Remembers the manager and inserts the group into the application's main window under its name.
    void (*initialize)(CorvaneInterfaceActionsActionsBase* self, CorvaneInterfaceActionsActionManager* manager);
    gpointer padding[4];
};

// A group with the base defaults: name "win", title "Base", description "Description", no actions.
CorvaneInterfaceActionsActionsBase* corvane_interface_actions_actions_base_new(void);
CorvaneInterfaceActionsActionsBase* corvane_interface_actions_actions_base_construct(GType type);
void corvane_interface_actions_actions_base_initialize(CorvaneInterfaceActionsActionsBase* self,
                                                       CorvaneInterfaceActionsActionManager* manager);
CorvaneInterfaceKApplication* corvane_interface_actions_actions_base_get_app(CorvaneInterfaceActionsActionsBase* self);
const gchar* corvane_interface_actions_actions_base_get_name(CorvaneInterfaceActionsActionsBase* self);
const gchar* corvane_interface_actions_actions_base_get_title(CorvaneInterfaceActionsActionsBase* self);
const gchar* corvane_interface_actions_actions_base_get_description(CorvaneInterfaceActionsActionsBase* self);
GSimpleActionGroup* corvane_interface_actions_actions_base_get_group(CorvaneInterfaceActionsActionsBase* self);

// For subclass constructors: the group's name, its title and description (already translated), and
// its table of actions, whose handlers receive the group object as user data.
void corvane_interface_actions_actions_base_setup(CorvaneInterfaceActionsActionsBase* self, const gchar* name,
                                                  const gchar* title, const gchar* description,
                                                  const GActionEntry* entries, gint n_entries);

G_END_DECLS
