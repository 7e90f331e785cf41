#include "Interface/Objects/Model/model_helper.hpp"

#include <glib/gi18n-lib.h>

struct _CorvaneInterfaceModelModelHelper {
    GObject parent_instance;
};
G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelModelHelper, corvane_interface_model_model_helper, G_TYPE_OBJECT)
static void corvane_interface_model_model_helper_class_init(CorvaneInterfaceModelModelHelperClass*) {}
static void corvane_interface_model_model_helper_init(CorvaneInterfaceModelModelHelper*) {}

void corvane_interface_model_model_helper_set_color(cairo_t* ctx, const GdkRGBA* color, const gdouble* factor) {
    g_return_if_fail(ctx != NULL);
    g_return_if_fail(color != NULL);
    cairo_set_source_rgba(ctx, color->red, color->green, color->blue, factor ? color->alpha * *factor : color->alpha);
}

gdouble corvane_interface_model_model_helper_get_line_height(PangoLayout* layout) {
    g_return_val_if_fail(PANGO_IS_LAYOUT(layout), 0);
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0)) {
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        return logical.height / PANGO_SCALE;
    }
    return pango_layout_get_height(layout) / PANGO_SCALE;
}

namespace {

const char* const edge_labels[] = {
    N_("Open"), N_("Solid"), N_("Solid filled with color"), N_("Diamond"), N_("Diamond filled with color"),
    N_("Oval"), N_("Oval filled with color"), N_("Minimum zero, maximum one"), N_("Minimum one, maximum one"),
    N_("Minimum zero, maximum many"), N_("Minimum one, maximum many"),
};
const char* const notation_labels[] = {N_("Crow's foot"), N_("IDEF1X"), N_("UML")};

template <std::size_t N> gchar* label_of(const char* const (&labels)[N], int value) {
    if (value < 0 || std::size_t(value) >= N) return g_strdup("");
    return g_strdup(g_dgettext(GETTEXT_PACKAGE, labels[value]));
}

}  // namespace

gchar* corvane_interface_model_model_helper_enum_line_edge_style(AdwEnumListItem* item) {
    g_return_val_if_fail(ADW_IS_ENUM_LIST_ITEM(item), nullptr);
    return label_of(edge_labels, adw_enum_list_item_get_value(item));
}

gchar* corvane_interface_model_model_helper_enum_notation_type(AdwEnumListItem* item) {
    g_return_val_if_fail(ADW_IS_ENUM_LIST_ITEM(item), nullptr);
    return label_of(notation_labels, adw_enum_list_item_get_value(item));
}
