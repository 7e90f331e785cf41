/*
 * Pins down how a kind number and a text become a value, on two paths. The factory is lenient: it
 * reads what it can, supplies defaults when there is no text, and answers a number out of range or
 * a bad date with an error value. Typed text is strict: it is taken whole, or refused with a null
 * result. Tables of cases drive both paths and compare class, text and often a clone. Further
 * tests cover the table model, whose cells come from the factory, and the functions that read and
 * write amounts of money.
 */
#include <gtest/gtest.h>

#include <string>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/iresult.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/inumeric.hpp"
#include "Providers/Contracts/value_error.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_time_span.hpp"

using namespace corvane;

namespace {

using Kind = CorvaneProvidersContractsDataType;
// Lets the case tables write kinds as plain numbers; the cast itself checks nothing.
constexpr Kind K(int n) { return Kind(n); }

// The caller owns the value the factory returns, so it is adopted without taking a further
// reference.
Ref<CorvaneProvidersContractsIValue> make(Kind kind, const char* text) {
    return adopt(corvane_providers_contracts_ivalue_factory(kind, text));
}

std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v)));
    // Null and empty texts must stay distinct here, since many of the defaults below are expected
    // to be empty.
    return s ? s.get() : "<null>";
}

// Uses the local calendar day, because the default dates are compared with it; a UTC day would
// differ for part of the day in most zones.
std::string today() {
    GDateTime* now = g_date_time_new_now_local();
    CString s(g_date_time_format(now, "%Y-%m-%d"));
    g_date_time_unref(now);
    return s.get();
}

struct Case {
    int kind;
    const char* text;  // nullptr: no text
    const char* type;  // class name without the CorvaneProvidersContracts prefix
    const char* shown; // to_string of the result
};

// A failed ASSERT in this helper leaves only the helper, so a caller's loop still goes on to its
// next case.
void check(const Case& c) {
    auto value = make(K(c.kind), c.text);
    // Has to come before the type name is read, which would dereference a null value.
    ASSERT_TRUE(value) << "kind " << c.kind;
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text " << (c.text ? c.text : "(none)"));
    EXPECT_EQ(std::string(G_OBJECT_TYPE_NAME(value.get())), std::string("CorvaneProvidersContracts") + c.type);
    EXPECT_EQ(text_of(value.get()), c.shown);
}

}  // namespace

TEST(ValueFactory, IntegersAndBooleans) {
    // Only the exact text "true" is true here; "True", "1" and "yes" are all false. A number is
    // read from the front and the rest dropped, so "12abc" gives 12 and "abc" gives 0. The signed
    // kinds up to 32 bits read decimal digits, while the others shown also follow a prefix: "0x1F"
    // is 1*16+15 = 31 and "010" is octal 8.
    const Case cases[] = {
        {2, "true", "ValueBoolean", "true"},
        {2, "True", "ValueBoolean", "false"},
        {2, "1", "ValueBoolean", "false"},
        {2, "yes", "ValueBoolean", "false"},
        {2, "", "ValueBoolean", "false"},
        {2, nullptr, "ValueBoolean", "false"},
        {5, "12abc", "ValueInt32", "12"},
        {5, "abc", "ValueInt32", "0"},
        {5, "  -7", "ValueInt32", "-7"},
        {5, "0x10", "ValueInt32", "0"},  // int8..int32 read decimal digits only
        {5, nullptr, "ValueInt32", "0"},
        {5, "2147483647", "ValueInt32", "2147483647"},
        {3, "-128", "ValueInt8", "-128"},
        {3, "127", "ValueInt8", "127"},
        {4, "-32768", "ValueInt16", "-32768"},
        {6, "-9223372036854775808", "ValueInt64", "-9223372036854775808"},
        {6, "0x1F", "ValueInt64", "31"},
        {7, "0xff", "ValueUInt8", "255"},
        {8, "65535", "ValueUInt16", "65535"},
        {9, "0x10", "ValueUInt32", "16"},
        {9, "010", "ValueUInt32", "8"},
        {9, "-0", "ValueUInt32", "0"},
        {9, "4294967295", "ValueUInt32", "4294967295"},
        {10, "18446744073709551615", "ValueUInt64", "18446744073709551615"},
        {10, nullptr, "ValueUInt64", "0"},
    };
    for (auto& c : cases) check(c);
}

TEST(ValueFactory, OutOfRangeNumbersAreRefusedNotWrapped) {
    // Most of these lie just past a limit, such as 256 for an unsigned byte or -129 for a signed
    // one. A minus sign is refused for the unsigned kinds, where a plain C conversion would wrap
    // -1 to the largest number. "0x10000000000000000" is 2 to the 64th, one more than 64 bits can
    // hold, and "1e39" is beyond a float though not beyond a double.
    const std::pair<int, const char*> cases[] = {
        {3, "300"}, {3, "200"}, {3, "-129"}, {4, "70000"}, {5, "2147483648"}, {5, "99999999999999999999"},
        {6, "9223372036854775808"}, {7, "256"}, {7, "-1"}, {8, "65536"}, {9, "-1"}, {9, "4294967296"},
        {10, "18446744073709551616"}, {10, "-1"}, {21, "0x10000000000000000"},
        {16, "1e39"}, {17, "1e400"}, {14, "-1e400"}, {15, "1e400"},
    };
    for (auto& [kind, text] : cases) {
        auto value = make(K(kind), text);
        // The factory reports failure as a value of the error class and not as null, so the class
        // is what has to be tested.
        ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_ERROR(value.get())) << kind << " " << text << " gave " << text_of(value.get());
        CString nick(corvane_providers_contracts_data_type_to_string(K(kind)));
        // The error's text is its code, a colon and the message, which quotes the text exactly as
        // given. 22003 is the SQL state for a numeric value out of range.
        EXPECT_EQ(text_of(value.get()), std::string("22003:value \"") + text + "\" is out of range for type " + nick.get());
    }
}

TEST(ValueFactory, FractionalNumbersKeepTheirKindAndDigits) {
    // At least six decimals are shown, so "1.5" becomes "1.500000", and more appear when the
    // double needs them. Single precision would have turned 12345678.91 into 12345679.
    const Case cases[] = {
        {14, "12345678.91", "ValueMoney", "12345678.910000"},  // not rounded through single precision
        {14, "1.5", "ValueMoney", "1.500000"},
        {14, nullptr, "ValueMoney", "0.000000"},
        {15, "3.25", "ValueDecimal", "3.250000"},
        {15, "0.12345678901234567890", "ValueDecimal", "0.12345678901234568"},  // as near as a double gets
        {15, nullptr, "ValueDecimal", "0.000000"},
        {16, "1.5", "ValueFloat", "1.500000"},
        {17, "1.5", "ValueDouble", "1.500000"},
        {17, "abc", "ValueDouble", "0.000000"},
        {17, "1e-400", "ValueDouble", "0.000000"},  // too small is zero, not an error
    };
    for (auto& c : cases) check(c);
    auto decimal = make(K(15), "1234567890.12");
    // A decimal must report its own kind even though its digits are limited to those of a double.
    EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(decimal.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL);
}

TEST(ValueFactory, DatesAndTimesKeepWhatWasTyped) {
    // A zone in the text is dropped without converting the clock time: 10:20:30+02:00 stays
    // 10:20:30 and does not become 08:20:30. The date kind leaves out the time of day, the
    // date-time kind fills a missing one with midnight, and the time kind does the same when it
    // gets a bare date.
    const Case cases[] = {
        {18, "2024-03-05", "ValueDate", "2024-03-05"},
        {18, " 2024-03-05 ", "ValueDate", "2024-03-05"},
        {18, "20240305", "ValueDate", "2024-03-05"},
        {18, "2024-03-05T10:20:30", "ValueDate", "2024-03-05"},
        {18, "2024-03-05 23:30:00+14:00", "ValueDate", "2024-03-05"},
        {20, "2024-03-05T10:20:30", "ValueDateTime", "2024-03-05 10:20:30"},
        {20, "2024-03-05 10:20", "ValueDateTime", "2024-03-05 10:20:00"},
        {20, "2024-03-05", "ValueDateTime", "2024-03-05 00:00:00"},
        {20, "2024-03-05T10:20:30+02:00", "ValueDateTime", "2024-03-05 10:20:30"},
        {22, "2024-03-05 10:20:30.123456+00", "ValueDateTime", "2024-03-05 10:20:30.123456"},
        {19, "2024-05-01T13:45:30.25", "ValueTime", "13:45:30.25"},
        {19, "13:45:30.25", "ValueTime", "13:45:30.25"},
        {19, "9:05", "ValueTime", "09:05:00"},
        {19, "23:59:59+05:30", "ValueTime", "23:59:59"},
        {19, "2024-05-01", "ValueTime", "00:00:00"},
    };
    for (auto& c : cases) check(c);

    // The fraction of a second is kept, and shown.
    auto time = make(K(19), "13:45:30.25");
    // The date-time is only borrowed from the value, so it is not released here and must not be
    // used once the value is gone.
    GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(time.get()));
    ASSERT_NE(held, nullptr);
    // This GLib call returns the seconds together with their fraction, which makes it a direct
    // check that .25 was not lost on parsing.
    EXPECT_DOUBLE_EQ(g_date_time_get_seconds(held), 30.25);
}

TEST(ValueFactory, TextsThatAreNoDateOrTimeAreRefused) {
    // The date kind discards the time of day but still checks it, so "2024-03-05 25:00" fails. An
    // empty text is refused too, unlike a missing one, which yields the current date. "24:00" is
    // an error on this path, although typed text accepts it for a time.
    const std::pair<int, const char*> cases[] = {
        {18, "tomorrow"}, {18, ""}, {18, "2023-02-29"}, {18, "13:45"}, {18, "2024-03-05 25:00"},
        {20, "13:45:00"}, {20, "infinity"}, {22, "2024-13-01 00:00:00"},
        {19, "24:00"}, {19, "12:60"}, {19, "noon"}, {19, ""},
    };
    for (auto& [kind, text] : cases) {
        auto value = make(K(kind), text);
        ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_ERROR(value.get())) << kind << " '" << text << "' gave " << text_of(value.get());
        CString nick(corvane_providers_contracts_data_type_to_string(K(kind)));
        // 22007 is the SQL state for an invalid date-time format. It keeps texts that cannot be
        // read apart from the numbers that are out of range, which carry 22003.
        EXPECT_EQ(text_of(value.get()), std::string("22007:invalid input syntax for type ") + nick.get() + ": \"" + text + "\"");
    }
}

// A text typed into a cell is taken only when its column's kind reads all of it; any other text is
// refused with the reason in words, never turned into another value.
TEST(ValueFactory, TypedTextsAreTakenWholeOrRefused) {
    struct Typed {
        int kind;
        const char* text;
        const char* shown;    // the value's text, or nullptr when refused
        // Searched for inside the message, so a case need only give the part that sets its reason
        // apart.
        const char* because;  // a part of the refusal
    };
    // Much that the factory accepts is refused here: "7x" is no longer 7, and "0x10" is not a
    // whole number. Accepted numbers keep their spelling, so "1.5" is not padded to six decimals.
    // A boolean may be cut short as long as it fits one word only: "of" can only begin "off", but
    // "o" could also begin "on".
    const Typed cases[] = {
        {5, "42", "42", nullptr},
        {5, " -7 ", "-7", nullptr},
        {5, "abc", nullptr, "“abc” is not a whole number"},
        {5, "7x", nullptr, "“7x” is not a whole number"},
        {5, "1.0", nullptr, "is not a whole number"},
        {5, "2024-06-01 13:00:00", nullptr, "is not a whole number"},
        {5, "", nullptr, "“” is not a whole number"},
        {5, "2147483648", nullptr, "outside the range this column holds (-2147483648 to 2147483647)"},
        {4, "-32769", nullptr, "(-32768 to 32767)"},
        {6, "-9223372036854775808", "-9223372036854775808", nullptr},
        {6, "9223372036854775808", nullptr, "outside the range"},
        {6, "99999999999999999999999", nullptr, "outside the range"},
        {6, "0x10", nullptr, "is not a whole number"},
        {10, "-1", nullptr, "(0 to 18446744073709551615)"},
        {17, "1.5", "1.5", nullptr},
        {17, "1,5", nullptr, "“1,5” is not a number"},
        {17, "-1.5e-3", "-1.5e-3", nullptr},
        {17, "NaN", "NaN", nullptr},
        {17, "-Infinity", "-Infinity", nullptr},
        {17, "abc", nullptr, "is not a number"},
        {15, "12345678901234567890.0123456789", "12345678901234567890.0123456789", nullptr},
        {16, ".5", ".5", nullptr},
        {14, "$1,000.50", "1000.50", nullptr},  // both kinds of mark: the last one is the decimal mark
        {14, "0.125", nullptr, "more decimals than the currency holds (2)"},  // 125 where the point groups thousands
        {14, "1,234", nullptr, "as a decimal amount or as thousands"},
        {2, "t", "true", nullptr},
        {2, " YES ", "true", nullptr},
        {2, "On", "true", nullptr},
        {2, "1", "true", nullptr},
        {2, "tru", "true", nullptr},
        {2, "f", "false", nullptr},
        {2, "No", "false", nullptr},
        {2, "off", "false", nullptr},
        {2, "of", "false", nullptr},
        {2, "0", "false", nullptr},
        {2, "maybe", nullptr, "“maybe” is neither true nor false"},
        {2, "o", nullptr, "neither true nor false"},
        {2, "truee", nullptr, "neither true nor false"},
        {18, "2024-06-01", "2024-06-01", nullptr},
        {18, "2024-02-30", nullptr, "“2024-02-30” is not a date"},
        {18, "tomorrow", nullptr, "is not a date"},
        {22, "2024-05-02 12:00:00.123456", "2024-05-02 12:00:00.123456", nullptr},
        {22, "2024-05-02T12:00:00+02:00", "2024-05-02 12:00:00+02", nullptr},
        {22, "13:00", nullptr, "is not a date and time"},
        {20, "2024-06-01 25:00", nullptr, "is not a date and time"},
        {19, "13:45:30.25", "13:45:30.25", nullptr},
        {19, "noon", nullptr, "is not a time of day"},
        {23, "7x", "7x", nullptr},
        {26, "not-a-uuid", "not-a-uuid", nullptr},  // the server judges a uuid
        {27, "{\"a\": 1", "{\"a\": 1", nullptr},
        {32, "2 days", "2 days", nullptr},             // an interval, an address: as typed
        {11, "happy", "happy", nullptr},
        {35, "{1,2}", "{1,2}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text '" << c.text << "'");
        Error error;
        // The third argument is the value being replaced; null means there is none to take into
        // account.
        auto value = adopt(corvane_providers_contracts_ivalue_from_typed_text(K(c.kind), c.text, nullptr, error.out()));
        if (c.shown) {
            ASSERT_TRUE(value) << (error ? error->message : "");
            EXPECT_EQ(text_of(value.get()), c.shown);
            // Unlike the factory, this path must not hide a refusal in an error value.
            EXPECT_FALSE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_ERROR(value.get()));
        } else {
            // The streamed text is evaluated only when the check fails, so text_of does not run on
            // the null that a proper refusal returns.
            EXPECT_FALSE(value) << text_of(value.get());
            ASSERT_TRUE(error);
            EXPECT_NE(std::string(error->message).find(c.because), std::string::npos) << error->message;
        }
    }
    // A number keeps every digit typed; its numeric reading is the double nearest to it.
    auto exact = adopt(corvane_providers_contracts_ivalue_from_typed_text(K(17), "0.1000000000000000000001", nullptr, nullptr));
    // The digits after 0.1 are far below what a double can tell apart, so the numeric reading is
    // simply 0.1.
    EXPECT_DOUBLE_EQ(corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(exact.get())), 0.1);
    auto copy = adopt(corvane_providers_contracts_ivalue_clone(exact.get()));
    // The clone has to copy the text held, because one rebuilt from the double would have lost the
    // last digits.
    EXPECT_EQ(text_of(copy.get()), "0.1000000000000000000001");
    // A moment typed without a zone is that wall-clock time in the session's zone, whatever the zone
    // of the value it replaces: its zone is not named (its text for the server has no offset). One
    // typed with its zone keeps it.
    GTimeZone* plus2 = g_time_zone_new_identifier("+02:00");
    GDateTime* was = g_date_time_new(plus2, 2024, 1, 1, 12, 0, 0.123456);
    // Every case below is typed over this value, whose zone is +02:00. A text without a zone must
    // not pick that zone up as its own.
    auto replaced = adopt(corvane_providers_contracts_value_date_time_new_datetime(was));
    corvane_providers_contracts_value_date_time_set_itsvalue(replaced.get(), was);
    struct Moment {
        int kind;
        const char* text;
        // Whether the typed text itself gave a zone, which decides if the shown text ends with an
        // offset.
        bool named;
        const char* shown;
    };
    for (const Moment& m : {Moment{22, "2024-07-02 12:00:00.123456", false, "2024-07-02 12:00:00.123456"},
                            Moment{22, "2024-07-02", false, "2024-07-02 00:00:00"},
                            Moment{22, "2024-07-02 12:00:00+05:30", true, "2024-07-02 12:00:00+05:30"},
                            Moment{19, "13:45:30.25", false, "13:45:30.25"},
                            Moment{19, "13:45:30.25+02", true, "13:45:30.25+02"}}) {
        SCOPED_TRACE(m.text);
        auto typed = adopt(corvane_providers_contracts_ivalue_from_typed_text(K(m.kind), m.text,
                                                                             CORVANE_PROVIDERS_CONTRACTS_IVALUE(replaced.get()), nullptr));
        ASSERT_TRUE(typed);
        auto* moment = CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(typed.get());
        // The flag is a gboolean, an int, so it is converted before being compared with a bool.
        EXPECT_EQ(bool(corvane_providers_contracts_value_date_time_get_zone_named(moment)), m.named);
        EXPECT_EQ(text_of(typed.get()), m.shown);
        // A copy says the same of its zone; without one it holds the same wall-clock time.
        auto copy = adopt(corvane_providers_contracts_ivalue_clone(typed.get()));
        if (!m.named) {
            EXPECT_EQ(text_of(copy.get()), m.shown);
        }
        EXPECT_EQ(bool(corvane_providers_contracts_value_date_time_get_zone_named(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(copy.get()))),
                  m.named);
    }
    // Both came from GLib constructors that hand over a reference, so the test releases its own
    // once the loop no longer needs the value built from them.
    g_date_time_unref(was);
    g_time_zone_unref(plus2);
}

TEST(ValueFactory, DefaultsWithoutText) {
    // The string returned by today() is a temporary that lives to the end of this full expression,
    // so its pointer stays valid for the whole check.
    check({18, nullptr, "ValueDate", today().c_str()});
    auto now = make(K(20), nullptr);
    // Only the ten characters of the date are compared, because the clock moves on between the two
    // calls.
    EXPECT_EQ(text_of(now.get()).substr(0, 10), today());
    auto time = make(K(19), nullptr);
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(time.get()), "CorvaneProvidersContractsValueTime");
    // The default time depends on the clock, so the test asks only that there is one.
    EXPECT_NE(text_of(time.get()), "(NULL)");
    // With no text these kinds stay empty. Nothing is invented for them, in contrast to the date
    // and time kinds above, which take the current moment.
    const Case cases[] = {
        {1, nullptr, "ValueNull", ""},
        {23, nullptr, "ValueString", ""},
        {26, nullptr, "ValueUuid", ""},  // not a random identifier
        {27, nullptr, "ValueJson", ""},
        {30, nullptr, "ValueBinary", ""},
        {25, nullptr, "ValueXml", ""},
        {32, nullptr, "ValueObject", ""},
    };
    for (auto& c : cases) check(c);
}

TEST(ValueFactory, TextKindsAndTheRest) {
    // Kinds without a class of their own in the factory, 0, 11 and 40 among them, come back as
    // ValueXml with the text untouched. Kinds 1 and 32 ignore the text altogether and show an
    // empty one.
    const Case cases[] = {
        {1, "anything", "ValueNull", ""},
        {23, "abc", "ValueString", "abc"},
        {26, "not-a-uuid", "ValueUuid", "not-a-uuid"},
        {27, "{\"a\": 1}", "ValueJson", "{\"a\": 1}"},
        {32, "ignored", "ValueObject", ""},
        {0, "u", "ValueXml", "u"},
        {11, "red", "ValueXml", "red"},
        {13, "a,b", "ValueXml", "a,b"},
        {24, "wide", "ValueXml", "wide"},
        {28, "POINT(1 2)", "ValueXml", "POINT(1 2)"},
        {36, "e", "ValueXml", "e"},
        {40, "beyond", "ValueXml", "beyond"},
    };
    for (auto& c : cases) check(c);

    auto span = make(K(21), "0x10");
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(span.get()), "CorvaneProvidersContractsValueTimeSpan");
    gint64 us = 0;
    // The property is 64 bits wide and is written through a varargs pointer, so the variable must
    // be a gint64; a narrower one would be overrun.
    g_object_get(span.get(), "itsvalue", &us, nullptr);
    EXPECT_EQ(us, 16);

    // The text is taken as raw bytes and not as hexadecimal: 'A' is 0x41 and 'B' is 0x42, which
    // gives "4142". Read as hex digits, "AB" would have been a single byte.
    for (int kind : {30, 31}) {
        auto bytes = make(K(kind), "AB");
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(bytes.get()), kind == 30 ? "CorvaneProvidersContractsValueBinary" : "CorvaneProvidersContractsValueBlob");
        CString hex(corvane_providers_contracts_value_binary_to_hexadecimal(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(bytes.get())));
        EXPECT_STREQ(hex.get(), "4142");
    }
}

// --- The table model's use of the factory --------------------------------------------------------

TEST(TableModel, TemplateAndCreateFillDefaultsPerColumn) {
    Kind kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                    CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 3));
    // The returned reference is dropped at once, and the row lives on because the table holds its
    // own. With one row present, the next position is 1 and cannot be confused with a default of
    // 0.
    adopt(corvane_providers_contracts_table_model_create(table.get(), nullptr));  // one row already there
    std::vector<std::tuple<guint, guint, guint>> changes;
    // Connected after the first row was added, so that row is not recorded. Each entry holds the
    // position, the number removed and the number added.
    on(table.get(), "items-changed", [&](GListModel*, guint p, guint r, guint a) { changes.emplace_back(p, r, a); });

    auto expect_defaults = [](CorvaneProvidersContractsRowModel* row) {
        EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
        // The loop below reads three cells, so a wrong count must stop the check here.
        ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(row)), 3u);
        const char* types[] = {"CorvaneProvidersContractsValueInt32", "CorvaneProvidersContractsValueString",
                               "CorvaneProvidersContractsValueDate"};
        std::string texts[] = {"0", "", today()};
        for (gint i = 0; i < 3; ++i) {
            // Reading a cell returns a reference that the caller owns, hence the adopt on each
            // pass.
            auto v = adopt(corvane_providers_contracts_row_model_get_value_at(row, i));
            EXPECT_STREQ(G_OBJECT_TYPE_NAME(v.get()), types[i]);
            EXPECT_EQ(text_of(v.get()), texts[i]);
        }
    };
    auto templ = adopt(corvane_providers_contracts_table_model_template(table.get()));
    expect_defaults(templ.get());
    // A template is a row with the same defaults that stays outside the table: the count is still
    // 1 and no change was signalled.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(table.get())), 1u);
    EXPECT_TRUE(changes.empty());

    gint position = -1;
    auto created = adopt(corvane_providers_contracts_table_model_create(table.get(), &position));
    expect_defaults(created.get());
    EXPECT_EQ(position, 1);
    // One row added at position 1 and none removed. A second entry, or one with another position,
    // would make a bound list view update wrongly.
    EXPECT_EQ(changes, (std::vector<std::tuple<guint, guint, guint>>{{1, 0, 1}}));
    EXPECT_EQ(G_OBJECT(created.get())->ref_count, 2u);  // ours and the table's
}

TEST(TableModel, BulkCellsWithoutMaterializerUseTheFactory) {
    Kind kinds[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE};
    auto table = adopt(corvane_providers_contracts_table_model_new_with_types(kinds, 2));
    // Each cell carries its own byte length and need not end where the string does. "42 and more"
    // with length 2 is just "42"; the factory, which reads numbers from the front, would give 42
    // either way, but the date needs all 10 bytes.
    dravon::CellSpan cells[] = {{"42 and more", 2}, {"2024-03-05", 10}};
    // Two cells for two columns make up one row.
    dravon::table_model_append_raw(table.get(), cells, 2);
    auto number = adopt(corvane_providers_contracts_table_model_get_value_at(table.get(), 0, 0));
    // The column comes before the row in this call: (1, 0) is the date in the only row.
    auto date = adopt(corvane_providers_contracts_table_model_get_value_at(table.get(), 1, 0));
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(number.get()), "CorvaneProvidersContractsValueInt64");
    EXPECT_EQ(text_of(number.get()), "42");  // only the appended bytes
    EXPECT_EQ(text_of(date.get()), "2024-03-05");
}

TEST(TableModel, IsAResultAndADataSetIsNot) {
    auto table = adopt(corvane_providers_contracts_table_model_new());
    auto set = adopt(corvane_providers_contracts_data_set_model_new());
    // The type alone decides this, so empty models are enough.
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_IRESULT(table.get()));
    EXPECT_FALSE(CORVANE_PROVIDERS_CONTRACTS_IS_IRESULT(set.get()));
}

namespace {

// One typed text with the text and class it should lead to; the last two fields are null when it
// is refused.
struct Kept {
    int kind;
    const char* text;
    const char* shown;  // nullptr: refused
    const char* type;   // the class made
};

// The text typed is taken as `shown`, a value of the class `type` whose copy shows the same, or refused.
void check_kept(const Kept& c) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text '" << c.text << "'");
    Error error;
    auto typed = adopt(corvane_providers_contracts_ivalue_from_typed_text(K(c.kind), c.text, nullptr, error.out()));
    if (!c.shown) {
        EXPECT_FALSE(typed) << text_of(typed.get());
        // A refusal leaves no value, so there is no class, text or clone to look at.
        return;
    }
    ASSERT_TRUE(typed) << (error ? error->message : "");
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(typed.get()), c.type);
    EXPECT_EQ(text_of(typed.get()), c.shown);
    auto copy = adopt(corvane_providers_contracts_ivalue_clone(typed.get()));
    // Comparing the clone with the same text shows that what was typed survives copying and not
    // only the first reading.
    EXPECT_EQ(text_of(copy.get()), c.shown);
}

}  // namespace

// Moments the server takes that no GLib date-time holds (infinity, before the common era, the end of
// a day) typed are kept as their text for the server; other texts are still refused.
TEST(ValuesLandAsStored, TypedMomentsThatOnlyTheServerHoldsAreKeptAsTheirText) {
    // The texts are trimmed and their words put in one form: " -Infinity " becomes "-infinity" and
    // "bc" becomes "BC". They are still checked as dates. There is no year 0, so 5 BC counts as
    // year -4 and has a 29 February, while 2024 BC counts as -2023 and has none. "24:00:00" is the
    // end of a day for the time kind alone, and one second more is refused.
    const Kept cases[] = {
        {22, "infinity", "infinity", "CorvaneProvidersContractsValueString"},
        {22, " -Infinity ", "-infinity", "CorvaneProvidersContractsValueString"},
        {20, "2024-01-01 10:00:00.5 bc", "2024-01-01 10:00:00.5 BC", "CorvaneProvidersContractsValueString"},
        {18, "infinity", "infinity", "CorvaneProvidersContractsValueString"},
        {18, "2024-01-01 BC", "2024-01-01 BC", "CorvaneProvidersContractsValueString"},
        {18, "0005-02-29 BC", "0005-02-29 BC", "CorvaneProvidersContractsValueString"},  // 5 BC is a leap year
        {18, "2024-02-29 BC", nullptr, nullptr},                                        // 2024 BC is not
        {18, "0000-01-01 BC", nullptr, nullptr},
        {18, "2024-13-01 BC", nullptr, nullptr},
        {18, "BC", nullptr, nullptr},
        {22, "2024-01-01 25:00:00 BC", nullptr, nullptr},
        {19, "24:00:00", "24:00:00", "CorvaneProvidersContractsValueString"},
        {19, "24:00", "24:00", "CorvaneProvidersContractsValueString"},
        {19, "24:00:00.000", "24:00:00.000", "CorvaneProvidersContractsValueString"},
        {19, "24:00:01", nullptr, nullptr},
        {19, "infinity", nullptr, nullptr},
        {22, "24:00:00", nullptr, nullptr},
        {22, "infinityx", nullptr, nullptr},
    };
    for (const auto& c : cases) check_kept(c);
}

// An amount of money typed keeps every digit, and its copy too; the double is only its nearest number.
TEST(ValuesLandAsStored, ATypedAmountOfMoneyKeepsEveryDigit) {
    // The sign is kept, while currency signs and thousands marks are dropped: "-$1,234.56" becomes
    // "-1234.56". "+.5" gains a leading zero and "12." loses its bare point. "1.234" could be 1234
    // or a fraction and is refused, but with a euro sign it is passed on as written, in a
    // ValueXml.
    const Kept cases[] = {
        {14, "92233720368547758.07", "92233720368547758.07", "CorvaneProvidersContractsValueMoney"},
        {14, " -1234.56 ", "-1234.56", "CorvaneProvidersContractsValueMoney"},
        {14, "+.5", "0.5", "CorvaneProvidersContractsValueMoney"},
        {14, "12.", "12", "CorvaneProvidersContractsValueMoney"},
        {14, "-$1,234.56", "-1234.56", "CorvaneProvidersContractsValueMoney"},
        {14, "-1.234,56 €", "-1234.56", "CorvaneProvidersContractsValueMoney"},
        {14, "1.234 €", "1.234 €", "CorvaneProvidersContractsValueXml"},  // one locale's own form: the server reads it
        {14, "1.234", nullptr, nullptr},
    };
    for (const auto& c : cases) check_kept(c);
    auto amount = adopt(corvane_providers_contracts_ivalue_from_typed_text(K(14), "92233720368547758.07", nullptr, nullptr));
    // Doubles of this size are 16 apart, so the nearest one is 92233720368547760. Exact equality
    // still holds, because the literal on the right is rounded the same way.
    EXPECT_EQ(corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(amount.get())), 92233720368547758.07);
}

// An amount the server wrote is read with the decimals of the session's currency, so that a point or
// a comma never makes it another amount; a plain amount goes back written with the session's own
// decimal mark, one by one in an array; an amount typed is read so that it can never be two amounts.
TEST(ValuesCrossText, AmountsAreReadWithTheSessionsDecimalsAndWrittenWithItsMark) {
    // An amount as displayed, the number of decimals its currency has, and the plain amount
    // expected.
    struct Read {
        const char* shown;
        int scale;
        const char* amount;
    };
    // The number of decimals settles what a lone mark means: "1.234" is 1234 with none and 1.234
    // with three. The currency sign may stand before or after the digits, and an amount that is
    // already plain passes through unchanged.
    for (const Read& r : {Read{"1.234,56 €", 2, "1234.56"}, Read{"-0,01 €", 2, "-0.01"}, Read{"$1,234.56", 2, "1234.56"},
                          Read{"¥1,234", 0, "1234"}, Read{"1.234", 0, "1234"}, Read{"1.234", 3, "1.234"}, Read{"BD 1,234.567", 3, "1234.567"},
                          Read{"-1234.56", 2, "-1234.56"}}) {
        SCOPED_TRACE(r.shown);
        EXPECT_EQ(corvane::values::money_amount(r.shown, r.scale), r.amount);
    }
    // The quotes go once the comma inside an element is gone, and NULL stays a bare word and not
    // an amount.
    EXPECT_EQ(corvane::values::money_array_amounts("{\"1.234,56 €\",NULL,\"-0,50 €\"}", 2), "{1234.56,NULL,-0.50}");
    // Nested braces are kept, so an array of several dimensions keeps its shape.
    EXPECT_EQ(corvane::values::money_array_amounts("{{\"1,00 €\"},{\"2,00 €\"}}", 2), "{{1.00},{2.00}}");
    EXPECT_EQ(corvane::values::money_input("-1234.56", ','), "-1234,56");
    // With a comma as decimal mark each amount has to be quoted, or the comma would split it into
    // two elements. With a point, as in the next check, no quotes are needed.
    EXPECT_EQ(corvane::values::money_array_input("{1234.56,NULL}", ','), "{\"1234,56\",NULL}");
    EXPECT_EQ(corvane::values::money_array_input("{1234.56}", '.'), "{1234.56}");

    struct Typed {
        const char* text;
        int scale;
        corvane::values::TypedAmount how;
        const char* amount;
    };
    using T = corvane::values::TypedAmount;
    // A single mark before three digits is refused with two decimals, as "1.234" might be a
    // fraction or 1234; with three decimals it can be read. A repeated mark can only separate
    // thousands, so "1,234,567" is clear. Brackets around an amount make it negative. "1.234 €" is
    // left for the server, with neither an amount nor a reason.
    for (const Typed& t : {Typed{"0.125", -1, T::Refused, ""}, Typed{"0.005", 2, T::Refused, ""}, Typed{"1.234", 2, T::Refused, ""},
                           Typed{"1.234", 3, T::Amount, "1.234"}, Typed{"1,5", 2, T::Amount, "1.5"}, Typed{"1,234", 2, T::Refused, ""},
                           Typed{"1,234,567", 2, T::Amount, "1234567"}, Typed{"1.234.567,8", 2, T::Amount, "1234567.8"},
                           Typed{"(1,234.56)", 2, T::Amount, "-1234.56"}, Typed{"1.23.4", 2, T::Refused, ""}, Typed{"12,50 €", 2, T::Amount, "12.50"},
                           Typed{"1.234 €", 2, T::Server, ""}, Typed{"abc", 2, T::Refused, ""}, Typed{"1.5", 0, T::Refused, ""}}) {
        SCOPED_TRACE(t.text);
        // Declared inside the loop so that each case starts with empty strings; otherwise a reason
        // left by an earlier refusal would fail the next check.
        std::string amount, reason;
        EXPECT_EQ(corvane::values::typed_amount(t.text, t.scale, amount, reason), t.how);
        EXPECT_EQ(amount, t.amount);
        // A reason is given exactly when the text is refused; leaving it to the server is not a
        // refusal.
        EXPECT_EQ(reason.empty(), t.how != T::Refused) << reason;
    }
    std::string amounts, reason;
    // The blank after the comma is not part of the element and is gone from the result.
    EXPECT_TRUE(corvane::values::typed_amount_array("{1234.56, 0.01,NULL}", -1, amounts, reason)) << reason;
    EXPECT_EQ(amounts, "{1234.56,0.01,NULL}");
    // One ambiguous element is enough to refuse the whole array.
    EXPECT_FALSE(corvane::values::typed_amount_array("{1.234}", -1, amounts, reason));
    EXPECT_NE(reason, "");
    // A lone amount without braces is not an array, even though it would be fine as a single
    // amount.
    EXPECT_FALSE(corvane::values::typed_amount_array("1234.56", -1, amounts, reason));
}

// A moment whose zone's offset has seconds, as the server writes a timetz of such an offset and a
// timestamptz of a zone's local mean time ("+05:41:16" in Asia/Kathmandu before 1920), is read back
// as that same moment, typed or pasted, with or without the colons; a broken offset is still refused.
TEST(CopiesPasteBack, MomentsWhoseOffsetHasSecondsReadBackAsShown) {
    // The offset is checked apart from the text, so a value that merely repeats what was typed
    // would not pass.
    struct Case {
        int kind;
        const char* text;
        const char* shown;  // nullptr: refused
        gint64 offset;      // of the moment read, in seconds
    };
    // +05:41:16 is 5*3600 + 41*60 + 16 = 20476 seconds, and the negative case is -(30*60 + 15) =
    // -1815, with the sign applying to every part. The compact "+054116" is shown with colons. A
    // seconds part of one digit, or a fourth part, makes the whole text invalid.
    for (const Case& c : {Case{19, "06:30:00-00:30:15", "06:30:00-00:30:15", -(30 * 60 + 15)},
                          Case{22, "1883-06-01 17:41:16+05:41:16", "1883-06-01 17:41:16+05:41:16", 5 * 3600 + 41 * 60 + 16},
                          Case{22, "1883-06-01T17:41:16.5+054116", "1883-06-01 17:41:16.5+05:41:16", 5 * 3600 + 41 * 60 + 16},
                          Case{20, "1883-06-01 17:41:16+05:41:16", "1883-06-01 17:41:16+05:41:16", 5 * 3600 + 41 * 60 + 16},
                          Case{22, "1883-06-01 17:41:16+05:41:1", nullptr, 0}, Case{22, "1883-06-01 17:41:16+05:41:16:00", nullptr, 0}}) {
        SCOPED_TRACE(c.text);
        Error error;
        auto value = adopt(corvane_providers_contracts_ivalue_from_typed_text(K(c.kind), c.text, nullptr, error.out()));
        if (!c.shown) {
            EXPECT_FALSE(value) << text_of(value.get());
            // A refused text has no moment to compare, so the remaining checks are skipped.
            continue;
        }
        ASSERT_TRUE(value) << (error ? error->message : "");
        EXPECT_EQ(text_of(value.get()), c.shown);
        GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value.get()));
        ASSERT_TRUE(held);
        // GLib gives the offset in microseconds; dividing by the microseconds in one second makes
        // it comparable with the table.
        EXPECT_EQ(g_date_time_get_utc_offset(held) / G_TIME_SPAN_SECOND, c.offset);
    }
    // The value factory reads the same texts.
    auto made = adopt(corvane_providers_contracts_ivalue_factory(K(22), "1883-06-01 17:41:16+05:41:16"));
    // Guards the getter against a null result, so that a failure shows up in the assertion below
    // and not as a crash.
    GDateTime* held = made ? corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(made.get())) : nullptr;
    ASSERT_TRUE(held);
    // 17:41:16 less the offset of 05:41:16 is 12:00:00 UTC. Losing the offset's 16 seconds would
    // move the moment by as much, which the shown text alone might not reveal.
    EXPECT_EQ(g_date_time_to_unix(held), G_GINT64_CONSTANT(-2732356800)) << "1883-06-01 12:00:00 UTC";
}

// Blanks between groups of three digits (a space, U+00A0, U+202F) separate thousands where the
// session's money output groups digits with a blank, as fr_FR writes "1 234,50 €"; where it groups
// them with a mark, such a text is refused with the reason; where the format is not known it is the
// server's to read, as before.
TEST(CopiesPasteBack, BlanksGroupThousandsWhereTheSessionWritesThemSo) {
    using T = corvane::values::TypedAmount;
    // The French format groups with a narrow no-break space and the British one with a comma, both
    // with two decimals. The third is left at its defaults and stands for a session whose format
    // is not known.
    const corvane::values::MoneyFormat french{2, "\u202f"}, british{2, ","}, unknown{};
    struct Case {
        const char* text;
        const corvane::values::MoneyFormat* format;
        T how;
        const char* amount;
    };
    // A plain space or U+00A0 does as well as the U+202F the French format names. Groups after the
    // first need exactly three digits, so "12 34,50" and "1 234 56" are refused, as is "1 234,567"
    // with three decimals where two are held. A point may still be the decimal mark, as in "1
    // 234.5".
    for (const Case& c : {Case{"1 234,50", &french, T::Amount, "1234.50"}, Case{"1\u00a0234,50", &french, T::Amount, "1234.50"},
                          Case{"1\u202f234\u202f567,89 €", &french, T::Amount, "1234567.89"}, Case{"-12 345", &french, T::Amount, "-12345"},
                          Case{"1 234.5", &french, T::Amount, "1234.5"}, Case{"12 34,50", &french, T::Refused, ""},
                          Case{"1 234 56", &french, T::Refused, ""}, Case{"1,5 0", &french, T::Refused, ""},
                          Case{"1 234,567", &french, T::Refused, ""}, Case{"1 234,50", &british, T::Refused, ""},
                          Case{"1 234,50", &unknown, T::Server, ""}, Case{"12,345", &british, T::Refused, ""},
                          Case{"12.345", &british, T::Refused, ""}, Case{"1234.555", &british, T::Refused, ""}}) {
        SCOPED_TRACE(c.text);
        std::string amount, reason;
        // Streaming the reason shows why a text was refused when an amount was expected.
        EXPECT_EQ(corvane::values::typed_amount(c.text, *c.format, amount, reason), c.how) << reason;
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(reason.empty(), c.how != T::Refused) << reason;
    }
    std::string amounts, reason;
    // The element is quoted because its decimal comma would otherwise end it. The result uses a
    // point and has no blanks, so it needs no quotes.
    EXPECT_TRUE(corvane::values::typed_amount_array("{\"1 234,50\",NULL}", french, amounts, reason)) << reason;
    EXPECT_EQ(amounts, "{1234.50,NULL}");
}
