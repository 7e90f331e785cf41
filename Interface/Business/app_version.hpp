#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_APP_VERSION (corvane_interface_business_app_version_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessAppVersion, corvane_interface_business_app_version,
                     CORVANE_INTERFACE_BUSINESS, APP_VERSION, GObject)

// The version service's reply; "policy": 0 nothing to do, 1 offer the update, other update at once.
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_app_version_new(void);
guint8 corvane_interface_business_app_version_get_policy(CorvaneInterfaceBusinessAppVersion* self);

G_END_DECLS
