#include "Interface/Widgets/widget_services.hpp"

#include <cstring>
#include "Common/ref.hpp"

namespace corvane::widgets {

bool general_setting_flag(const char* key) {
    // The core library's defaults until the widgets read the shared user setting.
    if (std::strcmp(key, "toolbar_main_icon") == 0) return false;
    return true;
}

std::string log_level_color(int level) {
    switch (level) {
    case 0: return "#E01B24";
    case 2: return "#808080";
    default: return "#2A7FD4";
    }
}

std::string clock_with_ms() {
    GDateTime* now = g_date_time_new_now_local();
    CString hms(g_date_time_format(now, "%H:%M:%S"));
    CString ms(g_strdup_printf("%03lli", static_cast<long long>(g_date_time_get_microsecond(now) / 1000)));
    g_date_time_unref(now);
    return std::string(str_or(hms.get())) + "." + str_or(ms.get());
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

GType worksheet_type() { return g_type_from_name("CorvaneInterfaceContractsIWorksheet"); }

}  // namespace corvane::widgets
