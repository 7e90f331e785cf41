/*
 * Checks the object that holds one completion entry, together with the two flag types that
 * classify it. Its values are read through getters and through GObject properties, so a changed
 * property name or flag number fails a test. Missing texts have to read as empty strings, and a
 * setter may notify only when the stored value really changes.
 */
#include <gtest/gtest.h>

#include "Common/signal.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

TEST(MemberDetail, NewHasDefaultsAndNoMissingTexts) {
    auto m = adopt(corvane_interface_intelli_sense_member_detail_new());
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_target(m.get()), 0);
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_category(m.get()), 0u);
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_index(m.get()), 0);
    for (const char* prop : {"database", "schema", "entity", "name", "type-name", "signature", "comment"}) {
        gchar* v = nullptr;
        // Reads through the property names, which the getters would not cover. For a string,
        // g_object_get returns a copy the caller frees, and the closing nullptr ends the argument
        // list.
        g_object_get(m.get(), prop, &v, nullptr);
        ASSERT_NE(v, nullptr) << prop;
        EXPECT_STREQ(v, "") << prop;
        g_free(v);
    }
}

TEST(MemberDetail, NewWithArgsKeepsEveryFieldAndAcceptsEmptyTexts) {
    auto m = member(CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_TEMPORARY, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_SCHEMA,
                    7, "db", "", "", "public", "SCHEMA", "sig", "note");
    ASSERT_TRUE(m);
    // Compared with plain numbers, not the constants passed in, so renumbering a flag shows up
    // here: TEMPORARY is 16 and SCHEMA is 2.
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_target(m.get()), 16);
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_category(m.get()), 2u);
    EXPECT_EQ(corvane_interface_intelli_sense_member_detail_get_index(m.get()), 7);
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_database(m.get()), "db");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_schema(m.get()), "");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_entity(m.get()), "");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_name(m.get()), "public");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_type_name(m.get()), "SCHEMA");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_signature(m.get()), "sig");
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_comment(m.get()), "note");
}

TEST(MemberDetail, SettersNotifyOnlyOnChange) {
    auto m = adopt(corvane_interface_intelli_sense_member_detail_new());
    int names = 0, targets = 0;
    on(m.get(), "notify::name", [&](GObject*, GParamSpec*) { ++names; });
    on(m.get(), "notify::target", [&](GObject*, GParamSpec*) { ++targets; });
    corvane_interface_intelli_sense_member_detail_set_name(m.get(), "orders");
    corvane_interface_intelli_sense_member_detail_set_name(m.get(), "orders");
    corvane_interface_intelli_sense_member_detail_set_name(m.get(), nullptr);  // reads as empty
    corvane_interface_intelli_sense_member_detail_set_name(m.get(), "");
    corvane_interface_intelli_sense_member_detail_set_target(m.get(), 4);
    corvane_interface_intelli_sense_member_detail_set_target(m.get(), 4);
    // Setting orders notifies once and repeating it does not; null turns the text into an empty
    // one and notifies again, after which the empty string is no change. The target moves from 0
    // to 4 once, hence 2 and 1.
    EXPECT_EQ(names, 2);
    EXPECT_EQ(targets, 1);
    EXPECT_STREQ(corvane_interface_intelli_sense_member_detail_get_name(m.get()), "");
}

TEST(MemberDetail, FlagTypesCarryTheirNamesAndNicks) {
    // Samples a low and a high flag of each type. Both names are registered strings that code can
    // look up at run time, so they are compared letter by letter.
    struct Case { GType type; guint value; const char* name; const char* nick; };
    const Case cases[] = {
        {CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_TARGET, 1, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_KEYWORDS", "keywords"},
        {CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_TARGET, 16, "CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_TEMPORARY", "temporary"},
        {CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_TYPE, 4, "CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE", "table"},
        {CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_TYPE, 256, "CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VARIABLE", "variable"},
    };
    EXPECT_STREQ(g_type_name(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_TARGET), "CorvaneInterfaceIntelliSenseDataTarget");
    EXPECT_STREQ(g_type_name(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_TYPE), "CorvaneInterfaceIntelliSenseMemberType");
    for (const auto& c : cases) {
        auto* klass = static_cast<GFlagsClass*>(g_type_class_ref(c.type));
        // Returns the first registered flag contained in the number. Every case has a single bit
        // set, so only the flag of that bit can match.
        GFlagsValue* v = g_flags_get_first_value(klass, c.value);
        ASSERT_NE(v, nullptr) << c.nick;
        EXPECT_EQ(v->value, c.value);
        EXPECT_STREQ(v->value_name, c.name);
        EXPECT_STREQ(v->value_nick, c.nick);
        // The value found above points into the class, so the class reference is given back only
        // after the last check on it.
        g_type_class_unref(klass);
    }
    auto* klass = static_cast<GFlagsClass*>(g_type_class_ref(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_TYPE));
    // One flag for each bit from 1 to 256 makes nine; a flag added or removed has to be reflected
    // here.
    EXPECT_EQ(klass->n_values, 9u);
    g_type_class_unref(klass);
}
