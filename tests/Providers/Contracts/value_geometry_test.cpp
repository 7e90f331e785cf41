/*
 * Checks the geography and geometry values, which hold their content as plain text under the
 * "itsvalue" property. One table drives both classes through the shared value interface: build,
 * read back, dump, convert to a GValue and clone, then change the original and see that the clone
 * stays as it was. A second table covers the latitude and longitude that a geography value reads
 * out of its text.
 */
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_geography.hpp"
#include "Providers/Contracts/value_geometry.hpp"

using namespace corvane;

namespace {
std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v)));
    // A null result is spelled "<null>" to keep it apart from an empty text; a std::string cannot
    // be built from a null pointer.
    return s ? s.get() : "<null>";
}
}  // namespace

TEST(ValueGeometry, FamilyTable) {
    struct Row {
        bool geography;
        const char* text;
    };
    const Row rows[] = {{false, "POINT(116.4 39.9)"}, {true, "SRID=4326;POINT(-73.98 40.75)"}, {false, ""}, {true, ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The two constructors return different pointer types, so both are cast to gpointer to
        // give the conditional one common type.
        auto v = adopt(G_OBJECT(r.geography ? gpointer(corvane_providers_contracts_value_geography_new(r.text))
                                            : gpointer(corvane_providers_contracts_value_geometry_new(r.text))));
        auto* iv = CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get());
        GType type = r.geography ? CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOGRAPHY : CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_GEOMETRY;
        EXPECT_EQ(G_OBJECT_TYPE(v.get()), type);
        EXPECT_STREQ(corvane_providers_contracts_ivalue_get_name(iv), r.geography ? "geography" : "geometry");
        EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(iv), r.geography ? 29 : 28);
        EXPECT_FALSE(corvane_providers_contracts_ivalue_get_is_null(iv));
        EXPECT_EQ(text_of(v.get()), r.text);
        CString dump(corvane_providers_contracts_ivalue_dump(iv));
        EXPECT_EQ(std::string(dump.get()), std::string(g_type_name(type)) + " => " + r.text);
        Value gv;
        corvane_providers_contracts_ivalue_to_value(iv, &gv);
        ASSERT_EQ(G_VALUE_TYPE(&gv.v), G_TYPE_STRING);
        EXPECT_STREQ(g_value_get_string(&gv.v), r.text);

        auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(iv)));
        EXPECT_EQ(G_OBJECT_TYPE(copy.get()), type);
        EXPECT_EQ(text_of(copy.get()), r.text);
        int notified = 0;
        g_signal_connect_swapped(v.get(), "notify::itsvalue", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
        // Both calls set the same text, one through the property and one through the setter, and
        // the count must still reach 2. g_object_set merges repeated notifications of one
        // property, so it counts once even if the setter notifies too.
        g_object_set(v.get(), "itsvalue", "POINT(0 0)", nullptr);
        corvane_providers_contracts_value_geometry_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_GEOMETRY(v.get()), "POINT(0 0)");
        EXPECT_EQ(notified, 2);
        EXPECT_EQ(text_of(v.get()), "POINT(0 0)");
        EXPECT_EQ(text_of(copy.get()), r.text);

        // A text set to null is copied as null, without a fault.
        g_object_set(v.get(), "itsvalue", nullptr, nullptr);
        auto empty = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(iv)));
        ASSERT_TRUE(empty);
        EXPECT_EQ(G_OBJECT_TYPE(empty.get()), type);
        EXPECT_EQ(text_of(empty.get()), "<null>");
    }
}

TEST(ValueGeography, LatitudeAndLongitude) {
    struct Row {
        const char* text;
        double latitude, longitude;
    };
    // Latitude is the number before the comma, longitude the one after it, with optional white
    // space between. "POINT(116.4 39.9)" has no comma and gives 0 for both; "a 1,2 b 3,4" gives
    // the first pair; "1.2.3,4" gives 1.2 and 4.
    const Row rows[] = {
        {"39.9042,116.4074", 39.9042, 116.4074},
        {"39.9042, 116.4074", 39.9042, 116.4074},
        {"39.9042,\t116.4074", 39.9042, 116.4074},
        // South and west keep their sign.
        {"-33.86, -151.21", -33.86, -151.21},
        {"-33.86,151.21", -33.86, 151.21},
        {"point at 40.7,-74.0 here", 40.7, -74.0},
        {"POINT(116.4 39.9)", 0, 0},
        {"", 0, 0},
        {"a 1,2 b 3,4", 1, 2},
        {"1.2.3,4", 1.2, 4},
        {"line one\n5,6", 5, 6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        auto v = adopt(corvane_providers_contracts_value_geography_new(r.text));
        EXPECT_DOUBLE_EQ(corvane_providers_contracts_value_geography_latitude(v.get()), r.latitude);
        EXPECT_DOUBLE_EQ(corvane_providers_contracts_value_geography_longitude(v.get()), r.longitude);
    }
    // Starts from a text that would give 1 and 2, so the zeros show that the coordinates follow
    // the current text.
    auto v = adopt(corvane_providers_contracts_value_geography_new("1,2"));
    g_object_set(v.get(), "itsvalue", nullptr, nullptr);
    EXPECT_EQ(corvane_providers_contracts_value_geography_latitude(v.get()), 0);
    EXPECT_EQ(corvane_providers_contracts_value_geography_longitude(v.get()), 0);
}
