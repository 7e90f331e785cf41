#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE (corvane_interface_business_showcase_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessShowcase, corvane_interface_business_showcase,
                     CORVANE_INTERFACE_BUSINESS, SHOWCASE, GObject)

// One announcement: "id" (int), "action" ("dialog" or "hyperlink"), "title", "content", "target".
CorvaneInterfaceBusinessShowcase* corvane_interface_business_showcase_new(void);
gint corvane_interface_business_showcase_get_id(CorvaneInterfaceBusinessShowcase* self);
const gchar* corvane_interface_business_showcase_get_action(CorvaneInterfaceBusinessShowcase* self);
const gchar* corvane_interface_business_showcase_get_title(CorvaneInterfaceBusinessShowcase* self);
const gchar* corvane_interface_business_showcase_get_content(CorvaneInterfaceBusinessShowcase* self);
const gchar* corvane_interface_business_showcase_get_target(CorvaneInterfaceBusinessShowcase* self);

G_END_DECLS
