#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

typedef struct _GeeArrayList GeeArrayList;

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_VENDOR_SETTING (corvane_interface_intelli_sense_vendor_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseVendorSetting, corvane_interface_intelli_sense_vendor_setting,
                     CORVANE_INTERFACE_INTELLI_SENSE, VENDOR_SETTING, GObject)

// One vendor entry of "intellisense.json": its key words and function signatures.
CorvaneInterfaceIntelliSenseVendorSetting* corvane_interface_intelli_sense_vendor_setting_new(void);
const gchar* corvane_interface_intelli_sense_vendor_setting_get_vendor(CorvaneInterfaceIntelliSenseVendorSetting* self);
void corvane_interface_intelli_sense_vendor_setting_set_vendor(CorvaneInterfaceIntelliSenseVendorSetting* self,
                                                               const gchar* value);
// The setting's own lists of texts.
GeeArrayList* corvane_interface_intelli_sense_vendor_setting_get_keywords(CorvaneInterfaceIntelliSenseVendorSetting* self);
GeeArrayList* corvane_interface_intelli_sense_vendor_setting_get_functions(CorvaneInterfaceIntelliSenseVendorSetting* self);

G_END_DECLS
