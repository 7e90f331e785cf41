#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// Which part of its buttons a toolbar shows.
typedef enum {
    CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT = 0,  // label only
    CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON = 1,  // icon only
    CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH = 2,  // icon and label
} CorvaneInterfaceWidgetsToolbarStyle;

#define CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR_STYLE (corvane_interface_widgets_toolbar_style_get_type())
GType corvane_interface_widgets_toolbar_style_get_type(void) G_GNUC_CONST;

// A horizontal bar of buttons sharing one icon size and one label visibility. The buttons are the
// ones a template (or the owner) puts into it: each a GtkButton, GtkMenuButton or AdwSplitButton
// whose child is a box holding an image first and a label last.
// A horizontal toolbar never asks for more width than its own overflow button ("More", shown at its
// end when needed): given less room than its buttons need, it hides their labels (the style it was
// given still reads back), then the buttons that still do not fit, from the end, wait in that
// button's menu, each entry doing what its button does. A vertical toolbar is a plain box.
#define CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR (corvane_interface_widgets_toolbar_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsToolbar, corvane_interface_widgets_toolbar,
                     CORVANE_INTERFACE_WIDGETS, TOOLBAR, GtkBox)

GtkWidget* corvane_interface_widgets_toolbar_new(void);

// The icon size of the first button (GTK_ICON_SIZE_NORMAL without one); writing sets every button's.
GtkIconSize corvane_interface_widgets_toolbar_get_size(CorvaneInterfaceWidgetsToolbar* self);
void corvane_interface_widgets_toolbar_set_size(CorvaneInterfaceWidgetsToolbar* self, GtkIconSize value);

// Whether the first button shows its icon, its label or both (BOTH without one); writing sets every button's.
CorvaneInterfaceWidgetsToolbarStyle corvane_interface_widgets_toolbar_get_style(CorvaneInterfaceWidgetsToolbar* self);
void corvane_interface_widgets_toolbar_set_style(CorvaneInterfaceWidgetsToolbar* self,
                                                 CorvaneInterfaceWidgetsToolbarStyle value);

// Applies the user's toolbar settings as the views do when they are built: the main toolbar takes
// "toolbar_main_text" (BOTH when set, else ICON) and "toolbar_main_icon" (large icons when set,
// else normal); any other toolbar takes "toolbar_minor_text" (BOTH when set, else ICON).
void corvane_interface_widgets_toolbar_apply_user_setting(CorvaneInterfaceWidgetsToolbar* self,
                                                          gboolean main_toolbar);

G_END_DECLS
