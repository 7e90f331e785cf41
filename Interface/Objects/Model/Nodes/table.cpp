/*
 * Puts a database table on the model canvas as an entity node that carries a MetaTable in its
 * private data. The traits struct tells the shared EntityMeta template where that metadata sits,
 * under which member name it is saved and how to reach its columns; class init installs the
 * template, and the getter and setter go through it. Instance init creates a fresh MetaTable, so a
 * new node has metadata before a caller sets one. Appending a column bypasses the template and
 * changes the column list of the current MetaTable directly.
 */
#include "Interface/Objects/Model/Nodes/table.hpp"

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Model/Nodes/entity_meta.hpp"

using CorvaneInterfaceModelTablePrivate = corvane::model::EntityMetaPrivate<CorvaneBrennicMetaModelMetaTable>;

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelTable, corvane_interface_model_table, CORVANE_INTERFACE_MODEL_TYPE_ENTITY)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelTable, corvane_interface_model_table)

namespace {

// The table keeps its MetaTable under "table"; a saved table without it is worth a warning.
struct TableMeta {
    using Meta = CorvaneBrennicMetaModelMetaTable;
    static constexpr const char* member = "table";
    static GType meta_type() { return CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE; }
    static GeeList* columns(Meta* meta) { return GEE_LIST(corvane_brennic_meta_model_meta_table_get_columns(meta)); }
    // The template hands over the node as a plain GObject, so this hook casts it back to find the
    // private data.
    static CorvaneInterfaceModelTablePrivate* data(GObject* node) { return priv(CORVANE_INTERFACE_MODEL_TABLE(node)); }
    // Only logs, with the node's name; the metadata the node already holds is left alone.
    static void missing(CorvaneInterfaceModelNode* node) {
        corvane::ui::main_log(corvane::ui::LogLevel::Warning, "%s:%d: %s table node not exist", CORVANE_FILE_NAME,
                              __LINE__, corvane_interface_model_node_get_name(node));
    }
};
using Members = corvane::model::EntityMeta<TableMeta>;

}  // namespace

static void corvane_interface_model_table_class_init(CorvaneInterfaceModelTableClass* klass) {
    Members::install(G_OBJECT_CLASS(klass));
    // A saved table names the classes of its constraints and the like ("g-type"); they are read
    // back as those classes only once they exist, also in a run that never met one before (a
    // foreign key read as a plain object is no relationship any more).
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK);
    // GObject registers a type when its get_type function first runs, and g_type_ensure makes sure
    // that call happens although the result is not used.
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER);
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE);
}

static void corvane_interface_model_table_init(CorvaneInterfaceModelTable* self) {
    // The private struct has C++ members, but GObject hands it over as zeroed memory with no
    // constructor run, so priv_construct must come before the first assignment to a member.
    corvane::priv_construct(priv(self))->meta = corvane::adopt(corvane_brennic_meta_model_meta_table_new());
    auto* node = CORVANE_INTERFACE_MODEL_NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
}

// The result is cast to the table type, so object_type must be that type or one derived from it.
CorvaneInterfaceModelTable* corvane_interface_model_table_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_TABLE(corvane_interface_model_entity_construct(object_type));
}

CorvaneInterfaceModelTable* corvane_interface_model_table_new(void) {
    return corvane_interface_model_table_construct(CORVANE_INTERFACE_MODEL_TYPE_TABLE);
}

CorvaneBrennicMetaModelMetaTable* corvane_interface_model_table_get_meta(CorvaneInterfaceModelTable* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self), nullptr);
    return Members::get(G_OBJECT(self));
}

void corvane_interface_model_table_set_meta(CorvaneInterfaceModelTable* self, CorvaneBrennicMetaModelMetaTable* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self));
    Members::set(G_OBJECT(self), value);
}

void corvane_interface_model_table_append_column(CorvaneInterfaceModelTable* self, const gchar* name,
                                                 const gchar* type, gboolean is_primary_key, gboolean is_selected) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self));
    g_return_if_fail(name != NULL);
    g_return_if_fail(type != NULL);
    // Without a MetaTable there is no list to append to, and the call ends silently.
    auto* meta = priv(self)->meta.get();
    if (!meta) return;
    auto column = corvane::adopt(corvane_brennic_meta_model_meta_column_new());
    // No search for an existing column of this name is made here, so keeping names unique is up to
    // the caller.
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column.get()), name);
    corvane_brennic_meta_model_meta_column_set_raw_type(column.get(), type);
    corvane_brennic_meta_model_meta_column_set_is_primary_key(column.get(), is_primary_key);
    corvane_brennic_meta_model_meta_column_set_selected(column.get(), is_selected);
    // Added last, so the column already has its name, type and flags when it enters the list.
    gee_collection_add(GEE_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(meta)), column.get());
}

void corvane_interface_model_table_delete_column(CorvaneInterfaceModelTable* self, const gchar* name) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TABLE(self));
    g_return_if_fail(name != NULL);
}
