/*
 * Puts the classes that hold a single number or truth value through tables of sample contents.
 * Both table tests pass each row to check_common for what the classes share, then check the
 * conversions to GValue and to integers or doubles themselves. check_common leaves the content of
 * the value it is given as it was: it writes back what it read and lets the row's callback change
 * a clone. A separate test covers the 16-bit classes, whose property takes a wider type than they
 * can hold. The rows carry bare object pointers, which the loops adopt before first use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_decimal.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_float.hpp"
#include "Providers/Contracts/value_int16.hpp"
#include "Providers/Contracts/value_int32.hpp"
#include "Providers/Contracts/value_int64.hpp"
#include "Providers/Contracts/value_int8.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_uint16.hpp"
#include "Providers/Contracts/value_uint32.hpp"
#include "Providers/Contracts/value_uint64.hpp"
#include "Providers/Contracts/value_uint8.hpp"

using namespace corvane;

namespace {

// The caller owns the string from to_string, and CString releases it once the std::string is
// built. A null result becomes "<null>", because a std::string cannot be made from a null pointer;
// the comparison then fails with readable text.
std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_value_object_to_string(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v)));
    return s ? s.get() : "<null>";
}

// The content of a GValue, as GLib's own conversion to text gives it.
std::string gvalue_text(const GValue* v) {
    // The type set here decides which conversion the transform performs. A char value of -128
    // comes out as "-128" and a boolean as "TRUE", unlike the value classes' own "true". EXPECT is
    // used because ASSERT returns without a value and cannot stand in a function that has to
    // return one.
    Value s;
    g_value_init(&s, G_TYPE_STRING);
    EXPECT_TRUE(g_value_transform(v, &s));
    return str_or(g_value_get_string(&s.v));
}

// Reads a numeric GValue as a double, so float and double contents can be compared with one
// expected number. Widening a float is exact: 0.1f gives 0.10000000149011612.
double gvalue_double(const GValue* v) {
    Value d;
    g_value_init(&d, G_TYPE_DOUBLE);
    EXPECT_TRUE(g_value_transform(v, &d));
    return g_value_get_double(&d.v);
}

// Counts "notify::itsvalue" emissions of one object.
struct NotifyCount {
    int count = 0;
    // Not owned. The object has to outlive the counter, since the destructor still uses it.
    gpointer obj;
    gulong id;
    explicit NotifyCount(gpointer o) : obj(o) {
        // A swapped connection passes the user data first, so the lambda gets this counter as its
        // one parameter and ignores the object and the GParamSpec that follow.
        id = g_signal_connect_swapped(obj, "notify::itsvalue", G_CALLBACK(+[](NotifyCount* self) { ++self->count; }), this);
    }
    ~NotifyCount() { g_signal_handler_disconnect(obj, id); }
    // The signal connection holds this counter's address. A copy would never be counted into, and
    // its destructor would disconnect the same handler a second time.
    NotifyCount(const NotifyCount&) = delete;
    NotifyCount& operator=(const NotifyCount&) = delete;
};

// What every value class shares: registered name, name, kind, text, dump, clone and the notification.
// `change` stores a different content in the value it is given.
void check_common(const char* cls, gpointer v, const char* name, int kind, const char* text,
                  const std::function<void(gpointer)>& change) {
    auto* vo = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v);
    // The row gives just the end of the registered name: "ValueInt8" stands for
    // "CorvaneProvidersContractsValueInt8".
    EXPECT_EQ(std::string(G_OBJECT_TYPE_NAME(v)), std::string("CorvaneProvidersContracts") + cls);
    EXPECT_STREQ(corvane_providers_contracts_value_object_get_name(vo), name);
    EXPECT_EQ(corvane_providers_contracts_value_object_get_data_type(vo), kind);
    EXPECT_FALSE(corvane_providers_contracts_value_object_get_is_null(vo));
    EXPECT_EQ(text_of(v), text);
    CString dump(corvane_providers_contracts_ivalue_dump(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v)));
    // For an int32 of 5 this is "CorvaneProvidersContractsValueInt32 => 5".
    EXPECT_EQ(std::string(dump.get()), std::string(G_OBJECT_TYPE_NAME(v)) + " => " + text);
    gchar* pname = nullptr;
    int pkind = -1;
    // The properties must agree with the getters above. g_object_get hands out a copy of the name,
    // which is freed below.
    g_object_get(v, "name", &pname, "data-type", &pkind, nullptr);
    EXPECT_STREQ(pname, name);
    EXPECT_EQ(pkind, kind);
    g_free(pname);

    // Storing the same content again still notifies.
    NotifyCount source_notes(v);
    Value same;
    // Taking the type from the property's declaration lets one helper serve all the classes, and
    // the content passes both ways without a conversion that could alter it.
    g_value_init(&same, g_object_class_find_property(G_OBJECT_GET_CLASS(v), "itsvalue")->value_type);
    g_object_get_property(G_OBJECT(v), "itsvalue", &same);
    g_object_set_property(G_OBJECT(v), "itsvalue", &same);
    EXPECT_EQ(source_notes.count, 1);
    EXPECT_EQ(text_of(v), text);

    // A clone is a separate object of the same class; changing it leaves the source alone.
    auto copy = adopt(G_OBJECT(corvane_providers_contracts_value_object_clone(vo)));
    // ASSERT leaves just this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), v);
    EXPECT_EQ(G_OBJECT_TYPE(copy.get()), G_OBJECT_TYPE(v));
    EXPECT_EQ(text_of(copy.get()), text);
    NotifyCount copy_notes(copy.get());
    // The callback uses the class's setter directly, so the one notification counted next has to
    // come from the setter and not from GObject's property code.
    change(copy.get());
    EXPECT_EQ(copy_notes.count, 1);
    EXPECT_NE(text_of(copy.get()), text);
    EXPECT_EQ(text_of(v), text);
    // Still the one from the write-back above: a change to the clone must not notify on the
    // source.
    EXPECT_EQ(source_notes.count, 1);
}

}  // namespace

// Rows such as -128 for int8, 65535 for uint16 and the largest guint64 sit at the ends of their
// ranges, where a wrong width or sign would show. A boolean counts as an unsigned integer too,
// with TRUE reading as 1 and FALSE as 0.
TEST(IntegerValues, EveryClass) {
    struct Case {
        const char* cls;
        // Created while the table is built; the loop takes over its reference.
        gpointer value;
        const char* name;
        int kind;
        const char* text;
        GType gtype;         // of to_value and of "itsvalue"
        const char* gtext;   // the GValue's content as GLib writes it
        // Expected from to_integer. For the largest guint64 this is G_MAXINT64, not the -1 that a
        // plain cast to gint64 would give.
        gint64 integer;
        // Whether the class also offers the unsigned interface; unsigned_value is compared when
        // this is true.
        bool is_unsigned;
        guint64 unsigned_value;
        // Must store something whose text differs from the row's, or check_common reports the
        // clone as unchanged.
        std::function<void(gpointer)> change;
    };
    using namespace std::string_literals;
    // GLib has no 16-bit value types, so the int16 and uint16 rows expect G_TYPE_INT and
    // G_TYPE_UINT. The 8-bit rows expect the char types, whose content GLib still writes as a
    // number.
    const Case cases[] = {
        {"ValueInt8", corvane_providers_contracts_value_int8_new(-128), "byte", 3, "-128", G_TYPE_CHAR, "-128", -128, false, 0,
         [](gpointer v) { corvane_providers_contracts_value_int8_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT8(v), 1); }},
        {"ValueInt16", corvane_providers_contracts_value_int16_new(-32768), "int16", 4, "-32768", G_TYPE_INT, "-32768", -32768, false, 0,
         [](gpointer v) { corvane_providers_contracts_value_int16_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT16(v), 1); }},
        {"ValueInt32", corvane_providers_contracts_value_int32_new(5), "int32", 5, "5", G_TYPE_INT, "5", 5, false, 0,
         [](gpointer v) { corvane_providers_contracts_value_int32_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT32(v), 6); }},
        {"ValueInt64", corvane_providers_contracts_value_int64_new(-1), "int64", 6, "-1", G_TYPE_INT64, "-1", -1, false, 0,
         [](gpointer v) { corvane_providers_contracts_value_int64_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_INT64(v), 1); }},
        {"ValueUInt8", corvane_providers_contracts_value_uint8_new(255), "uint8", 7, "255", G_TYPE_UCHAR, "255", 255, true, 255,
         [](gpointer v) { corvane_providers_contracts_value_uint8_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT8(v), 1); }},
        {"ValueUInt16", corvane_providers_contracts_value_uint16_new(65535), "uint16", 8, "65535", G_TYPE_UINT, "65535", 65535, true, 65535,
         [](gpointer v) { corvane_providers_contracts_value_uint16_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT16(v), 1); }},
        {"ValueUInt32", corvane_providers_contracts_value_uint32_new(4294967295u), "uint32", 9, "4294967295", G_TYPE_UINT,
         "4294967295", 4294967295, true, 4294967295u,
         [](gpointer v) { corvane_providers_contracts_value_uint32_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT32(v), 1); }},
        // Above the signed range the signed reading stops at its limit; the unsigned one gives the whole number.
        {"ValueUInt64", corvane_providers_contracts_value_uint64_new(G_MAXUINT64), "uint64", 10, "18446744073709551615",
         G_TYPE_UINT64, "18446744073709551615", G_MAXINT64, true, G_MAXUINT64,
         [](gpointer v) { corvane_providers_contracts_value_uint64_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT64(v), 1); }},
        {"ValueUInt64", corvane_providers_contracts_value_uint64_new(G_MAXINT64), "uint64", 10, "9223372036854775807",
         G_TYPE_UINT64, "9223372036854775807", G_MAXINT64, true, guint64(G_MAXINT64),
         [](gpointer v) { corvane_providers_contracts_value_uint64_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_UINT64(v), 1); }},
        {"ValueBoolean", corvane_providers_contracts_value_boolean_new(TRUE), "bool", 2, "true", G_TYPE_BOOLEAN, "TRUE", 1, true, 1,
         [](gpointer v) { corvane_providers_contracts_value_boolean_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(v), FALSE); }},
        {"ValueBoolean", corvane_providers_contracts_value_boolean_new(FALSE), "bool", 2, "false", G_TYPE_BOOLEAN, "FALSE", 0, true, 0,
         [](gpointer v) { corvane_providers_contracts_value_boolean_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(v), TRUE); }},
    };
    for (const auto& c : cases) {
        // The text is part of the trace because ValueUInt64 and ValueBoolean stand in two rows
        // each.
        SCOPED_TRACE(c.cls + " "s + c.text);
        // Owns the object for this round, so it is released even when an ASSERT below ends the
        // test.
        auto held = adopt(G_OBJECT(c.value));
        check_common(c.cls, c.value, c.name, c.kind, c.text, c.change);

        // Handed over without a type: to_value has to initialise it, and the type it chose is
        // compared next.
        Value gv;
        corvane_providers_contracts_ivalue_to_value(CORVANE_PROVIDERS_CONTRACTS_IVALUE(c.value), &gv);
        EXPECT_EQ(G_VALUE_TYPE(&gv.v), c.gtype);
        EXPECT_EQ(gvalue_text(&gv.v), c.gtext);
        Value prop;
        // GObject converts when the receiving type differs from the property's, so this part
        // compares the content as read in c.gtype.
        g_value_init(&prop, c.gtype);
        g_object_get_property(G_OBJECT(c.value), "itsvalue", &prop);
        EXPECT_EQ(gvalue_text(&prop.v), c.gtext);

        ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(c.value));
        EXPECT_EQ(corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(c.value)), c.integer);
        EXPECT_EQ(bool(CORVANE_PROVIDERS_CONTRACTS_IS_IUNSIGNED(c.value)), c.is_unsigned);
        if (c.is_unsigned) {
            EXPECT_EQ(corvane_providers_contracts_iunsigned_to_unsigned(CORVANE_PROVIDERS_CONTRACTS_IUNSIGNED(c.value)),
                      c.unsigned_value);
        }
    }
    // The class accessors read the content as stored.
    auto i8 = adopt(corvane_providers_contracts_value_int8_new(-5));
    EXPECT_EQ(corvane_providers_contracts_value_int8_get_int8(i8.get()), -5);
    EXPECT_EQ(corvane_providers_contracts_value_int8_get_itsvalue(i8.get()), -5);
    auto u64 = adopt(corvane_providers_contracts_value_uint64_new(G_MAXUINT64));
    // The unsigned getter gives the whole 18446744073709551615, where to_integer stops at
    // G_MAXINT64.
    EXPECT_EQ(corvane_providers_contracts_value_uint64_get_uint64(u64.get()), G_MAXUINT64);
}

// A 16-bit value never cuts a wider number to its low bits: the property refuses it and keeps the content.
TEST(IntegerValues, SixteenBitPropertyRefusesWiderNumbers) {
    auto i16 = adopt(G_OBJECT(corvane_providers_contracts_value_int16_new(7)));
    auto u16 = adopt(G_OBJECT(corvane_providers_contracts_value_uint16_new(7)));
    // The first two rows share one object, so the second starts from the 32767 left by the first
    // and not from 7. Cut to 16 bits, 70000 would be 4464 and -32769 would be 32767.
    struct { GObject* v; GType type; gint64 wide; gint64 top; const char* top_text; } cases[] = {
        {i16.get(), G_TYPE_INT, 70000, 32767, "32767"},
        {i16.get(), G_TYPE_INT, -32769, -32768, "-32768"},
        {u16.get(), G_TYPE_UINT, 70000, 65535, "65535"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.wide);
        Value before;
        g_value_init(&before, c.type);
        g_object_get_property(c.v, "itsvalue", &before);
        std::string before_text = text_of(c.v);
        NotifyCount notes(c.v);

        Value wide;
        g_value_init(&wide, c.type);
        if (c.type == G_TYPE_INT) g_value_set_int(&wide, int(c.wide));
        else g_value_set_uint(&wide, guint(c.wide));
        std::string warning;
        // GObject reports a refused property value as a warning, which this handler catches for
        // the check below. The string travels as user data, because a lambda with captures cannot
        // become a C function pointer.
        guint handler = g_log_set_handler("GLib-GObject", G_LOG_LEVEL_WARNING,
            [](const gchar*, GLogLevelFlags, const gchar* message, gpointer out) {
                *static_cast<std::string*>(out) = message;
            }, &warning);
        g_object_set_property(c.v, "itsvalue", &wide);
        // Removed at once, since the handler writes to a string that ends with this round.
        g_log_remove_handler("GLib-GObject", handler);
        EXPECT_NE(warning.find("out of range for property 'itsvalue'"), std::string::npos) << warning;
        EXPECT_EQ(text_of(c.v), before_text);
        // In the second row the text alone cannot tell a refusal from a cut: -32769 cut to 16 bits
        // is the 32767 already held. A stored value would have notified, so the count has to stay
        // at zero.
        EXPECT_EQ(notes.count, 0);

        Value top;
        g_value_init(&top, c.type);
        if (c.type == G_TYPE_INT) g_value_set_int(&top, int(c.top));
        else g_value_set_uint(&top, guint(c.top));
        // The outermost number that fits is still taken, so the range check has to include its own
        // ends.
        g_object_set_property(c.v, "itsvalue", &top);
        EXPECT_EQ(text_of(c.v), c.top_text);
        EXPECT_EQ(notes.count, 1);
    }
}

// The numbers are compared exactly, with no tolerance, because none of these conversions may round
// the stored content.
TEST(NumericValues, EveryClass) {
    struct Case {
        const char* cls;
        gpointer value;
        const char* name;
        int kind;
        const char* text;
        GType gtype;
        double number;  // to_double, the GValue and "itsvalue" all read this
        std::function<void(gpointer)> change;
    };
    // No row starts from 2, so storing it is bound to change the clone's text.
    auto set_double = [](gpointer v) { corvane_providers_contracts_value_double_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DOUBLE(v), 2); };
    auto set_float = [](gpointer v) { corvane_providers_contracts_value_float_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_FLOAT(v), 2); };
    auto set_money = [](gpointer v) { corvane_providers_contracts_value_money_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(v), 2); };
    auto set_decimal = [](gpointer v) { corvane_providers_contracts_value_decimal_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DECIMAL(v), 2); };
    // Plain digits are expected even for 1e20, with no exponent. Six decimals do for 12.5, while
    // 0.1 + 0.2 is another double than 0.3 and needs seventeen. A float's text is judged at float
    // precision: "0.100000" already reads back as 0.1f, but 1.0000001f needs a seventh decimal.
    const Case cases[] = {
        {"ValueDouble", corvane_providers_contracts_value_double_new(1.5), "double", 17, "1.500000", G_TYPE_DOUBLE, 1.5, set_double},
        {"ValueDouble", corvane_providers_contracts_value_double_new(1e20), "double", 17, "100000000000000000000.000000",
         G_TYPE_DOUBLE, 1e20, set_double},
        // Six decimals are a minimum, not a cut: the text keeps what it takes to read the same number back.
        {"ValueDouble", corvane_providers_contracts_value_double_new(-0.0000001), "double", 17, "-0.0000001", G_TYPE_DOUBLE,
         -0.0000001, set_double},
        {"ValueDouble", corvane_providers_contracts_value_double_new(0.1 + 0.2), "double", 17, "0.30000000000000004",
         G_TYPE_DOUBLE, 0.1 + 0.2, set_double},
        {"ValueDouble", corvane_providers_contracts_value_double_new(-INFINITY), "double", 17, "-inf", G_TYPE_DOUBLE,
         -INFINITY, set_double},
        // The float reads back as the float, widened: not 0.1.
        {"ValueFloat", corvane_providers_contracts_value_float_new(0.1f), "float", 16, "0.100000", G_TYPE_FLOAT,
         0.10000000149011612, set_float},
        {"ValueFloat", corvane_providers_contracts_value_float_new(1.0000001f), "float", 16, "1.0000001", G_TYPE_FLOAT,
         double(1.0000001f), set_float},
        {"ValueMoney", corvane_providers_contracts_value_money_new(12.5), "money", 14, "12.500000", G_TYPE_DOUBLE, 12.5, set_money},
        {"ValueMoney", corvane_providers_contracts_value_money_new(123456789012.07), "money", 14, "123456789012.070000",
         G_TYPE_DOUBLE, 123456789012.07, set_money},
        {"ValueDecimal", corvane_providers_contracts_value_decimal_new(3.25), "decimal", 15, "3.250000", G_TYPE_DOUBLE, 3.25,
         set_decimal},
        {"ValueDecimal", corvane_providers_contracts_value_decimal_new(1234567.8901234), "decimal", 15, "1234567.8901234",
         G_TYPE_DOUBLE, 1234567.8901234, set_decimal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.text);
        auto held = adopt(G_OBJECT(c.value));
        check_common(c.cls, c.value, c.name, c.kind, c.text, c.change);

        Value gv;
        corvane_providers_contracts_ivalue_to_value(CORVANE_PROVIDERS_CONTRACTS_IVALUE(c.value), &gv);
        // A float stays G_TYPE_FLOAT in the GValue; gvalue_double widens it for the comparison.
        EXPECT_EQ(G_VALUE_TYPE(&gv.v), c.gtype);
        EXPECT_EQ(gvalue_double(&gv.v), c.number);
        Value prop;
        g_value_init(&prop, c.gtype);
        g_object_get_property(G_OBJECT(c.value), "itsvalue", &prop);
        EXPECT_EQ(gvalue_double(&prop.v), c.number);

        ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_INUMERIC(c.value));
        EXPECT_EQ(corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(c.value)), c.number);
        EXPECT_FALSE(CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(c.value));
    }
    // Not-a-number is a content like any other, also through the property.
    auto d = adopt(corvane_providers_contracts_value_double_new(0));
    // This cannot be a table row: not-a-number is unequal to itself, so EXPECT_EQ would fail on
    // the right answer.
    g_object_set(d.get(), "itsvalue", NAN, nullptr);
    EXPECT_TRUE(std::isnan(corvane_providers_contracts_value_double_get_itsvalue(d.get())));
    EXPECT_EQ(text_of(d.get()), "nan");
    // A property range that ended at G_MAXDOUBLE would clamp or refuse this; the text "inf" shows
    // that it arrives whole.
    g_object_set(d.get(), "itsvalue", INFINITY, nullptr);
    EXPECT_EQ(text_of(d.get()), "inf");
    // The integer values are not numeric ones.
    auto i = adopt(corvane_providers_contracts_value_int32_new(1));
    EXPECT_FALSE(CORVANE_PROVIDERS_CONTRACTS_IS_INUMERIC(i.get()));
}
