/*
 * Stores the description of one result column as a GObject with four observable properties, and
 * attaches further facts from the provider to it as object data. Property writes go through the
 * public setters, which ignore equal values and notify on a real change. The constructors fill the
 * fields directly, since nobody can be listening yet. The functions in corvane::values keep the
 * type OID, money format and enum labels under string keys; these raise no property notification,
 * and their memory is released with the column.
 */
#include "Providers/Contracts/column_model.hpp"

struct _CorvaneProvidersContractsColumnModel {
    GObject parent_instance;
    // Owned copy; init and the name setter both keep it non-null, so readers need no check.
    gchar* name;   // never null
    gchar* title;  // null until set
    CorvaneProvidersContractsDataType data_type;
    gsize data_size;
};

G_DEFINE_TYPE(CorvaneProvidersContractsColumnModel, corvane_providers_contracts_column_model, G_TYPE_OBJECT)

enum { PROP_0, PROP_NAME, PROP_TITLE, PROP_DATA_TYPE, PROP_DATA_SIZE, N_PROPS };
// Kept so that the setters can notify by param spec, without a lookup by name.
static GParamSpec* props[N_PROPS];

#define CM(o) CORVANE_PROVIDERS_CONTRACTS_COLUMN_MODEL(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CM(obj);
    switch (id) {
    case PROP_NAME: g_value_set_string(value, self->name); break;
    case PROP_TITLE: g_value_set_string(value, self->title); break;
    case PROP_DATA_TYPE: g_value_set_enum(value, self->data_type); break;
    case PROP_DATA_SIZE: g_value_set_ulong(value, self->data_size); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// Every case goes through the public setter, so g_object_set gets the same comparison, copying and
// notification as a direct call.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CM(obj);
    switch (id) {
    case PROP_NAME: corvane_providers_contracts_column_model_set_name(self, g_value_get_string(value)); break;
    case PROP_TITLE: corvane_providers_contracts_column_model_set_title(self, g_value_get_string(value)); break;
    case PROP_DATA_TYPE:
        corvane_providers_contracts_column_model_set_data_type(self, CorvaneProvidersContractsDataType(g_value_get_enum(value)));
        break;
    case PROP_DATA_SIZE: corvane_providers_contracts_column_model_set_data_size(self, g_value_get_ulong(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// Both texts are owned copies; g_free accepts the null of a title that was never set.
static void finalize(GObject* obj) {
    g_free(CM(obj)->name);
    g_free(CM(obj)->title);
    G_OBJECT_CLASS(corvane_providers_contracts_column_model_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_column_model_class_init(CorvaneProvidersContractsColumnModelClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, GObject does not announce each g_object_set by itself. Only the
    // setters do, so writing an equal value stays silent.
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS);
    props[PROP_NAME] = g_param_spec_string("name", "name", "name", "", flags);
    props[PROP_TITLE] = g_param_spec_string("title", "title", "title", nullptr, flags);
    props[PROP_DATA_TYPE] = g_param_spec_enum("data-type", "data-type", "data-type", CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_TYPE,
                                              CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN, flags);
    props[PROP_DATA_SIZE] = g_param_spec_ulong("data-size", "data-size", "data-size", 0, G_MAXULONG, 0, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_column_model_init(CorvaneProvidersContractsColumnModel* self) {
    // Gives the name its non-null start value, on the heap so that the setter and finalize can
    // free it like any other.
    self->name = g_strdup("");
}

CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new(void) {
    return CM(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_COLUMN_MODEL, nullptr));
}

// The name keeps its start value and the size stays 0, because GObject zeroes a new instance.
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new_with_type(
    CorvaneProvidersContractsDataType data_type) {
    auto* self = corvane_providers_contracts_column_model_new();
    self->data_type = data_type;
    return self;
}

// Checks the name itself so that a failed check is reported for this function, then passes on with
// size 0.
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new_full(
    const gchar* column_name, CorvaneProvidersContractsDataType data_type) {
    g_return_val_if_fail(column_name != NULL, nullptr);
    return corvane_providers_contracts_column_model_new_full_size(column_name, data_type, 0);
}

// The other named constructor ends here. A null name is refused with null as the result, unlike in
// the name setter, which accepts it.
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new_full_size(
    const gchar* column_name, CorvaneProvidersContractsDataType data_type, gulong data_size) {
    g_return_val_if_fail(column_name != NULL, nullptr);
    auto* self = corvane_providers_contracts_column_model_new();
    // Releases the start value from init before the copy replaces it; otherwise it would leak.
    g_free(self->name);
    self->name = g_strdup(column_name);
    self->data_type = data_type;
    self->data_size = data_size;
    return self;
}

const gchar* corvane_providers_contracts_column_model_get_name(CorvaneProvidersContractsColumnModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->name;
}

void corvane_providers_contracts_column_model_set_name(CorvaneProvidersContractsColumnModel* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    // The name is never null: a null name reads as the empty text.
    if (!value) value = "";
    // An equal text returns before anything is freed. This also covers a caller passing back the
    // very pointer that the getter returned.
    if (g_strcmp0(self->name, value) == 0) return;
    g_free(self->name);
    self->name = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_NAME]);
}

// Null means that no title was set. The name is not substituted here, so a caller that wants it as
// a fallback must do that itself.
const gchar* corvane_providers_contracts_column_model_get_title(CorvaneProvidersContractsColumnModel* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->title;
}

// Null is allowed and clears the title: g_strcmp0 treats two nulls as equal and null as different
// from any text, and g_strdup of null gives null.
void corvane_providers_contracts_column_model_set_title(CorvaneProvidersContractsColumnModel* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    if (g_strcmp0(self->title, value) == 0) return;
    g_free(self->title);
    self->title = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TITLE]);
}

CorvaneProvidersContractsDataType corvane_providers_contracts_column_model_get_data_type(
    CorvaneProvidersContractsColumnModel* self) {
    g_return_val_if_fail(self != NULL, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN);
    return self->data_type;
}

// Changes only the kind; the stored size and the attached provider data stay as they were.
void corvane_providers_contracts_column_model_set_data_type(CorvaneProvidersContractsColumnModel* self,
                                                            CorvaneProvidersContractsDataType value) {
    g_return_if_fail(self != NULL);
    if (self->data_type == value) return;
    self->data_type = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DATA_TYPE]);
}

gulong corvane_providers_contracts_column_model_get_data_size(CorvaneProvidersContractsColumnModel* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->data_size;
}

void corvane_providers_contracts_column_model_set_data_size(CorvaneProvidersContractsColumnModel* self, gulong value) {
    g_return_if_fail(self != NULL);
    if (self->data_size == value) return;
    self->data_size = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DATA_SIZE]);
}

namespace corvane::values {

namespace {
// The OID is read and written under this one key; with differing keys the getter would report 0.
constexpr const char* kTypeOid = "COLUMN.TYPE-OID";
constexpr guint32 kMoneyArray = 791;  // the server's money[]
}  // namespace

// The number sits in the data pointer itself, so nothing is allocated. A missing entry reads as a
// null pointer and so as 0, which makes "never set" and "set to 0" the same.
guint32 column_type_oid(CorvaneProvidersContractsColumnModel* column) {
    return column ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(column), kTypeOid)) : 0;
}

// Setting 0 removes the entry, as GObject drops a key whose data is null. No destroy function is
// given because the pointer is only a number.
void set_column_type_oid(CorvaneProvidersContractsColumnModel* column, guint32 oid) {
    if (column) g_object_set_data(G_OBJECT(column), kTypeOid, GUINT_TO_POINTER(oid));
}

// A stored OID of 791 gives true. A null column or one without an OID yields 0, hence false.
bool column_money_array(CorvaneProvidersContractsColumnModel* column) { return column_type_oid(column) == kMoneyArray; }

namespace {
// Heap record behind the money format key, owned by the column it is attached to.
struct MoneyFormatData {
    int scale;
    std::string group;
};
constexpr const char* kMoneyFormat = "COLUMN.MONEY-FORMAT";
}  // namespace

// GObject calls the deleter when the format is replaced or the column ends, so setting it twice
// leaks nothing. For example, scale 2 with group "," is read back as 2 and ",".
void set_column_money_format(CorvaneProvidersContractsColumnModel* column, int scale, std::string group) {
    if (!column) return;
    g_object_set_data_full(G_OBJECT(column), kMoneyFormat, new MoneyFormatData{scale, std::move(group)},
                           [](gpointer p) { delete static_cast<MoneyFormatData*>(p); });
}

// Both outputs are always written. With no column or no stored format, scale becomes -1 and group
// empty; a scale of 0 is therefore a known format without decimals, so test for -1.
void column_money_format(CorvaneProvidersContractsColumnModel* column, int& scale, std::string& group) {
    const auto* format = column ? static_cast<const MoneyFormatData*>(g_object_get_data(G_OBJECT(column), kMoneyFormat)) : nullptr;
    scale = format ? format->scale : -1;
    group = format ? format->group : std::string();
}

// Moves the labels into a heap vector that the column owns. A second call deletes the first
// vector, and with it whatever pointers readers obtained earlier.
void set_column_enum_labels(CorvaneProvidersContractsColumnModel* column, std::vector<std::string> labels) {
    if (!column) return;
    g_object_set_data_full(G_OBJECT(column), "COLUMN.ENUM-LABELS", new std::vector<std::string>(std::move(labels)),
                           [](gpointer p) { delete static_cast<std::vector<std::string>*>(p); });
}

// Lends the column's own vector, valid while the column lives and its labels are not set again. An
// empty list that was set comes back as a non-null pointer to an empty vector, so null and empty
// differ.
const std::vector<std::string>* column_enum_labels(CorvaneProvidersContractsColumnModel* column) {
    return column ? static_cast<const std::vector<std::string>*>(g_object_get_data(G_OBJECT(column), "COLUMN.ENUM-LABELS")) : nullptr;
}

}  // namespace corvane::values
