/*
 * Exercises the keyword and function lists kept per database vendor in intellisense.json, from
 * seeding a folder to loading, saving and refusing bad files. The tests work in temporary folders:
 * they build a setting on a folder, call load, and compare the settings map with plain C++ sets
 * and vectors. Load reports success by its return value while the map is read separately, so a
 * refused load can be checked on both sides. The map is keyed by vendor name in upper case, so
 * lookups use keys such as POSTGRESQL however the file spells the name.
 */
#include <gtest/gtest.h>

#include <gee.h>
#include <glib/gstdio.h>
#include <algorithm>
#include <set>
#include "Common/ref.hpp"
#include "Interface/IntelliSense/intelli_setting.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using IntelliSetting = CorvaneInterfaceIntelliSenseIntelliSetting;
using VendorSetting = CorvaneInterfaceIntelliSenseVendorSetting;

std::vector<std::string> texts(GeeArrayList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); ++i) {
        // The list hands out an owned copy of the string. CString releases it at the end of each
        // pass, after emplace_back has made its own copy.
        CString s(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        out.emplace_back(s.get());
    }
    return out;
}

// Collecting into a std::set makes comparisons independent of the order in which the map walks its
// entries.
std::set<std::string> keys(IntelliSetting* s) {
    std::set<std::string> out;
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(corvane_interface_intelli_sense_intelli_setting_get_settings(s)));
    // A new Gee iterator stands before the first entry, so next has to run before the first
    // get_key; on an empty map it returns false at once.
    while (gee_map_iterator_next(it)) {
        CString k(static_cast<gchar*>(gee_map_iterator_get_key(it)));
        out.insert(k.get());
    }
    g_object_unref(it);
    return out;
}

// Looks the key up exactly as given, so callers pass the upper-case form. The map returns a new
// reference, which adopt takes over without adding another.
Ref<VendorSetting> vendor(IntelliSetting* s, const char* key) {
    return adopt(static_cast<VendorSetting*>(
        gee_abstract_map_get(GEE_ABSTRACT_MAP(corvane_interface_intelli_sense_intelli_setting_get_settings(s)), key)));
}

}  // namespace

TEST(IntelliSetting, SeedsTheFolderWithSixVendors) {
    TempDir dir;
    auto s = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(dir.path().c_str()));
    const std::string path = dir.file("intellisense.json");
    // Checked before load is called, so it is the constructor alone that must have written the
    // file.
    ASSERT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    GStatBuf st;
    ASSERT_EQ(g_stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(s.get(), nullptr));
    EXPECT_EQ(keys(s.get()), (std::set<std::string>{"SQLITE", "MYSQL", "MARIADB", "ODBC", "POSTGRESQL", "SQLSERVER"}));

    auto pg = vendor(s.get(), "POSTGRESQL");
    auto words = texts(corvane_interface_intelli_sense_vendor_setting_get_keywords(pg.get()));
    EXPECT_TRUE(texts(corvane_interface_intelli_sense_vendor_setting_get_functions(pg.get())).empty());
    // Fatal on purpose: the checks below call back() and walk neighbouring pairs, which would mean
    // little on a short list.
    ASSERT_GT(words.size(), 800u);
    // Strict less-than between neighbours rejects both a wrong order and a repeated word. The
    // binary_search below also depends on this order.
    for (size_t i = 1; i < words.size(); ++i) EXPECT_LT(words[i - 1], words[i]) << "ASCII order, no repeats";
    for (const auto& w : words) {
        gchar* up = g_ascii_strup(w.c_str(), -1);
        EXPECT_EQ(w, up);
        g_free(up);
    }
    for (const char* w : {"ABORT", "SELECT", "MERGE", "MATERIALIZED", "ZONE", "NFKC", "SYSTEM_USER"})
        EXPECT_TRUE(std::binary_search(words.begin(), words.end(), w)) << w;
    EXPECT_EQ(words.back(), "ZONE");

    auto sqlite = vendor(s.get(), "SQLITE");
    // No order is asked of the function list, so it is searched linearly. The entries keep their
    // argument text, as in abs(X), and are not cut down to the bare name.
    auto fns = texts(corvane_interface_intelli_sense_vendor_setting_get_functions(sqlite.get()));
    for (const char* f : {"abs(X)", "char(X1,X2,...,XN)", "count(*)"})
        EXPECT_NE(std::find(fns.begin(), fns.end(), f), fns.end()) << f;
}

TEST(IntelliSetting, LoadRules) {
    TempDir dir;
    const std::string path = dir.file("intellisense.json");
    // Six entries end up as three keys. PostgreSql becomes POSTGRESQL, mysql and MYSQL fall
    // together, the entries without a vendor name account for the empty key, and the plain string
    // adds nothing. Unknown members such as other and extra do not make the load fail.
    write_file(path, R"J({"other": 1,
        "vendors": [
          {"vendor": "PostgreSql", "keywords": ["SELECT", 5, "FROM"], "functions": "not a list", "extra": true},
          {},
          "a string",
          {"vendor": "mysql", "keywords": ["OLD"]},
          {"keywords": ["NAMELESS"]},
          {"vendor": "MYSQL", "keywords": ["NEW"], "functions": ["NOW()"]}
        ]})J");
    auto s = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(dir.path().c_str()));
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(s.get(), nullptr));
    EXPECT_EQ(keys(s.get()), (std::set<std::string>{"POSTGRESQL", "MYSQL", ""}));
    auto pg = vendor(s.get(), "POSTGRESQL");
    // Only the map key is put in upper case; the vendor object keeps the spelling of the file.
    EXPECT_STREQ(corvane_interface_intelli_sense_vendor_setting_get_vendor(pg.get()), "PostgreSql");
    // The number 5 is dropped on its own, and the strings on both sides of it stay in order.
    EXPECT_EQ(texts(corvane_interface_intelli_sense_vendor_setting_get_keywords(pg.get())), (std::vector<std::string>{"SELECT", "FROM"}));
    // A functions member of the wrong type reads as an empty list and does not cost the vendor its
    // keywords.
    EXPECT_TRUE(texts(corvane_interface_intelli_sense_vendor_setting_get_functions(pg.get())).empty());
    auto my = vendor(s.get(), "MYSQL");
    // The later entry replaces the earlier one. Were the two merged, OLD would still be in the
    // list.
    EXPECT_EQ(texts(corvane_interface_intelli_sense_vendor_setting_get_keywords(my.get())), (std::vector<std::string>{"NEW"}));

    struct Case { const char* what; const char* content; };
    // The same setting object is used throughout, so the three keys of the good load above are
    // what a failed load could destroy. The cases cover text that does not parse and valid JSON
    // whose root is not an object.
    for (const Case& c : {Case{"broken", "{\"vendors\": ["}, Case{"array root", "[]"}, Case{"scalar root", "3"}}) {
        write_file(path, c.content);
        EXPECT_FALSE(corvane_interface_intelli_sense_intelli_setting_load(s.get(), nullptr)) << c.what;
        EXPECT_EQ(keys(s.get()).size(), 3u) << "the map stays as it was";
    }
    EXPECT_FALSE(corvane_interface_intelli_sense_intelli_setting_load(s.get(), dir.file("absent.json").c_str()));
}

TEST(IntelliSetting, SaveWritesVendorsInReadOrderWithFourSpaces) {
    TempDir dir;
    const std::string path = dir.file("intellisense.json");
    // The first entry lists functions before vendor, and B comes before A. The saved text must put
    // the members in a fixed order, vendor, keywords, functions, but leave the vendors in the
    // order they were read.
    write_file(path, R"J({"vendors": [{"functions": ["f()"], "vendor": "B", "keywords": ["K1", "K2"]},
                                      {"vendor": "A", "keywords": [], "functions": []}]})J");
    auto s = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(dir.path().c_str()));
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(s.get(), nullptr));
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_save(s.get()));
    // Compared byte for byte: a space on both sides of the colon, empty lists on one line, and no
    // newline after the last brace.
    EXPECT_EQ(read_file(path),
              "{\n"
              "    \"vendors\" : [\n"
              "        {\n"
              "            \"vendor\" : \"B\",\n"
              "            \"keywords\" : [\n"
              "                \"K1\",\n"
              "                \"K2\"\n"
              "            ],\n"
              "            \"functions\" : [\n"
              "                \"f()\"\n"
              "            ]\n"
              "        },\n"
              "        {\n"
              "            \"vendor\" : \"A\",\n"
              "            \"keywords\" : [],\n"
              "            \"functions\" : []\n"
              "        }\n"
              "    ]\n"
              "}");
}

TEST(IntelliSetting, TheSeedSurvivesASaveAndLoad) {
    TempDir a, b;
    auto first = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(a.path().c_str()));
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(first.get(), nullptr));
    // The file does not exist yet, so this load must fail. It still has two effects the test
    // relies on: the seed stays in the map, and the path for the next save moves to copy.json.
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(first.get(), b.file("copy.json").c_str()) == FALSE);
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_save(first.get()));  // now writes b/copy.json
    auto second = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(b.path().c_str()));
    // Names copy.json explicitly, because a null path would read the intellisense.json of folder
    // b. Success here also proves that the save above went to that file.
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(second.get(), b.file("copy.json").c_str()));
    EXPECT_EQ(keys(first.get()), keys(second.get()));
    for (const auto& k : keys(first.get())) {
        auto x = vendor(first.get(), k.c_str()), y = vendor(second.get(), k.c_str());
        EXPECT_EQ(texts(corvane_interface_intelli_sense_vendor_setting_get_keywords(x.get())),
                  texts(corvane_interface_intelli_sense_vendor_setting_get_keywords(y.get()))) << k;
        EXPECT_EQ(texts(corvane_interface_intelli_sense_vendor_setting_get_functions(x.get())),
                  texts(corvane_interface_intelli_sense_vendor_setting_get_functions(y.get()))) << k;
    }
}

TEST(IntelliSetting, HostileFilesAreRefusedAndLeftAsTheyAre) {
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("intellisense.json");
        ASSERT_TRUE(make_hostile(path, c.kind));
        // Taken before the setting is built, so a constructor that seeded over an existing file
        // would be caught as well as a load that changed it.
        const std::string before = fingerprint(path);
        auto s = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(dir.path().c_str()));
        // An object without vendors is a document without vendors; nothing else reads.
        EXPECT_EQ(corvane_interface_intelli_sense_intelli_setting_load(s.get(), nullptr), c.kind == Hostile::WrongMembers);
        // Holds for the accepted case too: an object without vendors loads successfully and gives
        // an empty map.
        EXPECT_EQ(gee_abstract_map_get_size(GEE_ABSTRACT_MAP(corvane_interface_intelli_sense_intelli_setting_get_settings(s.get()))), 0);
        EXPECT_EQ(fingerprint(path), before);
    }
}
