#include "Interface/Objects/Model/common.hpp"

#include <glib/gi18n-lib.h>
#include <gmodule.h>

#include "Interface/Objects/Model/model_helper.hpp"

#define DEFINE_ENUM(func, TypeName, register_fn, ...)                                    \
    GType func(void) {                                                                   \
        static gsize type_id = 0;                                                        \
        if (g_once_init_enter(&type_id)) {                                               \
            static const auto values = __VA_ARGS__;                                      \
            GType t = register_fn(g_intern_static_string(TypeName), values);             \
            g_once_init_leave(&type_id, t);                                              \
        }                                                                                \
        return type_id;                                                                  \
    }

#define V(name, nick, value) {value, name, nick}

static const GEnumValue node_kind_values[] = {
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN", "unknown", 0),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE", "table", 1),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW", "view", 2),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION", "relation", 3),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE", "note", 4),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE", "image", 5),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER", "layer", 6),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT", "text", 7),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL", "horizontal", 8),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL", "vertical", 9),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE", "curve", 10),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE", "rectangle", 11),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE", "ellipse", 12),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_USER", "user", 13),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_DATABASE", "database", 14),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_SERVER", "server", 15),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_CLOUD", "cloud", 16),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_DESKTOP", "desktop", 17),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_MOBILE", "mobile", 18),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER", "trigger", 19),
    V("CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE", "bubble", 20),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_node_kind_get_type, "CorvaneInterfaceModelNodeKind", g_enum_register_static,
            node_kind_values)

static const GFlagsValue node_mode_values[] = {
    {1, "CORVANE_INTERFACE_MODEL_NODE_MODE_NONE", "none"},
    {2, "CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED", "hovered"},
    {4, "CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED", "focused"},
    {8, "CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE", "editable"},
    {16, "CORVANE_INTERFACE_MODEL_NODE_MODE_DROPPABLE", "droppable"},
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_node_mode_get_type, "CorvaneInterfaceModelNodeMode", g_flags_register_static,
            node_mode_values)

static const GEnumValue size_direction_values[] = {
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN", "unknown", 0),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_LEFT", "top-left", 1),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP", "top", 2),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_RIGHT", "top-right", 3),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_RIGHT", "right", 4),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_RIGHT", "bottom-right", 5),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM", "bottom", 6),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_LEFT", "bottom-left", 7),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_LEFT", "left", 8),
    V("CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_MOVE", "move", 9),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_size_direction_get_type, "CorvaneInterfaceModelSizeDirection",
            g_enum_register_static, size_direction_values)

static const GEnumValue node_zorder_values[] = {
    V("CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP", "top", 0),
    V("CORVANE_INTERFACE_MODEL_NODE_ZORDER_UP", "up", 1),
    V("CORVANE_INTERFACE_MODEL_NODE_ZORDER_GROUND", "ground", 2),
    V("CORVANE_INTERFACE_MODEL_NODE_ZORDER_DOWN", "down", 3),
    V("CORVANE_INTERFACE_MODEL_NODE_ZORDER_BOTTOM", "bottom", 4),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_node_zorder_get_type, "CorvaneInterfaceModelNodeZOrder", g_enum_register_static,
            node_zorder_values)

static const GEnumValue arrow_kind_values[] = {
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN", "open", 0),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID", "solid", 1),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED", "solid-filled", 2),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND", "diamond", 3),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED", "diamond-filled", 4),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL", "oval", 5),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL_FILLED", "oval-filled", 6),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE", "zero-one", 7),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_ONE", "one-one", 8),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_MANY", "zero-many", 9),
    V("CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY", "one-many", 10),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_arrow_kind_get_type, "CorvaneInterfaceModelArrowKind", g_enum_register_static,
            arrow_kind_values)

static const GEnumValue notation_values[] = {
    V("CORVANE_INTERFACE_MODEL_NOTATION_CROWFOOT", "crowfoot", 0),
    V("CORVANE_INTERFACE_MODEL_NOTATION_IDEF1X", "idef1x", 1),
    V("CORVANE_INTERFACE_MODEL_NOTATION_UML", "uml", 2),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_notation_get_type, "CorvaneInterfaceModelNotation", g_enum_register_static,
            notation_values)

// ---- value records

CorvaneInterfaceModelLinePoint* corvane_interface_model_line_point_dup(const CorvaneInterfaceModelLinePoint* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return static_cast<CorvaneInterfaceModelLinePoint*>(g_memdup2(self, sizeof *self));
}
void corvane_interface_model_line_point_free(CorvaneInterfaceModelLinePoint* self) { g_free(self); }
G_DEFINE_BOXED_TYPE(CorvaneInterfaceModelLinePoint, corvane_interface_model_line_point,
                    corvane_interface_model_line_point_dup, corvane_interface_model_line_point_free)

void corvane_interface_model_line_point_init(CorvaneInterfaceModelLinePoint* self, gdouble x, gdouble y) {
    g_return_if_fail(self != NULL);
    self->x = x;
    self->y = y;
}

gchar* corvane_interface_model_line_point_to_string(const CorvaneInterfaceModelLinePoint* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_strdup_printf("%.0f,%.0f", self->x, self->y);
}

CorvaneInterfaceModelNodeBounds* corvane_interface_model_node_bounds_dup(const CorvaneInterfaceModelNodeBounds* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return static_cast<CorvaneInterfaceModelNodeBounds*>(g_memdup2(self, sizeof *self));
}
void corvane_interface_model_node_bounds_free(CorvaneInterfaceModelNodeBounds* self) { g_free(self); }
G_DEFINE_BOXED_TYPE(CorvaneInterfaceModelNodeBounds, corvane_interface_model_node_bounds,
                    corvane_interface_model_node_bounds_dup, corvane_interface_model_node_bounds_free)

gboolean corvane_interface_model_node_bounds_overlaps(const CorvaneInterfaceModelNodeBounds* self,
                                                      const CorvaneInterfaceModelNodeBounds* other) {
    g_return_val_if_fail(self != NULL, FALSE);
    if (!other) return FALSE;
    const bool across = self->left < other->left + other->width && other->left < self->left + self->width;
    const bool down = self->top < other->top + other->height && other->top < self->top + self->height;
    return across && down;
}

CorvaneInterfaceModelNodeInfo* corvane_interface_model_node_info_dup(const CorvaneInterfaceModelNodeInfo* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return static_cast<CorvaneInterfaceModelNodeInfo*>(g_memdup2(self, sizeof *self));
}
void corvane_interface_model_node_info_free(CorvaneInterfaceModelNodeInfo* self) { g_free(self); }
G_DEFINE_BOXED_TYPE(CorvaneInterfaceModelNodeInfo, corvane_interface_model_node_info,
                    corvane_interface_model_node_info_dup, corvane_interface_model_node_info_free)

void corvane_interface_model_node_info_init(CorvaneInterfaceModelNodeInfo* self, gdouble x, gdouble y,
                                            const GdkRGBA* c) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(c != NULL);
    self->x = x;
    self->y = y;
    self->c = *c;
}

void corvane_interface_model_entity_column_init(CorvaneInterfaceModelEntityColumn* self, const gchar* column_name,
                                               const gchar* data_type) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(column_name != NULL);
    g_return_if_fail(data_type != NULL);
    *self = {};
    self->column_name = g_strdup(column_name);
    self->data_type = g_strdup(data_type);
    self->comment = g_strdup("");
    self->default_value = g_strdup("");
    self->flags = 0;
}

void corvane_interface_model_entity_column_copy(const CorvaneInterfaceModelEntityColumn* self,
                                               CorvaneInterfaceModelEntityColumn* dest) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(dest != NULL);
    dest->column_name = g_strdup(self->column_name);
    dest->data_type = g_strdup(self->data_type);
    dest->comment = g_strdup(self->comment);
    dest->default_value = g_strdup(self->default_value);
    dest->flags = self->flags;
}

void corvane_interface_model_entity_column_destroy(CorvaneInterfaceModelEntityColumn* self) {
    g_return_if_fail(self != NULL);
    g_clear_pointer(&self->column_name, g_free);
    g_clear_pointer(&self->data_type, g_free);
    g_clear_pointer(&self->comment, g_free);
    g_clear_pointer(&self->default_value, g_free);
}

CorvaneInterfaceModelEntityColumn* corvane_interface_model_entity_column_dup(
    const CorvaneInterfaceModelEntityColumn* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* copy = g_new0(CorvaneInterfaceModelEntityColumn, 1);
    corvane_interface_model_entity_column_copy(self, copy);
    return copy;
}

void corvane_interface_model_entity_column_free(CorvaneInterfaceModelEntityColumn* self) {
    if (!self) return;
    corvane_interface_model_entity_column_destroy(self);
    g_free(self);
}
G_DEFINE_BOXED_TYPE(CorvaneInterfaceModelEntityColumn, corvane_interface_model_entity_column,
                    corvane_interface_model_entity_column_dup, corvane_interface_model_entity_column_free)

struct _CorvaneInterfaceModelLayout {
    GObject parent_instance;
};
G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelLayout, corvane_interface_model_layout, G_TYPE_OBJECT)
static void corvane_interface_model_layout_class_init(CorvaneInterfaceModelLayoutClass*) {}
static void corvane_interface_model_layout_init(CorvaneInterfaceModelLayout*) {}
CorvaneInterfaceModelLayout* corvane_interface_model_layout_new(void) {
    return CORVANE_INTERFACE_MODEL_LAYOUT(g_object_new(CORVANE_INTERFACE_MODEL_TYPE_LAYOUT, nullptr));
}

// ---- names

gchar* corvane_interface_model_node_kind_to_string(CorvaneInterfaceModelNodeKind kind) {
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(CORVANE_INTERFACE_MODEL_TYPE_NODE_KIND));
    GEnumValue* value = g_enum_get_value(klass, kind);
    gchar* nick = g_strdup(value ? value->value_nick : "unknown");
    g_type_class_unref(klass);
    return nick;
}

namespace {

// The notation labels of the inspector templates; the model helper's own list spells "Crow's foot".
const char* const notation_labels[] = {N_("Crow's Foot"), N_("IDEF1X"), N_("UML")};

}  // namespace

extern "C" G_MODULE_EXPORT gchar* get_enum_arrow_name(AdwEnumListItem* item) {
    g_return_val_if_fail(item != NULL, nullptr);
    return corvane_interface_model_model_helper_enum_line_edge_style(item);
}

extern "C" G_MODULE_EXPORT gchar* get_enum_notation_name(AdwEnumListItem* item) {
    g_return_val_if_fail(item != NULL, nullptr);
    const int value = adw_enum_list_item_get_value(item);
    if (value < 0 || std::size_t(value) >= G_N_ELEMENTS(notation_labels)) return g_strdup("");
    return g_strdup(g_dgettext(GETTEXT_PACKAGE, notation_labels[value]));
}
