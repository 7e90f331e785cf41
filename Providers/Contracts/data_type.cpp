/*
 * Maps between the contract's numeric data kinds, their short names and GLib's type system. Two
 * static tables feed GObject registration, and the first also serves as an array indexed by kind
 * when a name is wanted. Going from kind to GType is a plain switch; going back tries fundamental
 * types first and then the lower-cased type name. The two directions are not inverses: MONEY gives
 * G_TYPE_DOUBLE, which maps back to DOUBLE. The only state that changes at run time here is the
 * pair of type ids, each set once.
 */
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_null.hpp"

#include <cstring>

namespace {

// Row n must hold value n, from 0 to 36, because the to-string function indexes this array
// directly; a reordered row would give wrong names. GObject keeps a pointer to the array after
// registration, so it needs static storage. The null name in the last row ends the list, not its
// 0, since UNKNOWN is 0 too.
const GEnumValue kDataTypes[] = {
#define KIND(num, upper, nick) {num, "CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_" upper, nick}
    KIND(0, "UNKNOWN", "unknown"),     KIND(1, "DBNULL", "dbnull"),       KIND(2, "BOOLEAN", "boolean"),
    KIND(3, "INT8", "int8"),           KIND(4, "INT16", "int16"),         KIND(5, "INT32", "int32"),
    KIND(6, "INT64", "int64"),         KIND(7, "UINT8", "uint8"),         KIND(8, "UINT16", "uint16"),
    KIND(9, "UINT32", "uint32"),       KIND(10, "UINT64", "uint64"),      KIND(11, "ENUM", "enum"),
    KIND(12, "FLAGS", "flags"),        KIND(13, "SET", "set"),            KIND(14, "MONEY", "money"),
    KIND(15, "DECIMAL", "decimal"),    KIND(16, "FLOAT", "float"),        KIND(17, "DOUBLE", "double"),
    KIND(18, "DATE", "date"),          KIND(19, "TIME", "time"),          KIND(20, "DATETIME", "datetime"),
    KIND(21, "TIMESPAN", "timespan"),  KIND(22, "TIMESTAMP", "timestamp"), KIND(23, "STRING", "string"),
    KIND(24, "WSTRING", "wstring"),    KIND(25, "XML", "xml"),            KIND(26, "UUID", "uuid"),
    KIND(27, "JSON", "json"),          KIND(28, "GEOMETRY", "geometry"),  KIND(29, "GEOGRAPHY", "geography"),
    KIND(30, "BINARY", "binary"),      KIND(31, "BLOB", "blob"),          KIND(32, "OBJECT", "object"),
    KIND(33, "POINTER", "pointer"),    KIND(34, "VARIANT", "variant"),    KIND(35, "ARRAY", "array"),
    KIND(36, "ERROR", "error"),
#undef KIND
    {0, nullptr, nullptr},
};

// The non-zero values are single bits that can be combined, for example 2 | 4 = 6 for delete plus
// insert. INITIAL is 0, so it names the empty mask and cannot be tested with a bitwise AND.
const GFlagsValue kDataVersions[] = {
    {0, "CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL", "initial"},
    {1, "CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL", "identical"},
    {2, "CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE", "delete"},
    {4, "CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT", "insert"},
    {8, "CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE", "update"},
    {0, nullptr, nullptr},
};

}  // namespace

GType corvane_providers_contracts_data_type_get_type(void) {
    static gsize id = 0;
    // One thread gets in here while others wait until g_once_init_leave publishes the id. Zero
    // means not yet registered, and GObject accepts a type name only once, so the registration
    // must stay inside this guard.
    if (g_once_init_enter(&id)) {
        GType t = g_enum_register_static(g_intern_static_string("CorvaneProvidersContractsDataType"), kDataTypes);
        g_once_init_leave(&id, t);
    }
    return id;
}

GType corvane_providers_contracts_data_version_get_type(void) {
    static gsize id = 0;
    if (g_once_init_enter(&id)) {
        // Registered as flags rather than as an enum, so GObject accepts values that combine
        // several bits.
        GType t = g_flags_register_static(g_intern_static_string("CorvaneProvidersContractsDataVersion"), kDataVersions);
        g_once_init_leave(&id, t);
    }
    return id;
}

// The result is a fresh copy that the caller releases with g_free; a number outside the table
// gives null without a log message.
gchar* corvane_providers_contracts_data_type_to_string(CorvaneProvidersContractsDataType self) {
    // The upper bound is the last kind in the table and has to grow with it. The terminator sits
    // at index 37.
    if (static_cast<int>(self) < 0 || static_cast<int>(self) > 36) return nullptr;
    return g_strdup(kDataTypes[self].value_nick);
}

GType corvane_providers_contracts_data_type_get_glib_type(CorvaneProvidersContractsDataType self) {
    switch (self) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL: return corvane_providers_contracts_value_null_get_type();
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN: return G_TYPE_BOOLEAN;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8: return G_TYPE_CHAR;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32: return G_TYPE_INT;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN: return G_TYPE_INT64;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8: return G_TYPE_UCHAR;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16: return G_TYPE_UINT;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_SET: return G_TYPE_ENUM;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLAGS: return G_TYPE_FLAGS;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE: return G_TYPE_DOUBLE;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT: return G_TYPE_FLOAT;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE: return G_TYPE_DATE;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME: return G_TYPE_POINTER;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME: return G_TYPE_DATE_TIME;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB: return G_TYPE_BYTES;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT: return G_TYPE_OBJECT;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_VARIANT: return G_TYPE_VARIANT;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ARRAY: return G_TYPE_ARRAY;
    // Kinds without a case, such as UUID, JSON, XML, GEOMETRY and UNKNOWN, are represented as
    // text, and so is a number outside the enum.
    default: return G_TYPE_STRING;
    }
}

CorvaneProvidersContractsDataType corvane_providers_contracts_data_type_get_data_type(GType type) {
    // Case labels must be compile-time constants, which the fundamental GTypes are; GDate and
    // GDateTime get their ids at run time and are recognised by name further down. The match is
    // exact, so a registered enum type does not reach the G_TYPE_ENUM case.
    switch (type) {
    case G_TYPE_CHAR: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8;
    case G_TYPE_UCHAR: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8;
    case G_TYPE_BOOLEAN: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;
    case G_TYPE_INT:
    case G_TYPE_LONG: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
    case G_TYPE_UINT:
    case G_TYPE_ULONG: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32;
    case G_TYPE_INT64: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64;
    case G_TYPE_UINT64: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64;
    case G_TYPE_ENUM: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM;
    case G_TYPE_FLAGS: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLAGS;
    case G_TYPE_FLOAT: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT;
    case G_TYPE_DOUBLE: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE;
    case G_TYPE_STRING: return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
    default: break;
    }
    const char* name = g_type_name(type);
    // GLib has no name for an id that is not a registered type, for example 0.
    if (!name) return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
    gchar* lower = g_utf8_strdown(name, -1);
    // Interning gives equal strings one address and keeps its own copy, so the lower-cased buffer
    // can be freed at once.
    const char* interned = g_intern_string(lower);
    g_free(lower);
    static const struct { const char* name; CorvaneProvidersContractsDataType kind; } table[] = {
        {"gint16", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16},
        {"guint16", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16},
        {"gdate", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE},
        {"gtime", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME},
        {"gdatetime", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME},
        {"gtimespan", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN},
        {"gtimestamp", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME},
        {"gnumeric", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL},
        {"guid", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID},
        {"uuid", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID},
        {"xml", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML},
        {"json", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON},
        {"gobject", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT},
        {"gbinary", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY},
        {"gblob", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB},
        {"gnull", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL},
    };
    // Both sides are interned, so comparing pointers is enough. GDateTime becomes "gdatetime" and
    // yields DATETIME; GBytes becomes "gbytes", has no row and ends as UNKNOWN.
    for (const auto& e : table)
        if (interned == g_intern_static_string(e.name)) return e.kind;
    return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
}

CorvaneProvidersContractsDataVersion corvane_providers_contracts_data_version_all(void) {
    // The mask is 15; INITIAL is 0 and adds no bit.
    return static_cast<CorvaneProvidersContractsDataVersion>(1 | 2 | 4 | 8);
}
