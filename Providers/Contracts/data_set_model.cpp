/*
 * Wraps a Gee list of tables and presents the same list as a GListModel, so one result with
 * several tables can feed a list view. Tables are added through the list that get_tables lends
 * out; the model's functions read it live and keep no count of their own. No items-changed signal
 * is emitted here, so the list should be filled before a view is bound to the model.
 */
#include "Providers/Contracts/data_set_model.hpp"

#include "Providers/Contracts/table_model.hpp"

struct _CorvaneProvidersContractsDataSetModel {
    GObject parent_instance;
    // Created in init and held until finalize, so it is non-null throughout the model's life.
    GeeArrayList* tables;
};

static void list_model_iface_init(GListModelInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsDataSetModel, corvane_providers_contracts_data_set_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, list_model_iface_init))

enum { PROP_0, PROP_TABLES };

#define DS(o) CORVANE_PROVIDERS_CONTRACTS_DATA_SET_MODEL(o)

static gint n_tables(CorvaneProvidersContractsDataSetModel* self) {
    return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(self->tables));
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // The value takes its own reference to the list, while get_tables returns a borrowed pointer.
    if (id == PROP_TABLES) g_value_set_object(value, DS(obj)->tables);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // Drops the model's reference to the list; when it was the last one, the list goes and
    // releases its tables.
    g_clear_object(&DS(obj)->tables);
    G_OBJECT_CLASS(corvane_providers_contracts_data_set_model_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_data_set_model_class_init(CorvaneProvidersContractsDataSetModelClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    g_object_class_install_property(oc, PROP_TABLES,
        g_param_spec_object("tables", "tables", "tables", GEE_TYPE_ARRAY_LIST,
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

static void corvane_providers_contracts_data_set_model_init(CorvaneProvidersContractsDataSetModel* self) {
    // With these two functions the list refs each table added and unrefs it on removal, so whoever
    // adds one keeps their own reference and must still release it. The null arguments select
    // Gee's default equality.
    self->tables = gee_array_list_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL, (GBoxedCopyFunc)g_object_ref,
                                      (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr);
}

static GType list_get_item_type(GListModel*) { return CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL; }
static guint list_get_n_items(GListModel* model) { return guint(n_tables(DS(model))); }
static gpointer list_get_item(GListModel* model, guint position) {
    auto* self = DS(model);
    // GListModel callers find the end by asking past it, so this must be null and not an error.
    // The check is done unsigned, before the cast to gint: with 2 tables, positions 0 and 1 pass
    // and 2 gives null.
    if (position >= guint(n_tables(self))) return nullptr;
    // Gee returns the element through the list's copy function, a new reference, which is what
    // GListModel requires: the caller unrefs it.
    return gee_abstract_list_get(GEE_ABSTRACT_LIST(self->tables), gint(position));
}

static void list_model_iface_init(GListModelInterface* iface) {
    iface->get_item_type = list_get_item_type;
    iface->get_n_items = list_get_n_items;
    iface->get_item = list_get_item;
}

CorvaneProvidersContractsDataSetModel* corvane_providers_contracts_data_set_model_new(void) {
    return DS(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_SET_MODEL, nullptr));
}

GeeArrayList* corvane_providers_contracts_data_set_model_get_tables(CorvaneProvidersContractsDataSetModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->tables;
}
