/*
 * Checks a snippet collection kept as snippets.json in a folder, driving it through its C
 * interface against files in a temporary directory. Opening and loading are separate steps:
 * opening seeds a file if there is none, and only a load fills the list model. After that, changes
 * to the model or to a unit in it reach the disk on their own, so those tests wait with spin_until
 * instead of reading at once. A file that fails to load stays in place until the first change,
 * which moves it to a ".damaged" name and starts a new file.
 */
#include <gtest/gtest.h>

#include <gee.h>
#include "Common/ref.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using SnippetSetting = CorvaneInterfaceIntelliSenseSnippetSetting;
using CodeUnit = CorvaneInterfaceIntelliSenseCodeUnit;
using TextUnit = CorvaneInterfaceIntelliSenseCodeUnitTextUnit;

Ref<SnippetSetting> open_folder(const TempDir& dir) {
    auto s = adopt(corvane_interface_intelli_sense_snippet_setting_new(dir.path().c_str()));
    return s;
}

guint count(SnippetSetting* s) {
    return g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_intelli_sense_snippet_setting_get_model(s)));
}

// g_list_model_get_item returns a reference the caller owns, which adopt takes over. It gives NULL
// past the end, so tests assert the count before they index.
Ref<CodeUnit> unit_at(SnippetSetting* s, guint i) {
    return adopt(CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(
        g_list_model_get_item(G_LIST_MODEL(corvane_interface_intelli_sense_snippet_setting_get_model(s)), i)));
}

// Flattens the placeholders into plain pairs so that whole lists can be compared with EXPECT_EQ.
// The list still belongs to the unit and is not released here.
std::vector<std::pair<int, int>> ranges(CodeUnit* u) {
    GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(u);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); ++i) {
        // Each get returns a fresh copy of the range, which has to be freed in the same pass.
        auto* r = static_cast<TextUnit*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        out.emplace_back(r->start, r->end);
        corvane_interface_intelli_sense_code_unit_text_unit_free(r);
    }
    return out;
}

}  // namespace

TEST(CodeUnit, DefaultsAndCopiedPlaceholders) {
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_database(u.get()), "SQL");
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_category(u.get()), "DQL");
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()), "");
    GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(u.get());
    TextUnit r{3, 9};
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), &r);
    auto* copy = static_cast<TextUnit*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), 0));
    copy->start = 100;  // a copy: the snippet's own range is untouched
    // Freeing the copy leaves the list's own element valid, which the next call to ranges relies
    // on.
    corvane_interface_intelli_sense_code_unit_text_unit_free(copy);
    EXPECT_EQ(ranges(u.get()), (std::vector<std::pair<int, int>>{{3, 9}}));
    const gchar* const* cats = CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES;
    // Compares by position, so the order of the categories matters as well as their spelling. The
    // 7 is written by hand and must match the length of the expected list.
    EXPECT_EQ(std::vector<std::string>(cats, cats + 7),
              (std::vector<std::string>{"FLOW", "DQL", "DML", "DDL", "DCL", "TCL", "SCL"}));
}

TEST(SnippetSetting, SeedsAnEmptyFolderWithTheDefaultSnippets) {
    TempDir dir;
    auto s = open_folder(dir);
    EXPECT_STREQ(corvane_interface_intelli_sense_snippet_setting_get_path(s.get()), dir.file("snippets.json").c_str());
    ASSERT_TRUE(g_file_test(dir.file("snippets.json").c_str(), G_FILE_TEST_EXISTS));
    // Still zero although the file exists by now: seeding writes to disk without touching the
    // model.
    EXPECT_EQ(count(s.get()), 0u);
    ASSERT_TRUE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr));
    ASSERT_EQ(count(s.get()), 3u);
    const char* triggers[] = {"UPDATE", "CASE_DIRECT", "CASE_COLUMN"};
    const char* categories[] = {"DML", "FLOW", "DML"};
    for (guint i = 0; i < 3; ++i) {
        auto u = unit_at(s.get(), i);
        EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()), triggers[i]);
        EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_category(u.get()), categories[i]);
        EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_database(u.get()), "General");
    }
    auto update = unit_at(s.get(), 0);
    const std::string text = corvane_interface_intelli_sense_code_unit_get_text(update.get());
    EXPECT_EQ(text, "UPDATE table_reference \nSET column_1 = expr1 \nWHERE where_condition;");
    std::vector<std::string> words;
    // A range is half open and counted from the start of the text. "table_reference" follows the 7
    // characters of "UPDATE " and is 15 long, so its range is 7 to 22 and substr(7, 15) returns
    // it.
    for (auto [a, b] : ranges(update.get())) words.push_back(text.substr(a, b - a));
    EXPECT_EQ(words, (std::vector<std::string>{"table_reference", "column_1", "expr1", "where_condition"}));
    EXPECT_TRUE(ranges(unit_at(s.get(), 1).get()).empty());
    // An existing file is left alone.
    write_file(dir.file("snippets.json"), "[]");
    // Only the opening matters here: were the defaults written regardless of an existing file,
    // "[]" would be gone.
    auto again = open_folder(dir);
    EXPECT_EQ(read_file(dir.file("snippets.json")), "[]");
}

TEST(SnippetSetting, ReadsLenientlyAndWritesInFixedOrderWithTwoSpaces) {
    TempDir dir;
    // One entry per kind of leniency: members in another order than they are written, a 5 among
    // the placeholders, a string among the snippets, and placeholders that are no list. The range
    // 7 to 8 covers the "1" of "SELECT 1".
    write_file(dir.file("snippets.json"),
               R"([{"text": "SELECT 1", "description": "d", "trigger": "one", "placeholders": [{"end": 8, "start": 7}, 5]},
                   "not an object",
                   {"trigger": "two", "placeholders": "nope"}])");
    auto s = open_folder(dir);
    ASSERT_TRUE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr));
    ASSERT_EQ(count(s.get()), 2u);
    auto two = unit_at(s.get(), 1);
    // A new unit starts as "SQL" and "DQL", but a unit read from the file must not fall back on
    // those.
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_database(two.get()), "");  // missing member: empty
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_category(two.get()), "");
    EXPECT_TRUE(ranges(two.get()).empty());
    ASSERT_TRUE(corvane_interface_intelli_sense_snippet_setting_save(s.get()));
    // Compared byte for byte: member order, the spaces around each colon, an empty list on one
    // line and no newline at the end. The stray string and the 5 were skipped on load, so saving
    // drops them from the file.
    EXPECT_EQ(read_file(dir.file("snippets.json")),
              "[\n"
              "  {\n"
              "    \"trigger\" : \"one\",\n"
              "    \"database\" : \"\",\n"
              "    \"category\" : \"\",\n"
              "    \"description\" : \"d\",\n"
              "    \"text\" : \"SELECT 1\",\n"
              "    \"placeholders\" : [\n"
              "      {\n"
              "        \"start\" : 7,\n"
              "        \"end\" : 8\n"
              "      }\n"
              "    ]\n"
              "  },\n"
              "  {\n"
              "    \"trigger\" : \"two\",\n"
              "    \"database\" : \"\",\n"
              "    \"category\" : \"\",\n"
              "    \"description\" : \"\",\n"
              "    \"text\" : \"\",\n"
              "    \"placeholders\" : []\n"
              "  }\n"
              "]");
    // Round trip: what was written reads back the same.
    auto back = open_folder(dir);
    ASSERT_TRUE(corvane_interface_intelli_sense_snippet_setting_load(back.get(), nullptr));
    ASSERT_EQ(count(back.get()), 2u);
    EXPECT_EQ(ranges(unit_at(back.get(), 0).get()), (std::vector<std::pair<int, int>>{{7, 8}}));
    // The string belongs to the unit, and the temporary from unit_at lives until the end of this
    // statement, so the pointer is valid while it is compared.
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_text(unit_at(back.get(), 0).get()), "SELECT 1");
}

TEST(SnippetSetting, LoadCases) {
    struct Case { const char* what; const char* content; gboolean ok; guint snippets; };
    // A refused file and an empty list both leave zero snippets; only the return value of load
    // tells them apart.
    const Case cases[] = {
        {"root object", R"({"trigger": "x"})", FALSE, 0},  // refused, kept for the user
        {"broken json", "[{", FALSE, 0},
        {"empty array", "[]", TRUE, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("snippets.json"), c.content);
        auto s = open_folder(dir);
        EXPECT_EQ(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr), c.ok) << c.what;
        EXPECT_EQ(count(s.get()), c.snippets) << c.what;
    }
    TempDir dir;
    auto s = open_folder(dir);
    // A path given to load replaces the collection's own file. The seeded snippets.json is there,
    // yet the absent one gives FALSE and is not made up for by it.
    EXPECT_FALSE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), dir.file("absent.json").c_str()));
    // Loading twice appends twice.
    auto t = open_folder(dir);
    corvane_interface_intelli_sense_snippet_setting_load(t.get(), nullptr);
    corvane_interface_intelli_sense_snippet_setting_load(t.get(), nullptr);
    // Load adds to the model without clearing it: 3 defaults and 3 again make 6.
    EXPECT_EQ(count(t.get()), 6u);
}

TEST(SnippetSetting, ChangesAreWrittenWithoutWaitingForShutDown) {
    TempDir dir;
    auto s = open_folder(dir);
    ASSERT_TRUE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr));
    const std::string path = dir.file("snippets.json");
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    // Set before the unit joins the model, so the append alone has to cause the first write.
    corvane_interface_intelli_sense_code_unit_set_trigger(u.get(), "MINE");
    g_list_store_append(corvane_interface_intelli_sense_snippet_setting_get_model(s.get()), u.get());
    ASSERT_TRUE(spin_until([&] { return read_file(path).find("\"MINE\"") != std::string::npos; }));
    // The list itself does not change here, so the write shows that a unit added after the load is
    // watched for property changes too.
    corvane_interface_intelli_sense_code_unit_set_text(u.get(), "SELECT 42");
    ASSERT_TRUE(spin_until([&] { return read_file(path).find("SELECT 42") != std::string::npos; }));
    g_list_store_remove(corvane_interface_intelli_sense_snippet_setting_get_model(s.get()), 0);
    // The quotes on both sides match the trigger as a whole JSON string; the snippet's text also
    // begins with UPDATE but goes on after it.
    ASSERT_TRUE(spin_until([&] { return read_file(path).find("\"UPDATE\"") == std::string::npos; }));
}

// A file that could not be read is never written over: saving with nothing changed (as the end of
// the program does) writes nothing; a change goes into a new file once the old one was moved aside.
TEST(SnippetSetting, AFileThatCouldNotBeReadIsKeptAsDamagedBeforeAChangeTakesItsName) {
    TempDir dir;
    const std::string path = dir.file("snippets.json");
    write_file(path, "[{ broken");
    auto s = open_folder(dir);
    EXPECT_FALSE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr));
    // TRUE although nothing is written: with no change made, there is nothing to store.
    EXPECT_TRUE(corvane_interface_intelli_sense_snippet_setting_save(s.get()));
    EXPECT_EQ(read_file(path), "[{ broken");
    EXPECT_FALSE(g_file_test((path + ".damaged").c_str(), G_FILE_TEST_EXISTS));
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    corvane_interface_intelli_sense_code_unit_set_trigger(u.get(), "MINE");
    g_list_store_append(corvane_interface_intelli_sense_snippet_setting_get_model(s.get()), u.get());
    ASSERT_TRUE(spin_until([&] { return read_file(path).find("\"MINE\"") != std::string::npos; }));
    // The old content has to be moved before the new file takes the name, otherwise it would be
    // lost.
    EXPECT_EQ(read_file(path + ".damaged"), "[{ broken");
    // From then on the new file is the collection's own.
    corvane_interface_intelli_sense_code_unit_set_text(u.get(), "SELECT 42");
    ASSERT_TRUE(spin_until([&] { return read_file(path).find("SELECT 42") != std::string::npos; }));
    EXPECT_EQ(read_file(path + ".damaged"), "[{ broken");
    // A second name would appear if the collection still took the file at its path for the
    // unreadable one and moved it aside again.
    EXPECT_FALSE(g_file_test((path + ".damaged-2").c_str(), G_FILE_TEST_EXISTS));
}

TEST(SnippetSetting, HostileFilesAreRefusedAndNeverWrittenOver) {
    for (const auto& c : hostile_cases()) {
        // A list of odd things reads by the file's rules (SnippetSettingShapes); any other root is refused.
        if (c.kind == Hostile::WrongRoot) continue;
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("snippets.json");
        ASSERT_TRUE(make_hostile(path, c.kind));
        // A fingerprint stands in for the content, as some of these cases, such as a FIFO or a
        // link to /dev/zero, cannot be read to an end.
        const std::string before = fingerprint(path);
        auto s = open_folder(dir);
        EXPECT_FALSE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr));
        EXPECT_EQ(count(s.get()), 0u);
        // Why, handed out once to be told.
        CString problem(corvane_interface_intelli_sense_snippet_setting_take_problem(s.get()));
        ASSERT_TRUE(problem);
        EXPECT_NE(std::string(problem.get()).find("snippets.json"), std::string::npos) << problem.get();
        // Taking the problem clears it, so a second call returns null and the user is not told
        // twice.
        CString again(corvane_interface_intelli_sense_snippet_setting_take_problem(s.get()));
        EXPECT_FALSE(again);
        EXPECT_TRUE(corvane_interface_intelli_sense_snippet_setting_save(s.get()));
        EXPECT_EQ(fingerprint(path), before);
        EXPECT_EQ(fingerprint(path + ".damaged"), "missing");
        auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
        // An empty unit is enough: any change to the model makes the collection claim the file
        // name.
        g_list_store_append(corvane_interface_intelli_sense_snippet_setting_get_model(s.get()), u.get());
        // Waits for the old file to be set aside. The check of the new file below has no wait of
        // its own, so it relies on that file being in place by then.
        ASSERT_TRUE(spin_until([&] { return fingerprint(path + ".damaged") != "missing"; }));
        EXPECT_EQ(fingerprint(path + ".damaged"), before);
        // rfind with position 0 looks only at the start, so this asks whether the new file begins
        // as a list.
        EXPECT_EQ(read_file(path).rfind("[", 0), 0u);
        remove_hostile(path + ".damaged");
    }
}

// A list of odd things reads by the file's rules: each object of the list is a snippet, whatever else
// it holds. (A root that is no list is refused: HostileFilesAreRefusedAndNeverWrittenOver.)
TEST(SnippetSetting, SnippetSettingShapes) {
    // The number beside the kind is how many objects its list holds; the other elements add
    // nothing to the count and do not make the load fail.
    for (auto [kind, snippets] : {std::pair{Hostile::WrongRoot, 2u}}) {
        TempDir dir;
        ASSERT_TRUE(make_hostile(dir.file("snippets.json"), kind));
        auto s = open_folder(dir);
        EXPECT_TRUE(corvane_interface_intelli_sense_snippet_setting_load(s.get(), nullptr));
        EXPECT_EQ(count(s.get()), snippets);
    }
}
