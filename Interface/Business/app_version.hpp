#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_APP_VERSION (corvane_interface_business_app_version_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessAppVersion, corvane_interface_business_app_version,
                     CORVANE_INTERFACE_BUSINESS, APP_VERSION, GObject)

// The version service's reply: "version" ("0.0.0.0"), "product" and "branch" ("multiple"), "arch"
// ("x86-64"), "os" ("windows"), "policy" (0 nothing to do, 1 offer the update, other: update at
// once) and "packages" (download addresses). Setters notify only on a change.
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_app_version_new(void);
// The reply's JSON text as a new object; NULL with an error when it is no JSON object.
CorvaneInterfaceBusinessAppVersion* corvane_interface_business_app_version_from_data(const gchar* data, gssize length,
                                                                                     GError** error);
const gchar* corvane_interface_business_app_version_get_version(CorvaneInterfaceBusinessAppVersion* self);
void corvane_interface_business_app_version_set_version(CorvaneInterfaceBusinessAppVersion* self, const gchar* value);
const gchar* corvane_interface_business_app_version_get_product(CorvaneInterfaceBusinessAppVersion* self);
void corvane_interface_business_app_version_set_product(CorvaneInterfaceBusinessAppVersion* self, const gchar* value);
const gchar* corvane_interface_business_app_version_get_branch(CorvaneInterfaceBusinessAppVersion* self);
void corvane_interface_business_app_version_set_branch(CorvaneInterfaceBusinessAppVersion* self, const gchar* value);
const gchar* corvane_interface_business_app_version_get_arch(CorvaneInterfaceBusinessAppVersion* self);
void corvane_interface_business_app_version_set_arch(CorvaneInterfaceBusinessAppVersion* self, const gchar* value);
const gchar* corvane_interface_business_app_version_get_os(CorvaneInterfaceBusinessAppVersion* self);
void corvane_interface_business_app_version_set_os(CorvaneInterfaceBusinessAppVersion* self, const gchar* value);
guint8 corvane_interface_business_app_version_get_policy(CorvaneInterfaceBusinessAppVersion* self);
void corvane_interface_business_app_version_set_policy(CorvaneInterfaceBusinessAppVersion* self, guint8 value);
// The addresses (borrowed, NULL-terminated) and their count.
gchar** corvane_interface_business_app_version_get_packages(CorvaneInterfaceBusinessAppVersion* self, gint* length);
void corvane_interface_business_app_version_set_packages(CorvaneInterfaceBusinessAppVersion* self, gchar** value,
                                                         gint length);

G_END_DECLS
