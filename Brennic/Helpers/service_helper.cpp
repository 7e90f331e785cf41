#include "Brennic/Helpers/service_helper.hpp"

#include "Brennic/Foundation/services.hpp"

CorvaneBrennicContractsSettingUserSetting* corvane_brennic_helpers_service_helper_setting(void) {
    return CORVANE_BRENNIC_CONTRACTS_SETTING_USER_SETTING(corvane_brennic_foundation_services_get(
        CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING, GBoxedCopyFunc(g_object_ref), g_object_unref));
}

CorvaneProvidersContractsServerSetting* corvane_brennic_helpers_service_helper_servers(void) {
    return CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING(corvane_brennic_foundation_services_get(
        CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING, GBoxedCopyFunc(g_object_ref), g_object_unref));
}
