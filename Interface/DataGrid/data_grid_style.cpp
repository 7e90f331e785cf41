#include "Interface/DataGrid/data_grid_style.hpp"

#include <algorithm>
#include <string_view>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Helpers/color_helper.hpp"

using namespace corvane;

using Self = CorvaneInterfaceDataGridDataGridStyle;
using Group = CorvaneBrennicContractsSettingDataGridSetting;

struct _CorvaneInterfaceDataGridDataGridStyle {
    GObject parent_instance;
};

struct CorvaneInterfaceDataGridDataGridStylePrivate {
    Ref<CorvaneBrennicContractsSettingUserSetting> setting;
    Ref<GtkCssProvider> provider;
    gulong changed = 0;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceDataGridDataGridStyle, corvane_interface_data_grid_data_grid_style, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDataGridDataGridStyle, corvane_interface_data_grid_data_grid_style)

namespace {

Self* instance = nullptr;

// The cells' font as CSS declarations, read from a font name as a font button writes it ("DejaVu
// Sans Condensed Bold 14", "Noto Sans Semi-Condensed Italic 9"): Pango's own reading of the name,
// so that every family, size, weight, style and width it names reaches the cells. A name without a
// family or a size takes "monospace" and 10 points for what it lacks.
struct CellFont {
    std::string family = "monospace";
    std::string size = "10pt";
    std::string weight = "normal";
    std::string style = "normal";
    std::string stretch = "normal";
};

// One family name as a CSS string: quoted, so that a name holding a ";", a "}" or a quote stays a
// name and never becomes another declaration of the sheet.
std::string css_string(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n' || c == '\r') {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

CellFont cell_font(const gchar* name) {
    CellFont font;
    PangoFontDescription* description = pango_font_description_from_string(str_or(name));
    const PangoFontMask set = pango_font_description_get_set_fields(description);
    if (const char* families = pango_font_description_get_family(description); families && *families) {
        // Pango keeps a list of fallbacks as "A,B".
        std::string list;
        StrV parts(g_strsplit(families, ",", -1));
        for (gchar** part = parts.get(); part && *part; part++) {
            CString family(g_strstrip(g_strdup(*part)));
            if (!*family.get()) continue;
            if (!list.empty()) list += ", ";
            list += css_string(family.get());
        }
        if (!list.empty()) font.family = list;
    }
    if ((set & PANGO_FONT_MASK_SIZE) && pango_font_description_get_size(description) > 0) {
        char number[G_ASCII_DTOSTR_BUF_SIZE];
        g_ascii_formatd(number, sizeof number, "%.6g", double(pango_font_description_get_size(description)) / PANGO_SCALE);
        font.size = std::string(number) + (pango_font_description_get_size_is_absolute(description) ? "px" : "pt");
    }
    const int weight = int(pango_font_description_get_weight(description));
    font.weight = weight == PANGO_WEIGHT_NORMAL ? "normal" : weight == PANGO_WEIGHT_BOLD ? "bold" : std::to_string(std::clamp(weight, 1, 1000));
    switch (pango_font_description_get_style(description)) {
    case PANGO_STYLE_ITALIC: font.style = "italic"; break;
    case PANGO_STYLE_OBLIQUE: font.style = "oblique"; break;
    default: break;
    }
    static const char* const stretches[] = {"ultra-condensed", "extra-condensed", "condensed", "semi-condensed", "normal",
                                            "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded"};
    const int stretch = int(pango_font_description_get_stretch(description));
    if (stretch >= 0 && stretch < int(G_N_ELEMENTS(stretches))) font.stretch = stretches[stretch];
    pango_font_description_free(description);
    return font;
}

// Colour text "#rrggbbaa" carries its alpha as a percentage, which CSS would read as a fraction of
// 255, so it enters the sheet as rgba(). Every other colour the settings hold ("#rrggbb", rgb(),
// rgba(), hsl(), names) is CSS already and stays as it is.
std::string css_color(const gchar* value) {
    std::string text = str_or(value);
    CString stripped(g_strstrip(g_strdup(text.c_str())));
    std::string_view colour(stripped.get());
    bool alpha_text = colour.size() == 9 && colour.front() == '#' &&
                      std::all_of(colour.begin() + 1, colour.end(), [](char c) { return g_ascii_isxdigit(c); });
    if (!alpha_text) return text;
    GdkRGBA rgba;
    corvane_interface_helpers_color_helper_rgba_from_color_text(stripped.get(), &rgba);
    char alpha[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(alpha, sizeof alpha, "%.3g", rgba.alpha);
    CString css(g_strdup_printf("rgba(%d,%d,%d,%s)", corvane_interface_helpers_color_helper_double_to_rgba(rgba.red),
                                corvane_interface_helpers_color_helper_double_to_rgba(rgba.green),
                                corvane_interface_helpers_color_helper_double_to_rgba(rgba.blue), alpha));
    return css.get();
}

void remove_provider(Self* self) {
    auto* p = priv(self);
    GdkDisplay* display = gdk_display_get_default();
    if (p->provider && display)
        gtk_style_context_remove_provider_for_display(display, GTK_STYLE_PROVIDER(p->provider.get()));
}

void apply(Self* self, Group* group) {
    auto* p = priv(self);
    std::string sheet = quillet::grid::data_grid_style_sheet(group);
    auto provider = adopt(gtk_css_provider_new());
    p->provider = provider;
    corvane_interface_compat_css_provider_load_from_string(provider.get(), sheet.c_str());
    if (GdkDisplay* display = gdk_display_get_default())
        gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void setting_changed(CorvaneBrennicContractsSettingUserSetting* setting, gpointer data) {
    auto* self = static_cast<Self*>(data);
    remove_provider(self);
    apply(self, corvane_brennic_contracts_setting_user_setting_get_datagrid(setting));
}

}  // namespace

namespace corvane::quillet::grid {

std::string data_grid_style_sheet(Group* g) {
    const CellFont font = cell_font(corvane_brennic_contracts_setting_data_grid_setting_get_font_with_size(g));

    std::string out;
    auto block = [&](const char* format, auto... args) {
        CString text(g_strdup_printf(format, args...));
        out += text.get();
    };
    block("\r\n.datagrid-current {\r\n  background-color: %s;\r\n}\r\n",
          css_color(corvane_brennic_contracts_setting_data_grid_setting_get_color_current(g)).c_str());
    const char* background = "\r\n.datagrid-%s {\r\n  background-color: %s;\r\n}\r\n";
    block(background, "light", css_color(corvane_brennic_contracts_setting_data_grid_setting_get_color_bg_light(g)).c_str());
    block(background, "dark", css_color(corvane_brennic_contracts_setting_data_grid_setting_get_color_bg_dark(g)).c_str());
    block(background, "dirty", css_color(corvane_brennic_contracts_setting_data_grid_setting_get_color_bg_dirty(g)).c_str());
    const char* kind = "\r\n.datagrid-%s {\r\n  color: %s;\r\n  font-family: %s;\r\n  font-size: %s;\r\n  font-weight: %s;\r\n"
                       "  font-style: %s;\r\n  font-stretch: %s;\r\n}\r\n";
    const std::pair<const char*, const gchar* (*)(Group*)> kinds[] = {
        {"binary", corvane_brennic_contracts_setting_data_grid_setting_get_color_binary},
        {"compute", corvane_brennic_contracts_setting_data_grid_setting_get_color_compute},
        {"datetime", corvane_brennic_contracts_setting_data_grid_setting_get_color_datetime},
        {"float", corvane_brennic_contracts_setting_data_grid_setting_get_color_float},
        {"integer", corvane_brennic_contracts_setting_data_grid_setting_get_color_integer},
        {"spatial", corvane_brennic_contracts_setting_data_grid_setting_get_color_spatial},
        {"string", corvane_brennic_contracts_setting_data_grid_setting_get_color_text},
        {"dbnull", corvane_brennic_contracts_setting_data_grid_setting_get_color_dbnull},
        {"others", corvane_brennic_contracts_setting_data_grid_setting_get_color_others},
    };
    for (const auto& [name, color] : kinds)
        block(kind, name, css_color(color(g)).c_str(), font.family.c_str(), font.size.c_str(), font.weight.c_str(),
              font.style.c_str(), font.stretch.c_str());

    // A selected row keeps its text legible whatever the user's colours: its cells take the row's
    // own text colour (light on the dark style's selection, dark on the light one's), and the cell
    // under the pointer a deeper tint of the selection in place of the user's current-cell colour.
    // The user's colours stay for the rows that are not selected.
    std::string selected;
    for (const auto& [name, color] : kinds) {
        (void)color;
        if (!selected.empty()) selected += ",\r\n";
        selected += std::string("columnview > listview > row:selected .datagrid-") + name;
    }
    out += "\r\n" + selected + " {\r\n  color: inherit;\r\n}\r\n";
    out += "\r\ncolumnview > listview > row:selected .datagrid-current {\r\n"
           "  background-color: alpha(@theme_selected_bg_color, 0.25);\r\n}\r\n";
    return out;
}

}  // namespace corvane::quillet::grid

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_DATA_GRID_STYLE(obj);
    auto* p = priv(self);
    if (p->setting && p->changed) g_signal_handler_disconnect(p->setting.get(), p->changed);
    p->changed = 0;
    G_OBJECT_CLASS(corvane_interface_data_grid_data_grid_style_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_DATA_GRID_STYLE(obj);
    if (instance == self) instance = nullptr;
    corvane::priv_destroy(priv(self));
    G_OBJECT_CLASS(corvane_interface_data_grid_data_grid_style_parent_class)->finalize(obj);
}

static void corvane_interface_data_grid_data_grid_style_class_init(CorvaneInterfaceDataGridDataGridStyleClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_data_grid_data_grid_style_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_data_grid_data_grid_style_default(void) {
    // The slot keeps one reference for the life of the process.
    if (!instance) instance = corvane_interface_data_grid_data_grid_style_new();
    return CORVANE_INTERFACE_DATA_GRID_DATA_GRID_STYLE(g_object_ref(instance));
}

Self* corvane_interface_data_grid_data_grid_style_new(void) {
    return CORVANE_INTERFACE_DATA_GRID_DATA_GRID_STYLE(g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_STYLE, nullptr));
}

void corvane_interface_data_grid_data_grid_style_initialize(Self* self, CorvaneBrennicContractsSettingUserSetting* setting) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_STYLE(self));
    g_return_if_fail(setting != NULL);
    auto* p = priv(self);
    if (p->setting) return;
    p->setting = retain(setting);
    p->changed = g_signal_connect(setting, "changed", G_CALLBACK(setting_changed), self);
    apply(self, corvane_brennic_contracts_setting_user_setting_get_datagrid(setting));
}

GtkCssProvider* corvane_interface_data_grid_data_grid_style_get_provider(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_STYLE(self), nullptr);
    return priv(self)->provider.get();
}
