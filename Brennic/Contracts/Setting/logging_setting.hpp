#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_LOGGING_SETTING (corvane_brennic_contracts_setting_logging_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsSettingLoggingSetting, corvane_brennic_contracts_setting_logging_setting,
                     CORVANE_BRENNIC_CONTRACTS_SETTING, LOGGING_SETTING, GObject)

// File log settings.
// Each key is a read-write property (named with "-"; "_" works as well) that notifies only when it
// changes; setters clamp numbers to the key's range. String getters never return NULL; they lend the
// text until the next change. A group belongs to its UserSetting.
CorvaneBrennicContractsSettingLoggingSetting* corvane_brennic_contracts_setting_logging_setting_new(void);

// file_size_max: Position in the list 1 MB, 2 MB, 5 MB, 10 MB.
guint corvane_brennic_contracts_setting_logging_setting_get_file_size_max(CorvaneBrennicContractsSettingLoggingSetting* self);
void corvane_brennic_contracts_setting_logging_setting_set_file_size_max(CorvaneBrennicContractsSettingLoggingSetting* self, guint value);
// logger_level: 0 risky, 1 plain, 2 debug.
guint corvane_brennic_contracts_setting_logging_setting_get_logger_level(CorvaneBrennicContractsSettingLoggingSetting* self);
void corvane_brennic_contracts_setting_logging_setting_set_logger_level(CorvaneBrennicContractsSettingLoggingSetting* self, guint value);
// The log file size limit in bytes for the chosen position: 1, 2, 5 or 10 MiB.
guint corvane_brennic_contracts_setting_logging_setting_get_file_size_bytes(CorvaneBrennicContractsSettingLoggingSetting* self);

G_END_DECLS
