/*
 * Holds one row as a Gee array list of value objects plus a version flag set, and offers both as
 * GObject properties and the list as a GListModel. A new row starts empty: nothing here appends,
 * so values are added through the list that get_values hands out, and set_value_at can then
 * replace them. Indexed access, the list model and cloning all read that same list, so a change to
 * it shows in each of them at the next call.
 */
#include "Providers/Contracts/row_model.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"

struct CorvaneProvidersContractsRowModelPrivate {
    GeeArrayList* values;
    CorvaneProvidersContractsDataVersion version;
};

// Declared ahead of its body because the type definition below already names it as the GListModel
// initialiser.
static void list_model_iface_init(GListModelInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsRowModel, corvane_providers_contracts_row_model, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsRowModel)
                        G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, list_model_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsRowModel, corvane_providers_contracts_row_model)

enum { PROP_0, PROP_VERSION, PROP_VALUES, N_PROPS };
static GParamSpec* props[N_PROPS];

#define RM(o) CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(o)
#define VALUES(self) GEE_ABSTRACT_LIST(priv(self)->values)

static gint n_values(CorvaneProvidersContractsRowModel* self) {
    return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(priv(self)->values));
}

// Builds the copy through the public constructor, so it is a plain row model even when self is of
// a derived class; a derived class that must clone as itself has to set its own clone slot.
// Writing the version field directly skips the notification, which nobody could be connected to
// yet.
static CorvaneProvidersContractsRowModel* real_clone(CorvaneProvidersContractsRowModel* self) {
    auto* copy = corvane_providers_contracts_row_model_new();
    priv(copy)->version = priv(self)->version;
    gint n = n_values(self);
    for (gint i = 0; i < n; ++i) {
        auto value = corvane::adopt(static_cast<CorvaneProvidersContractsValueObject*>(gee_abstract_list_get(VALUES(self), i)));
        // An empty slot is copied as an empty slot, since there is no object to dispatch the clone
        // to. Skipping it would shift the later values: a row of A, null, B must stay three long
        // with B at position 2.
        if (!value) {
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(priv(copy)->values), nullptr);
            continue;
        }
        // The list takes its own reference through g_object_ref when the clone is added, so the
        // reference the clone came with still has to be released here.
        auto cloned = corvane::adopt(corvane_providers_contracts_ivalue_clone(CORVANE_PROVIDERS_CONTRACTS_IVALUE(value.get())));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(priv(copy)->values), cloned.get());
    }
    return copy;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = RM(obj);
    switch (id) {
    case PROP_VERSION: g_value_set_flags(value, priv(self)->version); break;
    // The GValue takes its own reference to the list, unlike get_values, which lends the row's
    // pointer.
    case PROP_VALUES: g_value_set_object(value, priv(self)->values); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_VERSION)
        corvane_providers_contracts_row_model_set_version(RM(obj), CorvaneProvidersContractsDataVersion(g_value_get_flags(value)));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(RM(obj));
    // The list goes first because its pointer lives in the private data destroyed next, and the
    // parent's finalize comes last. A list that someone else still references outlives the row.
    g_clear_object(&p->values);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_providers_contracts_row_model_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_row_model_class_init(CorvaneProvidersContractsRowModelClass* klass) {
    klass->clone = real_clone;
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify GObject emits nothing by itself on a property set, so the comparison in
    // set_version decides whether listeners hear of it.
    props[PROP_VERSION] = g_param_spec_flags("version", "version", "version", CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_VERSION,
                                             CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL,
                                             GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
    props[PROP_VALUES] = g_param_spec_object("values", "values", "values", GEE_TYPE_ARRAY_LIST,
                                             GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_row_model_init(CorvaneProvidersContractsRowModel* self) {
    auto* p = corvane::priv_construct(priv(self));
    // The copy and free functions make the list hold one reference per stored value and return a
    // new one from each get, which get_value_at, list_get_item and real_clone rely on.
    p->values = gee_array_list_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT, (GBoxedCopyFunc)g_object_ref,
                                   (GDestroyNotify)g_object_unref, nullptr, nullptr, nullptr);
    p->version = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL;
}

static GType list_get_item_type(GListModel*) { return CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT; }
static guint list_get_n_items(GListModel* model) { return guint(n_values(RM(model))); }
static gpointer list_get_item(GListModel* model, guint position) {
    auto* self = RM(model);
    // Compared as unsigned before the cast: in a row of three, position 2 is the last value and 3
    // gives null, the end mark GListModel asks for, while 4294967295 is refused here and never
    // reaches the list as -1.
    if (position >= guint(n_values(self))) return nullptr;
    return gee_abstract_list_get(VALUES(self), gint(position));
}

static void list_model_iface_init(GListModelInterface* iface) {
    iface->get_item_type = list_get_item_type;
    iface->get_n_items = list_get_n_items;
    iface->get_item = list_get_item;
}

CorvaneProvidersContractsRowModel* corvane_providers_contracts_row_model_construct(GType object_type) {
    return RM(g_object_new(object_type, nullptr));
}

CorvaneProvidersContractsRowModel* corvane_providers_contracts_row_model_new(void) {
    return corvane_providers_contracts_row_model_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL);
}

CorvaneProvidersContractsValueObject* corvane_providers_contracts_row_model_get_value_at(
    CorvaneProvidersContractsRowModel* self, gint index) {
    g_return_val_if_fail(self != NULL, nullptr);
    if (index < 0 || index >= n_values(self)) return nullptr;
    return static_cast<CorvaneProvidersContractsValueObject*>(gee_abstract_list_get(VALUES(self), index));
}

void corvane_providers_contracts_row_model_set_value_at(CorvaneProvidersContractsRowModel* self, gint position,
                                                        CorvaneProvidersContractsValueObject* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    // A null row or value has already returned with a logged critical; a bad position ends the
    // program instead, so callers check the index against the row's size first.
    if (!(0 <= position && position < n_values(self)))
        g_assertion_message_expr(nullptr, __FILE__, __LINE__, G_STRFUNC, "0 <= position && position < m_values.size");
    gee_abstract_list_set(VALUES(self), position, value);
}

// Goes through the class slot, so a derived class's clone is used when it has one. The caller owns
// the result.
CorvaneProvidersContractsRowModel* corvane_providers_contracts_row_model_clone(CorvaneProvidersContractsRowModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL_GET_CLASS(self)->clone(self);
}

CorvaneProvidersContractsDataVersion corvane_providers_contracts_row_model_get_version(CorvaneProvidersContractsRowModel* self) {
    g_return_val_if_fail(self != NULL, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
    return priv(self)->version;
}

void corvane_providers_contracts_row_model_set_version(CorvaneProvidersContractsRowModel* self,
                                                       CorvaneProvidersContractsDataVersion value) {
    g_return_if_fail(self != NULL);
    // The flags are compared and stored as a whole set: a caller adding one flag must pass the
    // present ones along with it.
    if (priv(self)->version == value) return;
    priv(self)->version = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_VERSION]);
}

GeeArrayList* corvane_providers_contracts_row_model_get_values(CorvaneProvidersContractsRowModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->values;
}
