// The texts of the column-list dialogs: element lists (index columns, exclusion elements, partition
// keys), plain column-name lists and quoted value lists, read and written back.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Interface/Dialogs/column_list_text.hpp"

using namespace corvane::ui::column_list;

namespace {

Element name(const std::string& n) {
    Element e;
    e.name = n;
    return e;
}
Element expr(const std::string& n) {
    Element e;
    e.name = n;
    e.expression = true;
    return e;
}
Element with(Element e, const std::string& cs, const std::string& cn, const std::string& os, const std::string& oc,
             const std::string& order, const std::string& nulls, const std::string& tail = "") {
    e.collation_schema = cs;
    e.collation_name = cn;
    e.operator_schema = os;
    e.operator_class = oc;
    e.order = order;
    e.nulls = nulls;
    e.tail = tail;
    return e;
}

std::string show(const std::vector<Element>& elements) {
    std::string out;
    for (const auto& e : elements)
        out += "[" + e.name + (e.expression ? " (expr)" : "") + " | " + e.collation_schema + "." + e.collation_name + " | " +
               e.operator_schema + "." + e.operator_class + " | " + e.order + " | " + e.nulls + " | " + e.tail + "]";
    return out;
}

}  // namespace

TEST(ColumnListText, ElementListsReadAndWrite) {
    struct Case {
        const char* text;
        std::vector<Element> rows;
        const char* written;  // write_elements(rows, false)
    };
    const Case cases[] = {
        {"", {}, ""},
        {"a", {name("a")}, "\"a\""},
        // A quoted name keeps its blank, its comma and its case, and goes back quoted.
        {"\"x, y\" DESC", {with(name("x, y"), "", "", "", "", "DESC", "")}, "\"x, y\" DESC"},
        {"\"My \"\"Col\"\"\"", {name("My \"Col\"")}, "\"My \"\"Col\"\"\""},
        // Bare words fold as the server folds them; keywords are matched in any case.
        {"ABC asc nulls first", {with(name("abc"), "", "", "", "", "ASC", "FIRST")}, "\"abc\" ASC NULLS FIRST"},
        {"a COLLATE \"de_DE\" DESC NULLS LAST", {with(name("a"), "", "de_DE", "", "", "DESC", "LAST")},
         "\"a\" COLLATE \"de_DE\" DESC NULLS LAST"},
        {"a COLLATE \"POSIX\"", {with(name("a"), "", "POSIX", "", "", "", "")}, "\"a\" COLLATE \"POSIX\""},
        {"a COLLATE \"s\".\"POSIX\" \"o\".\"x_ops\" ASC NULLS FIRST", {with(name("a"), "s", "POSIX", "o", "x_ops", "ASC", "FIRST")},
         "\"a\" COLLATE \"s\".\"POSIX\" \"o\".\"x_ops\" ASC NULLS FIRST"},
        {"b text_pattern_ops", {with(name("b"), "", "", "", "text_pattern_ops", "", "")}, "\"b\" \"text_pattern_ops\""},
        {"a COLLATE \"POSIX\" ASC", {with(name("a"), "", "POSIX", "", "", "ASC", "")}, "\"a\" COLLATE \"POSIX\" ASC"},
        {"a \"x_ops\" NULLS LAST", {with(name("a"), "", "", "", "x_ops", "", "LAST")}, "\"a\" \"x_ops\" NULLS LAST"},
        // A name that ends in a keyword is one name.
        {"a_desc", {name("a_desc")}, "\"a_desc\""},
        // Expressions stay whole, commas inside them included, and go back as they are.
        {"lower(a), (a + b) DESC", {expr("lower(a)"), with(expr("(a + b)"), "", "", "", "", "DESC", "")}, "lower(a), (a + b) DESC"},
        {"coalesce(a, b) COLLATE \"C\"", {with(expr("coalesce(a, b)"), "", "C", "", "", "", "")}, "coalesce(a, b) COLLATE \"C\""},
        {"public.f(x) text_ops", {with(expr("public.f(x)"), "", "", "", "text_ops", "", "")}, "public.f(x) \"text_ops\""},
        // An exclusion element keeps its operator.
        {"c WITH =, d WITH &&", {with(name("c"), "", "", "", "", "", "", "WITH ="), with(name("d"), "", "", "", "", "", "", "WITH &&")},
         "\"c\" WITH =, \"d\" WITH &&"},
        // Empty pieces are rows without a name, and write nothing.
        {"a,,b", {name("a"), Element{}, name("b")}, "\"a\", \"b\""},
        // The partition-key form written by earlier versions: blanks before the commas.
        {"a , b ", {name("a"), name("b")}, "\"a\", \"b\""},
        // What is not an element is kept whole.
        {"a + b", {expr("a + b")}, "a + b"},
        {"a gist_trgm_ops(siglen=32)", {expr("a gist_trgm_ops(siglen=32)")}, "a gist_trgm_ops(siglen=32)"},
    };
    for (const auto& c : cases) {
        auto rows = read_elements(c.text);
        EXPECT_EQ(show(rows), show(c.rows)) << c.text;
        std::string written = write_elements(rows, false);
        EXPECT_EQ(written, c.written) << c.text;
        // Re-opening what was written gives the same rows (empty rows are not written).
        std::vector<Element> kept;
        for (const auto& r : rows)
            if (!r.name.empty()) kept.push_back(r);
        EXPECT_EQ(show(read_elements(written)), show(kept)) << written;
    }
}

TEST(ColumnListText, PartitionKeysHaveNoOrders) {
    std::vector<Element> rows = {with(name("a"), "", "C", "", "", "DESC", "LAST"), name("b")};
    EXPECT_EQ(write_elements(rows, true), "\"a\" COLLATE \"C\", \"b\"");
    // Orders outside their lists are never written.
    rows = {with(name("a"), "", "", "", "", "DROP", "x")};
    EXPECT_EQ(write_elements(rows, false), "\"a\"");
}

TEST(ColumnListText, ColumnNameLists) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a, b", {"a", "b"}},
        {"a,b", {"a", "b"}},
        {"\"x,y\"", {"x,y"}},
        {"a,\"b\"\"c\"", {"a", "b\"c"}},
        {" x y , z", {"x y", "z"}},
        {"Mixed", {"Mixed"}},
        {"a,,b,", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_names(c.text), c.names) << c.text;
    EXPECT_EQ(write_names({"a", "x,y", " s", "q\"z", "", "x y"}), "a,\"x,y\",\" s\",\"q\"\"z\",x y");
    for (const auto& c : cases) EXPECT_EQ(read_names(write_names(c.names)), c.names) << c.text;
}

TEST(ColumnListText, QuotedValueLists) {
    EXPECT_EQ(read_values("'a', 'b'"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(write_values({"a", "b"}), "'a', 'b'");
    EXPECT_EQ(read_values("'it''s', E'back\\\\slash', 'x, y'"), (std::vector<std::string>{"it's", "back\\slash", "x, y"}));
    EXPECT_EQ(write_values({"it's", "back\\slash", "", "x, y"}), "'it''s', E'back\\\\slash', 'x, y'");
    EXPECT_EQ(read_values(write_values({"it's", "back\\slash", "x, y"})), (std::vector<std::string>{"it's", "back\\slash", "x, y"}));
    // Text typed without quotes is taken as written.
    EXPECT_EQ(read_values("small, large"), (std::vector<std::string>{"small", "large"}));
    EXPECT_TRUE(read_values("  ").empty());
    EXPECT_EQ(write_values({"", ""}), "");
}
