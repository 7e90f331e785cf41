#pragma once

#include <glib-object.h>
#include <json-glib/json-glib.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_TYPE_IJSON_SERIALIZER \
    (corvane_brennic_contracts_serialization_ijson_serializer_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsSerializationIJsonSerializer,
                    corvane_brennic_contracts_serialization_ijson_serializer, CORVANE_BRENNIC_CONTRACTS_SERIALIZATION,
                    IJSON_SERIALIZER, GObject)

// Writes and reads the scalar properties of an object as members of a JSON object.
//
// The default `serialize` writes every readable and writable property (not construct-only) whose
// value is a boolean, a number, a string, an enum or a flags value, in the class's property order,
// under the property's own name: booleans as booleans, numbers as integers or doubles, strings as
// strings (a null string as null), enums and flags as integers. Object, boxed and pointer
// properties are left to the caller. The members are added to the object the builder has open.
//
// The default `deserialize` sets each such property from the member of the same name. A member of
// the wrong JSON type, or an enum or flags number outside its type, is skipped (the property keeps
// its value); members without a property are ignored.
struct _CorvaneBrennicContractsSerializationIJsonSerializerInterface {
    GTypeInterface parent_iface;
    void (*serialize)(CorvaneBrennicContractsSerializationIJsonSerializer* self, JsonBuilder* builder, GObject* object);
    void (*deserialize)(CorvaneBrennicContractsSerializationIJsonSerializer* self, JsonObject* json, GObject* object);
};

void corvane_brennic_contracts_serialization_ijson_serializer_serialize(
    CorvaneBrennicContractsSerializationIJsonSerializer* self, JsonBuilder* builder, GObject* object);
void corvane_brennic_contracts_serialization_ijson_serializer_deserialize(
    CorvaneBrennicContractsSerializationIJsonSerializer* self, JsonObject* json, GObject* object);

G_END_DECLS

#ifdef __cplusplus
#include <vector>

#include "Brennic/Helpers/json_document.hpp"

namespace corvane::brennic {
class JsonSink;
// The members the default serialize writes of `object` into the object `out` has open, but the
// one named `except` (NULL: none).
void write_stored(GObject* object, JsonSink& out, const char* except);
// The same as corvane_brennic_contracts_serialization_ijson_serializer_deserialize with the members
// of `json` (an object of `document`): the same properties set, in the same order, to the same
// values, without a json-glib tree (an implementation that replaces the default is handed one).
void deserialize(CorvaneBrennicContractsSerializationIJsonSerializer* self, const JsonDocument& document,
                 const JsonDocument::Value& json, GObject* object);
// The properties of `object` that the default deserialize would leave as they are although `json`
// has a member for them: a member of the wrong JSON type, or a number its property cannot hold.
std::vector<GParamSpec*> unreadable_members(const JsonDocument& document, const JsonDocument::Value& json, GObject* object);

// While one lives, the first deserialize of `object` from a document on this thread lists what
// unreadable_members would list of the same members, as it reads them: a reader that must know
// both converts and checks each member once. seen() is false when no such reading took place (a
// class that reads json-glib trees, or did not read the object at all).
class UnreadableWatch {
public:
    explicit UnreadableWatch(GObject* object);
    ~UnreadableWatch();
    UnreadableWatch(const UnreadableWatch&) = delete;
    UnreadableWatch& operator=(const UnreadableWatch&) = delete;

    bool seen() const { return seen_; }
    const std::vector<GParamSpec*>& members() const { return members_; }

private:
    friend void deserialize(CorvaneBrennicContractsSerializationIJsonSerializer*, const JsonDocument&,
                            const JsonDocument::Value&, GObject*);
    GObject* object_;
    UnreadableWatch* outer_;
    bool seen_ = false;
    std::vector<GParamSpec*> members_;
};
}  // namespace corvane::brennic
#endif
