// The vocabulary of the data-model designer: node kinds, modes, handles, stacking commands, arrow
// heads and notations, and the small value records the diagram shares.
#pragma once

#include <gtk/gtk.h>
#include <adwaita.h>

G_BEGIN_DECLS

typedef enum {
    CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN = 0,
    CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE = 1,
    CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW = 2,
    CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION = 3,
    CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE = 4,
    CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE = 5,
    CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER = 6,
    CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT = 7,
    CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL = 8,
    CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL = 9,
    CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE = 10,
    CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE = 11,
    CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE = 12,
    CORVANE_INTERFACE_MODEL_NODE_KIND_USER = 13,
    CORVANE_INTERFACE_MODEL_NODE_KIND_DATABASE = 14,
    CORVANE_INTERFACE_MODEL_NODE_KIND_SERVER = 15,
    CORVANE_INTERFACE_MODEL_NODE_KIND_CLOUD = 16,
    CORVANE_INTERFACE_MODEL_NODE_KIND_DESKTOP = 17,
    CORVANE_INTERFACE_MODEL_NODE_KIND_MOBILE = 18,
    CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER = 19,
    CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE = 20,
} CorvaneInterfaceModelNodeKind;
GType corvane_interface_model_node_kind_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_NODE_KIND (corvane_interface_model_node_kind_get_type())

// Flags: a node's interaction state.
typedef enum {
    CORVANE_INTERFACE_MODEL_NODE_MODE_NONE = 1 << 0,
    CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED = 1 << 1,
    CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED = 1 << 2,
    CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE = 1 << 3,
    CORVANE_INTERFACE_MODEL_NODE_MODE_DROPPABLE = 1 << 4,
} CorvaneInterfaceModelNodeMode;
GType corvane_interface_model_node_mode_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_NODE_MODE (corvane_interface_model_node_mode_get_type())

// The handle of a node under the pointer.
typedef enum {
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN = 0,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_LEFT = 1,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP = 2,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_RIGHT = 3,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_RIGHT = 4,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_RIGHT = 5,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM = 6,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_LEFT = 7,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_LEFT = 8,
    CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_MOVE = 9,
} CorvaneInterfaceModelSizeDirection;
GType corvane_interface_model_size_direction_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_SIZE_DIRECTION (corvane_interface_model_size_direction_get_type())

// The stacking commands of the canvas.
typedef enum {
    CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP = 0,
    CORVANE_INTERFACE_MODEL_NODE_ZORDER_UP = 1,
    CORVANE_INTERFACE_MODEL_NODE_ZORDER_GROUND = 2,
    CORVANE_INTERFACE_MODEL_NODE_ZORDER_DOWN = 3,
    CORVANE_INTERFACE_MODEL_NODE_ZORDER_BOTTOM = 4,
} CorvaneInterfaceModelNodeZOrder;
GType corvane_interface_model_node_zorder_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_NODE_ZORDER (corvane_interface_model_node_zorder_get_type())

// The head drawn at either end of a line.
typedef enum {
    CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN = 0,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID = 1,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED = 2,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND = 3,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED = 4,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL = 5,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL_FILLED = 6,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE = 7,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_ONE = 8,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_MANY = 9,
    CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY = 10,
} CorvaneInterfaceModelArrowKind;
GType corvane_interface_model_arrow_kind_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_ARROW_KIND (corvane_interface_model_arrow_kind_get_type())

typedef enum {
    CORVANE_INTERFACE_MODEL_NOTATION_CROWFOOT = 0,
    CORVANE_INTERFACE_MODEL_NOTATION_IDEF1X = 1,
    CORVANE_INTERFACE_MODEL_NOTATION_UML = 2,
} CorvaneInterfaceModelNotation;
GType corvane_interface_model_notation_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_NOTATION (corvane_interface_model_notation_get_type())

// One point of a line, in canvas units.
typedef struct {
    gdouble x;
    gdouble y;
} CorvaneInterfaceModelLinePoint;
GType corvane_interface_model_line_point_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_LINE_POINT (corvane_interface_model_line_point_get_type())
CorvaneInterfaceModelLinePoint* corvane_interface_model_line_point_dup(const CorvaneInterfaceModelLinePoint* self);
void corvane_interface_model_line_point_free(CorvaneInterfaceModelLinePoint* self);
void corvane_interface_model_line_point_init(CorvaneInterfaceModelLinePoint* self, gdouble x, gdouble y);
// "%.0f,%.0f" of x and y: the text form of a point in a saved line.
gchar* corvane_interface_model_line_point_to_string(const CorvaneInterfaceModelLinePoint* self);

typedef struct {
    gdouble left;
    gdouble top;
    gdouble width;
    gdouble height;
} CorvaneInterfaceModelNodeBounds;
GType corvane_interface_model_node_bounds_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_NODE_BOUNDS (corvane_interface_model_node_bounds_get_type())
CorvaneInterfaceModelNodeBounds* corvane_interface_model_node_bounds_dup(const CorvaneInterfaceModelNodeBounds* self);
void corvane_interface_model_node_bounds_free(CorvaneInterfaceModelNodeBounds* self);
// True when the two rectangles share an inner area: their extents overlap strictly on both axes.
// A null `other` gives false.
gboolean corvane_interface_model_node_bounds_overlaps(const CorvaneInterfaceModelNodeBounds* self,
                                                      const CorvaneInterfaceModelNodeBounds* other);

typedef struct {
    gdouble x;
    gdouble y;
    GdkRGBA c;
} CorvaneInterfaceModelNodeInfo;
GType corvane_interface_model_node_info_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_NODE_INFO (corvane_interface_model_node_info_get_type())
CorvaneInterfaceModelNodeInfo* corvane_interface_model_node_info_dup(const CorvaneInterfaceModelNodeInfo* self);
void corvane_interface_model_node_info_free(CorvaneInterfaceModelNodeInfo* self);
void corvane_interface_model_node_info_init(CorvaneInterfaceModelNodeInfo* self, gdouble x, gdouble y,
                                            const GdkRGBA* c);

typedef struct {
    gchar* column_name;
    gchar* data_type;
    gchar* comment;
    gchar* default_value;
    guint64 flags;
} CorvaneInterfaceModelEntityColumn;
GType corvane_interface_model_entity_column_get_type(void) G_GNUC_CONST;
#define CORVANE_INTERFACE_MODEL_TYPE_ENTITY_COLUMN (corvane_interface_model_entity_column_get_type())
void corvane_interface_model_entity_column_init(CorvaneInterfaceModelEntityColumn* self, const gchar* column_name,
                                               const gchar* data_type);
// Copies every string and the value of `self` into `dest` (whose own strings are not freed).
void corvane_interface_model_entity_column_copy(const CorvaneInterfaceModelEntityColumn* self,
                                               CorvaneInterfaceModelEntityColumn* dest);
// Frees the strings of the record (not the record).
void corvane_interface_model_entity_column_destroy(CorvaneInterfaceModelEntityColumn* self);
CorvaneInterfaceModelEntityColumn* corvane_interface_model_entity_column_dup(const CorvaneInterfaceModelEntityColumn* self);
void corvane_interface_model_entity_column_free(CorvaneInterfaceModelEntityColumn* self);

#define CORVANE_INTERFACE_MODEL_TYPE_LAYOUT (corvane_interface_model_layout_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelLayout, corvane_interface_model_layout, CORVANE_INTERFACE_MODEL, LAYOUT,
                     GObject)
CorvaneInterfaceModelLayout* corvane_interface_model_layout_new(void);

// A new copy of the nick of `kind` ("table", "horizontal", ...); "unknown" for a value outside the type.
gchar* corvane_interface_model_node_kind_to_string(CorvaneInterfaceModelNodeKind kind);

// Builder-template closures: the translated label of an arrow kind or notation row of an
// AdwEnumListModel, or "" for a value outside the table. New strings.
gchar* get_enum_arrow_name(AdwEnumListItem* item);
gchar* get_enum_notation_name(AdwEnumListItem* item);

G_END_DECLS
