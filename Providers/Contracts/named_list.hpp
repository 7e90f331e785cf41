// The body that Organization and ServerGroup share: each is a GObject with a "name" and one list of child
// profiles, serialised as JSON through server_json. Each type keeps its own struct, G_DEFINE_TYPE and public
// functions; those call into NamedList<Kind>, which holds everything else once. Not part of the public
// interface.
//
// A Kind describes one type:
//   struct Kind {
//       using Instance = CorvaneProvidersContractsOrganization;  // the instance struct
//       static constexpr const char* list_property = "groups";  // name of the list property and JSON member
//       static constexpr gchar* Instance::*name = &Instance::name;
//       static constexpr GeeArrayList* Instance::*list = &Instance::groups;
//       static GType type();                                     // the type itself
//       static GType element_type();                             // what the list holds
//       // The public list setter: property writes go through it, so it alone refuses a null list.
//       static constexpr auto checked_set_list = corvane_providers_contracts_organization_set_groups;
//   };
#pragma once

#include <cstring>
#include <gee.h>
#include <json-glib/json-glib.h>
#include "Providers/Contracts/server_json.hpp"

namespace corvane {

template <typename Kind> struct NamedList {
    using Instance = typename Kind::Instance;

    enum { PROP_0, PROP_NAME, PROP_LIST, N_PROPS };
    static inline GParamSpec* props[N_PROPS];
    static inline GObjectClass* parent_class = nullptr;

    static Instance* self(gpointer obj) { return G_TYPE_CHECK_INSTANCE_CAST(obj, Kind::type(), Instance); }

    // Public calls (the type's own functions check their arguments, then come here).

    static Instance* create(const gchar* name) {
        return self(name ? g_object_new(Kind::type(), "name", name, nullptr) : g_object_new(Kind::type(), nullptr));
    }

    static const gchar* name(Instance* self) { return self->*Kind::name; }

    static void set_name(Instance* self, const gchar* value) {
        gchar*& slot = self->*Kind::name;
        if (g_strcmp0(slot, value) == 0) return;
        gchar* old = slot;
        slot = g_strdup(value);
        g_free(old);
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_NAME]);
    }

    // The list itself (no new reference).
    static GeeArrayList* list(Instance* self) { return self->*Kind::list; }

    // Takes a reference to `value`, which is not null.
    static void set_list(Instance* self, GeeArrayList* value) {
        GeeArrayList*& slot = self->*Kind::list;
        if (slot == value) return;
        g_object_ref(value);
        g_clear_object(&slot);
        slot = value;
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LIST]);
    }

    // Type setup: called from the type's class_init, init and G_IMPLEMENT_INTERFACE.

    static void class_init(gpointer klass) {
        parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
        auto* oc = G_OBJECT_CLASS(klass);
        oc->get_property = get_property;
        oc->set_property = set_property;
        oc->dispose = dispose;
        oc->finalize = finalize;
        const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
        props[PROP_NAME] = g_param_spec_string("name", "name", "name", nullptr, flags);
        props[PROP_LIST] = g_param_spec_object(Kind::list_property, Kind::list_property, Kind::list_property,
                                               GEE_TYPE_ARRAY_LIST, flags);
        g_object_class_install_properties(oc, N_PROPS, props);
    }

    static void init(Instance* self) {
        self->*Kind::name = g_strdup("");
        self->*Kind::list = server_json::new_list(Kind::element_type());
    }

    static void serializable_iface_init(JsonSerializableIface* iface) {
        iface->serialize_property = serialize_property;
        iface->deserialize_property = deserialize_property;
    }

private:
    static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
        auto* s = self(obj);
        switch (id) {
        case PROP_NAME: g_value_set_string(value, s->*Kind::name); break;
        case PROP_LIST: g_value_set_object(value, s->*Kind::list); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        }
    }

    static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
        auto* s = self(obj);
        switch (id) {
        case PROP_NAME: set_name(s, g_value_get_string(value)); break;
        case PROP_LIST: Kind::checked_set_list(s, static_cast<GeeArrayList*>(g_value_get_object(value))); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        }
    }

    static void dispose(GObject* obj) {
        g_clear_object(&(self(obj)->*Kind::list));
        parent_class->dispose(obj);
    }

    static void finalize(GObject* obj) {
        g_free(self(obj)->*Kind::name);
        parent_class->finalize(obj);
    }

    static JsonNode* serialize_property(JsonSerializable* serializable, const gchar* name, const GValue* value,
                                        GParamSpec* pspec) {
        if (std::strcmp(name, Kind::list_property) == 0)
            return server_json::list_to_node(static_cast<GeeArrayList*>(g_value_get_object(value)),
                                             Kind::element_type(), server_json::Secrets::AsHeld, nullptr);
        return json_serializable_default_serialize_property(serializable, name, value, pspec);
    }

    static gboolean deserialize_property(JsonSerializable* serializable, const gchar* name, GValue* value,
                                         GParamSpec* pspec, JsonNode* node) {
        if (std::strcmp(name, Kind::list_property) == 0) {
            GeeArrayList* list = server_json::list_from_node(node, Kind::element_type(), name, nullptr);
            if (!list) return FALSE;
            g_value_take_object(value, list);
            return TRUE;
        }
        return json_serializable_default_deserialize_property(serializable, name, value, pspec, node);
    }
};

}  // namespace corvane
