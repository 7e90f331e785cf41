#pragma once

#include <glib-object.h>
#include "Interface/IntelliSense/vendor_setting.hpp"

G_BEGIN_DECLS

typedef struct _GeeHashMap GeeHashMap;

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_INTELLI_SETTING (corvane_interface_intelli_sense_intelli_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseIntelliSetting, corvane_interface_intelli_sense_intelli_setting,
                     CORVANE_INTERFACE_INTELLI_SENSE, INTELLI_SETTING, GObject)

// "intellisense.json": key words and function signatures per vendor, keyed by the upper-cased vendor name.
// new() uses "Corvane/intellisense.json" in the user's documents folder; new_with_folder() the file
// "intellisense.json" in the given folder. Both seed the file from the resource bundle when it is absent.
CorvaneInterfaceIntelliSenseIntelliSetting* corvane_interface_intelli_sense_intelli_setting_new(void);
CorvaneInterfaceIntelliSenseIntelliSetting* corvane_interface_intelli_sense_intelli_setting_new_with_folder(const gchar* folder);
// Reads the file into the map (a non-empty path replaces the stored one first).
gboolean corvane_interface_intelli_sense_intelli_setting_load(CorvaneInterfaceIntelliSenseIntelliSetting* self,
                                                              const gchar* path);
gboolean corvane_interface_intelli_sense_intelli_setting_save(CorvaneInterfaceIntelliSenseIntelliSetting* self);
// The map from vendor key to VendorSetting, owned by the setting.
GeeHashMap* corvane_interface_intelli_sense_intelli_setting_get_settings(CorvaneInterfaceIntelliSenseIntelliSetting* self);
const gchar* corvane_interface_intelli_sense_intelli_setting_get_path(CorvaneInterfaceIntelliSenseIntelliSetting* self);

G_END_DECLS
