// Catalogue descriptions written as JSON by hand: the same members, in the same order, with the
// same values as json_gobject_serialize writes through their JsonSerializable, much faster.
#pragma once

#include <json-glib/json-glib.h>

#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

// Adds the object as the builder's next value, exactly as json_gobject_serialize writes it.
void corvane_brennic_meta_model_meta_object_write_json(CorvaneBrennicMetaModelMetaObject* self, JsonBuilder* builder);

G_END_DECLS

#ifdef __cplusplus
#include "Brennic/Helpers/json_document.hpp"

namespace corvane::brennic {
class JsonText;
class JsonSink;
namespace meta {
// The same as the next value of `text`.
void write_json(CorvaneBrennicMetaModelMetaObject* self, JsonText& text);
// The same as the next value of `sink`.
void write_json(CorvaneBrennicMetaModelMetaObject* self, JsonSink& sink);
// A new object of `type` read from `object` (an object of `document`): the object
// json_gobject_deserialize makes of the same JSON, without a json-glib tree. Objects holding
// anything but what the writer writes are read by json_gobject_deserialize itself.
GObject* read_json(GType type, const JsonDocument& document, const JsonDocument::Value& object);
}  // namespace meta
}  // namespace corvane::brennic
#endif
