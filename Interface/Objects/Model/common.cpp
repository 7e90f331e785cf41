/*
 * Registers the diagram model's enums and flags with the GObject type system and implements its
 * small value records, one stateless object type and the naming functions that turn enum values
 * into text. An enum type is registered by the first call to its get_type function, which reads a
 * static table of values; later calls return the stored id. Records made only of numbers are
 * copied byte by byte, while the entity column owns its strings and goes through an init, copy and
 * destroy set that loops over one table of fields. The naming functions return new strings which
 * the caller frees.
 */
#include "Interface/Objects/Model/common.hpp"

#include <glib/gi18n-lib.h>
#include <gmodule.h>

#include "Interface/Objects/Model/model_helper.hpp"

// Defines a get_type function that registers its type once. g_once_init_enter lets one thread
// through and holds back others until g_once_init_leave stores the id, so two threads calling at
// the same moment cannot register the same name twice. GLib keeps the pointer to the value table
// instead of copying it, so the table passed here must have static storage.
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

// One value of a registered enum or flags type: its number and name come from the enumerator itself.
#define V(name, nick) {name, #name, nick}

// The nick in the second column is the text that corvane_interface_model_node_kind_to_string
// returns, so changing one changes that function's result. The all-null last entry ends the table:
// GLib reads on until it meets a null name, and the tables below need the same ending.
static const GEnumValue node_kind_values[] = {
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN, "unknown"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, "table"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, "view"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, "relation"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "note"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, "image"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, "layer"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT, "text"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, "horizontal"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL, "vertical"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE, "curve"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE, "rectangle"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE, "ellipse"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_USER, "user"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_DATABASE, "database"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_SERVER, "server"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_CLOUD, "cloud"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_DESKTOP, "desktop"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_MOBILE, "mobile"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER, "trigger"),
    V(CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE, "bubble"),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_node_kind_get_type, "CorvaneInterfaceModelNodeKind", g_enum_register_static,
            node_kind_values)

static const GFlagsValue node_mode_values[] = {
    V(CORVANE_INTERFACE_MODEL_NODE_MODE_NONE, "none"),
    V(CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED, "hovered"),
    V(CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED, "focused"),
    V(CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE, "editable"),
    V(CORVANE_INTERFACE_MODEL_NODE_MODE_DROPPABLE, "droppable"),
    {0, nullptr, nullptr},
};
// Registered as flags rather than as an enum, so one value can combine several modes, such as
// hovered and focused.
DEFINE_ENUM(corvane_interface_model_node_mode_get_type, "CorvaneInterfaceModelNodeMode", g_flags_register_static,
            node_mode_values)

static const GEnumValue size_direction_values[] = {
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN, "unknown"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_LEFT, "top-left"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP, "top"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_RIGHT, "top-right"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_RIGHT, "right"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_RIGHT, "bottom-right"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM, "bottom"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_LEFT, "bottom-left"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_LEFT, "left"),
    V(CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_MOVE, "move"),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_size_direction_get_type, "CorvaneInterfaceModelSizeDirection",
            g_enum_register_static, size_direction_values)

static const GEnumValue node_zorder_values[] = {
    V(CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP, "top"),
    V(CORVANE_INTERFACE_MODEL_NODE_ZORDER_UP, "up"),
    V(CORVANE_INTERFACE_MODEL_NODE_ZORDER_GROUND, "ground"),
    V(CORVANE_INTERFACE_MODEL_NODE_ZORDER_DOWN, "down"),
    V(CORVANE_INTERFACE_MODEL_NODE_ZORDER_BOTTOM, "bottom"),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_node_zorder_get_type, "CorvaneInterfaceModelNodeZOrder", g_enum_register_static,
            node_zorder_values)

static const GEnumValue arrow_kind_values[] = {
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN, "open"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID, "solid"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED, "solid-filled"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND, "diamond"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED, "diamond-filled"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL, "oval"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL_FILLED, "oval-filled"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE, "zero-one"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_ONE, "one-one"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_MANY, "zero-many"),
    V(CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY, "one-many"),
    {0, nullptr, nullptr},
};
DEFINE_ENUM(corvane_interface_model_arrow_kind_get_type, "CorvaneInterfaceModelArrowKind", g_enum_register_static,
            arrow_kind_values)

static const GEnumValue notation_values[] = {
    V(CORVANE_INTERFACE_MODEL_NOTATION_CROWFOOT, "crowfoot"),
    V(CORVANE_INTERFACE_MODEL_NOTATION_IDEF1X, "idef1x"),
    V(CORVANE_INTERFACE_MODEL_NOTATION_UML, "uml"),
    {0, nullptr, nullptr},
};
// A value of this type is also the index into notation_labels below, so a change to the
// enumerators has to be matched there.
DEFINE_ENUM(corvane_interface_model_notation_get_type, "CorvaneInterfaceModelNotation", g_enum_register_static,
            notation_values)

// ---- value records

// A record of plain values: a copy is a copy of its bytes, freed with g_free.
#define DEFINE_PLAIN_RECORD(TypeName, type_name)                                     \
    TypeName* type_name##_dup(const TypeName* self) {                                \
        g_return_val_if_fail(self != NULL, nullptr);                                 \
        return static_cast<TypeName*>(g_memdup2(self, sizeof *self));                \
    }                                                                                \
    void type_name##_free(TypeName* self) { g_free(self); }                          \
    G_DEFINE_BOXED_TYPE(TypeName, type_name, type_name##_dup, type_name##_free)

DEFINE_PLAIN_RECORD(CorvaneInterfaceModelLinePoint, corvane_interface_model_line_point)
DEFINE_PLAIN_RECORD(CorvaneInterfaceModelNodeBounds, corvane_interface_model_node_bounds)
DEFINE_PLAIN_RECORD(CorvaneInterfaceModelNodeInfo, corvane_interface_model_node_info)

void corvane_interface_model_line_point_init(CorvaneInterfaceModelLinePoint* self, gdouble x, gdouble y) {
    g_return_if_fail(self != NULL);
    self->x = x;
    self->y = y;
}

// Rounds both coordinates to whole numbers for the text: 10.6 and 20.2 give "11,20". With no
// decimals printed, the locale's decimal separator cannot get into the string and be confused with
// the comma between the coordinates.
gchar* corvane_interface_model_line_point_to_string(const CorvaneInterfaceModelLinePoint* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_strdup_printf("%.0f,%.0f", self->x, self->y);
}

// Two rectangles overlap when their horizontal spans and their vertical spans both intersect. A
// null other counts as no overlap, while a null self is a caller error that is logged.
gboolean corvane_interface_model_node_bounds_overlaps(const CorvaneInterfaceModelNodeBounds* self,
                                                      const CorvaneInterfaceModelNodeBounds* other) {
    g_return_val_if_fail(self != NULL, FALSE);
    if (!other) return FALSE;
    // The comparisons are strict, so rectangles that merely touch do not overlap. With self at
    // left 0 and width 100 and other at left 100, the second test is 100 < 100 and fails; at left
    // 99 it passes.
    const bool across = self->left < other->left + other->width && other->left < self->left + self->width;
    const bool down = self->top < other->top + other->height && other->top < self->top + self->height;
    return across && down;
}

void corvane_interface_model_node_info_init(CorvaneInterfaceModelNodeInfo* self, gdouble x, gdouble y,
                                            const GdkRGBA* c) {
    g_return_if_fail(self != NULL);
    // Both pointers are checked before the first write, so a failed call leaves the record as it
    // was.
    g_return_if_fail(c != NULL);
    self->x = x;
    self->y = y;
    // The colour is copied by value, so the caller's GdkRGBA need not outlive the call.
    self->c = *c;
}

namespace {

// The strings an entity column record owns.
using Column = CorvaneInterfaceModelEntityColumn;
// Pointers to the string members, which let init, copy and destroy treat the same set of fields. A
// string field added to the record must be listed here, or it would be neither copied nor freed.
// It also needs a starting value at the same position in init, whose loop runs for the length of
// this table.
constexpr gchar* Column::*column_strings[] = {&Column::column_name, &Column::data_type, &Column::comment,
                                              &Column::default_value};

}  // namespace

// Fills a record whose strings are not yet set. The old pointers are overwritten without being
// freed, so a record already in use has to go through destroy first.
void corvane_interface_model_entity_column_init(CorvaneInterfaceModelEntityColumn* self, const gchar* column_name,
                                               const gchar* data_type) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(column_name != NULL);
    g_return_if_fail(data_type != NULL);
    // Same order as column_strings: name, type, comment, default value. The last two start as
    // empty strings rather than null.
    const gchar* const given[] = {column_name, data_type, "", ""};
    for (std::size_t i = 0; i < G_N_ELEMENTS(column_strings); i++) self->*column_strings[i] = g_strdup(given[i]);
    self->flags = 0;
}

// Makes a deep copy, so the two records can be changed and destroyed independently. As in init,
// the strings dest held before are not freed. A null string stays null, because g_strdup returns
// null for null.
void corvane_interface_model_entity_column_copy(const CorvaneInterfaceModelEntityColumn* self,
                                               CorvaneInterfaceModelEntityColumn* dest) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(dest != NULL);
    for (auto field : column_strings) dest->*field = g_strdup(self->*field);
    dest->flags = self->flags;
}

// Frees the strings but not the record itself, which suits a record on the stack or inside another
// structure. The pointers are set to null as they are freed, so a second call does no harm.
void corvane_interface_model_entity_column_destroy(CorvaneInterfaceModelEntityColumn* self) {
    g_return_if_fail(self != NULL);
    for (auto field : column_strings) g_clear_pointer(&(self->*field), g_free);
}

CorvaneInterfaceModelEntityColumn* corvane_interface_model_entity_column_dup(
    const CorvaneInterfaceModelEntityColumn* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The record comes from g_new0 and must be released with
    // corvane_interface_model_entity_column_free, which frees the strings as well as the block.
    auto* copy = g_new0(CorvaneInterfaceModelEntityColumn, 1);
    corvane_interface_model_entity_column_copy(self, copy);
    return copy;
}

void corvane_interface_model_entity_column_free(CorvaneInterfaceModelEntityColumn* self) {
    // Null is accepted silently here, whereas destroy would log a critical message for it.
    if (!self) return;
    corvane_interface_model_entity_column_destroy(self);
    g_free(self);
}
// Hands dup and free to GObject, so that a GValue or property holding a column makes deep copies
// and releases them with their strings.
G_DEFINE_BOXED_TYPE(CorvaneInterfaceModelEntityColumn, corvane_interface_model_entity_column,
                    corvane_interface_model_entity_column_dup, corvane_interface_model_entity_column_free)

struct _CorvaneInterfaceModelLayout {
    // The parent must stay the first member, since GObject casts rely on both structures starting
    // at the same address.
    GObject parent_instance;
};
G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelLayout, corvane_interface_model_layout, G_TYPE_OBJECT)
static void corvane_interface_model_layout_class_init(CorvaneInterfaceModelLayoutClass*) {}
static void corvane_interface_model_layout_init(CorvaneInterfaceModelLayout*) {}
// Returns a new reference, which the caller owns.
CorvaneInterfaceModelLayout* corvane_interface_model_layout_new(void) {
    return CORVANE_INTERFACE_MODEL_LAYOUT(g_object_new(CORVANE_INTERFACE_MODEL_TYPE_LAYOUT, nullptr));
}

// ---- names

gchar* corvane_interface_model_node_kind_to_string(CorvaneInterfaceModelNodeKind kind) {
    // The reference keeps the enum class alive while its values are read.
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(CORVANE_INTERFACE_MODEL_TYPE_NODE_KIND));
    GEnumValue* value = g_enum_get_value(klass, kind);
    // Duplicated before the class is released, because the nick belongs to the class's value
    // table. A number that is not in the table gives "unknown", the same text as the unknown kind
    // itself.
    gchar* nick = g_strdup(value ? value->value_nick : "unknown");
    g_type_class_unref(klass);
    return nick;
}

namespace {

// The notation labels of the inspector templates; the model helper's own list spells "Crow's foot".
const char* const notation_labels[] = {N_("Crow's Foot"), N_("IDEF1X"), N_("UML")};

}  // namespace

// C linkage and the module export keep the plain symbol name visible, so that GtkBuilder can find
// the function when a template refers to it by name.
extern "C" G_MODULE_EXPORT gchar* get_enum_arrow_name(AdwEnumListItem* item) {
    g_return_val_if_fail(item != NULL, nullptr);
    return corvane_interface_model_model_helper_enum_line_edge_style(item);
}

extern "C" G_MODULE_EXPORT gchar* get_enum_notation_name(AdwEnumListItem* item) {
    g_return_val_if_fail(item != NULL, nullptr);
    const int value = adw_enum_list_item_get_value(item);
    // The negative test comes first because the cast would turn -1 into a huge unsigned number.
    // With three labels, values 0 to 2 pass and anything else gives an empty string, not null.
    if (value < 0 || std::size_t(value) >= G_N_ELEMENTS(notation_labels)) return g_strdup("");
    // N_ only marks the labels for extraction, so the translation is looked up here, at call time,
    // in the program's own text domain. The result is duplicated because gettext keeps ownership
    // of the string it returns.
    return g_strdup(g_dgettext(GETTEXT_PACKAGE, notation_labels[value]));
}
