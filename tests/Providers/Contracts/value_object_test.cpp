/*
 * Pins down the numbers, nicks and GLib type mapping of the data type enum, then the values that
 * are not ordinary data: the plain base object, NULL and an error. The three values go through one
 * table of the same interface calls, so their differences sit in the rows. The remaining checks
 * look at what a value leaves in a GValue, also after the source value has gone, and at the dump
 * text.
 */
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_error.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;

namespace {
std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v)));
    return s ? s.get() : "<null>";
}
}  // namespace

TEST(DataType, NicksAndRegisteredNames) {
    struct { int kind; const char* nick; } cases[] = {{0, "unknown"}, {1, "dbnull"}, {3, "int8"}, {22, "timestamp"}, {36, "error"}};
    for (auto& c : cases) {
        CString nick(corvane_providers_contracts_data_type_to_string(CorvaneProvidersContractsDataType(c.kind)));
        EXPECT_STREQ(nick.get(), c.nick);
    }
    EXPECT_STREQ(g_type_name(CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_TYPE), "CorvaneProvidersContractsDataType");
    EXPECT_STREQ(g_type_name(CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_VERSION), "CorvaneProvidersContractsDataVersion");
    // The enum class must be referenced before its values can be looked up, and released
    // afterwards. The expected 37 values fit kinds 0 to 36, the last being "error".
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(CORVANE_PROVIDERS_CONTRACTS_TYPE_DATA_TYPE));
    EXPECT_EQ(klass->n_values, 37u);
    EXPECT_STREQ(g_enum_get_value(klass, 6)->value_name, "CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64");
    g_type_class_unref(klass);
    EXPECT_EQ(corvane_providers_contracts_data_version_all(), 15);
}

TEST(DataType, GlibTypeMappingIsNotSymmetric) {
    using DT = CorvaneProvidersContractsDataType;
    // Going there and back can change the kind: UINT32 maps to G_TYPE_INT, which reads back as
    // INT32, and UINT16 maps to G_TYPE_UINT, which reads back as UINT32. BLOB gives G_TYPE_BYTES,
    // which the table below reads back as UNKNOWN.
    EXPECT_EQ(corvane_providers_contracts_data_type_get_glib_type(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32), G_TYPE_INT);
    EXPECT_EQ(corvane_providers_contracts_data_type_get_data_type(G_TYPE_INT), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32);
    EXPECT_EQ(corvane_providers_contracts_data_type_get_glib_type(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16), G_TYPE_UINT);
    EXPECT_EQ(corvane_providers_contracts_data_type_get_data_type(G_TYPE_UINT), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32);
    EXPECT_EQ(corvane_providers_contracts_data_type_get_glib_type(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB), G_TYPE_BYTES);
    EXPECT_EQ(corvane_providers_contracts_data_type_get_glib_type(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL),
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_NULL);
    struct { GType type; DT kind; } back[] = {
        {G_TYPE_BYTES, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN},
        {G_TYPE_LONG, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32},
        {G_TYPE_ULONG, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32},
        {G_TYPE_OBJECT, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT},
        {G_TYPE_DATE, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE},
        {G_TYPE_DATE_TIME, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME},
        {G_TYPE_POINTER, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN},
        {G_TYPE_VARIANT, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN},
        {CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN},
    };
    for (auto& c : back) EXPECT_EQ(corvane_providers_contracts_data_type_get_data_type(c.type), c.kind) << g_type_name(c.type);
    // A type registered as "GTimestamp" reads as datetime, not timestamp.
    GTypeInfo info{};
    // GLib refuses a type whose class or instance is smaller than its parent's, so both sizes are
    // GObject's. The type stays registered until the process ends, so no other test in the program
    // can register the same name.
    info.class_size = sizeof(GObjectClass);
    info.instance_size = sizeof(GObject);
    GType ts = g_type_register_static(G_TYPE_OBJECT, "GTimestamp", &info, GTypeFlags(0));
    // The new type adds only a name to GObject, and G_TYPE_OBJECT itself maps to OBJECT, so the
    // DATETIME answer has to come from the name.
    EXPECT_EQ(corvane_providers_contracts_data_type_get_data_type(ts), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME);
}

TEST(ValueObject, SpecialValues) {
    auto plain = adopt(corvane_providers_contracts_value_object_new());
    auto null = adopt(corvane_providers_contracts_value_null_new());
    auto err = adopt(corvane_providers_contracts_value_error_new(7, "x"));
    struct Row { gpointer v; const char* name; int kind; bool is_null; const char* text; };
    // The rows hold borrowed pointers; the three references above keep the objects alive through
    // the loop. An error's text is its code, a colon and its message, so code 7 with "x" gives
    // "7:x".
    Row rows[] = {{plain.get(), "UNKNOWN", 0, false, ""}, {null.get(), "NULL", 1, true, ""}, {err.get(), "error", 36, false, "7:x"}};
    for (auto& r : rows) {
        auto* iv = CORVANE_PROVIDERS_CONTRACTS_IVALUE(r.v);
        EXPECT_STREQ(corvane_providers_contracts_ivalue_get_name(iv), r.name);
        EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(iv), r.kind);
        EXPECT_EQ(bool(corvane_providers_contracts_ivalue_get_is_null(iv)), r.is_null);
        EXPECT_EQ(text_of(r.v), r.text);
        // Properties answer through the same operations.
        gchar* name = nullptr; int kind = -1; gboolean is_null = 2;
        // The start values expose a property that is never written: no row expects kind -1, and an
        // is_null of 2 reads as true, which fails on the two rows that expect false.
        g_object_get(r.v, "name", &name, "data-type", &kind, "is-null", &is_null, nullptr);
        EXPECT_STREQ(name, r.name);
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(bool(is_null), r.is_null);
        g_free(name);
        // A clone is a new object of the same class with the same text.
        auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(iv)));
        EXPECT_NE(copy.get(), r.v);
        EXPECT_EQ(G_OBJECT_TYPE(copy.get()), G_OBJECT_TYPE(r.v));
        EXPECT_EQ(text_of(copy.get()), r.text);
    }
    // NULL: empty text, but "itsvalue" and the GValue say NULL.
    Value gv;
    corvane_providers_contracts_value_object_to_value(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(null.get()), &gv);
    EXPECT_STREQ(g_value_get_string(&gv), "NULL");
    gchar* its = nullptr;
    g_object_get(null.get(), "itsvalue", &its, nullptr);
    EXPECT_STREQ(its, "NULL");
    g_free(its);
    Value plain_gv;
    // Uses a second, empty value because a GValue that already has a type cannot be initialised
    // again.
    corvane_providers_contracts_value_object_to_value(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(plain.get()), &plain_gv);
    EXPECT_STREQ(g_value_get_string(&plain_gv), "");
}

TEST(ValueObject, ErrorValueGValueOutlivesTheValue) {
    GValue gv = G_VALUE_INIT;
    {
        auto err = adopt(corvane_providers_contracts_value_error_new(7, "x"));
        // The GValue needs its own copy of the error: the inner scope drops the value before gv is
        // read, and a borrowed pointer would dangle by then.
        corvane_providers_contracts_value_object_to_value(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(err.get()), &gv);
        gchar* its = nullptr;
        g_object_get(err.get(), "itsvalue", &its, nullptr);
        EXPECT_STREQ(its, "7:x");
        g_free(its);
    }
    ASSERT_EQ(G_VALUE_TYPE(&gv), G_TYPE_ERROR);
    auto* e = static_cast<GError*>(g_value_get_boxed(&gv));
    EXPECT_EQ(e->domain, g_quark_from_string("SQL"));
    EXPECT_EQ(e->code, 7);
    EXPECT_STREQ(e->message, "x");
    // A plain GValue has no destructor, so the copied GError is freed here by hand.
    g_value_unset(&gv);
}

TEST(ValueObject, DumpNamesTheClass) {
    auto err = adopt(corvane_providers_contracts_value_error_new(-3, "bad"));
    CString d(corvane_providers_contracts_ivalue_dump(CORVANE_PROVIDERS_CONTRACTS_IVALUE(err.get())));
    EXPECT_STREQ(d.get(), "CorvaneProvidersContractsValueError => -3:bad");
}
