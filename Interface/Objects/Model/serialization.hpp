#pragma once

#include <gee.h>
#include <json-glib/json-glib.h>

#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Objects/Model/diagram.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_SERIALIZATION (corvane_interface_model_serialization_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelSerialization, corvane_interface_model_serialization, CORVANE_INTERFACE_MODEL,
                     SERIALIZATION, GObject)

// The model's content document ("content.json"): an object with "version" (the program's version
// as four numbers) and "nodes" (each node's own object, in list order). All static.

// A new builder holding the document of `nodes`.
JsonBuilder* corvane_interface_model_serialization_build_json_object(GeeArrayList* nodes);
// Writes the document of the diagram's nodes to `filename` (pretty-printed, indent 4), replacing
// the file in one step.
gboolean corvane_interface_model_serialization_save(CorvaneInterfaceModelDiagram* diagram, const gchar* filename,
                                                    GError** error);
// The document of `nodes` as text (indent 2). A new string.
gchar* corvane_interface_model_serialization_save_as_text(GeeArrayList* nodes);
// Reads a document file and appends its nodes to the diagram. A parse error, or a document whose
// root is not an object ("Load and get root object failed."), adds nothing.
gboolean corvane_interface_model_serialization_load(CorvaneInterfaceModelDiagram* diagram, const gchar* filename,
                                                    GError** error);
// Reads a document held in `text`; a non-zero x (y) moves the group of nodes read so that its
// left (top) edge lands there. A line's points move with it.
gboolean corvane_interface_model_serialization_load_from_text(CorvaneInterfaceModelDiagram* diagram, const gchar* text,
                                                              gdouble x, gdouble y, GError** error);
// Creates, loads and appends the nodes of every array member of `root`.
void corvane_interface_model_serialization_load_json_nodes(CorvaneInterfaceModelDiagram* diagram, JsonObject* root,
                                                           gdouble x, gdouble y);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::model {
// Reads the document file into `into` (nodes initialised on `canvas`), all or nothing: on an
// error `into` is left as it was.
bool read_document(CorvaneInterfaceModelCanvas* canvas, const char* filename, GeeArrayList* into, GError** error);
// The meta a node's load reads from its member (a table's "table", a view's "view"): a new object
// of `type`, or NULL when the member holds no object. While the document reader loads nodes, that
// member is a stand-in for the meta, which is read straight from the document text.
GObject* read_meta(JsonNode* member, GType type);
// A new empty node list of the diagram's kind.
GeeArrayList* new_node_list();
}  // namespace corvane::model
#endif
