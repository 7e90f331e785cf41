// What a note and a text node have alike: the "text" they show, a string kept in the node's
// private struct ("" for NULL), notified when it changes. How each draws it is its own. The node's
// file names its private struct in a small traits struct and installs the rest with
// NodeText<Traits>::install from its class_init:
//
//   struct Traits {
//       static NodeTextPrivate* data(GObject* node);   // the node's private struct
//   };
#pragma once

#include <glib-object.h>
#include <string>

#include "Common/private.hpp"

namespace corvane::model {

struct NodeTextPrivate {
    std::string text;
};

template <typename Traits>
class NodeText {
public:
    static const char* get(GObject* node) { return Traits::data(node)->text.c_str(); }

    static void set(GObject* node, const char* value) {
        auto& text = Traits::data(node)->text;
        const char* v = value ? value : "";
        if (text == v) return;
        text = v;
        g_object_notify_by_pspec(node, pspec);
    }

    // Sets the class's get_property, set_property and finalize and installs the "text" property.
    static void install(GObjectClass* object_class) {
        parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(object_class));
        object_class->get_property = get_property;
        object_class->set_property = set_property;
        object_class->finalize = finalize;
        pspec = g_param_spec_string("text", nullptr, nullptr, "",
                                    GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
        g_object_class_install_property(object_class, 1, pspec);
    }

private:
    static inline GParamSpec* pspec = nullptr;
    static inline GObjectClass* parent_class = nullptr;

    static void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
        if (id == 1) g_value_set_string(value, get(object));
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }

    static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
        if (id == 1) set(object, g_value_get_string(value));
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }

    static void finalize(GObject* object) {
        priv_destroy(Traits::data(object));
        parent_class->finalize(object);
    }
};

}  // namespace corvane::model
