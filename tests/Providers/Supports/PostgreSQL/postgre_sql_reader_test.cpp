// The PostgreSQL reader over results made in memory: type table, navigation and every getter.
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_reader.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_type.hpp"
#include "Providers/Contracts/inumeric.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_money.hpp"

#include <libpq-fe.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// Both defaults are -1, which PostgreSQL uses for a variable-length type and for a type without a
// modifier. A test therefore gives a size only where it checks one, as {"id", 23, 4} does.
struct Column {
    const char* name;
    Oid oid;
    int size = -1;
    int fmod = -1;
};

// A PGresult is allocated by libpq and must go back through PQclear; plain delete or free would
// leak or corrupt its internal blocks. unique_ptr doesn't call the deleter for a null pointer.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A result with the given columns and rows; a null text is SQL NULL.
Result make_result(const std::vector<Column>& columns, const std::vector<std::vector<const char*>>& rows) {
    // A null connection is allowed here, so the tests need no server. PGRES_TUPLES_OK makes the
    // result look like that of a query that returned rows.
    Result r(PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK));
    std::vector<PGresAttDesc> descs;
    for (const auto& c : columns) {
        // The braces zero the fields that aren't set below. The important one is format, where 0
        // means text, the form in which the cells are written.
        PGresAttDesc d{};
        // libpq declares the name as a plain char*, but PQsetResultAttrs copies the names into the
        // result, so the literals are not modified and need not outlive the call.
        d.name = const_cast<char*>(c.name);
        d.typid = c.oid;
        d.typlen = c.size;
        d.atttypmod = c.fmod;
        descs.push_back(d);
    }
    // The columns must be set before the first cell: PQsetvalue checks the field number against
    // them and fails when it is out of range.
    EXPECT_TRUE(PQsetResultAttrs(r.get(), static_cast<int>(descs.size()), descs.data()));
    // Rows go in ascending order because PQsetvalue can change an existing row or append the next
    // one, but can't leave a gap. Writing cell 0 of row i, when i equals the current row count,
    // creates that row.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) {
            const char* v = rows[i][j];
            // A length of -1 stores SQL NULL, whereas an empty text has length 0 and stays an
            // empty string. The value is copied into the result. strlen ends at the first zero
            // byte, so binary data has to be written in one of its text forms.
            EXPECT_TRUE(PQsetvalue(r.get(), int(i), int(j), const_cast<char*>(v), v ? int(strlen(v)) : -1));
        }
    return r;
}

// A reader on the first row of a one-column result holding `text`.
struct OneCell {
    // Declared before the reader on purpose: members are destroyed in reverse order, so the
    // reader, which was built on the raw pointer, goes first and the result is cleared after it.
    Result result;
    Ref<CorvaneProvidersSupportsPostgreSQLReader> reader;
    OneCell(Oid oid, const char* text) : result(make_result({{"c", oid}}, {{text}})) {
        reader = adopt(corvane_providers_supports_postgre_sql_reader_new(result.get()));
        // A new reader stands before its first row, where getters report an error, so one read is
        // needed before a test can use the cell.
        EXPECT_TRUE(corvane_providers_contracts_idata_reader_read(r(), nullptr));
    }
    CorvaneProvidersContractsIDataReader* r() const { return CORVANE_PROVIDERS_CONTRACTS_IDATA_READER(reader.get()); }
};

}  // namespace

TEST(PostgreSQLType, EnumerationAndMapsCoverTheTable) {
    // The reference keeps the enum class, and the values array inside it, alive for the loop
    // below. It is released once the loop is done.
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_TYPE));
    EXPECT_STREQ(g_type_name(CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_TYPE), "CorvaneProvidersSupportsPostgreSQLType");
    ASSERT_EQ(klass->n_values, 73u);
    // The lookup is by number, and the numbers are PostgreSQL type OIDs. g_enum_get_value returns
    // null for an unknown number, so removing this member would crash the test here instead of
    // failing it.
    EXPECT_STREQ(g_enum_get_value(klass, 1185)->value_name, "CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_TYPE_TIMESTAMPTZ_ARRAY");
    EXPECT_STREQ(g_enum_get_value(klass, 1790)->value_nick, "ref-cursor");
    // Every array member maps to array and "ARRAY"; every other member has a name of its own.
    for (guint i = 0; i < klass->n_values; ++i) {
        const GEnumValue& e = klass->values[i];
        // The instance argument is null, so the map has to work from the OID alone. The same holds
        // for the name lookup and for the table further down.
        auto kind = corvane_providers_supports_ipostgre_sql_type_map_data_type(nullptr, e.value);
        CString name(corvane_providers_supports_ipostgre_sql_type_map_dbms_type(nullptr, e.value));
        // The nick decides which rule applies, so a new array member must have a nick ending in
        // "-array" or it is tested as a scalar. Value 0 is left out of the second rule because its
        // name is the empty string.
        if (g_str_has_suffix(e.value_nick, "-array")) {
            EXPECT_EQ(kind, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ARRAY) << e.value_nick;
            EXPECT_STREQ(name.get(), "ARRAY");
        } else if (e.value != 0) {
            EXPECT_STRNE(name.get(), "") << e.value_nick;
        }
    }
    g_type_class_unref(klass);

    // Each entry holds an OID, the expected data type number and the expected name. Neighbours may
    // differ: BIT (1560) shares kind 2 with BOOLEAN, while VARBIT (1562) is kind 32. The last
    // three OIDs must give kind 0 and an empty name, not null; 4294967295 is the largest guint32,
    // so the OID has to stay unsigned on its way through.
    struct { guint32 oid; int kind; const char* name; } cases[] = {
        {0, 0, ""},        {16, 2, "BOOLEAN"},     {17, 30, "BYTEA"},       {18, 3, "CHAR"},
        {19, 23, "NAME"},  {20, 6, "INT8"},        {21, 4, "INT2"},         {23, 5, "INT4"},
        {25, 23, "TEXT"},  {26, 10, "OID"},        {114, 27, "JSON"},       {142, 25, "XML"},
        {600, 28, "POINT"}, {601, 32, "LSEG"},     {604, 28, "POLYGON"},    {650, 32, "CIDR"},
        {700, 16, "FLOAT4"}, {701, 17, "FLOAT8"},  {790, 14, "MONEY"},      {869, 32, "INET"},
        {1042, 23, "BPCHAR"}, {1043, 23, "VARCHAR"}, {1082, 18, "DATE"},    {1083, 19, "TIME"},
        {1114, 22, "TIMESTAMP"}, {1184, 22, "TIMESTAMPTZ"}, {1186, 32, "INTERVAL"}, {1266, 19, "TIMETZ"},
        {1560, 2, "BIT"},  {1562, 32, "VARBIT"},   {1700, 17, "NUMERIC"},   {1790, 32, "REFCURSOR"},
        {2278, 33, "VOID"}, {2950, 26, "UUID"},    {3614, 32, "TSVECTOR"},  {3615, 32, "TSQUERY"},
        {3802, 27, "JSONB"}, {3807, 35, "ARRAY"},  {1231, 35, "ARRAY"},
        {1, 0, ""},        {3904, 0, ""},          {4294967295u, 0, ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(corvane_providers_supports_ipostgre_sql_type_map_data_type(nullptr, c.oid), c.kind) << c.oid;
        CString name(corvane_providers_supports_ipostgre_sql_type_map_dbms_type(nullptr, c.oid));
        EXPECT_STREQ(name.get(), c.name) << c.oid;
    }
}

TEST(PostgreSQLReader, NavigatesForwardAndDescribesColumns) {
    // The first column has an explicit size of 4 and the second keeps the default -1, which the
    // size checks below read back. The null in the second row serves the is_null check.
    auto res = make_result({{"id", 23, 4}, {"label", 25}}, {{"1", "a"}, {"2", nullptr}});
    auto reader = adopt(corvane_providers_supports_postgre_sql_reader_new(res.get()));
    auto* r = CORVANE_PROVIDERS_CONTRACTS_IDATA_READER(reader.get());
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(reader.get(), CORVANE_PROVIDERS_SUPPORTS_TYPE_IPOSTGRE_SQL_TYPE));
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_field_count(r), 2);
    gint count = 0;
    // Starts as TRUE, the opposite of the expected answer, so the check passes only if the
    // property was really written. g_object_get writes through untyped pointers, so the variables
    // must have the exact types of the properties, and the list must end in a null.
    gboolean closed = TRUE;
    g_object_get(reader.get(), "field-count", &count, "is-closed", &closed, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(corvane_providers_contracts_idata_reader_bulk(r, nullptr));

    CString name(corvane_providers_contracts_idata_reader_get_name(r, 1, nullptr));
    EXPECT_STREQ(name.get(), "label");
    CString dbms(corvane_providers_contracts_idata_reader_get_dbms_type(r, 0, nullptr));
    EXPECT_STREQ(dbms.get(), "INT4");
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_data_type(r, 1, nullptr), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING);
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_size(r, 0, nullptr), 4);
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_size(r, 1, nullptr), -1);

    // Before the first row and past the last one, cells are refused with an error instead of a crash.
    Error err;
    // The value 0 is also a legitimate cell content, so only the error tells a refused cell from a
    // real zero.
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int32(r, 0, err.out()), 0);
    ASSERT_TRUE(err);
    // The error domain is the quark of the plain string "PostgreSQL"; code that matches on the
    // domain depends on that spelling.
    EXPECT_EQ(err->domain, g_quark_from_string("PostgreSQL"));

    EXPECT_TRUE(corvane_providers_contracts_idata_reader_read(r, nullptr));
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int32(r, 0, nullptr), 1);
    EXPECT_TRUE(corvane_providers_contracts_idata_reader_read(r, nullptr));
    EXPECT_TRUE(corvane_providers_contracts_idata_reader_is_null(r, 1, nullptr));
    EXPECT_FALSE(corvane_providers_contracts_idata_reader_is_null(r, 0, nullptr));
    EXPECT_FALSE(corvane_providers_contracts_idata_reader_read(r, nullptr));
    // The second read past the end must be FALSE as well: the reader stays behind the last row and
    // does not wrap round to the first.
    EXPECT_FALSE(corvane_providers_contracts_idata_reader_read(r, nullptr));
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int32(r, 0, err.out()), 0);
    EXPECT_TRUE(err);

    // A column past the last is refused too.
    CString none(corvane_providers_contracts_idata_reader_get_name(r, 2, err.out()));
    EXPECT_FALSE(none);
    EXPECT_TRUE(err);
    corvane_providers_contracts_idata_reader_close(r, nullptr);
    // Pins the present contract: is-closed is still FALSE after close, so callers can't use it to
    // find out whether close was called.
    EXPECT_FALSE(corvane_providers_contracts_idata_reader_get_is_closed(r));
}

TEST(PostgreSQLReader, IntegerGettersReadWithBaseDetectionAndNarrow) {
    // Base detection reads "0x1F" as hexadecimal 31 and "010" as octal 8. The 32-bit and 64-bit
    // getters clamp to their range, while the 8-bit and 16-bit ones keep the low bits of the
    // 32-bit result. So 70000 gives 70000 mod 65536 = 4464 and mod 256 = 112, and 99999999999
    // clamps to G_MAXINT32, whose low bits are all ones: -1. Unsigned getters wrap negatives, so
    // -7 becomes 249 in 8 bits. Parsing stops at the first character that is no digit: "12abc" is
    // 12 and "abc" is 0.
    struct { Oid oid; const char* text; gint64 i8, i16, i32, i64; guint64 u8, u16, u32, u64; } cases[] = {
        {23, "0x1F", 31, 31, 31, 31, 31, 31, 31, 31},
        {23, "010", 8, 8, 8, 8, 8, 8, 8, 8},
        {23, "70000", 112, 4464, 70000, 70000, 112, 4464, 70000, 70000},
        {23, "  -7", -7, -7, -7, -7, 249, 65529, 4294967289u, 18446744073709551609ull},
        {20, "99999999999", -1, -1, G_MAXINT32, 99999999999, 255, 65535, G_MAXUINT32, 99999999999},
        {26, "3000000000", -1, -1, G_MAXINT32, 3000000000, 0, 24064, 3000000000u, 3000000000u},
        {20, "18446744073709551615", -1, -1, G_MAXINT32, G_MAXINT64, 255, 65535, G_MAXUINT32, G_MAXUINT64},
        {23, "12abc", 12, 12, 12, 12, 12, 12, 12, 12},
        {23, "abc", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (auto& c : cases) {
        OneCell cell(c.oid, c.text);
        auto* r = cell.r();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int8(r, 0, nullptr), gint8(c.i8));
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int16(r, 0, nullptr), c.i16);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int32(r, 0, nullptr), c.i32);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int64(r, 0, nullptr), c.i64);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_uint8(r, 0, nullptr), c.u8);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_uint16(r, 0, nullptr), c.u16);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_uint32(r, 0, nullptr), c.u32);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_uint64(r, 0, nullptr), c.u64);
    }
}

TEST(PostgreSQLReader, BooleanBitAndCharReadTheirContent) {
    // Only the server's own spelling counts as true: "t" for a boolean and "1" for a bit. "true"
    // or "1" in a boolean column reads as false.
    struct { Oid oid; const char* text; bool value; } bools[] = {
        {16, "t", true}, {16, "f", false}, {16, "true", false}, {16, "1", false},
        {1560, "1", true}, {1560, "0", false},
    };
    for (auto& c : bools) {
        OneCell cell(c.oid, c.text);
        EXPECT_EQ(bool(corvane_providers_contracts_idata_reader_get_boolean(cell.r(), 0, nullptr)), c.value) << c.text;
    }
    // "char" holds one byte: a letter reads as its code, a byte beyond ASCII arrives as \ooo.
    struct { const char* text; gint8 signed_byte; guint8 byte; } chars[] = {
        {"a", 97, 97}, {"\\377", -1, 255}, {"\\200", -128, 128}, {"", 0, 0}, {"7", 55, 55},
    };
    // The text "\377" is four characters whose octal number is 255, which is -1 as a signed byte;
    // "\200" is 128, or -128 signed. "7" gives 55, the code of the character and not the number 7.
    // An empty cell reads as 0.
    for (auto& c : chars) {
        OneCell cell(18, c.text);
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_int8(cell.r(), 0, nullptr), c.signed_byte) << c.text;
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_uint8(cell.r(), 0, nullptr), c.byte) << c.text;
    }
}

TEST(PostgreSQLReader, FloatingAndMoneyGetters) {
    struct { const char* text; double value; } numbers[] = {
        {"1.5", 1.5}, {"-2.25e3", -2250}, {"NaN", NAN}, {"Infinity", INFINITY}, {"-Infinity", -INFINITY},
        {"12345678901234567890.5", 12345678901234567890.5},
    };
    for (auto& c : numbers) {
        OneCell cell(1700, c.text);
        auto* r = cell.r();
        double d = corvane_providers_contracts_idata_reader_get_double(r, 0, nullptr);
        double dec = corvane_providers_contracts_idata_reader_get_decimal(r, 0, nullptr);
        float f = corvane_providers_contracts_idata_reader_get_float(r, 0, nullptr);
        // NaN is unequal to itself, so it needs isnan; the other values, infinities included, can
        // be compared exactly.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(d) && std::isnan(dec) && std::isnan(f));
        } else {
            EXPECT_EQ(d, c.value) << c.text;
            EXPECT_EQ(dec, c.value) << c.text;
            // The float is expected to equal the double rounded once more, so a getter that rounds
            // in another way could fail here.
            EXPECT_EQ(f, float(c.value)) << c.text;
        }
    }
    // Money arrives in the server's monetary format.
    struct { const char* text; double value; } money[] = {
        {"$1,234.56", 1234.56}, {"-$5.00", -5}, {"($5.00)", -5}, {"1.234,56 €", 1234.56},
        {"12,50 €", 12.5}, {"¥1,234", 1234}, {"$0.00", 0}, {"$92,233,720,368,547,758.07", 92233720368547758.07},
    };
    // The marks have no fixed meaning: in "1.234,56 €" the comma starts the fraction, and in
    // "12,50 €" it does so alone, giving 12.5, but in "¥1,234" it groups thousands, giving 1234. A
    // minus sign and parentheses both make the amount negative.
    for (auto& c : money) {
        OneCell cell(790, c.text);
        EXPECT_DOUBLE_EQ(corvane_providers_contracts_idata_reader_get_money(cell.r(), 0, nullptr), c.value) << c.text;
    }
}

TEST(PostgreSQLReader, DateAndTimeGetters) {
    {
        OneCell cell(1082, "2024-02-29");
        // Left uninitialised, so the getter has to write it in every case, including those it
        // can't convert; otherwise g_date_valid would read garbage.
        GDate date;
        corvane_providers_contracts_idata_reader_get_date(cell.r(), 0, &date, nullptr);
        ASSERT_TRUE(g_date_valid(&date));
        EXPECT_EQ(g_date_get_year(&date), 2024);
        EXPECT_EQ(g_date_get_month(&date), 2);
        EXPECT_EQ(g_date_get_day(&date), 29);
    }
    // None of these fits a GDate: it has no infinities and no years before 1, and 2023 was no leap
    // year. The getter reports this through an invalid date, so callers must check g_date_valid
    // before they use the fields.
    for (const char* text : {"infinity", "-infinity", "0044-03-15 BC", "2023-02-29"}) {
        OneCell cell(1082, text);
        GDate date;
        corvane_providers_contracts_idata_reader_get_date(cell.r(), 0, &date, nullptr);
        EXPECT_FALSE(g_date_valid(&date)) << text;
    }
    // The third column is the same moment in UTC. An offset is subtracted: 10:20:30+05:30 is
    // 04:50:30. Offsets may carry seconds, so midnight at +05:53:28 is 18:06:32 on the day before.
    // Times without a date are placed on 1970-01-01, and texts without an offset count as UTC.
    struct { Oid oid; const char* text; const char* utc; } moments[] = {
        {1114, "2024-03-05 10:20:30", "2024-03-05 10:20:30.000000"},
        {1114, "2024-03-05T10:20:30.25", "2024-03-05 10:20:30.250000"},
        {1184, "2024-03-05 10:20:30+01", "2024-03-05 09:20:30.000000"},
        {1184, "2024-03-05 10:20:30.123456+05:30", "2024-03-05 04:50:30.123456"},
        {1184, "1850-01-01 00:00:00+05:53:28", "1849-12-31 18:06:32.000000"},
        {1083, "13:45:30", "1970-01-01 13:45:30.000000"},
        {1266, "13:45:30.5+02", "1970-01-01 11:45:30.500000"},
    };
    for (auto& c : moments) {
        OneCell cell(c.oid, c.text);
        // Both getters have the same signature, so one pointer can hold either; the two time OIDs
        // go to get_time and the rest to get_timestamp.
        auto* getter = c.oid == 1083 || c.oid == 1266 ? corvane_providers_contracts_idata_reader_get_time
                                                      : corvane_providers_contracts_idata_reader_get_timestamp;
        GDateTime* dt = getter(cell.r(), 0, nullptr);
        ASSERT_NE(dt, nullptr) << c.text;
        // Comparing in UTC checks the moment itself, whatever offset the returned object carries.
        // The conversion makes a second object, so both have to be released.
        GDateTime* utc = g_date_time_to_utc(dt);
        CString text(g_date_time_format(utc, "%Y-%m-%d %H:%M:%S.%f"));
        EXPECT_STREQ(text.get(), c.utc) << c.text;
        g_date_time_unref(utc);
        g_date_time_unref(dt);
    }
    // What no GLib date-time can hold is an error, never a silent hole.
    for (const char* text : {"infinity", "-infinity", "0044-03-15 10:00:00 BC", "24:00:00", "10000-01-01 00:00:00"}) {
        // GDateTime covers the years 1 to 9999 and the hours 0 to 23, so infinities, BC dates,
        // hour 24 and the year 10000 lie outside it. The getter must then return null and set the
        // error.
        OneCell cell(1114, text);
        Error err;
        GDateTime* dt = corvane_providers_contracts_idata_reader_get_datetime(cell.r(), 0, err.out());
        EXPECT_EQ(dt, nullptr) << text;
        EXPECT_TRUE(err) << text;
    }
    OneCell span(20, "0x10");
    // A time span is read as a plain integer with the same base detection as the integer getters,
    // so "0x10" gives 16.
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_timespan(span.r(), 0, nullptr), 16);
}

TEST(PostgreSQLReader, TextGettersCopyTheCell) {
    struct { Oid oid; const char* text; } cases[] = {
        {25, "héllo"}, {25, ""}, {2950, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}, {114, "{\"a\": 1}"},
        {3802, "{\"a\": 1}"}, {142, "<a>x</a>"}, {600, "(1,2)"}, {604, "((0,0),(1,1),(1,0))"},
        {1186, "1 day 02:03:04"}, {1007, "{1,2,3}"},
    };
    using Getter = gchar* (*)(CorvaneProvidersContractsIDataReader*, guint16, GError**);
    // These getters share one signature and return the cell's text whatever the column type.
    Getter getters[] = {
        corvane_providers_contracts_idata_reader_get_string,   corvane_providers_contracts_idata_reader_get_string16,
        corvane_providers_contracts_idata_reader_get_guid,     corvane_providers_contracts_idata_reader_get_json,
        corvane_providers_contracts_idata_reader_get_xml,      corvane_providers_contracts_idata_reader_get_geometry,
        corvane_providers_contracts_idata_reader_get_geography, corvane_providers_contracts_idata_reader_get_enum,
        corvane_providers_contracts_idata_reader_get_flag,     corvane_providers_contracts_idata_reader_get_set,
    };
    for (auto& c : cases) {
        OneCell cell(c.oid, c.text);
        // Each cell goes through each getter, even in odd pairs such as a point read with the JSON
        // getter, so none of them may check or reshape the text. The empty cell must come back as
        // an empty string, because EXPECT_STREQ tells it from null.
        for (Getter g : getters) {
            CString text(g(cell.r(), 0, nullptr));
            EXPECT_STREQ(text.get(), c.text);
        }
    }
}

TEST(PostgreSQLReader, BinaryDecodesByteaAndKeepsOtherTexts) {
    // A bytea arrives either in hex after "\x" or in the escape form, where \ooo is an octal byte
    // and a doubled backslash is a single one. Other types give the bytes of their text, so an
    // inet address comes back as its characters and not as a packed address.
    struct { Oid oid; const char* text; std::vector<guint8> bytes; } cases[] = {
        {17, "\\x0102ff", {1, 2, 255}},
        {17, "\\x", {}},
        {17, "abc\\000\\377\\\\", {'a', 'b', 'c', 0, 255, '\\'}},  // the escape output form
        {1186, "1 day", {'1', ' ', 'd', 'a', 'y'}},
        {869, "10.0.0.1", {'1', '0', '.', '0', '.', '0', '.', '1'}},
        {25, "", {}},
    };
    for (auto& c : cases) {
        OneCell cell(c.oid, c.text);
        gint32 length = -1;
        guint8* bytes = corvane_providers_contracts_idata_reader_get_binary(cell.r(), 0, &length, nullptr);
        // An empty cell must also give a non-null pointer with length 0, so callers can tell an
        // empty array from a failure.
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<guint8>(bytes, bytes + length), c.bytes) << c.text;
        g_free(bytes);
    }
    // get_object keeps the contract's default: an empty array.
    OneCell cell(17, "\\x01");
    gint32 length = -1;
    guint8* bytes = corvane_providers_contracts_idata_reader_get_object(cell.r(), 0, &length, nullptr);
    // The cell holds one byte, yet the length is 0: get_object does not decode bytea, and
    // get_binary is the getter for that.
    EXPECT_EQ(length, 0);
    g_free(bytes);
}

namespace {
std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_value_object_to_string(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v)));
    // Building a std::string from a null pointer is undefined, so a missing text becomes a visible
    // marker that shows up in a failed comparison.
    return s ? s.get() : "<null>";
}
}  // namespace

// Every cell gives a value, and its text is what the server wrote.
TEST(PostgreSQLReader, ValuesKeepWhatTheServerWrote) {
    // Each entry gives the expected GObject type and its text; a null text skips the text check,
    // as for the double. Dates and times that their own type can't hold, such as "infinity" or
    // "24:00:00", fall back to a string value, and so does the unlisted OID 16385. Numeric has a
    // type of its own because a double would lose digits of
    // 12345678901234567890.123456789012345678.
    struct { Oid oid; const char* text; const char* type; const char* shown; } cases[] = {
        {16, "t", "CorvaneProvidersContractsValueBoolean", "true"},
        {1560, "1", "CorvaneProvidersContractsValueBoolean", "true"},
        {1560, "0", "CorvaneProvidersContractsValueBoolean", "false"},
        {18, "a", "CorvaneProvidersContractsValueInt8", "97"},
        {21, "-32768", "CorvaneProvidersContractsValueInt16", "-32768"},
        {23, "2147483647", "CorvaneProvidersContractsValueInt32", "2147483647"},
        {20, "-9223372036854775808", "CorvaneProvidersContractsValueInt64", "-9223372036854775808"},
        {26, "4294967295", "CorvaneProvidersContractsValueUInt64", "4294967295"},
        {701, "0.1", "CorvaneProvidersContractsValueDouble", nullptr},
        {1700, "12345678901234567890.123456789012345678", "CorvaneProvidersSupportsPostgreSQLNumeric",
         "12345678901234567890.123456789012345678"},
        {1700, "NaN", "CorvaneProvidersSupportsPostgreSQLNumeric", "NaN"},
        {790, "$1,234.56", "CorvaneProvidersContractsValueMoney", "1234.56"},
        {25, "héllo", "CorvaneProvidersContractsValueString", "héllo"},
        {1043, "", "CorvaneProvidersContractsValueString", ""},
        {2950, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "CorvaneProvidersContractsValueUuid",
         "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        {114, "{\"a\": [1, 2]}", "CorvaneProvidersContractsValueJson", "{\"a\": [1, 2]}"},
        {3802, "{\"a\": 1}", "CorvaneProvidersContractsValueJson", "{\"a\": 1}"},
        {142, "<a>x</a>", "CorvaneProvidersContractsValueXml", "<a>x</a>"},
        {600, "(1.5,2)", "CorvaneProvidersContractsValueGeometry", "(1.5,2)"},
        {604, "((0,0),(1,1))", "CorvaneProvidersContractsValueGeometry", "((0,0),(1,1))"},
        {1186, "1 day 02:03:04", "CorvaneProvidersContractsValueString", "1 day 02:03:04"},
        {869, "192.168.0.1/24", "CorvaneProvidersContractsValueString", "192.168.0.1/24"},
        {1562, "10110", "CorvaneProvidersContractsValueString", "10110"},
        {3614, "'a' 'b'", "CorvaneProvidersContractsValueString", "'a' 'b'"},
        {1007, "{1,NULL,3}", "CorvaneProvidersContractsValueString", "{1,NULL,3}"},
        {2278, "", "CorvaneProvidersContractsValueString", ""},
        {16385, "(1,2)", "CorvaneProvidersContractsValueString", "(1,2)"},
        {17, "\\x68656c6c6f", "CorvaneProvidersContractsValueBinary", "hello"},
        {1082, "2024-02-29", "CorvaneProvidersContractsValueDate", "2024-02-29"},
        {1082, "infinity", "CorvaneProvidersContractsValueString", "infinity"},
        {1082, "0044-03-15 BC", "CorvaneProvidersContractsValueString", "0044-03-15 BC"},
        {1114, "2024-03-05 10:20:30", "CorvaneProvidersContractsValueDateTime", "2024-03-05 10:20:30"},
        {1114, "-infinity", "CorvaneProvidersContractsValueString", "-infinity"},
        {1184, "2024-03-05 10:20:30+05:30", "CorvaneProvidersContractsValueDateTime", "2024-03-05 10:20:30+05:30"},
        {1083, "13:45:30.25", "CorvaneProvidersContractsValueTime", "13:45:30.25"},
        {1266, "13:45:30+02", "CorvaneProvidersContractsValueTime", "13:45:30+02"},
        {1083, "24:00:00", "CorvaneProvidersContractsValueString", "24:00:00"},
    };
    // Whatever the local zone, a timestamp without zone reads as written.
    const char* old_tz = g_getenv("TZ");
    // Copied before the variable changes, since setting it may invalidate the pointer from
    // g_getenv. After that the old pointer only serves to tell whether TZ was set at all.
    std::string saved = old_tz ? old_tz : "";
    // Shanghai is eight hours ahead of UTC, so an unwanted conversion would show: 10:20:30 would
    // turn into 02:20:30 or 18:20:30. tzset makes the C library take up the change.
    g_setenv("TZ", "Asia/Shanghai", TRUE);
    tzset();
    for (auto& c : cases) {
        OneCell cell(c.oid, c.text);
        Error err;
        auto v = adopt(corvane_providers_contracts_idata_reader_get_value(cell.r(), 0, err.out()));
        ASSERT_TRUE(v) << c.text << ": " << (err ? err->message : "");
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(v.get()), c.type) << c.text;
        if (c.shown) {
            EXPECT_EQ(text_of(v.get()), c.shown) << c.text;
        }
    }
    // An unset variable is restored by unsetting it, because an empty TZ is not the same as none.
    if (old_tz) g_setenv("TZ", saved.c_str(), TRUE); else g_unsetenv("TZ");
    tzset();
}

TEST(PostgreSQLReader, ValuesOfNumbersAndNulls) {
    auto res = make_result({{"n", 1700}, {"m", 790}, {"b", 17}, {"x", 23}},
                           {{"0.1000000000000000000001", "-$5.25", "\\x00ff", nullptr}});
    auto reader = adopt(corvane_providers_supports_postgre_sql_reader_new(res.get()));
    auto* r = CORVANE_PROVIDERS_CONTRACTS_IDATA_READER(reader.get());
    ASSERT_TRUE(corvane_providers_contracts_idata_reader_read(r, nullptr));
    gint32 n = 0;
    auto** values = corvane_providers_contracts_idata_reader_get_values(r, &n, nullptr);
    // Fatal on purpose: the lines below index the array up to 3.
    ASSERT_EQ(n, 4);
    auto* numeric = values[0];
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(numeric, CORVANE_PROVIDERS_CONTRACTS_TYPE_INUMERIC));
    // The double view rounds to the nearest number, so the trailing 1 in the 22nd decimal is lost
    // here although the text keeps it.
    EXPECT_DOUBLE_EQ(corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(numeric)), 0.1);
    EXPECT_EQ(corvane_providers_contracts_value_object_get_data_type(numeric), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE);
    // The clone keeps the digits; a changed number prints as a number again.
    auto copy = adopt(corvane_providers_contracts_value_object_clone(numeric));
    EXPECT_EQ(text_of(copy.get()), "0.1000000000000000000001");
    // Setting a number drops the digits kept from the server, and the text is then printed from
    // the double with six decimals. The copy was made before this, so it still has the original
    // digits.
    corvane_providers_contracts_value_double_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DOUBLE(numeric), 2.5);
    EXPECT_EQ(text_of(numeric), "2.500000");
    EXPECT_DOUBLE_EQ(corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(values[1])), -5.25);
    gint32 len = 0;
    // The content starts with a zero byte, so it can't be handled as a C string; the length is the
    // only sign of where it ends.
    guint8* bytes = corvane_providers_contracts_value_binary_to_bytes(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(values[2]), &len);
    ASSERT_EQ(len, 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    g_free(bytes);
    // A NULL cell still takes its place in the array, as a value object that reports is_null, not
    // as a null pointer. The cleanup loop can therefore unref each entry.
    EXPECT_TRUE(corvane_providers_contracts_value_object_get_is_null(values[3]));
    // The caller owns both the array and a reference to each object, so the objects are released
    // first and the array after them.
    for (int i = 0; i < n; ++i) g_object_unref(values[i]);
    g_free(values);
}

// An amount of money is kept to the last digit whatever lc_monetary the server wrote it in: the text
// of its value is the plain amount, its copy keeps it, and the double is the nearest number to it;
// a changed amount prints as its number again.
TEST(ValuesLandAsStored, MoneyReadsAsTheExactAmountInEveryMonetaryFormat) {
    // The first two amounts are the limits of a signed 64-bit count of cents, 9223372036854775807
    // and -9223372036854775808. Doubles of that size lie 16 apart, so the exact amount can only be
    // kept as text. The fraction keeps its digits as well: "$0.10" stays "0.10".
    const std::pair<const char*, const char*> cases[] = {
        {"$92,233,720,368,547,758.07", "92233720368547758.07"},
        {"-$92,233,720,368,547,758.08", "-92233720368547758.08"},
        {"-$1,234.56", "-1234.56"},
        {"($1,234.56)", "-1234.56"},
        {"$0.10", "0.10"},
        {"1.234,56 €", "1234.56"},
        {"-1.234,56 €", "-1234.56"},
        {"1.234,56 kr.", "1234.56"},      // a point in the currency is no mark
        {"kr. -1.234,56", "-1234.56"},
        {"Fr. 1'234.56", "1234.56"},
        {"¥1,234", "1234"},               // no fraction: the comma groups
        {"12,50 €", "12.50"},
        {"1 234,56 ₽", "1234.56"},
    };
    for (const auto& [text, amount] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(corvane::values::money_amount(text), amount);
        OneCell cell(790, text);
        auto v = adopt(corvane_providers_contracts_idata_reader_get_value(cell.r(), 0, nullptr));
        ASSERT_TRUE(v && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_MONEY(v.get()));
        EXPECT_EQ(text_of(v.get()), amount);
        auto copy = adopt(corvane_providers_contracts_value_object_clone(v.get()));
        EXPECT_EQ(text_of(copy.get()), amount);
        // Compared exactly, not within a tolerance: the double must be the one nearest to the
        // amount. g_ascii_strtod expects a point in any locale, which matches the plain amount.
        EXPECT_EQ(corvane_providers_contracts_inumeric_to_double(CORVANE_PROVIDERS_CONTRACTS_INUMERIC(v.get())), g_ascii_strtod(amount, nullptr));
        EXPECT_EQ(corvane_providers_contracts_idata_reader_get_money(cell.r(), 0, nullptr), g_ascii_strtod(amount, nullptr));
    }
    // A text without digits gives an empty amount, not "0", so a caller can tell that there was
    // nothing to read.
    EXPECT_EQ(corvane::values::money_amount("$"), "");
    OneCell cell(790, "-$1,234.56");
    auto v = adopt(corvane_providers_contracts_idata_reader_get_value(cell.r(), 0, nullptr));
    // The new number has to replace the kept text "-1234.56", or the value would print an amount
    // that differs from its double.
    corvane_providers_contracts_value_money_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(v.get()), 2.5);
    EXPECT_EQ(text_of(v.get()), "2.500000");
}
