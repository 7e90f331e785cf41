/*
 * Declares a derivable style type that draws a rounded box, with functions for its parts. The
 * outline function only builds a path, which the caller strokes; the other three paint straight
 * onto the context, and may leave its colour and line settings changed.
 */
#pragma once

#include "Interface/Objects/Model/Styles/style.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_ROUND_STYLE (corvane_interface_model_round_style_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelRoundStyle, corvane_interface_model_round_style, CORVANE_INTERFACE_MODEL,
                         ROUND_STYLE, CorvaneInterfaceModelStyle)

struct _CorvaneInterfaceModelRoundStyleClass {
    // First member, so that the struct can be used as its parent class.
    CorvaneInterfaceModelStyleClass parent_class;
    // Room for later virtual functions without a change in size.
    gpointer padding[4];
};

// The style of tables and views: a rounded box with a header band.
CorvaneInterfaceModelRoundStyle* corvane_interface_model_round_style_new(void);
CorvaneInterfaceModelRoundStyle* corvane_interface_model_round_style_construct(GType object_type);
// The rounded outline, grown by (line-width + grow) / 2 on every side, as a path on `ctx`.
void corvane_interface_model_round_style_build_outline_rectangle_path(CorvaneInterfaceModelRoundStyle* self,
                                                                      cairo_t* ctx, CorvaneInterfaceModelNode* node,
                                                                      gint grow);
// Fills the band with square lower corners, where the dividing line follows.
void corvane_interface_model_round_style_draw_header_background(CorvaneInterfaceModelRoundStyle* self, cairo_t* ctx,
                                                                CorvaneInterfaceModelNode* node);
void corvane_interface_model_round_style_draw_header_line(CorvaneInterfaceModelRoundStyle* self, cairo_t* ctx,
                                                          CorvaneInterfaceModelNode* node);
// Begins below the dividing line and rounds the lower corners only.
void corvane_interface_model_round_style_draw_body_background(CorvaneInterfaceModelRoundStyle* self, cairo_t* ctx,
                                                              CorvaneInterfaceModelNode* node);

G_END_DECLS
