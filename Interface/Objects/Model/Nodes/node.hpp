#pragma once

#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include "Interface/Objects/Model/common.hpp"
#include "Interface/Objects/Model/Styles/style.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_NODE (corvane_interface_model_node_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelNode, corvane_interface_model_node, CORVANE_INTERFACE_MODEL, NODE,
                         GObject)

// The element of a data-model diagram: identity, kind, mode, name, comment, stacking index,
// geometry and a drawing style, and the operations the canvas draws, hit-tests, moves and resizes
// it through. Implements the core library's IJsonSerializer for its scalar properties.
struct _CorvaneInterfaceModelNodeClass {
    GObjectClass parent_class;
    void (*initialize)(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelCanvas* canvas, gdouble x, gdouble y);
    void (*draw)(CorvaneInterfaceModelNode* self, cairo_t* ctx, gdouble x, gdouble y);
    void (*draw_content)(CorvaneInterfaceModelNode* self, cairo_t* ctx, gdouble x, gdouble y);
    gboolean (*is_contain_pointer)(CorvaneInterfaceModelNode* self, gdouble x, gdouble y);
    gboolean (*is_landed_bounds)(CorvaneInterfaceModelNode* self, gdouble x1, gdouble y1, gdouble x2, gdouble y2);
    CorvaneInterfaceModelSizeDirection (*get_size_direction)(CorvaneInterfaceModelNode* self, gdouble x, gdouble y);
    void (*move)(CorvaneInterfaceModelNode* self, gdouble x, gdouble y, gdouble dx, gdouble dy, gboolean all);
    void (*resize)(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelSizeDirection direction, gdouble dx,
                   gdouble dy);
    void (*load)(CorvaneInterfaceModelNode* self, JsonObject* json);
    // Writes the node's object of the model file into `sink`, a corvane::brennic::JsonSink* (see
    // corvane::model::write_node): into a builder for corvane_interface_model_node_save, straight
    // into the text of the document when a model is saved.
    void (*write)(CorvaneInterfaceModelNode* self, gpointer sink);
    // The same as `load` with an object of a document read by JsonDocument, without a json-glib
    // tree: `document` is a const corvane::brennic::JsonDocument*, `json` one of its object values
    // (see corvane::model::load_document). Used only for a class whose `load` was set by the same
    // class as this.
    void (*load_document)(CorvaneInterfaceModelNode* self, gconstpointer document, gconstpointer json);
    gpointer padding[7];
};

// The node counter: the id of the next node constructed (starts at 1).
extern gint corvane_interface_model_node_s_node_id;

CorvaneInterfaceModelNode* corvane_interface_model_node_new(void);
CorvaneInterfaceModelNode* corvane_interface_model_node_construct(GType object_type);

void corvane_interface_model_node_initialize(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelCanvas* canvas,
                                             gdouble x, gdouble y);
void corvane_interface_model_node_draw(CorvaneInterfaceModelNode* self, cairo_t* ctx, gdouble x, gdouble y);
void corvane_interface_model_node_draw_content(CorvaneInterfaceModelNode* self, cairo_t* ctx, gdouble x, gdouble y);
gboolean corvane_interface_model_node_is_contain_pointer(CorvaneInterfaceModelNode* self, gdouble x, gdouble y);
gboolean corvane_interface_model_node_is_landed_bounds(CorvaneInterfaceModelNode* self, gdouble x1, gdouble y1,
                                                       gdouble x2, gdouble y2);
CorvaneInterfaceModelSizeDirection corvane_interface_model_node_get_size_direction(CorvaneInterfaceModelNode* self,
                                                                                   gdouble x, gdouble y);
void corvane_interface_model_node_move(CorvaneInterfaceModelNode* self, gdouble x, gdouble y, gdouble dx, gdouble dy,
                                       gboolean all);
void corvane_interface_model_node_resize(CorvaneInterfaceModelNode* self,
                                         CorvaneInterfaceModelSizeDirection direction, gdouble dx, gdouble dy);
void corvane_interface_model_node_load(CorvaneInterfaceModelNode* self, JsonObject* json);
void corvane_interface_model_node_save(CorvaneInterfaceModelNode* self, JsonBuilder* builder);
// Queues a redraw of the node's canvas; nothing when the canvas is gone.
void corvane_interface_model_node_redraw(CorvaneInterfaceModelNode* self);
// The canvas of `initialize` while it exists (held weakly; not a new reference).
CorvaneInterfaceModelCanvas* corvane_interface_model_node_get_canvas(CorvaneInterfaceModelNode* self);

// The node class of a kind (a new reference, still to be initialised).
CorvaneInterfaceModelNode* corvane_interface_model_node_factory_model(CorvaneInterfaceModelNodeKind kind);
// "corvane-model-" and the kind's nick for kinds 1 to 20, "corvane-model-diagram" otherwise.
gchar* corvane_interface_model_node_factory_cursor(CorvaneInterfaceModelNodeKind kind);

gint corvane_interface_model_node_get_id(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_id(CorvaneInterfaceModelNode* self, gint value);
CorvaneInterfaceModelStyle* corvane_interface_model_node_get_style(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_style(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelStyle* value);
CorvaneInterfaceModelNodeKind corvane_interface_model_node_get_kind(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_kind(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelNodeKind value);
CorvaneInterfaceModelNodeMode corvane_interface_model_node_get_mode(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_mode(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelNodeMode value);
const gchar* corvane_interface_model_node_get_name(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_name(CorvaneInterfaceModelNode* self, const gchar* value);
const gchar* corvane_interface_model_node_get_comment(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_comment(CorvaneInterfaceModelNode* self, const gchar* value);
gint corvane_interface_model_node_get_zindex(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_zindex(CorvaneInterfaceModelNode* self, gint value);
gdouble corvane_interface_model_node_get_left(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_left(CorvaneInterfaceModelNode* self, gdouble value);
gdouble corvane_interface_model_node_get_top(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_top(CorvaneInterfaceModelNode* self, gdouble value);
gdouble corvane_interface_model_node_get_width(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_width(CorvaneInterfaceModelNode* self, gdouble value);
gdouble corvane_interface_model_node_get_height(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_height(CorvaneInterfaceModelNode* self, gdouble value);
gboolean corvane_interface_model_node_get_folded(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_folded(CorvaneInterfaceModelNode* self, gboolean value);
gboolean corvane_interface_model_node_get_loaded(CorvaneInterfaceModelNode* self);
void corvane_interface_model_node_set_loaded(CorvaneInterfaceModelNode* self, gboolean value);

G_END_DECLS

#ifdef __cplusplus
#include "Brennic/Helpers/json_document.hpp"
#include "Brennic/Helpers/json_sink.hpp"

namespace corvane::model {
// The same as corvane_interface_model_node_save, into a builder or straight into text.
void write_node(CorvaneInterfaceModelNode* self, corvane::brennic::JsonSink& sink);
// The members of the node's own properties that every node's object begins with (all stored
// properties but "mode"), into the object `sink` has open.
void write_properties(CorvaneInterfaceModelNode* self, corvane::brennic::JsonSink& sink);
// Loads `self` from `json`, an object of `document`, as `load` loads the json-glib tree of the same
// object. False, loading nothing, when the node's class reads only json-glib trees.
bool load_document(CorvaneInterfaceModelNode* self, const corvane::brennic::JsonDocument& document,
                   const corvane::brennic::JsonDocument::Value& json);
// What every node reads of a json-glib object: its own members and its style.
void load_node(CorvaneInterfaceModelNode* self, JsonObject* json);
// What every node reads of `json`: its own members and its style.
void load_node_document(CorvaneInterfaceModelNode* self, const corvane::brennic::JsonDocument& document,
                        const corvane::brennic::JsonDocument::Value& json);
// The `load_document` arguments as they are.
inline const corvane::brennic::JsonDocument& document_of(gconstpointer document) {
    return *static_cast<const corvane::brennic::JsonDocument*>(document);
}
inline const corvane::brennic::JsonDocument::Value& value_of(gconstpointer json) {
    return *static_cast<const corvane::brennic::JsonDocument::Value*>(json);
}
}  // namespace corvane::model
#endif
