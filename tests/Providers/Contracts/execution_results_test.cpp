/*
 * Checks the two result objects through both their C accessors and their GObject properties, so
 * the two routes must agree on one stored value. A small helper counts the notify signals an
 * action sets off, which tells a real change from a repeated value. The setter checks build on one
 * another: each starts from the value the lines before it left, so their order matters. The last
 * part separates results from plain values by interface type.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Common/ref.hpp"
#include "Providers/Contracts/invalid_result.hpp"
#include "Providers/Contracts/scalar_result.hpp"
#include "Providers/Contracts/value_int32.hpp"

using namespace corvane;

namespace {
// Connects swapped, so the handler gets the address of `count` as its first argument and can
// ignore the rest. It must be disconnected before returning, since `count` lives in this stack
// frame and a later signal would write to it.
int notifications(gpointer obj, const char* detailed, const std::function<void()>& action) {
    int count = 0;
    gulong id = g_signal_connect_swapped(obj, detailed, G_CALLBACK(+[](int* n) { ++*n; }), &count);
    action();
    g_signal_handler_disconnect(obj, id);
    return count;
}
}  // namespace

TEST(ExecutionResults, ScalarAndInvalidResults) {
    auto zero = adopt(corvane_providers_contracts_scalar_result_new(0));
    auto five = adopt(corvane_providers_contracts_scalar_result_new(5));
    EXPECT_EQ(corvane_providers_contracts_scalar_result_get_rows(zero.get()), 0);
    EXPECT_EQ(corvane_providers_contracts_scalar_result_get_rows(five.get()), 5);
    // Starts at a number the check does not expect, so a read that writes nothing cannot pass.
    int rows = -1;
    g_object_get(five.get(), "rows", &rows, nullptr);
    EXPECT_EQ(rows, 5);
    // Setters notify only on a change, through the property as well.
    EXPECT_EQ(notifications(five.get(), "notify::rows", [&] { corvane_providers_contracts_scalar_result_set_rows(five.get(), 5); }), 0);
    // From 5 to -2 is one change and one signal; the negative number is kept, not clamped.
    EXPECT_EQ(notifications(five.get(), "notify::rows", [&] { g_object_set(five.get(), "rows", -2, nullptr); }), 1);
    EXPECT_EQ(corvane_providers_contracts_scalar_result_get_rows(five.get()), -2);
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(five.get()), "CorvaneProvidersContractsScalarResult");

    auto bad = adopt(corvane_providers_contracts_invalid_result_new("42P01", "relation \"t\" does not exist"));
    EXPECT_STREQ(corvane_providers_contracts_invalid_result_get_code(bad.get()), "42P01");
    EXPECT_STREQ(corvane_providers_contracts_invalid_result_get_message(bad.get()), "relation \"t\" does not exist");
    gchar* message = nullptr;
    // g_object_get hands out a copy of the string, which the caller frees.
    g_object_get(bad.get(), "message", &message, nullptr);
    EXPECT_STREQ(message, "relation \"t\" does not exist");
    g_free(message);
    // The same text in another buffer is no change.
    std::string same = "42P01";
    EXPECT_EQ(notifications(bad.get(), "notify::code", [&] { corvane_providers_contracts_invalid_result_set_code(bad.get(), same.c_str()); }), 0);
    EXPECT_EQ(notifications(bad.get(), "notify::code", [&] { corvane_providers_contracts_invalid_result_set_code(bad.get(), "23505"); }), 1);
    EXPECT_EQ(notifications(bad.get(), "notify::message", [&] { g_object_set(bad.get(), "message", "duplicate key", nullptr); }), 1);
    EXPECT_STREQ(corvane_providers_contracts_invalid_result_get_code(bad.get()), "23505");
    EXPECT_STREQ(corvane_providers_contracts_invalid_result_get_message(bad.get()), "duplicate key");
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(bad.get()), "CorvaneProvidersContractsInvalidResult");

    // Both are results; a value is not.
    EXPECT_STREQ(g_type_name(CORVANE_PROVIDERS_CONTRACTS_TYPE_IRESULT), "CorvaneProvidersContractsIResult");
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_IRESULT(zero.get()));
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_IRESULT(bad.get()));
    auto value = adopt(corvane_providers_contracts_value_int32_new(1));
    EXPECT_FALSE(CORVANE_PROVIDERS_CONTRACTS_IS_IRESULT(value.get()));
}
