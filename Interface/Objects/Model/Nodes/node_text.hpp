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

#include "Interface/Objects/Model/Nodes/node_property.hpp"

namespace corvane::model {

struct NodeTextPrivate {
    std::string text;
};

template <typename Traits>
class NodeText : NodeProperty<NodeText<Traits>, Traits> {
    using Base = NodeProperty<NodeText<Traits>, Traits>;
    friend Base;

public:
    static const char* get(GObject* node) { return Traits::data(node)->text.c_str(); }

    static void set(GObject* node, const char* value) {
        auto& text = Traits::data(node)->text;
        const char* v = value ? value : "";
        if (text == v) return;
        text = v;
        g_object_notify_by_pspec(node, Base::pspec);
    }

    // Sets the class's get_property, set_property and finalize and installs the "text" property.
    static void install(GObjectClass* object_class) {
        Base::install(object_class, g_param_spec_string("text", nullptr, nullptr, "",
                                                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                                    G_PARAM_EXPLICIT_NOTIFY)));
    }

private:
    static void read_value(GObject* node, GValue* value) { g_value_set_string(value, get(node)); }
    static void write_value(GObject* node, const GValue* value) { set(node, g_value_get_string(value)); }
};

}  // namespace corvane::model
