#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_NETWORK_SETTING (corvane_brennic_contracts_setting_network_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicContractsSettingNetworkSetting, corvane_brennic_contracts_setting_network_setting,
                     CORVANE_BRENNIC_CONTRACTS_SETTING, NETWORK_SETTING, GObject)

// Network proxy settings. The proxy password is held in plain text here and stored encrypted.
// Each key is a read-write property (named with "-"; "_" works as well) that notifies only when it
// changes; setters clamp numbers to the key's range. String getters never return NULL; they lend the
// text until the next change. A group belongs to its UserSetting.
CorvaneBrennicContractsSettingNetworkSetting* corvane_brennic_contracts_setting_network_setting_new(void);

gboolean corvane_brennic_contracts_setting_network_setting_get_proxy_using(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_proxy_using(CorvaneBrennicContractsSettingNetworkSetting* self, gboolean value);
// proxy_type: 0 HTTP, 1 SOCKS.
guint corvane_brennic_contracts_setting_network_setting_get_proxy_type(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_proxy_type(CorvaneBrennicContractsSettingNetworkSetting* self, guint value);
const gchar* corvane_brennic_contracts_setting_network_setting_get_proxy_host(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_proxy_host(CorvaneBrennicContractsSettingNetworkSetting* self, const gchar* value);
guint corvane_brennic_contracts_setting_network_setting_get_proxy_port(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_proxy_port(CorvaneBrennicContractsSettingNetworkSetting* self, guint value);
const gchar* corvane_brennic_contracts_setting_network_setting_get_proxy_username(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_proxy_username(CorvaneBrennicContractsSettingNetworkSetting* self, const gchar* value);
// proxy_password: Masked in every log while set.
const gchar* corvane_brennic_contracts_setting_network_setting_get_proxy_password(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_proxy_password(CorvaneBrennicContractsSettingNetworkSetting* self, const gchar* value);

// Online services (set through the properties of the same names). An empty endpoint switches the
// service off; the endpoints are empty by default.
// analytics_endpoint: scheme and host of the analytics collection endpoint, e.g. "https://host".
const gchar* corvane_brennic_contracts_setting_network_setting_get_analytics_endpoint(CorvaneBrennicContractsSettingNetworkSetting* self);
const gchar* corvane_brennic_contracts_setting_network_setting_get_analytics_measurement_id(CorvaneBrennicContractsSettingNetworkSetting* self);
const gchar* corvane_brennic_contracts_setting_network_setting_get_analytics_api_secret(CorvaneBrennicContractsSettingNetworkSetting* self);
// version_endpoint: base address of the version and announcement service.
const gchar* corvane_brennic_contracts_setting_network_setting_get_version_endpoint(CorvaneBrennicContractsSettingNetworkSetting* self);

// connect_timeout: seconds an open waits for a database server to answer (libpq's connect_timeout;
// 0 waits as long as the network does). 15 by default, at most 3600.
guint corvane_brennic_contracts_setting_network_setting_get_connect_timeout(CorvaneBrennicContractsSettingNetworkSetting* self);
void corvane_brennic_contracts_setting_network_setting_set_connect_timeout(CorvaneBrennicContractsSettingNetworkSetting* self, guint value);

G_END_DECLS
