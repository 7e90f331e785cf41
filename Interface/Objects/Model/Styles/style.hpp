#pragma once

#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include "Interface/Objects/Model/Styles/line_dash.hpp"

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceModelNode CorvaneInterfaceModelNode;
typedef struct _CorvaneInterfaceModelCanvas CorvaneInterfaceModelCanvas;

#define CORVANE_INTERFACE_MODEL_TYPE_STYLE (corvane_interface_model_style_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelStyle, corvane_interface_model_style, CORVANE_INTERFACE_MODEL, STYLE,
                         GObject)

// How a node is drawn: padding, opacity, fill, line and font, and the Pango layout every text of
// the node goes through. `draw` paints the editing overlay, hover outline, normal frame, the
// node's own content and the focus handles; subclasses replace single steps.
struct _CorvaneInterfaceModelStyleClass {
    GObjectClass parent_class;
    void (*initialize)(CorvaneInterfaceModelStyle* self, CorvaneInterfaceModelCanvas* canvas);
    void (*draw)(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node, gdouble x, gdouble y);
    void (*draw_normal)(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node);
    void (*draw_focus)(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node);
    void (*draw_hover)(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node);
    void (*draw_editing)(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node);
    void (*apply_font)(CorvaneInterfaceModelStyle* self);
    void (*load)(CorvaneInterfaceModelStyle* self, JsonObject* json_style);
    // Writes the style's object of the model file into `sink`, a corvane::brennic::JsonSink*
    // (see corvane::model::write_style).
    void (*write)(CorvaneInterfaceModelStyle* self, gpointer sink);
    gpointer padding[8];
};

CorvaneInterfaceModelStyle* corvane_interface_model_style_new(void);
CorvaneInterfaceModelStyle* corvane_interface_model_style_construct(GType object_type);

// Keeps the canvas (weakly) and makes the font description and the layout on it.
void corvane_interface_model_style_initialize(CorvaneInterfaceModelStyle* self, CorvaneInterfaceModelCanvas* canvas);
void corvane_interface_model_style_draw(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                        CorvaneInterfaceModelNode* node, gdouble x, gdouble y);
void corvane_interface_model_style_draw_normal(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                               CorvaneInterfaceModelNode* node);
void corvane_interface_model_style_draw_focus(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                              CorvaneInterfaceModelNode* node);
void corvane_interface_model_style_draw_hover(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                              CorvaneInterfaceModelNode* node);
void corvane_interface_model_style_draw_editing(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                                CorvaneInterfaceModelNode* node);
// The eight 7 x 7 box handles (what the base draw_focus draws).
void corvane_interface_model_style_draw_focus_outline(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                                      CorvaneInterfaceModelNode* node);
// Pushes font-name and font-size into the layout.
void corvane_interface_model_style_apply_font(CorvaneInterfaceModelStyle* self);
// The style's object of the model file (a whole JSON object, begun and ended here).
void corvane_interface_model_style_save(CorvaneInterfaceModelStyle* self, JsonBuilder* builder);
void corvane_interface_model_style_load(CorvaneInterfaceModelStyle* self, JsonObject* json_style);

// Pixel sizes of `text` in the layout (0 before initialize).
gint corvane_interface_model_style_get_text_height(CorvaneInterfaceModelStyle* self, const gchar* text);
gint corvane_interface_model_style_get_text_width(CorvaneInterfaceModelStyle* self, const gchar* text);
gint corvane_interface_model_style_get_char_width(CorvaneInterfaceModelStyle* self);
// The layout (not a new reference); NULL before initialize.
PangoLayout* corvane_interface_model_style_get_text_layout(CorvaneInterfaceModelStyle* self);
// The canvas the style was initialised for, while it exists (not a new reference).
CorvaneInterfaceModelCanvas* corvane_interface_model_style_get_canvas(CorvaneInterfaceModelStyle* self);

gint corvane_interface_model_style_get_padding(CorvaneInterfaceModelStyle* self);
void corvane_interface_model_style_set_padding(CorvaneInterfaceModelStyle* self, gint value);
gint corvane_interface_model_style_get_opacity(CorvaneInterfaceModelStyle* self);
void corvane_interface_model_style_set_opacity(CorvaneInterfaceModelStyle* self, gint value);
void corvane_interface_model_style_get_fill_color(CorvaneInterfaceModelStyle* self, GdkRGBA* result);
void corvane_interface_model_style_set_fill_color(CorvaneInterfaceModelStyle* self, const GdkRGBA* value);
CorvaneInterfaceModelLineDash* corvane_interface_model_style_get_line_dash(CorvaneInterfaceModelStyle* self);
void corvane_interface_model_style_set_line_dash(CorvaneInterfaceModelStyle* self, CorvaneInterfaceModelLineDash* value);
gint corvane_interface_model_style_get_line_width(CorvaneInterfaceModelStyle* self);
void corvane_interface_model_style_set_line_width(CorvaneInterfaceModelStyle* self, gint value);
void corvane_interface_model_style_get_line_color(CorvaneInterfaceModelStyle* self, GdkRGBA* result);
void corvane_interface_model_style_set_line_color(CorvaneInterfaceModelStyle* self, const GdkRGBA* value);
const gchar* corvane_interface_model_style_get_font_name(CorvaneInterfaceModelStyle* self);
void corvane_interface_model_style_set_font_name(CorvaneInterfaceModelStyle* self, const gchar* value);
gint corvane_interface_model_style_get_font_size(CorvaneInterfaceModelStyle* self);
void corvane_interface_model_style_set_font_size(CorvaneInterfaceModelStyle* self, gint value);
void corvane_interface_model_style_get_font_color(CorvaneInterfaceModelStyle* self, GdkRGBA* result);
void corvane_interface_model_style_set_font_color(CorvaneInterfaceModelStyle* self, const GdkRGBA* value);

G_END_DECLS

#ifdef __cplusplus
#include "Brennic/Helpers/json_document.hpp"
#include "Brennic/Helpers/json_sink.hpp"

struct CanvasLink;

namespace corvane::model {
// The same as corvane_interface_model_style_save, into a builder or straight into text.
void write_style(CorvaneInterfaceModelStyle* self, corvane::brennic::JsonSink& sink);
// A weak link to `canvas` shared by all nodes and styles on it (a new reference): one weak
// reference on the canvas instead of one per node (GObject grows and searches its weak references
// one entry at a time). `linked_canvas` is the canvas until it goes, then NULL.
CanvasLink* link_canvas(GtkWidget* canvas);
void release_canvas_link(CanvasLink* link);
GtkWidget* linked_canvas(const CanvasLink* link);
// The same as corvane_interface_model_style_load with `json` (an object of `document`), without a
// json-glib tree (a class that replaces `load` is handed one).
void style_load(CorvaneInterfaceModelStyle* self, const corvane::brennic::JsonDocument& document,
                const corvane::brennic::JsonDocument::Value& json);
// While one of these lives, nodes draw as they are without the user's interaction on them (no
// selection handles, hover outline, editing overlay or row highlight): the picture an export or a
// print makes.
class PlainDrawing {
public:
    PlainDrawing();
    ~PlainDrawing();
    PlainDrawing(const PlainDrawing&) = delete;
    PlainDrawing& operator=(const PlainDrawing&) = delete;
};
// Whether a plain drawing is under way (on this thread).
bool plain_drawing();
// The mode a node is drawn with: its own, or "none" during a plain drawing.
guint drawn_mode(CorvaneInterfaceModelNode* node);
}  // namespace corvane::model
#endif
