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

GdkPixbuf* icon_pixbuf(const char* icon_name, int size) {
    if (!icon_name || !*icon_name) return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
    if (!gtk_icon_theme_has_icon(theme, icon_name)) return nullptr;
    auto icon = adopt(gtk_icon_theme_lookup_icon(theme, icon_name, nullptr, size, 1, GTK_TEXT_DIR_NONE,
                                                 GtkIconLookupFlags(0)));
    if (!icon) return nullptr;
    auto file = adopt(gtk_icon_paintable_get_file(icon.get()));
    if (!file) return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (CString path{g_file_get_path(file.get())}) {
        pixbuf = gdk_pixbuf_new_from_file_at_scale(path.get(), size, size, TRUE, nullptr);
    } else if (CString uri{g_file_get_uri(file.get())}; uri && g_str_has_prefix(uri.get(), "resource://")) {
        pixbuf = gdk_pixbuf_new_from_resource_at_scale(uri.get() + std::strlen("resource://"), size, size, TRUE,
                                                       nullptr);
    }
    return pixbuf;
}

}  // namespace corvane::widgets
