/*
 * Declares a derivable GObject type for the style of lines, built on CorvaneInterfaceModelStyle,
 * with drawing functions for line ends. The arrow functions share one convention: the segment runs
 * from `from` to `to`, and `use_opacity` comes last. The general one takes the head as a kind
 * argument, while the others each stand for one head and take `filled` only where there is a
 * choice. The vertex function is pure geometry in its signature: for start (0, 0), end (10, 0),
 * length 2 and an angle of pi/2, the two points are (10, 2) and (10, -2), in one order or the
 * other.
 */
#pragma once

#include "Interface/Objects/Model/Styles/style.hpp"
#include "Interface/Objects/Model/common.hpp"

// C linkage for everything down to G_END_DECLS. Functions in here cannot be overloaded, which is
// why each head has a full name of its own.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_LINE_STYLE (corvane_interface_model_line_style_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelLineStyle, corvane_interface_model_line_style, CORVANE_INTERFACE_MODEL,
                         LINE_STYLE, CorvaneInterfaceModelStyle)

struct _CorvaneInterfaceModelLineStyleClass {
    // Has to stay the first member: GObject treats a pointer to this struct as a pointer to the
    // parent class, and the inherited slots are found at the same offsets.
    CorvaneInterfaceModelStyleClass parent_class;
    // Four spare pointers. A new virtual function can take the place of one without changing the
    // size of the struct, which derived classes embed.
    gpointer padding[4];
};

// The style of lines and relations: the polyline or curve through the points and an arrow head at each end.
CorvaneInterfaceModelLineStyle* corvane_interface_model_line_style_new(void);
// Takes the type to create, so that a derived type can build itself through this function. The
// type has to be this one or one derived from it.
CorvaneInterfaceModelLineStyle* corvane_interface_model_line_style_construct(GType object_type);
// The two points at distance `length` from `end`, `angle` radians either side of the direction
// from `end` back toward `start`.
void corvane_interface_model_line_style_calc_triangle_vertexes(CorvaneInterfaceModelLineStyle* self, gdouble length,
                                                               gdouble angle,
                                                               const CorvaneInterfaceModelLinePoint* start,
                                                               const CorvaneInterfaceModelLinePoint* end,
                                                               CorvaneInterfaceModelLinePoint* first,
                                                               CorvaneInterfaceModelLinePoint* second);
// The head of `kind` with its tip at `to`, for a segment coming from `from`.
void corvane_interface_model_line_style_draw_arrow(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                   const CorvaneInterfaceModelLinePoint* from,
                                                   const CorvaneInterfaceModelLinePoint* to,
                                                   CorvaneInterfaceModelArrowKind kind, gboolean use_opacity);
// No `filled` here, so the last argument is `use_opacity`, in the place where the solid head has
// `filled`.
void corvane_interface_model_line_style_draw_arrow_with_open(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                             const CorvaneInterfaceModelLinePoint* from,
                                                             const CorvaneInterfaceModelLinePoint* to,
                                                             gboolean use_opacity);
// Two flags in a row, `filled` before `use_opacity`. Both are gboolean, a plain int, so swapped
// arguments compile without a warning.
void corvane_interface_model_line_style_draw_arrow_with_solid(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                              const CorvaneInterfaceModelLinePoint* from,
                                                              const CorvaneInterfaceModelLinePoint* to,
                                                              gboolean filled, gboolean use_opacity);
// Same parameters in the same order as the solid head, so a caller can choose between the two
// without rearranging arguments.
void corvane_interface_model_line_style_draw_arrow_with_diamond(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                const CorvaneInterfaceModelLinePoint* from,
                                                                const CorvaneInterfaceModelLinePoint* to,
                                                                gboolean filled, gboolean use_opacity);
// The last of the heads with a `filled` flag; the four below go straight from the points to
// `use_opacity`.
void corvane_interface_model_line_style_draw_arrow_with_oval(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                             const CorvaneInterfaceModelLinePoint* from,
                                                             const CorvaneInterfaceModelLinePoint* to,
                                                             gboolean filled, gboolean use_opacity);
// The points are passed as pointers to const, here as in the other heads, so one pair can serve
// several calls.
void corvane_interface_model_line_style_draw_arrow_with_zero_one(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                 const CorvaneInterfaceModelLinePoint* from,
                                                                 const CorvaneInterfaceModelLinePoint* to,
                                                                 gboolean use_opacity);
void corvane_interface_model_line_style_draw_arrow_with_one_one(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                const CorvaneInterfaceModelLinePoint* from,
                                                                const CorvaneInterfaceModelLinePoint* to,
                                                                gboolean use_opacity);
void corvane_interface_model_line_style_draw_arrow_with_zero_many(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                  const CorvaneInterfaceModelLinePoint* from,
                                                                  const CorvaneInterfaceModelLinePoint* to,
                                                                  gboolean use_opacity);
void corvane_interface_model_line_style_draw_arrow_with_one_many(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                 const CorvaneInterfaceModelLinePoint* from,
                                                                 const CorvaneInterfaceModelLinePoint* to,
                                                                 gboolean use_opacity);

G_END_DECLS
