#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_GENERAL_SETTING (corvane_brennic_contracts_setting_general_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsSettingGeneralSetting, corvane_brennic_contracts_setting_general_setting,
                     CORVANE_BRENNIC_CONTRACTS_SETTING, GENERAL_SETTING, GObject)

// General settings: language, theme, toolbars, start page, window geometry.
// Each key is a read-write property (named with "-"; "_" works as well) that notifies only when it
// changes; setters clamp numbers to the key's range. String getters never return NULL; they lend the
// text until the next change. A group belongs to its UserSetting.
CorvaneBrennicContractsSettingGeneralSetting* corvane_brennic_contracts_setting_general_setting_new(void);

// user_locale: Language: 0 the environment's, 1 en_US, 2 zh_CN, 3 zh_Hans, 4 zh_Hant.
guint corvane_brennic_contracts_setting_general_setting_get_user_locale(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_user_locale(CorvaneBrennicContractsSettingGeneralSetting* self, guint value);
// color_scheme: AdwColorScheme value.
guint corvane_brennic_contracts_setting_general_setting_get_color_scheme(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_color_scheme(CorvaneBrennicContractsSettingGeneralSetting* self, guint value);
// titlebar_background: CSS background of the title bar; "" or "none" for none.
const gchar* corvane_brennic_contracts_setting_general_setting_get_titlebar_background(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_titlebar_background(CorvaneBrennicContractsSettingGeneralSetting* self, const gchar* value);
// toolbar_main_icon: Large icons on the main toolbar.
gboolean corvane_brennic_contracts_setting_general_setting_get_toolbar_main_icon(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value);
// toolbar_main_text: Labels on the main toolbar.
gboolean corvane_brennic_contracts_setting_general_setting_get_toolbar_main_text(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_toolbar_main_text(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value);
// toolbar_minor_text: Labels on the minor toolbars.
gboolean corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_toolbar_minor_text(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value);
// connecton_icon_size: Size in pixels of the start page's connection icons.
gdouble corvane_brennic_contracts_setting_general_setting_get_connecton_icon_size(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_connecton_icon_size(CorvaneBrennicContractsSettingGeneralSetting* self, gdouble value);
// starter_page: Start page: 0 icons, 1 table, 2 home.
guint corvane_brennic_contracts_setting_general_setting_get_starter_page(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_starter_page(CorvaneBrennicContractsSettingGeneralSetting* self, guint value);
// snippet_mode: Where user snippets belong: 0 application, 1 provider, 2 profile.
guint corvane_brennic_contracts_setting_general_setting_get_snippet_mode(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_snippet_mode(CorvaneBrennicContractsSettingGeneralSetting* self, guint value);
// check_updates_on_startup: Check for a new version at start-up.
gboolean corvane_brennic_contracts_setting_general_setting_get_check_updates_on_startup(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_check_updates_on_startup(CorvaneBrennicContractsSettingGeneralSetting* self, gboolean value);
// window_state: Window state flags: 2 maximized, 8 fullscreen.
gint corvane_brennic_contracts_setting_general_setting_get_window_state(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_window_state(CorvaneBrennicContractsSettingGeneralSetting* self, gint value);
// window_width: Window width.
gint corvane_brennic_contracts_setting_general_setting_get_window_width(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_window_width(CorvaneBrennicContractsSettingGeneralSetting* self, gint value);
// window_height: Window height.
gint corvane_brennic_contracts_setting_general_setting_get_window_height(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_window_height(CorvaneBrennicContractsSettingGeneralSetting* self, gint value);
// window_left: Window left edge.
gint corvane_brennic_contracts_setting_general_setting_get_window_left(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_window_left(CorvaneBrennicContractsSettingGeneralSetting* self, gint value);
// window_top: Window top edge.
gint corvane_brennic_contracts_setting_general_setting_get_window_top(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_window_top(CorvaneBrennicContractsSettingGeneralSetting* self, gint value);
// broadcasting: Time of the last announcement refresh; never NULL (the Unix epoch, UTC, at first).
GDateTime* corvane_brennic_contracts_setting_general_setting_get_broadcasting(CorvaneBrennicContractsSettingGeneralSetting* self);
void corvane_brennic_contracts_setting_general_setting_set_broadcasting(CorvaneBrennicContractsSettingGeneralSetting* self, GDateTime* value);

G_END_DECLS
