/*
 * Checks the enum, flags and set values, both through the value interface they share and through
 * the enum functions, which accept all three. One table drives the same steps over every class:
 * type, name, text, dump and GValue first, then the member list, cloning and change notification.
 * The order matters, because the later steps alter the value the earlier ones read. A second test
 * follows a label that is null through reading, conversion and cloning.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Common/ref.hpp"
#include "Providers/Contracts/value_enum.hpp"
#include "Providers/Contracts/value_flags.hpp"
#include "Providers/Contracts/value_set.hpp"

using namespace corvane;

namespace {

std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v)));
    // A null text becomes a visible marker, which keeps it apart from an empty label and avoids
    // building a std::string from a null pointer.
    return s ? s.get() : "<null>";
}

std::vector<std::string> members_of(gpointer v) {
    std::vector<std::string> out;
    // The list ends with a null pointer, so no count is needed. The loop reads the first entry at
    // once, so even an empty list must come back as a real array.
    for (auto* m = corvane_providers_contracts_value_enum_get_members(CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(v)); *m; ++m)
        out.emplace_back(*m);
    return out;
}

}  // namespace

TEST(ValueEnum, FamilyTable) {
    struct Row {
        std::function<gpointer()> make;
        GType type;
        const char* name;
        int kind;
        const char* text;
    };
    // The last row repeats the enum class with an empty label, which has to behave like any other
    // label.
    const Row rows[] = {
        {[] { return gpointer(corvane_providers_contracts_value_enum_new("red")); }, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM, "enum",
         11, "red"},
        {[] { return gpointer(corvane_providers_contracts_value_flags_new("read|write")); }, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_FLAGS,
         "flags", 12, "read|write"},
        {[] { return gpointer(corvane_providers_contracts_value_set_new("a,b")); }, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_SET, "set", 13,
         "a,b"},
        {[] { return gpointer(corvane_providers_contracts_value_enum_new("")); }, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM, "enum", 11,
         ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        auto v = adopt(G_OBJECT(r.make()));
        auto* iv = CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get());
        EXPECT_EQ(G_OBJECT_TYPE(v.get()), r.type);
        EXPECT_STREQ(corvane_providers_contracts_ivalue_get_name(iv), r.name);
        EXPECT_EQ(corvane_providers_contracts_ivalue_get_data_type(iv), r.kind);
        // An empty label still counts as a value.
        EXPECT_FALSE(corvane_providers_contracts_ivalue_get_is_null(iv));
        EXPECT_EQ(text_of(v.get()), r.text);
        CString dump(corvane_providers_contracts_ivalue_dump(iv));
        EXPECT_EQ(std::string(dump.get()), std::string(g_type_name(r.type)) + " => " + r.text);
        Value gv;
        corvane_providers_contracts_ivalue_to_value(iv, &gv);
        ASSERT_EQ(G_VALUE_TYPE(&gv.v), G_TYPE_STRING);
        EXPECT_STREQ(g_value_get_string(&gv.v), r.text);

        const gchar* labels[] = {"x", "y", "z", "u", "v"};
        // Each call adds to the list instead of replacing it: three labels, then two from offset
        // 3, then none, which leaves five in order.
        corvane_providers_contracts_value_enum_initialize(CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(v.get()), labels, 3);
        corvane_providers_contracts_value_enum_initialize(CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(v.get()), labels + 3, 2);
        corvane_providers_contracts_value_enum_initialize(CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(v.get()), labels, 0);
        EXPECT_EQ(members_of(v.get()), (std::vector<std::string>{"x", "y", "z", "u", "v"}));

        // A clone has the same class and label, no members, and its own label.
        auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(iv)));
        EXPECT_EQ(G_OBJECT_TYPE(copy.get()), r.type);
        EXPECT_EQ(text_of(copy.get()), r.text);
        EXPECT_TRUE(members_of(copy.get()).empty());
        int notified = 0;
        g_signal_connect_swapped(v.get(), "notify::itsvalue", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
        g_object_set(v.get(), "itsvalue", "other", nullptr);
        corvane_providers_contracts_value_enum_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(v.get()), "other");
        // The second write stores the label already held and still notifies, so the count is 2 and
        // not 1.
        EXPECT_EQ(notified, 2);
        EXPECT_EQ(text_of(v.get()), "other");
        EXPECT_EQ(text_of(copy.get()), r.text);
    }
}

// A label set to null has no text; reading and copying such a value is no fault.
TEST(ValueEnum, LabelSetToNull) {
    auto v = adopt(corvane_providers_contracts_value_set_new("a"));
    // The first nullptr is the property's value, the second ends the argument list.
    g_object_set(v.get(), "itsvalue", nullptr, nullptr);
    EXPECT_EQ(corvane_providers_contracts_value_enum_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_ENUM(v.get())), nullptr);
    EXPECT_EQ(text_of(v.get()), "<null>");
    Value gv;
    corvane_providers_contracts_ivalue_to_value(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get()), &gv);
    // The GValue carries the null on and does not turn it into an empty string.
    EXPECT_EQ(g_value_get_string(&gv.v), nullptr);
    auto copy = adopt(G_OBJECT(corvane_providers_contracts_ivalue_clone(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get()))));
    ASSERT_TRUE(copy);
    EXPECT_EQ(G_OBJECT_TYPE(copy.get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_SET);
    EXPECT_EQ(text_of(copy.get()), "<null>");
}
