#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceBuilderBuilderView CorvaneInterfaceBuilderBuilderView;

// The action group "builder" of one builder view: the row operations, inserts and label choices that
// the menus of its pages name ("builder.move-up", "builder.apply-label" …). Every action works on the
// page in front of the view when it runs. A reference-counted type (not a GObject) that can sit in a
// GValue or a property.
#define CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS (corvane_interface_builder_builder_actions_get_type())
#define CORVANE_INTERFACE_BUILDER_BUILDER_ACTIONS(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS, CorvaneInterfaceBuilderBuilderActions))
#define CORVANE_INTERFACE_BUILDER_IS_BUILDER_ACTIONS(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS))
#define CORVANE_INTERFACE_BUILDER_TYPE_PARAM_SPEC_BUILDER_ACTIONS (corvane_interface_builder_param_spec_builder_actions_get_type())

typedef struct _CorvaneInterfaceBuilderBuilderActions CorvaneInterfaceBuilderBuilderActions;
typedef struct _CorvaneInterfaceBuilderBuilderActionsClass CorvaneInterfaceBuilderBuilderActionsClass;
typedef struct _CorvaneInterfaceBuilderBuilderActionsPrivate CorvaneInterfaceBuilderBuilderActionsPrivate;

struct _CorvaneInterfaceBuilderBuilderActions {
    GTypeInstance parent_instance;
    volatile int ref_count;
    CorvaneInterfaceBuilderBuilderActionsPrivate* priv;
};

struct _CorvaneInterfaceBuilderBuilderActionsClass {
    GTypeClass parent_class;
    void (*finalize)(CorvaneInterfaceBuilderBuilderActions* self);
};

GType corvane_interface_builder_builder_actions_get_type(void) G_GNUC_CONST;
GType corvane_interface_builder_param_spec_builder_actions_get_type(void) G_GNUC_CONST;

// Actions for `view` (not NULL, not held: the view owns its actions), with a reference count of 1.
CorvaneInterfaceBuilderBuilderActions* corvane_interface_builder_builder_actions_new(CorvaneInterfaceBuilderBuilderView* view);
CorvaneInterfaceBuilderBuilderActions* corvane_interface_builder_builder_actions_construct(GType object_type,
                                                                                        CorvaneInterfaceBuilderBuilderView* view);
// The twelve actions (borrowed): "move-up", "move-down", "toggle-negator", "toggle-distinct",
// "insert-general", "insert-custom", "insert-bracket", "remove-rows", "remove-all", "group-rows",
// "ungroup-rows" and "apply-label" (string parameter: the label for the button whose menu was
// opened last on the page).
GSimpleActionGroup* corvane_interface_builder_builder_actions_get_group(CorvaneInterfaceBuilderBuilderActions* self);
gpointer corvane_interface_builder_builder_actions_ref(gpointer instance);
// The last reference releases the group.
void corvane_interface_builder_builder_actions_unref(gpointer instance);

GParamSpec* corvane_interface_builder_param_spec_builder_actions(const gchar* name, const gchar* nick, const gchar* blurb,
                                                                 GType object_type, GParamFlags flags);
// The value takes a reference of its own.
void corvane_interface_builder_value_set_builder_actions(GValue* value, gpointer v_object);
// The value takes over the caller's reference.
void corvane_interface_builder_value_take_builder_actions(GValue* value, gpointer v_object);
// Borrowed.
gpointer corvane_interface_builder_value_get_builder_actions(const GValue* value);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceBuilderBuilderActions, corvane_interface_builder_builder_actions_unref)

G_END_DECLS
