/*
 * Implements the metadata object for a table column as a GObject type derived from the common
 * metadata object. Class setup creates one spec per property and keeps it in the static props
 * array, indexed by the enum. Each accessor checks its instance and then hands the matching spec
 * to the shared meta store helper for that value type. The accessors do not call one another, so
 * related values such as the raw type and the data type, or the key and not-null flags, have to be
 * kept in step by the caller.
 */
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// These ids index props, and slot 0 stays unused because GObject reserves property id 0. To add a
// property, put its id before N_PROPS, create its spec in class_init and use the helper of the
// same value type in its accessors.
enum { PROP_0, PROP_RAW_TYPE, PROP_DATA_TYPE, PROP_LENGTH, PROP_SCALE, PROP_NOT_NULL, PROP_IS_PRIMARY_KEY, PROP_DEFAULT_VALUE, PROP_COLLATION, PROP_IDENTITY, PROP_DIMENSION, PROP_CONFLICT, PROP_ORDINAL, PROP_SELECTED, N_PROPS };
// Shared by all instances: it holds the descriptions of the properties, not their values.
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaColumn, corvane_brennic_meta_model_meta_column, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    // The answer is the same for every instance, which is why the parameter has no name.
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN;
}

// Runs once, before the first column is created. Each entry must be filled before the install call
// at the end, which receives the whole array.
static void corvane_brennic_meta_model_meta_column_class_init(CorvaneBrennicMetaModelMetaColumnClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    // The one text property here made with the shared-string helper; its accessors still use the
    // ordinary string calls.
    props[PROP_RAW_TYPE] = meta::p_shared_string("raw-type");
    props[PROP_DATA_TYPE] = meta::p_enum("data-type", CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_TYPE, 0);
    props[PROP_LENGTH] = meta::p_uint64("length");
    // 255 is the largest guint8, the type the scale accessors use; the dimension below follows the
    // same rule.
    props[PROP_SCALE] = meta::p_uint("scale", 255);
    props[PROP_NOT_NULL] = meta::p_bool("not-null");
    props[PROP_IS_PRIMARY_KEY] = meta::p_bool("is-primary-key");
    props[PROP_DEFAULT_VALUE] = meta::p_string("default-value");
    props[PROP_COLLATION] = meta::p_string("collation");
    props[PROP_IDENTITY] = meta::p_string("identity");
    props[PROP_DIMENSION] = meta::p_uint("dimension", 255);
    props[PROP_CONFLICT] = meta::p_string("conflict");
    // 65535 is the largest guint16, matching the ordinal accessors. If an accessor's type is
    // widened, this number has to change with it.
    props[PROP_ORDINAL] = meta::p_uint("ordinal", 65535);
    props[PROP_SELECTED] = meta::p_bool("selected");
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

// Nothing to set up per instance, as the type adds no fields of its own.
static void corvane_brennic_meta_model_meta_column_init(CorvaneBrennicMetaModelMetaColumn*) {}

CorvaneBrennicMetaModelMetaColumn* corvane_brennic_meta_model_meta_column_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaColumn*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN, nullptr));
}

// Builds a column from the three values that identify it and its type; the other properties are
// left as a plain new column has them. The name is required, whereas raw is passed on without a
// check here.
CorvaneBrennicMetaModelMetaColumn* corvane_brennic_meta_model_meta_column_new_with_type(const gchar* name, CorvaneProvidersContractsDataType data_type, const gchar* raw) {
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaColumn*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN, nullptr));
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    // The data type and the raw text are stored as given: neither is worked out from the other, so
    // the caller must pass a matching pair.
    corvane_brennic_meta_model_meta_column_set_data_type(self, data_type);
    corvane_brennic_meta_model_meta_column_set_raw_type(self, raw);
    return self;
}

const gchar* corvane_brennic_meta_model_meta_column_get_raw_type(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), "");
    return meta::get_string(self, props[PROP_RAW_TYPE]);
}
// Changes the text alone. The data type keeps its earlier value until its own setter is called.
void corvane_brennic_meta_model_meta_column_set_raw_type(CorvaneBrennicMetaModelMetaColumn* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_string(self, props[PROP_RAW_TYPE], value);
}

CorvaneProvidersContractsDataType corvane_brennic_meta_model_meta_column_get_data_type(CorvaneBrennicMetaModelMetaColumn* self) {
    // An invalid instance gives the unknown type, which callers therefore have to handle like any
    // other value.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN);
    return static_cast<CorvaneProvidersContractsDataType>(meta::get_enum(self, props[PROP_DATA_TYPE]));
}
void corvane_brennic_meta_model_meta_column_set_data_type(CorvaneBrennicMetaModelMetaColumn* self, CorvaneProvidersContractsDataType value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_enum(self, props[PROP_DATA_TYPE], value);
}

// Kept in 64 bits throughout, so a length such as 4294967296, one more than 32 bits can hold, is
// not cut.
guint64 corvane_brennic_meta_model_meta_column_get_length(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), 0);
    return meta::get_uint64(self, props[PROP_LENGTH]);
}
void corvane_brennic_meta_model_meta_column_set_length(CorvaneBrennicMetaModelMetaColumn* self, guint64 value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_uint64(self, props[PROP_LENGTH], value);
}

guint8 corvane_brennic_meta_model_meta_column_get_scale(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), 0);
    // The store helper works with a wider integer. The cast loses nothing for values written by
    // the setter, which can only be 0 to 255.
    return static_cast<guint8>(meta::get_uint(self, props[PROP_SCALE]));
}
// The parameter type narrows the argument before this body runs: a caller passing 256 would store
// 0, so larger numbers must be checked beforehand.
void corvane_brennic_meta_model_meta_column_set_scale(CorvaneBrennicMetaModelMetaColumn* self, guint8 value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_uint(self, props[PROP_SCALE], value);
}

gboolean corvane_brennic_meta_model_meta_column_get_not_null(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), FALSE);
    return meta::get_bool(self, props[PROP_NOT_NULL]);
}
void corvane_brennic_meta_model_meta_column_set_not_null(CorvaneBrennicMetaModelMetaColumn* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_bool(self, props[PROP_NOT_NULL], value);
}

gboolean corvane_brennic_meta_model_meta_column_get_is_primary_key(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), FALSE);
    return meta::get_bool(self, props[PROP_IS_PRIMARY_KEY]);
}
// Writes this flag only. A caller that wants a key column to be not-null as well has to call that
// setter too.
void corvane_brennic_meta_model_meta_column_set_is_primary_key(CorvaneBrennicMetaModelMetaColumn* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_bool(self, props[PROP_IS_PRIMARY_KEY], value);
}

// The value is held as text whatever the column's data type is, so a numeric default also comes
// back as a string.
const gchar* corvane_brennic_meta_model_meta_column_get_default_value(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), "");
    return meta::get_string(self, props[PROP_DEFAULT_VALUE]);
}
void corvane_brennic_meta_model_meta_column_set_default_value(CorvaneBrennicMetaModelMetaColumn* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_string(self, props[PROP_DEFAULT_VALUE], value);
}

const gchar* corvane_brennic_meta_model_meta_column_get_collation(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), "");
    return meta::get_string(self, props[PROP_COLLATION]);
}
void corvane_brennic_meta_model_meta_column_set_collation(CorvaneBrennicMetaModelMetaColumn* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_string(self, props[PROP_COLLATION], value);
}

// Text and not a flag: the pointer is non-null even after a failed instance check, so callers
// should look at the content.
const gchar* corvane_brennic_meta_model_meta_column_get_identity(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), "");
    return meta::get_string(self, props[PROP_IDENTITY]);
}
void corvane_brennic_meta_model_meta_column_set_identity(CorvaneBrennicMetaModelMetaColumn* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_string(self, props[PROP_IDENTITY], value);
}

// Narrowed to guint8 in the same way as the scale. A failed instance check returns 0, which looks
// the same as a stored 0.
guint8 corvane_brennic_meta_model_meta_column_get_dimension(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), 0);
    return static_cast<guint8>(meta::get_uint(self, props[PROP_DIMENSION]));
}
void corvane_brennic_meta_model_meta_column_set_dimension(CorvaneBrennicMetaModelMetaColumn* self, guint8 value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_uint(self, props[PROP_DIMENSION], value);
}

const gchar* corvane_brennic_meta_model_meta_column_get_conflict(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), "");
    return meta::get_string(self, props[PROP_CONFLICT]);
}
void corvane_brennic_meta_model_meta_column_set_conflict(CorvaneBrennicMetaModelMetaColumn* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_string(self, props[PROP_CONFLICT], value);
}

guint16 corvane_brennic_meta_model_meta_column_get_ordinal(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), 0);
    return static_cast<guint16>(meta::get_uint(self, props[PROP_ORDINAL]));
}
// Callers counting in a wider type must stay within 65535, since the argument wraps on the way in:
// 65536 would arrive as 0 and 65537 as 1.
void corvane_brennic_meta_model_meta_column_set_ordinal(CorvaneBrennicMetaModelMetaColumn* self, guint16 value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_uint(self, props[PROP_ORDINAL], value);
}

// Belongs to the column object itself, so everyone who holds the same object sees the same
// selection.
gboolean corvane_brennic_meta_model_meta_column_get_selected(CorvaneBrennicMetaModelMetaColumn* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self), FALSE);
    return meta::get_bool(self, props[PROP_SELECTED]);
}
void corvane_brennic_meta_model_meta_column_set_selected(CorvaneBrennicMetaModelMetaColumn* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(self));
    meta::set_bool(self, props[PROP_SELECTED], value);
}
