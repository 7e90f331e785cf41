/*
 * Checks the grid's text-to-value readers, the style class it picks for a data type, and its sort
 * keys for text. The readers and classes are compared with fixed expectations. The sort keys are
 * compared with keys built directly from GLib, first for a hand-picked mix of texts and then for a
 * large generated set of ASCII ones. Both key tests also check that comparing two keys gives the
 * same order as collating the folded texts, so sorting by stored keys can replace collating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Interface/DataGrid/grid_cells.hpp"

namespace grid = corvane::quillet::grid;

TEST(GridCells, StoredTextsReadAsTheServerWritesThem) {
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, "-9223372036854775808"), G_MININT64);
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "t"), 1);
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "f"), 0);
    // The largest unsigned value does not fit a signed 64-bit result, so its bit pattern is kept:
    // 2^64 - 1 comes back as -1.
    EXPECT_EQ(grid::integer_of_text(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64, "18446744073709551615"), -1);
    // The currency sign and the thousands commas are skipped, and in the next case a minus ahead
    // of the sign still counts.
    EXPECT_DOUBLE_EQ(grid::double_of_text("$1,200.50"), 1200.5);
    EXPECT_DOUBLE_EQ(grid::double_of_text("-$3.50"), -3.5);
    EXPECT_DOUBLE_EQ(grid::double_of_text("1.5e3"), 1500);
    EXPECT_TRUE(std::isnan(grid::double_of_text("NaN")));
    // isinf accepts either sign, so this line does not pin down the sign of the result.
    EXPECT_TRUE(std::isinf(grid::double_of_text("-Infinity")));
    for (const char* yes : {"t", "TRUE", "1", "yes", "on"}) EXPECT_TRUE(grid::boolean_of_text(yes)) << yes;
    // Empty text is false, and so is "tru": a mere beginning of an accepted word is not enough.
    for (const char* no : {"f", "false", "0", "", "tru"}) EXPECT_FALSE(grid::boolean_of_text(no)) << no;
}

TEST(GridCells, KindClasses) {
    struct Case {
        CorvaneProvidersContractsDataType kind;
        const char* css;
    };
    const Case cases[] = {
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL, "datagrid-dbnull"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, "datagrid-integer"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64, "datagrid-integer"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY, "datagrid-float"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP, "datagrid-float"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID, "datagrid-string"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOGRAPHY, "datagrid-spatial"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB, "datagrid-binary"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM, "datagrid-others"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN, "datagrid-others"},
    };
    // The kind is printed as a number, which tells apart rows that expect the same class.
    for (const auto& c : cases) EXPECT_STREQ(grid::kind_class(c.kind), c.css) << int(c.kind);
}

// A text column's key is GtkStringSorter's key (collate key of the case-folded text), whatever road
// makes it: ASCII texts, texts with other letters, NULs and invalid UTF-8; and the keys order the
// texts as g_utf8_collate orders their folded forms.
TEST(GridCells, TextSortKeyIsTheStringSortersKey) {
    // The explicit lengths keep the embedded NUL in the string. "\xff" stands apart from "abc"
    // because a, b and c are hex digits and would otherwise join the escape.
    const std::string texts[] = {"", "a", "A", "b", "B", "ab", "aB", "Ab", "a b", "a-b", "a_b", "a.b", "ab ", " ab", "10", "9",
                                 "1e5", "alpha Bravo 12345", "Alpha bravo 12345", "Mc'Donald", "mcdonald", "~!@#$%^&*()",
                                 "\t\n", "Äpfel", "apfel", "Straße", "STRASSE", "é", "e", "E", "ﬁle", "file", "日本",
                                 std::string("a\0b", 3), std::string("\xff" "abc", 4), "ab\xc3", "Zebra", "zebra", "zèbre"};
    auto reference = [](const std::string& t) {
        // With a length given, validation also fails on an embedded NUL, so "a\0b" takes the
        // g_utf8_make_valid road. That replaces the NUL with U+FFFD, and the calls below, which
        // stop at a NUL, see the whole text.
        gchar* valid = g_utf8_validate(t.data(), gssize(t.size()), nullptr) ? g_strndup(t.data(), t.size())
                                                                           : g_utf8_make_valid(t.data(), gssize(t.size()));
        gchar* folded = g_utf8_casefold(valid, -1);
        gchar* key = g_utf8_collate_key(folded, -1);
        std::string out = key;
        g_free(key);
        g_free(folded);
        g_free(valid);
        return out;
    };
    for (const auto& t : texts) EXPECT_EQ(grid::text_sort_key(t), reference(t)) << t;
    // Written into a string that held another key (longer, shorter, or from the other road) before.
    std::string reused = "a key left over from an earlier text, longer than most";
    for (const auto& t : texts) {
        grid::text_sort_key(t, reused);
        EXPECT_EQ(reused, reference(t)) << t;
    }
    // Going backwards puts each key over that of its other neighbour, so leftovers of different
    // lengths are tried.
    for (auto t = std::rbegin(texts); t != std::rend(texts); ++t) {
        grid::text_sort_key(*t, reused);
        EXPECT_EQ(reused, reference(*t)) << *t;
    }
    for (const auto& a : texts)
        for (const auto& b : texts) {
            // Folding below reads up to the first NUL and needs valid UTF-8, so such texts are
            // left out of the order check.
            if (!g_utf8_validate(a.data(), gssize(a.size()), nullptr) || !g_utf8_validate(b.data(), gssize(b.size()), nullptr))
                continue;
            gchar* fa = g_utf8_casefold(a.c_str(), -1);
            gchar* fb = g_utf8_casefold(b.c_str(), -1);
            const int want = g_utf8_collate(fa, fb);
            const int got = grid::text_sort_key(a).compare(grid::text_sort_key(b));
            // Only the signs are compared, as the two functions may return different magnitudes.
            // Together the two checks also cover equality: "a" and "A" must both give 0.
            EXPECT_EQ(want < 0, got < 0) << a << " / " << b;
            EXPECT_EQ(want > 0, got > 0) << a << " / " << b;
            g_free(fa);
            g_free(fb);
        }
}

// ASCII texts of every kind (letters of both cases, digits, punctuation, spaces, control characters,
// every character alone and next to each other) get GLib's key, and the keys order them as
// g_utf8_collate orders their folded forms, in the locale the tests run in.
TEST(GridCells, TextSortKeyOfVariedAsciiTexts) {
    auto reference = [](const std::string& t) {
        gchar* folded = g_utf8_casefold(t.c_str(), -1);
        gchar* key = g_utf8_collate_key(folded, -1);
        std::string out = key;
        g_free(key);
        g_free(folded);
        return out;
    };
    std::vector<std::string> texts;
    // Starts at 1 because the reference reads C strings, which a NUL would cut short.
    for (int a = 1; a < 0x80; ++a) {
        texts.emplace_back(1, char(a));
        for (char b : std::string(" -09AaZz_.'\t\x7f")) texts.push_back(std::string{char(a), b});
    }
    guint32 seed = 12345;
    // Unsigned arithmetic wraps at 2^32, and the fixed seed yields the same texts on each run, so
    // a failure can be repeated. Callers shift the low bits away, since they vary least in such a
    // generator.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const std::string pool = "aAbBzZ09 -_.,'!~\t";
    for (int i = 0; i < 4000; ++i) {
        std::string t;
        const guint32 len = next() >> 27;  // 0..31
        for (guint32 k = 0; k < len; ++k) {
            const guint32 r = next() >> 8;
            // About two in three characters come from the pool, the rest from 1 to 127. For
            // example, r = 7 picks pool[2], 'b', while r = 9 gives character 4.
            t.push_back(r % 3 ? pool[r / 3 % pool.size()] : char(1 + r / 3 % 127));
        }
        texts.push_back(t);
    }
    std::vector<std::string> keys;
    for (const auto& t : texts) {
        keys.push_back(grid::text_sort_key(t));
        // Stops at the first wrong key, since the order check below reuses these keys by index.
        ASSERT_EQ(keys.back(), reference(t)) << t;
    }
    // Only neighbours are compared, as all pairs of several thousand texts would run to millions
    // of collations.
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        gchar* fa = g_utf8_casefold(texts[i].c_str(), -1);
        gchar* fb = g_utf8_casefold(texts[i + 1].c_str(), -1);
        const int want = g_utf8_collate(fa, fb);
        const int got = keys[i].compare(keys[i + 1]);
        EXPECT_EQ(want < 0, got < 0) << texts[i] << " / " << texts[i + 1];
        EXPECT_EQ(want > 0, got > 0) << texts[i] << " / " << texts[i + 1];
        g_free(fa);
        g_free(fb);
    }
}
