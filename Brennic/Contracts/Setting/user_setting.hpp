#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Setting/data_grid_setting.hpp"
#include "Brennic/Contracts/Setting/data_tool_setting.hpp"
#include "Brennic/Contracts/Setting/editor_setting.hpp"
#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Contracts/Setting/logging_setting.hpp"
#include "Brennic/Contracts/Setting/network_setting.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING (corvane_brennic_contracts_setting_user_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsSettingUserSetting, corvane_brennic_contracts_setting_user_setting,
                     CORVANE_BRENNIC_CONTRACTS_SETTING, USER_SETTING, GObject)

// The user's settings: six groups of properties, read from and written to one JSON file
// ("corvane.json" in the profile folder). Signal "changed" (no arguments): the settings were changed
// as a whole (the preferences window emits it when it closes after a change). Main thread only.
CorvaneBrennicContractsSettingUserSetting* corvane_brennic_contracts_setting_user_setting_new(void);

// Puts every group back to its defaults, then reads `path`. The path is kept for `save` even when the
// file is missing (a missing file is not an error: the defaults stay and the first save creates it).
// A file that cannot be read or is not a settings document leaves the defaults in place, fails with
// an error that names the file, and is protected: `save` leaves it untouched until a setting changes.
// A proxy password that cannot be decrypted is logged, reads as "" and is saved back unchanged until
// the user sets another.
gboolean corvane_brennic_contracts_setting_user_setting_load(CorvaneBrennicContractsSettingUserSetting* self,
                                                            const gchar* path, GError** error);
// Writes the settings to the loaded path atomically (mode 0600); the proxy password is written
// encrypted (Brennic/Helpers/password_helper.hpp), and when it cannot be encrypted nothing is written
// and the call fails. Fails when no path was loaded. Writes nothing (and succeeds) while a damaged
// file is protected.
gboolean corvane_brennic_contracts_setting_user_setting_save(CorvaneBrennicContractsSettingUserSetting* self,
                                                            GError** error);
// What the last `load` read but could not take as the file has it, one line each ("“editor.tab_width”:
// 99999 is outside 0–16; 16 is used."): a value of the wrong type (the default is used), a number
// outside its range (the nearest end is used), a value the group refuses, a member that is no
// setting. NULL when there is nothing to say (free the text). A file with such values is moved aside
// ("<file>.damaged") by the first `save`, which then writes the values in use.
gchar* corvane_brennic_contracts_setting_user_setting_describe_problems(CorvaneBrennicContractsSettingUserSetting* self);
// The path given to `load`, or "".
const gchar* corvane_brennic_contracts_setting_user_setting_get_path(CorvaneBrennicContractsSettingUserSetting* self);

// The groups, lent by the settings object.
CorvaneBrennicContractsSettingGeneralSetting* corvane_brennic_contracts_setting_user_setting_get_general(
    CorvaneBrennicContractsSettingUserSetting* self);
CorvaneBrennicContractsSettingDataGridSetting* corvane_brennic_contracts_setting_user_setting_get_datagrid(
    CorvaneBrennicContractsSettingUserSetting* self);
CorvaneBrennicContractsSettingEditorSetting* corvane_brennic_contracts_setting_user_setting_get_editor(
    CorvaneBrennicContractsSettingUserSetting* self);
CorvaneBrennicContractsSettingNetworkSetting* corvane_brennic_contracts_setting_user_setting_get_network(
    CorvaneBrennicContractsSettingUserSetting* self);
CorvaneBrennicContractsSettingLoggingSetting* corvane_brennic_contracts_setting_user_setting_get_logging(
    CorvaneBrennicContractsSettingUserSetting* self);
CorvaneBrennicContractsSettingDataToolSetting* corvane_brennic_contracts_setting_user_setting_get_datatool(
    CorvaneBrennicContractsSettingUserSetting* self);

G_END_DECLS
