#pragma once

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_LINE (corvane_interface_model_line_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelLine, corvane_interface_model_line, CORVANE_INTERFACE_MODEL, LINE,
                         CorvaneInterfaceModelNode)

struct _CorvaneInterfaceModelLineClass {
    CorvaneInterfaceModelNodeClass parent_class;
    gpointer padding[4];
};

// A connector: the start point (left, top) and the points after it, with an arrow head at each
// end. Kinds horizontal, vertical and curve (set by the node factory) and relation.
CorvaneInterfaceModelLine* corvane_interface_model_line_new(void);
CorvaneInterfaceModelLine* corvane_interface_model_line_construct(GType object_type);
// A new copy of the points after the start point (NULL when there are none) and their number.
CorvaneInterfaceModelLinePoint* corvane_interface_model_line_get_points(CorvaneInterfaceModelLine* self, gint* count);
void corvane_interface_model_line_append_point(CorvaneInterfaceModelLine* self, gdouble x, gdouble y);
// Inserts the midpoint of the first segment under (x, y) before that segment's end ((end x - 30,
// end y) on a curve); nothing when no segment is under it.
void corvane_interface_model_line_insert_point(CorvaneInterfaceModelLine* self, gdouble x, gdouble y);
CorvaneInterfaceModelArrowKind corvane_interface_model_line_get_arrow_begin(CorvaneInterfaceModelLine* self);
void corvane_interface_model_line_set_arrow_begin(CorvaneInterfaceModelLine* self, CorvaneInterfaceModelArrowKind value);
CorvaneInterfaceModelArrowKind corvane_interface_model_line_get_arrow_end(CorvaneInterfaceModelLine* self);
void corvane_interface_model_line_set_arrow_end(CorvaneInterfaceModelLine* self, CorvaneInterfaceModelArrowKind value);

G_END_DECLS

#ifdef __cplusplus
#include <vector>
namespace corvane::model {
// The line's own points (no copy), for drawing.
const std::vector<CorvaneInterfaceModelLinePoint>& line_points(CorvaneInterfaceModelLine* line);
}  // namespace corvane::model
#endif
