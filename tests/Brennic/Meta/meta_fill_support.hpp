// Catalogue descriptions with every property set, for tests of what is written of them.
#pragma once

#include <gee.h>
#include <glib-object.h>

#include <string>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Meta/meta_view.hpp"

namespace corvane::test {

// Every meta class.
inline const GType* meta_types() {
    static const GType types[] = {
        CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT,   CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_CLASSIFY, CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE, CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY, CORVANE_BRENNIC_META_MODEL_TYPE_META_FUNCTION,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX,    CORVANE_BRENNIC_META_MODEL_TYPE_META_ROLE,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_USER,     CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA,   CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER,  CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE,
        CORVANE_BRENNIC_META_MODEL_TYPE_META_VIEW,     G_TYPE_INVALID};
    return types;
}

// Every property of `obj` set away from its default (texts with quotes, escapes and non-ASCII,
// the largest numbers, a non-default enum value and flags), lists holding one item of every
// meta class they may hold (filled the same way, `depth` levels down) and maps two entries.
inline void fill_everything(GObject* obj, int depth, int seed) {
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(obj), &n);
    for (guint i = 0; i < n; i++) {
        GParamSpec* p = specs[i];
        GValue v = G_VALUE_INIT;
        g_value_init(&v, p->value_type);
        switch (G_TYPE_FUNDAMENTAL(p->value_type)) {
        case G_TYPE_STRING: {
            std::string text = std::string(p->name) + " \"q\" \\ / \t\n é ✓ \x01 " + std::to_string(seed);
            g_value_set_string(&v, text.c_str());
            break;
        }
        case G_TYPE_BOOLEAN: g_value_set_boolean(&v, !G_PARAM_SPEC_BOOLEAN(p)->default_value); break;
        case G_TYPE_UINT: g_value_set_uint(&v, G_PARAM_SPEC_UINT(p)->maximum - guint(seed % 2)); break;
        case G_TYPE_UINT64: g_value_set_uint64(&v, seed % 2 ? G_MAXUINT64 : G_GUINT64_CONSTANT(1) << 40); break;
        case G_TYPE_ENUM: {
            GEnumClass* e = G_PARAM_SPEC_ENUM(p)->enum_class;
            g_value_set_enum(&v, e->values[e->n_values - 1].value);
            break;
        }
        case G_TYPE_FLAGS: g_value_set_flags(&v, G_PARAM_SPEC_FLAGS(p)->flags_class->mask); break;
        case G_TYPE_OBJECT: {
            GObject* container = nullptr;
            g_object_get(obj, p->name, &container, nullptr);
            if (GEE_IS_ARRAY_LIST(container)) {
                GType element = gee_traversable_get_element_type(GEE_TRAVERSABLE(container));
                if (element == G_TYPE_STRING) {
                    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(container), "\"a\" b");
                    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(container), "");
                } else if (depth > 0) {
                    for (const GType* t = meta_types(); *t; t++) {
                        if (!g_type_is_a(*t, element)) continue;
                        GObject* item = G_OBJECT(g_object_new(*t, nullptr));
                        fill_everything(item, depth - 1, seed + 1);
                        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(container), item);
                        g_object_unref(item);
                    }
                }
            } else if (GEE_IS_HASH_MAP(container)) {
                gee_abstract_map_set(GEE_ABSTRACT_MAP(container), "OWNER", "me \"too\"");
                gee_abstract_map_set(GEE_ABSTRACT_MAP(container), "fillfactor", "");
            }
            if (container) g_object_unref(container);
            g_value_unset(&v);
            continue;
        }
        default: g_value_unset(&v); continue;
        }
        g_object_set_property(obj, p->name, &v);
        g_value_unset(&v);
    }
    g_free(specs);
}

}  // namespace corvane::test
