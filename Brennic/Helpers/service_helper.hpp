#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Providers/Contracts/server_setting.hpp"

G_BEGIN_DECLS

// The shared user settings from the service container; a new reference.
CorvaneBrennicContractsSettingUserSetting* corvane_brennic_helpers_service_helper_setting(void);
// The shared connection-profile tree from the service container; a new reference.
CorvaneProvidersContractsServerSetting* corvane_brennic_helpers_service_helper_servers(void);

G_END_DECLS
