#include "Interface/Objects/Model/Nodes/table.hpp"

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_json.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Model/serialization.hpp"

using corvane::Ref;

enum { PROP_0, PROP_META, N_PROPS };
static GParamSpec* props[N_PROPS];

struct CorvaneInterfaceModelTablePrivate {
    Ref<CorvaneBrennicMetaModelMetaTable> meta;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelTable, corvane_interface_model_table, CORVANE_INTERFACE_MODEL_TYPE_ENTITY)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelTable, corvane_interface_model_table)

namespace {

GeeList* real_get_columns(CorvaneInterfaceModelEntity* entity) {
    auto* meta = priv(CORVANE_INTERFACE_MODEL_TABLE(entity))->meta.get();
    if (!meta) return nullptr;
    return GEE_LIST(g_object_ref(corvane_brennic_meta_model_meta_table_get_columns(meta)));
}

void real_save(CorvaneInterfaceModelNode* node, JsonBuilder* builder) {
    json_builder_begin_object(builder);
    corvane_brennic_contracts_serialization_ijson_serializer_serialize(
        CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER(node), builder, G_OBJECT(node));
    json_builder_set_member_name(builder, "style");
    corvane_interface_model_style_save(corvane_interface_model_node_get_style(node), builder);
    json_builder_set_member_name(builder, "table");
    auto* meta = priv(CORVANE_INTERFACE_MODEL_TABLE(node))->meta.get();
    corvane::model::add_meta(builder, meta ? CORVANE_BRENNIC_META_MODEL_META_OBJECT(meta) : nullptr);
    json_builder_end_object(builder);
}

// Takes the meta read from the "table" member (a new reference or NULL; NULL when it holds no object).
void take_meta(CorvaneInterfaceModelTable* self, GObject* meta) {
    auto held = corvane::adopt(meta);
    if (meta && CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(meta)) {
        corvane_interface_model_table_set_meta(self, CORVANE_BRENNIC_META_MODEL_META_TABLE(meta));
    } else if (priv(self)->meta) {
        priv(self)->meta.reset();
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_META]);
    }
}

void missing_meta(CorvaneInterfaceModelNode* node) {
    corvane::ui::main_log(corvane::ui::LogLevel::Warning, "%s:%d: %s table node not exist", CORVANE_FILE_NAME, __LINE__,
                          corvane_interface_model_node_get_name(node));
}

void real_load(CorvaneInterfaceModelNode* node, JsonObject* json) {
    corvane::model::load_node(node, json);
    JsonNode* member = json_object_get_member(json, "table");
    if (!member) return missing_meta(node);
    take_meta(CORVANE_INTERFACE_MODEL_TABLE(node),
              corvane::model::read_meta(member, CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE));
}

void real_load_document(CorvaneInterfaceModelNode* node, gconstpointer document, gconstpointer json) {
    const auto& doc = corvane::model::document_of(document);
    const auto& object = corvane::model::value_of(json);
    corvane::model::load_node_document(node, doc, object);
    const auto* member = doc.member(object, "table");
    if (!member) return missing_meta(node);
    take_meta(CORVANE_INTERFACE_MODEL_TABLE(node),
              member->kind == corvane::brennic::JsonDocument::Kind::Object
                  ? corvane::brennic::meta::read_json(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, doc, *member)
                  : nullptr);
}

}  // namespace

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_META) g_value_set_object(value, priv(CORVANE_INTERFACE_MODEL_TABLE(object))->meta.get());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_META)
        corvane_interface_model_table_set_meta(CORVANE_INTERFACE_MODEL_TABLE(object),
                                             CORVANE_BRENNIC_META_MODEL_META_TABLE(g_value_get_object(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_TABLE(object)));
    G_OBJECT_CLASS(corvane_interface_model_table_parent_class)->finalize(object);
}

static void corvane_interface_model_table_class_init(CorvaneInterfaceModelTableClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->save = real_save;
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->load = real_load;
    // A saved table names the classes of its constraints and the like ("g-type"); they are read
    // back as those classes only once they exist, also in a run that never met one before (a
    // foreign key read as a plain object is no relationship any more).
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE);
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->load_document = real_load_document;
    CORVANE_INTERFACE_MODEL_ENTITY_CLASS(klass)->get_columns = real_get_columns;
    props[PROP_META] = g_param_spec_object("meta", nullptr, nullptr, CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE,
                                           GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_model_table_init(CorvaneInterfaceModelTable* self) {
    corvane::priv_construct(priv(self))->meta = corvane::adopt(corvane_brennic_meta_model_meta_table_new());
    auto* node = CORVANE_INTERFACE_MODEL_NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
}

CorvaneInterfaceModelTable* corvane_interface_model_table_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_TABLE(corvane_interface_model_entity_construct(object_type));
}

CorvaneInterfaceModelTable* corvane_interface_model_table_new(void) {
    return corvane_interface_model_table_construct(CORVANE_INTERFACE_MODEL_TYPE_TABLE);
}

CorvaneBrennicMetaModelMetaTable* corvane_interface_model_table_get_meta(CorvaneInterfaceModelTable* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self), nullptr);
    return priv(self)->meta.get();
}

void corvane_interface_model_table_set_meta(CorvaneInterfaceModelTable* self, CorvaneBrennicMetaModelMetaTable* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self));
    if (priv(self)->meta.get() == value) return;
    priv(self)->meta = corvane::retain(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_META]);
}

void corvane_interface_model_table_append_column(CorvaneInterfaceModelTable* self, const gchar* name,
                                                 const gchar* type, gboolean is_primary_key, gboolean is_selected) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self));
    g_return_if_fail(name != NULL);
    g_return_if_fail(type != NULL);
    auto* meta = priv(self)->meta.get();
    if (!meta) return;
    auto column = corvane::adopt(corvane_brennic_meta_model_meta_column_new());
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column.get()), name);
    corvane_brennic_meta_model_meta_column_set_raw_type(column.get(), type);
    corvane_brennic_meta_model_meta_column_set_is_primary_key(column.get(), is_primary_key);
    corvane_brennic_meta_model_meta_column_set_selected(column.get(), is_selected);
    gee_collection_add(GEE_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(meta)), column.get());
}

void corvane_interface_model_table_delete_column(CorvaneInterfaceModelTable* self, const gchar* name) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self));
    g_return_if_fail(name != NULL);
}
