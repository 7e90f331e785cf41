/*
 * Implements a folder node that groups metadata objects under a title. The kind goes through the
 * shared meta store helpers as a property, while the children sit in a private list store that is
 * created on first request and released in finalize. Both the array constructor and outside
 * callers reach the children through the same getter, so they work on one and the same store.
 */
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// The children have no id here: they are reached through their getter and not through the GObject
// property system.
enum { PROP_0, PROP_KIND, N_PROPS };
static GParamSpec* props[N_PROPS];

struct CorvaneBrennicMetaModelMetaClassifyPrivate {
    GListStore* children;  // the folder's objects, made when first asked for; owned
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicMetaModelMetaClassify, corvane_brennic_meta_model_meta_classify, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneBrennicMetaModelMetaClassifyPrivate* priv(CorvaneBrennicMetaModelMetaClassify* self) {
    return static_cast<CorvaneBrennicMetaModelMetaClassifyPrivate*>(corvane_brennic_meta_model_meta_classify_get_instance_private(self));
}

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASSIFIER;
}

static void finalize(GObject* object) {
    // The store may never have been created; g_clear_object accepts a NULL field, and otherwise
    // drops the folder's reference and resets the field.
    g_clear_object(&priv(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(object))->children);
    // Chaining up has to come last, because the base finalize ends the life of the instance and
    // its private data.
    G_OBJECT_CLASS(corvane_brennic_meta_model_meta_classify_parent_class)->finalize(object);
}

static void corvane_brennic_meta_model_meta_classify_class_init(CorvaneBrennicMetaModelMetaClassifyClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    // The kind is kept as an unsigned integer, so its getter and setter cast from and to the enum.
    props[PROP_KIND] = meta::p_uint("kind", 45);
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_classify_init(CorvaneBrennicMetaModelMetaClassify*) {}

CorvaneBrennicMetaModelMetaClassify* corvane_brennic_meta_model_meta_classify_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaClassify*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_CLASSIFY, nullptr));
}

CorvaneBrennicMetaModelMetaClassify* corvane_brennic_meta_model_meta_classify_new_with_array(CorvaneProvidersContractsDBObject kind, const gchar* database, const gchar* schema, const gchar* title, CorvaneBrennicMetaModelMetaObject** objects, gint count) {
    // A null array is accepted only when nothing would be read from it. A negative count gives an
    // empty folder; it does not mean "read up to NULL" here.
    g_return_val_if_fail(count <= 0 || objects != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaClassify*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_CLASSIFY, nullptr));
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), title);
    corvane_brennic_meta_model_meta_classify_set_kind(self, kind);
    GListStore* store = corvane_brennic_meta_model_meta_classify_get_children(self);
    // NULL entries are left out, so a, NULL, b with count 3 gives two children. The store takes
    // its own reference to each object, and the caller's references stay with the caller.
    for (gint i = 0; i < count; i++)
        if (objects[i]) g_list_store_append(store, objects[i]);
    return self;
}

CorvaneProvidersContractsDBObject corvane_brennic_meta_model_meta_classify_get_kind(CorvaneBrennicMetaModelMetaClassify* self) {
    // With an invalid instance the answer is the unknown kind, so callers should be ready for that
    // value.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(self), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN);
    return static_cast<CorvaneProvidersContractsDBObject>(meta::get_uint(self, props[PROP_KIND]));
}
void corvane_brennic_meta_model_meta_classify_set_kind(CorvaneBrennicMetaModelMetaClassify* self, CorvaneProvidersContractsDBObject kind) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(self));
    meta::set_uint(self, props[PROP_KIND], static_cast<guint>(kind));
}
GListStore* corvane_brennic_meta_model_meta_classify_get_children(CorvaneBrennicMetaModelMetaClassify* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(self), nullptr);
    // A reference to the private field, not a copy of the pointer: the assignment below has to
    // reach the field, or each call would build another store and lose the earlier children.
    GListStore*& store = priv(self)->children;
    // The item type limits the store to metadata objects and types derived from them.
    if (!store) store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    return store;
}
