/*
 * Defines the data reader interface: its default methods, its properties and the public functions
 * that forward to a reader's vtable. The central path is the default get_value, which asks whether
 * the cell is null, then for its data kind, then calls the matching typed getter and wraps the
 * result in a value object. The default get_values repeats this over the columns of the current
 * row. Both go through the public functions, so they pick up whatever an implementing class
 * overrides. Errors travel through a local GError that is handed to the caller, and anything
 * already obtained is released first.
 */
#include "Providers/Contracts/idata_reader.hpp"

#include "Common/ref.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_blob.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_decimal.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_enum.hpp"
#include "Providers/Contracts/value_flags.hpp"
#include "Providers/Contracts/value_float.hpp"
#include "Providers/Contracts/value_geography.hpp"
#include "Providers/Contracts/value_geometry.hpp"
#include "Providers/Contracts/value_int16.hpp"
#include "Providers/Contracts/value_int32.hpp"
#include "Providers/Contracts/value_int64.hpp"
#include "Providers/Contracts/value_int8.hpp"
#include "Providers/Contracts/value_json.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_set.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_time_span.hpp"
#include "Providers/Contracts/value_uint16.hpp"
#include "Providers/Contracts/value_uint32.hpp"
#include "Providers/Contracts/value_uint64.hpp"
#include "Providers/Contracts/value_uint8.hpp"
#include "Providers/Contracts/value_utf16.hpp"
#include "Providers/Contracts/value_uuid.hpp"
#include "Providers/Contracts/value_xml.hpp"

#include <gio/gio.h>
#include <vector>

// Generates the get_type function and makes GObject a prerequisite, so only GObject classes can
// implement the interface. The macro also expects the default_init function near the end of this
// code; its name is built from the prefix given here and must match.
G_DEFINE_INTERFACE(CorvaneProvidersContractsIDataReader, corvane_providers_contracts_idata_reader, G_TYPE_OBJECT)

using corvane::CString;
using corvane::Error;
using Reader = CorvaneProvidersContractsIDataReader;
using ValueObject = CorvaneProvidersContractsValueObject;

#define IFACE(self) CORVANE_PROVIDERS_CONTRACTS_IDATA_READER_GET_IFACE(self)
// An unchecked cast, without GObject's run-time type test, so use it only on pointers to value
// object instances.
#define VO(p) reinterpret_cast<ValueObject*>(p)

namespace {

// Used when a class supplies no get_timestamp: the local time of the call, as a new reference for
// the caller to drop.
GDateTime* default_timestamp(Reader*, guint16, GError**) { return g_date_time_new_now_local(); }
// The empty string is allocated rather than returned as a literal because callers such as
// from_text release it with g_free.
gchar* default_empty_text(Reader*, guint16, GError**) { return g_strdup(""); }
ValueObject* default_variant(Reader*, guint16, GError**) { return VO(corvane_providers_contracts_value_null_new()); }
// Reports length 0 but still returns a one-byte buffer, so the result is non-null and can be
// passed to g_free like a filled one.
guint8* default_object(Reader*, guint16, gint32* length, GError**) {
    if (length) *length = 0;
    return static_cast<guint8*>(g_malloc0(1));
}

// A value from a getter's text; the text is released after the constructor copied it. The error slot
// is read here, after the getter (an argument of this call) has run.
template <typename Make>
ValueObject* from_text(gchar* text, GError** slot, GError** out, Make make) {
    // The slot comes as a pointer because C++ leaves the order of argument evaluation open:
    // passing the error itself could copy the null from before the getter ran.
    GError* error = *slot;
    if (error) {
        g_free(text);
        g_propagate_error(out, error);
        return nullptr;
    }
    // Missing text without an error is treated as an empty string, so the constructor does not
    // receive null.
    ValueObject* v = VO(make(text ? text : ""));
    g_free(text);
    return v;
}

// Takes over the getter's GDateTime reference and drops it on every path that has one. With an
// error set, that error wins; a null result without an error is turned into an error of its own,
// so the caller can tell why no value came back.
template <typename Make>
ValueObject* from_date_time(GDateTime* dt, GError** slot, GError** out, Make make) {
    GError* error = *slot;
    if (error) {
        if (dt) g_date_time_unref(dt);
        g_propagate_error(out, error);
        return nullptr;
    }
    if (!dt) {  // the value classes refuse a missing date-time
        g_set_error_literal(out, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "The cell holds no date and time.");
        return nullptr;
    }
    ValueObject* v = VO(make(dt));
    g_date_time_unref(dt);
    return v;
}

// The counterpart for results passed by value, where there is nothing to release. The number is
// ignored when the slot holds an error, so a getter may return 0 on failure without that 0
// becoming a value.
template <typename T, typename Make>
ValueObject* from_number(T n, GError** slot, GError** out, Make make) {
    GError* error = *slot;
    if (error) {
        g_propagate_error(out, error);
        return nullptr;
    }
    return VO(make(n));
}

// Builds the value object for one cell of the current row, as a new reference. The order matters:
// the null test comes first, so a null cell reaches neither the kind lookup nor a typed getter. A
// failure at any of the three steps moves the local error to the caller and returns null.
ValueObject* default_get_value(Reader* self, guint16 column, GError** out) {
    GError* error = nullptr;
    gboolean null = corvane_providers_contracts_idata_reader_is_null(self, column, &error);
    if (error) {
        g_propagate_error(out, error);
        return nullptr;
    }
    if (null) return VO(corvane_providers_contracts_value_null_new());
    auto kind = corvane_providers_contracts_idata_reader_get_data_type(self, column, &error);
    if (error) {
        g_propagate_error(out, error);
        return nullptr;
    }
// Expands to a public getter call that reports into the local error. R(get_int32), for example,
// becomes the idata_reader_get_int32 call with self, column and &error. The helpers then receive
// the address of that same error.
#define R(getter) corvane_providers_contracts_idata_reader_##getter(self, column, &error)
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN:
        return from_number(R(get_boolean), &error, out, corvane_providers_contracts_value_boolean_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8:
        return from_number(R(get_int8), &error, out, corvane_providers_contracts_value_int8_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16:
        return from_number(R(get_int16), &error, out, corvane_providers_contracts_value_int16_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32:
        return from_number(R(get_int32), &error, out, corvane_providers_contracts_value_int32_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64:
        return from_number(R(get_int64), &error, out, corvane_providers_contracts_value_int64_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8:
        return from_number(R(get_uint8), &error, out, corvane_providers_contracts_value_uint8_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16:
        return from_number(R(get_uint16), &error, out, corvane_providers_contracts_value_uint16_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32:
        return from_number(R(get_uint32), &error, out, corvane_providers_contracts_value_uint32_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64:
        return from_number(R(get_uint64), &error, out, corvane_providers_contracts_value_uint64_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM:
        return from_text(R(get_enum), &error, out, corvane_providers_contracts_value_enum_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLAGS:
        return from_text(R(get_flag), &error, out, corvane_providers_contracts_value_flags_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_SET:
        return from_text(R(get_set), &error, out, corvane_providers_contracts_value_set_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY:
        return from_number(R(get_money), &error, out, corvane_providers_contracts_value_money_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL:
        return from_number(R(get_decimal), &error, out, corvane_providers_contracts_value_decimal_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT:
        return from_number(R(get_float), &error, out, corvane_providers_contracts_value_float_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE:
        return from_number(R(get_double), &error, out, corvane_providers_contracts_value_double_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE: {
        GDate date;
        // The GDate lives on the stack and starts out uninitialised. Clearing it gives a
        // well-defined invalid date, so a getter that returns without writing leaves no random
        // bytes behind.
        g_date_clear(&date, 1);
        corvane_providers_contracts_idata_reader_get_date(self, column, &date, &error);
        if (error) {
            g_propagate_error(out, error);
            return nullptr;
        }
        return VO(corvane_providers_contracts_value_date_new_date(&date));
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME:
        return from_date_time(R(get_time), &error, out, corvane_providers_contracts_value_time_new_time);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME:
        return from_date_time(R(get_datetime), &error, out, corvane_providers_contracts_value_date_time_new_datetime);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP:
        return from_date_time(R(get_timestamp), &error, out, corvane_providers_contracts_value_date_time_new_datetime);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN:
        return from_number(R(get_timespan), &error, out, corvane_providers_contracts_value_time_span_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING:
        return from_text(R(get_string16), &error, out, corvane_providers_contracts_value_utf16_new_string);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML:
        return from_text(R(get_xml), &error, out, corvane_providers_contracts_value_xml_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID:
        return from_text(R(get_guid), &error, out, corvane_providers_contracts_value_uuid_new_uuid);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON:
        return from_text(R(get_json), &error, out, corvane_providers_contracts_value_json_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY:
        return from_text(R(get_geometry), &error, out, corvane_providers_contracts_value_geometry_new);
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOGRAPHY:
        return from_text(R(get_geography), &error, out, corvane_providers_contracts_value_geography_new);
    // Three kinds share the get_binary getter. Only BLOB becomes a blob value; BINARY and OBJECT
    // become binary values, so the get_object slot plays no part here.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB: {
        gint32 length = 0;
        guint8* bytes = corvane_providers_contracts_idata_reader_get_binary(self, column, &length, &error);
        if (error) {
            // g_free accepts null, so this holds whether or not the getter allocated before it
            // failed.
            g_free(bytes);
            g_propagate_error(out, error);
            return nullptr;
        }
        ValueObject* v = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB
                             ? VO(corvane_providers_contracts_value_blob_new(bytes, length))
                             : VO(corvane_providers_contracts_value_binary_new(bytes, length));
        // The buffer is released right after construction, so neither value class may hold on to
        // the pointer it was given.
        g_free(bytes);
        return v;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_VARIANT: {
        // The getter already returns a value object, so its reference passes straight to the
        // caller with no wrapping.
        ValueObject* v = R(get_variant);
        if (error) {
            if (v) g_object_unref(v);
            g_propagate_error(out, error);
            return nullptr;
        }
        return v;
    }
    default:  // unknown, dbnull, string, pointer, array, error and any other number
        // A reader without a get_data_type slot also ends up here: the dispatcher returns UNKNOWN
        // and sets no error, so the cell is read as text.
        return from_text(R(get_string), &error, out, corvane_providers_contracts_value_string_new);
    }
#undef R
}

// Reads the whole current row or nothing. The result is an array with one reference per column, in
// column order, and it goes through get_value, so a class that overrides only that method changes
// this one too.
ValueObject** default_get_values(Reader* self, gint32* length, GError** out) {
    // Set before anything can fail, so each early return leaves a length of 0.
    if (length) *length = 0;
    const gint32 n = corvane_providers_contracts_idata_reader_get_field_count(self);
    std::vector<ValueObject*> values;
    // A negative count would turn into a huge size_t and make reserve throw; the loop below simply
    // does not run for it.
    values.reserve(n > 0 ? n : 0);
    for (gint32 i = 0; i < n; ++i) {
        GError* error = nullptr;
        ValueObject* v = corvane_providers_contracts_idata_reader_get_value(self, static_cast<guint16>(i), &error);
        // One failing cell abandons the row: the references collected so far are dropped. A null
        // value without an error also stops the loop, and then the caller gets null with no error
        // set.
        if (error || !v) {
            if (v) g_object_unref(v);
            for (auto* done : values) g_object_unref(done);
            if (error) g_propagate_error(out, error);
            return nullptr;
        }
        values.push_back(v);
    }
    // The extra zeroed element ends the array with null: 3 columns take 4 slots. A reader with no
    // columns therefore returns a non-null array of length 0, which differs from the null of a
    // failure.
    auto** array = g_new0(ValueObject*, values.size() + 1);
    // Only pointers move across; the references now belong to the array, and the vector frees just
    // its own storage.
    for (size_t i = 0; i < values.size(); ++i) array[i] = values[i];
    if (length) *length = static_cast<gint32>(values.size());
    return array;
}

}  // namespace

// Fills the default vtable, which GObject copies for an implementing class before that class sets
// its own slots. Slots not assigned here, among them read, is_null, get_data_type and the numeric
// getters, stay null until the class provides them.
static void corvane_providers_contracts_idata_reader_default_init(CorvaneProvidersContractsIDataReaderInterface* iface) {
    iface->get_timestamp = default_timestamp;
    iface->get_enum = default_empty_text;
    iface->get_flag = default_empty_text;
    iface->get_set = default_empty_text;
    iface->get_xml = default_empty_text;
    iface->get_json = default_empty_text;
    iface->get_geometry = default_empty_text;
    iface->get_geography = default_empty_text;
    iface->get_variant = default_variant;
    iface->get_object = default_object;
    iface->get_value = default_get_value;
    iface->get_values = default_get_values;
    // An implementing class must provide both properties, normally with
    // g_object_class_override_property. They are read-only and separate from the get_field_count
    // and get_is_closed slots: no default here links one to the other.
    g_object_interface_install_property(
        iface, g_param_spec_int("field-count", "field-count", "field-count", G_MININT32, G_MAXINT32, 0,
                                GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(
        iface, g_param_spec_boolean("is-closed", "is-closed", "is-closed", FALSE,
                                    GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

// Dispatch. Each entry point refuses a null reader with the neutral result of its type.
#define DISPATCH(ret, name, neutral, params, args)                                              \
    ret corvane_providers_contracts_idata_reader_##name params {                                \
        g_return_val_if_fail(self != NULL, neutral);                                            \
        auto* fn = IFACE(self)->name;                                                           \
        g_return_val_if_fail(fn != NULL, neutral);                                              \
        return fn args;                                                                         \
    }
// Covers the getters that take just a column and an error; those with a length or an output
// argument are spelled out.
#define COLUMN_GETTER(ret, name, neutral)                                                       \
    DISPATCH(ret, name, neutral, (Reader * self, guint16 column, GError * *error), (self, column, error))

// With a missing slot, the generated function logs a critical message and returns the neutral
// value but leaves the GError alone. A caller that checks only the error therefore sees an
// ordinary result: is_null gives FALSE and get_int32 gives 0.
DISPATCH(gboolean, bulk, FALSE, (Reader * self, GError * *error), (self, error))
DISPATCH(gboolean, read, FALSE, (Reader * self, GError * *error), (self, error))
COLUMN_GETTER(gchar*, get_name, nullptr)
COLUMN_GETTER(gchar*, get_dbms_type, nullptr)
COLUMN_GETTER(CorvaneProvidersContractsDataType, get_data_type, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN)
COLUMN_GETTER(gint64, get_size, 0)
COLUMN_GETTER(gboolean, is_null, FALSE)
COLUMN_GETTER(gboolean, get_boolean, FALSE)
COLUMN_GETTER(gint8, get_int8, 0)
COLUMN_GETTER(guint8, get_uint8, 0)
COLUMN_GETTER(gint16, get_int16, 0)
COLUMN_GETTER(guint16, get_uint16, 0)
COLUMN_GETTER(gint32, get_int32, 0)
COLUMN_GETTER(guint32, get_uint32, 0)
COLUMN_GETTER(gint64, get_int64, 0)
COLUMN_GETTER(guint64, get_uint64, 0)
COLUMN_GETTER(gdouble, get_decimal, 0.0)
COLUMN_GETTER(gdouble, get_money, 0.0)
COLUMN_GETTER(gfloat, get_float, 0.0f)
COLUMN_GETTER(gdouble, get_double, 0.0)
COLUMN_GETTER(GDateTime*, get_time, nullptr)
COLUMN_GETTER(GDateTime*, get_datetime, nullptr)
COLUMN_GETTER(gint64, get_timespan, 0)
COLUMN_GETTER(gchar*, get_string, nullptr)
COLUMN_GETTER(gchar*, get_string16, nullptr)
COLUMN_GETTER(gchar*, get_guid, nullptr)
COLUMN_GETTER(GDateTime*, get_timestamp, nullptr)
COLUMN_GETTER(gchar*, get_enum, nullptr)
COLUMN_GETTER(gchar*, get_flag, nullptr)
COLUMN_GETTER(gchar*, get_set, nullptr)
COLUMN_GETTER(gchar*, get_xml, nullptr)
COLUMN_GETTER(gchar*, get_json, nullptr)
COLUMN_GETTER(gchar*, get_geometry, nullptr)
COLUMN_GETTER(gchar*, get_geography, nullptr)
COLUMN_GETTER(ValueObject*, get_variant, nullptr)
COLUMN_GETTER(ValueObject*, get_value, nullptr)
DISPATCH(guint8*, get_binary, nullptr, (Reader * self, guint16 column, gint32* result_length, GError** error),
         (self, column, result_length, error))
DISPATCH(guint8*, get_object, nullptr, (Reader * self, guint16 column, gint32* result_length, GError** error),
         (self, column, result_length, error))
DISPATCH(ValueObject**, get_values, nullptr, (Reader * self, gint32* result_length, GError** error),
         (self, result_length, error))
DISPATCH(gint32, get_field_count, 0, (Reader * self), (self))
DISPATCH(gboolean, get_is_closed, FALSE, (Reader * self), (self))

void corvane_providers_contracts_idata_reader_close(Reader* self, GError** error) {
    g_return_if_fail(self != NULL);
    // Closing is optional for an implementation: a missing slot is passed over silently, unlike in
    // the other functions.
    if (IFACE(self)->close) IFACE(self)->close(self, error);
}

// Written by hand because the macro returns a neutral value and this function returns none. If a
// check fails, the result stays as the caller left it, so the caller should clear the GDate first,
// as the default get_value does.
void corvane_providers_contracts_idata_reader_get_date(Reader* self, guint16 column, GDate* result, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    g_return_if_fail(IFACE(self)->get_date != NULL);
    IFACE(self)->get_date(self, column, result, error);
}
