// What a table node and a view node have alike: each carries one core-library meta object (its
// "meta" property, giving the entity its columns) and keeps it in the node's saved object under a
// member of its own ("table", "view"). The node's file says what differs in a small traits struct
// and installs the rest with EntityMeta<Traits>::install from its class_init:
//
//   struct Traits {
//       using Meta = CorvaneBrennicMetaModelMetaTable;           // the meta's C type
//       static constexpr const char* member = "table";           // the member that holds it
//       static GType meta_type();                                 // the meta's class
//       static GeeList* columns(Meta* meta);                      // its column list (borrowed)
//       static EntityMetaPrivate<Meta>* data(GObject* node);      // the node's private struct
//       static void missing(CorvaneInterfaceModelNode* node);     // a saved node without the member
//   };
//
// The node's private struct is EntityMetaPrivate<Meta>; its _init makes the first meta object.
#pragma once

#include <gee.h>
#include <json-glib/json-glib.h>

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Brennic/Meta/meta_json.hpp"
#include "Interface/Objects/Model/Nodes/node_property.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/entity.hpp"
#include "Interface/Objects/Model/serialization.hpp"

namespace corvane::model {

template <typename Meta>
struct EntityMetaPrivate {
    Ref<Meta> meta;
};

template <typename Traits>
class EntityMeta : NodeProperty<EntityMeta<Traits>, Traits> {
    using Base = NodeProperty<EntityMeta<Traits>, Traits>;
    friend Base;

public:
    using Meta = typename Traits::Meta;

    static Meta* get(GObject* node) { return Traits::data(node)->meta.get(); }

    static void set(GObject* node, Meta* value) {
        auto& meta = Traits::data(node)->meta;
        if (meta.get() == value) return;
        meta = retain(value);
        g_object_notify_by_pspec(node, Base::pspec);
    }

    // Sets the class's get_property, set_property and finalize, its write, load, load_document and
    // get_columns, and installs the "meta" property (of the meta's class).
    static void install(GObjectClass* object_class) {
        auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(object_class);
        node_class->write = write;
        node_class->load = load;
        node_class->load_document = load_document;
        CORVANE_INTERFACE_MODEL_ENTITY_CLASS(object_class)->get_columns = get_columns;
        Base::install(object_class,
                      g_param_spec_object("meta", nullptr, nullptr, Traits::meta_type(),
                                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY)));
    }

private:
    static void read_value(GObject* node, GValue* value) { g_value_set_object(value, get(node)); }
    static void write_value(GObject* node, const GValue* value) { set(node, static_cast<Meta*>(g_value_get_object(value))); }

    static GeeList* get_columns(CorvaneInterfaceModelEntity* entity) {
        Meta* meta = get(G_OBJECT(entity));
        if (!meta) return nullptr;
        return GEE_LIST(g_object_ref(Traits::columns(meta)));
    }

    static void write(CorvaneInterfaceModelNode* node, gpointer sink) {
        auto& out = *static_cast<corvane::brennic::JsonSink*>(sink);
        out.begin_object();
        write_properties(node, out);
        out.member("style");
        write_style(corvane_interface_model_node_get_style(node), out);
        out.member(Traits::member);
        if (Meta* meta = get(G_OBJECT(node))) corvane::brennic::meta::write_json(CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta), out);
        else out.null();
        out.end_object();
    }

    // Takes the meta read from the member (a new reference or NULL; NULL when it holds no object).
    static void take(GObject* node, GObject* read) {
        auto held = adopt(read);
        auto& meta = Traits::data(node)->meta;
        if (read && G_TYPE_CHECK_INSTANCE_TYPE(read, Traits::meta_type())) {
            set(node, reinterpret_cast<Meta*>(read));
        } else if (meta) {
            meta.reset();
            g_object_notify_by_pspec(node, Base::pspec);
        }
    }

    static void load(CorvaneInterfaceModelNode* node, JsonObject* json) {
        load_node(node, json);
        JsonNode* member = json_object_get_member(json, Traits::member);
        if (!member) return Traits::missing(node);
        take(G_OBJECT(node), read_meta(member, Traits::meta_type()));
    }

    static void load_document(CorvaneInterfaceModelNode* node, gconstpointer document, gconstpointer json) {
        const auto& doc = document_of(document);
        const auto& object = value_of(json);
        load_node_document(node, doc, object);
        const auto* member = doc.member(object, Traits::member);
        if (!member) return Traits::missing(node);
        take(G_OBJECT(node), member->kind == corvane::brennic::JsonDocument::Kind::Object
                                 ? corvane::brennic::meta::read_json(Traits::meta_type(), doc, *member)
                                 : nullptr);
    }
};

}  // namespace corvane::model
