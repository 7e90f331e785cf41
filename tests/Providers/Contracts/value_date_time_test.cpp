/*
 * Checks the date-time, date, time and time span values: what text they print, what GValue they
 * give, how clones and the "itsvalue" property behave, and how the local time zone enters into it.
 * The two larger tests are tables whose rows carry a Make function rather than a finished value,
 * so each value is built inside the loop, with ScopedTz already in force. text_of() and
 * gvalue_text() then read it back as strings to compare with the row. A date or time built from
 * bad input is still an object; it holds nothing and prints "(NULL)".
 */
#include <gtest/gtest.h>

#include <functional>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_time_span.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::ScopedTz;

namespace {

using Make = std::function<gpointer()>;

// A null result from the call shows as "<null>", which cannot be confused with "(NULL)", the text
// of a value that holds nothing.
std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v)));
    return s ? s.get() : "<null>";
}

GDateTime* utc(int y, int mo, int d, int h, int mi, double s) { return g_date_time_new_utc(y, mo, d, h, mi, s); }

// Uses up the reference passed in, so a row can hand over a fresh utc(...) directly. The value
// stays usable after the unref. The constructor converts to the local zone: 10:20:30 UTC becomes
// 18:20:30 at UTC+8.
gpointer date_time_from(GDateTime* dt) {
    auto* v = corvane_providers_contracts_value_date_time_new_datetime(dt);
    g_date_time_unref(dt);
    return v;
}

// Also uses up dt. Unlike the date-time constructor, new_time shows the UTC time of day, whatever
// the zone of dt or the local zone.
gpointer time_from(GDateTime* dt) {
    auto* v = corvane_providers_contracts_value_time_new_time(dt);
    g_date_time_unref(dt);
    return v;
}

// The GValue of a value read back with the text pattern of its class ("(NULL)" when it holds nothing).
std::string gvalue_text(gpointer v) {
    Value gv;
    corvane_providers_contracts_ivalue_to_value(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v), &gv);
    // The type of the GValue picks the reading: a span arrives as a string, a date as a GDate, and
    // date-times and times both as a GDateTime.
    GType t = G_VALUE_TYPE(&gv.v);
    if (t == G_TYPE_STRING) return str_or(g_value_get_string(&gv.v), "<null>");
    if (t == G_TYPE_DATE) {
        auto* d = static_cast<GDate*>(g_value_get_boxed(&gv.v));
        if (!d) return "(NULL)";
        gchar buf[32];
        g_snprintf(buf, sizeof buf, "%04d-%02d-%02d", g_date_get_year(d), g_date_get_month(d), g_date_get_day(d));
        return buf;
    }
    auto* dt = static_cast<GDateTime*>(g_value_get_boxed(&gv.v));
    if (!dt) return "(NULL)";
    // Date-times and times share G_TYPE_DATE_TIME, so only the class of v tells which pattern
    // fits.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_TIME(v)) {
        CString s(g_date_time_format(dt, "%H:%M:%S"));
        return s.get();
    }
    CString rest(g_date_time_format(dt, "-%m-%d %H:%M:%S"));
    // The year is printed separately to pad it to four digits, so year 1 gives "0001"; the rest
    // already begins with the hyphen that joins the two.
    gchar year[16];
    g_snprintf(year, sizeof year, "%04d", g_date_time_get_year(dt));
    return year + std::string(rest.get());
}

// Looks at the type alone, which is set even when the value holds nothing: an invalid date still
// gives G_TYPE_DATE.
GType gvalue_type(gpointer v) {
    Value gv;
    corvane_providers_contracts_ivalue_to_value(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v), &gv);
    return G_VALUE_TYPE(&gv.v);
}

// Gives the value other content through its "itsvalue" setter.
void change(gpointer v) {
    // A span stores a plain number and needs its own setter. Dates and times go through the
    // date-time setter below, since both can be cast to that class.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_TIME_SPAN(v)) {
        corvane_providers_contracts_value_time_span_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_TIME_SPAN(v), 42);
        return;
    }
    GDateTime* other = utc(2001, 2, 3, 4, 5, 6);
    corvane_providers_contracts_value_date_time_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(v), other);
    g_date_time_unref(other);
}

}  // namespace

TEST(ValueDateTime, FamilyTable) {
    // With UTC as the local zone, converting to local changes nothing, so an original and its
    // clone can be compared with the same expected text. Zone effects are left to ZoneRules.
    ScopedTz tz("UTC");
    struct Row {
        const char* what;
        Make make;
        GType type;
        const char* name;
        int kind;
        const char* text;
        GType gtype;
    };
    const GType DT = CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME, D = CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE,
                T = CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME, TS = CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME_SPAN;
    GDate last_day;
    // A GDate on the stack has to be cleared before use. last_day then gets a date, while no_day
    // stays cleared and therefore invalid, which gives the row that prints "(NULL)".
    g_date_clear(&last_day, 1);
    g_date_set_dmy(&last_day, 31, G_DATE_DECEMBER, 2024);
    GDate no_day;
    g_date_clear(&no_day, 1);
    const Row rows[] = {
        {"iso text", [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("2024-03-05T10:20:30")); },
         DT, "datetime", 20, "2024-03-05 10:20:30", G_TYPE_DATE_TIME},
        {"server text, blank separator, fraction, surrounding blanks",
         [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601(" 2024-03-05 10:20:30.5+00 ")); },
         DT, "datetime", 20, "2024-03-05 10:20:30.5", G_TYPE_DATE_TIME},
        {"a day alone is its midnight", [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("2024-03-05")); },
         DT, "datetime", 20, "2024-03-05 00:00:00", G_TYPE_DATE_TIME},
        {"no date at all holds nothing",
         [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("not a date")); },
         DT, "datetime", 20, "(NULL)", G_TYPE_DATE_TIME},
        {"time of day alone is no date-time", [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("10:20:30")); },
         DT, "datetime", 20, "(NULL)", G_TYPE_DATE_TIME},
        {"empty text", [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("")); },
         DT, "datetime", 20, "(NULL)", G_TYPE_DATE_TIME},
        {"utc leap day", [] { return gpointer(corvane_providers_contracts_value_date_time_new_utc(2024, 2, 29, 23, 59, 59)); },
         DT, "datetime", 20, "2024-02-29 23:59:59", G_TYPE_DATE_TIME},
        // The year in four digits, as ISO 8601 writes it: "1-01-01" would read back as 2001.
        {"utc year 1", [] { return gpointer(corvane_providers_contracts_value_date_time_new_utc(1, 1, 1, 0, 0, 0)); },
         DT, "datetime", 20, "0001-01-01 00:00:00", G_TYPE_DATE_TIME},
        {"date of year 44", [] { return gpointer(corvane_providers_contracts_value_date_new_dmy(44, 3, 15)); },
         D, "date", 18, "0044-03-15", G_TYPE_DATE},
        {"utc 30 February", [] { return gpointer(corvane_providers_contracts_value_date_time_new_utc(2024, 2, 30, 0, 0, 0)); },
         DT, "datetime", 20, "(NULL)", G_TYPE_DATE_TIME},
        {"utc 60 seconds", [] { return gpointer(corvane_providers_contracts_value_date_time_new_utc(2024, 1, 1, 0, 0, 60)); },
         DT, "datetime", 20, "(NULL)", G_TYPE_DATE_TIME},
        {"utc year 10000", [] { return gpointer(corvane_providers_contracts_value_date_time_new_utc(10000, 1, 1, 0, 0, 0)); },
         DT, "datetime", 20, "(NULL)", G_TYPE_DATE_TIME},
        {"dmy leap day", [] { return gpointer(corvane_providers_contracts_value_date_new_dmy(2024, 2, 29)); },
         D, "date", 18, "2024-02-29", G_TYPE_DATE},
        {"dmy 29 February of a common year", [] { return gpointer(corvane_providers_contracts_value_date_new_dmy(2023, 2, 29)); },
         D, "date", 18, "(NULL)", G_TYPE_DATE},
        {"date from a day alone", [] { return gpointer(corvane_providers_contracts_value_date_new_iso8601("2024-03-05")); },
         D, "date", 18, "2024-03-05", G_TYPE_DATE},
        {"date from no date", [] { return gpointer(corvane_providers_contracts_value_date_new_iso8601("03/05/2024")); },
         D, "date", 18, "(NULL)", G_TYPE_DATE},
        {"GDate", [&] { return gpointer(corvane_providers_contracts_value_date_new_date(&last_day)); },
         D, "date", 18, "2024-12-31", G_TYPE_DATE},
        {"GDate not set", [&] { return gpointer(corvane_providers_contracts_value_date_new_date(&no_day)); },
         D, "date", 18, "(NULL)", G_TYPE_DATE},
        {"hms keeps the fraction", [] { return gpointer(corvane_providers_contracts_value_time_new_hms(23, 59, 59.5)); },
         T, "time", 19, "23:59:59.5", G_TYPE_DATE_TIME},
        {"hms hour 24", [] { return gpointer(corvane_providers_contracts_value_time_new_hms(24, 0, 0)); },
         T, "time", 19, "(NULL)", G_TYPE_DATE_TIME},
        {"hms 60 seconds", [] { return gpointer(corvane_providers_contracts_value_time_new_hms(0, 0, 60.0)); },
         T, "time", 19, "(NULL)", G_TYPE_DATE_TIME},
        {"hms negative minute", [] { return gpointer(corvane_providers_contracts_value_time_new_hms(0, -1, 0)); },
         T, "time", 19, "(NULL)", G_TYPE_DATE_TIME},
        {"span", [] { return gpointer(corvane_providers_contracts_value_time_span_new(1500000)); },
         TS, "timespan", 21, "1500000", G_TYPE_STRING},
        {"smallest span", [] { return gpointer(corvane_providers_contracts_value_time_span_new(G_MININT64)); },
         TS, "timespan", 21, "-9223372036854775808", G_TYPE_STRING},
        {"interval ignores its number", [] { return gpointer(corvane_providers_contracts_value_time_span_new_interval(7, G_MAXINT64)); },
         TS, "timespan", 21, "9223372036854775807", G_TYPE_STRING},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto v = adopt(G_OBJECT(r.make()));
        ASSERT_TRUE(v);
        auto* iv = CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get());
        EXPECT_EQ(G_OBJECT_TYPE(v.get()), r.type);
        EXPECT_STREQ(corvane_providers_contracts_ivalue_get_name(iv), r.name);
        EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(iv), r.kind);
        // This stays false even for the rows that print "(NULL)": a date that holds nothing does
        // not count as a null value here.
        EXPECT_FALSE(corvane_providers_contracts_ivalue_get_is_null(iv));
        EXPECT_EQ(text_of(v.get()), r.text);
        CString dump(corvane_providers_contracts_ivalue_dump(iv));
        EXPECT_EQ(std::string(dump.get()), std::string(g_type_name(r.type)) + " => " + r.text);
        EXPECT_EQ(gvalue_type(v.get()), r.gtype);
        // The GValue carries what the text shows in whole seconds, or nothing when the value holds nothing.
        std::string whole = r.text;
        // Cuts off the fraction, so "23:59:59.5" becomes "23:59:59"; a text without a dot stays as
        // it is.
        if (size_t dot = whole.find('.'); dot != std::string::npos) whole.erase(dot);
        EXPECT_EQ(gvalue_text(v.get()), whole);

        auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(iv)));
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), v.get());
        EXPECT_EQ(G_OBJECT_TYPE(copy.get()), r.type);
        EXPECT_EQ(text_of(copy.get()), r.text);
        // Writing "itsvalue" notifies every time, and changes the original only.
        int notified = 0;
        g_signal_connect_swapped(v.get(), "notify::itsvalue", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
        // The same content is written twice on purpose: the second write changes nothing and still
        // has to notify.
        change(v.get());
        change(v.get());
        EXPECT_EQ(notified, 2);
        // This relies on no row using the content that change() writes, 2001-02-03 04:05:06 or 42;
        // a new row with that text would fail here.
        EXPECT_NE(text_of(v.get()), r.text);
        EXPECT_EQ(text_of(copy.get()), r.text);
    }
}

TEST(ValueTimeSpan, ItsvalueKeepsTheWholeRange) {
    for (gint64 span : {G_MININT64, gint64(-1), gint64(0), G_MAXINT64}) {
        auto v = adopt(corvane_providers_contracts_value_time_span_new(0));
        // g_object_set takes variable arguments and reads 64 bits for this property, so span has
        // to be a gint64; a plain int could be misread.
        g_object_set(v.get(), "itsvalue", span, nullptr);
        // Starts at 1, which is not among the tested spans, so a read that writes nothing is
        // noticed even when the span is 0.
        gint64 back = 1;
        g_object_get(v.get(), "itsvalue", &back, nullptr);
        EXPECT_EQ(back, span);
        EXPECT_EQ(corvane_providers_contracts_value_time_span_get_itsvalue(v.get()), span);
    }
}

TEST(ValueDateTime, ItsvalueTakesItsOwnReference) {
    auto v = adopt(corvane_providers_contracts_value_date_time_new());
    GDateTime* dt = utc(2024, 3, 5, 10, 20, 30);
    g_object_set(v.get(), "itsvalue", dt, nullptr);
    // Gives up the test's own reference, so the reads below work only because the value kept one.
    g_date_time_unref(dt);
    GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(v.get()));
    ASSERT_NE(held, nullptr);
    // No zone is pinned in this test. The hour is 10 anywhere, because the setter keeps the UTC
    // date-time it is given instead of converting it to local as the constructor does.
    EXPECT_EQ(g_date_time_get_hour(held), 10);
    CString f(corvane_providers_contracts_value_date_time_format(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(v.get()), "%d.%m.%Y"));
    EXPECT_STREQ(f.get(), "05.03.2024");
    // Set to nothing: no text pattern applies and the value prints as holding nothing.
    g_object_set(v.get(), "itsvalue", nullptr, nullptr);
    EXPECT_EQ(corvane_providers_contracts_value_date_time_format(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(v.get()), "%Y"), nullptr);
    EXPECT_EQ(text_of(v.get()), "(NULL)");
}

// The zone a constructor leaves in the value decides the text; checked east and west of UTC.
TEST(ValueDateTime, ZoneRules) {
    struct Row {
        const char* what;
        Make make;
        const char* east;  // local zone UTC+8
        const char* west;  // local zone UTC-5
    };
    // The paired texts often show one moment in two zones: 10:20:30 UTC is 18:20:30 at UTC+8 and
    // 05:20:30 at UTC-5. Rows with two equal texts are those where the local zone must make no
    // difference.
    const Row rows[] = {
        {"iso text without zone is UTC, not converted",
         [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("2024-03-05T10:20:30")); },
         "2024-03-05 10:20:30", "2024-03-05 10:20:30"},
        {"iso text keeps its own zone",
         [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("2024-03-05T10:20:30+02:00")); },
         "2024-03-05 10:20:30", "2024-03-05 10:20:30"},
        {"GDateTime is converted to local", [] { return date_time_from(utc(2024, 3, 5, 10, 20, 30)); },
         "2024-03-05 18:20:30", "2024-03-05 05:20:30"},
        {"clone of a UTC date-time is local",
         [] {
             // src is released when the lambda returns, so the clone must not depend on it. The
             // source prints 10:20:30 in either zone; it is the cloning that turns it to local
             // time.
             auto src = adopt(corvane_providers_contracts_value_date_time_new_iso8601("2024-03-05T10:20:30"));
             return gpointer(corvane_providers_contracts_ivalue_clone(CORVANE_PROVIDERS_CONTRACTS_IVALUE(src.get())));
         },
         "2024-03-05 18:20:30", "2024-03-05 05:20:30"},
        {"unparsable text never becomes the epoch",
         [] { return gpointer(corvane_providers_contracts_value_date_time_new_iso8601("2024-13-45T99:00:00")); }, "(NULL)", "(NULL)"},
        {"a day alone is that day in every zone", [] { return gpointer(corvane_providers_contracts_value_date_new_iso8601("2024-03-05")); },
         "2024-03-05", "2024-03-05"},
        {"date text without zone is local",
         [] { return gpointer(corvane_providers_contracts_value_date_new_iso8601("2024-03-05T23:30:00")); }, "2024-03-05", "2024-03-05"},
        {"date text in UTC stays in UTC",
         [] { return gpointer(corvane_providers_contracts_value_date_new_iso8601("2024-03-05T23:30:00Z")); }, "2024-03-05", "2024-03-05"},
        {"clone of a UTC date is local",
         [] {
             // 23:30 UTC is 07:30 on 6 March at UTC+8 but 18:30 on 5 March at UTC-5, so a clone
             // can fall on another day than its source.
             auto src = adopt(corvane_providers_contracts_value_date_new_iso8601("2024-03-05T23:30:00Z"));
             return gpointer(corvane_providers_contracts_ivalue_clone(CORVANE_PROVIDERS_CONTRACTS_IVALUE(src.get())));
         },
         "2024-03-06", "2024-03-05"},
        {"new_time shows the UTC time of day", [] {
             // 12:00 at UTC+8 is 04:00 UTC, expected under both local zones. An input that is not
             // in UTC is needed to show that the conversion takes place.
             GTimeZone* plus8 = g_time_zone_new_offset(8 * 3600);
             GDateTime* dt = g_date_time_new(plus8, 2024, 3, 5, 12, 0, 0);
             g_time_zone_unref(plus8);
             return time_from(dt);
         },
         "04:00:00", "04:00:00"},
        {"clone of a UTC time is local", [] {
             auto src = adopt(time_from(utc(2024, 3, 5, 4, 0, 0)));
             return gpointer(corvane_providers_contracts_ivalue_clone(CORVANE_PROVIDERS_CONTRACTS_IVALUE(src.get())));
         },
         "12:00:00", "23:00:00"},
        {"hms is local", [] { return gpointer(corvane_providers_contracts_value_time_new_hms(7, 8, 9)); }, "07:08:09", "07:08:09"},
    };
    struct Zone { const char* tz; int offset_hours; bool east; };
    // POSIX zone strings count hours west of UTC as positive, the opposite of offset_hours:
    // "XST-8" lies eight hours east and "XST5" five hours west.
    for (Zone z : {Zone{"XST-8", 8, true}, Zone{"XST5", -5, false}}) {
        ScopedTz tz(z.tz);
        SCOPED_TRACE(z.tz);
        for (const auto& r : rows) {
            SCOPED_TRACE(r.what);
            auto v = adopt(G_OBJECT(r.make()));
            ASSERT_TRUE(v);
            EXPECT_EQ(text_of(v.get()), z.east ? r.east : r.west);
        }
        // The GValue of a date-time is local with whole seconds.
        auto v = adopt(date_time_from(utc(2024, 3, 5, 10, 20, 30.75)));
        Value gv;
        corvane_providers_contracts_ivalue_to_value(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get()), &gv);
        auto* local = static_cast<GDateTime*>(g_value_get_boxed(&gv.v));
        ASSERT_NE(local, nullptr);
        // Both sides are in microseconds: eight hours come to 28800000000, which needs 64 bits.
        EXPECT_EQ(g_date_time_get_utc_offset(local), gint64(z.offset_hours) * G_TIME_SPAN_HOUR);
        EXPECT_EQ(g_date_time_get_microsecond(local), 0);
        // This is 2024-03-05 10:20:30 UTC, so going to local time kept the moment. The .75 was
        // dropped and not rounded up, which would have given a number ending in 031.
        EXPECT_EQ(g_date_time_to_unix(local), 1709634030);
        // The GDate of a date is the day in the held zone, whatever the local zone.
        auto d = adopt(corvane_providers_contracts_value_date_new_iso8601("2024-03-05T23:30:00Z"));
        // In the UTC+8 pass the local day is already 6 March; getting 5 March shows that the UTC
        // zone held by the value decides.
        EXPECT_EQ(gvalue_text(d.get()), "2024-03-05");
    }
}
