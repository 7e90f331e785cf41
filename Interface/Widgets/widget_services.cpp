#include "Interface/Widgets/widget_services.hpp"

#include <cstring>
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"

namespace corvane::widgets {

bool general_setting_flag(const char* key) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (!setting) return false;
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(setting.get());
    if (std::strcmp(key, "toolbar_main_icon") == 0)
        return corvane_brennic_contracts_setting_general_setting_get_toolbar_main_icon(general);
    if (std::strcmp(key, "toolbar_main_text") == 0)
        return corvane_brennic_contracts_setting_general_setting_get_toolbar_main_text(general);
    if (std::strcmp(key, "toolbar_minor_text") == 0)
        return corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(general);
    g_return_val_if_reached(false);
}

std::string log_level_color(int level) {
    CString color(corvane_brennic_contracts_log_log_level_to_color(level));
    return str_or(color.get());
}

std::string clock_with_ms() {
    // The helper puts the milliseconds right after the pattern: the dot belongs to the pattern.
    CString now(corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%H:%M:%S.", "%03lli"));
    return str_or(now.get());
}

}  // namespace corvane::widgets
