// The one bounded reader of the program's profile and documents files, and the moves that keep a
// file the program could not read.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace files = corvane::dravon;

TEST(ProfileFile, HostileFilesAreRefusedWithoutBlockingAndLeftAsTheyAre) {
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("profile.json");
        ASSERT_TRUE(make_hostile(path, c.kind));
        std::string before = fingerprint(path);
        std::string text;
        Error error;
        // Only the deeply nested one is an ordinary file; its depth is refused before any parsing.
        bool read = files::read_bounded(path.c_str(), files::kProfileFileMax, text, error.out());
        EXPECT_EQ(read, c.kind == Hostile::DeepNesting);
        Error json_error;
        JsonNode* root = files::read_json_file(path.c_str(), json_error.out());
        EXPECT_EQ(root, nullptr);
        if (root) json_node_unref(root);
        ASSERT_TRUE(json_error);
        EXPECT_EQ(json_error->domain, G_FILE_ERROR) << json_error->message;
        EXPECT_EQ(fingerprint(path), before);
    }
}

TEST(ProfileFile, ReadsRegularFilesAndLinksToThemWithinTheLimit) {
    TempDir dir;
    std::string path = dir.file("a.json"), link = dir.file("b.json");
    write_file(path, R"({"a": [1, {"b": "[[[ in a string ]]]"}]})");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    for (const std::string& p : {path, link}) {
        Error error;
        JsonNode* root = files::read_json_file(p.c_str(), error.out());
        ASSERT_TRUE(root) << error->message;
        EXPECT_TRUE(JSON_NODE_HOLDS_OBJECT(root));
        json_node_unref(root);
    }
    // A limit of the caller's; a missing file is told apart.
    std::string text;
    Error error;
    EXPECT_FALSE(files::read_bounded(path.c_str(), 10, text, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
    EXPECT_FALSE(files::read_bounded(dir.file("none").c_str(), 10, text, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    // Depth counts brackets outside strings only; 64 levels are fine, 65 are not.
    EXPECT_FALSE(files::nests_too_deep(std::string(64, '[') + std::string(64, ']'), 64));
    EXPECT_TRUE(files::nests_too_deep(std::string(65, '[') + std::string(65, ']'), 64));
    EXPECT_FALSE(files::nests_too_deep("[\"" + std::string(100, '[') + "\"]", 64));
    // A stylesheet counts blocks, brackets and parentheses, but not inside strings or comments.
    EXPECT_TRUE(files::css_nests_too_deep(std::string(65, '[') + std::string(65, ']'), 64));
    EXPECT_TRUE(files::css_nests_too_deep(std::string(65, '('), 64));
    EXPECT_FALSE(files::css_nests_too_deep("a { content: \"" + std::string(100, '{') + "\"; } /* " + std::string(100, '(') + " */",
                                           64));
    // Not UTF-8.
    write_file(path, "{\"a\": \"\xff\"}");
    EXPECT_EQ(files::read_json_file(path.c_str(), error.out()), nullptr);
}

TEST(ProfileFile, MovingAsideNeverReplacesAnEarlierCopy) {
    TempDir dir;
    std::string path = dir.file("shortcut.json");
    write_file(path, "first");
    std::string moved;
    ASSERT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
    EXPECT_EQ(moved, path + ".damaged");
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    write_file(path, "second");
    ASSERT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
    EXPECT_EQ(moved, path + ".damaged-2");
    EXPECT_EQ(read_file(path + ".damaged"), "first");
    EXPECT_EQ(read_file(path + ".damaged-2"), "second");
    // Special things move as they are.
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(make_hostile(path, c.kind));
        std::string before = fingerprint(path);
        ASSERT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
        EXPECT_EQ(fingerprint(moved), before);
        EXPECT_EQ(fingerprint(path), "missing");
    }
    // Nothing there: nothing to do.
    moved.clear();
    EXPECT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
    EXPECT_TRUE(moved.empty());
}

TEST(ProfileFile, PrivateFoldersAreMadeAndTightened) {
    TempDir dir;
    std::string made = dir.file("a/b/AutoSave"), loose = dir.file("loose");
    ASSERT_TRUE(files::make_private_folder(made.c_str(), nullptr));
    ASSERT_EQ(g_mkdir(loose.c_str(), 0755), 0);
    ASSERT_EQ(g_chmod(loose.c_str(), 0755), 0);
    ASSERT_TRUE(files::make_private_folder(loose.c_str(), nullptr));
    for (const std::string& p : {made, loose}) {
        GStatBuf st;
        ASSERT_EQ(g_stat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    write_file(dir.file("file"), "x");
    EXPECT_FALSE(files::make_private_folder(dir.file("file").c_str(), nullptr));
}
