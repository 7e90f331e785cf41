#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/ref.hpp"

using namespace corvane;

namespace {
std::vector<std::string> as_vector(gchar** v, gint n) {
    std::vector<std::string> out;
    for (gint i = 0; i < n; ++i) out.emplace_back(v[i]);
    EXPECT_EQ(v[n], nullptr);
    return out;
}
}  // namespace

TEST(StringHelper, SearchArray) {
    const gchar* keys[] = {"id", "Name", "name", nullptr};
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array(keys, 3, "name", FALSE), 2);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array(keys, 3, "NAME", TRUE), 1);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array(keys, 3, "NAME", FALSE), -1);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array(keys, -1, "name", FALSE), 2);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array(keys, 2, "name", FALSE), -1);  // count limits the search
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array(nullptr, 0, "x", FALSE), -1);
}

TEST(StringHelper, SearchArrayPrefixFindsTheEntryThatBeginsWithTheText) {
    const gchar* langs[] = {"en_US", "zh_CN", "zh_Hans", nullptr};
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array_prefix(langs, 3, "zh", FALSE), 1);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array_prefix(langs, 3, "zh_H", FALSE), 2);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array_prefix(langs, 3, "EN", TRUE), 0);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array_prefix(langs, 3, "EN", FALSE), -1);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array_prefix(langs, 3, "en_US_x", FALSE), -1);
    EXPECT_EQ(corvane_brennic_helpers_string_helper_search_array_prefix(langs, 3, "", FALSE), 0);
}

TEST(StringHelper, ContainsAndSuffix) {
    const gchar* words[] = {"temp", "toast"};
    EXPECT_TRUE(corvane_brennic_helpers_string_helper_contains_array("pg_toast_temp_1", words, 2, FALSE));
    EXPECT_TRUE(corvane_brennic_helpers_string_helper_contains_array("pg_temp_3", words, 2, FALSE));
    EXPECT_FALSE(corvane_brennic_helpers_string_helper_contains_array("public", words, 2, FALSE));
    EXPECT_FALSE(corvane_brennic_helpers_string_helper_contains_array("PG_TOAST", words, 2, FALSE));
    EXPECT_TRUE(corvane_brennic_helpers_string_helper_contains_array("PG_TOAST", words, 2, TRUE));
    const gchar* empty_word[] = {""};
    EXPECT_FALSE(corvane_brennic_helpers_string_helper_contains_array("anything", empty_word, 1, FALSE));

    const gchar* suffixes[] = {".db", ".sqlite"};
    EXPECT_TRUE(corvane_brennic_helpers_string_helper_suffix_with_array("/x/app.sqlite", suffixes, 2, FALSE));
    EXPECT_FALSE(corvane_brennic_helpers_string_helper_suffix_with_array("/x/app.DB", suffixes, 2, FALSE));
    EXPECT_TRUE(corvane_brennic_helpers_string_helper_suffix_with_array("/x/app.DB", suffixes, 2, TRUE));
    EXPECT_FALSE(corvane_brennic_helpers_string_helper_suffix_with_array("/x/app.db.bak", suffixes, 2, FALSE));
}

TEST(StringHelper, DiffArrayGivesBothRemovedAndAddedInOrder) {
    const gchar* old_keys[] = {"a", "b", "c", "b"};
    const gchar* new_keys[] = {"d", "c", "a", "d"};
    gchar **both = nullptr, **removed = nullptr, **added = nullptr;
    gint nb = -1, nr = -1, na = -1;
    corvane_brennic_helpers_string_helper_diff_array(old_keys, 4, new_keys, 4, &both, &nb, &removed, &nr, &added, &na);
    StrV hold_b(both), hold_r(removed), hold_a(added);
    EXPECT_EQ(as_vector(both, nb), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(as_vector(removed, nr), (std::vector<std::string>{"b"}));
    EXPECT_EQ(as_vector(added, na), (std::vector<std::string>{"d"}));

    gchar** only_added = nullptr;
    gint n = -1;
    corvane_brennic_helpers_string_helper_diff_array(nullptr, 0, new_keys, 2, nullptr, nullptr, nullptr, nullptr,
                                                     &only_added, &n);
    StrV hold(only_added);
    EXPECT_EQ(as_vector(only_added, n), (std::vector<std::string>{"d", "c"}));
}

TEST(StringHelper, ProperCase) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"hello world", "Hello World"},
        {"hELLO-wORLD_x", "Hello-World_X"},
        {"don't stop", "Don't Stop"},
        {"3rd street", "3rd Street"},
        {"élan ÉCOLE", "Élan École"},
        {"", ""},
    };
    for (auto& c : cases) {
        CString out(corvane_brennic_helpers_string_helper_proper_case(c.in));
        EXPECT_STREQ(out.get(), c.out) << c.in;
    }
}

TEST(DateTimeHelper, FormatTimeSpan) {
    struct {
        GTimeSpan span;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {999999, "00:00:00"},
        {G_TIME_SPAN_SECOND * 61, "00:01:01"},
        {G_TIME_SPAN_HOUR * 5 + G_TIME_SPAN_MINUTE * 7 + G_TIME_SPAN_SECOND * 9, "05:07:09"},
        {G_TIME_SPAN_HOUR * 123, "123:00:00"},
        {-G_TIME_SPAN_SECOND, "00:00:00"},
    };
    for (auto& c : cases) {
        CString text(corvane_brennic_helpers_date_time_helper_format_time_span(c.span));
        EXPECT_STREQ(text.get(), c.text) << c.span;
    }
}

TEST(DateTimeHelper, TimeWithMilliseconds) {
    CString t(corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%H:%M:%S", "%03lli"));
    EXPECT_TRUE(g_regex_match_simple("^\\d\\d:\\d\\d:\\d\\d\\d{3}$", t.get(), GRegexCompileFlags(0), GRegexMatchFlags(0)))
        << t.get();
    CString with_dot(corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%H:%M:%S.", "%03lli ms"));
    EXPECT_TRUE(g_regex_match_simple("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ms$", with_dot.get(), GRegexCompileFlags(0),
                                     GRegexMatchFlags(0)))
        << with_dot.get();
    // A pattern that would read arguments that were never passed falls back to the safe one.
    CString unsafe(corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%S", "%s%n"));
    EXPECT_TRUE(g_regex_match_simple("^\\d\\d\\d{3}$", unsafe.get(), GRegexCompileFlags(0), GRegexMatchFlags(0)))
        << unsafe.get();
    CString normal(corvane_brennic_helpers_date_time_helper_datetime_with_ms_normal());
    EXPECT_TRUE(g_regex_match_simple("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$", normal.get(),
                                     GRegexCompileFlags(0), GRegexMatchFlags(0)))
        << normal.get();
}

// A message put at the end of a sentence of ours ends in one full stop, whether it brought one or not.
TEST(TheServersWord, AWrappedMessageEndsInOneFullStop) {
    struct Case {
        const char* message;
        const char* sentence;
    };
    for (const Case& c : {Case{"The connection is closed.", "The connection is closed."},
                          Case{"ERROR:  duplicate key value\nDETAIL:  Key (id)=(1) already exists.\n",
                               "ERROR:  duplicate key value\nDETAIL:  Key (id)=(1) already exists."},
                          Case{"invalid input syntax for type integer: \"x\"", "invalid input syntax for type integer: \"x\"."},
                          Case{"Is it there?", "Is it there?"}, Case{"Wait…", "Wait…"}, Case{"  \n", ""}, Case{"", ""}}) {
        CString out(corvane_brennic_helpers_string_helper_sentence(c.message));
        EXPECT_STREQ(out.get(), c.sentence) << c.message;
    }
}
