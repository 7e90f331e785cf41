// The GObject side of a node class whose own state is one property kept in its private struct (a
// table's or view's meta, a note's or text node's text). Derived gives read_value(node, GValue*)
// and write_value(node, const GValue*), Traits::data(node) gives the private struct; install()
// installs the property and sets get_property, set_property and finalize.
#pragma once

#include <glib-object.h>

#include "Common/private.hpp"

namespace corvane::model {

template <typename Derived, typename Traits>
class NodeProperty {
protected:
    static inline GParamSpec* pspec = nullptr;

    static void install(GObjectClass* object_class, GParamSpec* spec) {
        parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(object_class));
        object_class->get_property = get_property;
        object_class->set_property = set_property;
        object_class->finalize = finalize;
        pspec = spec;
        g_object_class_install_property(object_class, 1, spec);
    }

private:
    static inline GObjectClass* parent_class = nullptr;

    static void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
        if (id == 1) Derived::read_value(object, value);
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }

    static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
        if (id == 1) Derived::write_value(object, value);
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }

    static void finalize(GObject* object) {
        priv_destroy(Traits::data(object));
        parent_class->finalize(object);
    }
};

}  // namespace corvane::model
