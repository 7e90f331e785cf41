// Parameter texts of the routine editor taken apart and put together again.
#include <gtest/gtest.h>
#include "Brennic/Supports/Database/routine_text.hpp"

using namespace corvane::brennic;

// Splits a text into mode, name, type, default and test value. The default follows "=" or DEFAULT
// in any case, the test value follows "=>", and neither sign counts inside quotes.
TEST(RoutineText, ParametersComeApartAsWritten) {
    struct Case {
        const char* text;
        const char* mode;
        const char* name;
        const char* type;
        const char* default_value;
        const char* value;  // nullptr: no test value
    };
    const Case cases[] = {
        {"IN a integer = 1 => 5", "IN", "a", "integer", "1", "5"},
        {"b int default 3", "", "b", "int", "3", nullptr},
        {"p_id pg_catalog.int4 = 0 => 42", "", "p_id", "pg_catalog.int4", "0", "42"},
        {"x double precision", "", "x", "double precision", "", nullptr},
        {"double precision", "", "", "double precision", "", nullptr},
        {"amount numeric(10,2) = 1.5", "", "amount", "numeric(10,2)", "1.5", nullptr},
        {"VARIADIC xs integer[] => ARRAY[1, 2]", "VARIADIC", "xs", "integer[]", "", "ARRAY[1, 2]"},
        {"inout \"Weird;Name\" text", "INOUT", "\"Weird;Name\"", "text", "", nullptr},
        {"s text = 'a => b, = c' => 'x => y'", "", "s", "text", "'a => b, = c'", "'x => y'"},
        {"t timestamp with time zone DEFAULT now()", "", "t", "timestamp with time zone", "now()", nullptr},
        {"integer", "", "", "integer", "", nullptr},
        {"pg_catalog.int4", "", "", "pg_catalog.int4", "", nullptr},
        {"OUT r text", "OUT", "r", "text", "", nullptr},
        {"a integer =>", "", "a", "integer", "", ""},
    };
    // A single word is the type and not the name, and "double precision" is known as one type of
    // two words, so in both the name stays empty. In "x double precision" the word before the type
    // is the name. The mode comes back in capitals, while a quoted name keeps its quotes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = routine::parse(c.text);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.default_value, c.default_value);
        // has_value tells a missing test value from an empty one: "a integer =>" has a value that
        // is "", whereas "a integer" has none, though value is empty for both.
        EXPECT_EQ(p.has_value, c.value != nullptr);
        EXPECT_EQ(p.value, c.value ? c.value : "");
    }
}

TEST(RoutineText, DefinitionsLeaveTheTestValueOut) {
    auto p = routine::parse("IN a numeric(10,2) DEFAULT 'x => y' => 7");
    // Written back, the default is introduced by "=" even where the source said DEFAULT. The "=>"
    // inside the quoted default stays, and only the outer "=> 7" is dropped. The signature leaves
    // out the default too.
    EXPECT_EQ(routine::definition_item(p), "IN a numeric(10,2) = 'x => y'");
    EXPECT_EQ(routine::signature_item(p), "IN a numeric(10,2)");
    EXPECT_EQ(routine::without_value("s text = 'a => b' => 'c'"), "s text = 'a => b'");
    EXPECT_EQ(routine::without_value("a integer"), "a integer");
    EXPECT_FALSE(routine::is_input(routine::parse("OUT r text")));
    EXPECT_TRUE(routine::is_input(routine::parse("INOUT r text")));
}

// Each case replaces one part and puts the whole text together again, so DEFAULT turns into "="
// and a mode into capitals even when another part was edited. Empty content removes the part along
// with its sign. When a type or default is given to an empty text, the name "unnamed" is filled
// in, since a lone word would be read back as the type.
TEST(RoutineText, ACellEditChangesOnlyItsOwnPart) {
    using routine::Part;
    struct Case {
        const char* text;
        Part part;
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        {"IN a integer = 1 => 5", Part::Value, "", "IN a integer = 1"},
        {"a integer => 5", Part::Value, "", "a integer"},
        {"x double precision = 1.5", Part::Name, "y", "y double precision = 1.5"},
        {"amount numeric(10,2)[] DEFAULT '{1}'", Part::Mode, "variadic", "VARIADIC amount numeric(10,2)[] = '{1}'"},
        {"s text = 'a => b' => 'c'", Part::Type, "character varying", "s character varying = 'a => b' => 'c'"},
        {"OUT r text", Part::Mode, "", "r text"},
        {"b int default 3", Part::Default, "now()", "b int = now()"},
        {"", Part::Type, "integer", "unnamed integer"},
        {"", Part::Default, "7", "unnamed = 7"},
        {"", Part::Name, "n", "n"},
        {"integer", Part::Value, "3", "integer => 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(routine::with_part(c.text, c.part, c.content), c.expected);
    }
}

TEST(RoutineText, CollapsedRowsListParametersAndTestValues) {
    std::vector<std::string> none;
    EXPECT_EQ(routine::parameter_list_text(none), "()");
    EXPECT_EQ(routine::test_value_list_text(none), "()");
    std::vector<std::string> two{"a integer => 5", "s text = 'x => y'"};
    EXPECT_EQ(routine::parameter_list_text(two), "(a integer, s text = 'x => y')");
    // A parameter without a test value shows "_", so positions still match the parameters. Its
    // default 'x => y' is not taken for a value.
    EXPECT_EQ(routine::test_value_list_text(two), "(5, _)");
}
