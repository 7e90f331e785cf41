// Property storage shared by the meta-model classes (C++ only, not installed).
//
// Every meta class declares its properties with the p_* makers and installs them with
// `install`; the values live in the MetaObject's private store and are read and written with
// the typed accessors below, which notify only on a change.
#pragma once

#include <glib-object.h>
#include <gee.h>
#include <string>
#include <vector>

typedef struct _CorvaneBrennicMetaModelMetaObject CorvaneBrennicMetaModelMetaObject;

namespace corvane::brennic::meta {

GParamSpec* p_string(const char* name);
// A string property whose values come from a small set (type names): values read from a document
// are interned, one copy shared by every meta instead of one per meta.
GParamSpec* p_shared_string(const char* name);
GParamSpec* p_bool(const char* name, bool def = false);
GParamSpec* p_uint(const char* name, guint max, guint def = 0);
GParamSpec* p_uint64(const char* name);
GParamSpec* p_enum(const char* name, GType type, gint def);
GParamSpec* p_flags(const char* name, GType type, guint def);
// A GeeArrayList of `element` (G_TYPE_STRING or an object type), live and owned by the object.
GParamSpec* p_list(const char* name, GType element);
// A GeeHashMap from string to string, live and owned by the object.
GParamSpec* p_map(const char* name);

// Installs specs[1..n-1] (specs[0] is the unused id 0) and the generic property handlers.
void install(GObjectClass* klass, GParamSpec** specs, guint n);

const char* get_string(gpointer self, GParamSpec* p);
void set_string(gpointer self, GParamSpec* p, const char* v);
gboolean get_bool(gpointer self, GParamSpec* p);
void set_bool(gpointer self, GParamSpec* p, gboolean v);
guint get_uint(gpointer self, GParamSpec* p);
void set_uint(gpointer self, GParamSpec* p, guint v);
guint64 get_uint64(gpointer self, GParamSpec* p);
void set_uint64(gpointer self, GParamSpec* p, guint64 v);
gint get_enum(gpointer self, GParamSpec* p);
void set_enum(gpointer self, GParamSpec* p, gint v);
guint get_flags(gpointer self, GParamSpec* p);
void set_flags(gpointer self, GParamSpec* p, guint v);
GeeArrayList* get_list(gpointer self, GParamSpec* p);
GeeHashMap* get_map(gpointer self, GParamSpec* p);

// Element type of a list property (G_TYPE_INVALID for other properties).
GType list_element(GParamSpec* p);
bool is_map(GParamSpec* p);

// New empty containers of the kinds the model uses.
GeeArrayList* new_string_list();
GeeArrayList* new_object_list(GType element);
// A list of the `n` objects in `items` (a g_malloc'd array), taking over the array and its references.
GeeArrayList* wrap_object_list(GType element, gpointer* items, gint n);
GeeHashMap* new_string_map();

// Helpers over the Gee containers.
std::vector<std::string> strings_of(GeeArrayList* list);
void append_string(GeeArrayList* list, const char* s);
gint size_of(gpointer collection);
gpointer item_at(GeeArrayList* list, gint i);  // borrowed; lists of objects only
void map_set(GeeHashMap* map, const char* key, const char* value);
std::string map_get(GeeHashMap* map, const char* key);  // "" when absent
bool map_has(GeeHashMap* map, const char* key);

// A copy of `object` whose lists hold the same objects as the original's (its columns, constraints,
// indexes and so on are shared, not cloned): for many copies that only read those parts. Clone the
// copy (corvane_brennic_meta_model_meta_object_clone) before changing a part.
CorvaneBrennicMetaModelMetaObject* copy_sharing_parts(CorvaneBrennicMetaModelMetaObject* object);

}  // namespace corvane::brennic::meta
