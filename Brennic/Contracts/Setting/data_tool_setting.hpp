#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_DATA_TOOL_SETTING (corvane_brennic_contracts_setting_data_tool_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsSettingDataToolSetting, corvane_brennic_contracts_setting_data_tool_setting,
                     CORVANE_BRENNIC_CONTRACTS_SETTING, DATA_TOOL_SETTING, GObject)

// Data tool settings.
// Each key is a read-write property (named with "-"; "_" works as well) that notifies only when it
// changes; setters clamp numbers to the key's range. String getters never return NULL; they lend the
// text until the next change. A group belongs to its UserSetting.
CorvaneBrennicContractsSettingDataToolSetting* corvane_brennic_contracts_setting_data_tool_setting_new(void);

// external_editor: Path of an external editor program.
const gchar* corvane_brennic_contracts_setting_data_tool_setting_get_external_editor(CorvaneBrennicContractsSettingDataToolSetting* self);
void corvane_brennic_contracts_setting_data_tool_setting_set_external_editor(CorvaneBrennicContractsSettingDataToolSetting* self, const gchar* value);

G_END_DECLS
